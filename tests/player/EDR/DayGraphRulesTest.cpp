// The day graphs' rules: the cursor a click selects, the time axis, the
// labels, the strip colours at their edges, the column reduction of both
// graphs and the driver bands; full scales of 0 from a hand-edited file.
#include "player/EDR/DayGraphRules.h"

#include "player/core/TimeHelpers.h"
#include "tests/player/EDR/DrivingFixture.h"

#include <gtest/gtest.h>

namespace tl {
namespace {

using test::Second;

// 2024-03-15 12:00:00 as the graphs count seconds.
constexpr std::int64_t kNoon = 1710504000;

QStringList Texts(const std::vector<DayLabel>& labels)
{
    QStringList out;
    for (const DayLabel& l : labels)
        out << l.text;
    return out;
}

template <std::size_t N>
QStringList Texts(const std::array<DayLabel, N>& labels)
{
    return Texts(std::vector<DayLabel>(labels.begin(), labels.end()));
}

TEST(DayGraphCursor, ClickSelectsTheFirstSecondOfTheColumn)
{
    const struct {
        int hours, x, width;
        std::int64_t offset;
    } cases[] = {
        {2, 361, 720, 3610},  // 10 seconds a pixel
        {2, 362, 720, 3620},  // the next pixel: 10 seconds on
        {2, 0, 720, 0},       // the start of the first record's hour
        {2, 720, 720, 7200},  // the right edge: the end of the span
        {24, 100, 745, 11598},  // 11597.3 rounded up: the first second drawn in column 100
        {0, 1, 86400, 1},     // no hour count: 24
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hours << " h, x " << c.x << " of " << c.width);
        const std::optional<std::int64_t> offset = DayCursorOffset(c.hours, c.x, c.width);
        ASSERT_TRUE(offset.has_value());
        EXPECT_EQ(*offset, c.offset);
    }
}

TEST(DayGraphCursor, TheLineStandsWhereTheUserClicked)
{
    for (const auto& [hours, width] : {std::pair{1, 1870}, {2, 720}, {4, 777}, {24, 745}, {24, 1870}, {31, 999}}) {
        const DayTimeAxis axis(kNoon, hours, width);
        for (int x = 0; x < width; ++x) {
            const std::int64_t offset = *DayCursorOffset(hours, x, width);
            ASSERT_EQ(axis.offsetColumn(offset), x) << hours << " h over " << width << " px";
            // And it is the first second of that column.
            if (offset > 0) {
                ASSERT_EQ(axis.offsetColumn(offset - 1), x - 1);
            }
        }
    }
}

TEST(DayGraphCursor, AGridWithoutWidthSelectsNothing)
{
    EXPECT_FALSE(DayCursorOffset(2, 0, 0).has_value());
    EXPECT_FALSE(DayCursorOffset(2, 5, 0).has_value());
    EXPECT_FALSE(DayCursorOffset(2, 5, -50).has_value());
}

TEST(DayGraphAxis, ColumnsOfSeconds)
{
    const DayTimeAxis axis(kNoon, 2, 720);
    EXPECT_EQ(axis.column(kNoon), 0);
    EXPECT_EQ(axis.column(kNoon + 9), 0);
    EXPECT_EQ(axis.column(kNoon + 10), 1);
    EXPECT_EQ(axis.column(kNoon + 7199), 719);
    EXPECT_EQ(axis.column(kNoon - 15), -1);  // before the start: truncated toward zero
    EXPECT_EQ(axis.column(kNoon - 5), 0);
    EXPECT_EQ(DayHourStart(MakeSystemTime(2024, 3, 15, 12, 34, 56, 789)), kNoon);
    // An hour count of 0 stands for 24 and a day of seconds still fits.
    EXPECT_EQ(DayTimeAxis(kNoon, 0, 1440).column(kNoon + 86399), 1439);
}

TEST(DayGraphLabels, HoursAcrossMidnight)
{
    // 22:10 to 01:20 of the next day touches four clock hours.
    const std::vector<DayLabel> labels = DayHourLabels(22, 4, 25, 400, 150);
    EXPECT_EQ(Texts(labels), QStringList({"22", "23", "0", "1", "2"}));
    // Each starts 7 pixels left of its line: at 25 + i x 100 - 7.
    EXPECT_EQ(labels[0], (DayLabel{18, 150, "22"}));
    EXPECT_EQ(labels[4], (DayLabel{418, 150, "2"}));

    // Without records: 0 to 23 and 0 again under 24 divisions.
    const std::vector<DayLabel> day = DayHourLabels(0, 24, 25, 745, 0);
    ASSERT_EQ(day.size(), 25u);
    EXPECT_EQ(day.front().text, "0");
    EXPECT_EQ(day[23].text, "23");
    EXPECT_EQ(day.back().text, "0");
    EXPECT_EQ(day[1].x, 49);  // trunc(745 / 24 + 18)
}

TEST(DayGraphLabels, SpeedScaleInKilometresAndMiles)
{
    DayGraphScales scales;  // 100 km/h, 3000 r/min
    const DaySpeedAxisLabels km = MakeDaySpeedAxisLabels(scales, false, 25, 190, 900);
    EXPECT_EQ(Texts(km.left), QStringList({"100", "75", "50", "25", "0 "}));
    EXPECT_EQ(Texts(km.right), QStringList({"3000", "2250", "1500", "750", "0 "}));
    // q = (190 - 30) / 4 = 40: at 0, 35, 75, 115, and 150 for "0 ".
    const int ys[] = {0, 35, 75, 115, 150};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(km.left[i].y, ys[i]);
        EXPECT_EQ(km.left[i].x, 20);
        EXPECT_EQ(km.right[i].x, 900);
    }
    const DaySpeedAxisLabels miles = MakeDaySpeedAxisLabels(scales, true, 25, 190, 900);
    EXPECT_EQ(Texts(miles.left), QStringList({"62", "45", "31", "15", "0 "}));
    // Wider margins move the left labels with the grid.
    EXPECT_EQ(MakeDaySpeedAxisLabels(scales, false, 33, 190, 900).left[0].x, 28);
}

