/*
 * Checks the conversions between calendar fields, milliseconds since 1970 and local time, along
 * with month lengths, weekdays, date parsing, token cutting and duration text. Fields go to
 * milliseconds and back, and the result is compared as one line of text that includes the weekday.
 * Conversions to and from milliseconds work in UTC, while normalising and the zone offset follow
 * the PC's zone. Tests that depend on a zone therefore set one with a guard before they call
 * anything.
 */
#include "player/core/TimeHelpers.h"

#include "tests/support/ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

using tl::SYSTEMTIME;

// The weekday is not a parameter. Tests that compare with a converted time fill it in on the
// expected value, because MsToSystemTime returns it set.
SYSTEMTIME At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return tl::MakeSystemTime(y, mo, d, h, mi, s, ms);
}

// Puts all eight fields into one string, so a single comparison covers them and a failure shows
// both times in readable form.
std::string Text(const SYSTEMTIME& st)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u.%03u dow %u", st.wYear, st.wMonth,
                  st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds, st.wDayOfWeek);
    return buf;
}

using ZoneGuard = tl::test::ScopedTimeZone;

TEST(TimeHelpers, LeapDayRoundTrip)
{
    const SYSTEMTIME leap = At(2024, 2, 29, 23, 59, 59, 999);
    const std::int64_t ms = tl::SystemTimeToMs(leap);
    // The last millisecond of the leap day. The seconds value below drops the 999 milliseconds and
    // does not round up to the next day.
    EXPECT_EQ(ms, 1709251199999LL);
    EXPECT_EQ(tl::SystemTimeToTime(leap), 1709251199LL);
    SYSTEMTIME expected = leap;
    expected.wDayOfWeek = 4;  // Thursday
    EXPECT_EQ(Text(tl::MsToSystemTime(ms)), Text(expected));
    EXPECT_EQ(tl::DayOfWeekFromDate(2024, 2, 29), 4);
    // One millisecond later is the first of March.
    EXPECT_EQ(Text(tl::MsToSystemTime(ms + 1)), Text([] {
                  SYSTEMTIME s = At(2024, 3, 1);
                  s.wDayOfWeek = 5;
                  return s;
              }()));
}

TEST(TimeHelpers, RoundTripIgnoresThePcZone)
{
    // Fields are read as UTC whatever the PC's zone is.
    ZoneGuard zone("CET-1CEST,M3.5.0,M10.5.0/3");
    // The times are chosen where a conversion through local time would go wrong: 02:30 on 31 March
    // 2024 does not exist in this zone, and 02:30 on 27 October occurs twice.
    const SYSTEMTIME cases[] = {
        At(1970, 1, 1), At(2000, 1, 1, 0, 0, 0, 1), At(2024, 3, 31, 2, 30, 0, 500),  // a CET gap
        At(2024, 10, 27, 2, 30, 0, 0),  // a CET repeated hour
        At(2038, 1, 19, 3, 14, 8, 0),   // past 32-bit seconds
        At(2099, 12, 31, 23, 59, 59, 999),
    };
    for (const SYSTEMTIME& st : cases) {
        SYSTEMTIME back = tl::MsToSystemTime(tl::SystemTimeToMs(st));
        SYSTEMTIME expected = st;
        expected.wDayOfWeek = std::uint16_t(tl::DayOfWeekFromDate(st.wYear, st.wMonth, st.wDay));
        EXPECT_EQ(Text(back), Text(expected));
    }
    EXPECT_EQ(tl::SystemTimeToMs(At(1970, 1, 1)), 0);
    // 01:30 and 02:30 lie on either side of the local clock change, yet must be exactly one hour,
    // or 3600000 ms, apart.
    EXPECT_EQ(tl::SystemTimeToMs(At(2024, 3, 31, 2, 30)) - tl::SystemTimeToMs(At(2024, 3, 31, 1, 30)),
              3600000);
}

// Fields beyond their range are added up, not refused: 10:60:60 is 10 hours, 60 minutes and 60
// seconds, which makes 11:01:00. Month 13 moves into the next year and day 0 steps back one day.
TEST(TimeHelpers, OutOfRangeFieldsCarryOver)
{
    struct Case {
        SYSTEMTIME in;
        SYSTEMTIME normalised;
    } cases[] = {
        {At(2023, 13, 1), At(2024, 1, 1)},
        {At(2024, 1, 32), At(2024, 2, 1)},
        {At(2023, 2, 29), At(2023, 3, 1)},
        {At(2024, 12, 31, 24), At(2025, 1, 1)},
        {At(2024, 5, 7, 10, 60, 60), At(2024, 5, 7, 11, 1, 0)},
        {At(2024, 1, 0), At(2023, 12, 31)},  // day 0 is the last day before
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tl::SystemTimeToMs(c.in), tl::SystemTimeToMs(c.normalised)) << Text(c.in);
        SYSTEMTIME expected = c.normalised;
        expected.wDayOfWeek = std::uint16_t(
            tl::DayOfWeekFromDate(expected.wYear, expected.wMonth, expected.wDay));
        EXPECT_EQ(Text(tl::MsToSystemTime(tl::SystemTimeToMs(c.in))), Text(expected));
    }
}

