/*
 * Turns one frame record into positioned texts and draws them, after the mosaic, onto a picture.
 * The layout needs no font: it gives anchor points, and StampTextRect turns an anchor into a left
 * edge once the font's metrics are known. Because the layout stands apart from the painter,
 * Mp4Writer.cpp can ask which rows will carry text before it draws any. Nothing is kept between
 * calls.
 */
#include "player/export/Mp4Stamp.h"

#include "common/Text.h"
#include "player/core/DrawHelpers.h"
#include "player/core/FrameRecordStore.h"
#include "player/core/GpsHelpers.h"
#include "player/core/TextHelpers.h"
#include "player/core/TimeHelpers.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStaticText>

namespace tl {
namespace {

// The mile value is cut to a whole number, not rounded.
QString SpeedText(int kmh, bool useMile)
{
    if (useMile)
        return FormatC("%d mi/h", int(kmh * kKmToMile));
    return FormatC("%d km/h", kmh);
}

// Serves states below 1; one it does not know gives an empty text, which the painter skips.
QString GpsStateText(int state)
{
    switch (state) {
    case 0: return QStringLiteral("Invalid");
    case -1: return QStringLiteral("No Data");
    case -2: return QStringLiteral("GPS Filter");
    case -3: return QStringLiteral("Unplug");
    default: return QString();
    }
}

}  // namespace

// The limit is exclusive: a picture of exactly 720 lines keeps the small font.
StampMetrics StampMetricsFor(int height)
{
    if (height > 720)
        return {true, 12, 28};
    return {false, 8, 0};
}

StampList Mp4StampLayout(OverlayItems items, const MediaFrameInfo& record, int width, int height,
                         const FrameInfoContext& context)
{
    using A = StampText::Align;
    StampList list;
    auto add = [&list](int x, int y, A align, QString text, bool red = false) {
        list.push_back(StampText{x, y, align, std::move(text), red});
    };
    const StampMetrics m = StampMetricsFor(height);
    // Everything is placed from b, the top of the bottom line, and p, the distance between lines.
    // A 576-line picture has s = 8, so b = 548 and p = 18; a 1080-line one has s = 12, so b = 1048
    // and p = 22.
    const int b = height - m.s - 20;
    const int p = m.s + 10;
    const int right = width - 10;

    if (items & kOverlayVehicleId)
        add(10, 8, A::Left, context.vehicleId);
    if (items & kOverlayUserId)
        add(10, m.s + 18, A::Left, context.driverId);
    if (items & kOverlaySignal) {
        // The three tables are read by signal bit: bits 0 and 1 stand either side of the middle,
        // bit 2 in the middle, bit 3 in the middle one line lower.
        const int xs[4] = {width / 2 - 80, width / 2 + 80, width / 2, width / 2};
        const int ys[4] = {8, 8, 8, m.s + 18};
        const A as[4] = {A::Right, A::Left, A::Centre, A::Centre};
        for (int bit = 0; bit < 4; ++bit)
            if (record.signalBits & (1u << bit))
                add(xs[bit], ys[bit], as[bit], context.signalTitles[std::size_t(bit)], true);
    }
    if (items & kOverlayDateTime) {
        const SYSTEMTIME st = MsToSystemTime(RecordTimeMs(record));
        add(10, b, A::Left, FormatDateTimeText(st, false, context.dateFormat, context.timeFormat));
    }
    if (items & kOverlayGsensor) {
        // The lines are stacked upwards from the date line, so X ends on top: at 576 lines Z is at
        // 530, Y at 512 and X at 494.
        const struct {
            const char* name;
            int value;
            int y;
        } g[3] = {{"Z :", record.gZ, b - p}, {"Y :", record.gY, b - 2 * p}, {"X :", record.gX, b - 3 * p}};
        for (const auto& v : g) {
            add(10, v.y, A::Left, QString::fromLatin1(v.name));
            // The record holds thousandths: 1250 is shown as 1.250. Right alignment keeps the
            // decimals in one column whatever the sign.
            add(m.t + 66, v.y, A::Right, FormatC("%.03f", v.value * 0.001));
        }
    }
    if (items & kOverlayRpm)
        add(right, 8, A::Right, FormatC("%d rpm", int(record.rpm)));
    if (items & kOverlayPulseSpeed)
        add(right, m.s + 18, A::Right, SpeedText(record.speed, context.useMile));
    if (items & kOverlayAlarm) {
        // The list starts below the pulse speed if that is shown: at 576 lines y is 26 + 18 = 44
        // with it and 8 + 18 = 26 without. Each set bit then takes one line, so unset bits leave
        // no gaps.
        int y = ((items & kOverlayPulseSpeed) ? m.s + 18 : 8) + p;
        // The order is that of the bits in alarmBits: 0 to 3 inputs, 4 and 5 outputs, 6 and 7 the
        // first two signals.
        const QString inputTitles[8] = {context.alarmInputTitles[0],  context.alarmInputTitles[1],
                                        context.alarmInputTitles[2],  context.alarmInputTitles[3],
                                        context.alarmOutputTitles[0], context.alarmOutputTitles[1],
                                        context.signalTitles[0],      context.signalTitles[1]};
        for (int bit = 0; bit < 8; ++bit) {
            if (record.alarmBits & (1u << bit)) {
                add(right, y, A::Right, inputTitles[bit], true);
                y += p;
            }
        }
        for (int bit = 0; bit < 2; ++bit) {
            if (record.alarmOutBits & (1u << bit)) {
                add(right, y, A::Right, context.alarmOutputTitles[std::size_t(bit)], true);
                y += p;
            }
        }
    }
    if (items & (kOverlayPosition | kOverlayGpsSpeed | kOverlayHeading)) {
        if (record.gpsStatus < 1) {
            add(right, b, A::Right, GpsStateText(record.gpsStatus));
        } else {
            // This block grows upwards from the bottom line. With all three items at 576 lines,
            // longitude is at 548, latitude at 530, speed at 512 and heading at 494.
            int y = b;
            if (items & kOverlayPosition) {
                add(right, y, A::Right, FormatLongitudeText(record.longitude));
                y -= p;
                add(right, y, A::Right, FormatLatitudeText(record.latitude));
            }
            if (items & kOverlayGpsSpeed) {
                y -= p;
                add(right, y, A::Right, SpeedText(record.gpsSpeed, context.useMile));
            }
            if (items & kOverlayHeading) {
                y -= p;
                add(right, y, A::Right, FormatCourseText(float(record.heading)));
            }
        }
    }
    return list;
}

QRect StampTextRect(const StampText& text, const QFontMetrics& metrics)
{
    // The metrics must be those of the font used for drawing, or right and centred texts miss
    // their anchor. A centred text 101 wide at x = 360 starts at 360 - 50 = 310.
    const int width = metrics.horizontalAdvance(text.text);
    int x = text.x;
    if (text.align == StampText::Align::Right)
        x -= width;
    else if (text.align == StampText::Align::Centre)
        x -= width / 2;
    return QRect(x, text.y, width, metrics.height());
}

void DrawMp4Stamp(QImage& image, const QFont* font, OverlayItems items, const MediaFrameInfo& record,
                  const FrameInfoContext& context)
{
    // The mosaic goes on before the texts, so that a text over a masked cell stays readable.
    if (image.isNull())
        return;
    // The grid covers the whole picture, also when its height was doubled
    // from the recorded size.
    if ((items & kOverlayMosaic) && context.mask)
        ApplyMosaicToImage(image, MosaicRowsOf(*context.mask, record.channel));
    if ((items & kOverlayBackupMosaic) && context.backupMask)
        ApplyMosaicToImage(image, MosaicRowsOf(*context.backupMask, record.channel));

    if (!font || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    const StampList texts = Mp4StampLayout(items, record, image.width(), image.height(), context);
    if (texts.empty())
        return;
    QPainter painter(&image);
    painter.setFont(*font);
    const QFontMetrics fm(*font);
    for (const StampText& t : texts) {
        if (t.text.isEmpty())
            continue;
        const int x = StampTextRect(t, fm).x();
        // Laid out once, drawn five times: the outline, then the text (the
        // top of the line at t.y, so the baseline where drawText puts it).
        QStaticText text(t.text);
        // Qt would otherwise guess the format, and a title that looks like markup would be drawn
        // as rich text.
        text.setTextFormat(Qt::PlainText);
        text.prepare(QTransform(), *font);
        painter.setPen(Qt::black);
        // Four black copies, each one pixel off in one direction, make the outline; the coloured
        // copy has to come last to lie on top.
        for (const auto& [dx, dy] : {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}})
            painter.drawStaticText(x + dx, t.y + dy, text);
        painter.setPen(t.red ? QColor(255, 0, 0) : QColor(Qt::white));
        painter.drawStaticText(x, t.y, text);
    }
}

}  // namespace tl