TEST(DayGraphLabels, GScale)
{
    DayGraphScales scales;
    scales.g = 1;
    EXPECT_EQ(Texts(MakeDayGAxisLabels(scales, 25, 190)), QStringList({"1G", "0.5", "0 ", "-0.5", "-1"}));
    scales.g = 2;
    const auto two = MakeDayGAxisLabels(scales, 25, 190);
    EXPECT_EQ(Texts(two), QStringList({"2G", "1.0", "0 ", "-1.0", "-2"}));
    EXPECT_EQ(two[1].y, 40);   // trunc((190 - 10) / 4 - 5)
    EXPECT_EQ(two[4].y, 170);  // grid height - 20
}

TEST(DayGraphLabels, MarginsMakeRoomForWideLabels)
{
    EXPECT_EQ(DayGraphMarginsFor(19, 24), (DayGraphMargins{25, 25}));  // the fonts the graphs were drawn for
    EXPECT_EQ(DayGraphMarginsFor(26, 28), (DayGraphMargins{31, 29}));
}

TEST(DayGraphScalesTest, ZeroOrNegativeScalesStandForTheDefaults)
{
    EDRSettings s;
    s.GRID_SPEED = 0;
    s.GRID_RPM = -3000;
    s.GRID_GVALUE = 0;
    const DayGraphScales scales = DayGraphScales::From(s);
    EXPECT_EQ(scales.speed, 100);
    EXPECT_EQ(scales.rpm, 3000);
    EXPECT_EQ(scales.g, 1);
    s.GRID_SPEED = 160;
    s.GRID_RPM = 6000;
    s.GRID_GVALUE = 2;
    const DayGraphScales set = DayGraphScales::From(s);
    EXPECT_EQ(set.speed, 160);
    EXPECT_EQ(set.rpm, 6000);
    EXPECT_EQ(set.g, 2);
    // The label and height rules never divide by a scale of 0 either.
    EXPECT_EQ(DayGValueY(1000, 100, 0), DayGValueY(1000, 100, 1));
}

