// The printed event report: one A4 portrait page drawn in millimetres of the
// sheet onto any paint device (a preview page, a printer, a PDF file), and
// the rules it is made of: the picture cells, the camera picture with its
// mask and title, the comment lines cut to the box.
//
// Nothing here needs a display; the preview and the printer both call
// RenderReportPage with the device's size, so the page looks the same on
// screen and on paper.
#pragma once

#include "player/core/MosaicRegions.h"

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>

class QPainter;

namespace tl {

// The sheet: A4 portrait, in millimetres.
inline constexpr double kPaperWidthMm = 210.0;
inline constexpr double kPaperHeightMm = 297.0;
// A camera picture is composed at this size before it is stretched into its cell.
inline constexpr int kReportPictureWidth = 704;
inline constexpr int kReportPictureHeight = 528;
// At most this many printed lines of a comment.
inline constexpr int kReportCommentLines = 7;
// A printed comment line is narrower than this many sizes of its font (80 mm
// of 5 mm text): the title dialog's comment box wraps at this width too.
inline constexpr double kReportCommentEms = 16.0;

// What the report shows, as the title dialog and the main frame hand it over.
struct ReportContent {
    QString title;          // empty: the EVENTREPORT text
    QString comment;        // lines joined by CR LF
    QString secondComment;  // right half of the comment box (no dialog fills it)
    std::uint16_t cameraMask = 1;  // bit i: camera i + 1
    std::array<QImage, 8> pictures;       // each camera's picture; null: none (black cell)
    std::array<QString, 8> cameraTitles;  // written in green over each picture
    QFont overlayFont;                    // the font of those titles (pixels of the 704 x 528 picture)
    bool mosaic = false;                  // apply `mask`
    bool backupMosaic = false;            // apply `backupMask` ...
    bool backupMaskInForce = false;       // ... only while a recording or backup set is open as a file
    MosaicRegions mask;
    MosaicRegions backupMask;
    // A second page with the map and the sensor graph (no dialog asks for it yet).
    bool mapPage = false;
    bool graphPage = false;
    QImage mapPicture;
    QImage graphPicture;
};

// The report's fixed words, from the language file.
struct ReportTexts {
    QString examples;
    QString comment;
    QString department;
    QString name;
    QString eventReport;
    static ReportTexts Load();
};

// 1, or 2 when the map or graph page is asked for.
int ReportPageCount(const ReportContent& content);

// The cell (millimetres of the sheet) of camera picture `index` of `count`:
// one camera 180 x 120 at (15, 93); 2 to 4 cameras 90 x 60 in two columns;
// 5 to 8 cameras 60 x 40 in three columns.
QRectF ReportPictureCell(int index, int count);

// The 704 x 528 picture of one camera as printed: the picture stretched over
// it (black when there is none), the masks' cells mosaicked, the title in
// green at (5, 5).
QImage ComposeReportPicture(const QImage& picture, int camera, const ReportContent& content);

// The longest leading part of `text` that, started at x, ends before `limit`
// (x + width < limit); the whole text when it fits, empty when nothing does.
// A character made of two UTF-16 units is never cut in two.
using TextWidth = std::function<double(const QString&)>;
QString ClipTextToWidth(const QString& text, double x, double limit, const TextWidth& width);

// The printed lines of a comment: split at line ends (CR LF, or LF alone),
// each line cut with ClipTextToWidth between x and limit and its rest carried
// to the next printed line; at most maxLines lines.
QStringList ReportCommentLines(const QString& text, double x, double limit, const TextWidth& width,
                               int maxLines = kReportCommentLines);

// The printed lines of a comment as the page draws them: the report's font,
// from x 15 to the middle limit ((paper width - 20) / 2).
QStringList ReportPrintedComment(const QString& text);

// The report's fonts: 5 mm normal and 6 mm bold, in the player's Hangul face,
// sized in tenths of a millimetre (the unit the pages are drawn in).
QFont ReportFont(bool bold);

// Draws page 1 (the form) and page 2 (map and graph) onto a device of
// target.width() x target.height() device units that shows the whole sheet.
void RenderReportPage(QPainter& painter, QSize target, const ReportContent& content, const ReportTexts& texts);
void RenderPicturePage(QPainter& painter, QSize target, const ReportContent& content);
// Page `page` (0-based) of the report.
void RenderReport(QPainter& painter, int page, QSize target, const ReportContent& content, const ReportTexts& texts);

}  // namespace tl
