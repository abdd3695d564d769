/*
 * Paints the zoomed G curves, their event strip and the legend. ZoomGridBase sets the window of
 * the paint and then calls DrawData, which has ReduceZoomG boil the records down to columns and
 * itself only strokes and fills what they hold. The frame owns the grid and adds the G scale
 * beside it.
 */
#include "WndZoomGraphGSensor.h"

#include "player/EDR/EDADatabase.h"

#include <QFontMetrics>
#include <QPainter>

namespace tl {

using namespace graphpaint;

CWndZoomGraphGSensorGrid::CWndZoomGraphGSensorGrid(CEDADatabase& db, const ViewerSettingsValues* settings,
                                                   QObject* recordTarget, QWidget* parent)
    : ZoomGridBase(db, settings, recordTarget, 1, true, parent)
{
    setObjectName(QStringLiteral("WndZoomGraphGSensorGrid"));
}

void CWndZoomGraphGSensorGrid::DrawData(QPainter& p, QSize size, int plot)
{
    const EDRSettings& edr = EdrOf(m_settings);
    const int w = size.width();
    const int b = size.height();
    ZoomGInput in;
    in.window = Window();
    in.plotHeight = plot;
    in.scales = DayGraphScales::From(edr);
    in.groups = edr.checkGroups;
    const std::vector<ZoomGColumn> columns = ReduceZoomG(Records(), in);
    const QPen green(ColourOf(DayColour::Green), 1);
    const QPen blue(ColourOf(DayColour::Blue), 1);
    const QPen red(ColourOf(DayColour::Red), 1);
    // The clip keeps a value beyond the scale from running into the band row under the plot.
    p.setClipRect(0, 0, w, plot);
    for (const ZoomGColumn& c : columns) {
        p.setPen(green);
        p.drawLine(c.prevX, c.yFrom, c.x, c.yTo);
        p.setPen(blue);
        p.drawLine(c.prevX, c.zFrom, c.x, c.zTo);
        p.setPen(red);
        p.drawLine(c.prevX, c.xFrom, c.x, c.xTo);
    }
    p.setClipping(false);
    // The strip lies below the plot, so the clip has to be off by now. At a height of 200 the plot
    // ends at 190 and the strip takes rows 191 to 198.
    for (const ZoomGColumn& c : columns)
        if (c.event != DayColour::None)
            p.fillRect(c.prevX, b - 9, c.tick, 8, ColourOf(c.event));
}

void CWndZoomGraphGSensorGrid::DrawLegend(QPainter& p)
{
    const QString legend = GEventLegendText();
    const QFontMetrics metrics(p.font());
    // The text is measured in the painter's current font, which DrawGraph has set to SmallFont
    // before it calls this.
    ClearBehind(p, 3, 1, 30 + metrics.horizontalAdvance(legend), 2 + metrics.height());
    p.fillRect(5, 5, 10, 10, ColourOf(DayColour::Grey));
    p.fillRect(15, 5, 10, 10, ColourOf(DayColour::Red));
    p.setPen(Qt::black);
    TextAt(p, 27, 2, legend);
}

CWndZoomGraphGSensor::CWndZoomGraphGSensor(CEDADatabase& db, const ViewerSettingsValues* settings,
                                           QObject* recordTarget, QWidget* parent)
    : ZoomFrameBase(db, settings, parent), m_grid(db, settings, recordTarget, this)
{
    setObjectName(QStringLiteral("WndZoomGraphGSensor"));
}

void CWndZoomGraphGSensor::DrawScale(QPainter& p, QRect grid, QSize)
{
    DrawGScale(p, grid);
}

}  // namespace tl
