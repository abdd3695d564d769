// The driving database: loading logs into driver slots, the derived G, the
// lookup by time, and the analysis's period, messages and route.
#include "player/EDR/EDADatabase.h"
#include "player/EDR/DayGraphRules.h"
#include "player/EDR/EDARules.h"

#include "common/UserMessage.h"
#include "player/core/FeedInfoViews.h"
#include "player/core/TimeHelpers.h"
#include "player/core/ViewerSettings.h"
#include "tests/player/EDR/DrivingFixture.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

#include <gtest/gtest.h>

namespace tl {
namespace {

using test::DrivingLog;
using test::DrivingSecond;
using test::Log;
using test::Second;
using test::Speeds;
using test::TempDir;
using test::WriteLog;

class EDADatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.SetSettings(&settings);
        db.Reset();
        db.currentSlot = 0;
    }
    bool load(const DrivingLog& log)
    {
        return db.LoadDrvFile(WriteLog(dir, QStringLiteral("%1.drv").arg(++m_files), log));
    }
    std::vector<std::int16_t> derived() const
    {
        std::vector<std::int16_t> out;
        for (const DB_DRV_FrameInfo& r : db.records)
            out.push_back(r.gX());
        return out;
    }

    TempDir dir;
    ViewerSettingsValues settings;
    CEDADatabase db;

private:
    int m_files = 0;
};

TEST_F(EDADatabaseTest, RecordsTakeLocalTimeAndTheCurrentGroup)
{
    std::vector<DrivingSecond> seconds = Speeds({30, 31});
    for (std::size_t i = 0; i < seconds.size(); ++i) {
        seconds[i].time = 1000000000 + std::uint32_t(i);
        seconds[i].zoneMinutes = 540;
    }
    const DrivingLog log = Log(u"KIM", seconds);
    ASSERT_TRUE(load(log));
    ASSERT_EQ(db.records.size(), 2u);
    EXPECT_EQ(db.records[0].time(), 1000032400u);  // + 540 minutes
    EXPECT_EQ(db.records[0].timeZoneMinutes(), 540);  // kept, not applied again
    EXPECT_EQ(db.records[1].checkGroup(), 0);          // the file says 3
    const SYSTEMTIME first = db.driverSlots[0].firstTime;
    EXPECT_EQ(first, MsToSystemTime(1000032400000));
    EXPECT_EQ(first.wHour, 10);
    EXPECT_EQ(first.wMinute, 46);
    EXPECT_EQ(db.driverSlots[0].lastTime.wSecond, 41);
    const QByteArray bytes = samplecard::DrvFileBytes(log);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(db.header.data()), kDrvHeaderCopySize), bytes.mid(36, 143));
}

