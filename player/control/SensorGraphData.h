// The samples of the sensor graph and the rules on them, as plain values:
// one sample per frame record, the spike filter of the pulse-speed series,
// the track selection mask, the event bits a sample lights and the legend's
// value texts.
#pragma once

#include "player/core/FrameRecordStore.h"

#include <QString>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace tl {

#pragma pack(push, 1)

// One sample of the sensor graphs, made from one frame record.
struct HX_SensorInfo {
    std::int64_t time;        // ms: record seconds x 1000 + milliseconds
    std::uint8_t gpsStatus;   // 1 = valid fix
    double latitude;          // NMEA ddmm.mmmm
    double longitude;         // NMEA dddmm.mmmm
    std::uint16_t gpsSpeed;   // km/h
    std::int16_t altitude;    // m
    std::uint16_t heading;    // degrees
    std::int16_t gX;          // thousandths of g
    std::int16_t gY;
    std::int16_t gZ;          // gravity removed
    std::uint16_t alarms;     // bit n = alarm input n + 1
    std::uint8_t signalBits;    // bit 0 left, 1 right, 2 brake, 3 reverse
    std::uint16_t events;     // eventBits
    std::uint16_t pulseSpeed; // km/h from the pulse input
    std::uint16_t rpm;
};

#pragma pack(pop)

using SensorSamples = std::vector<HX_SensorInfo>;

HX_SensorInfo MakeSensorInfo(const FrameIndexRecord& record);

// Levels the pulse-speed series to one value per group of five samples and
// smooths the drops and single spikes between groups. Fewer than 10 samples
// are left alone.
void RemoveSpikes(std::span<HX_SensorInfo> samples);

// The track selection mask (GSENSORCHECK): bits 0-3 signals, 4-7 events,
// 8-11 alarm inputs, 16-21 G X, G Y, G Z, GPS speed, pulse speed, engine speed.
inline constexpr int kDefaultTrackMask = 0x70000;
enum SensorTrack { kTrackGX, kTrackGY, kTrackGZ, kTrackGps, kTrackPulse, kTrackRpm, kTrackCount };
inline constexpr int kTrackMaskShift = 16;
inline constexpr int kEventMaskBits = 0x0FFF;

struct TrackSelection {
    std::array<bool, kTrackCount> tracks{};
    int eventMask = 0;  // bits 0-11

    static TrackSelection FromMask(int mask);
    int ToMask() const;
    bool operator==(const TrackSelection&) const = default;
};

// The event-row bits (0-11, as in the mask) a sample lights.
int SampleRowBits(const HX_SensorInfo& sample);

// The sample the graph centres on: the first one later than timeMs, when
// timeMs is past 1999-12-31 15:00 and there are samples; -1 otherwise.
int FindCurrentSample(std::span<const HX_SensorInfo> samples, std::int64_t timeMs);

inline constexpr double kKmhToMph = 0.621371192237334;

// The legend's value texts: G X, G Y, G Z, GPS speed, pulse speed, engine
// speed, time.
using LegendValues = std::array<QString, 7>;
// The values of a sample; the time text only in debug mode.
LegendValues MakeLegendValues(const HX_SensorInfo& sample, bool useMile, bool debugMode);

}  // namespace tl