TEST(DayGraphStrips, ColoursAtTheirEdges)
{
    EDRCheckGroup g;
    g.SPEED = 80;
    g.ECOSPEED = 60;
    g.RPM = 2400;
    g.GX = 400;
    const struct {
        const char* name;
        DayColour got, want;
    } cases[] = {
        {"speed 81: over speed", OverSpeedStripColour(81, g), DayColour::Red},
        {"speed 80: at the limit, economy", OverSpeedStripColour(80, g), DayColour::Green},
        {"speed 60: at the economy speed", OverSpeedStripColour(60, g), DayColour::Green},
        {"speed 59: nothing", OverSpeedStripColour(59, g), DayColour::None},
        {"standing: nothing", OverSpeedStripColour(0, g), DayColour::None},
        {"moving: drive", DriveStripColour(1, 0), DayColour::Blue},
        {"standing, engine on: idling", DriveStripColour(0, 800), DayColour::Grey},
        {"standing, engine off: nothing", DriveStripColour(0, 0), DayColour::None},
        {"rpm 800: engine", EngineStripColour(800, g), DayColour::Blue},
        {"rpm 2400: at the limit", EngineStripColour(2400, g), DayColour::Blue},
        {"rpm 2401: over", EngineStripColour(2401, g), DayColour::Red},
        {"engine off", EngineStripColour(0, g), DayColour::None},
        {"G -450: braking counts", GEventStripColour(-450, g), DayColour::Red},
        {"G 401", GEventStripColour(401, g), DayColour::Red},
        {"G 400: at the threshold", GEventStripColour(400, g), DayColour::LightGrey},
        {"G no value", GEventStripColour(kDayNoGValue, g), DayColour::LightGrey},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want) << c.name;
    EXPECT_EQ(DayColourRgb(DayColour::Grey), 0x7D7D7Du);
    EXPECT_EQ(DayColourRgb(DayColour::LightGrey), 0xB4B4B4u);
}

// Records from 12:00:00 local with these speeds and RPMs, one a second.
DrvRecords Drive(std::initializer_list<std::pair<int, int>> seconds, std::int64_t start = kNoon)
{
    std::vector<test::DrivingSecond> out;
    for (const auto& [speed, rpm] : seconds)
        out.push_back(Second(std::uint32_t(start + std::int64_t(out.size())), speed, rpm));
    return test::Records(out);
}

DaySpeedInput OneSecondAPixel(EDASpeedSource source = EDASpeedSource::Pulse)
{
    DaySpeedInput in;
    in.axis = DayTimeAxis(kNoon, 1, 3600);
    in.plotHeight = 100;
    in.source = source;
    in.groups = EDRSettings().checkGroups;  // 80, economy 60, 2400 r/min
    return in;
}

