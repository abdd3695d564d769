/*
 * Converts text to and from backslash groups of four hexadecimal digits, one per UTF-16 unit, with
 * the same input cap in both directions.
 */
#include "UnicodeText.h"

#include "Text.h"

#include <algorithm>

namespace tl {

namespace {
constexpr qsizetype kMaxStoredText = 256;
}

int HexDigitValue(QChar c)
{
    return std::max(0, HexDigit(c));
}

QString EscapeUnicodeText(const QString& text)
{
    const QStringView in = QStringView(text).left(kMaxStoredText);
    QString out;
    out.reserve(in.size() * 6);
    for (QChar c : in) {
        if (c.unicode() == 0)
            break;
        out += QString::asprintf("\\u%04X", unsigned(c.unicode()));
    }
    return out;
}

QString UnescapeUnicodeText(const QString& text)
{
    // The cap counts stored characters here: 256 hold 42 whole groups, and the last 4 characters
    // are ignored.
    const QStringView in = QStringView(text).left(kMaxStoredText);
    if (in.isEmpty() || in[0] != u'\\')
        return in.toString();
    QString out;
    // Only whole groups: a group the cut left short is not decoded.
    for (qsizetype i = 0; i + 6 <= in.size() && in[i] == u'\\'; i += 6) {
        char16_t unit = 0;
        for (qsizetype k = i + 2; k < i + 6; ++k)
            unit = char16_t(unit * 16 + HexDigitValue(in[k]));
        if (unit == 0)
            break;
        out.append(QChar(unit));
    }
    return out;
}

}  // namespace tl
