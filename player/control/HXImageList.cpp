/*
 * Shows a picture of stacked cells and frames the one under the mouse. The first move turns hover
 * on and starts a timer, later moves shift the frame, and the timer ends hover once the last
 * reported point lies outside the frame. A left press posts the cell, hides the window and resets
 * hover.
 */
#include "HXImageList.h"

#include "common/UserMessage.h"

#include <QMouseEvent>
#include <QPainter>

namespace tl {

CHXImageList::CHXImageList(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("HXImageList"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMouseTracking(true);
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &CHXImageList::OnTimer);
}

void CHXImageList::SetSource(const QImage& picture, unsigned cells)
{
    m_picture = picture;
    m_geometry = ImageStripGeometry{picture.width(), picture.height(), cells};
    // A null picture has size 0 x 0, so the window keeps at least one pixel.
    resize(picture.size().expandedTo(QSize(1, 1)));
    update();
}

void CHXImageList::paintEvent(QPaintEvent*)
{
    // Picture and frame are composed off screen; the minimum of 1 avoids a null image, which
    // cannot be painted on.
    QImage canvas(qMax(1, m_geometry.width), qMax(1, m_geometry.height), QImage::Format_RGB32);
    canvas.fill(Qt::black);
    QPainter p(&canvas);
    if (!m_picture.isNull())
        p.drawImage(0, 0, m_picture);
    if (m_hover && m_geometry.CellHeight() > 0) {
        // A 2-pixel frame inside (left + 1, top + 1) .. (right - 1, bottom - 1).
        const QRect inner(m_frame.left() + 1, m_frame.top() + 1, m_frame.width() - 2, m_frame.height() - 2);
        const QColor colour(0x69, 0xD2, 0xFF);
        p.fillRect(QRect(inner.left(), inner.top(), inner.width(), 2), colour);
        // QRect::bottom is the last row inside. For an inner top of 1 and height of 38 it is 38,
        // so the band covers rows 37 and 38.
        p.fillRect(QRect(inner.left(), inner.bottom() - 1, inner.width(), 2), colour);
        p.fillRect(QRect(inner.left(), inner.top(), 2, inner.height()), colour);
        p.fillRect(QRect(inner.right() - 1, inner.top(), 2, inner.height()), colour);
    }
    p.end();
    QPainter(this).drawImage(0, 0, canvas);
}

void CHXImageList::mouseMoveEvent(QMouseEvent* event)
{
    m_mouse = event->position().toPoint();
    // The frame follows the cursor from cell to cell.
    m_frame = m_geometry.FrameRect(m_geometry.HoverCell(m_mouse.y()));
    if (!m_hover) {
        m_hover = true;
        m_timer.start();
    }
    update();
}

void CHXImageList::OnTimer()
{
    // The last point a move reported: the frame stays on its cell when the
    // mouse leaves without crossing another.
    if (!m_frame.contains(m_mouse)) {
        m_hover = false;
        m_timer.stop();
        update();
    }
}

void CHXImageList::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // A press outside the cells posts nothing but still closes the picker.
        if (const auto cell = m_geometry.ClickCell(event->position().toPoint()))
            PostUserMessage(m_target, msg::WM_USER_SPEED_PICK, std::uintptr_t(*cell), 0);
        hide();
        // Otherwise the old frame would be drawn when the window is next shown.
        m_hover = false;
        m_timer.stop();
    }
    event->accept();
}

}  // namespace tl
