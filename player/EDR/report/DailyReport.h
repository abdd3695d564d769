// The daily report: one portrait page of a loaded drive (period, vehicle,
// distance, driving time), the judgement of every criterion with its value,
// points, grade and count, the safety, economy and total scores, the speed
// and RPM chart of the whole drive with the drivers' bands, and the two
// grade polygons, over the report form (skin picture 52). The form holds
// only lines and boxes; its labels come from the language file and are part
// of the drawing.
//
// The chart is drawn from a snapshot of the database taken with the result
// (TakeDailyChart), never from the live database, so a load that refills it
// meanwhile cannot make the page read past its records. Plain values, no
// thread of their own.
#pragma once

#include "common/SystemTime.h"
#include "player/EDR/EDAJudgement.h"
#include "player/EDR/EDAResult.h"
#include "player/EDR/EDRSettings.h"
#include "player/EDR/report/ReportDraw.h"
#include "player/export/print/PrintJob.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace tl {

class CEDADatabase;

// A report drawn from fewer records draws nothing.
inline constexpr int kDailyReportMinRecords = 10;

// What the chart reads of one record.
struct DailyChartSample {
    std::uint32_t time = 0;  // local seconds
    std::uint16_t gpsSpeed = 0;
    std::uint16_t pulseSpeed = 0;
    std::uint16_t rpm = 0;
    std::uint8_t gpsFix = 0;
    std::uint8_t checkGroup = 0;
};

struct DailyChartDriver {
    QString id;  // the first 12 units
    SYSTEMTIME firstTime;
    SYSTEMTIME lastTime;
};

// The database as the chart draws it.
struct DailyChartData {
    int hoursSpanned = 24;
    SYSTEMTIME firstTime;
    std::vector<DailyChartSample> samples;  // the result's records (never more than were loaded)
    std::vector<DailyChartDriver> drivers;  // the result's drivers
};

// The chart's part of a database, as it is now.
DailyChartData TakeDailyChart(const CEDADatabase& db);

// What the report draws besides the figures.
struct DailyReportOptions {
    int useMile = 0;       // 1: miles
    int speedDisplay = 1;  // non-zero: GPS speed
    SYSTEMTIME now;        // the printing time written at the bottom
};

// The page's labels (the language file's texts).
struct DailyReportLabels {
    QString title, period, vehicle, distance, drivingTime, driver, remarks;
    QString item, value, points, grade, count;
    QString safety, economy, total;
    std::array<QString, 19> rows;  // the table's rows, top to bottom
    QString speed, rpm, overSpeed, overRpm, time;  // the chart's captions
    static DailyReportLabels Load();
};

// The distance text: metres times the single-precision 0.001 (12345 m give
// "12.35 Km "), or in miles.
QString DailyReportDistance(int metres, int useMile);

// The judgement the page shows: `result` gets its three scores.
EDAJudgement JudgeForReport(EDAResult& result, const EDRSettings& settings);

// The eight grades of the safety (or economy) polygon in drawing order; a
// criterion of weight 0 counts as grade 5.
std::array<int, 8> SafetyPolygonGrades(const EDAJudgement& j, const EDRSettings& s);
std::array<int, 8> EconomyPolygonGrades(const EDAJudgement& j, const EDRSettings& s);

// The whole page. `chart` null: no chart (no result handed in yet).
ReportDrawing BuildDailyReport(EDAResult result, const DailyChartData* chart, const EDRSettings& settings,
                               const DailyReportOptions& options, const DailyReportLabels& labels);

// The chart alone, in the rectangle (20, 220, 880, 600).
void BuildDailyChart(ReportDrawing& drawing, const DailyChartData& chart, const EDRSettings& settings,
                     const DailyReportOptions& options, const DailyReportLabels& labels);

// The local time now, as the reports write it.
SYSTEMTIME ReportTimeNow();

// Draws the daily report onto a target showing the whole page (a report
// window, a printer): the labels of the loaded language, the time now.
void DrawDailyReport(QPainter& painter, QSize target, const QImage& form, const EDAResult& result,
                     const DailyChartData* chart, const EDRSettings& settings, int useMile, int speedDisplay);

// The printed document's name (the language's EDA text).
QString DailyReportDocumentName();

}  // namespace tl
