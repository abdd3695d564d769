/*
 * Draws a row of flag-coloured segments and turns left-button releases on them into messages for
 * the parent. LayOut stores the segment rectangles that painting, hit tests and selection repaints
 * all read, so it runs on creation and after each resize. A click leaves the selection alone; it
 * changes only through SetSelection.
 */
#include "HXRecTimeBar.h"

#include "common/UserMessage.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegion>

namespace tl {

CHXRecTimeBar::CHXRecTimeBar(int segments, QWidget* parent)
    : QWidget(parent), m_segments(std::size_t(segments > 0 ? segments : 0))
{
    setObjectName(QStringLiteral("HXRecTimeBar"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, move events come only while a button is held, and the pointing hand would
    // not follow a plain hover.
    setMouseTracking(true);
}

bool CHXRecTimeBar::Create(QWidget* parent, const QRect& rect)
{
    setParent(parent);
    setGeometry(rect);
    // Qt holds back the resize event of a hidden widget until it is shown, so the rectangles are
    // set here at once.
    LayOut();
    show();
    return true;
}

void CHXRecTimeBar::LayOut()
{
    const std::vector<QRect> rects = RecBarSegmentRects(size(), SegmentCount());
    for (std::size_t i = 0; i < m_segments.size(); ++i)
        m_segments[i].rect = rects[i];
    const QRect visible = RecBarVisibleRect(size());
    if (visible.isEmpty())
        clearMask();
    else
        setMask(QRegion(visible));
}

void CHXRecTimeBar::resizeEvent(QResizeEvent*)
{
    LayOut();
}

// Copies SegmentCount() bytes, so the caller's array must be that long and may go away afterwards;
// null clears every flag.
void CHXRecTimeBar::SetFlags(const std::uint8_t* flags)
{
    for (std::size_t i = 0; i < m_segments.size(); ++i)
        m_segments[i].flag = flags ? flags[i] : 0;
    update();
}

std::uint8_t CHXRecTimeBar::GetFlag(int index) const
{
    if (index < 0 || index >= SegmentCount())
        return 0;
    return m_segments[std::size_t(index)].flag;
}

void CHXRecTimeBar::SetKindMask(std::uint8_t mask)
{
    m_mask = mask;
    update();
}

void CHXRecTimeBar::SetSelection(int index)
{
    if (index < -1 || index >= SegmentCount())
        index = -1;
    if (index == m_selected)
        return;
    // The old rectangle has to be fetched before m_selected changes. For -1 it is empty and its
    // update does nothing.
    const QRect old = GetSegmentRect(m_selected);
    m_selected = index;
    update(old.adjusted(-1, 0, 1, 0));
    update(GetSegmentRect(m_selected).adjusted(-1, 0, 1, 0));
}

QRect CHXRecTimeBar::GetSegmentRect(int index) const
{
    if (index < 0 || index >= SegmentCount())
        return {};
    return m_segments[std::size_t(index)].rect;
}

void CHXRecTimeBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(134, 134, 134));
    for (const RecBarSegment& s : m_segments)
        if (const auto colour = RecBarFillColour(s.flag, m_mask))
            p.fillRect(s.rect, *colour);

    const QRect visible = RecBarVisibleRect(size());
    p.setPen(QColor(46, 46, 46));
    p.setBrush(Qt::NoBrush);
    if (!visible.isEmpty())
        p.drawRect(visible.adjusted(0, 0, -1, -1));

    if (m_selected >= 0) {
        const QRect s = m_segments[std::size_t(m_selected)].rect;
        // The selection mark is inset so that the segment's own colour stays visible around it: 3
        // pixels a side from width 8 up, otherwise 1, which leaves 3 columns of a 5-pixel segment.
        const int side = s.width() > 7 ? 3 : 1;
        p.fillRect(QRect(QPoint(s.left() + side, s.top() + 2), QPoint(s.right() - side, s.bottom() - 2)),
                   QColor(31, 73, 125));
    }
    // Darker edges mark every third hour (0, 3, 6) or every fifth minute (0, 5, 10). They are
    // drawn over the light right edge and left out for the selected segment.
    const int every = SegmentCount() == 24 ? 3 : 5;
    for (std::size_t i = 0; i < m_segments.size(); ++i) {
        const QRect s = m_segments[i].rect;
        p.setPen(QColor(177, 177, 177));
        p.drawLine(s.right(), s.top() + 1, s.right(), s.bottom() - 1);
        if (int(i) % every == 0 && int(i) != m_selected) {
            p.setPen(QColor(50, 50, 50));
            p.drawLine(s.left(), s.top() + 1, s.left(), s.bottom() - 1);
            p.drawLine(s.right(), s.top() + 1, s.right(), s.bottom() - 1);
        }
    }
}

void CHXRecTimeBar::UpdateCursor(QPoint point)
{
    if (HitTest(point) >= 0)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void CHXRecTimeBar::mouseMoveEvent(QMouseEvent* event)
{
    UpdateCursor(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void CHXRecTimeBar::mousePressEvent(QMouseEvent* event)
{
    UpdateCursor(event->position().toPoint());
    QWidget::mousePressEvent(event);
}

void CHXRecTimeBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int hit = HitTest(event->position().toPoint());
    if (hit < 0)
        return;
    setCursor(Qt::PointingHandCursor);
    // Any other segment count has no message, so a click there posts nothing.
    const unsigned message = SegmentCount() == 24   ? msg::WM_USER_RECBAR_HOUR
                             : SegmentCount() == 60 ? msg::WM_USER_RECBAR_MINUTE
                                                    : 0;
    if (message != 0)
        PostUserMessage(parentWidget(), message, m_segments[std::size_t(hit)].flag, hit);
}

// Neither the button nor the point is checked, so a double click anywhere on the bar counts. The
// base handler passes the event on to mousePressEvent, which refreshes the cursor.
void CHXRecTimeBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (SegmentCount() > 24 && m_doubleClickTarget)
        SendUserMessage(m_doubleClickTarget, msg::WM_USER_TIMEBAR_DBLCLK, 0, 0);
    QWidget::mouseDoubleClickEvent(event);
}

}  // namespace tl
