// The day graph page: the result panel (100 pixels) over the day speed graph
// and the day G graph, which share the two halves below it. The page owns
// the graphs' cursor, the one selected second of the loaded drive: a left
// click in either grid sets it, the pixel steps move it by one pixel and the
// second steps by one second; the grids draw it as a blue line, and the
// status line, the zoom graph and the analysis map follow it.
//
// GUI thread only. After a load the loader asks for UpdateFromAnalysis by a
// queued call (QMetaObject::invokeMethod); the graphs read the database
// only while its result has records.
#pragma once

#include "WndGraphGSensor.h"
#include "WndGraphInfo.h"
#include "WndGraphSpeed.h"

#include <QWidget>

#include <cstdint>

namespace tl {

class CEDADatabase;
struct DB_DRV_FrameInfo;
struct ViewerSettingsValues;

// The windows that follow the selected second: the zoom graph, told only
// while its dialog shows (and then repainted), and the analysis map, always
// told. Either is given the record of the selected second, or null when
// there is none (a gap, or a second outside the records).
class GraphCursorFollowers {
public:
    virtual ~GraphCursorFollowers() = default;
    virtual bool ZoomGraphVisible() const = 0;
    virtual void SetZoomRecord(const DB_DRV_FrameInfo* record) = 0;
    virtual void SetMapRecord(const DB_DRV_FrameInfo* record) = 0;
};

class CWndGraph : public QWidget {
    Q_OBJECT
public:
    // settings may be null (the defaults); both must outlive the page.
    CWndGraph(CEDADatabase& db, const ViewerSettingsValues* settings, QWidget* parent = nullptr);

    void SetFollowers(GraphCursorFollowers* followers) { m_followers = followers; }

    CWndGraphInfo& ResultPanel() { return m_info; }
    CWndGraphSpeed& SpeedGraph() { return m_speed; }
    CWndGraphGSensor& GGraph() { return m_gsensor; }

    int CursorPixel() const { return m_cursorPixel; }
    std::int64_t CursorSecond() const { return m_cursorSecond; }

    // Result panel at the top (100 pixels), the graphs in the two halves below.
    void LayoutChildren();

    // After a load has been analysed: the cursor back to the start of the
    // first record's hour (pixel 0; the selected offset, second and time
    // agree), the graphs' hours, and a repaint of the page.
    Q_INVOKABLE void UpdateFromAnalysis();

    // The cursor to pixel x of the grids (WM_USER_EDA_GRAPH_CURSOR). Nothing
    // without an analysed drive or while the grids have no width.
    void OnGraphCursor(int x);
    // One pixel right (up to the grid's width) or left (down to 0).
    void MoveCursorRight();
    void MoveCursorLeft();
    // One second forward (up to the last record's second) or back (down to
    // the first record's); the cursor pixel stays where it was clicked.
    void StepCursorForward();
    void StepCursorBack();
    void StepCursorSecond(bool forward);

signals:
    // The selected second changed: the status line repaints.
    void CursorChanged();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::int64_t hourStart() const;
    void cursorMoved(const DB_DRV_FrameInfo* record);

    CEDADatabase& m_db;
    CWndGraphInfo m_info;
    CWndGraphSpeed m_speed;
    CWndGraphGSensor m_gsensor;
    GraphCursorFollowers* m_followers = nullptr;
    int m_cursorPixel = 0;
    std::int64_t m_cursorSecond = 0;
};

}  // namespace tl
