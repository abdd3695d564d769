// Driving logs (.drv) as the recorder writes them into the card's "driving"
// folder: one file per stretch of driving, one record per second. A single
// log is built from its seconds; a whole day comes from a made-up fleet day
// (WriteDrivingDay) whose figures can be counted from the profile below.
//
// The day: one file per hour from local midnight, 3600 seconds each, driven
// by three drivers in turn (hours 0-9 "D-0001 KIM MINJUN", an id longer than
// the 12 units a slot keeps; 10-16 "D-0002 LEE"; 17-23 "D-0003 PARK"). An
// hour is six ten-minute cycles of pulse speed (km/h, by second c of the
// cycle): standing with the engine idling until 29; 16 at 30 (a sudden
// start); +2 a second to 56 at 50; 56/57 alternating every ten seconds to
// 150; 72 at 151 (a sudden acceleration); +2 a second to 90 at 160; 90 to
// 200; -2 a second to 70 at 210; 70 to 300; 54 at 301 (a sudden braking),
// 50 from 302 to 400; -2 a second to 0 at 425; standing to 445; +2 a second
// to 40 at 465; 40 to 560; -2 a second to 0 at 580; standing to 599. The
// engine turns at 750 r/min standing and 700 + 25 x speed moving. So each
// cycle holds one sudden start, acceleration and braking, one over-speed
// run of 51 seconds at or above 80, one economy run and one over-RPM run of
// 150 seconds each (at or above 60 km/h, 2400 r/min), top speed 90.
// Hours 12 and 18 differ: hour 12 idles for its first 700 seconds (one
// idling event), hour 18 idles for 660 seconds with the recorder off from
// second 300 to 344 when gaps are on (two short idles, no event; without
// gaps one event); both then stand with the engine off until 1200 and run
// four cycles. With gaps, hour 6 also misses seconds 100-104 of its first
// cycle (at cruise). GPS: the position runs round a loop near Seoul; hour 2
// loses the fix (GPS off) in seconds 60-89 of its first cycle and has no
// reception (fix 2) in seconds 60-79 of its second, all at cruise, so the
// counts are the same for GPS and pulse speed. GPS speed equals pulse speed
// where there is a fix. Times are written as the recorder's clock (UTC),
// with the zone in every record.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

namespace tl::samplecard {

// One second of driving.
struct DrivingSecond {
    std::uint32_t time = 0;  // the recorder's clock (UTC seconds since 1970)
    std::int16_t zoneMinutes = 540;
    std::uint8_t gpsFix = 1;  // 0 GPS off, 1 fixed, 2 no reception
    double latitude = 0;      // NMEA ddmm.mmmm
    double longitude = 0;     // NMEA dddmm.mmmm
    std::uint16_t gpsSpeed = 0;
    std::int16_t altitude = 0;
    std::uint16_t heading = 0;
    std::int16_t gX = 0, gY = 0, gZ = 1000;  // the sensor's milli-g
    std::uint16_t pulseSpeed = 0;
    std::uint16_t rpm = 0;
};

struct DrivingLog {
    std::u16string driverId;   // up to 30 units
    std::u16string vehicleId;  // up to 30 units
    std::vector<DrivingSecond> seconds;
    int trailingBytes = 0;  // a cut record after the last whole one
};

// The file's bytes: header, records, trailing bytes. The bytes the analysis
// does not read carry values of their own (record magic, a check-group byte
// of 3, a stale G value), as the recorder's do.
QByteArray DrvFileBytes(const DrivingLog& log);
bool WriteDrvFile(const QString& path, const DrivingLog& log, QString* error);

// "SSSSSSSSSS_YYYYMMDD_HHMMSS.drv" of a log starting at that local time.
QString DrivingLogName(int sequence, std::int64_t localSeconds);

struct DrivingDayOptions {
    QString folder;                                // written into; made when missing
    QString date = QStringLiteral("2024-03-15");  // the local day
    int zoneMinutes = 540;
    bool gaps = true;  // the recorder's pauses in hours 6 and 18
};

struct DrivingDayResult {
    bool ok = false;
    QString error;
    QStringList files;  // in time order
    int records = 0;
};

DrivingDayResult WriteDrivingDay(const DrivingDayOptions& options);

// The day's profile: pulse speed of second c (0-599) of a cycle.
int DrivingCycleSpeed(int c);

}  // namespace tl::samplecard
