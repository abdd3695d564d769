/*
 * Holds a button's picture strip, cell size and hover flag, and paints one cell or a plain
 * substitute box. Entering or moving over the control sets the flag and leaving clears it, with a
 * repaint only on a change; a subclass can read it to choose the index for PaintCell. Cell sizes
 * stay 0 until TakeStrip gets a picture.
 */
#include "HXSkinButton.h"

#include "SkinPaint.h"

#include <QMouseEvent>
#include <QPainter>

namespace tl {

CHXSkinButton::CHXSkinButton(QWidget* parent, int cells, bool tracksHover)
    : QAbstractButton(parent), m_cells(cells), m_tracksHover(tracksHover)
{
    setFocusPolicy(Qt::NoFocus);
    if (tracksHover)
        setMouseTracking(true);
}

void CHXSkinButton::TakeStrip(const QImage& strip)
{
    m_strip = strip;
    m_hover = false;
    // A strip 100 pixels wide with 3 cells gives 33 each.
    m_cellWidth = strip.isNull() ? 0 : strip.width() / m_cells;
    m_cellHeight = strip.isNull() ? 0 : strip.height();
}

void CHXSkinButton::PaintCell(QPainter& painter, int index, bool smooth) const
{
    if (m_strip.isNull()) {
        // Without its picture (no skin pack) the control still shows where
        // it is and whether it is on.
        const bool on = ShowsOn();
        QColor fill = on ? QColor(40, 70, 110) : (m_hover ? QColor(85, 85, 100) : QColor(65, 65, 75));
        if (!isEnabled())
            fill = QColor(50, 50, 55);
        painter.fillRect(rect(), fill);
        painter.setPen(isEnabled() ? QColor(150, 150, 160) : QColor(90, 90, 95));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        return;
    }
    DrawSkinCell(painter, m_strip, index, m_cellWidth, m_cellHeight, rect(), smooth);
}

void CHXSkinButton::mouseMoveEvent(QMouseEvent* event)
{
    // Moves count too: after TakeStrip clears the flag under a resting cursor, no new enter event
    // comes.
    StartHover();
    QAbstractButton::mouseMoveEvent(event);
}

void CHXSkinButton::enterEvent(QEnterEvent* event)
{
    StartHover();
    QAbstractButton::enterEvent(event);
}

void CHXSkinButton::leaveEvent(QEvent* event)
{
    if (m_hover) {
        m_hover = false;
        repaint();
    }
    QAbstractButton::leaveEvent(event);
}

void CHXSkinButton::StartHover()
{
    if (m_tracksHover && !m_hover) {
        m_hover = true;
        repaint();
    }
}

}  // namespace tl
