// What a report page of the driving analysis draws, as plain values: the
// texts with their places, fonts and alignment, the lines and frames of the
// chart, filled bands, grade polygons and a picture, all in the page's
// 900 x 1270 units. The daily and zoom-graph reports build such a drawing
// from their figures; RenderReportDrawing puts it onto any painter (a report
// window, a printer, a PDF file) stretched over the target, so the page looks
// the same on screen and on paper.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <vector>

class QPainter;

namespace tl {

inline constexpr int kReportPageWidth = 900;
inline constexpr int kReportPageHeight = 1270;

// The report fonts by their cell height in page units: F13 normal, F20 bold,
// F22 bold, F28 normal, F60 bold; Label (16, normal) writes the form's labels.
enum class ReportFontId { F13, F20, F22, F28, F60, Label };
// Where x is: the text's left end, right end or middle. y is the text's top.
enum class ReportAlign { Left, Right, Centre };
// Chart frames and every fifth grid line; the other grid lines; the speed
// curve and the over-limit marks; the RPM curve.
enum class ReportPen { Grid, FineGrid, Curve, Rpm };

struct ReportText {
    int x = 0;
    int y = 0;
    QString text;
    ReportFontId font = ReportFontId::F22;
    ReportAlign align = ReportAlign::Left;
    bool operator==(const ReportText&) const = default;
};

struct ReportLine {
    QPoint from;
    QPoint to;
    ReportPen pen = ReportPen::Grid;
};

struct ReportFill {
    QRect rect;
    QColor colour;
};

struct ReportDrawing {
    bool blank = true;               // nothing at all is drawn
    std::vector<QRect> frames;       // white, outlined with the grid pen
    std::vector<ReportFill> fills;   // drawn over the frames
    std::vector<ReportLine> lines;   // grid lines, curves and marks
    std::vector<std::array<QPoint, 8>> polygons;  // closed, with the 3-unit red pen
    std::vector<ReportText> texts;   // drawn last, black, transparent
    QImage picture;                  // stretched into pictureRect when not null
    QRect pictureRect;

    // The texts drawn at (x, y), in drawing order.
    std::vector<QString> textsAt(int x, int y) const;
};

// The fonts of the report pages: the Hangul-capable face of the player, each
// sized so that its line fits its cell (the page's units are pixels of the
// page, scaled with it).
class ReportFonts {
public:
    ReportFonts();
    const QFont& font(ReportFontId id) const { return m_fonts[std::size_t(id)]; }

private:
    std::array<QFont, 6> m_fonts;
};

// Draws the form stretched over the page, then the drawing, onto a target of
// target.width() x target.height() device units showing the whole page
// (each axis scaled on its own). A blank drawing draws nothing.
void RenderReportDrawing(QPainter& painter, QSize target, const QImage& form, const ReportDrawing& drawing,
                         const ReportFonts& fonts);

}  // namespace tl
