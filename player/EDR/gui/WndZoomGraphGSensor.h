// The zoomed G graph, the lower half of the zoom graph window: the G
// sensor's X (red), Y (green) and Z (blue, without gravity) over the same
// N minutes as the zoomed speed graph, the line of the selected second, and
// a strip that marks in red the columns whose longitudinal G derived from
// the speed exceeds the check group's threshold. Frame (CWndZoomGraphGSensor)
// and grid (CWndZoomGraphGSensorGrid) as in the speed graph. GUI thread only.
#pragma once

#include "ZoomGraphBase.h"

namespace tl {

class CWndZoomGraphGSensorGrid : public ZoomGridBase {
    Q_OBJECT
public:
    CWndZoomGraphGSensorGrid(CEDADatabase& db, const ViewerSettingsValues* settings, QObject* recordTarget,
                             QWidget* parent = nullptr);

protected:
    void DrawData(QPainter& p, QSize size, int plotHeight) override;
    void DrawLegend(QPainter& p) override;
};

class CWndZoomGraphGSensor : public ZoomFrameBase {
    Q_OBJECT
public:
    CWndZoomGraphGSensor(CEDADatabase& db, const ViewerSettingsValues* settings, QObject* recordTarget,
                         QWidget* parent = nullptr);

    CWndZoomGraphGSensorGrid& Grid() { return m_grid; }

protected:
    QWidget& GridWidget() override { return m_grid; }
    void DrawScale(QPainter& p, QRect grid, QSize size) override;

private:
    CWndZoomGraphGSensorGrid m_grid;
};

}  // namespace tl
