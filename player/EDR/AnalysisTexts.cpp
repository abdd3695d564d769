/*
 * Turns an analysis result into texts with positions for the result panel and the status line;
 * nothing is drawn here. MakeResultPanelTexts lays out labels and values at fixed places and tags
 * each with its column and whether it is a value. FitResultPanelColumns works on that list
 * afterwards, using the tags and a caller's width function to push columns to the right until long
 * texts no longer run into each other. The Format functions supply the value texts and choose
 * miles when useMile is exactly 1.
 */
#include "player/EDR/AnalysisTexts.h"

#include "common/LangText.h"
#include "common/Text.h"
#include "player/core/TimeHelpers.h"

#include <algorithm>
#include <cstdint>

namespace tl {
namespace {

constexpr double kKmhToMile = 0.621371192237334;

// "%s : %s" of a label and a text.
QString Labelled(const QString& label, const QString& text)
{
    return label + QStringLiteral(" : ") + text;
}

}  // namespace

QString FormatResultPeriod(SYSTEMTIME a, SYSTEMTIME b)
{
    return FormatC("%04d.%02d.%02d %02d:%02d  ~  %04d.%02d.%02d %02d:%02d", a.wYear, a.wMonth, a.wDay, a.wHour,
                   a.wMinute, b.wYear, b.wMonth, b.wDay, b.wHour, b.wMinute);
}

QString FormatResultDistance(int metres, int useMile)
{
    // The metres are read as unsigned. 12500 gives "12.50 km" or "7.77 Mile".
    const double km = double(std::uint32_t(metres)) * 0.001;
    return useMile == 1 ? FormatC("%.02f Mile", km * kKmhToMile) : FormatC("%.02f km", km);
}

QString FormatResultSpeed(int kmh, int useMile)
{
    // 100 gives "62.14 MPH" or "100 km/h"; the factor for kilometres serves for speeds as well.
    return useMile == 1 ? FormatC("%.02f MPH", double(std::uint32_t(kmh)) * kKmhToMile) : FormatC("%d km/h", kmh);
}

QString FormatResultCount(int count, float ratePerHour)
{
    return FormatC("%d ( %.02f/Hour )", count, double(ratePerHour));
}

QString FormatResultShare(int seconds, int recordCount)
{
    // Whole percent, as the judgement counts it.
    const std::uint32_t share =
        recordCount != 0 ? std::uint32_t(std::uint32_t(seconds) * 100u) / std::uint32_t(recordCount) : 0;
    // The share is already cut to a whole number, so its decimals are always 00: 45 seconds in
    // 1000 records give 4500 / 1000, shown as 4.00%. No records give 0 instead of a division by
    // zero.
    return FormatSecondsText(seconds) + FormatC(" ( %.02f%% )", double(share));
}

std::vector<ResultPanelText> MakeResultPanelTexts(const EDAResult& result, const EDRSettings& settings, int useMile)
{
    std::vector<ResultPanelText> out;
    if (result.recordCount == 0)
        return out;
    // Evaluate works on a copy, so the caller's result stays as it was; the texts below take the
    // rates from j and everything else from result.
    EDAResult copy = result;
    EDAJudgement j;
    j.Evaluate(copy, settings);
    using A = ResultPanelText::Align;
    auto label = [&](int column, int x, int y, const QString& text) {
        out.push_back({x, y, A::Left, false, text, column, false});
    };
    // For a value x is the right edge, for a label the left one. FitResultPanelColumns relies on
    // this when it computes edges.
    auto value = [&](int column, int x, int y, const QString& text) {
        out.push_back({x, y, A::Right, false, text, column, true});
    };

    // The period is the one bold entry. The fitting finds it by that flag and leaves it out of
    // column 0.
    out.push_back({10, 10, A::Left, true, FormatResultPeriod(result.firstTime, result.lastTime), 0, false});
    // Each id after its own label (the first driver's when several drove).
    label(0, 10, 35, Labelled(GetLangText(u"GUI", u"VEHICLEID", QStringLiteral("VEHICLEID")),
                              result.vehicleIdText().left(kEDAKeptIdUnits)));
    label(0, 10, 50, Labelled(GetLangText(u"GUI", u"DRIVERID", QStringLiteral("DRIVERID")),
                              result.driverSlots[0].driverIdText().left(kEDAKeptIdUnits)));

    label(1, 205, 35, GetLangText(u"GUI", u"DRIVEPERIOD", QStringLiteral("DRIVEPERIOD")));
    label(1, 205, 50, GetLangText(u"GUI", u"DISTANCE", QStringLiteral("DISTANCE")));
    label(1, 205, 65, GetLangText(u"GUI", u"TOPSPEED", QStringLiteral("TOPSPEED")));
    label(1, 205, 80, GetLangText(u"GUI", u"AVERAGESPEED", QStringLiteral("AVERAGESPEED")));
    // The record count is shown as a duration, so one record stands for one second, which also
    // makes it the base of the shares.
    value(1, 350, 35, FormatSecondsText(result.recordCount));
    value(1, 350, 50, FormatResultDistance(result.distance, useMile));
    value(1, 350, 65, FormatResultSpeed(result.topSpeed, useMile));
    value(1, 350, 80, FormatResultSpeed(result.averageSpeed, useMile));

    label(2, 380, 20, GetLangText(u"GUI", u"ACCEL", QStringLiteral("ACCEL")));
    label(2, 380, 35, GetLangText(u"GUI", u"BRAKE", QStringLiteral("BRAKE")));
    label(2, 380, 50, GetLangText(u"GUI", u"SDNSTART", QStringLiteral("SDNSTART")));
    // Two rows carry the same label: the count per hour at y 65, the time and its share at y 80.
    label(2, 380, 65, GetLangText(u"GUI", u"OVERRPM", QStringLiteral("OVERRPM")));
    label(2, 380, 80, GetLangText(u"GUI", u"OVERRPM", QStringLiteral("OVERRPM")));
    value(2, 550, 20, FormatResultCount(result.suddenAccelCount, j.accelRate));
    value(2, 550, 35, FormatResultCount(result.suddenBrakeCount, j.brakeRate));
    value(2, 550, 50, FormatResultCount(result.suddenStartCount, j.startRate));
    value(2, 550, 65, FormatResultCount(result.overRpmCount, j.overRpmRate));
    value(2, 550, 80, FormatResultShare(result.overRpmSeconds, result.recordCount));

    // Overspeed and eco speed take two rows each, the count first and then the time. A label and
    // its value belong together just by having the same y.
    label(3, 580, 20, GetLangText(u"GUI", u"OVERSPEED", QStringLiteral("OVERSPEED")));
    label(3, 580, 35, GetLangText(u"GUI", u"OVERSPEED", QStringLiteral("OVERSPEED")));
    label(3, 580, 50, GetLangText(u"GUI", u"OVERECOSPEED", QStringLiteral("OVERECOSPEED")));
    label(3, 580, 65, GetLangText(u"GUI", u"OVERECOSPEED", QStringLiteral("OVERECOSPEED")));
    label(3, 580, 80, GetLangText(u"GUI", u"IDLING", QStringLiteral("IDLING")));
    value(3, 770, 20, FormatResultCount(result.overSpeedCount, j.overSpeedRate));
    value(3, 770, 35, FormatResultShare(result.overSpeedSeconds, result.recordCount));
    value(3, 770, 50, FormatResultCount(result.overEcoCount, j.overEcoRate));
    value(3, 770, 65, FormatResultShare(result.overEcoSeconds, result.recordCount));
    value(3, 770, 80, FormatResultCount(result.idlingCount, j.idlingRate));
    return out;
}

void FitResultPanelColumns(std::vector<ResultPanelText>& texts, const std::function<int(const QString&, bool)>& width)
{
    // The first line (the period, in the bold font, 18 pixels high from
    // y 10) runs beside the columns that have a row above y 28.
    int firstLineRight = 0;
    for (const ResultPanelText& t : texts)
        if (t.bold)
            firstLineRight = std::max(firstLineRight, t.x + width(t.text, true));
    // The right edge of what lies left of the column being placed.
    int previousRight = 0;
    // Carried from column to column and never reduced, so labels move at least as far as those of
    // the column before.
    int shift = 0;
    for (int column = 0; column <= 3; ++column) {
        int labelX = -1, valueX = -1, labelWidth = 0, valueWidth = 0;
        bool besideFirstLine = false;
        for (const ResultPanelText& t : texts) {
            if (t.column != column || t.bold)
                continue;
            const int w = width(t.text, false);
            // In the panel's layout columns 2 and 3 have a row at y 20 and must clear the period
            // line; columns 0 and 1 start at y 35, below it.
            besideFirstLine = besideFirstLine || t.y < 28;
            if (t.value) {
                valueX = std::max(valueX, t.x);
                valueWidth = std::max(valueWidth, w);
            } else {
                labelX = labelX < 0 ? t.x : std::min(labelX, t.x);
                labelWidth = std::max(labelWidth, w);
            }
        }
        // A column without labels is skipped, and previousRight keeps the edge of the one before.
        if (labelX < 0)
            continue;
        if (column > 0)
            shift = std::max(shift, previousRight + 10 - labelX);
        if (besideFirstLine)
            shift = std::max(shift, firstLineRight + 10 - labelX);
        const int newLabelX = labelX + shift;
        int right = newLabelX + labelWidth;
        int valueShift = shift;
        if (valueX >= 0) {
            // Values stay 8 pixels clear of the widest label. With labels 100 wide at x 205 and
            // values 60 wide ending at 350, the edge must be 205 + 100 + 8 + 60 = 373, so the
            // values move by 23. The next column, at 380, then needs a shift of 373 + 10 - 380 =
            // 3.
            valueShift = std::max(shift, newLabelX + labelWidth + 8 + valueWidth - valueX);
            right = valueX + valueShift;
        }
        // Positions change only after the whole column is measured, and all its labels share one
        // shift and all its values another, so their edges stay aligned.
        for (ResultPanelText& t : texts)
            if (t.column == column && !t.bold)
                t.x += t.value ? valueShift : shift;
        previousRight = right;
    }
}

std::vector<StatusLineText> MakeStatusLineTexts(bool analyzed, SYSTEMTIME t)
{
    // Without an analysis the time is not looked at, so t may hold anything.
    if (!analyzed)
        return {{20, 3, GetLangText(u"GUI", u"NODATA", QStringLiteral("NODATA"))}};
    const QString time = FormatC("%d.%02d.%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                                 t.wSecond);
    return {{20, 3, GetLangText(u"GUI", u"DATALOADED", QStringLiteral("DATALOADED"))},
            {200, 3, Labelled(GetLangText(u"GUI", u"SELECTEDTIME", QStringLiteral("SELECTEDTIME")), time) + u' '}};
}

}  // namespace tl
