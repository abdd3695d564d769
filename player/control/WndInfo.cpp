/*
 * Lays out and paints a legend panel of check boxes, titles, labels and value readouts at fixed
 * positions. One table ties each box to its place and its mask bit; the constructor, the mask
 * functions and the label widths read from it. New values are stored and a repaint requested.
 * Painting draws the legend first and the values over it, and a track's value appears only while
 * its box is checked.
 */
#include "WndInfo.h"

#include "CalendarRules.h"
#include "ControlFonts.h"
#include "WndSensorInfo.h"

#include "common/LangText.h"
#include "player/core/ViewerSettings.h"

#include <QPainter>

namespace tl {

namespace {

// The index in the table below is also the index into m_boxes, and LegendTexts() picks entries by
// position to find where a label must end. Reordering the entries would break those widths.
struct BoxPlace {
    int x;
    int y;
    int bit;
};

// Row 1 at y 25, row 2 at y 67; left edges and mask bits.
constexpr std::array<BoxPlace, CWndInfo::kBoxCount> kBoxes{{
    {8, 25, 16}, {100, 25, 17}, {192, 25, 18}, {299, 25, 19}, {403, 25, 20},
    {528, 25, 4}, {606, 25, 5}, {684, 25, 6}, {762, 25, 7},
    {8, 67, 8}, {78, 67, 9}, {148, 67, 10}, {218, 67, 11},
    {299, 67, 21},
    {528, 67, 0}, {606, 67, 1}, {684, 67, 2}, {762, 67, 3},
}};

// Value boxes of the six tracks: frame, and the right edge of the text.
struct ValueBox {
    QRect frame;  // outer frame, edges inclusive of the interior
    int textRight;
    int textTop;
};
// In the order of trackBits in DrawValues() and of the first six values. Both corners belong to
// the frame, so 30 to 77 by 24 to 39 is 48 x 16 pixels.
const std::array<ValueBox, 6> kValueBoxes{{
    {QRect(QPoint(30, 24), QPoint(77, 39)), 70, 26},
    {QRect(QPoint(122, 24), QPoint(169, 39)), 162, 26},
    {QRect(QPoint(214, 24), QPoint(261, 39)), 254, 26},
    {QRect(QPoint(336, 24), QPoint(383, 39)), 374, 26},
    {QRect(QPoint(444, 24), QPoint(491, 39)), 482, 26},
    {QRect(QPoint(336, 66), QPoint(383, 81)), 374, 68},
}};

const QColor kBackground(100, 100, 110);
const QColor kFrame(70, 70, 80);
const QColor kValueFrame(186, 186, 196);

void textAt(QPainter& p, int x, int y, const QString& s)
{
    // A rectangle with top alignment makes y the top of the text; a plain point would make it the
    // baseline.
    p.drawText(QRect(x, y, 300, p.fontMetrics().height()), Qt::AlignLeft | Qt::AlignTop, s);
}

}  // namespace

// Builds the texts with the width each may take, for LegendFont() to fit. Null settings select the
// km/h label. The list is made anew on each call, so it follows the current language texts, unit
// and width.
std::vector<LegendText> LegendTexts(const ViewerSettingsValues* settings, int width)
{
    // The grooves between the groups, the value frames and the boxes bound
    // the texts; the last column runs to the edge.
    constexpr int kGroove1 = 289, kGroove2 = 519, kBoxStep = 78, kAlarmStep = 70;
    // The last pixel column, where DrawLegend() draws the outer frame.
    const int edge = width - 1;
    std::vector<LegendText> out;
    // The callers give the pixel where the text must end; what is stored is the room from x to
    // there. The label X starts at 23 and its value frame at 30, so it has 7 pixels.
    const auto title = [&](int x, int y, const QString& text, int end) {
        out.push_back({x, y, 4, true, text, end - x});
    };
    const auto label = [&](int x, int y, const QString& text, int end) {
        out.push_back({x, y, 2, false, text, end - x});
    };
    title(8, 3, GetLangText(u"GUI", u"GSENSOR", QStringLiteral("GSENSOR")), kGroove1);
    title(299, 3, GetLangText(u"GUI", u"SPEED", QStringLiteral("SPEED")), kGroove2);
    title(527, 3, GetLangText(u"GUI", u"EVENT", QStringLiteral("EVENT")), edge);
    title(8, 47, GetLangText(u"GUI", u"ALARM", QStringLiteral("ALARM")), kGroove1);
    title(299, 47, QStringLiteral("RPM"), kGroove2);
    title(527, 47, GetLangText(u"GUI", u"SIGNAL", QStringLiteral("SIGNAL")), edge);

    label(23, 25, QStringLiteral("X"), kValueBoxes[0].frame.left());
    label(115, 25, QStringLiteral("Y"), kValueBoxes[1].frame.left());
    label(207, 25, QStringLiteral("Z"), kValueBoxes[2].frame.left());
    label(314, 25, QStringLiteral("GPS"), kValueBoxes[3].frame.left());
    label(418, 25, GetLangText(u"GUI", u"PULSE", QStringLiteral("PULSE")), kValueBoxes[4].frame.left());
    const bool miles = settings && settings->useMile;
    label(495, 25,
          miles ? GetLangText(u"GUI", u"MPH", QStringLiteral("MPH")) : GetLangText(u"GUI", u"KMPH", QStringLiteral("KMPH")),
          kGroove2);
    const std::array<QString, 12> names = EventRowNames(settings);
    // Names are indexed by mask bit: 4 to 7 in the upper right row, 8 to 11 under the alarm title,
    // 0 to 3 in the lower right row, matching the bits in kBoxes.
    for (int i = 0; i < 4; ++i) {
        const int column = 543 + kBoxStep * i;
        // A column ends where the next box starts. The two right-hand rows have their boxes at the
        // same x, so one end serves both: the first runs from 543 to 606.
        const int columnEnd = i < 3 ? kBoxes[std::size_t(6 + i)].x : edge;
        label(column, 25, names[std::size_t(4 + i)], columnEnd);
        label(23 + kAlarmStep * i, 67, names[std::size_t(8 + i)], i < 3 ? kBoxes[std::size_t(10 + i)].x : kGroove1);
        label(column, 67, names[std::size_t(i)], columnEnd);
    }
    label(314, 67, QStringLiteral("RPM"), kValueBoxes[5].frame.left());
    return out;
}

QFont LegendFont(const LegendText& text)
{
    constexpr int kClear = 2;
    // Two pixels are held back so that a fitted text does not touch what bounds it.
    return FitFontToWidth(ControlFont(text.font), {text.text}, text.room - kClear);
}

CWndInfo::CWndInfo(QWidget* parent) : QWidget(parent)
{
    // Qt then does not erase the background before painting, so DrawLegend() has to fill the whole
    // widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    for (int k = 0; k < kBoxCount; ++k) {
        // The panel is the parent and deletes the boxes; m_boxes only refers to them.
        auto* box = new QCheckBox(this);
        box->setGeometry(kBoxes[std::size_t(k)].x, kBoxes[std::size_t(k)].y, 13, 13);
        box->setFocusPolicy(Qt::TabFocus);
        box->setStyleSheet(QStringLiteral("QCheckBox::indicator { width: 11px; height: 11px; }"));
        m_boxes[std::size_t(k)] = box;
    }
}

