/*
 * The mosaic functions form one chain: a set bit in a channel's rows selects a grid cell,
 * MosaicCell turns it into a rectangle, and PixelateBuffer or PixelateRect clips that and fills
 * the blocks forEachCell cuts from it. Both picture kinds share the clipping and the cutting, so
 * they get the same blocks. The grade and text helpers stand apart from this and from each other.
 */
#include "player/core/DrawHelpers.h"

#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tl {

QString GetGradeLetter(int grade)
{
    switch (grade) {
    case 5: return QStringLiteral("A");
    case 4: return QStringLiteral("B");
    case 3: return QStringLiteral("C");
    case 2: return QStringLiteral("D");
    default: return QStringLiteral("E");
    }
}

// The first bound reached wins, so the bounds must fall from a to d. With the defaults 80 gives B
// and 79 gives C.
QString GetGradeLetterFromScore(int score, const JudgementBounds& bounds)
{
    if (score >= bounds.a)
        return QStringLiteral("A");
    if (score >= bounds.b)
        return QStringLiteral("B");
    if (score >= bounds.c)
        return QStringLiteral("C");
    if (score >= bounds.d)
        return QStringLiteral("D");
    return QStringLiteral("E");
}

std::array<QPoint, 8> GradeGraphPoints(int centreY, const std::array<int, 8>& grades)
{
    // Radians, starting at three quarters of a turn: y grows downwards on the screen, so a sine of
    // -1 points up and growing angles run clockwise.
    static constexpr double kAngles[8] = {4.712385, -0.7853975, 0.0, 0.7853975,
                                          1.570795, 2.3561925, 3.14159, 3.9269875};
    std::array<QPoint, 8> points;
    for (int k = 0; k < 8; ++k) {
        // Multiplying before dividing keeps the radius exact: grade 3 gives 330 / 5 = 66, which
        // puts the third corner at (267, centreY).
        const int r = grades[std::size_t(k)] * 110 / 5;
        points[std::size_t(k)] = QPoint(int(201.0 + r * std::cos(kAngles[k])),
                                        int(centreY + r * std::sin(kAngles[k])));
    }
    return points;
}

void DrawGradeGraph(QPainter& painter, int centreY, const std::array<int, 8>& grades, const QPen* pen)
{
    painter.save();
    if (pen)
        painter.setPen(*pen);
    // Without this the polygon would be filled with whatever brush the caller had set; save and
    // restore give the caller its pen and brush back.
    painter.setBrush(Qt::NoBrush);
    const auto points = GradeGraphPoints(centreY, grades);
    painter.drawPolygon(QPolygon(QList<QPoint>(points.begin(), points.end())));
    painter.restore();
}

namespace {

// Spans of the 2 x 2 (or 3 x 3) cells along one side of n pixels: cell k
// starts at k x (n / 2); the last one reaches n.
template <typename Fill>
void forEachCell(int width, int height, Fill fill)
{
    // A rectangle too thin for blocks is one block: covered all the same.
    if (width < 2 || height < 2) {
        fill(0, 0, width, height);
        return;
    }
    // A 7 x 3 rectangle gives cw 3 and ch 1, so 2 columns and 3 rows; the second column starts at
    // 3 and is 4 wide to reach 7. The thin case above has to return first, as a side of 1 would
    // make the divisor zero.
    const int cw = width / 2;
    const int ch = height / 2;
    const int columns = width / cw;
    const int rows = height / ch;
    for (int j = 0; j < rows; ++j) {
        const int y0 = j * ch;
        const int y1 = (j == rows - 1) ? height : y0 + ch;
        for (int i = 0; i < columns; ++i) {
            const int x0 = i * cw;
            const int x1 = (i == columns - 1) ? width : x0 + cw;
            fill(x0, y0, x1 - x0, y1 - y0);
        }
    }
}

// Cuts a rectangle to the picture, giving an empty one when nothing is left. With x -10 and width
// 30 the result starts at 0 and is 20 wide.
QRect clipped(int x, int y, int width, int height, int pictureWidth, int pictureHeight)
{
    if (width <= 0 || height <= 0 || pictureWidth <= 0 || pictureHeight <= 0)
        return {};
    // 64-bit sums: outside values may be anything.
    const long long left = std::max<long long>(x, 0);
    const long long top = std::max<long long>(y, 0);
    const long long right = std::min<long long>((long long)x + width, pictureWidth);
    const long long bottom = std::min<long long>((long long)y + height, pictureHeight);
    if (right - left < 1 || bottom - top < 1)
        return {};
    return QRect(int(left), int(top), int(right - left), int(bottom - top));
}

}  // namespace