TEST(TimeHelpers, NegativeMillisecondsStayInRange)
{
    // The division has to round down. Rounding towards zero would give second 0 with -1 ms, which
    // does not fit the field.
    const SYSTEMTIME st = tl::MsToSystemTime(-1);
    EXPECT_EQ(Text(st), "1969-12-31 23:59:59.999 dow 3");
}

TEST(TimeHelpers, DayOfWeekAgreesWithTheCalendar)
{
    // Every 13th day over two centuries, against gmtime's own weekday.
    for (std::int64_t day = 0; day < 365LL * 200; day += 13) {
        // A step of 13 shares no factor with 7, so the days tested run through all the weekdays.
        // The range takes in 2100, which is no leap year.
        const SYSTEMTIME st = tl::MsToSystemTime(day * 86400000LL);
        ASSERT_EQ(tl::DayOfWeekFromDate(st.wYear, st.wMonth, st.wDay), st.wDayOfWeek) << Text(st);
    }
}

TEST(TimeHelpers, NormalizeUsesThePcZoneWithDaylightSaving)
{
    // A POSIX zone rule: one hour ahead of UTC, two from the last Sunday in March to the last
    // Sunday in October.
    ZoneGuard zone("CET-1CEST,M3.5.0,M10.5.0/3");
    struct Case {
        SYSTEMTIME utc;
        SYSTEMTIME local;
    } cases[] = {
        {At(2024, 1, 15, 10, 0, 0, 250), At(2024, 1, 15, 11, 0, 0, 250)},
        {At(2024, 7, 1, 10, 0, 0, 0), At(2024, 7, 1, 12, 0, 0, 0)},
        {At(2024, 3, 31, 0, 59, 59), At(2024, 3, 31, 1, 59, 59)},  // just before the change
        {At(2024, 3, 31, 1, 0, 0), At(2024, 3, 31, 3, 0, 0)},      // just after it
        {At(2024, 12, 31, 23, 30), At(2025, 1, 1, 0, 30)},
        {At(2023, 13, 1, 12), At(2024, 1, 1, 13)},  // fields normalised first
    };
    for (const Case& c : cases) {
        SYSTEMTIME expected = c.local;
        // The weekday comes from the local date, which can differ from the UTC one: 23:30 on 31
        // December is already 1 January here.
        expected.wDayOfWeek = std::uint16_t(
            tl::DayOfWeekFromDate(expected.wYear, expected.wMonth, expected.wDay));
        EXPECT_EQ(Text(tl::NormalizeSystemTime(c.utc)), Text(expected)) << Text(c.utc);
    }
}

// Offsets are minutes to add to UTC, with daylight saving included: 60 in winter and 120 in summer
// for the first zone. The sign is the opposite of the one in the zone text, where EST5 means -300.
TEST(TimeHelpers, TimeZoneOffsetFollowsDaylightSaving)
{
    struct Case {
        const char* zone;
        SYSTEMTIME at;
        int minutes;
        int daylight;
    } cases[] = {
        {"CET-1CEST,M3.5.0,M10.5.0/3", At(2024, 1, 15, 12), 60, 0},
        {"CET-1CEST,M3.5.0,M10.5.0/3", At(2024, 7, 1, 12), 120, 1},
        {"EST5EDT,M3.2.0,M11.1.0", At(2024, 1, 15, 12), -300, 0},
        {"EST5EDT,M3.2.0,M11.1.0", At(2024, 7, 1, 12), -240, 1},
        {"IST-5:30", At(2024, 7, 1, 12), 330, 0},
        {"UTC0", At(2024, 7, 1, 12), 0, 0},
    };
    for (const Case& c : cases) {
        ZoneGuard zone(c.zone);
        // Starts at a value the call never reports, so an output left unwritten is noticed. The
        // pointer is optional, as the last call shows.
        int daylight = -1;
        EXPECT_EQ(tl::GetTimeZoneOffset(c.at, &daylight), c.minutes) << c.zone;
        EXPECT_EQ(daylight, c.daylight) << c.zone;
        EXPECT_EQ(tl::GetTimeZoneOffset(c.at), c.minutes) << c.zone;
    }
}

