/*
 * Feeds plain values to the shell's rule functions and compares the results with fixed
 * expectations, without opening a window. The placement tests fill a PlacementInput, usually from
 * Fresh(), run it through ComputePlacement and read the frame, the default rectangles and the
 * first-start flag from the result. The other tests call one small function at a time, often over
 * a table of cases. No state passes from one test to the next. Two kinds of rectangle meet here:
 * ProfileRect holds four edges, while QRect is built from a corner and a size.
 */
#include "player/core/TimeHelpers.h"
#include "player/shell/CardOpening.h"
#include "player/shell/ShellRules.h"
#include "tests/support/ScopedTimeZone.h"

#include <gtest/gtest.h>

namespace tl::shell {
namespace {

// Sets the monitor and nothing else. The stored position and size keep their initial values, which
// ComputePlacement takes for a first start.
PlacementInput Fresh(ProfileRect monitor = {0, 0, 1920, 1080})
{
    PlacementInput in;
    in.monitor = monitor;
    return in;
}

TEST(Placement, FreshFileTakesTheDefaultLayoutOfTheWorkArea)
{
    PlacementInput in = Fresh();
    // A panel of 40 rows at the bottom leaves 1080 - 40 = 1040 rows to share out.
    in.taskbar = Taskbar{TaskbarEdge::Bottom, 1920, 40};
    const Placement p = ComputePlacement(in);
    ASSERT_TRUE(p.first);
    // Work area 1920 x 1040: the frame leaves two list widths on its right
    // and the sensor graph's minimum height (with its title bar) below it.
    EXPECT_EQ(p.defaults.app, (ProfileRect{0, 0, 1920 - 600, 1040 - 475}));
    // The lower strip is split in the middle: half of 1920 is 960, and the edge lies at 1920 + 1 -
    // 960 = 961. The map starts on that same value, so the two windows meet without a gap.
    EXPECT_EQ(p.defaults.gsensor, (ProfileRect{0, 565, 1920 + 1 - 960, 1040}));
    EXPECT_EQ(p.defaults.map, (ProfileRect{961, 565, 1920, 1040}));
    EXPECT_EQ(p.frame, QRect(0, 0, 1320, 565));
    EXPECT_EQ(p.mapRect, p.defaults.map);
    EXPECT_EQ(p.gsensorRect, p.defaults.gsensor);
    // A wider list leaves the frame less.
    in.listWidth = 400;
    // Two lists of 400 take 800, which leaves the frame 1120 wide.
    EXPECT_EQ(ComputePlacement(in).frame.width(), 1920 - 800);
}

// Neighbours that only touch do not count: a frame 565 high covers rows 0 to 564, so a window
// starting at row 565 is clear of it.
bool Overlap(const QRect& a, const QRect& b)
{
    return a.intersects(b);
}

// Right and bottom are edges just past the last pixel, so the size is a plain difference. {961,
// 565, 1920, 1040} becomes 959 x 475 at (961, 565).
QRect Q(const ProfileRect& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// Every window of the default layout on the screen; on a screen that holds
// them at their minimum sizes none covers another, and the recording list and
// the event list fit beside the frame.
TEST(Placement, DefaultLayoutFitsTheScreen)
{
    // roomForAll chooses how much is checked. Without it a case still has to keep the windows on
    // the screen and at their minimum sizes, but the event list may not fit and the frame may
    // cover the windows below it.
    struct Case {
        const char* what;
        ProfileRect monitor;
        std::optional<Taskbar> taskbar;
        bool roomForAll;  // the screen holds every window at its minimum size
    };
    // The table covers each panel edge, two screens too small for everything, and a monitor whose
    // left edge is at 1920, which would expose a rule that measures from 0.
    const Case cases[] = {
        {"1024x768", {0, 0, 1024, 768}, std::nullopt, false},
        {"1366x768 panel below", {0, 0, 1366, 768}, Taskbar{TaskbarEdge::Bottom, 1366, 40}, false},
        {"1600x1000", {0, 0, 1600, 1000}, std::nullopt, true},
        {"1600x1000 panel right", {0, 0, 1600, 1000}, Taskbar{TaskbarEdge::Right, 48, 1000}, true},
        {"1920x1080", {0, 0, 1920, 1080}, std::nullopt, true},
        {"1920x1080 panel below", {0, 0, 1920, 1080}, Taskbar{TaskbarEdge::Bottom, 1920, 40}, true},
        {"1920x1080 panel left", {0, 0, 1920, 1080}, Taskbar{TaskbarEdge::Left, 60, 1080}, true},
        {"1920x1080 panel top", {0, 0, 1920, 1080}, Taskbar{TaskbarEdge::Top, 1920, 30}, true},
        {"2560x1440 right of another", {1920, 0, 4480, 1440}, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlacementInput in = Fresh(c.monitor);
        in.taskbar = c.taskbar;
        const Placement p = ComputePlacement(in);
        ASSERT_TRUE(p.first);
        const QRect work = Q(WorkArea(c.monitor, c.taskbar));
        const QRect frame = p.frame;
        const QRect sensor = Q(p.gsensorRect);
        const QRect map = Q(p.mapRect);
        // MonitorRect wants edges, so they are built as position plus size. QRect::right() and
        // bottom() would each be one too small.
        const ListPlacement lists = PlaceListsBeside(
            MonitorRect{frame.x(), frame.y(), frame.x() + frame.width(), frame.y() + frame.height()}, kListWidth,
            MonitorRect{work.x(), work.y(), work.x() + work.width(), work.y() + work.height()});
        // The event list is left out here, since a small screen may have no room for it; it is
        // checked further down.
        for (const QRect& r : {frame, sensor, map, lists.list})
            EXPECT_TRUE(work.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        EXPECT_GE(frame.width(), kFrameMinWidth);
        EXPECT_GE(frame.height(), kFrameMinHeight);
        // The minimum constants are for the content alone, while the placed rectangle includes
        // border and title bar, so the decoration is added.
        EXPECT_GE(sensor.width(), kSensorMinWidth + kDecorationWidth);
        EXPECT_GE(sensor.height(), kSensorMinHeight + kDecorationHeight);
        EXPECT_GE(map.width(), kMapMinWidth + kDecorationWidth);
        EXPECT_GE(map.height(), kMapMinHeight + kDecorationHeight);
        // The list beside the frame, never over its window buttons.
        EXPECT_FALSE(Overlap(frame, lists.list));
        EXPECT_GE(lists.list.width(), kMinListWidth);
        // Sensor graph and map must stay apart even on the small screens, as they share one strip
        // side by side.
        EXPECT_FALSE(Overlap(sensor, map));
        if (!c.roomForAll)
            continue;
        EXPECT_TRUE(work.contains(lists.eventList));
        EXPECT_GE(sensor.width(), kSensorLegendWidth + kDecorationWidth);  // its legend whole
        // Five windows give ten pairs; starting j at i + 1 tests each pair once and no window
        // against itself.
        const QRect all[] = {frame, sensor, map, lists.list, lists.eventList};
        for (std::size_t i = 0; i < std::size(all); ++i)
            for (std::size_t j = i + 1; j < std::size(all); ++j)
                EXPECT_FALSE(Overlap(all[i], all[j])) << i << " and " << j;
    }
}

// A stored size of 10 or less in either direction counts as no stored size and brings the default
// layout. A negative corner is a real position: it is moved to 0 and the size is kept.
TEST(Placement, TinyOrNegativeStoredRectangles)
{
    struct Case {
        int left, top, width, height;
        bool first;
        QRect frame;
    };
    // Without a panel the default frame is 1920 - 600 = 1320 wide and 1080 - 475 = 605 high. In
    // the third row only left changes, from -30 to 0; the width stays 900 and does not shrink by
    // 30.
    const Case cases[] = {
        {100, 50, 5, 700, true, QRect(0, 0, 1320, 605)},      // width of 10 or less
        {100, 50, 800, 10, true, QRect(0, 0, 1320, 605)},     // height of 10 or less
        {-30, 40, 900, 700, false, QRect(0, 40, 900, 700)},      // negative left
        {30, -8, 900, 700, false, QRect(30, 0, 900, 700)},       // negative top
        {120, 80, 900, 700, false, QRect(120, 80, 900, 700)},    // where it was closed
    };
    for (const Case& c : cases) {
        PlacementInput in = Fresh();
        in.appLeft = c.left;
        in.appTop = c.top;
        in.appWidth = c.width;
        in.appHeight = c.height;
        const Placement p = ComputePlacement(in);
        EXPECT_EQ(p.first, c.first) << c.left << "," << c.top << " " << c.width << "x" << c.height;
        EXPECT_EQ(p.frame, c.frame) << c.left << "," << c.top << " " << c.width << "x" << c.height;
    }
}

// The stored rectangle is valid here on purpose, so the test shows which of the two wins: the
// default one with layout type 1, the stored one when no default could be read.
TEST(Placement, LayoutTypeOneTakesTheDefaultRectangle)
{
    PlacementInput in = Fresh();
    in.appLeft = 10;
    in.appTop = 20;
    in.appWidth = 800;
    in.appHeight = 600;
    in.layoutType = 1;
    in.defaultAppRect = ProfileRect{0, 0, 1920, 648};
    EXPECT_EQ(ComputePlacement(in).frame, QRect(0, 0, 1920, 648));
    // Without a readable default rectangle the stored one holds.
    in.defaultAppRect.reset();
    EXPECT_EQ(ComputePlacement(in).frame, QRect(10, 20, 800, 600));
}

TEST(Placement, TaskbarLeftAndTopAndAMonitorOffset)
{
    PlacementInput left = Fresh();
    left.taskbar = Taskbar{TaskbarEdge::Left, 60, 1080};
    const Placement l = ComputePlacement(left);
    EXPECT_EQ(l.defaults.app.left, 60);
    EXPECT_EQ(l.defaults.gsensor.left, 60);
    // The work area is 1920 - 60 = 1860 wide, half of it 930, so the map starts at 1920 + 1 - 930
    // = 991. The half is taken from the work area, not from the monitor.
    EXPECT_EQ(l.defaults.map.left, 1920 + 1 - (1920 - 60) / 2);
    EXPECT_EQ(l.frame.x(), 60);

    // A panel at the top moves the whole layout down by its height.
    PlacementInput top = Fresh();
    top.taskbar = Taskbar{TaskbarEdge::Top, 1920, 40};
    const Placement t = ComputePlacement(top);
    EXPECT_EQ(t.defaults.app.top, 40);
    // The frame ends where the sensor graph begins, so the panel's height comes off the frame and
    // the graph keeps its own.
    EXPECT_EQ(t.defaults.app.bottom, t.defaults.gsensor.top);
    EXPECT_EQ(t.defaults.gsensor.bottom, 1080);

    // A first monitor that does not start at the desktop's origin.
    const Placement o = ComputePlacement(Fresh(ProfileRect{1920, 200, 1920 + 1280, 200 + 1024}));
    // Two lists would leave less than the frame's minimum width: it keeps that.
    EXPECT_EQ(o.frame, QRect(1920, 200, kFrameMinWidth, 1024 - 475));
    // The edges are in desktop coordinates: 1920 + 1280 = 3200 and 200 + 1024 = 1224.
    EXPECT_EQ(o.defaults.map.right, 3200);
    EXPECT_EQ(o.defaults.map.bottom, 1224);
}

// The panel is worked out from the difference between the whole screen and the usable area: the
// side where the usable area falls short is the edge, and the missing pixels are its thickness.
TEST(Placement, TaskbarFromTheScreenAreas)
{
    const QRect full(0, 0, 1920, 1080);
    // Equal areas mean that there is no panel to allow for, and the result is empty.
    EXPECT_FALSE(TaskbarFromScreen(full, full));
    const auto bottom = TaskbarFromScreen(full, QRect(0, 0, 1920, 1040));
    ASSERT_TRUE(bottom);
    EXPECT_EQ(bottom->edge, TaskbarEdge::Bottom);
    EXPECT_EQ(bottom->height, 40);
    // 64 + 1856 = 1920, so the right side is complete and the gap of 64 lies on the left.
    const auto left = TaskbarFromScreen(full, QRect(64, 0, 1856, 1080));
    ASSERT_TRUE(left);
    EXPECT_EQ(left->edge, TaskbarEdge::Left);
    EXPECT_EQ(left->width, 64);
    const auto top = TaskbarFromScreen(full, QRect(0, 30, 1920, 1050));
    ASSERT_TRUE(top);
    EXPECT_EQ(top->edge, TaskbarEdge::Top);
    EXPECT_EQ(top->height, 30);
}

// The arguments come without the program's name. Each one is judged by itself, either as the debug
// switch in any case or as a recording path, so their order does not matter.
TEST(CommandLine, Table)
{
    struct Case {
        QStringList args;
        bool debug;
        QString recording;
    };
    // A sibling extension is turned into that of the data file by its last letter, in the case it
    // was written: MDD gives MDT, mdx gives mdt. Quotation marks around a path are dropped.
    const Case cases[] = {
        {{}, false, {}},
        {{"/debug"}, true, {}},
        {{"/DEBUG"}, true, {}},
        {{"debug"}, true, {}},
        // Paths keep their case; only the extension names the data file.
        {{"/media/Card/0000000012_20170101_120000_001.mdt"}, false,
         "/media/Card/0000000012_20170101_120000_001.mdt"},
        {{"\"/media/Card/REC_20170101_120000.MDD\""}, false, "/media/Card/REC_20170101_120000.MDT"},
        {{"/media/Card/rec_20170101_120000.mdx"}, false, "/media/Card/rec_20170101_120000.mdt"},
        // Switch and path are separate arguments.
        {{"/debug", "/home/u/My Videos/a_20170101_120000.mdt"}, true, "/home/u/My Videos/a_20170101_120000.mdt"},
        {{"/home/u/a.mdt", "/debug"}, true, "/home/u/a.mdt"},
        // Ten characters or fewer, or another extension, open nothing.
        {{"abcdef.mdt"}, false, {}},
        {{"/home/u/notes.txt"}, false, {}},
        // The first recording wins.
        {{"/home/u/first.mdt", "/home/u/second.mdt"}, false, "/home/u/first.mdt"},
    };
    for (const Case& c : cases) {
        const CommandLine cl = ParseCommandLine(c.args);
        EXPECT_EQ(cl.debug, c.debug) << c.args.join(' ').toStdString();
        EXPECT_EQ(cl.recording, c.recording) << c.args.join(' ').toStdString();
    }
}

TEST(EdgeHitTest, Table)
{
    // Columns run from 0 to 1023 and rows from 0 to 599, so 1024 and 600 are already outside.
    const QRect c(0, 0, 1024, 600);
    struct Case {
        QPoint p;
        EdgeZone zone;
    };
    // Each zone is five pixels deep: columns 0 to 4 on the left, 1019 to 1023 on the right, rows 0
    // to 4 at the top and 595 to 599 at the bottom. A point in two zones at once, such as (2, 2),
    // gives the corner.
    const Case cases[] = {
        {{0, 300}, EdgeZone::Left},          {{4, 5}, EdgeZone::Left},
        {{5, 300}, EdgeZone::None},          {{1021, 40}, EdgeZone::Right},
        {{1019, 40}, EdgeZone::Right},       {{1018, 40}, EdgeZone::None},
        {{500, 0}, EdgeZone::Top},           {{500, 4}, EdgeZone::Top},
        {{500, 5}, EdgeZone::None},          {{500, 599}, EdgeZone::Bottom},
        {{500, 595}, EdgeZone::Bottom},      {{2, 2}, EdgeZone::TopLeft},
        {{1023, 0}, EdgeZone::TopRight},     {{0, 599}, EdgeZone::BottomLeft},
        {{1023, 599}, EdgeZone::BottomRight}, {{1024, 300}, EdgeZone::None},
        {{500, 600}, EdgeZone::None},        {{-1, 300}, EdgeZone::None},
    };
    for (const Case& k : cases)
        EXPECT_EQ(HitTestEdge(c, k.p, false), k.zone) << k.p.x() << "," << k.p.y();
    // Maximised: no zone anywhere.
    EXPECT_EQ(HitTestEdge(c, {0, 300}, true), EdgeZone::None);
    // A corner is tried as well as a side, since both must be off when the window is maximised.
    EXPECT_EQ(HitTestEdge(c, {2, 2}, true), EdgeZone::None);
    EXPECT_EQ(EdgesOf(EdgeZone::TopLeft), Qt::TopEdge | Qt::LeftEdge);
    EXPECT_EQ(CursorOf(EdgeZone::Right), Qt::SizeHorCursor);
    EXPECT_EQ(CursorOf(EdgeZone::None), Qt::ArrowCursor);
}

TEST(SpeedText, Table)
{
    // From 1 upwards the fraction is cut, not rounded: 1.5 shows as 1 and 2.9 as 2. A whole number
    // that is no speed step, such as 3 or 64, falls back to "x 1", while zero and negative speeds
    // show the slowest step.
    const std::pair<float, const char*> cases[] = {
        {0.0f, "x 0.1"}, {0.1f, "x 0.1"}, {0.5f, "x 0.5"}, {1.0f, "x 1"},  {1.5f, "x 1"},  {2.0f, "x 2"},
        {2.9f, "x 2"},   {3.0f, "x 1"},   {4.0f, "x 4"},   {8.0f, "x 8"},  {16.0f, "x 16"}, {32.0f, "x 32"},
        {64.0f, "x 1"},  {-1.0f, "x 0.1"},
    };
    for (const auto& [speed, text] : cases)
        EXPECT_EQ(UpdateSpeedText(speed), QString::fromLatin1(text)) << speed;
    // The picks run from fastest to slowest, so index 0 is 32 and index 7 is 0.1.
    const float picks[] = {32, 16, 8, 4, 2, 1, 0.5f, 0.1f};
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(SpeedForPick(i), picks[i]);
    // An index past either end gives normal speed.
    EXPECT_FLOAT_EQ(SpeedForPick(8), 1.0f);
    EXPECT_FLOAT_EQ(SpeedForPick(-1), 1.0f);
}

TEST(Seek, MillisecondsAtAndBeforeTheEnd)
{
    // The zone is fixed so that the expected minutes and seconds do not depend on the machine's
    // own time zone.
    test::ScopedTimeZone zone("UTC");
    const std::int64_t start = SystemTimeToMs(MakeSystemTime(2017, 1, 1, 8, 15, 0, 250));
    // Before the end the target is the last millisecond of the chosen second: 08:15:00 plus 30
    // seconds gives 08:15:30.999. The start's own 250 ms are not carried over.
    const SYSTEMTIME mid = SeekTarget(start, 30, 100);
    EXPECT_EQ(mid.wMinute, 15);
    EXPECT_EQ(mid.wSecond, 30);
    EXPECT_EQ(mid.wMilliseconds, 999);
    // At the end position the milliseconds are 0 instead, so the target is 08:16:40.000 and not
    // 999 ms past it.
    const SYSTEMTIME end = SeekTarget(start, 100, 100);
    EXPECT_EQ(end.wMinute, 16);
    EXPECT_EQ(end.wSecond, 40);
    EXPECT_EQ(end.wMilliseconds, 0);
    // Whole seconds only: 29999 ms are still second 29.
    EXPECT_EQ(SliderSeconds(start + 29999, start), 29);
    // A time before the start is cut towards zero: -1500 ms gives -1, not -2.
    EXPECT_EQ(SliderSeconds(start - 1500, start), -1);
    EXPECT_EQ(SliderMaximum(start, start + 100999), 100);
}

TEST(PictureAdjustment, HeldWithinFifty)
{
    // 45 goes to 47 and 49; the next step would be 51 and is held at 50, where the remaining steps
    // leave it.
    int v = 45;
    for (int i = 0; i < 5; ++i)
        v = AdjustPicture(v, 2);
    EXPECT_EQ(v, 50);
    EXPECT_EQ(AdjustPicture(-49, -2), -50);
    EXPECT_EQ(AdjustPicture(-2, 2), 0);
}

TEST(TimeLine, TextsAndWhenTheyShow)
{
    const SYSTEMTIME start = MakeSystemTime(2017, 1, 1, 8, 15, 0);
    const SYSTEMTIME now = MakeSystemTime(2017, 1, 1, 8, 15, 30);
    const SYSTEMTIME end = MakeSystemTime(2017, 1, 1, 8, 16, 40);
    // The bracketed times come from the two second counts, 30 and 100, and not from the clock
    // times: 100 seconds read 01:40.
    const TimeLineTexts t = MakeTimeLineTexts(start, now, end, 30, 100, 0);
    EXPECT_TRUE(t.shown);
    EXPECT_EQ(t.left, "08:15:00 (00:00)");
    EXPECT_EQ(t.centre, "08:15:30 (00:30)");
    EXPECT_EQ(t.right, "08:16:40 (01:40)");
    // Minutes are not turned into hours: 6000 seconds read 100:00.
    EXPECT_EQ(MakeTimeLineTexts(start, now, end, 30, 6000, 0).right, "08:16:40 (100:00)");
    // A zeroed current time means that there is no position to show, so the line is hidden.
    EXPECT_FALSE(MakeTimeLineTexts(start, SYSTEMTIME{}, end, 0, 100, 0).shown);
}

// Cells are numbered row by row, three to a row. The point (45, 30) is in column 1 and row 1,
// which gives 1 * 3 + 1 = 4.
TEST(PaneTypePicker, CellsInPictureCoordinates)
{
    // A 90 x 60 picture: cells of 30 x 20.
    EXPECT_EQ(PaneTypeCellAt(90, 60, {0, 0}), 0);
    EXPECT_EQ(PaneTypeCellAt(90, 60, {29, 19}), 0);
    EXPECT_EQ(PaneTypeCellAt(90, 60, {30, 0}), 1);
    EXPECT_EQ(PaneTypeCellAt(90, 60, {89, 59}), 8);
    EXPECT_EQ(PaneTypeCellAt(90, 60, {45, 30}), 4);
    EXPECT_EQ(PaneTypeCellAt(90, 60, {-1, 10}), -1);
    EXPECT_EQ(PaneTypeCellAt(90, 60, {90, 10}), -1);
    // 91 / 3 and 61 / 3 still give cells of 30 x 20, so column 90 and row 60 lie past the third
    // cell although they are inside the picture.
    EXPECT_EQ(PaneTypeCellAt(91, 61, {90, 60}), -1);  // the remainder is no cell
}

}  // namespace
}  // namespace tl::shell
