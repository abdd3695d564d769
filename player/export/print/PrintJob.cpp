/*
 * Runs a document's pages onto a paged Qt device and reports how the run ended. PrintPages opens a
 * painter on the device, lets the document draw its pages in order and closes the painter;
 * PrintToPdf gives it a PDF writer that fills a byte array.
 */
#include "player/export/print/PrintJob.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace tl {

void SetA4Portrait(QPagedPaintDevice& device)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                     QPageLayout::Millimeter, QMarginsF(0, 0, 0, 0)));
}

PrintResult PrintPages(QPagedPaintDevice& device, const PrintDocument& document, const std::function<void()>& abort)
{
    PrintResult result;
    if (document.pageCount < 1 || !document.drawPage) {
        result.error = QStringLiteral("the document has no pages");
        return result;
    }
    QPainter painter;
    if (!painter.begin(&device)) {
        result.error = QStringLiteral("the printer could not start the document");
        return result;
    }
    for (int page = 0; page < document.pageCount; ++page) {
        // begin() has already opened the first sheet, so three pages need two breaks.
        if (page > 0 && !device.newPage()) {
            if (abort)
                abort();
            // The abort comes before end(), which would otherwise complete the half-drawn job.
            painter.end();
            result.error = QStringLiteral("page %1 could not be started").arg(page + 1);
            return result;
        }
        // A drawing routine may change font, pen or mapping; restoring gives the next page the
        // same starting state.
        painter.save();
        document.drawPage(painter, page, QSize(device.width(), device.height()));
        painter.restore();
    }
    if (!painter.end()) {
        result.error = QStringLiteral("the printer could not finish the document");
        return result;
    }
    result.ok = true;
    return result;
}

PrintResult PrintToPdf(const PrintDocument& document, QByteArray* pdf, int resolution)
{
    QBuffer buffer(pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(resolution);
    writer.setTitle(document.name);
    writer.setCreator(QStringLiteral("Tracklens"));
    SetA4Portrait(writer);
    return PrintPages(writer, document);
}

}  // namespace tl