int CWndInfo::BoxBit(int k)
{
    // An index outside the table gives -1, which is no mask bit.
    return k >= 0 && k < kBoxCount ? kBoxes[std::size_t(k)].bit : -1;
}

QCheckBox* CWndInfo::BoxForBit(int bit)
{
    for (int k = 0; k < kBoxCount; ++k)
        if (kBoxes[std::size_t(k)].bit == bit)
            return m_boxes[std::size_t(k)];
    return nullptr;
}

// Only adds checks: a box whose bit is clear keeps its state, so a mask of 0 changes nothing. Bits
// without a box are ignored.
void CWndInfo::CheckBoxes(int mask)
{
    for (int k = 0; k < kBoxCount; ++k)
        if (mask & (1 << kBoxes[std::size_t(k)].bit))
            m_boxes[std::size_t(k)]->setChecked(true);
}

int CWndInfo::CheckedMask() const
{
    // With the boxes for bits 16 and 4 checked, the mask is 65536 + 16 = 65552.
    int mask = 0;
    for (int k = 0; k < kBoxCount; ++k)
        if (m_boxes[std::size_t(k)]->isChecked())
            mask |= 1 << kBoxes[std::size_t(k)].bit;
    return mask;
}

void CWndInfo::SetValues(const LegendValues& values)
{
    m_values = values;
    update();
}

