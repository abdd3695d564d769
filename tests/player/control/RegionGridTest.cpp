// The privacy and motion grid editors: their geometry, the masks a mouse
// script leaves, what repaints, and what they draw over a camera's picture.
#include "player/control/ControlBitmaps.h"
#include "player/control/HXMotionRgn.h"
#include "player/control/HXPrivateRgn.h"
#include "player/core/MosaicRegions.h"
#include "player/core/PaneEngine.h"
#include "tests/player/core/pane/PaneFakes.h"

#include <QApplication>
#include <QPaintEvent>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

namespace {

using namespace tl;

void ShowNow(QWidget& window)
{
    window.move(100, 100);
    window.show();
    for (int i = 0; i < 100 && !(window.windowHandle() && window.windowHandle()->isExposed()); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
}

// Collects the regions of the paint events a widget receives.
class PaintLog : public QObject {
public:
    explicit PaintLog(QWidget& w) { w.installEventFilter(this); }
    QRegion painted;
    int events = 0;
    void clear()
    {
        painted = QRegion();
        events = 0;
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(e)->region();
            ++events;
        }
        return false;
    }
};

// The centre of cell (row, column).
QPoint At(const CHXRegionGrid& grid, int row, int column)
{
    return grid.CellRects()[std::size_t(row * grid.Columns() + column)].center();
}

TEST(RegionGridGeometry, CellsByIntegerDivisionAndInertLeftovers)
{
    struct Case {
        QSize client;
        int columns, rows;
        QSize cell;
    };
    for (const Case c : {Case{{704, 480}, 32, 32, {22, 15}}, Case{{720, 480}, 15, 12, {48, 40}},
                         Case{{100, 50}, 15, 12, {6, 4}}, Case{{10, 10}, 32, 32, {0, 0}}}) {
        const std::vector<QRect> cells = GridCellRects(c.client, c.columns, c.rows);
        ASSERT_EQ(cells.size(), std::size_t(c.columns * c.rows));
        const QRect last = cells.back();
        EXPECT_EQ(last.size(), c.cell) << c.client.width();
        EXPECT_EQ(last.topLeft(), QPoint((c.columns - 1) * c.cell.width(), (c.rows - 1) * c.cell.height()));
        EXPECT_EQ(cells[std::size_t(c.columns + 1)].topLeft(), QPoint(c.cell.width(), c.cell.height()));
    }

    // 100 x 50 over 15 x 12: cells end at x 90 and y 48.
    const std::vector<QRect> cells = GridCellRects({100, 50}, 15, 12);
    struct Hit {
        QPoint p;
        int cell;
    };
    for (const Hit h : {Hit{{0, 0}, 0}, Hit{{5, 3}, 0}, Hit{{6, 3}, 1}, Hit{{89, 47}, 11 * 15 + 14},
                        Hit{{90, 0}, -1}, Hit{{99, 10}, -1}, Hit{{10, 48}, -1}, Hit{{-1, 5}, -1}})
        EXPECT_EQ(GridHitTest(cells, h.p), h.cell) << h.p.x() << "," << h.p.y();
    // A segment gives the cells it crosses in order, none twice, none outside.
    EXPECT_EQ(GridCellsAlong(cells, {1, 1}, {20, 1}), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(GridCellsAlong(cells, {80, 1}, {99, 1}), (std::vector<int>{13, 14}));
    EXPECT_TRUE(GridCellsAlong(cells, {95, 1}, {99, 49}).empty());
}

TEST(RegionGridOverlay, CheckerboardOfOrangeAndKey)
{
    const QImage& hatch = ControlBitmap(188);
    ASSERT_EQ(hatch.size(), QSize(50, 50));
    EXPECT_EQ(hatch.pixel(0, 0), 0xFFFF8040u);
    EXPECT_EQ(hatch.pixel(1, 1), 0xFFFF8040u);
    EXPECT_EQ(hatch.pixel(2, 0), kTransparentKey);
    EXPECT_EQ(hatch.pixel(0, 2), kTransparentKey);
    EXPECT_EQ(hatch.pixel(2, 2), 0xFFFF8040u);
    EXPECT_EQ(hatch.pixel(49, 49), 0xFFFF8040u);
}

struct PrivacyGrid : ::testing::Test {
    MosaicRegions mosaic;
    CHXPrivateRgn grid;
    void SetUp() override
    {
        grid.resize(704, 480);
        grid.SetMasks(&mosaic.rows[2 * 32]);  // camera 2
        grid.SetCamera(2);
        ShowNow(grid);
    }
};

TEST_F(PrivacyGrid, MouseScriptGivesExactMasks)
{
    // Left drag along row 3 from column 1 to column 6, quickly: every cell
    // passed over is set.
    QTest::mousePress(&grid, Qt::LeftButton, {}, At(grid, 3, 1));
    EXPECT_EQ(mosaic, MosaicRegions{});  // nothing on the button going down
    QTest::mouseMove(&grid, At(grid, 3, 6));
    // Then down column 6 to row 5, released there.
    QTest::mouseMove(&grid, At(grid, 5, 6));
    QTest::mouseRelease(&grid, Qt::LeftButton, {}, At(grid, 5, 6));

    MosaicRegions want;
    want.rows[2 * 32 + 3] = 0b1111110u;
    want.rows[2 * 32 + 4] = 1u << 6;
    want.rows[2 * 32 + 5] = 1u << 6;
    EXPECT_EQ(mosaic, want);

    // Right drag back along row 3 from column 5 to column 2 clears them.
    QTest::mousePress(&grid, Qt::RightButton, {}, At(grid, 3, 5));
    QTest::mouseMove(&grid, At(grid, 3, 2));
    QTest::mouseRelease(&grid, Qt::RightButton, {}, At(grid, 3, 2));
    want.rows[2 * 32 + 3] = (1u << 1) | (1u << 6);
    EXPECT_EQ(mosaic, want);

    // Clicks without movement: left sets, right clears, both on release.
    QTest::mouseClick(&grid, Qt::LeftButton, {}, At(grid, 31, 31));
    QTest::mouseClick(&grid, Qt::LeftButton, {}, At(grid, 0, 0));
    QTest::mouseClick(&grid, Qt::RightButton, {}, At(grid, 3, 1));
    want.rows[2 * 32 + 31] = 1u << 31;
    want.rows[2 * 32 + 0] = 1u;
    want.rows[2 * 32 + 3] = 1u << 6;
    EXPECT_EQ(mosaic, want);

    // The leftovers (704 = 32 x 22, 480 = 32 x 15) change nothing.
    grid.resize(710, 485);
    QCoreApplication::processEvents();
    QTest::mouseClick(&grid, Qt::LeftButton, {}, QPoint(706, 10));
    QTest::mouseClick(&grid, Qt::LeftButton, {}, QPoint(10, 482));
    EXPECT_EQ(mosaic, want);

    // Another camera's rows: the grid now edits those.
    grid.SetMasks(&mosaic.rows[5 * 32]);
    QTest::mouseClick(&grid, Qt::LeftButton, {}, At(grid, 0, 2));
    want.rows[5 * 32] = 1u << 2;
    EXPECT_EQ(mosaic, want);

    // Without rows the grid edits nothing.
    grid.SetMasks(nullptr);
    QTest::mouseClick(&grid, Qt::LeftButton, {}, At(grid, 1, 1));
    grid.SelectAll();
    EXPECT_EQ(mosaic, want);
}

TEST_F(PrivacyGrid, OnlyChangedCellsRepaint)
{
    PaintLog log(grid);
    QTest::mouseClick(&grid, Qt::LeftButton, {}, At(grid, 4, 7));
    QCoreApplication::processEvents();
    EXPECT_EQ(log.painted, QRegion(grid.CellRects()[4 * 32 + 7]));

    // Selecting it again, or clearing a clear cell, paints nothing.
    log.clear();
    QTest::mouseClick(&grid, Qt::LeftButton, {}, At(grid, 4, 7));
    QTest::mouseClick(&grid, Qt::RightButton, {}, At(grid, 9, 9));
    QTest::mousePress(&grid, Qt::LeftButton, {}, At(grid, 4, 7));
    QTest::mouseMove(&grid, At(grid, 4, 7) + QPoint(3, 2));
    QTest::mouseRelease(&grid, Qt::LeftButton, {}, At(grid, 4, 7));
    QCoreApplication::processEvents();
    EXPECT_EQ(log.events, 0);

    // A drag over a set cell repaints only the cells it changes.
    log.clear();
    QTest::mousePress(&grid, Qt::LeftButton, {}, At(grid, 4, 6));
    QTest::mouseMove(&grid, At(grid, 4, 8));
    QTest::mouseRelease(&grid, Qt::LeftButton, {}, At(grid, 4, 8));
    QCoreApplication::processEvents();
    EXPECT_EQ(log.painted, QRegion(grid.CellRects()[4 * 32 + 6]) + QRegion(grid.CellRects()[4 * 32 + 8]));
}

// A decoder whose picture is red (as BGR bytes) in its top half and blue in
// its bottom half, to see the picture's orientation and colour order.
class TwoToneDecoder final : public IPaneDecoder {
public:
    bool Decode(int width, int height, const std::uint8_t*, std::size_t) override
    {
        m_picture.assign(std::size_t(width) * std::size_t(height) * 3, 0);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                std::uint8_t* px = &m_picture[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3];
                (y < height / 2 ? px[2] : px[0]) = 200;
            }
        }
        return true;
    }
    const std::uint8_t* GetPicture(bool, int, bool) override { return m_picture.empty() ? nullptr : m_picture.data(); }
    void Close() override { m_picture.clear(); }
    int GetBrightness() const override { return 0; }
    int GetContrast() const override { return 0; }
    void SetBrightness(int) override {}
    void SetContrast(int) override {}

private:
    std::vector<std::uint8_t> m_picture;
};

