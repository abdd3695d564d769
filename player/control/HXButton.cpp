/*
 * Paints a skinned button whose flags for look, selection and press, together with hover, choose
 * the cell. The mouse handlers keep the pressed flag and then hand the event to QAbstractButton,
 * which does the clicking.
 */
#include "HXButton.h"

#include "ControlFonts.h"
#include "SkinCells.h"
#include "SkinPaint.h"

#include "common/LangText.h"

#include <QMouseEvent>
#include <QPainter>

namespace tl {

CHXButton::CHXButton(QWidget* parent) : CHXSkinButton(parent, kButtonCells, true) {}

void CHXButton::SetBitmap(const QImage& strip)
{
    TakeStrip(strip);
}

void CHXButton::SetText(const QString& caption)
{
    m_caption = caption;
    m_anchor = QPoint(27, 18);
    repaint();
}

void CHXButton::SetSelected(bool selected)
{
    m_selected = selected;
    repaint();
}

void CHXButton::SetEnabledLook(bool enabled)
{
    m_enabledLook = enabled;
    update();
}

int CHXButton::CurrentCell() const
{
    // A disabled window always looks disabled; the owner's look flag can
    // only add the disabled look to an enabled one.
    return ButtonCell(m_enabledLook && isEnabled(), m_selected, m_pressed, IsHover());
}

void CHXButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect client = rect();
    PaintCell(painter, CurrentCell(), false);

    const QString windowText = text();
    if (!windowText.isEmpty()) {
        const QString shown = GetLangText(u"Button", windowText, windowText);
        const QFont font = ControlFont(6);
        const int textHeight = SkinTextHeight(font, shown);
        // The anchor is the text's bottom centre. In a client of 80 x 30 with text 12 high, x is
        // 40 and y is 6 + 15 + 1 = 22.
        int x = (client.left() + client.left() + client.width()) / 2;
        int y = textHeight / 2 + (client.top() + client.height()) / 2 + 1;
        // The window text moves one pixel with the press; the second caption stays at its anchor.
        if (m_pressed) {
            ++x;
            ++y;
        }
        // Text colours follow the owner's flag alone, while the cell also follows isEnabled().
        DrawCentreBottom(painter, font, m_enabledLook ? m_textColour : m_disabledTextColour, {x, y}, shown);
    }
    if (!m_caption.isEmpty()) {
        DrawCentreBottom(painter, ControlFont(16), m_enabledLook ? QColor(255, 255, 255) : QColor(0x3A, 0x3A, 0x3A),
                         m_anchor, m_caption);
    }
}

void CHXButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        repaint();
    }
    QAbstractButton::mousePressEvent(event);
}

void CHXButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Cleared before the base call, which may emit clicked: a slot then finds IsPressed()
        // false.
        m_pressed = false;
        repaint();
    }
    QAbstractButton::mouseReleaseEvent(event);
}

}  // namespace tl
