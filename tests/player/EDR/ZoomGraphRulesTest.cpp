// The zoom graph's rules: its window around the selected second, the second
// under the mouse, labels, the column reductions of both graphs, the
// read-out row, the analysis map strip's texts and the report placement.
#include "player/EDR/ZoomGraphRules.h"

#include "DrivingFixture.h"
#include "player/core/TimeHelpers.h"

#include <gtest/gtest.h>

namespace tl {
namespace {

using test::Records;
using test::Second;
using test::Steady;

SYSTEMTIME At(int hour, int minute, int second)
{
    SYSTEMTIME t{};
    t.wYear = 2024;
    t.wMonth = 3;
    t.wDay = 15;
    t.wHour = std::uint16_t(hour);
    t.wMinute = std::uint16_t(minute);
    t.wSecond = std::uint16_t(second);
    return t;
}

std::uint32_t Secs(int hour, int minute, int second)
{
    return std::uint32_t(SystemTimeToTime(At(hour, minute, second)));
}

QStringList Texts(const std::vector<DayLabel>& labels)
{
    QStringList out;
    for (const DayLabel& l : labels)
        out << l.text;
    return out;
}

TEST(ZoomWindowRules, WindowAroundTheSelectedSecond)
{
    struct Case {
        int minutes;
        SYSTEMTIME selected;
        std::uint32_t start;
    } cases[] = {
        {10, At(10, 1, 30), Secs(9, 57, 0)},  // four minutes before the selected one
        {2, At(10, 1, 30), Secs(10, 1, 0)},   // (2 - 1) / 2 = 0: starts at the selected minute
        {3, At(10, 1, 30), Secs(10, 0, 0)},
        {1, At(0, 0, 59), Secs(0, 0, 0)},
    };
    for (const Case& c : cases) {
        const ZoomWindow w = MakeZoomWindow(c.selected, c.minutes, 600);
        EXPECT_EQ(w.start, c.start) << c.minutes;
        EXPECT_EQ(w.end, c.start + 60 * c.minutes) << c.minutes;
        EXPECT_FLOAT_EQ(w.pixelsPerSecond, 600.0f / c.minutes / 60.0f);
    }
    // 10:01:30 with N = 10: the selected line at 270 s of 600, the labels wrap at the hour.
    const ZoomWindow w = MakeZoomWindow(At(10, 1, 30), 10, 600);
    EXPECT_EQ(w.lineX(SystemTimeToTime(At(10, 1, 30))), 270);
    EXPECT_EQ(ZoomFirstMinute(true, At(10, 1, 30), 10), -3);
    EXPECT_EQ(Texts(ZoomMinuteLabels(-3, 10, 25, 600, 100)),
              QString("57 58 59 0 1 2 3 4 5 6 7").split(' '));
    const std::vector<DayLabel> labels = ZoomMinuteLabels(-3, 10, 25, 600, 100);
    EXPECT_EQ(labels[0].x, 18);
    EXPECT_EQ(labels[10].x, 618);
    EXPECT_EQ(ZoomMinuteLineX(3, 600, 10), 180);
    // Without an analysis the labels count from 0.
    EXPECT_EQ(ZoomFirstMinute(false, At(10, 1, 30), 10), 0);

    // GRID_MINVALUE outside 1..10 (a hand-edited file) divides nothing by it.
    EDRSettings s;
    for (int bad : {0, -3, 11, 1000}) {
        s.GRID_MINVALUE = bad;
        EXPECT_EQ(ZoomMinutesOf(s), EDRSettings().GRID_MINVALUE) << bad;
    }
    s.GRID_MINVALUE = 7;
    EXPECT_EQ(ZoomMinutesOf(s), 7);
}

TEST(ZoomWindowRules, SecondUnderTheMouse)
{
    // Before the first paint with data there is no window: no second.
    EXPECT_FALSE(ZoomSecondAt(ZoomWindow{}, 10).has_value());
    // One pixel a second: each pixel its own second, exactly, although the
    // seconds since 1970 are far beyond a float's precision.
    const ZoomWindow one = MakeZoomWindow(At(10, 1, 30), 10, 600);
    for (int x : {0, 1, 2, 127, 599})
        EXPECT_EQ(ZoomSecondAt(one, x), one.start + x) << x;
    // 2.5 pixels a second, and half a pixel a second.
    const ZoomWindow wide = MakeZoomWindow(At(10, 1, 30), 2, 300);
    EXPECT_EQ(ZoomSecondAt(wide, 4), wide.start + 1);
    EXPECT_EQ(ZoomSecondAt(wide, 5), wide.start + 2);
    const ZoomWindow narrow = MakeZoomWindow(At(10, 1, 30), 10, 300);
    EXPECT_EQ(ZoomSecondAt(narrow, 7), narrow.start + 14);
}

TEST(ZoomWindowRules, SpeedScaleLabels)
{
    DayGraphScales scales;  // 100 km/h, 3000 r/min
    const ZoomSpeedAxisLabels miles = MakeZoomSpeedAxisLabels(scales, true, 25, 120, 700);
    const ZoomSpeedAxisLabels km = MakeZoomSpeedAxisLabels(scales, false, 25, 120, 700);
    QStringList m, k, r;
    for (int i = 0; i < 4; ++i) {
        m << miles.left[std::size_t(i)].text;
        k << km.left[std::size_t(i)].text;
        r << km.right[std::size_t(i)].text;
    }
    EXPECT_EQ(m, QString("62 45 31 15").split(' '));
    EXPECT_EQ(k, QString("100 75 50 25").split(' '));
    EXPECT_EQ(r, QString("3000 2250 1500 750").split(' '));
    // h = 100, q = 25: at 0, 20, 45, 70; left labels end 5 pixels before the grid.
    EXPECT_EQ(km.left[0], (DayLabel{20, 0, "100"}));
    EXPECT_EQ(km.left[1].y, 20);
    EXPECT_EQ(km.left[3].y, 70);
    EXPECT_EQ(km.right[2], (DayLabel{700, 45, "1500"}));
}

// Speed graph rules, each on a few seconds at the start of a window of 1
// minute over 120 pixels (2 pixels a second).
class ZoomSpeedRules : public ::testing::Test {
protected:
    ZoomSpeedInput Input(EDASpeedSource source = EDASpeedSource::Pulse)
    {
        ZoomSpeedInput in;
        in.window = MakeZoomWindow(At(10, 0, 0), 1, 120);
        in.plotHeight = 100;
        in.source = source;
        in.group.SPEED = 80;
        in.group.ECOSPEED = 60;
        in.group.RPM = 2400;
        return in;
    }
    const std::uint32_t t0 = Secs(10, 0, 0);
};

TEST_F(ZoomSpeedRules, BandsAtTheirThresholds)
{
    // Speeds 50, 60 (economy), 80 (the limit itself), 81 (over); RPM 2400 (at the limit), 2401.
    const DrvRecords records = Records({Second(t0, 50, 1000), Second(t0 + 1, 60, 2400), Second(t0 + 2, 80, 2401),
                                        Second(t0 + 3, 81, 1000)});
    const std::vector<ZoomSpeedColumn> cols = ReduceZoomSpeed(records, Input());
    ASSERT_EQ(cols.size(), 4u);
    // Drawn at the end of each second: x = 2, 4, 6, 8, each from the previous column.
    EXPECT_EQ(cols[0].prevX, 0);
    EXPECT_EQ(cols[0].x, 2);
    EXPECT_EQ(cols[3].x, 8);
    EXPECT_EQ(cols[3].tick, 3);
    EXPECT_EQ(cols[0].over, DayColour::None);
    EXPECT_EQ(cols[1].over, DayColour::Green);
    EXPECT_EQ(cols[2].over, DayColour::Green);  // at the limit is not over it
    EXPECT_EQ(cols[3].over, DayColour::Red);
    EXPECT_EQ(cols[1].engine, DayColour::Blue);  // RPM equal to the limit
    EXPECT_EQ(cols[2].engine, DayColour::Red);
    EXPECT_EQ(cols[0].drive, DayColour::Blue);
    // 50 km/h of 100 at P = 100: y 50; the curve starts at the plot's foot.
    EXPECT_EQ(cols[0].speedFrom, 100);
    EXPECT_EQ(cols[0].speedTo, 50);
    EXPECT_EQ(cols[1].speedFrom, 50);
    EXPECT_EQ(cols[3].rpmTo, 100 - 1000 * 100 / 3000);
}

TEST_F(ZoomSpeedRules, StandingGapsAndGpsFix)
{
    // Standing with the engine on: grey, and no speed segment once the previous column stood too.
    {
        const DrvRecords records = Records({Second(t0, 10, 800), Second(t0 + 1, 0, 750), Second(t0 + 2, 0, 750)});
        const std::vector<ZoomSpeedColumn> cols = ReduceZoomSpeed(records, Input());
        ASSERT_EQ(cols.size(), 3u);
        EXPECT_TRUE(cols[1].speedSegment);  // down from the moving column
        EXPECT_EQ(cols[1].drive, DayColour::Blue);
        EXPECT_FALSE(cols[2].speedSegment);
        EXPECT_EQ(cols[2].drive, DayColour::Grey);
        EXPECT_EQ(cols[2].over, DayColour::None);
    }
    // A missing second at 2 pixels a second leaves the curves open.
    {
        const DrvRecords records = Records({Second(t0, 50, 1000), Second(t0 + 2, 50, 1000), Second(t0 + 3, 50, 1000)});
        const std::vector<ZoomSpeedColumn> cols = ReduceZoomSpeed(records, Input());
        ASSERT_EQ(cols.size(), 2u);
        EXPECT_EQ(cols[0].x, 2);
        EXPECT_EQ(cols[1].prevX, 6);
        EXPECT_EQ(cols[1].x, 8);
    }
    // GPS mode: a second without a fix adds no speed and leaves the over row empty.
    {
        std::vector<samplecard::DrivingSecond> seconds = {Second(t0, 90, 1000), Second(t0 + 1, 90, 1000)};
        seconds[1].gpsFix = 0;
        const DrvRecords records = Records(seconds);
        const std::vector<ZoomSpeedColumn> cols = ReduceZoomSpeed(records, Input(EDASpeedSource::Gps));
        ASSERT_EQ(cols.size(), 2u);
        EXPECT_EQ(cols[0].over, DayColour::Red);
        EXPECT_EQ(cols[1].speedTo, 100);
        EXPECT_EQ(cols[1].over, DayColour::None);
        // The pulse speed of the same records counts in pulse mode.
        EXPECT_EQ(ReduceZoomSpeed(records, Input())[1].over, DayColour::Red);
    }
    // Records outside the window are skipped; nothing without a window.
    {
        const DrvRecords records = Records({Second(t0 - 1, 50), Second(t0 + 61, 50), Second(t0 + 200, 50)});
        EXPECT_TRUE(ReduceZoomSpeed(records, Input()).empty());
        ZoomSpeedInput none = Input();
        none.window = ZoomWindow{};
        EXPECT_TRUE(ReduceZoomSpeed(Records(Steady(5, 50, 1000, t0)), none).empty());
    }
}

TEST(ZoomGRules, ScaleColumnsAndEventStrip)
{
    const std::uint32_t t0 = Secs(10, 0, 0);
    ZoomGInput in;
    in.window = MakeZoomWindow(At(10, 0, 0), 1, 120);  // 2 pixels a second
    in.plotHeight = 100;
    in.groups[0].GX = 300;
    in.groups[1].GX = 500;
    std::vector<samplecard::DrivingSecond> s = Steady(6, 40, 1000, t0);
    DrvRecords records = Records(s);
    auto set = [&](int i, int derived, int fileX, int y, int z, int group) {
        records[std::size_t(i)].setGX(std::int16_t(derived));
        records[std::size_t(i)].setFileGX(std::int16_t(fileX));
        records[std::size_t(i)].setGY(std::int16_t(y));
        records[std::size_t(i)].setGZ(std::int16_t(z));
        records[std::size_t(i)].setCheckGroup(std::uint8_t(group));
    };
    set(0, 0, 0, 0, 1000, 0);
    set(1, 1000, 1000, -1000, 1000, 0);  // +1 g on top, -1 g at the foot, Z standing in the middle
    set(2, 300, 0, 0, 1000, 0);          // |gX| equal to GX: grey
    set(3, 301, 0, 0, 1000, 0);          // above: red
    set(4, 400, 0, 0, 1000, 1);          // group 1's GX is 500: grey
    set(5, kDayNoGValue, 0, 0, 1000, 0);  // no value: no strip piece
    const std::vector<ZoomGColumn> cols = ReduceZoomG(records, in);
    ASSERT_EQ(cols.size(), 5u);  // the first record opens column 0
    EXPECT_EQ(cols[0].prevX, 0);
    EXPECT_EQ(cols[0].x, 2);  // at the start of its second, no shift
    EXPECT_EQ(cols[0].xTo, 0);
    EXPECT_EQ(cols[0].yTo, 100);
    EXPECT_EQ(cols[0].zTo, 50);
    EXPECT_EQ(cols[1].event, DayColour::LightGrey);
    EXPECT_EQ(cols[2].event, DayColour::Red);
    EXPECT_EQ(cols[3].event, DayColour::LightGrey);
    EXPECT_EQ(cols[4].event, DayColour::None);

    // Half a pixel a second: two seconds share a column, the value of
    // largest magnitude wins with its sign.
    ZoomGInput half = in;
    half.window = MakeZoomWindow(At(10, 0, 0), 1, 30);
    // The column drawn at x 1 holds seconds 1 and 2 (second 0 opened column
    // 0 and second 3 falls on the drawn column).
    DrvRecords pair = Records(Steady(4, 40, 1000, t0));
    for (DB_DRV_FrameInfo& r : pair)
        r.setFileGX(0);
    pair[1].setFileGX(-350);
    pair[2].setFileGX(300);
    const std::vector<ZoomGColumn> halfCols = ReduceZoomG(pair, half);
    ASSERT_EQ(halfCols.size(), 1u);
    EXPECT_EQ(halfCols[0].x, 1);
    EXPECT_EQ(halfCols[0].xTo, DayGValueY(-350, 100, 1));
    // GRID_GVALUE 2 labels (shared with the day graph).
    DayGraphScales two;
    two.g = 2;
    QStringList g;
    for (const DayLabel& l : MakeDayGAxisLabels(two, 25, 100))
        g << l.text;
    EXPECT_EQ(g, QString("2G|1.0|0 |-1.0|-2").split('|'));
}

TEST(ZoomReadout, RecordTexts)
{
    DrvRecords records = Records({Second(Secs(10, 1, 30), 100, 2100)});
    DB_DRV_FrameInfo r = records[0];
    ASSERT_EQ(r.validMark(), 1);
    r.setFileGX(123);
    r.setGY(-45);
    r.setGZ(1000);
    auto text = [](const std::vector<ReadoutText>& texts, int x) {
        for (const ReadoutText& t : texts)
            if (t.x == x)
                return t.text;
        return QStringLiteral("<none>");
    };
    const std::vector<ReadoutText> km = ZoomReadoutTexts(r, 1, 0);
    ASSERT_EQ(km.size(), 10u);
    EXPECT_EQ(km[0], (ReadoutText{10, false, "2024.03.15 10:01:30"}));
    EXPECT_EQ(text(km, 195), "0.123");
    EXPECT_EQ(text(km, 250), "-0.045");
    EXPECT_EQ(text(km, 305), "0.000");  // gZ 1000 less gravity
    EXPECT_EQ(text(km, 390), "100 km/h");
    EXPECT_EQ(text(km, 480), "2100");
    EXPECT_TRUE(km[2].rightAligned);
    EXPECT_EQ(text(ZoomReadoutTexts(r, 1, 1), 390), "62 MPH");
    EXPECT_EQ(text(ZoomReadoutTexts(r, 1, 2), 390), "100 km/h");  // only 1 means miles
    // GPS mode without a fix: no speed, the rest is drawn; pulse mode shows the pulse speed.
    DB_DRV_FrameInfo noFix = r;
    noFix.setGpsFix(0);
    noFix.setPulseSpeed(33);
    EXPECT_EQ(text(ZoomReadoutTexts(noFix, 1, 0), 390), "<none>");
    EXPECT_EQ(ZoomReadoutTexts(noFix, 1, 0).size(), 9u);
    EXPECT_EQ(text(ZoomReadoutTexts(noFix, 0, 0), 390), "33 km/h");
    // Not a valid record: nothing but the background.
    DB_DRV_FrameInfo bad = r;
    bad.setMagic(0x12345678);
    EXPECT_TRUE(ZoomReadoutTexts(bad, 1, 0).empty());
    DB_DRV_FrameInfo unmarked = r;
    unmarked.setValidMark(0);
    EXPECT_TRUE(ZoomReadoutTexts(unmarked, 1, 0).empty());
    EXPECT_TRUE(ZoomReadoutTexts(DB_DRV_FrameInfo{}, 1, 0).empty());
}

TEST(MapStrip, Texts)
{
    EXPECT_EQ(StripLatitudeText(-3530.5), QStringLiteral("35\u02DA30\u203230.00\u2033 S"));
    EXPECT_EQ(StripLongitudeText(12707.25), QStringLiteral("127\u02DA07\u203215.00\u2033 E"));
    EXPECT_TRUE(MapStripTexts(nullptr, 0).empty());

    DB_DRV_FrameInfo r = Records({Second(Secs(10, 0, 0), 100)})[0];
    r.setAltitude(120);
    r.setLatitude(-3530.5);
    r.setLongitude(12707.25);
    auto texts = [](const std::vector<ReadoutText>& t) {
        QStringList out;
        for (const ReadoutText& x : t)
            out << x.text;
        return out;
    };
    EXPECT_EQ(texts(MapStripTexts(&r, 0)),
              (QStringList{"GPS", "100", "KMPH", "120 m", "35\u02DA30\u203230.00\u2033 S",
                           "127\u02DA07\u203215.00\u2033 E"}));
    EXPECT_EQ(texts(MapStripTexts(&r, 1)),
              (QStringList{"GPS", "62.14", "MPH", "131.23 yard", "35\u02DA30\u203230.00\u2033 S",
                           "127\u02DA07\u203215.00\u2033 E"}));
    // USEMILE 2 is not miles: km/h with its own unit and metres throughout.
    EXPECT_EQ(texts(MapStripTexts(&r, 2)), texts(MapStripTexts(&r, 0)));
    const QString dashes = QStringLiteral("-\u02DA--\u2032--.--\u2033 ");
    for (auto [fix, word] : {std::pair{2, "No GPS"}, std::pair{0, "GPS Off"}}) {
        r.setGpsFix(std::uint8_t(fix));
        EXPECT_EQ(texts(MapStripTexts(&r, 0)), (QStringList{word, "---", "KMPH", "--- m", dashes, dashes}));
    }
    EXPECT_EQ(texts(MapStripTexts(&r, 1))[3], "--- yard");
}

TEST(ReportPlacementRule, OnEveryMonitor)
{
    // 1020 high: 35 A4 steps of 29, 700 wide, wherever the monitor lies.
    EXPECT_EQ(ReportDialogPlacement(0, 0, 1080), (ReportPlacement{10, 10, 700, 1020}));
    EXPECT_EQ(ReportDialogPlacement(1920, 0, 1080), (ReportPlacement{1930, 10, 700, 1020}));
    EXPECT_EQ(ReportDialogPlacement(-1920, 0, 1080), (ReportPlacement{-1910, 10, 700, 1020}));
    EXPECT_EQ(ReportDialogPlacement(0, 100, 1300), (ReportPlacement{10, 110, 780, 1140}));
}

}  // namespace
}  // namespace tl
