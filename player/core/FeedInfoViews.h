// The hand-off of a loaded recording's whole track to the information views:
// route points to the map page host, samples to the sensor graph, the events
// of all channels merged into the sensor records, and the recording's time
// span to the play-control panel. Runs once per load of the navigator's
// index, on the user-interface thread. The event and G fields it rewrites
// stay rewritten in the index, so every later reader sees the merged values.
#pragma once

#include "common/SystemTime.h"
#include "player/core/FrameRecordStore.h"

#include <cstdint>
#include <span>

namespace tl {

class CInfoFrameIdx;

// The map page host (CHXHtmlView) of the map window.
class RouteSink {
public:
    virtual ~RouteSink() = default;
    virtual bool Ready() const = 0;       // the page has loaded
    virtual void ClearRoute() = 0;        // the page's "clearRoute"
    // Queues one point in decimal degrees (north and east positive).
    virtual void AddPathPoint(SYSTEMTIME time, double latitude, double longitude) = 0;
    // WM_USER_MAP_DRAW_ROUTE (0x79A, 0, 0), posted when the host has a window.
    virtual void DrawRoute() = 0;
};

// The sensor graph window's samples (CDlgGsensor).
class SensorSampleSink {
public:
    virtual ~SensorSampleSink() = default;
    virtual void ClearSamples() = 0;
    virtual void AddSensorInfo(const FrameIndexRecord& rec) = 0;
    virtual void RemoveSpikes() = 0;
};

// The rest of the player: the main frame's current external-device record
// and the play-control panel's time line.
class TrackViewsShell {
public:
    virtual ~TrackViewsShell() = default;
    virtual void ClearExternalRecord() {}
    virtual void SetTimeRange(std::int64_t /*startMs*/, std::int64_t /*endMs*/) {}
};

struct TrackViewSinks {
    RouteSink* route = nullptr;  // null: no map window
    SensorSampleSink* sensor = nullptr;  // null: no sensor graph
    TrackViewsShell* shell = nullptr;
};

// One route point per this many track records.
inline constexpr int kRoutePointEvery = 100;
// Sensor records listed per second in the sensor-record mode.
inline constexpr int kSensorGroupMax = 20;
inline constexpr int kSamplesPerSecond = 5;

// A record position usable for the route: fix status 1, both values
// non-zero, finite and on the globe.
bool IsValidFix(const MediaFrameInfo& info);

// Works on records in index order. sensorAligned selects the sensor records
// as the source of the track (else the video records).
void FeedInfoViews(std::span<FrameIndexRecord> records, bool sensorAligned, std::int64_t startMs,
                   std::int64_t endMs, const TrackViewSinks& sinks);
void FeedInfoViews(CInfoFrameIdx& index, const TrackViewSinks& sinks);

}  // namespace tl
