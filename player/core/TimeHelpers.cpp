/*
 * Converts between SYSTEMTIME fields, std::tm and seconds or milliseconds since 1970, and answers
 * calendar questions. Fields enter through toTm and are read as UTC by timegm; results of gmtime_r
 * and localtime_r return through fromTm, which can refuse them. Milliseconds travel beside this
 * path, because std::tm has no place for them. Functions that call mktime or localtime_r depend on
 * the time zone of the process, the others do not.
 */
#include "TimeHelpers.h"

#include "common/Text.h"

#include <algorithm>
#include <ctime>

namespace tl {

namespace {

// std::tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2. The day of
// week and the milliseconds are left behind.
std::tm toTm(const SYSTEMTIME& st)
{
    std::tm t{};
    t.tm_year = int(st.wYear) - 1900;
    t.tm_mon = int(st.wMonth) - 1;
    t.tm_mday = int(st.wDay);
    t.tm_hour = int(st.wHour);
    t.tm_min = int(st.wMinute);
    t.tm_sec = int(st.wSecond);
    t.tm_isdst = 0;
    return t;
}

// Fields of a broken-down time; false when they do not fit the 16-bit fields.
bool fromTm(const std::tm& t, SYSTEMTIME& st)
{
    // Computed in 64 bits so that adding 1900 cannot overflow, and checked before the first write,
    // so st is untouched when the result is false.
    const long long year = 1900LL + t.tm_year;
    if (year < 0 || year > 0xFFFF)
        return false;
    st.wYear = std::uint16_t(year);
    st.wMonth = std::uint16_t(t.tm_mon + 1);
    st.wDayOfWeek = std::uint16_t(t.tm_wday);
    st.wDay = std::uint16_t(t.tm_mday);
    st.wHour = std::uint16_t(t.tm_hour);
    st.wMinute = std::uint16_t(t.tm_min);
    st.wSecond = std::uint16_t(t.tm_sec);
    return true;
}

// A plain cast would wrap, turning 65537 into 1 and -1 into 65535; clamping gives 65535 and 0.
std::uint16_t clampField(int value)
{
    return std::uint16_t(std::clamp(value, 0, 0xFFFF));
}

}  // namespace

std::int64_t SystemTimeToTime(SYSTEMTIME st)
{
    std::tm t = toTm(st);
    return std::int64_t(timegm(&t));
}

std::int64_t SystemTimeToMs(SYSTEMTIME st)
{
    return SystemTimeToTime(st) * 1000 + st.wMilliseconds;
}

SYSTEMTIME MsToSystemTime(std::int64_t ms)
{
    SYSTEMTIME st;
    // Floor division keeps the milliseconds field in 0-999 for any input.
    std::int64_t seconds = ms / 1000;
    // Division rounds toward zero, so -1 ms first gives second 0 and rest -1; the correction makes
    // it second -1 and rest 999, that is 23:59:59.999 on 31 December 1969.
    std::int64_t rest = ms % 1000;
    if (rest < 0) {
        rest += 1000;
        --seconds;
    }
    const std::time_t tt = std::time_t(seconds);
    std::tm t{};
    if (gmtime_r(&tt, &t) == nullptr || !fromTm(t, st))
        return SYSTEMTIME{};
    st.wMilliseconds = std::uint16_t(rest);
    return st;
}

SYSTEMTIME NormalizeSystemTime(SYSTEMTIME st)
{
    std::tm t = toTm(st);
    const std::time_t tt = timegm(&t);  // also normalises t as UTC fields
    SYSTEMTIME result;
    std::tm local{};
    if (localtime_r(&tt, &local) == nullptr || !fromTm(local, result)) {
        // Reached when local time fails or its year does not fit; t already holds the carried-over
        // UTC fields.
        if (!fromTm(t, result))
            return SYSTEMTIME{};
    }
    // Copied as it is: 1500 stays 1500 here, whereas SystemTimeToMs would carry it into the
    // seconds.
    result.wMilliseconds = st.wMilliseconds;
    return result;
}

std::int16_t GetTimeZoneOffset(SYSTEMTIME st, int* daylight)
{
    std::tm asUtc = toTm(st);
    // The same fields are read once as UTC and once as local time. One hour east of Greenwich,
    // local noon is 11:00 UTC, so the difference is 3600 seconds and the result 60.
    const std::time_t utcReading = timegm(&asUtc);
    std::tm asLocal = toTm(st);
    asLocal.tm_isdst = -1;  // let the C library decide
    const std::time_t localReading = std::mktime(&asLocal);
    if (daylight != nullptr)
        *daylight = asLocal.tm_isdst > 0 ? 1 : 0;
    return std::int16_t((std::int64_t(utcReading) - std::int64_t(localReading)) / 60);
}

int DayOfWeekFromDate(int year, int month, int day)
{
    // January and February count as the last months of the previous year, which puts the leap day
    // at the year's end. For 1 March 2024, c is 20, r is 24 and m is 0; the sum is -2, lifted by 7
    // to 5, a Friday.
    const int y = month == 1 || month == 2 ? year - 1 : year;
    const int c = y / 100;
    const int r = y % 100;
    const int m = (month + 9) % 12;
    int w = (day + (13 * m + 12) / 5 + r + r / 4 + c / 4 - 2 * c) % 7;
    if (w < 0)
        w += 7;
    return w;
}

int GetFirstWeekday(int year, int month)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = 1;
    t.tm_hour = 12;  // midday: no zone change moves it to another day
    t.tm_isdst = -1;
    if (std::mktime(&t) == std::time_t(-1))
        return -1;
    return t.tm_wday;
}

int GetDaysInMonth(int year, int month)
{
    switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
        return 31;
    case 2:
        // Century years need to divide by 400: 2000 has 29 days, 1900 has 28.
        return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 29 : 28;
    default:
        return 30;
    }
}

SYSTEMTIME ParseDateTimeText(const QString& text)
{
    QString rest = text;
    SYSTEMTIME st;
    // Each cut shortens rest, so the separators must come in the order of the text. Values are
    // clamped to the field width but not checked against the calendar: a month of 13 stays 13.
    st.wYear = clampField(WToI(CutToken(rest, u".")));
    st.wMonth = clampField(WToI(CutToken(rest, u".")));
    st.wDay = clampField(WToI(CutToken(rest, u" ")));
    st.wHour = clampField(WToI(CutToken(rest, u":")));
    st.wMinute = clampField(WToI(CutToken(rest, u":")));
    st.wSecond = clampField(WToI(CutToken(rest, u".")));
    st.wMilliseconds = clampField(WToI(CutToken(rest, u".")));
    return st;
}

QString FormatSecondsText(std::int64_t seconds)
{
    // 3661 gives "01:01:01" and 360000 gives "100:00:00".
    return FormatC("%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                   static_cast<long long>((seconds % 3600) / 60), static_cast<long long>(seconds % 60));
}

}  // namespace tl
