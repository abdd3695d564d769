/*
 * Paints a skinned check box that keeps its own checked flag and flips it on the left button's
 * press, not on release. The parent hears of a user's change by a sent message. The enabled flag
 * follows Qt's state through changeEvent and picks both the cell and the font size.
 */
#include "HXCheckBox.h"

#include "ControlFonts.h"
#include "SkinCells.h"
#include "SkinPaint.h"

#include "common/LangText.h"
#include "common/UserMessage.h"

#include <QMouseEvent>
#include <QPainter>

#include <cstdint>

namespace tl {

// No hover look: the box does not follow the cursor.
CHXCheckBox::CHXCheckBox(QWidget* parent) : CHXSkinButton(parent, kCheckBoxCells, false) {}

void CHXCheckBox::SetBitmap(const QImage& strip)
{
    TakeStrip(strip);
}

// Sends no message, so the parent can call this while handling a change without starting another.
void CHXCheckBox::SetCheck(bool checked)
{
    m_checked = checked;
    update();
}

int CHXCheckBox::CurrentCell() const
{
    return CheckBoxCell(m_enabled, m_checked);
}

void CHXCheckBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect client = rect();
    PaintCell(painter, CurrentCell(), true);

    const QString windowText = text();
    if (windowText.isEmpty())
        return;
    const QString shown = GetLangText(u"Button", windowText, windowText);
    const QFont font = ControlFont(m_enabled ? 5 : 4);
    const int x = (client.left() + client.left() + client.width()) / 2;
    // Bottom of the centred text: height 20 and text 10 give 5 + 10 + 1 = 16.
    const int y = SkinTextHeight(font, shown) / 2 + (client.top() + client.height()) / 2 + 1;
    DrawCentreBottom(painter, font, m_checked ? QColor(255, 255, 255) : QColor(0xB4, 0xB4, 0xB4), {x, y}, shown);
}

void CHXCheckBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Flipped before sending, so a parent that asks the box finds the new state.
        m_checked = !m_checked;
        // Sent, not posted: the parent has handled the change before the box
        // shows it.
        SendUserMessage(parentWidget(), msg::WM_USER_CHECKBOX_CHANGED, reinterpret_cast<std::uintptr_t>(this),
                        m_checked ? 1 : 0);
        repaint();
    }
    QAbstractButton::mousePressEvent(event);
}

void CHXCheckBox::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        // isEnabled() also turns false when a parent widget is disabled, so the box then shows the
        // disabled look too.
        m_enabled = isEnabled();
        repaint();
    }
    QAbstractButton::changeEvent(event);
}

}  // namespace tl
