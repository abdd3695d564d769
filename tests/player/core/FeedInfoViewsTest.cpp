/*
 * Runs FeedInfoViews over record lists built by hand and checks what reaches the route, the G
 * samples and the track shell. Rec and SetFix build the records, the fixture's Feed passes them on
 * together with three fakes, and the fakes store or count the calls they get. The call also
 * rewrites event bits and G values in the records themselves, so some tests read the list again
 * afterwards. The fakes keep their contents from one call to the next, so a test that feeds
 * several times resets the fake it checks before each case.
 */
#include "player/core/FeedInfoViews.h"

#include "player/core/TimeHelpers.h"
#include "tests/player/core/RecordingFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace tl {
namespace {

// A whole second in milliseconds (the remainder by 1000 is 0), so T0 to T0 + 999 falls into one
// second. The per-second grouping test relies on this.
constexpr std::int64_t T0 = 1700000000000LL;

struct FakeRoute : RouteSink {
    bool ready = true;
    int clears = 0;
    int draws = 0;
    struct Point {
        std::int64_t ms;
        double latitude, longitude;
    };
    std::vector<Point> points;
    bool Ready() const override { return ready; }
    // Counts the call but keeps the points, unlike ClearSamples below. A test that feeds more than
    // once has to reset the route itself.
    void ClearRoute() override { ++clears; }
    void AddPathPoint(SYSTEMTIME time, double latitude, double longitude) override
    {
        // The time is turned back into milliseconds so that tests can compare it with T0 plus an
        // offset.
        points.push_back({SystemTimeToMs(time), latitude, longitude});
    }
    void DrawRoute() override { ++draws; }
};

struct FakeSamples : SensorSampleSink {
    struct Sample {
        std::int64_t ms;
        std::uint16_t events;
    };
    std::vector<Sample> samples;
    int clears = 0;
    int spikes = 0;
    void ClearSamples() override
    {
        ++clears;
        samples.clear();
    }
    void AddSensorInfo(const FrameIndexRecord& rec) override
    {
        // The event bits are copied at the moment of the call, so a sample shows what had been
        // merged into the record by then.
        samples.push_back({RecordTimeMs(rec.info), rec.info.eventBits});
    }
    void RemoveSpikes() override { ++spikes; }
};

struct FakeTrackShell : TrackViewsShell {
    int externalClears = 0;
    std::int64_t start = 0, end = 0;
    void ClearExternalRecord() override { ++externalClears; }
    void SetTimeRange(std::int64_t s, std::int64_t e) override
    {
        start = s;
        end = e;
    }
};

FrameIndexRecord Rec(std::uint8_t kind, std::int64_t ms, std::uint8_t channel = 0)
{
    FrameIndexRecord r{};
    r.info = test::MakeFrame(kind, channel, ms, 10, 2);
    // Overwrites whatever MakeFrame put there, so that gZ differs between records only where a
    // test sets it.
    r.info.gZ = 0;
    return r;
}

void SetFix(FrameIndexRecord& r, double lat = 3731.5, double lon = 12700.0)
{
    r.info.gpsStatus = 1;
    r.info.latitude = lat;
    r.info.longitude = lon;
}

class FeedInfoViewsTest : public ::testing::Test {
protected:
    // T0 and T0 + 99000 need not match the records; they are the range the shell is expected to
    // receive unchanged.
    void Feed(bool sensorAligned) { FeedInfoViews(records, sensorAligned, T0, T0 + 99000, {&route, &samples, &shell}); }