TEST(TimeHelpers, MonthCalendar)
{
    // In a zone behind UTC, midnight UTC on the first is still the evening before. A month start
    // taken through local time would give the wrong weekday.
    ZoneGuard zone("EST5EDT,M3.2.0,M11.1.0");
    EXPECT_EQ(tl::GetFirstWeekday(2024, 2), 4);   // Thursday
    EXPECT_EQ(tl::GetFirstWeekday(2024, 9), 0);   // Sunday
    EXPECT_EQ(tl::GetFirstWeekday(2049, 12), 3);  // Wednesday
    EXPECT_EQ(tl::GetFirstWeekday(2000, 1), 6);   // Saturday
    struct Case {
        int year, month, days;
    } cases[] = {{2024, 1, 31}, {2024, 2, 29}, {2023, 2, 28}, {1900, 2, 28}, {2000, 2, 29},
                 {2024, 4, 30}, {2024, 11, 30}, {2024, 12, 31}, {2024, 0, 30}, {2024, 13, 30}};
    // Years divisible by 100 are leap years only when 400 divides them too: 1900 has 28 days in
    // February, 2000 has 29. Months 0 and 13 give 30 instead of failing.
    for (const Case& c : cases)
        EXPECT_EQ(tl::GetDaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
}

// Missing or non-numeric parts become 0, and large numbers are kept unchecked: month 13 and hour
// 99 come back as they are. The last part is a count of milliseconds, not a fraction, so .5 means
// 5 ms and not 500.
TEST(TimeHelpers, ParseDateTimeText)
{
    struct Case {
        const char* text;
        SYSTEMTIME expected;
    } cases[] = {
        {"2024.02.29 23:59:59.999", At(2024, 2, 29, 23, 59, 59, 999)},
        {"2024.5.7 1:2:3", At(2024, 5, 7, 1, 2, 3, 0)},
        {"2024.05.07", At(2024, 5, 7)},
        {"year.month.day x:y:z.w", At(0, 0, 0)},
        {"", At(0, 0, 0)},
        {"-5.13.40 99:0:0.5", At(0, 13, 40, 99, 0, 0, 5)},  // no wrap of negative numbers
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(tl::ParseDateTimeText(QString::fromUtf8(c.text))), Text(c.expected)) << c.text;
}

// The text is changed in place: separators in front are skipped, the token is returned, and it is
// removed together with one separator behind it. That is why "a,,b" leaves ",b". Each character of
// the separator argument counts on its own, so ": " splits at a colon or at a blank.
TEST(TimeHelpers, CutToken)
{
    QString text = QStringLiteral(",,a,b");
    EXPECT_EQ(tl::CutToken(text), QStringLiteral("a"));
    EXPECT_EQ(text, QStringLiteral("b"));
    EXPECT_EQ(tl::CutToken(text, u","), QStringLiteral("b"));
    EXPECT_EQ(text, QString());
    EXPECT_EQ(tl::CutToken(text), QString());
    EXPECT_EQ(text, QString());

    text = QStringLiteral("x;y");
    EXPECT_EQ(tl::CutToken(text, u""), QStringLiteral("x;y"));  // empty separator means ","
    text = QStringLiteral("a,,b");
    EXPECT_EQ(tl::CutToken(text, u""), QStringLiteral("a"));
    EXPECT_EQ(text, QStringLiteral(",b"));
    text = QStringLiteral(",,,");
    EXPECT_EQ(tl::CutToken(text), QString());
    EXPECT_EQ(text, QString());
    text = QStringLiteral("12:34 56");
    EXPECT_EQ(tl::CutToken(text, u": "), QStringLiteral("12"));
    EXPECT_EQ(tl::CutToken(text, u": "), QStringLiteral("34"));
    EXPECT_EQ(text, QStringLiteral("56"));
}

TEST(TimeHelpers, FormatSecondsText)
{
    EXPECT_EQ(tl::FormatSecondsText(0), QStringLiteral("00:00:00"));
    EXPECT_EQ(tl::FormatSecondsText(3661), QStringLiteral("01:01:01"));
    EXPECT_EQ(tl::FormatSecondsText(86399), QStringLiteral("23:59:59"));
    // Hours are not wrapped into days: 360000 seconds are 100 hours, and the field grows to three
    // digits.
    EXPECT_EQ(tl::FormatSecondsText(360000), QStringLiteral("100:00:00"));
}

}  // namespace