TEST_F(PrivacyGrid, DrawsThePanePictureOrBlackUnderTheOverlay)
{
    test::FakeHost host;
    PaneEngine camera2(2, host, std::make_unique<TwoToneDecoder>());
    camera2.SetClientSize({160, 120});
    CPanePictureSource panes({nullptr, nullptr, &camera2});
    grid.SetPictureSource(&panes);
    mosaic.rows[2 * 32 + 0] = 1u;         // top-left cell
    mosaic.rows[2 * 32 + 31] = 1u << 31;  // bottom-right cell

    const QRect topLeft = grid.CellRects()[0];
    const QRect bottomRight = grid.CellRects()[31 * 32 + 31];
    const QRect plainTop = grid.CellRects()[5];
    const QRect plainBottom = grid.CellRects()[30 * 32 + 5];
    const QRgb orange = 0xFFFF8040, black = 0xFF000000, red = 0xFFC80000, blue = 0xFF0000C8;

    struct Case {
        const char* what;
        QRgb top, bottom;  // the picture under unselected cells
    };
    auto check = [&](const Case& c) {
        for (const QImage& shown : {grid.Render(), grid.grab().toImage().convertToFormat(QImage::Format_RGB32)}) {
            EXPECT_EQ(shown.pixel(plainTop.center()), c.top) << c.what;
            EXPECT_EQ(shown.pixel(plainBottom.center()), c.bottom) << c.what;
            // Selected cells: orange squares from their corner, the picture
            // between them.
            EXPECT_EQ(shown.pixel(topLeft.topLeft()), orange) << c.what;
            EXPECT_EQ(shown.pixel(topLeft.topLeft() + QPoint(2, 0)), c.top) << c.what;
            EXPECT_EQ(shown.pixel(topLeft.topLeft() + QPoint(2, 2)), orange) << c.what;
            EXPECT_EQ(shown.pixel(bottomRight.topLeft() + QPoint(1, 1)), orange) << c.what;
            EXPECT_EQ(shown.pixel(bottomRight.topLeft() + QPoint(0, 3)), c.bottom) << c.what;
        }
    };

    check({"idle pane", black, black});
    const std::uint8_t data[4] = {0, 0, 0, 1};
    camera2.ShowFrame(data, test::Frame(2, 64, 48));
    check({"picture", red, blue});
    // A camera without a pane, and a pane without a source: black.
    grid.SetCamera(7);
    check({"no pane", black, black});
    grid.SetCamera(2);
    camera2.Reset();
    check({"reset pane", black, black});
}

