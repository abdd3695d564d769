// The input modes of the filtering edit control (CHXEdit) as rules on plain
// values: which typed characters a mode lets through and how the range mode
// corrects its number.
#pragma once

#include <QString>

#include <optional>

namespace tl {

enum HXEditMode : int {
    HXEDIT_ANY = 0,
    HXEDIT_DIAL = 1,        // digits, "*", "#"
    HXEDIT_HOSTCHARS = 2,   // letters, digits, "-", ".", "/", ":", "_"
    HXEDIT_DIGITS = 3,      // digits
    HXEDIT_PHONE = 4,       // digits, "+"
    HXEDIT_NAMECHARS = 5,   // letters, digits, "-", ".", "_", ":"
    HXEDIT_ALNUM = 6,       // letters, digits
    HXEDIT_ASCII = 7,       // 32 to 126
    HXEDIT_NOSPACE = 8,     // everything but the blank
    HXEDIT_RANGE = 9,       // everything; the number is corrected on leaving
};

// Whether a mode lets a character (a Unicode code point) through. A digit is
// any character of a numeric category that is not a letter (digits of other
// scripts count too). Backspace (8) passes in every mode; other control
// characters pass in modes 0, 8 and 9 and in unknown modes.
bool HXEditAccepts(int mode, char32_t c);

// The text with every character the mode does not let through removed (what
// a paste or a drop may insert). Control characters are removed in modes 1
// to 7 as when typed.
QString FilterHXText(int mode, const QString& text);

// The range mode's correction when the box loses the focus: an empty text
// becomes the minimum; a leading number below the minimum or above the
// maximum becomes that limit ("%d"); otherwise nothing (the text stays as
// typed, also with characters after the number). Other modes: nothing.
std::optional<QString> HXEditRangeFix(int mode, int minimum, int maximum, const QString& text);

}  // namespace tl