TEST(DaySpeedReduction, OneColumnASecond)
{
    const DrvRecords records = Drive({{0, 0}, {0, 800}, {50, 1950}, {70, 2450}, {90, 2950}, {0, 0}});
    const std::vector<DaySpeedColumn> c = ReduceDaySpeed(records, OneSecondAPixel());
    // The first record opens column 0, which draws nothing; each next one
    // draws from the previous column, ticks at x - 1.
    ASSERT_EQ(c.size(), 5u);
    EXPECT_EQ(c[0].x, 1);
    EXPECT_FALSE(c[0].speedSegment);  // 0 to 0
    EXPECT_TRUE(c[0].rpmSegment);
    EXPECT_EQ(c[0].drive, DayColour::Grey);
    EXPECT_EQ(c[0].engine, DayColour::Blue);
    EXPECT_EQ(c[1].drive, DayColour::Blue);
    EXPECT_EQ(c[1].over, DayColour::None);
    EXPECT_EQ(c[1].speedFrom, 100);
    EXPECT_EQ(c[1].speedTo, 50);   // 100 - 50 x 100 / 100
    EXPECT_EQ(c[1].rpmTo, 35);     // 100 - 1950 x 100 / 3000
    EXPECT_EQ(c[2].over, DayColour::Green);
    EXPECT_EQ(c[2].engine, DayColour::Red);
    EXPECT_EQ(c[3].over, DayColour::Red);
    EXPECT_EQ(c[3].speedTo, 10);
    // Stopping: the segment down to 0 is drawn, nothing in the strips.
    EXPECT_TRUE(c[4].speedSegment);
    EXPECT_EQ(c[4].speedTo, 100);
    EXPECT_EQ(c[4].drive, DayColour::None);
    EXPECT_EQ(c[4].engine, DayColour::None);
}

TEST(DaySpeedReduction, ColumnsKeepTheirMaxima)
{
    // Two seconds a pixel: each column's figures are the largest of the
    // records since the last column change.
    DaySpeedInput in = OneSecondAPixel();
    in.axis = DayTimeAxis(kNoon, 1, 1800);
    const DrvRecords records = Drive({{10, 900}, {40, 1700}, {85, 2800}, {30, 1500}, {20, 1200}, {20, 1200}});
    const std::vector<DaySpeedColumn> c = ReduceDaySpeed(records, in);
    ASSERT_EQ(c.size(), 2u);
    // Column 1 opens with 85: maximum of 40 and 85.
    EXPECT_EQ(c[0].speedTo, 15);
    EXPECT_EQ(c[0].over, DayColour::Red);
    EXPECT_EQ(c[0].engine, DayColour::Red);
    // Column 2 opens with the fifth record: maximum of 30 and 20.
    EXPECT_EQ(c[1].speedFrom, 15);
    EXPECT_EQ(c[1].speedTo, 70);
    EXPECT_EQ(c[1].over, DayColour::None);
}

TEST(DaySpeedReduction, AGapBreaksTheCurvesAndStrips)
{
    DrvRecords records = Drive({{50, 1900}, {50, 1900}, {50, 1900}});
    const DrvRecords later = Drive({{50, 1900}, {50, 1900}}, kNoon + 10);
    records.insert(records.end(), later.begin(), later.end());
    std::vector<int> xs;
    for (const DaySpeedColumn& c : ReduceDaySpeed(records, OneSecondAPixel()))
        xs.push_back(c.x);
    EXPECT_EQ(xs, (std::vector<int>{1, 2, 11}));
}

TEST(DaySpeedReduction, ColumnsOfRecordsInAnyOrder)
{
    // Seconds forward, across column edges, backwards and before the
    // start: each record lands in the column the axis gives it.
    std::vector<std::int64_t> times;
    for (int t = 0; t < 400; ++t)
        times.push_back(kNoon + t * 7 % 23 + t * 3);
    times.insert(times.end(), {kNoon - 100, kNoon - 3, kNoon + 5000, kNoon + 1, kNoon + 3599, kNoon + 3600});
    DrvRecords records;
    for (std::int64_t t : times)
        records.push_back(Drive({{30, 1000}}, t)[0]);
    for (int width : {97, 360, 3600, 7000}) {
        DaySpeedInput in = OneSecondAPixel();
        in.axis = DayTimeAxis(kNoon, 1, width);
        std::vector<int> want;
        int last = -1, prev = 0;
        for (std::int64_t t : times) {
            const int x = in.axis.column(t);
            if (x == last)
                continue;
            if (x - prev == 1)
                want.push_back(x);
            last = prev = x;
        }
        std::vector<int> got;
        for (const DaySpeedColumn& c : ReduceDaySpeed(records, in))
            got.push_back(c.x);
        EXPECT_EQ(got, want) << width;
    }
}

