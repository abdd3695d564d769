/*
 * Classifies password text by its leading number, for the prompt and for the check before a save.
 */
#include "PasswordRules.h"

#include "common/Text.h"

namespace tl {

PasswordEntry CheckPasswordEntry(const QString& entry, int stored)
{
    const int n = WToI(entry);
    if (n < 1000 || n > 9999)
        return PasswordEntry::Invalid;
    return n == stored ? PasswordEntry::Equal : PasswordEntry::NotEqual;
}

SavePassword CheckSavePassword(const QString& password, int* number)
{
    const int n = WToI(password);
    if (number)
        *number = n;
    // This comes before the test for 0, so "0" is Invalid while an empty text still means None.
    if (password.startsWith(u'0'))
        return SavePassword::Invalid;
    if (n != 0 && (n < 1000 || n > 9999))
        return SavePassword::Invalid;
    return n == 0 ? SavePassword::None : SavePassword::Ask;
}

}  // namespace tl
