// A made-up drive for sample recordings: a one-minute city cycle (pull away,
// a right turn, an alarm input, slowing down with a left turn, a stop at a
// light) with a hard braking in every fourth cycle from the first and a
// pothole shock in every fourth from the third, sampled every 100 ms from the
// start of the card. Everything is computed from the step number alone.
#pragma once

#include "player/core/ExternalRecord.h"
#include "player/core/RecordingFiles.h"

#include <cstdint>
#include <vector>

namespace tl::samplecard {

inline constexpr int kDriveStepMs = 100;

struct DriveSample {
    double latitude = 0;   // degrees, north positive
    double longitude = 0;  // degrees, east positive
    double speedKmh = 0;
    double headingDeg = 0;  // 0..360
    double altitude = 0;    // metres
    double tripKm = 0;
    std::int16_t gX = 0, gY = 0, gZ = 1000;     // milli-g
    std::int16_t gX2 = 0, gY2 = 0, gZ2 = 1000;  // second sensor
    std::uint16_t eventBits2 = 0;  // events in force at this moment
    std::uint8_t signalBits = 0;   // 1 left, 2 right, 4 brake, 8 reverse
    std::uint16_t alarmBits = 0;
    std::uint16_t alarmOutBits = 0;
    std::uint16_t pulseSpeed = 0;  // km/h from the speed pulse input
    std::uint16_t rpm = 0;
};

// Samples for steps 0 .. count-1 (step i is i*100 ms after the card start).
std::vector<DriveSample> BuildDrive(int count);

// Degrees to the NMEA form ddmm.mmmm (sign kept), rounded to 4 decimals.
double DegreesToNmea(double degrees);

// Puts the moment's GPS block, G values, event, signal, alarm, speed and RPM
// fields into a record (eventBits gets eventBits2 ORed in, as the recorder does).
void FillMomentFields(MediaFrameInfo& info, const DriveSample& s);

// The GPS status at a moment of the card (milliseconds from its start) when
// the card has outages: seconds 44, 45, 46 and 47 of every one-minute cycle
// give 0 (an invalid fix), -1 (no data), -2 (the GPS filter) and -3 (the
// receiver unplugged); 1 (a fix) at every other moment.
std::int8_t GpsOutageStatus(std::int64_t cardMs);
// Puts that status into a record; a record without a fix holds no position.
void ApplyGpsOutage(MediaFrameInfo& info, std::int64_t cardMs);

// Tachograph records of the moment; the wall-clock time is given as UTC seconds.
ExternalRecordType3 MakeExternalType3(const DriveSample& s, std::int64_t wallSeconds);
ExternalRecordType4 MakeExternalType4(const DriveSample& s, std::int64_t wallSeconds);

}  // namespace tl::samplecard
