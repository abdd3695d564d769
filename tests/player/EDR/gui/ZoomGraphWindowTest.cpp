// The zoom graph window on the sample-card generator's day of driving logs:
// layout, what the grids draw around the selected second, the record under
// the mouse in the read-out row, who follows the day graph's cursor, and
// PRINT's picture.
#include "player/EDR/gui/AnalysisFollowers.h"
#include "player/EDR/gui/DlgZoomGraph.h"
#include "player/EDR/gui/WndGraph.h"

#include "player/EDR/EDADatabase.h"
#include "player/core/TimeHelpers.h"
#include "player/core/ViewerSettings.h"
#include "tests/player/EDR/DrivingFixture.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace tl {
namespace {

const samplecard::DrivingDayResult& Day()
{
    return test::GeneratedDay();
}

constexpr std::int64_t kNoon = 1710504000;         // 2024-03-15 12:00:00 local
constexpr std::int64_t kCruise = kNoon + 3600 + 180;  // 13:03:00, 90 km/h and 2950 r/min

std::uint32_t Rgb(const QImage& image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFFu;
}

class ZoomGraphWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings.edr.GRID_MINVALUE = 10;
        db.SetSettings(&settings);
    }
    void Load()
    {
        ASSERT_TRUE(Day().ok) << qPrintable(Day().error);
        db.Reset();
        db.currentSlot = 0;
        for (int h : {12, 13})
            ASSERT_TRUE(db.LoadDrvFile(Day().files[h])) << qPrintable(db.lastError());
        db.DeriveAccel();
        db.Analyze();
    }
    void Open(std::int64_t second)
    {
        OpenZoomGraphAt(zoom, db, second);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&zoom));
    }
    CWndZoomGraph& graph() { return zoom.Graph(); }
    CWndZoomGraphSpeedGrid& speedGrid() { return graph().SpeedGraph().Grid(); }
    CWndZoomGraphGSensorGrid& gGrid() { return graph().GGraph().Grid(); }

    ViewerSettingsValues settings;
    CEDADatabase db;
    CDlgZoomGraph zoom{db, &settings};
};

TEST_F(ZoomGraphWindow, LayoutAndEmptyGraphs)
{
    // Opened before any analysis: empty graphs, minutes from 0, an empty read-out.
    zoom.ShowZoom();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&zoom));
    EXPECT_EQ(zoom.size(), QSize(CDlgZoomGraph::kWidth, CDlgZoomGraph::kHeight));
    EXPECT_EQ(graph().geometry(), zoom.rect());
    const int h = zoom.height(), w = zoom.width();
    EXPECT_EQ(graph().SpeedGraph().geometry(), QRect(0, 0, w, (h - 50) / 2));
    EXPECT_EQ(graph().GGraph().geometry(), QRect(0, (h - 50) / 2, w, h - 50 - (h - 50) / 2));
    EXPECT_EQ(graph().PrintButton()->geometry().bottom(), h - 3);
    EXPECT_EQ(graph().PrintButton()->geometry().right(), w - 3);
    EXPECT_EQ(graph().PrintButton()->property("controlId").toInt(), 2079);
    // Both grids have one width, so their minutes line up.
    EXPECT_EQ(speedGrid().width(), gGrid().width());
    EXPECT_EQ(graph().SpeedGraph().FirstMinute(), 0);
    EXPECT_TRUE(graph().ReadoutTexts().empty());
    EXPECT_FALSE(speedGrid().Window().valid());
    // A mouse move before a paint with data finds no record.
    QTest::mouseMove(&speedGrid(), QPoint(100, 40));
    EXPECT_EQ(graph().ReadoutRecord().magic(), 0u);
}

TEST_F(ZoomGraphWindow, GraphsDrawTheMinutesAroundTheSelectedSecond)
{
    Load();
    Open(kCruise);
    // N = 10: 12:59 to 13:09, the labels from 59.
    EXPECT_EQ(graph().SpeedGraph().FirstMinute(), -1);
    const ZoomWindow& window = speedGrid().Window();
    EXPECT_EQ(window.start, kCruise - 4 * 60);
    EXPECT_EQ(gGrid().Window().start, window.start);

    const QImage speed = speedGrid().grab().toImage();
    const int b = speed.height();
    const int p = b - 30;
    const int line = window.lineX(kCruise);
    EXPECT_EQ(Rgb(speed, line, p - 10), 0x0000FFu);
    // 13:03:20 cruises at 90 km/h: the curve at the scale's 90 %, driving,
    // over speed and over RPM in the rows.
    const int x = int(std::trunc(float(20 + 1 + 240) * window.pixelsPerSecond));
    EXPECT_EQ(Rgb(speed, x, p - 90 * p / 100), 0xFF0000u);
    // The band ticks start at the column before the curve's point.
    EXPECT_EQ(Rgb(speed, x - 1, b - 25), 0x0000FFu);
    EXPECT_EQ(Rgb(speed, x - 1, b - 15), 0xFF0000u);
    EXPECT_EQ(Rgb(speed, x - 1, b - 5), 0xFF0000u);
    // 12:59:50 idles (grey drive row, blue engine row, empty over row).
    const int idle = int(std::trunc(float(50 + 1) * window.pixelsPerSecond));
    EXPECT_EQ(Rgb(speed, idle - 1, b - 25), 0x7D7D7Du);
    EXPECT_EQ(Rgb(speed, idle - 1, b - 15), 0xFFFFFFu);
    EXPECT_EQ(Rgb(speed, idle - 1, b - 5), 0x0000FFu);

    // The G grid: the sudden start at 13:00:30 marks the strip red; the
    // steady cruise light grey.
    const QImage g = gGrid().grab().toImage();
    const int strip = g.height() - 5;
    const int start = int(std::trunc(float(90) * window.pixelsPerSecond));
    int red = 0;
    for (int dx = -3; dx <= 3; ++dx)
        red += Rgb(g, start + dx, strip) == 0xFF0000u;
    EXPECT_GE(red, 1);
    EXPECT_EQ(Rgb(g, int(std::trunc(float(260) * window.pixelsPerSecond)) - 1, strip), 0xB4B4B4u);

    // The zoom length is read at every paint.
    settings.edr.GRID_MINVALUE = 2;
    graph().grab();
    EXPECT_EQ(graph().SpeedGraph().FirstMinute(), 3);
    EXPECT_EQ(speedGrid().Window().start, kCruise);
}

