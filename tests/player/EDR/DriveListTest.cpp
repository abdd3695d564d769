// The drive list's rules: a card's driving folder listed oldest first with
// its month's days marked, the logs of a day, and the one-day rule of LOAD,
// on logs written by the sample-card generator.
#include "player/EDR/DriveList.h"

#include "DrivingFixture.h"

#include "player/core/TimeHelpers.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <random>

namespace tl {
namespace {

// Local seconds of a date and time (the recorder's names are local time).
std::int64_t At(int y, int mo, int d, int h, int mi)
{
    return SystemTimeToTime(MakeSystemTime(y, mo, d, h, mi));
}

std::vector<DriveLogEntry> Entries(std::initializer_list<std::int64_t> starts)
{
    std::vector<DriveLogEntry> out;
    int n = 0;
    for (std::int64_t s : starts)
        out.push_back(DriveLogEntryOf(QStringLiteral("/card/driving/") + samplecard::DrivingLogName(++n, s)));
    return out;
}

TEST(DriveList, ShuffledFolderListsOldestFirstWithTheMonthMarked)
{
    test::TempDir card;
    // The recorder's folder and names in other letter cases than ours.
    QDir().mkpath(card.file(QStringLiteral("DRIVING")));
    const std::vector<std::int64_t> starts = {
        At(2024, 3, 15, 0, 0), At(2024, 3, 15, 13, 0), At(2024, 3, 2, 23, 59), At(2024, 3, 31, 7, 5),
        At(2024, 4, 1, 0, 0),  At(2024, 2, 29, 12, 0), At(2024, 3, 15, 9, 30),
    };
    std::vector<std::size_t> order(starts.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    const test::DrivingLog log = test::Log(u"D-1", test::Steady(3, 30, 1500, 1000));
    for (std::size_t i : order) {
        QString name = samplecard::DrivingLogName(int(100 + i), starts[i]);
        if (i % 2)
            name.replace(QStringLiteral(".drv"), QStringLiteral(".DRV"));
        test::WriteLog(card, QStringLiteral("DRIVING/") + name, log);
    }
    // Not logs: another extension, a folder named like a log.
    card.write(QStringLiteral("DRIVING/0000000001_20240301_000000.txt"), "x");
    QDir().mkpath(card.file(QStringLiteral("DRIVING/0000000002_20240301_000000.drv")));

    const std::vector<DriveLogEntry> list = ScanDrivingFolder(card.path());
    ASSERT_EQ(list.size(), starts.size());
    std::vector<std::int64_t> sorted = starts;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].startSeconds, sorted[i]) << i;
        EXPECT_TRUE(QFile::exists(list[i].path));
    }
    EXPECT_EQ(DriveLogDateText(list[0]), QStringLiteral("2024.02.29 12:00"));
    EXPECT_EQ(DriveLogNumberText(list[0]), QStringLiteral("105"));

    // The calendar opens at the oldest log's month; the month's days with logs are marked.
    const auto first = DriveListFirstMonth(list);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->year, 2024);
    EXPECT_EQ(first->month, 2);
    std::array<std::uint8_t, 31> march{};
    march[1] = march[14] = march[30] = 0xFF;
    EXPECT_EQ(DriveLogDayMarks(list, 2024, 3), march);
    std::array<std::uint8_t, 31> april{};
    april[0] = 0xFF;
    EXPECT_EQ(DriveLogDayMarks(list, 2024, 4), april);
    EXPECT_EQ(DriveLogDayMarks(list, 2023, 3), (std::array<std::uint8_t, 31>{}));

    // A day's logs: the three of 15 March.
    const std::vector<bool> day = DriveLogsOfDay(list, 2024, 3, 15);
    EXPECT_EQ(std::count(day.begin(), day.end(), true), 3);
    EXPECT_TRUE(day[2] && day[3] && day[4]);
}

TEST(DriveList, NoFolderNoRows)
{
    test::TempDir card;
    EXPECT_TRUE(ScanDrivingFolder(card.path()).empty());
    EXPECT_TRUE(ScanDrivingFolder(QString()).empty());
    EXPECT_FALSE(DriveListFirstMonth({}));
}