TEST(DaySpeedReduction, GpsSpeedWithoutFix)
{
    DrvRecords records = Drive({{50, 1900}, {50, 1900}, {50, 1900}, {50, 1900}});
    records[2].setGpsFix(0);
    const std::vector<DaySpeedColumn> gps = ReduceDaySpeed(records, OneSecondAPixel(EDASpeedSource::Gps));
    ASSERT_EQ(gps.size(), 3u);
    // The column opened by the record without fix: no speed, no drive or
    // over-speed tick; its RPM curve and engine tick are drawn.
    EXPECT_FALSE(gps[1].speedSegment);
    EXPECT_EQ(gps[1].drive, DayColour::None);
    EXPECT_EQ(gps[1].over, DayColour::None);
    EXPECT_TRUE(gps[1].rpmSegment);
    EXPECT_EQ(gps[1].engine, DayColour::Blue);
    // The next column rises from 0.
    EXPECT_EQ(gps[2].speedFrom, 100);
    EXPECT_EQ(gps[2].speedTo, 50);
    // Pulse speed does not look at the fix.
    const std::vector<DaySpeedColumn> pulse = ReduceDaySpeed(records, OneSecondAPixel(EDASpeedSource::Pulse));
    EXPECT_EQ(pulse[1].drive, DayColour::Blue);
}

TEST(DaySpeedReduction, ChecksEachRecordAgainstItsGroup)
{
    DaySpeedInput in = OneSecondAPixel();
    in.groups[3].SPEED = 40;
    in.groups[3].ECOSPEED = 30;
    in.groups[3].RPM = 1000;
    DrvRecords records = Drive({{50, 1900}, {50, 1900}, {50, 1900}});
    records[2].setCheckGroup(3);
    records[1].setCheckGroup(200);  // no such group: group 0
    const std::vector<DaySpeedColumn> c = ReduceDaySpeed(records, in);
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].over, DayColour::None);
    EXPECT_EQ(c[0].engine, DayColour::Blue);
    EXPECT_EQ(c[1].over, DayColour::Red);
    EXPECT_EQ(c[1].engine, DayColour::Red);
}

TEST(DaySpeedReduction, ScalesOfZeroDrawAtTheDefaults)
{
    EDRSettings zero;
    zero.GRID_SPEED = 0;
    zero.GRID_RPM = 0;
    DaySpeedInput in = OneSecondAPixel();
    in.scales = DayGraphScales::From(zero);
    const DrvRecords records = Drive({{50, 1500}, {50, 1500}});
    const std::vector<DaySpeedColumn> c = ReduceDaySpeed(records, in);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].speedTo, 50);
    EXPECT_EQ(c[0].rpmTo, 50);
}

// Records from 12:00:00 with derived G, file G, Y and Z.
DrvRecords GRecords(std::initializer_list<std::array<int, 4>> values)
{
    DrvRecords records;
    std::int64_t t = kNoon;
    for (const auto& v : values) {
        DrvRecords one = Drive({{0, 0}}, t++);
        one[0].setGX(std::int16_t(v[0]));
        one[0].setFileGX(std::int16_t(v[1]));
        one[0].setGY(std::int16_t(v[2]));
        one[0].setGZ(std::int16_t(v[3]));
        records.push_back(one[0]);
    }
    return records;
}

DayGInput GInput(int secondsPerPixel = 1)
{
    DayGInput in;
    in.axis = DayTimeAxis(kNoon, 1, 3600 / secondsPerPixel);
    in.plotHeight = 200;
    in.groups = EDRSettings().checkGroups;  // 400 milli-g
    return in;
}

