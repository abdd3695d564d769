/*
 * Keeps a checked flag, an enabled flag and a caption, and repaints at once whenever one of them
 * is set. Painting picks the strip cell from the checked flag and hover alone; the enabled flag
 * touches only the caption's colour.
 */
#include "HXCheckButton.h"

#include "ControlFonts.h"
#include "SkinCells.h"
#include "SkinPaint.h"

#include <QEvent>
#include <QPainter>

namespace tl {

CHXCheckButton::CHXCheckButton(QWidget* parent) : CHXSkinButton(parent, kCheckButtonCells, true) {}

void CHXCheckButton::SetBitmap(const QImage& strip)
{
    TakeStrip(strip);
}

void CHXCheckButton::SetCheck(bool checked)
{
    m_checked = checked;
    repaint();
}

void CHXCheckButton::SetText(const QString& caption)
{
    m_caption = caption;
    repaint();
}

void CHXCheckButton::SetEnable(bool enabled)
{
    m_enabled = enabled;
    setEnabled(enabled);
    repaint();
}

int CHXCheckButton::CurrentCell() const
{
    return CheckButtonCell(m_checked, IsHover());
}

void CHXCheckButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect client = rect();
    PaintCell(painter, CurrentCell(), false);
    if (m_caption.isEmpty())
        return;
    const QFont font = ControlFont(5);
    // A client 100 pixels wide gives (0 + 0 + 100) / 2 = 50, so the caption centres on 55, or on
    // 45 for side 0.
    const int middle = (client.left() + client.left() + client.width()) / 2;
    const int x = m_captionSide != 0 ? middle + 5 : middle - 5;
    const int y = SkinTextHeight(font, m_caption) / 2 + (client.top() + client.height()) / 2;
    const QColor colour = (IsHover() && m_enabled) ? QColor(255, 255, 255) : QColor(0, 0, 0);
    DrawCentreBottom(painter, font, colour, {x, y}, m_caption);
}

void CHXCheckButton::changeEvent(QEvent* event)
{
    // Disabling a parent or calling setEnabled directly also ends here, which keeps the flag true
    // without SetEnable.
    if (event->type() == QEvent::EnabledChange) {
        m_enabled = isEnabled();
        repaint();
    }
    QAbstractButton::changeEvent(event);
}

}  // namespace tl
