/*
 * Computes a repeatable drive and converts its samples into the fields of media and tachograph
 * records. BuildDrive takes speed and turn rate from fixed curves over the cycle and adds them up
 * into position, heading and distance, so a sample depends on all the steps before it. The
 * conversion functions take one sample each and keep no state. Samples hold decimal degrees; the
 * records get the NMEA form through DegreesToNmea. ApplyGpsOutage overwrites fields that
 * FillMomentFields sets, so it has to run second.
 */
#include "tools/samplecard/DriveModel.h"

#include <QDateTime>

#include <cmath>
#include <numbers>

namespace tl::samplecard {
namespace {

constexpr double kCycle = 60.0;  // seconds

// Which of the cycles carry an event: the hard braking comes in every
// fourth cycle from the first, the shock in every fourth from the third; the
// cycles between are quiet, so a card has normal and event recordings.
bool BrakeCycle(double t) { return std::int64_t(t / kCycle) % 4 == 0; }
// Cycles count from 0, so 120 to 180 s is cycle 2, the first with a shock, and the next one is
// cycle 6 at 360 s.
bool ShockCycle(double t) { return std::int64_t(t / kCycle) % 4 == 2; }

// Speed in km/h at time t.
double CycleSpeed(double t)
{
    // The branches below test just the upper bound of their span and rely on the earlier ones
    // having failed, so their order matters.
    const double c = std::fmod(t, kCycle);
    // Linear interpolation from v0 at c0 to v1 at c1: ramp(13, 12, 14, 50, 20) gives 35.
    auto ramp = [](double x, double c0, double c1, double v0, double v1) {
        return v0 + (v1 - v0) * (x - c0) / (c1 - c0);
    };
    if (c < 8) return ramp(c, 0, 8, 0, 50);
    // A quiet cycle leaves here for seconds 8 to 22 and skips the braking branches. Both paths
    // reach 60 at second 22, so the rest of the cycle is shared without a jump.
    if (!BrakeCycle(t) && c < 22) return ramp(c, 8, 22, 50, 60);
    if (c < 12) return 50;
    if (c < 14) return ramp(c, 12, 14, 50, 20);  // hard braking
    if (c < 22) return ramp(c, 14, 22, 20, 60);
    if (c < 45) return 60;
    if (c < 55) return ramp(c, 45, 55, 60, 0);
    return 0;
}

// Turn rate in degrees per second at second c of the cycle.
double CycleTurnRate(double c)
{
    // The two turns add up to about +60 degrees per cycle, so the heading comes round again after
    // six cycles.
    if (c >= 24 && c < 33) return 10.0;  // right turn, 90 degrees
    if (c >= 46 && c < 50) return -7.5;  // left turn, 30 degrees
    return 0;
}

// Small deterministic vibration in [-amp, amp].
int Noise(std::uint32_t n, int amp)
{
    // The unsigned multiplications wrap by definition, so the result is the same on every
    // platform. The last line folds it into 2 * amp + 1 values: amp 12 gives -12 to 12, and n = 0
    // gives -12.
    n ^= n >> 16;
    n *= 0x7feb352dU;
    n ^= n >> 15;
    n *= 0x846ca68bU;
    n ^= n >> 16;
    return int(n % std::uint32_t(2 * amp + 1)) - amp;
}

std::int16_t Clamp16(double v)
{
    // The value is limited before rounding, so the narrowing cast always fits.
    return std::int16_t(std::lround(std::fmax(-32768.0, std::fmin(32767.0, v))));
}

}  // namespace

std::vector<DriveSample> BuildDrive(int count)
{
    std::vector<DriveSample> out;
    if (count <= 0)
        return out;
    out.reserve(std::size_t(count));
    constexpr double dt = kDriveStepMs / 1000.0;
    constexpr double kRad = std::numbers::pi / 180.0;
    double lat = 37.5663, lon = 126.9779, heading = 45.0, trip = 0;
    // Each pass stores the state first and moves it on afterwards, so sample 0 is the starting
    // point itself.
    for (int i = 0; i < count; ++i) {
        const double t = i * dt;
        const double c = std::fmod(t, kCycle);
        DriveSample s;
        s.speedKmh = CycleSpeed(t);
        const double turn = CycleTurnRate(c);
        s.latitude = lat;
        s.longitude = lon;
        s.headingDeg = heading;
        s.altitude = 35.0 + 8.0 * std::sin(2 * std::numbers::pi * t / 600.0);
        s.tripKm = trip;

        // Looks one step ahead: in the hard braking the speed falls 1.5 km/h per step, which is
        // -4.17 m/s2 or about -425 milli-g.
        const double accelMs2 = (CycleSpeed(t + dt) - CycleSpeed(t)) / 3.6 / dt;
        // Speed times turn rate in radians: 60 km/h at 10 degrees per second gives 2.9 m/s2, about
        // 297 milli-g.
        const double lateralMs2 = s.speedKmh / 3.6 * turn * kRad;
        // Three numbers per step, so no axis shares a noise input with another axis or step.
        const auto n = std::uint32_t(i) * 3u;
        double gx = accelMs2 / 9.80665 * 1000.0 + Noise(n, 12);
        double gy = lateralMs2 / 9.80665 * 1000.0 + Noise(n + 1, 12);
        // The vertical noise is switched off at standstill, while the other two axes keep theirs.
        double gz = 1000.0 + Noise(n + 2, 15) * (s.speedKmh > 0 ? 1 : 0);
        const bool brake = BrakeCycle(t), shock = ShockCycle(t);
        if (shock && c >= 30.0 && c < 30.3) {  // pothole
            gx = 900;
            gy = -700;
            gz = 2600;
        }
        s.gX = Clamp16(gx);
        s.gY = Clamp16(gy);
        s.gZ = Clamp16(gz);
        // The second sensor is derived from the same unrounded values with a small gain and offset
        // error: 1000 on Z reads 990.
        s.gX2 = Clamp16(gx * 0.97 + 4);
        s.gY2 = Clamp16(gy * 0.97 - 3);
        s.gZ2 = Clamp16(gz * 0.98 + 10);

        // The event bits outlast their cause: braking ends at second 14 but its bit stays until
        // 15, and a 0.3 s shock is flagged for 3 s.
        if (brake && c >= 12 && c < 15) s.eventBits2 |= kEventBrake;
        if (shock && c >= 30 && c < 33) s.eventBits2 |= kEventShock;
        // The indicators come on one second before the turn rate changes and go off when the turn
        // ends.
        if (c >= 23 && c < 33) s.signalBits |= 0x02;  // right indicator
        if (c >= 45 && c < 50) s.signalBits |= 0x01;  // left indicator
        if ((brake && c >= 12 && c < 14) || (c >= 45 && c < 55)) s.signalBits |= 0x04;  // brake light
        if (c >= 40 && c < 42) {
            s.alarmBits = 0x0001;
            s.alarmOutBits = 0x0001;
        }
        // The pulse speed reads 2 percent high, so 60 km/h becomes 61 and differs from the GPS
        // speed.
        s.pulseSpeed = std::uint16_t(std::lround(s.speedKmh * 1.02));
        s.rpm = std::uint16_t(s.speedKmh > 0 ? std::lround(800 + s.speedKmh * 40) : 750);
        out.push_back(s);

        // Move on to the next step.
        const double metres = s.speedKmh / 3.6 * dt;
        // One degree of latitude is taken as 111320 m; a degree of longitude shrinks with the
        // cosine of the latitude. The heading is updated last so that this step moves in the
        // direction stored in its sample.
        lat += metres * std::cos(heading * kRad) / 111320.0;
        lon += metres * std::sin(heading * kRad) / (111320.0 * std::cos(lat * kRad));
        trip += metres / 1000.0;
        // 360 is added before the remainder because fmod keeps the sign: 0.5 - 0.75 becomes 359.75
        // instead of -0.25.
        heading = std::fmod(heading + turn * dt + 360.0, 360.0);
    }
    return out;
}

double DegreesToNmea(double degrees)
{
    // Works on the absolute value and puts the sign back at the end, since floor would round a
    // negative number away from zero. 37.5663 gives 37 * 100 + 0.5663 * 60 = 3733.978.
    const double a = std::fabs(degrees);
    const double whole = std::floor(a);
    const double nmea = whole * 100.0 + (a - whole) * 60.0;
    const double rounded = std::round(nmea * 10000.0) / 10000.0;
    return degrees < 0 ? -rounded : rounded;
}

void FillMomentFields(MediaFrameInfo& info, const DriveSample& s)
{
    info.gpsStatus = 1;
    info.latitude = DegreesToNmea(s.latitude);
    info.longitude = DegreesToNmea(s.longitude);
    info.gpsSpeed = std::uint16_t(std::lround(s.speedKmh));
    info.altitude = std::int16_t(std::lround(s.altitude));
    // Rounding can turn 359.6 into 360, which the remainder brings back to 0.
    info.heading = std::uint16_t(std::lround(s.headingDeg)) % 360;
    info.gX = s.gX;
    info.gY = s.gY;
    info.gZ = s.gZ;
    info.eventBits2 = s.eventBits2;
    info.eventBits = s.eventBits2;
    info.signalBits = s.signalBits;
    info.speed = s.pulseSpeed;
    info.alarmBits = s.alarmBits;
    info.alarmOutBits = s.alarmOutBits;
    info.rpm = s.rpm;
    info.gX2 = s.gX2;
    info.gY2 = s.gY2;
    info.gZ2 = s.gZ2;
}

std::int8_t GpsOutageStatus(std::int64_t cardMs)
{
    // Second 46 gives 44 - 46 = -2; both ends of the span are included.
    const std::int64_t second = cardMs / 1000 % 60;
    return second >= 44 && second <= 47 ? std::int8_t(44 - second) : std::int8_t(1);
}

void ApplyGpsOutage(MediaFrameInfo& info, std::int64_t cardMs)
{
    // Only the status and position change; speed, altitude and heading keep what the record
    // already held.
    info.gpsStatus = GpsOutageStatus(cardMs);
    if (info.gpsStatus < 1) {
        info.latitude = 0;
        info.longitude = 0;
    }
}

namespace {
struct WallParts {
    int year, month, day, hour, minute, second;
};
WallParts SplitWall(std::int64_t wallSeconds)
{
    const QDateTime t = QDateTime::fromSecsSinceEpoch(wallSeconds, Qt::UTC);
    return {t.date().year(), t.date().month(), t.date().day(),
            t.time().hour(), t.time().minute(), t.time().second()};
}
// The date and time fields both tachograph records share.
template <typename Record>
void SetRecordTime(Record& r, std::int64_t wallSeconds)
{
    const WallParts w = SplitWall(wallSeconds);
    // The year is one byte counted from 2000, so the input must lie in 2000 to 2255.
    r.year = std::uint8_t(w.year - 2000);
    r.month = std::uint8_t(w.month);
    r.day = std::uint8_t(w.day);
    r.hour = std::uint8_t(w.hour);
    r.minute = std::uint8_t(w.minute);
    r.second = std::uint8_t(w.second);
}
}  // namespace

ExternalRecordType3 MakeExternalType3(const DriveSample& s, std::int64_t wallSeconds)
{
    ExternalRecordType3 r{};
    SetRecordTime(r, wallSeconds);
    r.speed = std::uint8_t(std::lround(s.speedKmh));
    r.rpm = s.rpm;
    r.trip = std::uint16_t(std::lround(s.tripKm));
    r.odometer = std::uint32_t(12345 + std::lround(s.tripKm));
    // Four decimals are kept as an integer, 3733.978 becoming 37339780, with the sign preserved.
    r.latitude = std::int32_t(std::lround(DegreesToNmea(s.latitude) * 10000.0));
    r.longitude = std::int32_t(std::lround(DegreesToNmea(s.longitude) * 10000.0));
    r.heading = std::uint16_t(std::lround(s.headingDeg)) % 360;
    r.brake = (s.signalBits & 0x04) ? 1 : 0;
    return r;
}

ExternalRecordType4 MakeExternalType4(const DriveSample& s, std::int64_t wallSeconds)
{
    ExternalRecordType4 r{};
    SetRecordTime(r, wallSeconds);
    r.speed = std::uint16_t(std::lround(s.speedKmh));
    r.rpm = s.rpm;
    // Here the same number is split into two unsigned halves, 3733 and 9780, and the sign is
    // dropped.
    const auto lat = std::lround(std::fabs(DegreesToNmea(s.latitude)) * 10000.0);
    const auto lon = std::lround(std::fabs(DegreesToNmea(s.longitude)) * 10000.0);
    r.latitudeDegMin = std::uint16_t(lat / 10000);
    r.latitudeFrac = std::uint16_t(lat % 10000);
    r.longitudeDegMin = std::uint16_t(lon / 10000);
    r.longitudeFrac = std::uint16_t(lon % 10000);
    r.heading = std::uint16_t(std::lround(s.headingDeg)) % 360;
    r.trip = std::uint16_t(std::lround(s.tripKm));
    r.brake = (s.signalBits & 0x04) ? 1 : 0;
    return r;
}

}  // namespace tl::samplecard
