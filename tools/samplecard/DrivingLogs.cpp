/*
 * Generates one day of driving as 24 hourly log files with one record per second. WriteDrivingDay
 * derives speed and engine state from the hour and second, adds position, forces and GPS state,
 * and collects the seconds in a DrivingLog. DrvFileBytes turns that log into a header followed by
 * fixed-size records, and WriteDrvFile stores the result. Distance and the last speed carry over
 * from hour to hour, so the hours have to be produced in order.
 */
#include "tools/samplecard/DrivingLogs.h"

#include "player/EDR/DrvFile.h"
#include "tools/samplecard/DriveModel.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cmath>
#include <numbers>

namespace tl::samplecard {
namespace {

constexpr int kHoursPerDay = 24;
constexpr int kSecondsPerHour = 3600;
constexpr int kCycleSeconds = 600;

const std::u16string kVehicle = u"\uC11C\uC6B812\uAC003456";  // a Korean number plate

std::u16string DriverOfHour(int hour)
{
    // The limits are whole hours, so the driver changes only from one file to the next.
    if (hour < 10)
        return u"D-0001 KIM MINJUN";
    if (hour < 17)
        return u"D-0002 LEE";
    return u"D-0003 PARK";
}

// Small deterministic vibration in [-amp, amp].
int Noise(std::uint32_t n, int amp)
{
    // The mixing relies on 32-bit unsigned wrap-around. Equal inputs give equal noise, so a day
    // can be generated again with the same values.
    n ^= n >> 16;
    n *= 0x7feb352dU;
    n ^= n >> 15;
    n *= 0x846ca68bU;
    n ^= n >> 16;
    return int(n % std::uint32_t(2 * amp + 1)) - amp;
}

struct Moment {
    int speed = 0;
    int rpm = 0;
};

Moment MomentOf(int hour, int second)
{
    // Hours 12 and 18 begin with idling, to second 700 or 660, and then have the engine off until
    // second 1200. As 1200 is two whole cycles, driving resumes at the start of a cycle, in step
    // with the other hours.
    int c = second % kCycleSeconds;
    if (hour == 12 || hour == 18) {
        const int idleUntil = hour == 12 ? 700 : 660;
        if (second < idleUntil)
            return {0, 750};
        if (second < 1200)
            return {0, 0};  // engine off
        c = (second - 1200) % kCycleSeconds;
    }
    const int v = DrivingCycleSpeed(c);
    // A standing car idles at 750; at 90 km/h the result is 700 + 25 * 90 = 2950.
    return {v, v == 0 ? 750 : 700 + 25 * v};
}

bool RecorderOff(int hour, int second)
{
    // Both ends are included, so the gaps are 5 and 45 seconds long and a day with gaps has 50
    // records fewer than 86400.
    return (hour == 6 && second >= 100 && second <= 104) || (hour == 18 && second >= 300 && second <= 344);
}

// 0 GPS off, 1 fixed, 2 no reception.
std::uint8_t FixOf(int hour, int second)
{
    if (hour != 2)
        return 1;
    // Hour 2 holds 30 seconds with the GPS off and, later, 20 seconds without reception.
    if (second >= 60 && second <= 89)
        return 0;
    if (second >= 660 && second <= 679)
        return 2;
    return 1;
}

// A loop of 5 km radius near Seoul, followed by distance.
struct Loop {
    static constexpr double kRadius = 5000.0;
    static constexpr double kLat0 = 37.55, kLon0 = 126.98;
    // Grows through the whole day and is not wrapped at the end of a lap of about 31.4 km; place()
    // copes with any number of laps.
    double metres = 0;