TEST(PaneEngineCopy, CopiesThePictureOnlyBetweenPasses)
{
    // The render thread mosaics the buffer in place while it draws; the copy
    // waits for the pass (run under TSan to see the difference).
    test::FakeHost host;
    host.settings.mosaicPcSetting = 1;
    for (std::uint32_t& row : host.settings.mosaic.rows)
        row = 0x0F0F0F0F;
    test::FakeDecoder::Shared shared;
    PaneEngine pane(0, host, std::make_unique<test::FakeDecoder>(shared));
    pane.SetClientSize({160, 120});
    EXPECT_TRUE(pane.CopyPicture().isNull());  // idle
    pane.Start({});
    const std::uint8_t data[4] = {0, 0, 0, 1};
    int copies = 0;
    for (int i = 0; i < 200; ++i) {
        // Large enough for the mosaic to pixelate (cells of 10 x 7 pixels).
        pane.ShowFrame(data, test::Frame(2, 320, 240));
        const QImage copy = pane.CopyPicture();
        ASSERT_EQ(copy.size(), QSize(320, 240));
        copies += copy.isNull() ? 0 : 1;
    }
    pane.Stop();
    EXPECT_EQ(copies, 200);
}

TEST(MotionGrid, SelectAllSetsAllSixteenBitsAndMouseEditsFifteenColumns)
{
    std::array<std::uint16_t, 12> rows{};
    CHXMotionRgn grid;
    grid.resize(720, 480);
    grid.SetMasks(rows.data());
    ShowNow(grid);
    EXPECT_EQ(grid.CellRects()[0].size(), QSize(48, 40));

    PaintLog log(grid);
    grid.SelectAll();
    QCoreApplication::processEvents();
    for (std::uint16_t r : rows)
        EXPECT_EQ(r, 0xFFFF);
    EXPECT_EQ(log.painted, QRegion(grid.rect()));  // the whole grid

    // Clearing the last column by a right drag leaves bit 15 alone.
    QTest::mousePress(&grid, Qt::RightButton, {}, At(grid, 0, 14));
    QTest::mouseMove(&grid, At(grid, 11, 14));
    QTest::mouseRelease(&grid, Qt::RightButton, {}, At(grid, 11, 14));
    for (std::uint16_t r : rows)
        EXPECT_EQ(r, 0xBFFF);

    grid.ClearAll();
    for (std::uint16_t r : rows)
        EXPECT_EQ(r, 0);
    // A diagonal left drag from the top-left to the bottom-right corner.
    // (QTest takes the point 0,0 for the widget's centre.)
    QTest::mousePress(&grid, Qt::LeftButton, {}, QPoint(1, 1));
    QTest::mouseMove(&grid, QPoint(719, 479));
    QTest::mouseRelease(&grid, Qt::LeftButton, {}, QPoint(719, 479));
    const std::vector<int> along = GridCellsAlong(grid.CellRects(), {1, 1}, {719, 479});
    std::array<std::uint16_t, 12> want{};
    for (int cell : along)
        want[std::size_t(cell / 15)] = std::uint16_t(want[std::size_t(cell / 15)] | (1u << (cell % 15)));
    EXPECT_EQ(rows, want);
    EXPECT_EQ(rows[0] & 1u, 1u);
    EXPECT_EQ(rows[11] & (1u << 14), 1u << 14);
    for (std::uint16_t r : rows)
        EXPECT_NE(r, 0);  // no row stepped over
}

}  // namespace
