// Driving records for the analysis tests, made with the sample-card
// generator's driving-log writer: seconds as the recorder writes them, turned
// into loaded records (or files) through the real format.
#pragma once

#include "player/EDR/DrvFile.h"
#include "tests/support/TempDir.h"
#include "tools/samplecard/DrivingLogs.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace tl::test {

using samplecard::DrivingLog;
using samplecard::DrivingSecond;

// One second at time t (zone 0, GPS fixed), equal GPS and pulse speed.
inline DrivingSecond Second(std::uint32_t t, int speed, int rpm = 0)
{
    DrivingSecond s;
    s.time = t;
    s.zoneMinutes = 0;
    s.gpsFix = 1;
    s.latitude = 3733.0;
    s.longitude = 12659.0;
    s.gpsSpeed = std::uint16_t(speed);
    s.pulseSpeed = std::uint16_t(speed);
    s.rpm = std::uint16_t(rpm);
    s.gX = 0;
    return s;
}

// Consecutive seconds from `start` with these speeds.
inline std::vector<DrivingSecond> Speeds(std::initializer_list<int> speeds, std::uint32_t start = 1000)
{
    std::vector<DrivingSecond> out;
    for (int v : speeds)
        out.push_back(Second(start + std::uint32_t(out.size()), v));
    return out;
}

// n consecutive seconds of one speed and RPM from `start`.
inline std::vector<DrivingSecond> Steady(int n, int speed, int rpm, std::uint32_t start)
{
    std::vector<DrivingSecond> out;
    for (int i = 0; i < n; ++i)
        out.push_back(Second(start + std::uint32_t(i), speed, rpm));
    return out;
}

inline std::vector<DrivingSecond> Join(std::initializer_list<std::vector<DrivingSecond>> parts)
{
    std::vector<DrivingSecond> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The seconds as a file's records, in their loaded form for group 0 (the
// zone of these seconds is 0, so their time is already local).
inline DrvRecords Records(const std::vector<DrivingSecond>& seconds)
{
    DrivingLog log;
    log.driverId = u"TEST";
    log.seconds = seconds;
    const QByteArray bytes = samplecard::DrvFileBytes(log);
    DrvFile file;
    EXPECT_TRUE(file.loadBytes({reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())}));
    DrvRecords records = file.takeRecords();
    for (DB_DRV_FrameInfo& r : records)
        r.setCheckGroup(0);
    return records;
}

// Writes a log into the folder and returns its path.
inline QString WriteLog(const TempDir& dir, const QString& name, const DrivingLog& log)
{
    QString error;
    const QString path = dir.file(name);
    EXPECT_TRUE(samplecard::WriteDrvFile(path, log, &error)) << qPrintable(error);
    return path;
}

// The generator's day (2024-03-15, DrivingLogs.h) in a "driving" folder,
// written once per test program.
inline const samplecard::DrivingDayResult& GeneratedDay()
{
    static TempDir dir;
    static const samplecard::DrivingDayResult day = [] {
        samplecard::DrivingDayOptions o;
        o.folder = dir.file("driving");
        return samplecard::WriteDrivingDay(o);
    }();
    return day;
}

inline DrivingLog Log(std::u16string driver, std::vector<DrivingSecond> seconds, std::u16string vehicle = u"VEH-1")
{
    DrivingLog log;
    log.driverId = std::move(driver);
    log.vehicleId = std::move(vehicle);
    log.seconds = std::move(seconds);
    return log;
}

}  // namespace tl::test
