/*
 * Turns the loaded drive's records into the speed picture and labels its scales. The grid has
 * ReduceDaySpeed boil the records down to columns, from which DrawData draws two curves and three
 * strips, with the legends painted last. CompleteKey puts the speed source into the key, and
 * DrawData works from that key. The frame owns the grid and draws the axis labels beside it.
 */
#include "WndGraphSpeed.h"

#include "common/LangText.h"
#include "player/EDR/DayGraphRules.h"
#include "player/EDR/EDADatabase.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace tl {

using namespace graphpaint;

CWndGraphSpeedGrid::CWndGraphSpeedGrid(CEDADatabase& db, const ViewerSettingsValues* settings, QObject* cursorTarget,
                                       QWidget* parent)
    : DayGridBase(db, settings, cursorTarget, 3, false, parent)
{
    setObjectName(QStringLiteral("WndGraphSpeedGrid"));
    LoadTexts();
}

void CWndGraphSpeedGrid::LoadTexts()
{
    m_bandCaptions = SpeedBandCaptions();
    m_rpmCaption = GetLangText(u"GUI", u"RPM", QStringLiteral("RPM"));
    m_speedCaption = GetLangText(u"GUI", u"SPEED", QStringLiteral("SPEED"));
    // The captions are painted into the picture itself, so new texts need a new picture and not
    // just a repaint.
    InvalidatePicture();
    update();
}

void CWndGraphSpeedGrid::CompleteKey(DataPictureKey& key) const
{
    key.source = SpeedSourceOfSettings(m_settings);
}

void CWndGraphSpeedGrid::DrawData(QImage& picture, const DataPictureKey& key, int plot)
{
    const int w = key.size.width();
    const int b = key.size.height();
    QPainter p;
    // Without records only the legends are drawn.
    if (key.count > 0) {
        DaySpeedInput in;
        in.axis = DayTimeAxis(DayHourStart(key.firstRecordTime), key.hours, w);
        in.plotHeight = plot;
        in.scales = key.scales;
        in.source = key.source;
        in.groups = key.groups;
        const std::vector<DaySpeedColumn> columns =
            ReduceDaySpeed(std::span<const DB_DRV_FrameInfo>(m_db.records.data(), key.count), in);
        // The rasters get the picture directly, so the painter is begun only after the last curve
        // step.
        CurveRaster speedCurve(picture, ColourOf(DayColour::Red));
        CurveRaster rpmCurve(picture, ColourOf(DayColour::Grey));
        StripRuns drive, over, engine;
        for (const DaySpeedColumn& c : columns) {
            // The curve point at the new column, the strip ticks at the one
            // whose records gave the figures.
            if (c.speedSegment)
                speedCurve.step(c.x, c.speedFrom, c.speedTo);
            if (c.rpmSegment)
                rpmCurve.step(c.x, c.rpmFrom, c.rpmTo);
            // A column at x 100 puts its curve points at 100 and its strip ticks at 99.
            const int px = c.x - 1;
            drive.add(px, px, c.drive);
            over.add(px, px, c.over);
            engine.add(px, px, c.engine);
        }
        p.begin(&picture);
        // The middle strip takes the height that the two 8-pixel strips leave. With plot 200 and b
        // 240 the tops are 201, 211 and 231 and the heights 8, 18 and 8.
        drive.fill(p, plot + 1, 8);
        over.fill(p, plot + 11, b - 11 - (plot + 11));
        engine.fill(p, b - 9, 8);
        // The painter must be ended here because it is begun again on the same picture below.
        p.end();
    }

    p.begin(&picture);
    p.setFont(SmallFont());
    drawLegends(p, w);
}

void CWndGraphSpeedGrid::drawLegends(QPainter& p, int w)
{
    // The legends go over the curves, on white, so they read: the curves'
    // at the right, the strips' at the left.
    const QColor red = ColourOf(DayColour::Red);
    const QColor grey = ColourOf(DayColour::Grey);
    const QFontMetrics metrics(p.font());
    const int speedWidth = metrics.horizontalAdvance(m_speedCaption);
    const int rpmWidth = metrics.horizontalAdvance(m_rpmCaption);
    // The box is sized by the wider caption, since its width depends on the language. With w 800
    // and captions of 30 and 20 pixels it starts at 727, three pixels left of the longer text.
    ClearBehind(p, w - 43 - std::max(speedWidth, rpmWidth), 1, w - 8, 16 + metrics.height());
    p.setPen(red);
    TextRightAt(p, w - 40, 2, m_speedCaption);
    p.drawLine(w - 35, 8, w - 11, 8);
    p.setPen(grey);
    TextRightAt(p, w - 40, 14, m_rpmCaption);
    p.drawLine(w - 35, 20, w - 11, 20);
    DrawSpeedBandLegend(p, m_bandCaptions);
}

CWndGraphSpeed::CWndGraphSpeed(CEDADatabase& db, const ViewerSettingsValues* settings, QObject* cursorTarget,
                               QWidget* parent)
    : DayFrameBase(db, settings, parent), m_grid(db, settings, cursorTarget, this)
{
    setObjectName(QStringLiteral("WndGraphSpeed"));
}

void CWndGraphSpeed::DrawScale(QPainter& p, QRect grid, QSize size)
{
    const DaySpeedAxisLabels labels =
        MakeDaySpeedAxisLabels(DayGraphScales::From(EdrOf(m_settings)), UseMileOf(m_settings) == 1, grid.left(),
                               grid.height(), size.width());
    LabelsRightAt(p, labels.left);
    LabelsRightAt(p, labels.right);
}

}  // namespace tl