TEST_F(EDADatabaseTest, DriverSlots)
{
    const std::u16string thirteen = u"ABCDEFGHIJKLM";
    struct Case {
        const char* name;
        std::vector<std::u16string> drivers;  // one file of two records each
        std::vector<QString> slotIds;
        int currentSlot;
        int driverCount;
    };
    std::vector<std::u16string> twelve;
    std::vector<QString> twelveSlots;
    for (int i = 1; i <= 12; ++i) {
        twelve.push_back(QStringLiteral("D%1").arg(i, 2, 10, QLatin1Char('0')).toStdU16String());
        if (i <= 10)
            twelveSlots.push_back(QString::fromStdU16String(twelve.back()));
    }
    twelveSlots.push_back(QStringLiteral("D12"));  // slot 10 takes every driver after the tenth
    const Case cases[] = {
        {"same driver twice", {u"X", u"X"}, {"X", ""}, 0, 1},
        {"a driver returning after another", {u"X", u"Y", u"X"}, {"X", "Y", "X"}, 2, 3},
        {"an id longer than 12 units finds its slot again", {thirteen, thirteen, thirteen}, {"ABCDEFGHIJKL", ""}, 0, 1},
        // The first file continues the unused slot 0; the next driver then takes it over.
        {"NOTUSEDID first", {u"NOTUSEDID", u"Y"}, {"Y", ""}, 0, 1},
        {"twelve drivers", twelve, twelveSlots, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.Reset();
        db.currentSlot = 0;
        std::uint32_t t = 5000;
        for (const std::u16string& driver : c.drivers) {
            ASSERT_TRUE(load(Log(driver, Speeds({36, 36}, t))));
            t += 10;
        }
        EXPECT_EQ(db.currentSlot, c.currentSlot);
        for (std::size_t i = 0; i < c.slotIds.size(); ++i)
            EXPECT_EQ(db.driverSlots[i].driverIdText(), c.slotIds[i]) << "slot " << i;
        db.DeriveAccel();
        EXPECT_EQ(db.result.driverCount, c.driverCount);
        for (int i = 0; i < db.result.driverCount; ++i)
            EXPECT_EQ(db.result.driverSlots[std::size_t(i)], db.driverSlots[std::size_t(i)]);
    }
}

TEST_F(EDADatabaseTest, ASlotSpansItsFilesAndSumsTheirDistance)
{
    ASSERT_TRUE(load(Log(u"X", Speeds({36, 36, 36}, 100))));
    ASSERT_TRUE(load(Log(u"X", Speeds({72, 72}, 200))));
    const EDADriverSlot& slot = db.driverSlots[0];
    EXPECT_EQ(slot.firstIndex, 0);
    EXPECT_EQ(slot.lastIndex, 4);
    EXPECT_EQ(slot.distance, 30 + 40);  // km/h seconds x 10 / 36, per file
    EXPECT_EQ(slot.firstTime, MsToSystemTime(100000));
    EXPECT_EQ(slot.lastTime, MsToSystemTime(201000));

    // A file that opens no slot ("NOTUSEDID" on the unused slot 0) leaves its first fields alone.
    db.Reset();
    db.currentSlot = 0;
    ASSERT_TRUE(load(Log(u"NOTUSEDID", Speeds({36}, 300))));
    EXPECT_EQ(db.driverSlots[0].firstIndex, 0);
    EXPECT_EQ(db.driverSlots[0].firstTime, SYSTEMTIME{});
    EXPECT_EQ(db.driverSlots[0].lastIndex, 0);
}

TEST_F(EDADatabaseTest, TheSpeedSourceDecidesTheDistance)
{
    std::vector<DrivingSecond> seconds = Speeds({36, 36, 36});
    seconds[1].gpsFix = 0;  // no GPS speed for this second
    for (int display : {1, 0}) {
        settings.speedDisplay = display;
        db.Reset();
        db.currentSlot = 0;
        ASSERT_TRUE(load(Log(u"X", seconds)));
        db.DeriveAccel();
        EXPECT_EQ(db.driverSlots[0].distance, display ? 20 : 30);
        EXPECT_EQ(db.result.distance, display ? 20 : 30);
    }
}

TEST_F(EDADatabaseTest, TheFirstFileNamesTheVehicleUntilAReset)
{
    ASSERT_TRUE(load(Log(u"X", Speeds({1}), u"VEH-ALPHA-123456")));
    ASSERT_TRUE(load(Log(u"X", Speeds({1}), u"OTHER")));
    EXPECT_EQ(db.result.vehicleIdText(), "VEH-ALPHA-12");
    db.Reset();
    EXPECT_EQ(db.result.vehicleIdText(), "");
    ASSERT_TRUE(load(Log(u"X", Speeds({1}), u"OTHER")));
    EXPECT_EQ(db.result.vehicleIdText(), "OTHER");
}

TEST_F(EDADatabaseTest, AFileThatCannotBeLoadedChangesNothing)
{
    ASSERT_TRUE(load(Log(u"X", Speeds({10, 20}))));
    const auto records = db.records;
    const auto header = db.header;
    const auto slotsBefore = db.driverSlots;
    DrivingLog cut = Log(u"Y", {});
    cut.trailingBytes = 100;
    for (const QString& path : {dir.file("missing.drv"), WriteLog(dir, "cut.drv", cut)}) {
        EXPECT_FALSE(db.LoadDrvFile(path));
        EXPECT_FALSE(db.lastError().isEmpty());
        EXPECT_EQ(db.records.size(), records.size());
        EXPECT_EQ(db.header, header);
        EXPECT_EQ(db.driverSlots, slotsBefore);
        EXPECT_EQ(db.currentSlot, 0);
    }
}

TEST_F(EDADatabaseTest, DerivedAccelerationFromTheSpeedChange)
{
    // 100, 101, 103, 104 at 10, 12, 30, 29 km/h, then steady: 2 km/h in a
    // second is 56 milli-g, -1 is -28; 103 follows a gap and takes its
    // successor's value, the first record its successor's.
    std::vector<DrivingSecond> seconds = Speeds({10, 12, 30, 29, 29, 29, 29, 29, 29, 29}, 100);
    for (std::size_t i = 2; i < seconds.size(); ++i)
        seconds[i].time += 1;
    for (std::size_t i = 0; i < seconds.size(); ++i)
        seconds[i].gX = std::int16_t(11 * (i + 1));  // the sensor's values
    const std::vector<std::int16_t> want{56, 56, -28, -28, 0, 0, 0, 0, 0, 0};

    for (int display : {1, 0}) {
        settings.speedDisplay = display;
        std::vector<DrivingSecond> s = seconds;
        if (display == 0)
            for (DrivingSecond& x : s)
                x.gpsFix = 0;  // the pulse speed needs no fix
        db.Reset();
        db.currentSlot = 0;
        ASSERT_TRUE(load(Log(u"X", s)));
        db.DeriveAccel();
        EXPECT_EQ(derived(), want) << "speed display " << display;
        for (std::size_t i = 0; i < db.records.size(); ++i)
            EXPECT_EQ(db.records[i].fileGX(), 11 * int(i + 1));
    }

    // With GPS speed a record without fix has no change of speed.
    settings.speedDisplay = 1;
    seconds[1].gpsFix = 0;
    db.Reset();
    db.currentSlot = 0;
    ASSERT_TRUE(load(Log(u"X", seconds)));
    db.DeriveAccel();
    EXPECT_EQ(derived(), (std::vector<std::int16_t>{0, 0, -28, -28, 0, 0, 0, 0, 0, 0}));
}

TEST_F(EDADatabaseTest, TheDerivedGDoesNotDependOnHowTheSecondsAreSplitIntoFiles)
{
    // Speeds that change, gaps here and there (one between two files, one
    // inside a file, a chain of two), fixes lost now and then.
    std::vector<DrivingSecond> all;
    std::uint32_t t = 500;
    for (int i = 0; i < 60; ++i) {
        t += (i == 20 || i == 33 || i == 34 || i == 50) ? 3 : 1;
        DrivingSecond s = Second(t, (i * 37) % 90);
        s.gpsFix = i % 11 == 5 ? 0 : 1;
        s.gX = std::int16_t(i);
        all.push_back(s);
    }
    DrvRecords whole = test::Records(all);
    EDADeriveAccel(whole, EDASpeedSource::Gps);

    for (const std::vector<std::size_t>& cuts : {std::vector<std::size_t>{20}, {1, 34, 59}, {10, 33, 50}}) {
        db.Reset();
        db.currentSlot = 0;
        std::size_t from = 0;
        for (std::size_t cut : cuts) {
            ASSERT_TRUE(load(Log(u"X", {all.begin() + std::ptrdiff_t(from), all.begin() + std::ptrdiff_t(cut)})));
            from = cut;
        }
        ASSERT_TRUE(load(Log(u"X", {all.begin() + std::ptrdiff_t(from), all.end()})));
        db.DeriveAccel();
        ASSERT_EQ(db.records.size(), whole.size());
        for (std::size_t i = 0; i < whole.size(); ++i) {
            EXPECT_EQ(db.records[i].gX(), whole[i].gX()) << "record " << i << " cut after " << cuts[0];
            EXPECT_EQ(db.records[i].fileGX(), int(i));
        }
    }
}

TEST_F(EDADatabaseTest, FewRecordsAreDerivedToo)
{
    // Nine records: the distance and the G values are set all the same.
    ASSERT_TRUE(load(Log(u"X", Speeds({0, 10, 20, 30, 40, 50, 60, 70, 80}))));
    db.DeriveAccel();
    EXPECT_EQ(db.result.distance, 100);  // 360 km/h seconds
    EXPECT_EQ(derived(), std::vector<std::int16_t>(9, 283));

    // One record has no change of speed.
    std::vector<DrivingSecond> one = Speeds({50});
    one[0].gX = 777;
    db.Reset();
    db.currentSlot = 0;
    ASSERT_TRUE(load(Log(u"X", one)));
    db.DeriveAccel();
    EXPECT_EQ(db.records[0].gX(), 0);
    EXPECT_EQ(db.records[0].fileGX(), 777);

    // A change beyond the 16-bit range is held at its end.
    settings.speedDisplay = 0;
    db.Reset();
    db.currentSlot = 0;
    ASSERT_TRUE(load(Log(u"X", Speeds({0, 1200, 0}))));
    db.DeriveAccel();
    EXPECT_EQ(derived(), (std::vector<std::int16_t>{32767, 32767, -32768}));
}

TEST_F(EDADatabaseTest, FindRecordByTimeFindsEveryRecord)
{
    std::vector<DrivingSecond> seconds = Speeds({1, 2, 3, 4}, 100);
    seconds[2].time = 103;
    seconds[3].time = 103;  // a repeated second: the first is found
    ASSERT_TRUE(load(Log(u"X", seconds)));
    db.DeriveAccel();
    db.Analyze();
    EXPECT_EQ(db.FindRecordByTime(100), &db.records[0]);
    EXPECT_EQ(db.FindRecordByTime(103), &db.records[2]);
    EXPECT_EQ(db.FindRecordByTime(102), nullptr);
    // The last record too.
    db.Reset();
    db.currentSlot = 0;
    ASSERT_TRUE(load(Log(u"X", Speeds({1, 2, 3}, 100))));
    db.DeriveAccel();
    db.Analyze();
    ASSERT_NE(db.FindRecordByTime(102), nullptr);
    EXPECT_EQ(db.FindRecordByTime(102), &db.records.back());
}

TEST_F(EDADatabaseTest, FilesOutOfOrderStillSpanTheirHours)
{
    const std::uint32_t day = 1710460800;  // 2024-03-15 00:00:00
    ASSERT_TRUE(load(Log(u"X", Speeds({20, 20}, day + 10 * 3600 + 1800))));
    ASSERT_TRUE(load(Log(u"X", Speeds({20, 20}, day + 8 * 3600))));
    db.DeriveAccel();
    db.Analyze();
    EXPECT_EQ(db.hoursSpanned, 3);  // 08 .. 10
    EXPECT_EQ(db.result.firstTime.wHour, 10);  // the first record loaded
    EXPECT_EQ(db.result.lastTime.wHour, 8);
}

// A record whose time lies outside its log's hour is not loaded: the day's
// hours, its first and last time and the day graph's axis stay the logs' own.
TEST_F(EDADatabaseTest, ARecordOutsideItsLogsHourIsNotLoaded)
{
    const QStringList& files = test::GeneratedDay().files;
    ASSERT_EQ(files.size(), 24);
    for (const int at : {0, 1800, 3599}) {
        SCOPED_TRACE(at);
        QFile in(files[9]);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QByteArray bytes = in.readAll();
        const std::uint32_t glitch = 0xFFFFFFFF;
        std::memcpy(bytes.data() + kDrvHeaderSize + at * kDrvRecordSize + 8, &glitch, sizeof glitch);
        const QString glitched = dir.write(QStringLiteral("%1/").arg(at) + QFileInfo(files[9]).fileName(), bytes);

        db.Reset();
        db.currentSlot = 0;
        for (int i = 0; i < files.size(); ++i)
            ASSERT_TRUE(db.LoadDrvFile(i == 9 ? glitched : files[i]));
        db.DeriveAccel();
        db.Analyze();
        EXPECT_EQ(db.result.recordCount, 86349);
        EXPECT_EQ(db.hoursSpanned, 24);
        EXPECT_EQ(db.result.firstTime.wYear, 2024);
        EXPECT_EQ(db.result.lastTime.wHour, 23);
        // The day graph spreads the 24 hours over its width: the last second
        // lands in the last column, with one label per hour line.
        const DayTimeAxis axis(DayHourStart(db.result.firstTime), db.hoursSpanned, 960);
        EXPECT_EQ(axis.column(db.records.back().time()), 959);
        EXPECT_EQ(DayHourLabels(db.result.firstTime.wHour, db.hoursSpanned, 25, 960, 0).size(), 25u);
    }

    // A log whose name gives no start holds the hour either side of its
    // middle record: glitches at its ends are left out too.
    const std::uint32_t tenOClock = 1710460800 + 10 * 3600;
    std::vector<DrivingSecond> seconds = test::Steady(100, 40, 2000, tenOClock);
    seconds.front().time = 0xFFFFFFFF;
    seconds.back().time = 7;
    db.Reset();
    db.currentSlot = 0;
    ASSERT_TRUE(load(Log(u"X", seconds)));
    db.DeriveAccel();
    db.Analyze();
    EXPECT_EQ(db.result.recordCount, 98);
    EXPECT_EQ(db.hoursSpanned, 1);
    EXPECT_EQ(SystemTimeToTime(db.driverSlots[0].firstTime), tenOClock + 1);
}

TEST_F(EDADatabaseTest, NoRecordsLeaveTheDatabaseEmpty)
{
    EXPECT_FALSE(db.LoadDrvFile(dir.file("missing.drv")));
    db.DeriveAccel();
    db.Analyze();
    EXPECT_EQ(db.analyzed, 0);
    EXPECT_EQ(db.hoursSpanned, 24);
    EXPECT_EQ(db.result.recordCount, 0);
    EXPECT_EQ(db.driverSlots[0].driverIdText(), "NOTUSEDID");
}

TEST_F(EDADatabaseTest, OneRecordIsJudged)
{
    ASSERT_TRUE(load(Log(u"X", Speeds({50}))));
    db.DeriveAccel();
    db.Analyze();
    EXPECT_EQ(db.analyzed, 1);
    EXPECT_EQ(db.result.recordCount, 1);
    EXPECT_EQ(db.result.averageSpeed, 0);
    EXPECT_EQ(db.result.averageExcess, -80);
    EXPECT_EQ(db.result.maxExcess, -100);
    EXPECT_EQ(db.hoursSpanned, 1);
    EXPECT_GT(db.result.totalScore, 0);
}

TEST_F(EDADatabaseTest, TheCountUsesTheSettingsThresholds)
{
    settings.edr.checkGroups[0].SPEED = 50;
    settings.edr.checkGroups[0].CNTSPDSEC = 3;
    ASSERT_TRUE(load(Log(u"X", Speeds({40, 60, 60, 60, 40, 40}))));
    db.DeriveAccel();
    db.Analyze();
    EXPECT_EQ(db.thresholds, settings.edr.checkGroups);
    EXPECT_EQ(db.result.overSpeedCount, 1);
    EXPECT_EQ(db.result.overSpeedSeconds, 3);
    EXPECT_EQ(db.result.maxExcess, 10);
}

class RecordingRoute : public RouteSink {
public:
    bool Ready() const override { return true; }
    void ClearRoute() override { calls << "clear"; }
    void AddPathPoint(SYSTEMTIME time, double latitude, double longitude) override
    {
        calls << QStringLiteral("%1:%2 %3,%4").arg(time.wMinute).arg(time.wSecond).arg(latitude, 0, 'f', 4).arg(longitude, 0, 'f', 4);
    }
    void DrawRoute() override { calls << "draw"; }
    QStringList calls;
};

TEST_F(EDADatabaseTest, ResetAndCountTellTheMainFrameAndTheRouteGoesToTheMap)
{
    UserMessageRecorder frame;
    RecordingRoute route;
    db.SetMainFrame(&frame);
    db.SetRouteSink(&route);
    db.Reset();
    ASSERT_EQ(frame.received.size(), 1u);
    EXPECT_EQ(frame.received[0].message, msg::WM_USER_EDA_ANALYZED);
    EXPECT_FALSE(frame.received[0].posted);

    ASSERT_TRUE(load(Log(u"X", Speeds({30, 30, 30}, 120))));
    db.DeriveAccel();
    db.Analyze();
    ASSERT_EQ(frame.received.size(), 2u);
    EXPECT_EQ(frame.received[1].message, msg::WM_USER_EDA_ANALYZED);
    // Fewer than 100 records: only the first is a candidate. 3733.0 is 37 degrees 33 minutes.
    EXPECT_EQ(route.calls, (QStringList{"clear", "2:0 37.5500,126.9833", "draw"}));
}

}  // namespace
}  // namespace tl