void CWndInfo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Must come first, because it fills the background and the value boxes that the values are
    // written on.
    DrawLegend(p);
    DrawValues(p);
}

void CWndInfo::DrawLegend(QPainter& p)
{
    const int w = width(), h = height();
    p.fillRect(rect(), kBackground);
    p.setPen(kFrame);
    p.drawRect(0, 0, w - 1, h - 1);
    const QColor light(150, 150, 160), dark(70, 70, 80);
    p.setPen(light);
    p.drawLine(1, 1, w - 2, 1);
    // A light line with a dark one beside it makes a groove; this one splits the panel into its
    // upper and lower halves.
    p.drawLine(1, h / 2, w - 2, h / 2);
    p.drawLine(1, 1, 1, h - 2);
    p.setPen(dark);
    p.drawLine(1, h / 2 + 1, w - 2, h / 2 + 1);
    // The same positions as kGroove1 and kGroove2 in LegendTexts(), which end the texts there;
    // they must change together.
    for (int x : {289, 519}) {
        p.setPen(dark);
        p.drawLine(x, 1, x, h - 2);
        p.setPen(light);
        p.drawLine(x + 1, 1, x + 1, h - 2);
    }

    for (const LegendText& t : LegendTexts(m_settings, w)) {
        p.setFont(LegendFont(t));
        p.setPen(t.title ? QColor(105, 210, 255) : QColor(Qt::white));
        textAt(p, t.x, t.y, t.text);
    }

    for (const ValueBox& box : kValueBoxes) {
        p.fillRect(box.frame, kValueFrame);
        // Filling the inside again, one pixel smaller on each side, leaves a one pixel border.
        p.fillRect(box.frame.adjusted(1, 1, -1, -1), kBackground);
    }
}

void CWndInfo::DrawValues(QPainter& p)
{
    p.setFont(ControlFont(2));
    p.setPen(Qt::white);
    const int h = p.fontMetrics().height();
    const int trackBits[6] = {16, 17, 18, 19, 20, 21};
    for (int i = 0; i < 6; ++i) {
        // BoxForBit() is not const, hence the cast; the box is only read here.
        const QCheckBox* box = const_cast<CWndInfo*>(this)->BoxForBit(trackBits[i]);
        if (!box || !box->isChecked())
            continue;
        const ValueBox& v = kValueBoxes[std::size_t(i)];
        // The rectangle reaches 200 pixels to the left of textRight, so a longer value grows
        // leftwards from a fixed right edge.
        p.drawText(QRect(v.textRight - 200, v.textTop, 200, h), Qt::AlignRight | Qt::AlignTop,
                   m_values[std::size_t(i)]);
    }
    // The seventh value has no check box and is drawn whatever is checked. It is aligned with the
    // right edge of the second track's text.
    p.drawText(QRect(162 - 200, 10, 200, h), Qt::AlignRight | Qt::AlignTop, m_values[6]);
}

}  // namespace tl
