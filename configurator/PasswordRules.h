// The configuration password: a four-digit number from 1000 to 9999 typed on
// the record page and asked for again before a load or a save.
#pragma once

#include <QString>

namespace tl {

enum class PasswordEntry {
    Invalid,   // not a number from 1000 to 9999
    NotEqual,  // a valid number, but not the stored one
    Equal,     // the stored number
};

// The prompt's check of what was typed: the leading number of the entry
// ("01234" is 1234; no digits give 0) against the stored number.
PasswordEntry CheckPasswordEntry(const QString& entry, int stored);

// The main dialog's check before a save, of the record page's password text.
enum class SavePassword {
    Invalid,  // begins with "0", or a number outside 1000..9999
    None,     // no password: save at once
    Ask,      // ask for the number first
};
SavePassword CheckSavePassword(const QString& password, int* number = nullptr);

}  // namespace tl
