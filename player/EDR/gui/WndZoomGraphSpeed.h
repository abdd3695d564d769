// The zoomed speed graph, the upper half of the zoom graph window: speed and
// RPM second by second over the zoom window's N minutes around the selected
// second, the blue line of that second, three band rows under the plot
// (driving or idling; over the economy speed or over speed; engine running
// or over RPM) and their legend. The frame (CWndZoomGraphSpeed) draws the
// minute and scale labels around its grid (CWndZoomGraphSpeedGrid), which
// draws the rest and tells the zoom window which record is under the mouse.
// Nothing is kept between paints but the window of the last one: every
// paint reads the database and the settings again. GUI thread only.
#pragma once

#include "ZoomGraphBase.h"

namespace tl {

class CWndZoomGraphSpeedGrid : public ZoomGridBase {
    Q_OBJECT
public:
    CWndZoomGraphSpeedGrid(CEDADatabase& db, const ViewerSettingsValues* settings, QObject* recordTarget,
                           QWidget* parent = nullptr);

protected:
    void DrawData(QPainter& p, QSize size, int plotHeight) override;
    void DrawLegend(QPainter& p) override;
};

class CWndZoomGraphSpeed : public ZoomFrameBase {
    Q_OBJECT
public:
    CWndZoomGraphSpeed(CEDADatabase& db, const ViewerSettingsValues* settings, QObject* recordTarget,
                       QWidget* parent = nullptr);

    CWndZoomGraphSpeedGrid& Grid() { return m_grid; }

protected:
    QWidget& GridWidget() override { return m_grid; }
    void DrawScale(QPainter& p, QRect grid, QSize size) override;

private:
    CWndZoomGraphSpeedGrid m_grid;
};

}  // namespace tl
