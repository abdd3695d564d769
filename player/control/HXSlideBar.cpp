/*
 * Keeps a value within a range, shows it as a knob on a track and lets the left button drag it. A
 * press fixes the grab offset, then press and moves alike go through MoveTo, which clamps the
 * pixel, turns it into a value and stores it with SetPos; Tell reports to the parent. Pixels are
 * worked out afresh from the value on each paint. m_enabled gates the mouse handlers and follows
 * Qt's own enabled state through changeEvent.
 */
#include "HXSlideBar.h"

#include "ControlBitmaps.h"

#include "common/Text.h"
#include "common/UserMessage.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace tl {

CHXSlideBar::CHXSlideBar(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool CHXSlideBar::Create(QWidget* parent, const QRect& rect)
{
    setParent(parent);
    setGeometry(rect);
    // Needed because setParent hides the widget.
    show();
    return true;
}

void CHXSlideBar::LoadKnobBitmap()
{
    m_knob = ControlBitmap(133);
    update();
}

void CHXSlideBar::LoadTrackBitmap()
{
    m_track = KeyedControlBitmap(132);
    update();
}

void CHXSlideBar::LoadMarkBitmap()
{
    m_mark = ControlBitmap(134);
}

void CHXSlideBar::SetRangeMin(int value)
{
    m_minimum = value;
    // The position is not clamped here; that waits for a later SetPos.
    RemoveAllMarks();
}

void CHXSlideBar::SetRangeMax(int value)
{
    m_maximum = value;
    RemoveAllMarks();
}

void CHXSlideBar::ResetRange()
{
    m_minimum = 0;
    m_maximum = 100;
    RemoveAllMarks();
}

void CHXSlideBar::SetPos(int value)
{
    if (value == m_position)
        return;
    // The minimum is applied last and so wins in a reversed range: with minimum 10 and maximum 5,
    // a value of 7 becomes 5 and then 10.
    value = std::min(value, m_maximum);
    value = std::max(value, m_minimum);
    m_position = value;
    update();
}

void CHXSlideBar::AddMark(int value)
{
    // A repeated value is dropped. No repaint is requested, so a new mark shows with the next one.
    if (std::find(m_marks.begin(), m_marks.end(), value) == m_marks.end())
        m_marks.push_back(value);
}

void CHXSlideBar::RemoveAllMarks()
{
    m_marks.clear();
    update();
}

void CHXSlideBar::Enable(bool enable)
{
    // The change event re-enters Enable while m_enabled is still old; the inner call does the work
    // and this one then finds nothing left to change.
    setEnabled(enable);  // changeEvent does the rest
    if (m_enabled != enable) {
        m_enabled = enable;
        if (!enable && m_dragging) {
            m_dragging = false;
            releaseMouse();
        }
        update();
    }
}

void CHXSlideBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange && m_enabled != isEnabled())
        Enable(isEnabled());
    QWidget::changeEvent(event);
}

void CHXSlideBar::SetBackground(std::uint32_t colour)
{
    m_background = ColorRefToQColor(colour);
    update();
}

void CHXSlideBar::SetMargins(int left, int right)
{
    m_leftMargin = left;
    m_rightMargin = right;
    update();
}

SlideBarGeometry CHXSlideBar::Geometry() const
{
    return SlideBarGeometry{m_minimum, m_maximum, m_leftMargin, m_rightMargin, m_trackSize.width(),
                            m_knob.width()};
}

void CHXSlideBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_background);
    if (!m_track.isNull())
        p.drawImage(QRect(m_trackPos, m_trackSize), m_track);
    const SlideBarGeometry g = Geometry();
    QPen pen(ColorRefToQColor(0x00AAFA), 3);
    // A flat cap ends the line at its end points; the default square cap would add half the pen's
    // width.
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    for (int m : m_marks)
        p.drawLine(g.PixelOf(m), m_trackPos.y() + 3, g.PixelOf(m), m_trackSize.height() - 1);
    // Drawn last, so the knob covers marks beneath it, and centred on the position's pixel.
    if (!m_knob.isNull())
        p.drawImage(g.PixelOf(m_position) - m_knob.width() / 2, 0, m_knob);
}

void CHXSlideBar::Tell(unsigned message, bool post)
{
    const auto self = reinterpret_cast<std::uintptr_t>(this);
    if (post)
        PostUserMessage(parentWidget(), message, self, m_position);
    else
        SendUserMessage(parentWidget(), message, self, m_position);
}

void CHXSlideBar::MoveTo(int x)
{
    const SlideBarGeometry g = Geometry();
    // Taking off the grab offset keeps the knob under the same point of the pointer throughout a
    // drag.
    const int target = g.ClampX(x - m_grab);
    if (target == g.PixelOf(m_position))
        return;
    // Reported only when the position changes: at the right end the last
    // pixel and the maximum's pixel may differ while the value stays.
    const int before = m_position;
    SetPos(g.ValueAt(target));
    if (m_position != before)
        Tell(msg::WM_USER_SLIDEBAR_MOVE, true);
}

void CHXSlideBar::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_enabled || event->button() != Qt::LeftButton)
        return;
    setFocus();
    m_dragging = true;
    const int x = event->position().toPoint().x();
    const int knobX = Geometry().PixelOf(m_position);
    // With the knob at pixel 50 and 12 wide, a press at 53 gives a grab of 3 and the knob stays
    // put; a press at 70 is outside, so the grab is 0 and the knob's centre heads for 70.
    m_grab = std::abs(x - knobX) <= m_knob.width() / 2 ? x - knobX : 0;
    MoveTo(x);
    // Comes after MoveTo, so the message carries the position the press led to.
    Tell(msg::WM_USER_SLIDEBAR_DOWN, false);
    update();
}

void CHXSlideBar::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (m_dragging && m_enabled)
        MoveTo(event->position().toPoint().x());
}

void CHXSlideBar::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_enabled || event->button() != Qt::LeftButton)
        return;
    // Cleared before the report, so a parent that asks IsDragging while handling it gets false.
    m_dragging = false;
    Tell(msg::WM_USER_SLIDEBAR_UP, false);
    update();
}

}  // namespace tl