    std::vector<FrameIndexRecord> records;
    FakeRoute route;
    FakeSamples samples;
    FakeTrackShell shell;
};

TEST_F(FeedInfoViewsTest, VideoModeRouteTakesTheFirstFixThenEveryHundredth)
{
    // 350 video records; the first 5 without a fix.
    for (int i = 0; i < 350; ++i) {
        records.push_back(Rec(kFrameVideo, T0 + i * 33));
        if (i >= 5)
            SetFix(records.back(), 3730.0 + i * 0.01, 12700.0);
    }
    Feed(false);
    std::vector<std::int64_t> at;
    // The records are 33 ms apart, so dividing the offset by 33 gives back the index in the list.
    for (const auto& p : route.points)
        at.push_back((p.ms - T0) / 33);
    // The first record with a fix (5), then records 100, 200, 300 (counter
    // multiples of 100 are records 99, 199, 299), then the last one.
    EXPECT_EQ(at, (std::vector<std::int64_t>{5, 99, 199, 299, 349}));
    // Stops the test here if the route is empty, because the next lines read element 0.
    ASSERT_FALSE(route.points.empty());
    // Record 5 has 3730.0 + 5 * 0.01 = 3730.05, that is 37 degrees and 30.05 minutes, so the route
    // gets decimal degrees: 37 + 30.05 / 60.
    EXPECT_NEAR(route.points[0].latitude, 37.0 + 30.05 / 60.0, 1e-9);
    EXPECT_NEAR(route.points[0].longitude, 127.0, 1e-9);
    EXPECT_EQ(route.clears, 1);
    EXPECT_EQ(route.draws, 1);
    EXPECT_EQ(shell.externalClears, 1);
    EXPECT_EQ(shell.start, T0);
    EXPECT_EQ(shell.end, T0 + 99000);
    EXPECT_EQ(samples.spikes, 1);
}

TEST_F(FeedInfoViewsTest, RouteEndsOnlyAtAValidFix)
{
    // Only the last of ten records varies. A NaN is unequal to 0, so a check for zero alone would
    // let it through, and 9500.0 means 95 degrees, beyond the pole. The south-west case shows that
    // negative coordinates are valid.
    struct Case {
        const char* name;
        std::int8_t status;
        double lat, lon;
        bool appended;
    } cases[] = {
        {"valid", 1, 3500.0, 12800.0, true},
        {"no fix", 0, 3500.0, 12800.0, false},
        {"zero latitude", 1, 0.0, 12800.0, false},
        {"zero longitude", 1, 3500.0, 0.0, false},
        {"not a number", 1, std::nan(""), 12800.0, false},
        {"off the globe", 1, 9500.0, 12800.0, false},
        {"south-west", 1, -3330.0, -7030.0, true},
    };
    for (const Case& c : cases) {
        records.clear();
        route = {};
        // Ten records stay below the hundredth-record step, so the route can hold only the first
        // fix and, if it is valid, the last record.
        for (int i = 0; i < 10; ++i) {
            records.push_back(Rec(kFrameVideo, T0 + i * 100));
            SetFix(records.back());
        }
        records.back().info.gpsStatus = c.status;
        records.back().info.latitude = c.lat;
        records.back().info.longitude = c.lon;
        Feed(false);
        ASSERT_FALSE(route.points.empty()) << c.name;
        EXPECT_EQ(route.points.size(), c.appended ? 2u : 1u) << c.name;
        EXPECT_EQ(route.points.back().ms, c.appended ? T0 + 900 : T0) << c.name;
        for (const auto& p : route.points)
            EXPECT_FALSE(p.latitude == 0.0 || p.longitude == 0.0) << c.name;
    }
    // No fix anywhere: no route at all (not a point at 0°, 0°).
    for (auto& r : records)
        r.info.gpsStatus = 0;
    route = {};
    Feed(false);
    EXPECT_TRUE(route.points.empty());
    EXPECT_EQ(route.draws, 1);
}

TEST_F(FeedInfoViewsTest, MapNotReadySkipsOnlyTheClear)
{
    // The second record has no fix, so the route stays at one point even though it is the last
    // record.
    records.push_back(Rec(kFrameVideo, T0));
    SetFix(records.back());
    records.push_back(Rec(kFrameVideo, T0 + 100));
    route.ready = false;
    Feed(false);
    EXPECT_EQ(route.clears, 0);
    EXPECT_EQ(route.points.size(), 1u);
    EXPECT_EQ(route.draws, 1);
}

TEST_F(FeedInfoViewsTest, VideoModeSamplesAreTheGChanges)
{
    // A sample is due where gZ differs from the record before: 0 to 5 at index 2, 5 to 7 at index
    // 5 and 7 to 0 at index 6. The first record gives none, as its G values are still at zero.
    const std::int16_t gz[] = {0, 0, 5, 5, 5, 7, 0, 0};
    for (int i = 0; i < 8; ++i) {
        records.push_back(Rec(kFrameVideo, T0 + i * 100));
        records.back().info.gZ = gz[i];
        records.back().info.eventBits2 = i == 2 ? 0x10 : 0;
    }
    Feed(false);
    std::vector<std::int64_t> at;
    for (const auto& s : samples.samples)
        at.push_back(s.ms - T0);
    EXPECT_EQ(at, (std::vector<std::int64_t>{200, 500, 600}));
    EXPECT_EQ(samples.samples[0].events, 0x10);  // the second event word merged in
}

TEST_F(FeedInfoViewsTest, EventsOfAllChannelsMergeIntoTheNextSensorRecord)
{
    records = {Rec(kFrameVideo, T0, 0), Rec(kFrameVideo, T0 + 10, 1), Rec(kFrameVideo, T0 + 20, 9),
               Rec(kFrameSensor, T0 + 30), Rec(kFrameVideo, T0 + 40, 0), Rec(kFrameSensor, T0 + 50)};
    records[0].info.eventBits = 0x02;
    records[1].info.eventBits2 = 0x40;
    records[2].info.eventBits = 0x100;  // channel 9 takes no part
    records[3].info.eventBits = 0x8000; // replaced by the merge
    Feed(false);
    // 0x02 from channel 0 and 0x40 from channel 1 give 0x42. The sensor record's own 0x8000 is
    // gone, and 0x100 from channel 9 is missing.
    EXPECT_EQ(records[3].info.eventBits, 0x42);
    EXPECT_EQ(records[5].info.eventBits, 0);  // cleared after the first sensor record
}

// Sensor records: group sizes per second and what the flush takes.
TEST_F(FeedInfoViewsTest, SensorModeGroupsFiveSamplesPerSecond)
{
    struct Case {
        int perSecond;
        std::vector<int> positions;  // list positions sampled from the first second
    } cases[] = {{3, {0, 0, 0, 0, 0}}, {12, {0, 2, 4, 6, 8}}, {25, {0, 4, 8, 12, 16}}, {5, {0, 1, 2, 3, 4}}};
    for (const Case& c : cases) {
        records.clear();
        samples = {};
        records.push_back(Rec(kFrameVideo, T0 - 500));  // before the first sensor record
        records.back().info.gX = 99;
        // Second 0: perSecond records; second 1: two records (the first closes
        // the group of second 0).
        for (int k = 0; k < c.perSecond; ++k) {
            // The integer division keeps the group inside second 0: 12 records lie 83 ms apart and
            // end at 913 ms, 25 lie 40 ms apart and end at 960 ms.
            records.push_back(Rec(kFrameSensor, T0 + k * (1000 / c.perSecond)));
            records.back().info.gX = std::int16_t(k + 1);
            records.back().info.eventBits2 = k == 1 ? 0x4 : 0;
        }
        records.push_back(Rec(kFrameSensor, T0 + 1000));
        records.back().info.gX = 500;
        records.push_back(Rec(kFrameVideo, T0 + 1001));
        records.push_back(Rec(kFrameSensor, T0 + 1500));
        Feed(true);

        // The closing record is listed (when there is room) before the flush.
        const int listed = std::min(c.perSecond + 1, kSensorGroupMax);
        // Five samples are taken at equal steps from the start of the group. With 12 records the
        // list holds 13, and 13 / 5 = 2 gives positions 0, 2, 4, 6, 8. With 3 records, 4 / 5 = 0
        // takes the first one five times.
        const int step = listed / 5;
        // Exactly five: second 1 is still open when the records end, and its group is not sent.
        ASSERT_EQ(samples.samples.size(), 5u) << c.perSecond;
        for (int k = 0; k < 5; ++k) {
            const int pos = k * step;
            const std::int64_t want = pos < c.perSecond ? T0 + pos * (1000 / c.perSecond) : T0 + 1000;
            EXPECT_EQ(samples.samples[std::size_t(k)].ms, want) << c.perSecond << " k=" << k;
            // Only the record at k == 1 had the event, but all five samples carry it. An event
            // therefore survives even when its own record is not picked.
            EXPECT_EQ(samples.samples[std::size_t(k)].events, 0x4) << c.perSecond;
        }
        // Other records carry the G values of the sensor record before them.
        EXPECT_EQ(records[0].info.gX, 0);
        // This is the video record at T0 + 1001, which takes 500 from the sensor record at T0 +
        // 1000. The very first record has no sensor record before it, so its 99 became 0.
        EXPECT_EQ(records[records.size() - 2].info.gX, 500);
    }
}

}  // namespace
}  // namespace tl
