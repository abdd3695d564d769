// The event count over record pairs, the thinned route and the hours of a
// drive, with the default thresholds (limit 80, economy 60, 2400 r/min,
// 400 milli-g, runs of 10, idling longer than 600).
#include "player/EDR/EDARules.h"

#include "tests/player/EDR/DrivingFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace tl {
namespace {

using test::DrivingLog;
using test::DrivingSecond;
using test::Join;
using test::Second;
using test::Speeds;
using test::Steady;

using Field = int EDAResult::*;

EDAResult Count(const std::vector<DrivingSecond>& seconds, EDASpeedSource source = EDASpeedSource::Pulse,
                const std::function<void(DrvRecords&)>& edit = {})
{
    DrvRecords records = test::Records(seconds);
    if (edit)
        edit(records);
    EDAResult r;
    r.maxExcess = -100;
    EDACountEvents(records, EDRSettings().checkGroups, source, r);
    return r;
}

// Seconds with a gap of `gap` seconds before the part after it.
std::vector<DrivingSecond> WithGap(std::vector<DrivingSecond> before, std::initializer_list<int> after, int gap)
{
    const std::uint32_t t = before.back().time + std::uint32_t(gap);
    for (const DrivingSecond& s : Speeds(after, t))
        before.push_back(s);
    return before;
}

std::vector<DrivingSecond> Repeat(int speed, int n, std::initializer_list<int> before = {},
                                  std::initializer_list<int> after = {})
{
    std::vector<int> v(before);
    v.insert(v.end(), std::size_t(n), speed);
    v.insert(v.end(), after);
    std::vector<DrivingSecond> out;
    for (int x : v)
        out.push_back(Second(1000 + std::uint32_t(out.size()), x));
    return out;
}

struct Expect {
    Field field;
    int value;
};

struct Case {
    const char* name;
    std::vector<DrivingSecond> seconds;
    std::vector<Expect> expect;
    EDASpeedSource source = EDASpeedSource::Pulse;
};

TEST(EDACountEvents, SpeedRuns)
{
    const Case cases[] = {
        {"nine seconds over the limit make a run of ten", Repeat(90, 9, {70}, {70, 70}),
         {{&EDAResult::overSpeedCount, 1}, {&EDAResult::overSpeedSeconds, 9}}},
        {"eight seconds make none", Repeat(90, 8, {70}, {70, 70}),
         {{&EDAResult::overSpeedCount, 0}, {&EDAResult::overSpeedSeconds, 8}}},
        // Seconds over the limit from the start open no run; the last
        // record is never the first of a pair.
        {"starting over the limit", Repeat(90, 12),
         {{&EDAResult::overSpeedCount, 0}, {&EDAResult::overSpeedSeconds, 11}}},
        {"one second below does not end a run", Speeds({70, 90, 90, 90, 90, 90, 70, 90, 90, 90, 90, 90, 70, 70}),
         {{&EDAResult::overSpeedCount, 1}, {&EDAResult::overSpeedSeconds, 10}}},
        {"a gap closes a run", WithGap(Repeat(90, 6, {70}), {90, 90, 90, 90, 90, 90, 70, 70}, 5),
         {{&EDAResult::overSpeedCount, 0}, {&EDAResult::overSpeedSeconds, 12}}},
        // A rise across a gap opens an over-speed run but no economy run.
        {"a rise across a gap", WithGap(Speeds({50}), {90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 50, 50}, 2),
         {{&EDAResult::overSpeedCount, 1}, {&EDAResult::overEcoCount, 0}, {&EDAResult::overEcoSeconds, 10}}},
        {"economy runs like over-speed runs", Repeat(65, 10, {50}, {50, 50}),
         {{&EDAResult::overEcoCount, 1}, {&EDAResult::overEcoSeconds, 10}, {&EDAResult::overSpeedCount, 0}}},
        // An impossible speed in the next-to-last record skips the last
        // pair; the open run still closes at the end of the data.
        {"a skipped last pair still closes the run", Repeat(90, 10, {70}, {1500, 90}),
         {{&EDAResult::overSpeedCount, 1}, {&EDAResult::overSpeedSeconds, 10}}},
        {"average over the moving seconds plus one", Speeds({60, 60, 60, 0, 0}),
         {{&EDAResult::averageSpeed, 45}, {&EDAResult::averageExcess, -15}, {&EDAResult::topSpeed, 60}}},
        {"no movement: the excess is minus the limit", Speeds({0, 0, 0}),
         {{&EDAResult::averageSpeed, 0}, {&EDAResult::averageExcess, -80}, {&EDAResult::maxExcess, -80}}},
        // A second followed by a jump of 20 km/h or more is no top speed.
        {"a jump of 20 hides the second before it", Speeds({60, 100}),
         {{&EDAResult::topSpeed, 0}, {&EDAResult::maxExcess, -100}}},
        {"a rise of 19 does not", Speeds({60, 79}), {{&EDAResult::topSpeed, 60}, {&EDAResult::maxExcess, -20}}},
        {"one record counts nothing", Speeds({90}),
         {{&EDAResult::overSpeedSeconds, 0}, {&EDAResult::averageExcess, -80}, {&EDAResult::maxExcess, -100}}},
    };
    for (const Case& c : cases) {
        const EDAResult r = Count(c.seconds, c.source);
        for (const Expect& e : c.expect)
            EXPECT_EQ(r.*e.field, e.value) << c.name;
    }
}

TEST(EDACountEvents, RpmRunsAndIdling)
{
    const auto rpm = [](std::initializer_list<int> values) {
        std::vector<DrivingSecond> out;
        for (int v : values)
            out.push_back(Second(1000 + std::uint32_t(out.size()), 50, v));
        return out;
    };
    const auto idling = [](int idle, int gap, int idleAfter) {
        auto s = Steady(idle, 0, 800, 1000);
        if (idleAfter > 0)
            s = Join({s, Steady(idleAfter, 0, 800, s.back().time + std::uint32_t(gap))});
        return Join({s, Steady(2, 20, 1200, s.back().time + 1)});
    };
    const Case cases[] = {
        {"an over-RPM run", rpm({2000, 3000, 3000, 3000, 3000, 3000, 3000, 3000, 3000, 3000, 2000, 2000}),
         {{&EDAResult::overRpmCount, 1}, {&EDAResult::overRpmSeconds, 9}}},
        // 12000 r/min in the next-to-last record skips the last pair; the run
        // still counts.
        {"a skipped last pair closes the RPM run",
         rpm({2000, 3000, 3000, 3000, 3000, 3000, 3000, 3000, 3000, 3000, 3000, 3000, 12000, 3000}),
         {{&EDAResult::overRpmCount, 1}, {&EDAResult::overRpmSeconds, 11}}},
        {"602 idling records count", idling(602, 0, 0), {{&EDAResult::idlingCount, 1}}},
        {"601 do not", idling(601, 0, 0), {{&EDAResult::idlingCount, 0}}},
        {"a gap of 29 seconds keeps idling", idling(400, 29, 400), {{&EDAResult::idlingCount, 1}}},
        {"a gap of 30 seconds ends it", idling(400, 30, 400), {{&EDAResult::idlingCount, 0}}},
        {"idling up to the end counts", Steady(700, 0, 800, 1000), {{&EDAResult::idlingCount, 1}}},
        {"a standing engine that is off does not idle", Steady(700, 0, 0, 1000), {{&EDAResult::idlingCount, 0}}},
    };
    for (const Case& c : cases) {
        const EDAResult r = Count(c.seconds, c.source);
        for (const Expect& e : c.expect)
            EXPECT_EQ(r.*e.field, e.value) << c.name;
    }
}

TEST(EDACountEvents, CrossingsOfTheGThreshold)
{
    struct GCase {
        int speed;
        int gA, gB;
        int starts, accels, brakes;
    };
    const GCase cases[] = {
        {8, 300, 450, 1, 0, 0},     // at 10 km/h or below: a sudden start
        {10, 300, 450, 1, 0, 0},
        {40, 300, 450, 0, 1, 0},    // faster: a sudden acceleration
        {40, 399, 400, 0, 1, 0},    // reaching the threshold is crossing it
        {40, 450, 500, 0, 0, 0},    // already above: no crossing
        {40, -300, -450, 0, 0, 1},  // a sudden braking
        {40, -450, -500, 0, 0, 0},
        {40, 300, 399, 0, 0, 0},
    };
    for (const GCase& c : cases) {
        const EDAResult r = Count(Speeds({c.speed, c.speed}), EDASpeedSource::Pulse, [&](auto& records) {
            records[0].setGX(std::int16_t(c.gA));
            records[1].setGX(std::int16_t(c.gB));
        });
        EXPECT_EQ(r.suddenStartCount, c.starts) << c.speed << " " << c.gA << " " << c.gB;
        EXPECT_EQ(r.suddenAccelCount, c.accels) << c.speed << " " << c.gA << " " << c.gB;
        EXPECT_EQ(r.suddenBrakeCount, c.brakes) << c.speed << " " << c.gA << " " << c.gB;
    }
}

TEST(EDACountEvents, GpsSpeedCarriesARunAcrossSecondsWithoutFix)
{
    // X (fix), Y (no fix), Z, W and on (fix): (X, Y) counts X's speed but no
    // run or G; (Y, Z) has no speed part; (Z, W) takes the runs as open.
    std::vector<DrivingSecond> s = Repeat(90, 11, {70, 90}, {70, 70});
    s[1].gpsFix = 0;
    const auto edit = [](DrvRecords& records) { records[1].setGX(500); };
    const EDAResult gps = Count(s, EDASpeedSource::Gps, edit);
    EXPECT_EQ(gps.overSpeedCount, 1);
    EXPECT_EQ(gps.overSpeedSeconds, 11);
    EXPECT_EQ(gps.suddenAccelCount, 0);
    EXPECT_EQ(gps.topSpeed, 90);
    // With pulse speed the fix plays no part: the rise at Y opens the run.
    const EDAResult pulse = Count(s, EDASpeedSource::Pulse, edit);
    EXPECT_EQ(pulse.overSpeedCount, 1);
    EXPECT_EQ(pulse.overSpeedSeconds, 12);
    EXPECT_EQ(pulse.suddenAccelCount, 1);

    // Without a fix before it, the same speeds open no run.
    std::vector<DrivingSecond> noCarry = Repeat(90, 12, {70}, {70, 70});
    noCarry[0].gpsFix = 0;
    EXPECT_EQ(Count(noCarry, EDASpeedSource::Gps).overSpeedCount, 0);
}

TEST(EDADeriveAccel, AChainOfRecordsAfterGapsTakesTheValueAfterIt)
{
    // 100, 101, 103, 105, 106: the records at 103 and 105 follow gaps and
    // both take 28 from 106; the last record keeps its own value after a gap.
    std::vector<DrivingSecond> s = Speeds({10, 12, 30, 40, 41, 41}, 100);
    const std::uint32_t times[] = {100, 101, 103, 105, 106, 110};
    for (std::size_t i = 0; i < s.size(); ++i) {
        s[i].time = times[i];
        s[i].gX = std::int16_t(-7 * int(i));
    }
    DrvRecords records = test::Records(s);
    EDADeriveAccel(records, EDASpeedSource::Pulse);
    std::vector<int> gx;
    for (const DB_DRV_FrameInfo& r : records)
        gx.push_back(r.gX());
    EXPECT_EQ(gx, (std::vector<int>{56, 56, 28, 28, 28, -35}));
}

TEST(EDAThinRoute, AboutAHundredPointsWithAFix)
{
    const auto route = [](int n, const std::function<void(std::vector<DrivingSecond>&)>& edit = {}) {
        std::vector<DrivingSecond> s = Steady(n, 30, 0, 1000);
        if (edit)
            edit(s);
        return EDAThinRoute(test::Records(s));
    };
    EXPECT_EQ(route(99).size(), 1u);   // the count itself is the step
    EXPECT_EQ(route(100).size(), 100u);
    EXPECT_EQ(route(250).size(), 125u);  // every second record
    EXPECT_TRUE(EDAThinRoute({}).empty());
    // Only a fix of exactly 1 and a position with neither value 0.
    const auto some = route(100, [](std::vector<DrivingSecond>& s) {
        s[1].gpsFix = 2;
        s[2].gpsFix = 0;
        s[3].latitude = 0;
        s[4].longitude = 0;
    });
    EXPECT_EQ(some.size(), 96u);
    const auto first = route(1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_NEAR(first[0].latitude, 37.55, 1e-9);  // 37 degrees 33 minutes
    EXPECT_NEAR(first[0].longitude, 126.0 + 59.0 / 60.0, 1e-9);
    EXPECT_EQ(first[0].time.wSecond, 40);  // 1000 s after 1970-01-01 00:00:00
}

TEST(EDAHoursSpanned, ClockHoursFromTheEarliestToTheLatest)
{
    const auto hours = [](std::initializer_list<std::uint32_t> times) {
        std::vector<DrivingSecond> s;
        for (std::uint32_t t : times)
            s.push_back(Second(t, 0));
        return EDAHoursSpanned(test::Records(s));
    };
    EXPECT_EQ(hours({3600 * 8, 3600 * 8 + 3599}), 1);
    EXPECT_EQ(hours({3600 * 8 + 3599, 3600 * 9}), 2);
    EXPECT_EQ(hours({3600 * 10 + 5, 3600 * 8}), 3);  // out of order
    EXPECT_EQ(hours({3600 * 8, 3600 * 23 + 10, 3600 * 12}), 16);
    EXPECT_EQ(EDAHoursSpanned({}), 24);
}

}  // namespace
}  // namespace tl
