/*
 * Judges characters one at a time against a mode, and runs the same test over whole strings, so
 * that typed and pasted text obey one rule. The range mode stands apart: it lets every character
 * in, and HXEditRangeFix corrects the number afterwards.
 */
#include "HXEditMode.h"

#include "common/Text.h"

#include <QChar>

namespace tl {

namespace {

bool isDigit(char32_t c)
{
    return QChar::isLetterOrNumber(c) && !QChar::isLetter(c);
}

bool isLetter(char32_t c)
{
    return QChar::isLetter(c);
}

bool oneOf(char32_t c, const char* set)
{
    for (; *set; ++set) {
        if (c == char32_t(static_cast<unsigned char>(*set)))
            return true;
    }
    return false;
}

}  // namespace

bool HXEditAccepts(int mode, char32_t c)
{
    if (c == 8)
        return true;
    switch (mode) {
    case HXEDIT_DIAL:
        return isDigit(c) || oneOf(c, "*#");
    case HXEDIT_HOSTCHARS:
        return isLetter(c) || isDigit(c) || oneOf(c, "-./:_");
    case HXEDIT_DIGITS:
        return isDigit(c);
    case HXEDIT_PHONE:
        return isDigit(c) || c == U'+';
    case HXEDIT_NAMECHARS:
        return isLetter(c) || isDigit(c) || oneOf(c, "-._:");
    case HXEDIT_ALNUM:
        return isLetter(c) || isDigit(c);
    case HXEDIT_ASCII:
        return c >= 32 && c <= 126;
    case HXEDIT_NOSPACE:
        return c != 32;
    default:
        return true;
    }
}

QString FilterHXText(int mode, const QString& text)
{
    if (mode < HXEDIT_DIAL || mode > HXEDIT_NOSPACE)
        return text;
    QString out;
    out.reserve(text.size());
    // Going through UCS-4 judges a character outside the 16-bit range as one code point instead of
    // as two surrogates.
    for (char32_t c : text.toUcs4()) {
        // Backspace passes HXEditAccepts as an editing key; inside a text it would be inserted as
        // a character, so it is dropped here.
        if (c != 8 && HXEditAccepts(mode, c))
            out += QString::fromUcs4(&c, 1);
    }
    return out;
}

std::optional<QString> HXEditRangeFix(int mode, int minimum, int maximum, const QString& text)
{
    if (mode != HXEDIT_RANGE)
        return std::nullopt;
    if (text.isEmpty())
        return QString::number(minimum);
    const int n = WToI(text);
    // With limits 5 and 60, "3" becomes "5" and "75" becomes "60", while "12x" reads as 12 and
    // stays.
    if (n < minimum)
        return QString::number(minimum);
    if (n > maximum)
        return QString::number(maximum);
    return std::nullopt;
}

}  // namespace tl