    void place(DrivingSecond& s) const
    {
        // Distance over radius is the angle in radians, measured from due east of the centre and
        // turning anticlockwise. A quarter lap, 7854 m, puts the car due north of the centre,
        // heading 270.
        const double theta = metres / kRadius;
        const double lat = kLat0 + kRadius * std::sin(theta) / 111320.0;
        const double lon = kLon0 + kRadius * std::cos(theta) / (111320.0 * std::cos(kLat0 * std::numbers::pi / 180));
        s.latitude = DegreesToNmea(lat);
        s.longitude = DegreesToNmea(lon);
        double heading = std::fmod(360.0 - theta * 180.0 / std::numbers::pi, 360.0);
        // fmod keeps the sign, so after the first lap the value is negative and needs one more
        // turn.
        if (heading < 0)
            heading += 360.0;
        s.heading = std::uint16_t(heading);
        s.altitude = std::int16_t(40.0 + 15.0 * std::sin(theta));
    }
};

}  // namespace

// Each line covers the seconds left over by the lines above it, so their order matters. The caller
// passes 0 to 599.
int DrivingCycleSpeed(int c)
{
    if (c < 30) return 0;
    if (c <= 50) return 16 + 2 * (c - 30);
    // Integer division makes the speed alternate between 56 and 57 every ten seconds: second 60
    // gives 56, second 70 gives 57.
    if (c <= 150) return 56 + (c / 10) % 2;
    // Starts at 72 right after 57, a jump of 15 km/h within one second, and reaches 90 at second
    // 160.
    if (c <= 160) return 72 + 2 * (c - 151);
    if (c <= 200) return 90;
    if (c <= 210) return 90 - 2 * (c - 200);
    if (c <= 300) return 70;
    // One second at 54 makes the fall from 70 to 50 a drop of 16 followed by one of 4.
    if (c == 301) return 54;
    if (c <= 400) return 50;
    if (c <= 425) return 50 - 2 * (c - 400);
    if (c <= 445) return 0;
    if (c <= 465) return 2 * (c - 445);
    if (c <= 560) return 40;
    if (c <= 580) return 40 - 2 * (c - 560);
    return 0;
}

QByteArray DrvFileBytes(const DrivingLog& log)
{
    DB_DRV_Header header;
    static const char kFilePart[] = "TRKDRV01";
    std::copy_n(kFilePart, 8, header.bytes.begin());
    // These header bytes count up from 0xA0 to 0xAD, so no two of them are equal.
    for (int i = 36; i < 50; ++i)
        header.bytes[std::size_t(i)] = std::uint8_t(0xA0 + i - 36);
    header.setDriverId(log.driverId);
    header.setVehicleId(log.vehicleId);
    for (int i = 170; i < kDrvHeaderSize; ++i)
        header.bytes[std::size_t(i)] = std::uint8_t(0xC0 + i - 170);

    QByteArray bytes(reinterpret_cast<const char*>(header.bytes.data()), kDrvHeaderSize);
    // Room for one record more than needed covers the trailing bytes, which are always fewer than
    // a record.
    bytes.reserve(kDrvHeaderSize + qsizetype(log.seconds.size() + 1) * kDrvRecordSize);
    for (const DrivingSecond& s : log.seconds) {
        DB_DRV_FrameInfo r;
        r.setMagic(kDrvRecordMagic);
        r.setValidMark(1);
        r.setTime(s.time);
        r.setTimeZoneMinutes(s.zoneMinutes);
        r.setGpsFix(s.gpsFix);
        r.setLatitude(s.latitude);
        r.setLongitude(s.longitude);
        r.setGpsSpeed(s.gpsSpeed);
        r.setAltitude(s.altitude);
        r.setHeading(s.heading);
        r.setGX(s.gX);
        r.setGY(s.gY);
        r.setGZ(s.gZ);
        r.setFileGX(0x1357);   // a stale value the analysis never reads
        r.setCheckGroup(3);    // never honoured: the database stamps its own
        r.setPulseSpeed(s.pulseSpeed);
        r.setRpm(s.rpm);
        bytes.append(reinterpret_cast<const char*>(r.bytes.data()), kDrvRecordSize);
    }
    // The tail is cut to one byte less than a record, so it can never be counted as a whole one.
    bytes.append(QByteArray(std::min(log.trailingBytes, kDrvRecordSize - 1), '\x5A'));
    return bytes;
}

bool WriteDrvFile(const QString& path, const DrivingLog& log, QString* error)
{
    const QByteArray bytes = DrvFileBytes(log);
    QFile f(path);
    // The tests run from left to right and stop at the first failure. A short write counts as one,
    // and the flush brings out errors that buffering would hold back. The error pointer may be
    // null.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush()) {
        if (error)
            *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}

QString DrivingLogName(int sequence, std::int64_t localSeconds)
{
    // The sequence is padded to ten digits, so names sort by number. The seconds already contain
    // the local offset and are formatted as UTC so that no second shift is applied.
    return QStringLiteral("%1_%2.drv")
        .arg(sequence, 10, 10, QLatin1Char('0'))
        .arg(QDateTime::fromSecsSinceEpoch(localSeconds, Qt::UTC).toString(QStringLiteral("yyyyMMdd_HHmmss")));
}

DrivingDayResult WriteDrivingDay(const DrivingDayOptions& o)
{
    DrivingDayResult result;
    const QDate date = QDate::fromString(o.date, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid()) {
        result.error = QStringLiteral("the driving day must be a date YYYY-MM-DD");
        return result;
    }
    if (!QDir().mkpath(o.folder)) {
        result.error = QStringLiteral("cannot create folder %1").arg(o.folder);
        return result;
    }
    // Local midnight expressed as if it were UTC; the zone is taken off later, record by record.
    const std::int64_t midnight = QDateTime(date, QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    // Both live outside the hour loop, so position and acceleration run on smoothly from one file
    // to the next.
    Loop loop;
    int previousSpeed = 0;
    for (int hour = 0; hour < kHoursPerDay; ++hour) {
        DrivingLog log;
        log.driverId = DriverOfHour(hour);
        log.vehicleId = kVehicle;
        log.seconds.reserve(kSecondsPerHour);
        for (int second = 0; second < kSecondsPerHour; ++second) {
            const Moment m = MomentOf(hour, second);
            const std::int64_t local = midnight + std::int64_t(hour) * kSecondsPerHour + second;
            const int change = m.speed - previousSpeed;
            previousSpeed = m.speed;
            // Done before the gap test: the car keeps moving while the recorder is off, and the
            // position after a gap is further along the loop.
            loop.metres += m.speed / 3.6;
            if (o.gaps && RecorderOff(hour, second))
                continue;
            DrivingSecond s;
            // Records hold UTC: with a zone of 540 minutes, local midnight is stored as 15:00 of
            // the day before.
            s.time = std::uint32_t(local - std::int64_t(o.zoneMinutes) * 60);
            s.zoneMinutes = std::int16_t(o.zoneMinutes);
            s.gpsFix = FixOf(hour, second);
            // Only GPS off leaves position and speed at their defaults; seconds without reception
            // still get both.
            if (s.gpsFix != 0) {
                loop.place(s);
                s.gpsSpeed = std::uint16_t(m.speed);
            }
            const auto n = std::uint32_t(local);
            // One km/h per second is about 28 milli-g, so the 16 km/h drop in the cycle gives
            // about -448.
            s.gX = std::int16_t(change * 28 + Noise(n, 12));
            // Speed squared over the radius: 90 km/h is 25 m/s, and 625 / 5000 / 9.8 * 1000 rounds
            // to 13 milli-g before the noise.
            s.gY = std::int16_t(std::lround((m.speed / 3.6) * (m.speed / 3.6) / Loop::kRadius / 9.8 * 1000.0)
                                + Noise(n * 3u + 1u, 8));
            s.gZ = std::int16_t(1000 + Noise(n * 7u + 2u, 10));
            s.pulseSpeed = std::uint16_t(m.speed);
            s.rpm = std::uint16_t(m.rpm);
            log.seconds.push_back(s);
        }
        const std::int64_t start = midnight + std::int64_t(hour) * kSecondsPerHour;
        const QString path = o.folder + QLatin1Char('/') + DrivingLogName(hour + 1, start);
        // The first failed write ends the day with ok still false; the files finished so far
        // remain on disk and in the list.
        if (!WriteDrvFile(path, log, &result.error))
            return result;
        result.files << path;
        result.records += int(log.seconds.size());
    }
    result.ok = true;
    return result;
}

}  // namespace tl::samplecard
