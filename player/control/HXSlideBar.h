// A small slider drawn from pictures: a track, a knob and optional marks. The
// play-control panel's volume bar. Dragging reports to the parent:
// WM_USER_SLIDEBAR_DOWN (sent) on a press, WM_USER_SLIDEBAR_MOVE (posted)
// when a drag changes the position, WM_USER_SLIDEBAR_UP (sent) on release;
// lParam the position. wParam is the bar's address, an identity only: the
// receiver must read nothing through it.
#pragma once

#include "SlideGeometry.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <cstdint>
#include <vector>

namespace tl {

class CHXSlideBar : public QWidget {
    Q_OBJECT
public:
    explicit CHXSlideBar(QWidget* parent = nullptr);

    // A visible child over `rect` of `parent`.
    bool Create(QWidget* parent, const QRect& rect);

    void LoadKnobBitmap();
    void LoadTrackBitmap();
    void LoadMarkBitmap();

    void GetRange(int& minimum, int& maximum) const
    {
        minimum = m_minimum;
        maximum = m_maximum;
    }
    int GetRangeMin() const { return m_minimum; }
    int GetRangeMax() const { return m_maximum; }
    // Each removes all marks.
    void SetRangeMin(int value);
    void SetRangeMax(int value);
    void ResetRange();
    int GetPos() const { return m_position; }
    // Clamped to the range (maximum first, then minimum).
    void SetPos(int value);

    void AddMark(int value);
    void RemoveAllMarks();
    const std::vector<int>& Marks() const { return m_marks; }

    void Enable(bool enable);
    bool IsEnabled() const { return m_enabled; }
    bool IsDragging() const { return m_dragging; }

    void SetBackground(std::uint32_t colour);
    void SetTrackPosition(QPoint p) { m_trackPos = p; }
    void SetTrackSize(QSize s) { m_trackSize = s; }
    void SetMargins(int left, int right);

    SlideBarGeometry Geometry() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void MoveTo(int x);
    void Tell(unsigned message, bool post);

    int m_minimum = 0;
    int m_maximum = 0;
    int m_position = 0;
    QPoint m_trackPos;
    QImage m_knob;
    QImage m_track;
    QImage m_mark;
    bool m_enabled = true;
    bool m_dragging = false;
    int m_grab = 0;
    int m_leftMargin = 0;
    int m_rightMargin = 0;
    QSize m_trackSize;
    QColor m_background{255, 255, 255};
    std::vector<int> m_marks;
};

}  // namespace tl
