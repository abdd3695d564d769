// Drawing helpers the analysis windows share: the fonts, the colours of the
// graph rules, texts placed by a corner as the windows place them, framed
// boxes, strips and curves drawn into a kept picture of the data, and the
// settings with their defaults when a window has none.
#pragma once

#include "player/EDR/DayGraphRules.h"
#include "player/EDR/EDRSettings.h"
#include "player/EDR/ZoomGraphRules.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QRect>
#include <QSize>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

class QPainter;

namespace tl {

class CEDADatabase;
struct DB_DRV_FrameInfo;
struct ViewerSettingsValues;

namespace graphpaint {

// The 13-pixel normal and the 18-pixel bold "MS Shell Dlg" of the shared fonts.
QFont SmallFont();
QFont BoldFont();

QColor ColourOf(DayColour colour);

// A text whose top-left (or, right-aligned, top-right) corner is at (x, y).
void TextAt(QPainter& p, int x, int y, const QString& text);
void TextRightAt(QPainter& p, int x, int y, const QString& text);
// Scale labels, each right-aligned at its point.
void LabelsRightAt(QPainter& p, std::span<const DayLabel> labels);
// Texts of a one-line read-out at y, each from its own x; a text that would
// run into the one before it is moved right, so none covers another.
void DrawReadoutRow(QPainter& p, const std::vector<ReadoutText>& texts, int y);
// The drawn width of a text in a font.
int TextWidth(const QFont& font, const QString& text);

// The day graphs' margins for the scale labels in SmallFont, and where a
// frame of that size places its grid.
DayGraphMargins LabelMargins();
QRect GridRectIn(QSize frame);

// A white box behind texts drawn over the curves (a legend), so they read.
void ClearBehind(QPainter& p, int left, int top, int right, int bottom);

// The speed graphs' band legend at the top left, on white: two colour boxes
// and a caption for each band row (driving or idling; over the economy
// speed or over speed; engine running or over RPM).
void DrawSpeedBandLegend(QPainter& p, const std::array<QString, 3>& captions);
// The band legend's captions in the language loaded now.
std::array<QString, 3> SpeedBandCaptions();
// The G graphs' event legend in the language loaded now.
QString GEventLegendText();

// The records of the analysis result: as many as it counts, of those the
// database holds.
std::span<const DB_DRV_FrameInfo> ResultRecords(const CEDADatabase& db);

// Ticks of one strip row gathered as runs of neighbouring columns of one
// colour, so a day's columns fill a few rectangles instead of a line each.
class StripRuns {
public:
    // Columns x0..x1 in a colour (None adds nothing).
    void add(int x0, int x1, DayColour colour);
    // Fills the runs from top, height rows high.
    void fill(QPainter& p, int top, int height) const;

private:
    struct Run {
        int x0, x1;
        DayColour colour;
    };
    std::vector<Run> m_runs;
};

// Draws curve segments one pixel wide straight into an RGB32 picture. A
// day's curves are thousands of steep segments from one column to the
// next, which a painter sets pixel by pixel far more slowly.
class CurveRaster {
public:
    CurveRaster(QImage& image, QColor colour);
    // From (x - 1, yFrom) to (x, yTo), both ends included: the upper half
    // of the rows in the first column, the rest in the second, as a line
    // one column wide is drawn; clipped to the picture.
    void step(int x, int yFrom, int yTo);

private:
    void run(int x, int y0, int y1);  // rows y0..y1 (y0 <= y1) of column x

    std::uint8_t* m_bits;
    qsizetype m_stride;
    int m_width;
    int m_height;
    std::uint32_t m_colour;
};

// Dotted grid lines (every other pixel from the first) straight into an
// RGB32 picture, clipped to it.
void DottedHLine(QImage& image, int x0, int x1, int y, QColor colour);
void DottedVLine(QImage& image, int x, int y0, int y1, QColor colour);

// What a grid's picture of the data depends on. While none of it changes a
// repaint copies the kept picture and draws only the cursor over it; a load
// bumps the generation.
struct DataPictureKey {
    QSize size;
    int hours = 0;
    SYSTEMTIME firstRecordTime;
    const void* records = nullptr;
    std::size_t count = 0;
    std::uint32_t firstSecond = 0;
    std::uint32_t lastSecond = 0;
    unsigned generation = 0;
    DayGraphScales scales;
    EDASpeedSource source = EDASpeedSource::Gps;
    std::array<EDRCheckGroup, kEDRCheckGroups> groups{};
    int driverCount = 0;
    bool operator==(const DataPictureKey&) const = default;
};

// A box with edges left..right - 1 and top..bottom - 1 outlined in the pen
// and filled white inside.
void FrameBox(QPainter& p, const QPen& pen, int left, int top, int right, int bottom);
// A grid's boxes: the plot over `rows` band rows of 10 pixels at the foot
// of a width x height grid, each a FrameBox.
void FramePlotAndRows(QPainter& p, const QPen& pen, int width, int height, int rows);

// The analysis settings, miles and speed source of the viewer settings, or
// their defaults without them.
const EDRSettings& EdrOf(const ViewerSettingsValues* settings);
int UseMileOf(const ViewerSettingsValues* settings);
EDASpeedSource SpeedSourceOfSettings(const ViewerSettingsValues* settings);

}  // namespace graphpaint
}  // namespace tl
