// Small drawing and conversion helpers shared by the video panes, the frame
// overlays, the exports and the driving reports: grade letters and the grade
// polygon, the privacy mosaic on a picture, UTF-8 texts for the exports and
// the fixed text fields of the driving log. They keep no state.
#pragma once

#include "player/core/MosaicRegions.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class QImage;
class QPainter;
class QPen;

namespace tl {

// "A" for 5, "B" for 4, "C" for 3, "D" for 2, "E" for every other grade.
QString GetGradeLetter(int grade);

// The total-score bounds of the judgement settings.
struct JudgementBounds {
    int a = 90;
    int b = 80;
    int c = 70;
    int d = 60;
};
QString GetGradeLetterFromScore(int score, const JudgementBounds& bounds = {});

// The eight corners of the grade polygon around (201, centreY): radius
// grade x 22 pixels, the first straight up, then clockwise by 45 degrees.
std::array<QPoint, 8> GradeGraphPoints(int centreY, const std::array<int, 8>& grades);
// Draws the closed polygon with the painter's pen, or with `pen` when given.
void DrawGradeGraph(QPainter& painter, int centreY, const std::array<int, 8>& grades, const QPen* pen = nullptr);

// Mosaics a rectangle of a 24-bit picture (3 bytes a pixel, rows of
// rowPixels pixels with no padding, pictureHeight rows): the rectangle is cut
// into 2 x 2 cells (3 when a side is 3 pixels) and each cell takes the colour
// of its top-left pixel. The last cell of a row or column reaches the
// rectangle's edge, so an odd side leaves no untouched line. The rectangle is
// clipped to the picture; with a side under 2 pixels it is one block, filled
// with the colour of its top-left pixel (a covered cell is never left bare).
void PixelateBuffer(std::uint8_t* buffer, int rowPixels, int pictureHeight, int x, int y, int width, int height);
// The same cells on a picture of any format (clipped to it).
void PixelateRect(QImage& image, int x, int y, int width, int height);

// Cell (column, row) of the 32 x 32 privacy grid over a width x height
// picture. Each cell starts at (c x width / 32, r x height / 32) and reaches
// the next cell's start, so the cells cover the picture without seams.
// On a picture under 32 pixels wide or high some cells are empty.
QRect MosaicCell(int column, int row, int width, int height);
// Pixelates every cell whose bit is set in the 32 rows of one channel.
void ApplyMosaicToBuffer(std::uint8_t* buffer, int width, int height, const std::uint32_t* rows32);
void ApplyMosaicToImage(QImage& image, const std::uint32_t* rows32);
// The 32 rows of `channel` in a mask; nullptr for a channel outside 0..7.
const std::uint32_t* MosaicRowsOf(const MosaicRegions& mask, int channel);

// Converts a UTF-16 text to UTF-8 into `out` (replaced; a zero byte is kept
// after the text) and returns the number of bytes with that terminator.
int WideToUtf8(std::u16string_view text, std::string& out);

// The text of a 24-byte field of up to 12 UTF-16 code units (little-endian),
// ending at the first zero unit or after 12 units.
QString FixedTextToString(const std::uint8_t* field24);

}  // namespace tl