void PixelateBuffer(std::uint8_t* buffer, int rowPixels, int pictureHeight, int x, int y, int width, int height)
{
    if (!buffer)
        return;
    const QRect r = clipped(x, y, width, height, rowPixels, pictureHeight);
    if (r.isEmpty())
        return;
    const std::size_t stride = std::size_t(rowPixels) * 3;
    // Cell positions are relative to the clipped rectangle, hence the added r.left() and r.top().
    // The cells do not overlap, so each takes its colour from a pixel no other cell has painted,
    // and repeating the same rectangle changes nothing.
    forEachCell(r.width(), r.height(), [&](int cx, int cy, int cw, int ch) {
        std::uint8_t* cell = buffer + std::size_t(r.top() + cy) * stride + std::size_t(r.left() + cx) * 3;
        const std::uint8_t b = cell[0], g = cell[1], red = cell[2];
        for (int row = 0; row < ch; ++row) {
            std::uint8_t* p = cell + std::size_t(row) * stride;
            for (int col = 0; col < cw; ++col, p += 3) {
                p[0] = b;
                p[1] = g;
                p[2] = red;
            }
        }
    });
}

void PixelateRect(QImage& image, int x, int y, int width, int height)
{
    const QRect r = clipped(x, y, width, height, image.width(), image.height());
    if (r.isEmpty())
        return;
    // PixelateBuffer knows no row padding, so the direct path needs rows of exactly three bytes a
    // pixel. A row of 101 pixels takes 303 bytes and is normally padded to 304, which sends the
    // picture to the painter below.
    if (image.format() == QImage::Format_BGR888 && image.bytesPerLine() == image.width() * 3) {
        PixelateBuffer(image.bits(), image.width(), image.height(), x, y, width, height);
        return;
    }
    QPainter painter(&image);
    // Source mode replaces the pixels, alpha included; blending a translucent colour would let the
    // covered picture show through.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    forEachCell(r.width(), r.height(), [&](int cx, int cy, int cw, int ch) {
        const QColor colour = image.pixelColor(r.left() + cx, r.top() + cy);
        painter.fillRect(r.left() + cx, r.top() + cy, cw, ch, colour);
    });
}

QRect MosaicCell(int column, int row, int width, int height)
{
    if (column < 0 || column > 31 || row < 0 || row > 31 || width <= 0 || height <= 0)
        return {};
    // Both edges use the same formula, multiplied before dividing, so rounding leaves no gap. At
    // width 720 column 0 spans 0 to 22, column 1 spans 22 to 45, and column 31 ends at 720.
    const int x0 = column * width / 32;
    const int x1 = (column + 1) * width / 32;
    const int y0 = row * height / 32;
    const int y1 = (row + 1) * height / 32;
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

// Bit c of a row stands for column c, counted from the left, so a row value of 5 covers columns 0
// and 2. The width also serves as the row length, so the rows must be unpadded. Null rows, as
// MosaicRowsOf returns for a bad channel, leave the picture as it is.
void ApplyMosaicToBuffer(std::uint8_t* buffer, int width, int height, const std::uint32_t* rows32)
{
    if (!buffer || !rows32 || width <= 0 || height <= 0)
        return;
    for (int r = 0; r < 32; ++r) {
        const std::uint32_t bits = rows32[r];
        for (int c = 0; bits && c < 32; ++c) {
            if (bits & (1u << c)) {
                const QRect cell = MosaicCell(c, r, width, height);
                PixelateBuffer(buffer, width, height, cell.x(), cell.y(), cell.width(), cell.height());
            }
        }
    }
}

void ApplyMosaicToImage(QImage& image, const std::uint32_t* rows32)
{
    if (!rows32 || image.isNull())
        return;
    for (int r = 0; r < 32; ++r) {
        for (int c = 0; c < 32; ++c) {
            if (rows32[r] & (1u << c)) {
                const QRect cell = MosaicCell(c, r, image.width(), image.height());
                PixelateRect(image, cell.x(), cell.y(), cell.width(), cell.height());
            }
        }
    }
}

const std::uint32_t* MosaicRowsOf(const MosaicRegions& mask, int channel)
{
    if (channel < 0 || channel >= MosaicRegions::kChannels)
        return nullptr;
    // The result points into the mask and is valid only as long as the mask is.
    return mask.rows + std::size_t(channel) * MosaicRegions::kRows;
}

int WideToUtf8(std::u16string_view text, std::string& out)
{
    out.clear();
    const QByteArray utf8 = QString::fromUtf16(text.data(), qsizetype(text.size())).toUtf8();
    out.assign(utf8.constData(), std::size_t(utf8.size()));
    // An empty text therefore returns 1, and a single é, two bytes in UTF-8, returns 3.
    return int(out.size()) + 1;  // the terminator std::string keeps after the text
}

QString FixedTextToString(const std::uint8_t* field24)
{
    if (!field24)
        return {};
    char16_t units[12];
    int n = 0;
    for (; n < 12; ++n) {
        // Built from single bytes, so the field needs no alignment and the host's byte order does
        // not matter: 0x41, 0x00 gives U+0041.
        const char16_t u = char16_t(field24[2 * n] | (field24[2 * n + 1] << 8));
        if (u == 0)
            break;
        units[n] = u;
    }
    // The length is passed because a field with all 12 units used has no terminator.
    return QString::fromUtf16(units, n);
}

}  // namespace tl
