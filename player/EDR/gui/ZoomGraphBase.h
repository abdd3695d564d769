// What the two zoom graphs share: a grid that reads the database and the
// settings at every paint, keeps the window of its last paint and tells the
// zoom window which record is under the mouse; and a frame that draws the
// minute labels under the grid and places the grid with the day graphs'
// margins. GUI thread only.
#pragma once

#include "GraphPaint.h"

#include "common/SystemTime.h"
#include "player/EDR/ZoomGraphRules.h"

#include <QWidget>

#include <climits>
#include <span>

namespace tl {

class CEDADatabase;
struct DB_DRV_FrameInfo;
struct ViewerSettingsValues;

namespace msg {
// Zoom grids to the zoom graph window, sent (never posted): wParam is the
// address of the record under the mouse, valid only during the call.
inline constexpr unsigned WM_USER_ZOOM_RECORD = 0x81E;
}  // namespace msg

// The record whose second is under x (the first with that second) is sent
// to the target; a move within the same pixel column, or before a paint
// with data, sends nothing.
class ZoomMouseTracker {
public:
    void Move(int x, const ZoomWindow& window, const CEDADatabase& db, QObject* target);

private:
    int m_lastX = INT_MIN;
};

class ZoomGridBase : public QWidget {
    Q_OBJECT
public:
    // The window of the last paint with data (not valid before one).
    const ZoomWindow& Window() const { return m_window; }
    int ZoomMinutes() const { return m_minutes; }

    // Grid, legend, selected second and curves at the given size.
    virtual void DrawGraph(QPainter& painter, QSize size) = 0;

protected:
    // recordTarget receives WM_USER_ZOOM_RECORD (the zoom graph window).
    ZoomGridBase(CEDADatabase& db, const ViewerSettingsValues* settings, QObject* recordTarget, QWidget* parent);

    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

    // At the start of a paint: N and, with an analysed drive, the selected
    // second and the window over `width` pixels. True with an analysed drive.
    bool BeginPaint(int width);
    // The records of the analysis result.
    std::span<const DB_DRV_FrameInfo> Records() const;
    // The blue line of the selected second from the top to y.
    void DrawSelectedLine(QPainter& p, int bottom) const;

    CEDADatabase& m_db;
    const ViewerSettingsValues* m_settings;

private:
    QObject* m_recordTarget;
    int m_minutes = 2;
    SYSTEMTIME m_selected;
    ZoomWindow m_window;
    ZoomMouseTracker m_mouse;
};

class ZoomFrameBase : public QWidget {
    Q_OBJECT
public:
    int ZoomMinutes() const { return m_minutes; }
    int FirstMinute() const { return m_firstMinute; }

    // The frame's minute and scale labels at the given size.
    void DrawAxes(QPainter& painter, QSize size);

protected:
    ZoomFrameBase(CEDADatabase& db, const ViewerSettingsValues* settings, QWidget* parent);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    virtual QWidget& GridWidget() = 0;
    // The scale labels of the graph beside its grid.
    virtual void DrawScale(QPainter& p, QRect grid, QSize size) = 0;

    CEDADatabase& m_db;
    const ViewerSettingsValues* m_settings;

private:
    int m_minutes = 2;
    int m_firstMinute = 0;
};

namespace graphpaint {
// The zoom grids' frame and lines: the outlined plot over `rows` band rows
// of 10 pixels, N minute lines, 21 level lines (every fifth solid unless
// allDotted).
void DrawZoomGridLines(QImage& image, int rows, int minutes, bool allDotted);
}  // namespace graphpaint

}  // namespace tl
