// Small text helpers used across the programs.
#pragma once

#include <QColor>
#include <QString>
#include <QStringView>

#include <cstdint>

namespace tl {

// Leading-integer parses with the C runtime's _wtoi/_wtol behaviour: leading
// blanks, an optional sign, decimal digits up to the first other character;
// no digits give 0; values beyond the 32-bit range saturate.
int WToI(QStringView text);
inline int WToL(QStringView text) { return WToI(text); }
std::int64_t WToI64(QStringView text);

// The value of a hexadecimal digit (either case), or -1 for any other character.
inline int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// A Windows COLORREF (0x00BBGGRR) as a QColor.
inline QColor ColorRefToQColor(std::uint32_t ref)
{
    return QColor(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF));
}
inline std::uint32_t QColorToColorRef(const QColor& c)
{
    return std::uint32_t(c.red()) | (std::uint32_t(c.green()) << 8) | (std::uint32_t(c.blue()) << 16);
}

// printf-style formatting, always in the C locale (a decimal point, never a
// comma), whatever locale Qt has set for the process. %s takes UTF-8.
QString FormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Looks a file or folder name up in a folder without regard to case (files on a
// card may be written in any case). An exact match wins; otherwise the first
// case-insensitive match in name order. Returns the full path, or an empty string.
QString FindFileNoCase(const QString& folder, const QString& name);

}  // namespace tl
