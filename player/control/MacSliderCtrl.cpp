/*
 * Paints a horizontal slider from its current value and turns pointer positions back into values.
 * Both directions use the same channel ends and range, so drawing and hit placement must change
 * together. The mouse and key handlers set the value first and notify the parent after that, so
 * the parent finds the new position when it reads the slider. MakeShades derives the bevel colours
 * and has to run again after a base colour changes.
 */
#include "MacSliderCtrl.h"

#include "SlideGeometry.h"

#include "common/Text.h"
#include "common/UserMessage.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace tl {

namespace {
constexpr int kThumbWidth = 11;
constexpr int kChannelInset = 8;  // the thumb's half width and a little room

QColor C(std::uint32_t ref)
{
    return ColorRefToQColor(ref);
}
}  // namespace

CMacSliderCtrl::CMacSliderCtrl(QWidget* parent)
    : QSlider(Qt::Horizontal, parent),
      m_face(QColorToColorRef(palette().color(QPalette::Button))),
      m_channel(QColorToColorRef(palette().color(QPalette::Base))),
      m_highlight(QColorToColorRef(palette().color(QPalette::Highlight)))
{
    setFocusPolicy(Qt::StrongFocus);
    MakeShades();
}

// Works in two steps each way: lighter is made from light and darker from dark, so the first step
// must come before the second. The two middle shades come from the widget's palette instead of the
// colours set by the caller.
void CMacSliderCtrl::MakeShades()
{
    m_shades.light = LightenColour(m_face);
    m_shades.lighter = LightenColour(m_shades.light);
    m_shades.dark = DarkenColour(m_face);
    m_shades.darker = DarkenColour(m_shades.dark);
    const QPalette& pal = palette();
    m_shades.middle1 = MeanColour(QColorToColorRef(pal.color(QPalette::Dark)),
                                  QColorToColorRef(pal.color(QPalette::Shadow)));
    m_shades.middle2 = MeanColour(QColorToColorRef(pal.color(QPalette::Button)),
                                  QColorToColorRef(pal.color(QPalette::Dark)));
}

void CMacSliderCtrl::SetFaceColour(std::uint32_t colour)
{
    m_face = colour;
    MakeShades();
    repaint();
}

void CMacSliderCtrl::SetHighlightColour(std::uint32_t colour)
{
    m_highlight = colour;
    MakeShades();
    repaint();
}

void CMacSliderCtrl::SetChannelColour(std::uint32_t colour)
{
    m_channel = colour;
    MakeShades();
}

int CMacSliderCtrl::ChannelLeft() const
{
    return kChannelInset;
}

int CMacSliderCtrl::ChannelRight() const
{
    // Keeps the right end from falling left of the left one: a width of 10 gives 8, not 2, and the
    // channel is then empty.
    return qMax(kChannelInset, width() - kChannelInset);
}

QRect CMacSliderCtrl::ChannelRect() const
{
    const int middle = height() / 2;
    // A QRect made from two points includes both, hence the minus 1 on the exclusive right end;
    // the rows middle - 2 to middle + 1 are four.
    return QRect(QPoint(ChannelLeft(), middle - 2), QPoint(ChannelRight() - 1, middle + 1));
}

QRect CMacSliderCtrl::ThumbRect() const
{
    const int centre = MacSliderPixelOf(value(), ChannelLeft(), ChannelRight(), minimum(), maximum());
    // Four less than the widget's height, held between 6 and 20: a height of 30 gives 20, a height
    // of 8 gives 6.
    const int h = qMax(6, qMin(height() - 4, 20));
    return QRect(centre - kThumbWidth / 2, (height() - h) / 2, kThumbWidth, h);
}

void CMacSliderCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), C(0x6E6464));
    p.fillRect(ChannelRect().adjusted(0, 0, 0, 1), C(0x322828));

    const std::uint32_t face = m_pressed ? DarkenColour(m_face) : m_face;
    const QRect t = ThumbRect();
    p.fillRect(t.adjusted(1, 1, -1, -1), C(face));
    // Light on the top and left, dark on the bottom and right.
    p.setPen(C(m_shades.light));
    p.drawLine(t.left(), t.top(), t.right() - 1, t.top());
    p.drawLine(t.left(), t.top(), t.left(), t.bottom() - 1);
    p.setPen(C(m_shades.dark));
    p.drawLine(t.left(), t.bottom(), t.right(), t.bottom());
    p.drawLine(t.right(), t.top(), t.right(), t.bottom());
    p.setPen(C(m_shades.lighter));
    // The corner points come after the lines because the dark lines run through three of the
    // corners and would cover them.
    p.drawPoint(t.topLeft());
    p.setPen(C(face));
    p.drawPoint(t.right(), t.top());
    p.drawPoint(t.left(), t.bottom());
    p.setPen(C(m_shades.darker));
    p.drawPoint(t.bottomRight());
}

void CMacSliderCtrl::MoveTo(int x)
{
    setValue(MacSliderValueAt(x, ChannelLeft(), ChannelRight(), minimum(), maximum()));
}

void CMacSliderCtrl::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    setFocus();
    m_pressed = true;
    MoveTo(event->position().toPoint().x());
    // setValue does not redraw when the value stays the same, but the pressed thumb must still
    // turn darker.
    update();
    PostUserMessage(parentWidget(), msg::WM_USER_SLIDER_DOWN, 0, 0);
}

void CMacSliderCtrl::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    // In a move event button() is always NoButton; the held buttons are in buttons().
    if (!(event->buttons() & Qt::LeftButton))
        return;
    MoveTo(event->position().toPoint().x());
    PostUserMessage(parentWidget(), msg::WM_USER_SLIDER_MOVE, 0, 0);
}

void CMacSliderCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        update();
    }
}

void CMacSliderCtrl::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        QSlider::keyPressEvent(event);
        PostUserMessage(parentWidget(), msg::WM_USER_SLIDER_KEY, 0, 0);
        return;
    default:
        // Accepting the event stops Qt from passing the key on to the parent widget.
        event->accept();  // swallowed
        return;
    }
}

}  // namespace tl
