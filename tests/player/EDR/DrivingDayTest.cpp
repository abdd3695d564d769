// Whole loads as the player's loader runs them: a small day counted by hand,
// and the sample-card generator's day of 24 hourly logs.
#include "player/EDR/EDADatabase.h"
#include "player/EDR/EDAJudgement.h"

#include "player/core/ViewerSettings.h"
#include "tests/player/EDR/DrivingFixture.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace tl {
namespace {

using test::DrivingLog;
using test::DrivingSecond;
using test::Second;
using test::TempDir;

constexpr std::uint32_t kEight = 1710489600;  // 2024-03-15 08:00:00 local
constexpr int kZone = 540;

// Seconds from a local time, with their engine: standing 800 r/min, moving 700 + 25 x speed.
std::vector<DrivingSecond> Drive(std::uint32_t local, std::initializer_list<int> speeds)
{
    std::vector<DrivingSecond> out;
    for (int v : speeds) {
        DrivingSecond s = Second(local + std::uint32_t(out.size()) - kZone * 60, v, v == 0 ? 800 : 700 + 25 * v);
        s.zoneMinutes = kZone;
        out.push_back(s);
    }
    return out;
}

void Load(CEDADatabase& db, const QStringList& files)
{
    db.Reset();
    db.currentSlot = 0;
    for (const QString& f : files)
        ASSERT_TRUE(db.LoadDrvFile(f)) << qPrintable(db.lastError());
    db.DeriveAccel();
    db.Analyze();
}

QString Text(const SYSTEMTIME& t)
{
    return QString::asprintf("%02d:%02d:%02d", t.wHour, t.wMinute, t.wSecond);
}

TEST(DrivingDay, ASmallDayCountedByHand)
{
    TempDir dir;
    // 08:00:00 KIM: five seconds idling; 16 km/h (a sudden start: +16 km/h
    // is 453 milli-g from standing); 30, 44, 58 (+14 is 396: nothing); 62;
    // twelve seconds at 85 (+23 at 62 km/h: a sudden acceleration; over
    // 80 km/h and 2400 r/min); 60 (-25: a sudden braking); 40, 40.
    std::vector<int> first{0, 0, 0, 0, 0, 16, 30, 44, 58, 62};
    first.insert(first.end(), 12, 85);
    first.insert(first.end(), {60, 40, 40});
    std::vector<DrivingSecond> morning;
    for (int v : first)
        morning.push_back(Drive(kEight + std::uint32_t(morning.size()), {v})[0]);
    // 08:10:00 KIM again: 650 seconds idling (649 pairs, over 600: one
    // idling), then 10, 20, 20.
    std::vector<DrivingSecond> idle;
    for (int i = 0; i < 650; ++i)
        idle.push_back(Drive(kEight + 600 + std::uint32_t(i), {0})[0]);
    for (const DrivingSecond& s : Drive(kEight + 1250, {10, 20, 20}))
        idle.push_back(s);
    // 09:59:58 LEE: six seconds at 50, the third without GPS fix.
    std::vector<DrivingSecond> lee = Drive(kEight + 7198, {50, 50, 50, 50, 50, 50});
    lee[2].gpsFix = 0;

    const QStringList files{
        test::WriteLog(dir, "0000000001_20240315_080000.drv", test::Log(u"KIM", morning, u"\uC11C\uC6B812")),
        test::WriteLog(dir, "0000000002_20240315_081000.drv", test::Log(u"KIM", idle, u"OTHER")),
        test::WriteLog(dir, "0000000003_20240315_095958.drv", test::Log(u"LEE", lee, u"OTHER")),
    };
    ViewerSettingsValues settings;  // GPS speed, the default thresholds
    CEDADatabase db;
    db.SetSettings(&settings);
    Load(db, files);
    const EDAResult& r = db.result;

    EXPECT_EQ(r.recordCount, 25 + 653 + 6);
    EXPECT_EQ(r.vehicleIdText(), QString::fromUtf16(u"\uC11C\uC6B812"));
    EXPECT_EQ(Text(r.firstTime), "08:00:00");
    EXPECT_EQ(Text(r.lastTime), "10:00:03");
    EXPECT_EQ(db.hoursSpanned, 3);
    ASSERT_EQ(r.driverCount, 2);
    EXPECT_EQ(r.driverSlots[0].driverIdText(), "KIM");
    EXPECT_EQ(r.driverSlots[0].firstIndex, 0);
    EXPECT_EQ(r.driverSlots[0].lastIndex, 677);
    EXPECT_EQ(Text(r.driverSlots[0].lastTime), "08:20:52");
    EXPECT_EQ(r.driverSlots[1].driverIdText(), "LEE");
    EXPECT_EQ(r.driverSlots[1].firstIndex, 678);
    EXPECT_EQ(Text(r.driverSlots[1].firstTime), "09:59:58");
    // Speeds summed per file: 1370 and 50 km/h seconds for KIM, 250 for LEE
    // (the second without fix has no GPS speed); x 10 / 36, truncated.
    EXPECT_EQ(r.driverSlots[0].distance, 380 + 13);
    EXPECT_EQ(r.driverSlots[1].distance, 69);
    EXPECT_EQ(r.distance, 463);

    EXPECT_EQ(r.suddenStartCount, 1);
    EXPECT_EQ(r.suddenAccelCount, 1);
    EXPECT_EQ(r.suddenBrakeCount, 1);
    // 85 from 62: the rise and twelve seconds and the drop make 13 pairs.
    EXPECT_EQ(r.overSpeedCount, 1);
    EXPECT_EQ(r.overSpeedSeconds, 12);
    // At or above 60 from 62 to the 60: 14 seconds.
    EXPECT_EQ(r.overEcoCount, 1);
    EXPECT_EQ(r.overEcoSeconds, 14);
    EXPECT_EQ(r.overRpmCount, 1);
    EXPECT_EQ(r.overRpmSeconds, 12);
    EXPECT_EQ(r.idlingCount, 1);
    EXPECT_EQ(r.klaxonCount, 0);
    EXPECT_EQ(r.topSpeed, 85);
    EXPECT_EQ(r.maxExcess, 5);
    // 27 moving seconds as first of a pair (20 + 3 + 4: LEE's third has no
    // speed and his last is no first), 1620 km/h in all: 1620 / 28, and
    // (1620 - 27 x 80) / 28.
    EXPECT_EQ(r.averageSpeed, 57);
    EXPECT_EQ(r.averageExcess, -19);

    // Under an hour the counts are the rates: 1 a criterion is grade D (60
    // points); durations of 1 and 2 % and the top speed are A; an average
    // 19 below the limit is C (70).
    EXPECT_EQ(r.safetyScore, (14 * 60 + 15 * 60 + 15 * 60 + 14 * 60 + 14 * 100 + 14 * 100 + 14 * 70) / 100);
    EXPECT_EQ(r.economyScore, (13 * 60 * 4 + 12 * 100 + 12 * 60 + 12 * 100 + 12 * 60) / 100);
    EXPECT_EQ(r.totalScore, 70);
    EXPECT_EQ(EDAScoreLetter(r.safetyScore, settings.edr), "C");
    EXPECT_EQ(EDAScoreLetter(r.economyScore, settings.edr), "D");
}

// The generator's day, as DrivingLogs.h describes it: 140 cycles (22 hours
// of six, two of four), each with one sudden start, acceleration and
// braking and one run of each kind.
class GeneratedDay : public ::testing::TestWithParam<bool> {};

TEST_P(GeneratedDay, CountsFollowTheProfile)
{
    const bool gaps = GetParam();
    TempDir dir;
    samplecard::DrivingDayOptions options;
    options.folder = dir.file("driving");
    options.gaps = gaps;
    const samplecard::DrivingDayResult day = samplecard::WriteDrivingDay(options);
    ASSERT_TRUE(day.ok) << qPrintable(day.error);
    ASSERT_EQ(day.files.size(), 24);
    EXPECT_EQ(QFileInfo(day.files[7]).fileName(), "0000000008_20240315_070000.drv");
    EXPECT_EQ(day.records, gaps ? 86400 - 50 : 86400);

    int cycleSum = 0, cycleMoving = 0;
    for (int c = 0; c < 600; ++c) {
        cycleSum += samplecard::DrivingCycleSpeed(c);
        cycleMoving += samplecard::DrivingCycleSpeed(c) != 0;
    }
    for (int display : {1, 0}) {
        SCOPED_TRACE(display ? "GPS speed" : "pulse speed");
        ViewerSettingsValues settings;
        settings.speedDisplay = display;
        CEDADatabase db;
        db.SetSettings(&settings);
        Load(db, day.files);
        const EDAResult& r = db.result;
        EXPECT_EQ(r.recordCount, day.records);
        EXPECT_EQ(db.hoursSpanned, 24);
        EXPECT_EQ(Text(r.firstTime), "00:00:00");
        EXPECT_EQ(Text(r.lastTime), "23:59:59");
        ASSERT_EQ(r.driverCount, 3);
        EXPECT_EQ(r.driverSlots[0].driverIdText(), "D-0001 KIM M");
        EXPECT_EQ(r.driverSlots[1].driverIdText(), "D-0002 LEE");
        EXPECT_EQ(r.driverSlots[2].driverIdText(), "D-0003 PARK");
        EXPECT_EQ(Text(r.driverSlots[1].firstTime), "10:00:00");
        EXPECT_EQ(r.driverSlots[1].firstIndex, 36000 - (gaps ? 5 : 0));
        EXPECT_EQ(r.driverSlots[2].lastIndex, day.records - 1);
        EXPECT_EQ(r.suddenStartCount, 140);
        EXPECT_EQ(r.suddenAccelCount, 140);
        EXPECT_EQ(r.suddenBrakeCount, 140);
        EXPECT_EQ(r.overSpeedCount, 140);
        EXPECT_EQ(r.overSpeedSeconds, 140 * 51);
        EXPECT_EQ(r.overEcoCount, 140);
        EXPECT_EQ(r.overEcoSeconds, 140 * 150);
        EXPECT_EQ(r.overRpmCount, 140);
        EXPECT_EQ(r.overRpmSeconds, 140 * 150);
        // Hour 12 idles for 700 seconds after the 19 of hour 11; hour 18's
        // idling is cut by the recorder's pause when there are gaps.
        EXPECT_EQ(r.idlingCount, gaps ? 1 : 2);
        EXPECT_EQ(r.topSpeed, 90);
        EXPECT_EQ(r.maxExcess, 10);
        if (display == 0) {
            // Hour 6's pause drops five seconds at 56.
            const int sum = 140 * cycleSum - (gaps ? 5 * 56 : 0);
            const int moving = 140 * cycleMoving - (gaps ? 5 : 0);
            EXPECT_EQ(r.averageSpeed, sum / (moving + 1));
            EXPECT_EQ(r.averageExcess, (sum - 80 * moving) / (moving + 1));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutGaps, GeneratedDay, ::testing::Bool());

}  // namespace
}  // namespace tl
