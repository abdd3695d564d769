// One print job for every printed form of the player: a document is a name,
// a page count and the routine that draws one page; the job runs the pages
// onto a paged device (a printer, or a PDF writer) and says how it ended.
// The preview window draws the same pages with the same routine.
#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <functional>

class QPagedPaintDevice;
class QPainter;

namespace tl {

struct PrintDocument {
    QString name;  // the job's name, and the PDF file's title
    int pageCount = 1;
    // Draws page `page` (0-based) onto a device whose target.width() x
    // target.height() device units show the whole sheet.
    std::function<void(QPainter& painter, int page, QSize target)> drawPage;
};

struct PrintResult {
    bool ok = false;
    QString error;  // what failed, for the log (the user sees PRINTERROR)
};

// Makes a device A4 portrait without margins, so that its paint area is the
// whole sheet.
void SetA4Portrait(QPagedPaintDevice& device);

// Draws every page of `document` onto `device`, each at the device's size.
// `abort` (when given) is called when a page fails after the job started, so
// that a printer drops the job instead of printing half of it.
PrintResult PrintPages(QPagedPaintDevice& device, const PrintDocument& document,
                       const std::function<void()>& abort = {});

// The document as the bytes of a PDF file: A4 portrait at `resolution` dots
// per inch, titled with the document's name.
PrintResult PrintToPdf(const PrintDocument& document, QByteArray* pdf, int resolution = 600);

}  // namespace tl
