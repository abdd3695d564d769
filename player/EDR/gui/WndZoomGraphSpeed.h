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

#include "GraphPaint.h"

#include "common/SystemTime.h"
#include "player/EDR/ZoomGraphRules.h"

#include <QWidget>

#include <climits>

namespace tl {

class CEDADatabase;
struct DB_DRV_FrameInfo;
struct ViewerSettingsValues;

namespace msg {
// Zoom grids to the zoom graph window, sent (never posted): wParam is the
// address of the record under the mouse, valid only during the call.
inline constexpr unsigned WM_USER_ZOOM_RECORD = 0x81E;
}  // namespace msg

// What both zoom grids do with the mouse: the record whose second is under
// x (the first with that second) is sent to the target; a move within the
// same pixel column, or before a paint with data, sends nothing.
class ZoomMouseTracker {
public:
    void Move(int x, const ZoomWindow& window, const CEDADatabase& db, QObject* target);

private:
    int m_lastX = INT_MIN;
};

class CWndZoomGraphSpeedGrid : public QWidget {
    Q_OBJECT
public:
    // recordTarget receives WM_USER_ZOOM_RECORD (the zoom graph window).
    CWndZoomGraphSpeedGrid(CEDADatabase& db, const ViewerSettingsValues* settings, QObject* recordTarget,
                           QWidget* parent = nullptr);

    // The window of the last paint with data (not valid before one).
    const ZoomWindow& Window() const { return m_window; }
    int ZoomMinutes() const { return m_minutes; }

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

class CWndZoomGraphSpeed : public QWidget {
    Q_OBJECT
public:
    CWndZoomGraphSpeed(CEDADatabase& db, const ViewerSettingsValues* settings, QObject* recordTarget,
                       QWidget* parent = nullptr);

    CWndZoomGraphSpeedGrid& Grid() { return m_grid; }
    int ZoomMinutes() const { return m_minutes; }
    int FirstMinute() const { return m_firstMinute; }

    void DrawAxes(QPainter& painter, QSize size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CEDADatabase& m_db;
    const ViewerSettingsValues* m_settings;
    CWndZoomGraphSpeedGrid m_grid;
    int m_minutes = 2;
    int m_firstMinute = 0;
};

namespace graphpaint {
// The minute labels under a zoom grid and the caption "MINUTE" between the
// first two when it fits there.
void DrawZoomMinuteAxis(QPainter& p, QRect grid, QSize frame, int firstMinute, int minutes);
// The zoom grids' frame and lines: the outlined plot over `rows` band rows
// of 10 pixels, N minute lines, 21 level lines (every fifth solid unless
// allDotted).
void DrawZoomGridLines(QImage& image, int rows, int minutes, bool allDotted);
}  // namespace graphpaint

}  // namespace tl