TEST_F(ZoomGraphWindow, ReadoutShowsTheRecordUnderTheMouse)
{
    Load();
    Open(kCruise);
    // The selected second's record, as the opener gives it.
    EXPECT_EQ(graph().ReadoutRecord().time(), std::uint32_t(kCruise));
    ASSERT_FALSE(graph().ReadoutTexts().empty());
    EXPECT_EQ(graph().ReadoutTexts()[0].text, "2024.03.15 13:03:00");

    // Over the G grid the record of the second under the mouse.
    const ZoomWindow window = gGrid().Window();
    const int x = 300;
    const std::int64_t second = *ZoomSecondAt(window, x);
    QTest::mouseMove(&gGrid(), QPoint(x, 40));
    EXPECT_EQ(graph().ReadoutRecord().time(), std::uint32_t(second));
    // After the mouse leaves, the row keeps it; a move within the same
    // column sends nothing again.
    graph().SetSelectedRecord(nullptr);
    QTest::mouseMove(&gGrid(), QPoint(x, 60));
    EXPECT_EQ(graph().ReadoutRecord().magic(), 0u);
    QTest::mouseMove(&speedGrid(), QPoint(x + 40, 30));
    EXPECT_EQ(graph().ReadoutRecord().time(), std::uint32_t(*ZoomSecondAt(speedGrid().Window(), x + 40)));

    // The row is drawn on its dark ground, in miles when the settings say so.
    settings.useMile = 1;
    graph().SetSelectedRecord(db.FindRecordByTime(kCruise));
    bool mph = false;
    for (const ReadoutText& t : graph().ReadoutTexts())
        mph = mph || t.text == "55 MPH";
    EXPECT_TRUE(mph);
    const QImage shot = zoom.grab().toImage();
    const int row = zoom.height() - 50;
    EXPECT_EQ(Rgb(shot, zoom.width() - 5, row + 10), 0x051223u);
    int text = 0;
    for (int px = 10; px < 150; ++px)
        for (int py = row; py < row + 20; ++py)
            text += Rgb(shot, px, py) != 0x051223u;
    EXPECT_GT(text, 20);
}

TEST_F(ZoomGraphWindow, FollowsTheDayGraphOnlyWhileShown)
{
    Load();
    CWndGraph page(db, &settings);
    AnalysisFollowers followers(&zoom, nullptr);
    page.SetFollowers(&followers);
    page.resize(1000, 517);
    page.show();
    page.UpdateFromAnalysis();
    QCoreApplication::processEvents();

    // Hidden: a click leaves the read-out as it was.
    page.OnGraphCursor(500);
    EXPECT_EQ(graph().ReadoutRecord().magic(), 0u);
    // Shown: it takes the record of the clicked second, and the graphs the second itself.
    zoom.ShowZoom();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&zoom));
    page.OnGraphCursor(600);
    ASSERT_NE(graph().ReadoutRecord().magic(), 0u);
    EXPECT_EQ(graph().ReadoutRecord().time(), std::uint32_t(page.CursorSecond()));
    graph().grab();
    EXPECT_EQ(speedGrid().Window().start, (page.CursorSecond() / 60) * 60 - 4 * 60);
    // A second without a record clears it.
    page.OnGraphCursor(page.SpeedGraph().Grid().width());
    EXPECT_EQ(graph().ReadoutRecord().magic(), 0u);
}

TEST_F(ZoomGraphWindow, PrintCapturesTheGraphsWithoutTheButtonRow)
{
    std::vector<QImage> captures;
    QObject::connect(&graph(), &CWndZoomGraph::PrintCaptured, [&](const QImage& i) { captures.push_back(i); });
    // Without an analysed drive the empty graphs are captured all the same.
    zoom.ShowZoom();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&zoom));
    QTest::mouseClick(graph().PrintButton(), Qt::LeftButton);
    ASSERT_EQ(captures.size(), 1u);
    EXPECT_EQ(captures[0].size(), QSize(zoom.width(), zoom.height() - 30));

    Load();
    OpenZoomGraphAt(zoom, db, kCruise);
    graph().grab();
    const QImage capture = graph().OnPrint();
    ASSERT_EQ(captures.size(), 2u);
    // The picture holds the selected second's line and the read-out row.
    const ZoomWindow& window = speedGrid().Window();
    const QPoint grid = speedGrid().mapTo(&graph(), QPoint(0, 0));
    EXPECT_EQ(Rgb(capture, grid.x() + window.lineX(kCruise), grid.y() + 60), 0x0000FFu);
    EXPECT_EQ(Rgb(capture, capture.width() - 5, capture.height() - 10), 0x051223u);
}

}  // namespace
}  // namespace tl
