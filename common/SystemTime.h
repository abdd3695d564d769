// The wall-clock time of the recorder and of the Windows programs it was made
// with: the fields of a SYSTEMTIME, without a zone. Conversions that need the
// calendar or the PC's zone live with the player's time helpers.
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>

namespace tl {

// The fields of a Windows SYSTEMTIME: month 1-12, day of week 0 = Sunday.
struct SYSTEMTIME {
    std::uint16_t wYear = 0;
    std::uint16_t wMonth = 0;
    std::uint16_t wDayOfWeek = 0;
    std::uint16_t wDay = 0;
    std::uint16_t wHour = 0;
    std::uint16_t wMinute = 0;
    std::uint16_t wSecond = 0;
    std::uint16_t wMilliseconds = 0;

    friend bool operator==(const SYSTEMTIME&, const SYSTEMTIME&) = default;
};

// A time from its parts (the day of the week left 0).
inline SYSTEMTIME MakeSystemTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                                 int milliseconds = 0)
{
    SYSTEMTIME st;
    st.wYear = std::uint16_t(year);
    st.wMonth = std::uint16_t(month);
    st.wDay = std::uint16_t(day);
    st.wHour = std::uint16_t(hour);
    st.wMinute = std::uint16_t(minute);
    st.wSecond = std::uint16_t(second);
    st.wMilliseconds = std::uint16_t(milliseconds);
    return st;
}

// Takes the first token off the front of text: separators at the front are
// skipped, then the part before the next separator is returned and removed
// together with that separator. Every character of separators is a separator;
// an empty separators text means ",". Without a further separator the whole
// rest is returned and text becomes empty.
QString CutToken(QString& text, QStringView separators = u",");

}  // namespace tl