TEST(DayGReduction, HeightsAndEvents)
{
    const DrvRecords records =
        GRecords({{0, 0, 0, 1000}, {-450, 1000, -1000, 1000}, {400, -500, 500, 2000}, {kDayNoGValue, 0, 0, 1000}});
    const std::vector<DayGColumn> c = ReduceDayG(records, GInput());
    ASSERT_EQ(c.size(), 3u);
    // +1 g on the top, -1 g on the bottom, Z at rest (1 g) on the zero line.
    EXPECT_EQ(c[0].xTo, 0);
    EXPECT_EQ(c[0].yTo, 200);
    EXPECT_EQ(c[0].zFrom, 100);
    EXPECT_EQ(c[0].zTo, 100);
    EXPECT_EQ(c[0].event, DayColour::Red);  // |-450| above 400
    EXPECT_EQ(c[1].xTo, 150);
    EXPECT_EQ(c[1].zTo, 0);
    EXPECT_EQ(c[1].event, DayColour::LightGrey);  // exactly 400
    EXPECT_EQ(c[2].event, DayColour::LightGrey);  // no value
    EXPECT_EQ(c[2].xFrom, 150);
}

TEST(DayGReduction, ColumnsKeepTheValueOfLargestMagnitude)
{
    // Two seconds a pixel; column 1 opens with the third record.
    const DrvRecords records = GRecords({{0, 0, 0, 1000},
                                         {-350, -350, -350, 1000},
                                         {300, 300, 300, 1000},
                                         {kDayNoGValue, 0, 0, 1000},
                                         {kDayNoGValue, 0, 0, 1000}});
    const std::vector<DayGColumn> c = ReduceDayG(records, GInput(2));
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].xTo, DayGValueY(-350, 200, 1));
    EXPECT_EQ(c[0].yTo, DayGValueY(-350, 200, 1));
    // A column whose records all lack the derived value: grey.
    EXPECT_EQ(c[1].event, DayColour::LightGrey);
    // At 2 g full scale the same value sits half as far from the middle.
    DayGInput two = GInput(2);
    two.scales.g = 2;
    EXPECT_EQ(ReduceDayG(records, two)[0].xTo, 100 + 17);
}

TEST(DayGraphBands, OneShadePerDriverInTurn)
{
    std::array<EDADriverSlot, kEDAMaxSlots> driverSlots{};
    const char16_t* ids[] = {u"D-0001 KIM MINJUN", u"D-0002 LEE", u"D-0003 PARK", u"D-0004 CHOI"};
    for (int k = 0; k < 4; ++k) {
        std::u16string id(ids[k]);
        std::copy_n(id.begin(), std::min<std::size_t>(id.size(), 30), driverSlots[std::size_t(k)].driverId.begin());
        driverSlots[std::size_t(k)].firstTime = MsToSystemTime((kNoon + k * 900) * 1000);
        driverSlots[std::size_t(k)].lastTime = MsToSystemTime((kNoon + k * 900 + 899) * 1000);
    }
    const DayTimeAxis axis(kNoon, 1, 360);
    const std::vector<DayDriverBand> bands = MakeDayDriverBands(driverSlots, 4, axis);
    ASSERT_EQ(bands.size(), 4u);
    EXPECT_EQ(bands[0].grey, 180);
    EXPECT_EQ(bands[1].grey, 160);
    EXPECT_EQ(bands[2].grey, 140);
    EXPECT_EQ(bands[3].grey, 180);
    EXPECT_EQ(bands[1].x1, 90);
    EXPECT_EQ(bands[1].x2, 179);
    EXPECT_EQ(bands[0].id, "D-0001 KIM M");  // the first 12 characters
    EXPECT_EQ(MakeDayDriverBands(driverSlots, 0, axis).size(), 0u);
    EXPECT_EQ(MakeDayDriverBands(driverSlots, 99, axis).size(), driverSlots.size());
}

}  // namespace
}  // namespace tl
