/*
 * Paints the zoomed speed and RPM curves, the three band rows and their legend. At each paint with
 * an analysed drive the base class hands DrawData a fresh window, and ReduceZoomSpeed turns
 * records and settings into columns that are drawn as they come. The frame labels both axes from
 * the same scales.
 */
#include "WndZoomGraphSpeed.h"

#include "player/EDR/EDADatabase.h"

#include <QPainter>

namespace tl {

using namespace graphpaint;

CWndZoomGraphSpeedGrid::CWndZoomGraphSpeedGrid(CEDADatabase& db, const ViewerSettingsValues* settings,
                                               QObject* recordTarget, QWidget* parent)
    : ZoomGridBase(db, settings, recordTarget, 3, false, parent)
{
    setObjectName(QStringLiteral("WndZoomGraphSpeedGrid"));
}

void CWndZoomGraphSpeedGrid::DrawData(QPainter& p, QSize size, int plot)
{
    const EDRSettings& edr = EdrOf(m_settings);
    const int w = size.width();
    const int b = size.height();
    ZoomSpeedInput in;
    in.window = Window();
    in.plotHeight = plot;
    in.scales = DayGraphScales::From(edr);
    in.source = SpeedSourceOfSettings(m_settings);
    in.group = edr.checkGroups[0];
    const std::vector<ZoomSpeedColumn> columns = ReduceZoomSpeed(Records(), in);
    const QPen red(ColourOf(DayColour::Red), 1);
    const QPen grey(ColourOf(DayColour::Grey), 1);
    p.setClipRect(0, 0, w, plot);
    // Each curve has its own segment flag, so one can break while the other goes on.
    for (const ZoomSpeedColumn& c : columns) {
        if (c.speedSegment) {
            p.setPen(red);
            p.drawLine(c.prevX, c.speedFrom, c.x, c.speedTo);
        }
        if (c.rpmSegment) {
            p.setPen(grey);
            p.drawLine(c.prevX, c.rpmFrom, c.x, c.rpmTo);
        }
    }
    p.setClipping(false);
    // Each row is 8 pixels high inside a band of 10. At a height of 200 the plot ends at 170 and
    // the rows start at 171, 181 and 191, outside the clip that was just lifted.
    for (const ZoomSpeedColumn& c : columns) {
        if (c.drive != DayColour::None)
            p.fillRect(c.prevX, b - 29, c.tick, 8, ColourOf(c.drive));
        if (c.over != DayColour::None)
            p.fillRect(c.prevX, b - 19, c.tick, 8, ColourOf(c.over));
        if (c.engine != DayColour::None)
            p.fillRect(c.prevX, b - 9, c.tick, 8, ColourOf(c.engine));
    }
}

void CWndZoomGraphSpeedGrid::DrawLegend(QPainter& p)
{
    // Over the curves, on white, so that it reads.
    DrawSpeedBandLegend(p, SpeedBandCaptions());
}

CWndZoomGraphSpeed::CWndZoomGraphSpeed(CEDADatabase& db, const ViewerSettingsValues* settings,
                                       QObject* recordTarget, QWidget* parent)
    : ZoomFrameBase(db, settings, parent), m_grid(db, settings, recordTarget, this)
{
    setObjectName(QStringLiteral("WndZoomGraphSpeed"));
}

void CWndZoomGraphSpeed::DrawScale(QPainter& p, QRect grid, QSize size)
{
    // The scales come from the same settings as in DrawData and must stay the same there, or the
    // labels no longer fit the curves. Miles concern the labels alone: DrawData passes no unit on.
    const ZoomSpeedAxisLabels labels =
        MakeZoomSpeedAxisLabels(DayGraphScales::From(EdrOf(m_settings)), UseMileOf(m_settings) == 1, grid.left(),
                                grid.height(), size.width());
    LabelsRightAt(p, labels.left);
    LabelsRightAt(p, labels.right);
}

}  // namespace tl
