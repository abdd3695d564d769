// One bar of 24 hour or 60 minute segments, each coloured by its flag byte of
// recording kinds under a kind mask (CalendarRules.h). A left click on a
// segment the mask allows posts to the parent WM_USER_RECBAR_HOUR (0x4D2,
// 24 segments) or WM_USER_RECBAR_MINUTE (0x4D3, 60 segments) with wParam the
// segment's flag and lParam its index; the bar does not select it itself. A
// double click on a minute bar sends WM_USER_TIMEBAR_DBLCLK (0x46A) to the
// double-click target when one is set. The rightmost 5 pixels never show.
#pragma once

#include "CalendarRules.h"

#include <QWidget>

#include <cstdint>
#include <vector>

namespace tl {

class CHXRecTimeBar : public QWidget {
    Q_OBJECT
public:
    // 24 or 60 segments, all flags 0, mask 0xFF, nothing selected.
    explicit CHXRecTimeBar(int segments, QWidget* parent = nullptr);

    // A visible child over `rect` of `parent` (window name "HXRecTimeBar").
    bool Create(QWidget* parent, const QRect& rect);

    int SegmentCount() const { return int(m_segments.size()); }
    // One byte per segment; repaints.
    void SetFlags(const std::uint8_t* flags);
    // 0 outside the bar.
    std::uint8_t GetFlag(int index) const;
    void SetKindMask(std::uint8_t mask);
    std::uint8_t KindMask() const { return m_mask; }
    // -1 for none; repaints the old and the new segment when it changes.
    void SetSelection(int index);
    int Selection() const { return m_selected; }
    QRect GetSegmentRect(int index) const;
    // The segment a point hits (-1 when none), as a click would.
    int HitTest(QPoint point) const { return RecBarHitTest(m_segments, m_mask, point); }
    // Who hears a double click on a bar of more than 24 segments; null: nobody.
    void SetDoubleClickTarget(QObject* target) { m_doubleClickTarget = target; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void LayOut();
    void UpdateCursor(QPoint point);

    std::vector<RecBarSegment> m_segments;
    std::uint8_t m_mask = 0xFF;
    int m_selected = -1;
    QObject* m_doubleClickTarget = nullptr;
};

}  // namespace tl
