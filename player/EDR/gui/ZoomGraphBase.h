// What the two zoom graphs share: a grid that reads the database and the
// settings at every paint, draws its lines, band rows and the line of the
// selected second, keeps the window of its last paint and tells the zoom
// window which record is under the mouse; and a frame that draws the minute
// labels under the grid. GUI thread only.
#pragma once

#include "GraphFrameBase.h"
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

    // Grid, selected second, curves, bands and legend at the given size.
    void DrawGraph(QPainter& painter, QSize size);

protected:
    // recordTarget receives WM_USER_ZOOM_RECORD (the zoom graph window).
    // The grid has `bandRows` rows of 10 pixels under its plot; its level
    // lines are all dotted, or every fifth solid.
    ZoomGridBase(CEDADatabase& db, const ViewerSettingsValues* settings, QObject* recordTarget, int bandRows,
                 bool allDotted, QWidget* parent);

    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

    // The records of the analysis result.
    std::span<const DB_DRV_FrameInfo> Records() const;

    // With an analysed drive, after the grid and the selected second: the
    // curves over the plot (plotHeight high) and the band rows under it,
    // in the window of this paint.
    virtual void DrawData(QPainter& p, QSize size, int plotHeight) = 0;
    // The legend over the curves, in SmallFont.
    virtual void DrawLegend(QPainter& p) = 0;

    CEDADatabase& m_db;
    const ViewerSettingsValues* m_settings;

private:
    // At the start of a paint: N and, with an analysed drive, the selected
    // second and the window over `width` pixels. True with an analysed drive.
    bool BeginPaint(int width);
    // The blue line of the selected second from the top to y.
    void DrawSelectedLine(QPainter& p, int bottom) const;

    QObject* m_recordTarget;
    const int m_bandRows;
    const bool m_allDotted;
    int m_minutes = 2;
    SYSTEMTIME m_selected;
    ZoomWindow m_window;
    ZoomMouseTracker m_mouse;
};

class ZoomFrameBase : public GraphFrameBase {
    Q_OBJECT
public:
    int ZoomMinutes() const { return m_minutes; }
    int FirstMinute() const { return m_firstMinute; }

protected:
    ZoomFrameBase(CEDADatabase& db, const ViewerSettingsValues* settings, QWidget* parent);

    // N and the first minute as the settings and the selected second give
    // them now, and the minute labels with their caption.
    void DrawTimeLabels(QPainter& p, QRect grid, QSize size) override;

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
