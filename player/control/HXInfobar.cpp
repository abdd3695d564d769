/*
 * Paints the information strip from a stored frame record, two identification texts and the
 * settings. SetFrameRecord only stores; the frame message, or a change of texts or settings,
 * schedules the paint. Each paint redraws the whole bar from the current values, so nothing has to
 * be tracked between frames.
 */
#include "HXInfobar.h"

#include "ControlBitmaps.h"
#include "ControlFonts.h"

#include "common/LangText.h"
#include "common/Text.h"
#include "common/UserMessage.h"

#include <QFontMetrics>
#include <QPainter>

namespace tl {

namespace {

// Text with its top edge at y: centred on x, right-aligned to x, or from x.
enum class Align { Left, Centre, Right };
void DrawTop(QPainter& p, const QFont& font, QRgb colour, int x, int y, Align align, const QString& text)
{
    const QFontMetrics fm(font);
    const int w = fm.horizontalAdvance(text);
    // A text 41 pixels wide centred on 80 starts at 80 - 20 = 60; right-aligned to 350 it starts
    // at 309.
    const int left = align == Align::Left ? x : align == Align::Centre ? x - w / 2 : x - w;
    p.setFont(font);
    p.setPen(QColor::fromRgb(colour));
    // QPainter places text by its baseline, so the ascent is added to turn y into the top edge.
    p.drawText(QPoint(left, y + fm.ascent()), text);
}

QRgb Rgb(std::uint32_t colourRef)
{
    return ColorRefToQColor(colourRef).rgb();
}

}  // namespace

CHXInfobar::CHXInfobar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("InfoBar"));
    // Qt no longer clears the background for this widget, so paintEvent must cover all of it; its
    // first fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CHXInfobar::Clear()
{
    m_record = FrameIndexRecord{};
    update();
}

void CHXInfobar::SetIdTexts(const QString& first, const QString& second)
{
    m_first = first;
    m_second = second;
    update();
}

void CHXInfobar::SetSettings(const InfobarSettings& settings)
{
    m_settings = settings;
    update();
}

bool CHXInfobar::event(QEvent* e)
{
    if (auto* m = AsUserMessage(e); m && m->message == msg::WM_USER_FRAME_CHANGED) {
        // update(), not repaint(): queued repaints of one widget merge.
        update();
        m->result = 0;
        return true;
    }
    return QWidget::event(e);
}

void CHXInfobar::paintEvent(QPaintEvent*)
{
    ++m_paints;
    QPainter p(this);
    const MediaFrameInfo& f = m_record.info;

    p.fillRect(rect(), QColor::fromRgb(Rgb(0x6E6464)));
    // Both corners are inside the rectangle, which makes it 303 x 16 pixels.
    p.fillRect(QRect(QPoint(5, 5), QPoint(307, 20)), QColor::fromRgb(Rgb(0x2D2323)));
    p.setPen(QColor::fromRgb(Rgb(0xA09696)));
    p.drawLine(5, 21, 308, 21);
    p.drawLine(308, 21, 308, 4);

    const QFont idFont = ControlFont(6);
    DrawTop(p, idFont, Rgb(0xB5ABAB), 80, 5, Align::Centre, InfobarIdText(m_first));
    DrawTop(p, idFont, Rgb(0xB5ABAB), 231, 5, Align::Centre, InfobarIdText(m_second));

    const QFont status = ControlFont(16);
    // The number ends at 350 and its unit starts at 355, so the unit stays in place as the digits
    // change. The speed uses 410 and 415 in the same way.
    DrawTop(p, status, Rgb(0xFED267), 350, 6, Align::Right, InfobarRpmText(f));
    DrawTop(p, status, Rgb(0xFED267), 355, 6, Align::Left, QStringLiteral("rpm"));
    DrawTop(p, status, Rgb(0xFED267), 410, 6, Align::Right, InfobarSpeedText(f, m_settings));
    const QString unit = InfobarUnitKey(m_settings);
    DrawTop(p, status, Rgb(0xFED267), 415, 6, Align::Left, GetLangText(u"GUI", unit, unit));

    for (int k = 0; k < int(kInfobarLamps.size()); ++k) {
        const InfobarLamp& lamp = kInfobarLamps[std::size_t(k)];
        const QImage& picture = KeyedControlBitmap(lamp.bitmap);
        // Each lamp picture holds two cells of 18 x 16, off at x = 0 and on at x = 18.
        p.drawImage(QPoint(lamp.x, lamp.y), picture, QRect(InfobarLampOn(f, k) ? 18 : 0, 0, 18, 16));
    }
    const QImage& boxes = KeyedControlBitmap(185);
    const QFont nameFont = ControlFont(3);
    const QFontMetrics nameMetrics(nameFont);
    for (int k = 0; k < 4; ++k) {
        // The four boxes share one picture: the cell at 0 is off, the one at 65 is on.
        p.drawImage(QPoint(InfobarAlarmBoxX(k), 26), boxes, QRect(InfobarAlarmOn(f, k) ? 65 : 0, 0, 65, 16));
        const QString& name = m_settings.alarmNames[std::size_t(k)];
        // The position is computed from the name's width, so the metrics must be those of the font
        // it is drawn with.
        DrawTop(p, nameFont, Rgb(0x323232), InfobarAlarmNameX(k, nameMetrics.horizontalAdvance(name)), 27,
                Align::Left, name);
    }
}

}  // namespace tl
