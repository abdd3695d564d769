/*
 * Turns one frame record into positioned texts and paints them over a picture. FrameInfoLayout
 * decides what is written and where, from plain values and without a painter;
 * DrawFrameInfoWithUser masks the picture first, asks for that layout at the picture's size and
 * paints each text. Both public text painters go through anchorPoint, which finds the drawing
 * position, and drawWithOutline, which draws there. The left and right columns grow downwards from
 * the top, while the alarm, sensor, speed and signal lines are placed upwards from the bottom
 * edge.
 */
#include "player/core/FrameInfoOverlay.h"

#include "common/LangText.h"
#include "common/Text.h"
#include "player/core/DrawHelpers.h"
#include "player/core/FrameRecordStore.h"
#include "player/core/GpsHelpers.h"
#include "player/core/TextHelpers.h"
#include "player/core/TimeHelpers.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <cmath>

namespace tl {

namespace {

// QPainter draws from the left end of the baseline, so other anchors are converted here. A
// right-aligned text 40 pixels wide with x 635 starts at 595; a top of 5 with an ascent of 12
// gives the baseline 17.
QPoint anchorPoint(const QFontMetrics& metrics, const PositionedText& t)
{
    int x = t.x;
    if (t.align == PositionedText::Align::Right)
        x -= metrics.horizontalAdvance(t.text);
    const int y = t.anchor == PositionedText::Anchor::Top ? t.y + metrics.ascent() : t.y;
    return {x, y};
}

void drawWithOutline(QPainter& painter, QPoint at, const QString& text, const QColor& colour, bool outline)
{
    // The outline is four black copies, each shifted one pixel up, right, down or left. They come
    // before the coloured text, which would otherwise be partly covered by them.
    if (outline) {
        painter.setPen(Qt::black);
        painter.drawText(at + QPoint(0, -1), text);
        painter.drawText(at + QPoint(1, 0), text);
        painter.drawText(at + QPoint(0, 1), text);
        painter.drawText(at + QPoint(-1, 0), text);
    }
    painter.setPen(colour);
    painter.drawText(at, text);
}

QString positionText(double value, const char* positive, const char* negative)
{
    // The sign of the unconverted value picks the letter; zero counts as positive and gets N or E.
    const bool southOrWest = value < 0;
    const DegMinSec dms = NmeaToDegMinSec(value);
    // Seconds that are not finite become 0, because converting such a value to int is undefined.
    const double seconds = std::isfinite(dms.seconds) ? double(dms.seconds) : 0.0;
    const int whole = int(seconds);
    // The hundredths are cut off, not rounded: 12.345 seconds print as 12.34. Rounding could give
    // 100, which does not fit the two digits.
    const int hundredths = int((seconds - whole) * 100.0);
    return FormatC("%d\u02DA%02d\u2032%02d.%02d\u2033 %s", dms.degrees, dms.minutes, whole, hundredths,
                   southOrWest ? negative : positive);
}

}  // namespace

void DrawOutlinedText(QPainter& painter, int y, int x, PositionedText::Align align, const QFont& font,
                      const QColor& colour, const QString& text, bool outline)
{
    painter.setFont(font);
    PositionedText t;
    t.x = x;
    t.y = y;
    t.align = align;
    t.anchor = PositionedText::Anchor::Baseline;
    t.text = text;
    drawWithOutline(painter, anchorPoint(QFontMetrics(font), t), text, colour, outline);
}

void DrawOutlinedLine(QPainter& painter, const PositionedText& text)
{
    // Read before drawing, because the outline switches the painter's pen to black.
    const QColor colour = painter.pen().color();
    drawWithOutline(painter, anchorPoint(painter.fontMetrics(), text), text.text, colour, true);
    painter.setPen(colour);
}

QString OverlaySpeedNumber(int kmh, bool useMile)
{
    // The width 3 is only a minimum: 100 km/h prints as 62.14 in miles, while 5 km/h prints as 005
    // in kilometres.
    if (useMile)
        return FormatC("%03.02f", kmh * kKmToMile);
    return FormatC("%03d", kmh);
}

DrawList FrameInfoLayout(OverlayItems items, const MediaFrameInfo& record, int width, int height,
                         const FrameInfoContext& context)
{
    using A = PositionedText::Align;
    DrawList list;
    auto add = [&list](int x, int y, A align, QString text) {
        PositionedText t;
        t.x = x;
        t.y = y;
        t.align = align;
        t.text = std::move(text);
        list.push_back(std::move(t));
    };

    // Left column.
    int y = 5;
    // Rows close up when an item is off. With date and vehicle on, the user line lands at 37; with
    // the date off the vehicle line moves up to 5 and the user line to 21.
    if (items & kOverlayDateTime) {
        const SYSTEMTIME st = MsToSystemTime(RecordTimeMs(record));
        add(5, y, A::Left,
            FormatDateText(st.wYear, st.wMonth, st.wDay, context.dateFormat) +
                FormatTimeText(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds / 10, true, context.timeFormat));
        y = 21;
    }
    if (items & kOverlayVehicleId) {
        add(5, y, A::Left,
            QStringLiteral("%1 : %2").arg(GetLangText(u"GUI", u"VEHICLEID", QStringLiteral("VEHICLEID")),
                                          context.vehicleId));
        y += 16;
    }
    if (items & kOverlayUserId)
        add(5, y, A::Left,
            QStringLiteral("%1 : %2").arg(GetLangText(u"GUI", u"USERID", QStringLiteral("USERID")), context.driverId));

    const QString unit = context.useMile ? GetLangText(u"GUI", u"MPH", QStringLiteral("MPH"))
                                         : GetLangText(u"GUI", u"KMPH", QStringLiteral("KMPH"));

    // Right column: GPS.
    const int right = width - 5;
    if (items & (kOverlayPosition | kOverlayGpsSpeed | kOverlayHeading | kOverlayRpm)) {
        // Position, speed and heading are printed only for status 1. Status 0 and the remaining
        // values each print a single line in their place.
        if (record.gpsStatus == 0) {
            add(right, 5, A::Right, QStringLiteral("GPS Off"));
        } else if (record.gpsStatus != 1) {
            add(right, 5, A::Right, QStringLiteral("NO GPS"));
        } else {
            int gy = 5;
            if (items & kOverlayPosition) {
                add(right, 5, A::Right, positionText(record.latitude, "N", "S"));
                add(right, 21, A::Right, positionText(record.longitude, "E", "W"));
                gy = 37;
            }
            if (items & kOverlayGpsSpeed) {
                // Number and unit are separate right-aligned texts, so the number ends 40 pixels
                // left of the edge whatever the width of the unit.
                add(right - 40, gy, A::Right, OverlaySpeedNumber(record.gpsSpeed, context.useMile));
                add(right, gy, A::Right, unit);
                gy += 16;
            }
            if (items & kOverlayHeading)
                add(right, gy, A::Right, FormatC("%d\u02DA", int(record.heading)) + GetCourseText(float(record.heading)));
        }
    }

    // Bottom of the left side.
    int bottom = height - 5;
    // The alarm line takes the lowest row and lifts what follows by 16 pixels, even when no alarm
    // bit is set. At height 480 the Z line stands at 459 without the alarm item, and at 443 with
    // it.
    if (items & kOverlayAlarm) {
        QString line;
        for (int bit = 0; bit < 4; ++bit)
            if (record.alarmBits & (1u << bit))
                line += context.alarmInputTitles[std::size_t(bit)] + QStringLiteral(", ");
        for (int bit = 0; bit < 2; ++bit)
            if (record.alarmOutBits & (1u << bit))
                line += context.alarmOutputTitles[std::size_t(bit)] + QStringLiteral(", ");
        add(5, height - 21, A::Left, line);
        bottom = height - 21;
    }
    if (items & kOverlayGsensor) {
        add(5, bottom - 48, A::Left, FormatC(" X : %.03f", record.gX * 0.001));
        add(5, bottom - 32, A::Left, FormatC(" Y : %.03f", record.gY * 0.001));
        // One is taken off the scaled Z value, so a raw 1000 prints as 0.000; X and Y are only
        // scaled.
        add(5, bottom - 16, A::Left, FormatC(" Z : %.03f", record.gZ * 0.001 - 1.0));
    }
    if (items & kOverlayPulseSpeed) {
        add(right - 40, bottom - 48, A::Right, OverlaySpeedNumber(record.speed, context.useMile));
        add(right, bottom - 48, A::Right, unit);
    }
    if (items & kOverlayRpm)
        add(right, bottom - 32, A::Right, FormatC("%d rpm", int(record.rpm)));
    if (items & kOverlaySignal) {
        QString line;
        for (int bit = 0; bit < 4; ++bit) {
            if (record.signalBits & (1u << bit)) {
                line += context.signalTitles[std::size_t(bit)];
                if (bit < 3)
                    line += QLatin1Char(' ');
            }
        }
        add(right, bottom - 16, A::Right, line);
    }
    return list;
}

void DrawFrameInfoWithUser(QImage& image, const QFont& font, int channel, OverlayItems items,
                           const MediaFrameInfo& record, const FrameInfoContext& context)
{
    if (image.isNull())
        return;
    // Masks change the pixels before any text is drawn, so the texts stay readable on top of them.
    // The backup mask needs its item bit, its pointer and the in-force flag together.
    if ((items & kOverlayMosaic) && context.mask)
        ApplyMosaicToImage(image, MosaicRowsOf(*context.mask, channel));
    if ((items & kOverlayBackupMosaic) && context.backupMaskInForce && context.backupMask)
        ApplyMosaicToImage(image, MosaicRowsOf(*context.backupMask, channel));

    const DrawList texts = FrameInfoLayout(items, record, image.width(), image.height(), context);
    if (texts.empty())
        return;
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::white);
    for (const PositionedText& t : texts)
        DrawOutlinedLine(painter, t);
}

}  // namespace tl