TEST(DriveList, YearsKeepFourDigits)
{
    // 1999 is not 2099: a log of New Year's Eve 1999 comes before one of 2000
    // and is marked in December 1999.
    std::vector<DriveLogEntry> list = Entries({At(2000, 1, 1, 0, 10), At(1999, 12, 31, 23, 0)});
    SortDriveLogs(list);
    EXPECT_EQ(list[0].start.wYear, 1999);
    EXPECT_EQ(DriveListFirstMonth(list)->year, 1999);
    EXPECT_EQ(DriveLogDayMarks(list, 1999, 12)[30], 0xFF);
    EXPECT_EQ(DriveLogDayMarks(list, 2099, 12)[30], 0);
    // The two may be loaded together: 70 minutes apart.
    EXPECT_EQ(CheckDriveLoad(list, {true, true}), DriveLoadCheck::Ok);
}

TEST(DriveList, OneDayRuleOfLoad)
{
    const std::int64_t start = At(2024, 3, 15, 23, 50);
    struct Case {
        const char* name;
        std::vector<std::int64_t> starts;
        std::vector<bool> checked;
        DriveLoadCheck expected;
    };
    const Case cases[] = {
        {"23:50 to next-day 23:40", {start, At(2024, 3, 16, 23, 40)}, {true, true}, DriveLoadCheck::Ok},
        {"exactly a day", {start, start + 86400}, {true, true}, DriveLoadCheck::Ok},
        {"23:50 to next-day 23:51", {start, At(2024, 3, 16, 23, 51)}, {true, true}, DriveLoadCheck::SpanTooLong},
        {"a second over a day", {start, start + 86401}, {true, true}, DriveLoadCheck::SpanTooLong},
        // Only the first and the last checked rows count, adjacent or not.
        {"gap in the middle", {start, start + 90000, start + 3600}, {true, false, true}, DriveLoadCheck::Ok},
        {"last far away", {start, start + 3600, start + 90000}, {true, false, true}, DriveLoadCheck::SpanTooLong},
        {"one log", {start}, {true}, DriveLoadCheck::Ok},
        {"nothing checked", {start, start + 60}, {false, false}, DriveLoadCheck::NothingChecked},
        {"no rows", {}, {}, DriveLoadCheck::NoRows},
    };
    for (const Case& c : cases) {
        std::vector<DriveLogEntry> list;
        int n = 0;
        for (std::int64_t s : c.starts)
            list.push_back(DriveLogEntryOf(QStringLiteral("/c/driving/") + samplecard::DrivingLogName(++n, s)));
        EXPECT_EQ(CheckDriveLoad(list, c.checked), c.expected) << c.name;
    }
}

TEST(DriveList, SpanUsesTheStartInTheNameWhateverFollowsIt)
{
    // Names that carry more after the time: the start is the one after the
    // first "_", not whatever the last 19 characters make.
    const std::vector<DriveLogEntry> list = {
        DriveLogEntryOf(QStringLiteral("/c/driving/0000000001_20240315_235000_A.drv")),
        DriveLogEntryOf(QStringLiteral("/c/driving/0000000002_20240316_234000_copy.drv")),
        DriveLogEntryOf(QStringLiteral("/c/driving/0000000003_20240316_235100_B.drv")),
    };
    EXPECT_EQ(list[0].startSeconds, At(2024, 3, 15, 23, 50));
    EXPECT_EQ(list[1].sequence, 2.0);
    EXPECT_EQ(CheckDriveLoad(list, {true, true, false}), DriveLoadCheck::Ok);
    EXPECT_EQ(CheckDriveLoad(list, {true, false, true}), DriveLoadCheck::SpanTooLong);
    // A name without the pattern: number 0, listed all the same.
    const DriveLogEntry odd = DriveLogEntryOf(QStringLiteral("/c/driving/trip.drv"));
    EXPECT_EQ(odd.sequence, 0.0);
    EXPECT_EQ(DriveLogNumberText(odd), QStringLiteral("0"));
}

}  // namespace
}  // namespace tl
