// The day graph page on the sample-card generator's day of driving logs:
// what the grids draw where the profile says what happens, the cursor by
// click and keys and who follows it, the guards against a grid without
// width and full scales of 0, the result panel and the status line.
#include "player/EDR/gui/WndGraph.h"
#include "player/EDR/gui/WndStatus.h"

#include "common/LangText.h"
#include "common/UserMessage.h"
#include "player/EDR/DayGraphRules.h"
#include "player/EDR/EDADatabase.h"
#include "player/core/TimeHelpers.h"
#include "player/core/ViewerSettings.h"
#include "tests/support/TempDir.h"
#include "tests/player/EDR/DrivingFixture.h"
#include "tools/samplecard/DrivingLogs.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace tl {
namespace {

// The generator's day (2024-03-15, DrivingLogs.h), written once.
const samplecard::DrivingDayResult& Day()
{
    return test::GeneratedDay();
}

constexpr std::int64_t kNoon = 1710504000;  // 2024-03-15 12:00:00 local

// Hour 12 idles for 700 seconds, stands with the engine off until 1200 and
// runs four ten-minute cycles; hour 13 runs six.
void LoadHours(CEDADatabase& db, std::initializer_list<int> hours)
{
    ASSERT_TRUE(Day().ok) << qPrintable(Day().error);
    db.Reset();
    db.currentSlot = 0;
    for (int h : hours)
        ASSERT_TRUE(db.LoadDrvFile(Day().files[h])) << qPrintable(db.lastError());
    db.DeriveAccel();
    db.Analyze();
}

std::uint32_t Rgb(const QImage& image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFFu;
}

constexpr std::uint32_t kWhite = 0xFFFFFF;

class RecordingFollowers : public GraphCursorFollowers {
public:
    bool ZoomGraphVisible() const override { return zoomVisible; }
    void SetZoomRecord(const DB_DRV_FrameInfo* r) override { zoom.push_back(r ? std::int64_t(r->time()) : -1); }
    void SetMapRecord(const DB_DRV_FrameInfo* r) override { map.push_back(r ? std::int64_t(r->time()) : -1); }
    bool zoomVisible = false;
    std::vector<std::int64_t> zoom, map;  // the record's second, -1 for none
};

class DayGraphPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.SetSettings(&settings);
        page.SetFollowers(&followers);
        page.resize(1000, 517);
        page.show();
        QCoreApplication::processEvents();
    }
    void Load(std::initializer_list<int> hours = {12, 13})
    {
        LoadHours(db, hours);
        page.UpdateFromAnalysis();
    }
    int GridWidth() { return page.SpeedGraph().Grid().width(); }
    DayTimeAxis Axis() { return DayTimeAxis(kNoon, 2, GridWidth()); }
    int ColumnAt(std::int64_t secondsAfterNoon) { return Axis().column(kNoon + secondsAfterNoon); }

    ViewerSettingsValues settings;
    CEDADatabase db;
    RecordingFollowers followers;
    CWndGraph page{db, &settings};
};

TEST_F(DayGraphPage, LayoutAndRanges)
{
    EXPECT_EQ(page.ResultPanel().geometry(), QRect(0, 0, 1000, 100));
    EXPECT_EQ(page.SpeedGraph().geometry(), QRect(0, 100, 1000, 208));
    EXPECT_EQ(page.GGraph().geometry(), QRect(0, 308, 1000, 209));
    // Both grids have one width, whatever their labels need.
    EXPECT_GT(GridWidth(), 900);
    EXPECT_EQ(page.GGraph().Grid().width(), GridWidth());
    EXPECT_EQ(page.SpeedGraph().Grid().height(), 208 - 18);
    EXPECT_EQ(page.SpeedGraph().HourCount(), 24);

    Load();
    EXPECT_EQ(page.SpeedGraph().HourCount(), 2);
    EXPECT_EQ(page.SpeedGraph().FirstHour(), 12);
    EXPECT_EQ(page.GGraph().Grid().HourCount(), 2);
    // The cursor starts at the first record's hour, and its three forms agree.
    EXPECT_EQ(page.CursorPixel(), 0);
    EXPECT_EQ(db.selectedOffset, 0);
    EXPECT_EQ(page.CursorSecond(), kNoon);
    EXPECT_EQ(SystemTimeToTime(db.selectedTime), kNoon);

    // A reset and a load that finds nothing: 24 hours from 0 again.
    db.Reset();
    db.Analyze();
    page.UpdateFromAnalysis();
    EXPECT_EQ(page.SpeedGraph().HourCount(), 24);
    EXPECT_EQ(page.GGraph().FirstHour(), 0);
}

