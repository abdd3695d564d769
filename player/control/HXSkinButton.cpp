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
    m_cellWidth = strip.isNull() ? 0 : strip.width() / m_cells;
    m_cellHeight = strip.isNull() ? 0 : strip.height();
}

void CHXSkinButton::PaintCell(QPainter& painter, int index, bool smooth) const
{
    DrawSkinCell(painter, m_strip, index, m_cellWidth, m_cellHeight, rect(), smooth);
}

void CHXSkinButton::mouseMoveEvent(QMouseEvent* event)
{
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
