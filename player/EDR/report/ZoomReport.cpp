/*
 * Lays out the zoom-graph page as a ReportDrawing and hands it to RenderReportDrawing. The hourly
 * rates come from an EDAJudgement of the result, while small helpers turn counts, seconds and
 * metres into text. The record count doubles as the drive's length in seconds, both for the
 * driving time and for the percentages. BuildZoomReport takes the time as a parameter and paints
 * nothing; DrawZoomReport reads the clock and builds the fonts anew at each call.
 */
#include "player/EDR/report/ZoomReport.h"

#include "common/LangText.h"
#include "player/EDR/AnalysisTexts.h"
#include "player/EDR/EDAJudgement.h"
#include "player/EDR/report/DailyReport.h"
#include "player/core/TimeHelpers.h"

namespace tl {
namespace {

constexpr double kMile = 0.621371192237334;

QString RateText(int count, float rate)
{
    return QString::asprintf("%d ( %.02f/Hour )", count, double(rate));
}

// The seconds and their whole percentage of the drive (unsigned, truncated).
QString DurationText(int seconds, int records)
{
    const std::uint32_t total = std::uint32_t(records);
    // A drive without records gives 0 instead of dividing by zero; otherwise the fraction is
    // dropped: 125 seconds of 600 records give 12500 / 600 = 20.
    const std::uint32_t pct = total == 0 ? 0 : std::uint32_t(seconds) * 100u / total;
    return QString::asprintf("%s ( %.0f%% )", FormatSecondsText(seconds).toUtf8().constData(), double(pct));
}

}  // namespace

QString ZoomReportDistance(int metres, int useMile)
{
    // The float constant is slightly above 0.001 once widened, which settles roundings near the
    // halfway point: 12345 m become about 12.3450006 and print as "12.35 km".
    const double km = double(std::uint32_t(metres)) * double(0.001f);
    if (useMile == 1)
        return QString::asprintf("%.02f Mile", km * kMile);
    return QString::asprintf("%.02f km", km);
}

ReportDrawing BuildZoomReport(const EDAResult& result, const QImage& capture, const EDRSettings& settings,
                              int useMile, const SYSTEMTIME& now)
{
    using F = ReportFontId;
    using A = ReportAlign;
    ReportDrawing d;
    // A new drawing starts out blank, and the renderer skips a blank one whole.
    d.blank = false;
    d.picture = capture;
    d.pictureRect = QRect(20, 100, 860, 500);
    auto& t = d.texts;
    if (result.recordCount != 0) {
        // Evaluate needs a result it can write to and the caller's is const, so a copy is judged.
        EDAResult copy = result;
        EDAJudgement j;
        j.Evaluate(copy, settings);
        // Names start at the column's left edge and values end at its right edge, so figures of
        // different length line up on the right.
        const auto left = [&t](int y, const QString& name, const QString& value) {
            t.push_back({20, y, name, F::F22, A::Left});
            t.push_back({400, y, value, F::F22, A::Right});
        };
        const auto right = [&t](int y, const QString& name, const QString& value) {
            t.push_back({470, y, name, F::F22, A::Left});
            t.push_back({850, y, value, F::F22, A::Right});
        };
        const QString overSpeed = GetLangText(u"GUI", u"OVERSPEED", QStringLiteral("OVERSPEED"));
        const QString overEco = GetLangText(u"GUI", u"OVERECOSPEED", QStringLiteral("OVERECOSPEED"));
        const QString overRpm = GetLangText(u"GUI", u"OVERRPM", QStringLiteral("OVERRPM"));
        const int n = copy.recordCount;
        left(610, GetLangText(u"GUI", u"VEHICLEID", QStringLiteral("VEHICLEID")),
             copy.driverSlots[0].driverIdText().left(kEDAKeptIdUnits));
        left(640, GetLangText(u"GUI", u"DRIVEPERIOD", QStringLiteral("DRIVEPERIOD")), FormatSecondsText(n));
        // Over-limit figures take two rows under the same label: count and hourly rate here, then
        // duration and share of the drive 30 units lower.
        right(640, overSpeed, RateText(result.overSpeedCount, j.overSpeedRate));
        left(670, GetLangText(u"GUI", u"DISTANCE", QStringLiteral("DISTANCE")), ZoomReportDistance(copy.distance, useMile));
        right(670, overSpeed, DurationText(copy.overSpeedSeconds, n));
        left(700, GetLangText(u"GUI", u"TOPSPEED", QStringLiteral("TOPSPEED")),
             FormatResultSpeed(copy.topSpeed, useMile));
        right(700, overEco, RateText(result.overEcoCount, j.overEcoRate));
        left(730, GetLangText(u"GUI", u"AVERAGESPEED", QStringLiteral("AVERAGESPEED")),
             FormatResultSpeed(copy.averageSpeed, useMile));
        right(730, overEco, DurationText(copy.overEcoSeconds, n));
        left(760, GetLangText(u"GUI", u"ACCEL", QStringLiteral("ACCEL")), RateText(result.suddenAccelCount, j.accelRate));
        right(760, overRpm, RateText(result.overRpmCount, j.overRpmRate));
        left(790, GetLangText(u"GUI", u"BRAKE", QStringLiteral("BRAKE")), RateText(result.suddenBrakeCount, j.brakeRate));
        right(790, overRpm, DurationText(copy.overRpmSeconds, n));
        left(820, GetLangText(u"GUI", u"SDNSTART", QStringLiteral("SDNSTART")),
             RateText(result.suddenStartCount, j.startRate));
        right(820, GetLangText(u"GUI", u"IDLING", QStringLiteral("IDLING")), RateText(result.idlingCount, j.idlingRate));
        t.push_back({220, 55, copy.vehicleIdText().left(kEDAKeptIdUnits), F::F28, A::Left});
    }
    // This stands outside the record check, so a page without records still carries its time.
    t.push_back({650, 1232,
                 QString::asprintf("%d.%02d.%02d %02d:%02d:%02d", now.wYear, now.wMonth, now.wDay, now.wHour,
                                   now.wMinute, now.wSecond),
                 F::F22, A::Left});
    return d;
}

void DrawZoomReport(QPainter& painter, QSize target, const QImage& form, const EDAResult& result,
                    const QImage& capture, const EDRSettings& settings, int useMile)
{
    const ReportDrawing drawing = BuildZoomReport(result, capture, settings, useMile, ReportTimeNow());
    RenderReportDrawing(painter, target, form, drawing, ReportFonts());
}

QString ZoomReportDocumentName()
{
    return GetLangText(u"GUI", u"EDR", QStringLiteral("EDR"));
}

}  // namespace tl