TEST_F(DayGraphPage, StripsAndCurvesFollowTheDrive)
{
    Load();
    const QImage speed = page.SpeedGraph().Grid().grab().toImage();
    const int b = speed.height();
    const int p = b - 30;
    const int drive = p + 5, over = p + 15, engine = b - 5;
    const struct {
        const char* what;
        std::int64_t second;  // after 12:00:00
        std::uint32_t drive, over, engine;
    } cases[] = {
        {"idling", 300, 0x7D7D7D, kWhite, 0x0000FF},
        {"standing, engine off", 900, kWhite, kWhite, kWhite},
        {"90 km/h, 2950 r/min", 3600 + 180, 0x0000FF, 0xFF0000, 0xFF0000},
        {"70 km/h, 2450 r/min", 3600 + 250, 0x0000FF, 0x00FF00, 0xFF0000},
        {"50 km/h, 1950 r/min", 3600 + 350, 0x0000FF, kWhite, 0x0000FF},
        {"standing between runs", 3600 + 435, 0x7D7D7D, kWhite, 0x0000FF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int x = ColumnAt(c.second);
        EXPECT_EQ(Rgb(speed, x, drive), c.drive);
        EXPECT_EQ(Rgb(speed, x, over), c.over);
        EXPECT_EQ(Rgb(speed, x, engine), c.engine);
    }
    // The speed curve passes 90 km/h at the scale's 90 %.
    const int cruise = ColumnAt(3600 + 180);
    EXPECT_EQ(Rgb(speed, cruise, p - 90 * p / 100), 0xFF0000u);

    // The G strip: a sudden start (+16 km/h in a second, 453 milli-g) three
    // pixels red; a steady 50 km/h light grey.
    const QImage g = page.GGraph().Grid().grab().toImage();
    const int strip = g.height() - 5;
    const int start = ColumnAt(3600 + 30);
    int red = 0;
    for (int x = start - 4; x <= start + 4; ++x)
        red += Rgb(g, x, strip) == 0xFF0000u;
    EXPECT_EQ(red, 3);
    EXPECT_EQ(Rgb(g, ColumnAt(3600 + 350), strip), 0xB4B4B4u);
    // One driver band along the top of the plot: slot 0, from 12:00.
    EXPECT_EQ(Rgb(g, ColumnAt(3600), 7), 0xB4B4B4u);
}

TEST_F(DayGraphPage, ClickSelectsASecondAndTheFollowersGetItsRecord)
{
    // Before any analysis a click changes nothing.
    QTest::mouseClick(&page.SpeedGraph().Grid(), Qt::LeftButton, {}, QPoint(300, 50));
    EXPECT_EQ(page.CursorPixel(), 0);
    EXPECT_EQ(db.selectedOffset, 0);
    EXPECT_TRUE(followers.map.empty());

    Load();
    const int x = ColumnAt(3600 + 180);
    QTest::mouseClick(&page.GGraph().Grid(), Qt::LeftButton, {}, QPoint(x, 50));
    const std::int64_t offset = *DayCursorOffset(2, x, GridWidth());
    EXPECT_EQ(page.CursorPixel(), x);
    EXPECT_EQ(db.selectedOffset, offset);
    EXPECT_EQ(page.CursorSecond(), kNoon + offset);
    EXPECT_EQ(SystemTimeToTime(db.selectedTime), kNoon + offset);
    // The map gets the record of that second; the hidden zoom graph nothing.
    EXPECT_EQ(followers.map, std::vector<std::int64_t>{kNoon + offset});
    EXPECT_TRUE(followers.zoom.empty());
    // The line stands where the user clicked, in both grids.
    EXPECT_EQ(Rgb(page.SpeedGraph().Grid().grab().toImage(), x, 1), 0x0000FFu);
    EXPECT_EQ(Rgb(page.GGraph().Grid().grab().toImage(), x, 20), 0x0000FFu);

    // With the zoom graph shown it follows too; a second without a record
    // (the end of the span) gives both none.
    followers.zoomVisible = true;
    SendUserMessage(&page, msg::WM_USER_EDA_GRAPH_CURSOR, std::uintptr_t(GridWidth()), 0);
    EXPECT_EQ(db.selectedOffset, 7200);
    EXPECT_EQ(followers.zoom, std::vector<std::int64_t>{-1});
    EXPECT_EQ(followers.map.back(), -1);
}

TEST_F(DayGraphPage, KeysStepTheCursor)
{
    Load();
    page.setFocus();
    // "," at pixel 0 and "<" at the first record's second leave it.
    QTest::keyClick(&page, ',');
    QTest::keyClick(&page, '<');
    EXPECT_EQ(page.CursorPixel(), 0);
    EXPECT_EQ(page.CursorSecond(), kNoon);
    EXPECT_TRUE(followers.map.empty());

    QTest::keyClick(&page, '.');
    EXPECT_EQ(page.CursorPixel(), 1);
    EXPECT_EQ(db.selectedOffset, *DayCursorOffset(2, 1, GridWidth()));
    // A second forward from the clicked pixel: the pixel stays.
    const std::int64_t before = page.CursorSecond();
    QTest::keyClick(&page, '>');
    EXPECT_EQ(page.CursorSecond(), before + 1);
    EXPECT_EQ(db.selectedOffset, before + 1 - kNoon);
    EXPECT_EQ(SystemTimeToTime(db.selectedTime), before + 1);
    EXPECT_EQ(page.CursorPixel(), 1);
    QTest::keyClick(&page, '<');
    EXPECT_EQ(page.CursorSecond(), before);

    // At the grid's right edge "." stops; at the last record ">" stops.
    page.OnGraphCursor(GridWidth());
    QTest::keyClick(&page, '.');
    EXPECT_EQ(page.CursorPixel(), GridWidth());
    const std::int64_t last = SystemTimeToTime(db.result.lastTime);
    page.StepCursorSecond(false);  // from the span's end to the last record's second (13:59:59)
    EXPECT_EQ(page.CursorSecond(), last);
    QTest::keyClick(&page, '>');
    EXPECT_EQ(page.CursorSecond(), last);
}

TEST_F(DayGraphPage, AGridWithoutWidthKeepsTheCursor)
{
    Load();
    page.OnGraphCursor(40);
    const std::int64_t offset = db.selectedOffset;
    const SYSTEMTIME time = db.selectedTime;
    // So narrow that the grids get no width: a click or a step divides by nothing.
    page.resize(30, 517);
    QCoreApplication::processEvents();
    ASSERT_EQ(GridWidth(), 0);
    page.OnGraphCursor(3);
    page.MoveCursorLeft();
    EXPECT_EQ(page.CursorPixel(), 40);
    EXPECT_EQ(db.selectedOffset, offset);
    EXPECT_EQ(db.selectedTime, time);
    // And the graphs still paint.
    EXPECT_FALSE(page.SpeedGraph().grab().isNull());
    EXPECT_FALSE(page.GGraph().grab().isNull());
}

TEST_F(DayGraphPage, FullScalesOfZeroDrawAsTheDefaults)
{
    Load();
    // A second page whose settings hold full scales of 0 and below (only a
    // hand-edited file does): it must not divide by them, and draws as the
    // default scales do.
    ViewerSettingsValues zero;
    zero.edr.GRID_SPEED = 0;
    zero.edr.GRID_RPM = -3000;
    zero.edr.GRID_GVALUE = 0;
    CWndGraph other(db, &zero);
    other.resize(page.size());
    other.show();
    QCoreApplication::processEvents();
    other.UpdateFromAnalysis();
    EXPECT_EQ(other.SpeedGraph().grab().toImage(), page.SpeedGraph().grab().toImage());
    EXPECT_EQ(other.GGraph().grab().toImage(), page.GGraph().grab().toImage());
}

TEST_F(DayGraphPage, PicturesFollowSettingsAndLoads)
{
    Load();
    const int cruise = ColumnAt(3600 + 180);
    auto overStrip = [&] {
        const QImage speed = page.SpeedGraph().Grid().grab().toImage();
        return Rgb(speed, cruise, speed.height() - 15);
    };
    EXPECT_EQ(overStrip(), 0xFF0000u);
    // A higher limit: 90 km/h is now only above the economy speed.
    settings.edr.checkGroups[0].SPEED = 95;
    EXPECT_EQ(overStrip(), 0x00FF00u);
    settings.edr.checkGroups[0].SPEED = 80;
    EXPECT_EQ(overStrip(), 0xFF0000u);

    // Another load of as many records, hours 13 and 14: the column that
    // showed 12:05 (idling) now shows 13:05, 70 km/h in a cycle.
    const int idle = ColumnAt(300);
    const QImage before = page.SpeedGraph().Grid().grab().toImage();
    EXPECT_EQ(Rgb(before, idle, before.height() - 25), 0x7D7D7Du);
    Load({13, 14});
    const QImage after = page.SpeedGraph().Grid().grab().toImage();
    EXPECT_EQ(Rgb(after, idle, after.height() - 25), 0x0000FFu);
}

bool HasTextPixels(const QImage& image, int fromX, int toX, std::uint32_t background)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = fromX; x < std::min(toX, image.width()); ++x)
            if (Rgb(image, x, y) != background)
                return true;
    return false;
}

