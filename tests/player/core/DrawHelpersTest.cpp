// Grade letters and polygon, the mosaic on pictures, UTF-8 and fixed texts.
#include "player/core/DrawHelpers.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tl {
namespace {

TEST(DrawHelpers, GradeLetters)
{
    EXPECT_EQ(GetGradeLetter(5), "A");
    EXPECT_EQ(GetGradeLetter(4), "B");
    EXPECT_EQ(GetGradeLetter(2), "D");
    EXPECT_EQ(GetGradeLetter(1), "E");
    EXPECT_EQ(GetGradeLetter(0), "E");
    const int scores[] = {90, 89, 80, 79, 70, 60, 59};
    const char* want[] = {"A", "B", "B", "C", "C", "D", "E"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(GetGradeLetterFromScore(scores[i]), want[i]) << scores[i];
}

TEST(DrawHelpers, GradeGraphOfAllFivesIsARegularOctagon)
{
    const auto points = GradeGraphPoints(300, {5, 5, 5, 5, 5, 5, 5, 5});
    // Straight above, right, below; the corners are truncated toward zero,
    // so the angles' short pi shows as one pixel.
    EXPECT_EQ(points[0], QPoint(200, 190));
    EXPECT_EQ(points[2], QPoint(311, 300));
    EXPECT_EQ(points[4], QPoint(201, 409));
    for (const QPoint& p : points)
        EXPECT_NEAR(std::hypot(p.x() - 201, p.y() - 300), 110.0, 1.5);
    const auto low = GradeGraphPoints(0, {1, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(low[0], QPoint(200, -21));
    EXPECT_EQ(low[1], QPoint(201, 0));
}

QImage gradient(int w, int h)
{
    QImage image(w, h, QImage::Format_BGR888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelColor(x, y, QColor(x % 256, y % 256, (x * 7 + y * 3) % 256));
    return image;
}

std::vector<std::uint8_t> bytesOf(const QImage& image)
{
    std::vector<std::uint8_t> out;
    for (int y = 0; y < image.height(); ++y)
        out.insert(out.end(), image.constScanLine(y), image.constScanLine(y) + image.width() * 3);
    return out;
}

QRgb px(const std::vector<std::uint8_t>& b, int w, int x, int y)
{
    const std::uint8_t* p = b.data() + (std::size_t(y) * w + x) * 3;
    return qRgb(p[2], p[1], p[0]);
}

TEST(DrawHelpers, PixelateFillsCellsWithTheirTopLeftColour)
{
    const QImage source = gradient(20, 12);
    std::vector<std::uint8_t> b = bytesOf(source);
    PixelateBuffer(b.data(), 20, 12, 2, 3, 10, 6);  // four cells of 5 x 3
    for (int y = 3; y < 9; ++y)
        for (int x = 2; x < 12; ++x)
            EXPECT_EQ(px(b, 20, x, y), source.pixel(x < 7 ? 2 : 7, y < 6 ? 3 : 6)) << x << "," << y;
    EXPECT_EQ(px(b, 20, 12, 3), source.pixel(12, 3));  // outside untouched
    EXPECT_EQ(px(b, 20, 1, 3), source.pixel(1, 3));

    // Odd sides: the last cell reaches the edge (no untouched line).
    b = bytesOf(source);
    PixelateBuffer(b.data(), 20, 12, 0, 0, 5, 5);
    EXPECT_EQ(px(b, 20, 4, 4), source.pixel(2, 2));
    // 3 x 3 makes one-pixel cells.
    b = bytesOf(source);
    PixelateBuffer(b.data(), 20, 12, 0, 0, 3, 3);
    EXPECT_EQ(b, bytesOf(source));
}

TEST(DrawHelpers, ThinRectanglesAreFilledSolid)
{
    // A covered cell under 2 pixels on a side is one block of its top-left
    // colour, never left as it was.
    const QImage source = gradient(20, 12);
    for (const QRect r : {QRect(4, 0, 1, 12), QRect(0, 5, 20, 1), QRect(7, 7, 1, 1)}) {
        SCOPED_TRACE(r.width() * 100 + r.height());
        std::vector<std::uint8_t> b = bytesOf(source);
        PixelateBuffer(b.data(), 20, 12, r.x(), r.y(), r.width(), r.height());
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(px(b, 20, x, y), r.contains(x, y) ? source.pixel(r.topLeft()) : source.pixel(x, y))
                    << x << "," << y;
        QImage image = source.convertToFormat(QImage::Format_RGB32);
        PixelateRect(image, r.x(), r.y(), r.width(), r.height());
        EXPECT_EQ(image.pixel(r.bottomRight()), source.pixel(r.topLeft()));
    }

    // A 40 x 48 picture: the grid's cells are 1 or 2 pixels a side, and a
    // covered one is filled all the same.
    const QImage small = gradient(40, 48);
    std::uint32_t rows[32] = {};
    rows[1] = 1u << 0;
    std::vector<std::uint8_t> b = bytesOf(small);
    ApplyMosaicToBuffer(b.data(), 40, 48, rows);
    EXPECT_EQ(MosaicCell(0, 1, 40, 48), QRect(0, 1, 1, 2));
    ASSERT_NE(small.pixel(0, 2), small.pixel(0, 1));
    EXPECT_EQ(px(b, 40, 0, 2), small.pixel(0, 1));
    EXPECT_EQ(px(b, 40, 0, 3), small.pixel(0, 3));
}

TEST(DrawHelpers, PixelateIsClippedToThePicture)
{
    const QImage source = gradient(16, 16);
    std::vector<std::uint8_t> b = bytesOf(source);
    PixelateBuffer(b.data(), 16, 16, 12, 12, 100, 100);  // 4 x 4 remain
    EXPECT_EQ(px(b, 16, 15, 15), source.pixel(14, 14));
    PixelateBuffer(b.data(), 16, 16, -100, -100, 50, 50);  // nothing inside
    PixelateBuffer(b.data(), 16, 16, 2147483600, 0, 100, 4);
    EXPECT_EQ(px(b, 16, 0, 0), source.pixel(0, 0));
    PixelateBuffer(nullptr, 16, 16, 0, 0, 4, 4);

    QImage image = gradient(16, 16).convertToFormat(QImage::Format_RGB32);
    PixelateRect(image, 12, 12, 10, 10);
    EXPECT_EQ(image.pixel(15, 15), source.pixel(14, 14));
}

TEST(DrawHelpers, MosaicBitCoversExactlyItsCellWithoutSeamsAt720)
{
    const int w = 720, h = 480;
    const QImage source = gradient(w, h);
    // Every cell of a row: together they cover the row without a gap.
    int covered = 0;
    for (int c = 0; c < 32; ++c) {
        const QRect cell = MosaicCell(c, 0, w, h);
        EXPECT_EQ(cell.x(), covered) << c;
        covered = cell.x() + cell.width();
    }
    EXPECT_EQ(covered, w);

    // Bit 5 of row 3: cell x 112..134 (23 wide), y 45..59.
    std::uint32_t rows[32] = {};
    rows[3] = 1u << 5;
    std::vector<std::uint8_t> b = bytesOf(source);
    ApplyMosaicToBuffer(b.data(), w, h, rows);
    const QRect cell = MosaicCell(5, 3, w, h);
    EXPECT_EQ(cell, QRect(112, 45, 23, 15));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!cell.contains(x, y)) {
                ASSERT_EQ(px(b, w, x, y), source.pixel(x, y)) << x << "," << y;
                continue;
            }
            // Each 2 x 2 sub-cell holds its top-left colour: the cell's last
            // column and row are masked too.
            const int sx = x < cell.x() + 11 ? cell.x() : cell.x() + 11;
            const int sy = y < cell.y() + 7 ? cell.y() : cell.y() + 7;
            ASSERT_EQ(px(b, w, x, y), source.pixel(sx, sy)) << x << "," << y;
        }
    }
    // A second pass changes nothing more.
    const auto once = b;
    ApplyMosaicToBuffer(b.data(), w, h, rows);
    EXPECT_EQ(b, once);
}

TEST(DrawHelpers, MosaicRowsExistForCamerasOnly)
{
    MosaicRegions mask;
    mask.rows[7 * 32] = 1;
    EXPECT_EQ(MosaicRowsOf(mask, 7)[0], 1u);
    EXPECT_EQ(MosaicRowsOf(mask, 8), nullptr);
    EXPECT_EQ(MosaicRowsOf(mask, -1), nullptr);
    EXPECT_TRUE(MosaicCell(0, 0, 20, 480).isEmpty());  // columns of no pixel
}

TEST(DrawHelpers, WideToUtf8CountsTheTerminator)
{
    std::string out = "old";
    EXPECT_EQ(WideToUtf8(u"Seoul \uC11C\uC6B8", out), 13);
    EXPECT_EQ(out, "Seoul \xEC\x84\x9C\xEC\x9A\xB8");
    EXPECT_EQ(out.c_str()[12], '\0');
    EXPECT_EQ(WideToUtf8(u"", out), 1);
    EXPECT_TRUE(out.empty());
}

TEST(DrawHelpers, FixedTextEndsAtZeroOrAfterTwelveUnits)
{
    std::uint8_t field[24] = {};
    const char16_t full[] = u"ABCDEFGHIJKL";
    for (int i = 0; i < 12; ++i) {
        field[2 * i] = std::uint8_t(full[i] & 0xFF);
        field[2 * i + 1] = std::uint8_t(full[i] >> 8);
    }
    EXPECT_EQ(FixedTextToString(field), "ABCDEFGHIJKL");
    field[6] = 0;
    field[7] = 0;
    EXPECT_EQ(FixedTextToString(field), "ABC");
    field[0] = 0x58;  // U+C758
    field[1] = 0xC7;
    EXPECT_EQ(FixedTextToString(field), QString::fromUtf16(u"\uC758BC"));
}

}  // namespace
}  // namespace tl
