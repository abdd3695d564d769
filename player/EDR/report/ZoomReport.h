// The zoom-graph report: one portrait page with the report form (skin
// picture 53), the picture of the zoom graph window taken at its PRINT, the
// vehicle id as title, the table of the drive's figures (driving time,
// distance, speeds, sudden events and over-limit runs with their rates per
// hour and durations, idling) and the time of drawing. Plain values.
#pragma once

#include "common/SystemTime.h"
#include "player/EDR/EDAResult.h"
#include "player/EDR/EDRSettings.h"
#include "player/EDR/report/ReportDraw.h"

#include <QImage>
#include <QString>

namespace tl {

// The distance of the zoom report: "%.02f km" (or "%.02f Mile") of the
// metres times the single-precision 0.001.
QString ZoomReportDistance(int metres, int useMile);

// The page: the picture always (when there is one) and the time; the title
// and the table only when the result has records.
ReportDrawing BuildZoomReport(const EDAResult& result, const QImage& capture, const EDRSettings& settings,
                              int useMile, const SYSTEMTIME& now);

// Draws the zoom report onto a target showing the whole page.
void DrawZoomReport(QPainter& painter, QSize target, const QImage& form, const EDAResult& result,
                    const QImage& capture, const EDRSettings& settings, int useMile);

// The printed document's name (the language's EDR text).
QString ZoomReportDocumentName();

}  // namespace tl
