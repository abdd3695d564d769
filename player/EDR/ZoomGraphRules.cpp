/*
 * Turns a selected time and the drive records into the pixel columns, labels and texts that the
 * zoom window, the map's GPS strip and the report dialogs show. MakeZoomWindow fixes the first
 * second, the last second and the pixels per second; the two reducers use that scale to turn times
 * into columns, and ZoomSecondAt goes the other way for the mouse. Each reducer skips records
 * outside the window, gathers values until a record reaches a new pixel, and then emits a column
 * unless the step is a gap. A window without a positive scale yields no columns and no second.
 */
#include "player/EDR/ZoomGraphRules.h"

#include "common/LangText.h"
#include "common/Text.h"
#include "player/core/GpsHelpers.h"
#include "player/core/TimeHelpers.h"

#include <algorithm>
#include <cmath>

namespace tl {
namespace {

constexpr double kMetreToYard = 1.0936132983377078;
constexpr float kMilliG = 0.001f;  // single precision, as the read-out has always scaled
const QString kNoPosition = QStringLiteral("-\u02DA--\u2032--.--\u2033 ");

// "35˚30′30.00″S" with a blank before the hemisphere letter.
QString WithBlankBeforeLetter(QString text)
{
    // An empty text has no last letter, and the insert position would be -1.
    if (!text.isEmpty())
        text.insert(text.size() - 1, QLatin1Char(' '));
    return text;
}

// The width of a column's band tick: one second's width, and one pixel more.
int ZoomTick(float pixelsPerSecond)
{
    // At 2.5 pixels per second the tick is 3 wide, at 0.5 it is 1, so a tick never shrinks to
    // nothing.
    return int(std::trunc(pixelsPerSecond + 1.0f));
}

// Whether a column `step` pixels after the previous one is drawn: a step of
// more than one second's width is a gap.
bool ZoomColumnFollows(int step, float pixelsPerSecond)
{
    // Truncation can put neighbouring seconds up to one pixel further apart than the scale says,
    // hence the extra pixel. At 2.5 pixels per second steps of 1 to 3 follow and 4 is a gap. A
    // step of 0 or less, as when times run backwards, draws nothing.
    return step >= 1 && float(step) < pixelsPerSecond + 1.0f;
}

}  // namespace

int ZoomMinutesOf(const EDRSettings& settings)
{
    static const EDRSettings defaults;
    const int n = settings.GRID_MINVALUE;
    return n >= 1 && n <= 10 ? n : defaults.GRID_MINVALUE;
}

int ZoomWindow::lineX(std::int64_t seconds) const
{
    return int(std::trunc(double(seconds - start) * pixelsPerSecond));
}

// Example: 10:07:42 with 5 minutes and a width of 600 gives 10:05:00 to 10:10:00 at 2 pixels per
// second. With 2 minutes the offset (2 - 1) / 2 is 0, so the window starts at the selected minute.
// A width of 0 or less gives scale 0, which valid() reports as false.
ZoomWindow MakeZoomWindow(SYSTEMTIME selected, int minutes, int width)
{
    ZoomWindow w;
    w.minutes = minutes >= 1 ? minutes : 1;
    selected.wSecond = 0;
    selected.wMilliseconds = 0;
    w.start = SystemTimeToTime(selected) - std::int64_t((w.minutes - 1) / 2) * 60;
    w.end = w.start + 60 * std::int64_t(w.minutes);
    w.pixelsPerSecond = float(std::max(0, width)) / float(w.minutes) / 60.0f;
    return w;
}

// Inverse of lineX up to truncation: at 2 pixels per second, x 100 is the second start + 50. The
// valid() test also keeps the division away from a zero scale.
std::optional<std::int64_t> ZoomSecondAt(const ZoomWindow& window, int x)
{
    if (!window.valid())
        return std::nullopt;
    // In double: the seconds since 1970 do not fit a float's mantissa.
    return std::int64_t(std::trunc(double(x) / double(window.pixelsPerSecond) + double(window.start)));
}

int ZoomFirstMinute(bool analyzed, SYSTEMTIME selected, int minutes)
{
    if (!analyzed)
        return 0;
    // Must use the same offset as MakeZoomWindow, or the labels would not match the lines. Minute
    // 1 with 5 minutes gives -1, which ZoomMinuteLabels turns into 59.
    return int(selected.wMinute) - (std::max(1, minutes) - 1) / 2;
}

std::vector<DayLabel> ZoomMinuteLabels(int firstMinute, int minutes, int gridLeft, int gridWidth, int y)
{
    minutes = std::max(1, minutes);
    std::vector<DayLabel> out;
    out.reserve(std::size_t(minutes) + 1);
    const float f = float(gridWidth) / float(minutes);
    for (int i = 0; i <= minutes; ++i) {
        // In C++ the remainder keeps the sign, so -1 % 60 is -1; adding 60 and taking the
        // remainder again gives 59.
        const int minute = ((firstMinute + i) % 60 + 60) % 60;
        out.push_back({int(std::trunc(i * f + float(gridLeft - 7))), y, QString::number(minute)});
    }
    return out;
}

int ZoomMinuteLineX(int i, int width, int minutes)
{
    // Multiplying before dividing puts the last line, i equal to minutes, on the full width.
    return int(std::trunc(float(i) * float(width) / float(std::max(1, minutes))));
}

ZoomSpeedAxisLabels MakeZoomSpeedAxisLabels(const DayGraphScales& scales, bool useMile, int gridLeft,
                                            int gridHeight, int frameWidth)
{
    return MakeSpeedQuarterLabels(scales, useMile, gridLeft, gridHeight - 20, frameWidth);
}

// A column is closed by the first record that reaches its pixel; later records on that pixel add
// to the maxima of the next column. At 0.5 pixels per second the first four seconds fall on x 0,
// 1, 1 and 2: the column at 1 shows the second one, the column at 2 the larger of the third and
// fourth.
std::vector<ZoomSpeedColumn> ReduceZoomSpeed(std::span<const DB_DRV_FrameInfo> records, const ZoomSpeedInput& in)
{
    std::vector<ZoomSpeedColumn> out;
    const ZoomWindow& w = in.window;
    if (!w.valid())
        return out;
    const int p = in.plotHeight;
    const bool gps = in.source == EDASpeedSource::Gps;
    const float pps = w.pixelsPerSecond;
    const int tick = ZoomTick(pps);

    // lastX starts at -1 so that a first record on pixel 0 is not taken for a repeated one.
    int prevX = 0, lastX = -1;
    int prevSpeedY = p, prevRpmY = p;
    int gpsMax = 0, pulseMax = 0, rpmMax = 0, prevGps = 0, prevPulse = 0, prevRpm = 0;
    for (const DB_DRV_FrameInfo& r : records) {
        const std::int64_t t = r.time();
        if (!w.contains(t))
            continue;
        // Drawn at the end of its second.
        const float fx = float(t - w.start + 1) * pps;
        if (gps) {
            if (r.gpsFix() != 0)
                gpsMax = std::max<int>(gpsMax, r.gpsSpeed());
        } else {
            pulseMax = std::max<int>(pulseMax, r.pulseSpeed());
        }
        const int v = gps ? gpsMax : pulseMax;
        const int speedY = DayValueY(v, p, in.scales.speed);
        rpmMax = std::max<int>(rpmMax, r.rpm());
        const int x = int(std::trunc(fx));
        if (x == lastX)
            continue;
        lastX = x;
        const int rpmY = DayValueY(rpmMax, p, in.scales.rpm);
        if (ZoomColumnFollows(x - prevX, pps)) {
            ZoomSpeedColumn c;
            c.prevX = prevX;
            c.x = x;
            c.tick = tick;
            // A segment is drawn when either end is above zero, so the curve rises from and falls
            // to the base line but a standstill draws none. The speed source not in use stays 0
            // throughout, so testing both is harmless.
            c.speedSegment = gpsMax != 0 || prevGps != 0 || pulseMax != 0 || prevPulse != 0;
            c.speedFrom = prevSpeedY;
            c.speedTo = speedY;
            c.rpmSegment = rpmMax != 0 || prevRpm != 0;
            c.rpmFrom = prevRpmY;
            c.rpmTo = rpmY;
            if (rpmMax != 0 || prevRpm != 0)
                c.engine = rpmMax > in.group.RPM ? DayColour::Red : DayColour::Blue;
            // With GPS, the record that closes the column must itself have a fix for the speed
            // band to be coloured. With SPEED 80 and ECOSPEED 60, 81 is red, 80 and 60 are green,
            // and 59 stays empty.
            if (c.speedSegment) {
                c.drive = DayColour::Blue;
                if (!gps || r.gpsFix() != 0) {
                    if (v > in.group.SPEED)
                        c.over = DayColour::Red;
                    else if (v >= in.group.ECOSPEED)
                        c.over = DayColour::Green;
                }
            } else if (rpmMax != 0) {
                c.drive = DayColour::Grey;
            }
            out.push_back(c);
        }
        // Runs for gaps too: the undrawn column still supplies the starting point of the next one.
        prevGps = gpsMax;
        prevPulse = pulseMax;
        prevRpm = rpmMax;
        gpsMax = pulseMax = rpmMax = 0;
        prevX = x;
        prevSpeedY = speedY;
        prevRpmY = rpmY;
    }
    return out;
}

std::vector<ZoomGColumn> ReduceZoomG(std::span<const DB_DRV_FrameInfo> records, const ZoomGInput& in)
{
    std::vector<ZoomGColumn> out;
    const ZoomWindow& w = in.window;
    if (!w.valid())
        return out;
    const int p = in.plotHeight;
    const int v = in.scales.g;
    const float pps = w.pixelsPerSecond;
    const int tick = ZoomTick(pps);

    const int middle = p / 2;
    // A record in the window's first second falls on x 0, a step of 0: it draws no column but
    // gives the next one its starting heights.
    int prevX = 0, lastX = -1;
    int prevYX = middle, prevYY = middle, prevYZ = middle;
    int cX = 0, cY = 0, cZ = 0, cG = 0;
    for (const DB_DRV_FrameInfo& r : records) {
        const std::int64_t t = r.time();
        if (!w.contains(t))
            continue;
        const float fx = float(t - w.start) * pps;
        // Two X values are tracked: gX decides the event colour through cG, while fileGX draws the
        // curve through cX.
        KeepLargestMagnitude(cG, r.gX());
        KeepLargestMagnitude(cX, r.fileGX());
        KeepLargestMagnitude(cY, r.gY());
        KeepLargestMagnitude(cZ, r.gZ());
        const int x = int(std::trunc(fx));
        if (x == lastX)
            continue;
        lastX = x;
        const DayGHeights h = DayGHeightsOf(cX, cY, cZ, p, v);
        if (ZoomColumnFollows(x - prevX, pps)) {
            ZoomGColumn c;
            c.prevX = prevX;
            c.x = x;
            c.tick = tick;
            c.yFrom = prevYY;
            c.yTo = h.y;
            c.zFrom = prevYZ;
            c.zTo = h.z;
            c.xFrom = prevYX;
            c.xTo = h.x;
            // The thresholds come from the check group of the record that closes the column, even
            // when an earlier record supplied the strongest value.
            if (cG != kDayNoGValue)
                c.event = GEventStripColour(cG, DayGroupOf(r.checkGroup(), in.groups));
            out.push_back(c);
        }
        cX = cY = cZ = cG = 0;
        prevX = x;
        prevYX = h.x;
        prevYY = h.y;
        prevYZ = h.z;
    }
    return out;
}

std::vector<ReadoutText> ZoomReadoutTexts(const DB_DRV_FrameInfo& r, int speedDisplay, int useMile)
{
    std::vector<ReadoutText> out;
    if (r.validMark() == 0 || r.magic() != kDrvRecordMagic)
        return out;
    // Widened before the multiplication, because present-day times in milliseconds do not fit 32
    // bits.
    const SYSTEMTIME st = MsToSystemTime(std::int64_t(r.time()) * 1000);
    if (st.wYear == 0 || st.wMonth == 0 || st.wDay == 0)
        return out;
    out.push_back({10, false,
                   FormatC("%d.%02d.%02d %02d:%02d:%02d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
                           st.wSecond)});
    out.push_back({150, false, QStringLiteral("X :")});
    out.push_back({195, true, FormatC("%.03f", double(float(r.fileGX()) * kMilliG))});
    out.push_back({205, false, QStringLiteral("Y :")});
    out.push_back({250, true, FormatC("%.03f", double(float(r.gY()) * kMilliG))});
    out.push_back({260, false, QStringLiteral("Z :")});
    // At rest Z reads about 1000, shown as 0.000; 1250 shows 0.250.
    out.push_back({305, true, FormatC("%.03f", double(float(r.gZ()) * kMilliG) - 1.0)});
    const bool gps = speedDisplay != 0;
    if (!gps || r.gpsFix() != 0) {
        // Miles are cut, not rounded: 100 km/h reads 62 MPH. Leaving the speed out does not move
        // the RPM texts, since every text has its own fixed x.
        const int speed = gps ? r.gpsSpeed() : r.pulseSpeed();
        out.push_back({390, true,
                       useMile == 1 ? FormatC("%d MPH", int(std::trunc(speed * kKmhToMile)))
                                    : FormatC("%d km/h", speed)});
    }
    out.push_back({420, false, QStringLiteral("RPM : ")});
    out.push_back({480, true, FormatC("%d", int(r.rpm()))});
    return out;
}

QString StripLatitudeText(double nmeaLatitude)
{
    return WithBlankBeforeLetter(FormatLatitudeText(nmeaLatitude));
}

QString StripLongitudeText(double nmeaLongitude)
{
    return WithBlankBeforeLetter(FormatLongitudeText(nmeaLongitude));
}

std::vector<ReadoutText> MapStripTexts(const DB_DRV_FrameInfo* record, int useMile)
{
    std::vector<ReadoutText> out;
    if (!record)
        return out;
    const DB_DRV_FrameInfo& r = *record;
    // Stricter than ZoomReadoutTexts, which accepts any non-zero value: here 1 alone counts as a
    // fix, 0 reads "GPS Off" and any other value "No GPS". Without a fix, speed, altitude and
    // position show dashes while the units stay.
    const bool fixed = r.gpsFix() == 1;
    // Miles, yards and their units only for USEMILE 1, like every other
    // window (any other value is kilometres).
    const bool miles = useMile == 1;
    if (fixed)
        out.push_back({5, false, QStringLiteral("GPS")});
    else
        out.push_back({5, false, r.gpsFix() == 0 ? QStringLiteral("GPS Off") : QStringLiteral("No GPS")});
    if (!fixed)
        out.push_back({80, true, QStringLiteral("---")});
    else if (miles)
        out.push_back({80, true, FormatC("%3.02f", r.gpsSpeed() * kKmhToMile)});
    else
        out.push_back({80, true, FormatC("%3d", int(r.gpsSpeed()))});
    out.push_back({83, false,
                   miles ? GetLangText(u"GUI", u"MPH", QStringLiteral("MPH"))
                         : GetLangText(u"GUI", u"KMPH", QStringLiteral("KMPH"))});
    if (!fixed)
        out.push_back({230, true, miles ? QStringLiteral("--- yard") : QStringLiteral("--- m")});
    else if (miles)
        out.push_back({230, true, FormatC("%3.02f yard", r.altitude() * kMetreToYard)});
    else
        out.push_back({230, true, FormatC("%3d m", int(r.altitude()))});
    out.push_back({400, false, fixed ? StripLatitudeText(r.latitude()) : kNoPosition});
    out.push_back({480, false, fixed ? StripLongitudeText(r.longitude()) : kNoPosition});
    return out;
}

// Height is measured from the shifted y, and width follows from height. With top 0 and bottom
// 1080, y is 10 and height 1020; 1020 / 29 is cut to 35, so the width is 700, always a multiple of
// 20.
ReportPlacement ReportDialogPlacement(int left, int top, int bottom)
{
    ReportPlacement p;
    p.x = left + 10;
    p.y = top + 10;
    p.height = (bottom - 50) - p.y;
    // As wide as an A4 page of that height; a monitor that does not start
    // at x 0 changes where the dialog opens, not how wide it is.
    p.width = 20 * (p.height / 29);
    return p;
}

}  // namespace tl
