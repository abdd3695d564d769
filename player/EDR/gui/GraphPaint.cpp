#include "GraphPaint.h"

#include "player/control/ControlFonts.h"
#include "player/core/ViewerSettings.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace tl::graphpaint {

namespace {
// Room for a text placed by a corner: it is never cut.
constexpr int kTextRoom = 2000;
constexpr int kSmallFont = 21;  // "MS Shell Dlg" 13, normal
constexpr int kBoldFont = 23;   // "MS Shell Dlg" 18, bold
}  // namespace

QFont SmallFont()
{
    return ControlFont(kSmallFont);
}

QFont BoldFont()
{
    return ControlFont(kBoldFont);
}

QColor ColourOf(DayColour colour)
{
    const std::uint32_t rgb = DayColourRgb(colour);
    return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

void TextAt(QPainter& p, int x, int y, const QString& text)
{
    p.drawText(QRect(x, y, kTextRoom, p.fontMetrics().height()), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
               text);
}

void TextRightAt(QPainter& p, int x, int y, const QString& text)
{
    p.drawText(QRect(x - kTextRoom, y, kTextRoom, p.fontMetrics().height()),
               Qt::AlignRight | Qt::AlignTop | Qt::TextDontClip, text);
}

int TextWidth(const QFont& font, const QString& text)
{
    return QFontMetrics(font).horizontalAdvance(text);
}

DayGraphMargins LabelMargins()
{
    const QFontMetrics m(SmallFont());
    int left = 0;
    for (const char* sample : {"-0.0", "000", "0G"})
        left = std::max(left, m.horizontalAdvance(QString::fromLatin1(sample)));
    return DayGraphMarginsFor(left, m.horizontalAdvance(QStringLiteral("0000")));
}

QRect GridRectIn(QSize frame)
{
    const DayGraphMargins m = LabelMargins();
    return QRect(m.left, 3, std::max(0, frame.width() - m.left - m.right), std::max(0, frame.height() - 18));
}

void ClearBehind(QPainter& p, int left, int top, int right, int bottom)
{
    p.fillRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), Qt::white);
}

void FrameBox(QPainter& p, const QPen& pen, int left, int top, int right, int bottom)
{
    if (right - left < 1 || bottom - top < 1)
        return;
    p.setPen(pen);
    p.setBrush(Qt::white);
    p.drawRect(left, top, right - left - 1, bottom - top - 1);
    p.setBrush(Qt::NoBrush);
}

const EDRSettings& EdrOf(const ViewerSettingsValues* settings)
{
    static const EDRSettings defaults;
    return settings ? settings->edr : defaults;
}

int UseMileOf(const ViewerSettingsValues* settings)
{
    return settings ? settings->useMile : 0;
}

EDASpeedSource SpeedSourceOfSettings(const ViewerSettingsValues* settings)
{
    return SpeedSourceOf(settings ? settings->speedDisplay : 1);
}

}  // namespace tl::graphpaint