TEST_F(DayGraphPage, ResultPanelIsBlackUntilAnAnalysis)
{
    const QImage empty = page.ResultPanel().grab().toImage();
    EXPECT_FALSE(HasTextPixels(empty, 0, empty.width(), 0));
    Load();
    const QImage loaded = page.ResultPanel().grab().toImage();
    EXPECT_TRUE(HasTextPixels(loaded, 0, 200, 0));
    EXPECT_TRUE(HasTextPixels(loaded, 580, 800, 0));
}

TEST(AnalysisStatusLine, FollowsTheDatabase)
{
    CEDADatabase db;
    CWndStatus status(db);
    status.resize(600, 18);
    constexpr std::uint32_t kBackground = 0x051223;
    // Before any load only the no-data text at the left.
    QImage line = status.grab().toImage();
    EXPECT_EQ(Rgb(line, 0, 0), kBackground);
    EXPECT_TRUE(HasTextPixels(line, 0, 200, kBackground));
    EXPECT_FALSE(HasTextPixels(line, 200, 600, kBackground));
    LoadHours(db, {12});
    line = status.grab().toImage();
    EXPECT_TRUE(HasTextPixels(line, 200, 600, kBackground));
    // The player's frame message repaints it and is answered with 0.
    EXPECT_EQ(SendUserMessage(&status, msg::WM_USER_FRAME_CHANGED, 0, 0), 0);
}

}  // namespace
}  // namespace tl
