// The zoomed G graph, the lower half of the zoom graph window: the G
// sensor's X (red), Y (green) and Z (blue, without gravity) over the same
// N minutes as the zoomed speed graph, the line of the selected second, and
// a strip that marks in red the columns whose longitudinal G derived from
// the speed exceeds the check group's threshold. Frame (CWndZoomGraphGSensor)
// and grid (CWndZoomGraphGSensorGrid) as in the speed graph. GUI thread only.
#pragma once

#include "WndZoomGraphSpeed.h"

namespace tl {

class CWndZoomGraphGSensorGrid : public QWidget {
    Q_OBJECT
public:
    CWndZoomGraphGSensorGrid(CEDADatabase& db, const ViewerSettingsValues* settings, QObject* recordTarget,
                             QWidget* parent = nullptr);

    const ZoomWindow& Window() const { return m_window; }
    void DrawGraph(QPainter& painter, QSize size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    CEDADatabase& m_db;
    const ViewerSettingsValues* m_settings;
    QObject* m_recordTarget;
    int m_minutes = 2;
    SYSTEMTIME m_selected;
    ZoomWindow m_window;
    ZoomMouseTracker m_mouse;
};

class CWndZoomGraphGSensor : public QWidget {
    Q_OBJECT
public:
    CWndZoomGraphGSensor(CEDADatabase& db, const ViewerSettingsValues* settings, QObject* recordTarget,
                         QWidget* parent = nullptr);

    CWndZoomGraphGSensorGrid& Grid() { return m_grid; }
    int FirstMinute() const { return m_firstMinute; }

    void DrawAxes(QPainter& painter, QSize size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CEDADatabase& m_db;
    const ViewerSettingsValues* m_settings;
    CWndZoomGraphGSensorGrid m_grid;
    int m_minutes = 2;
    int m_firstMinute = 0;
};

}  // namespace tl
