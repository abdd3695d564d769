/*
 * Feeds the sensor graph, the route and the shell from one walk over a recording's records in file
 * order. MergeEvents runs first because the sensor pass reads the event bits it sets; then either
 * the sensor or the video records drive the samples and route points. The records are changed in
 * place, so event bits and G values stay altered for later readers. Spikes are removed and the
 * route is drawn once everything has been added.
 */
#include "player/core/FeedInfoViews.h"

#include "player/core/GpsHelpers.h"
#include "player/core/InfoFrameIdx.h"
#include "player/core/TimeHelpers.h"

#include <array>
#include <cmath>

namespace tl {

namespace {

// Starts at zero, so leading video records with zero G count as unchanged in VideoPass and give no
// sample.
struct GTriple {
    std::int16_t x = 0, y = 0, z = 0;
    bool operator==(const GTriple&) const = default;
};

GTriple GOf(const MediaFrameInfo& info)
{
    return {info.gX, info.gY, info.gZ};
}

// State of one walk. It refers to the caller's records and sinks, so it must not outlive them, and
// its counters are never reset: a new walk needs a new Track.
class Track {
public:
    Track(std::span<FrameIndexRecord> records, const TrackViewSinks& sinks) : m_records(records), m_sinks(sinks) {}

    void MergeEvents();
    void VideoPass();
    void SensorPass();
    void EndRoute();

private:
    void AddSample(const FrameIndexRecord& rec)
    {
        if (m_sinks.sensor)
            m_sinks.sensor->AddSensorInfo(rec);
    }
    // Counts a track record and takes a route point from it by the rule.
    void TrackRecord(int index);
    bool TakePoint(int index);

    std::span<FrameIndexRecord> m_records;
    const TrackViewSinks& m_sinks;
    int m_counter = 0;
    bool m_firstPoint = true;
    int m_lastRoute = -1;
};

// Replaces a sensor record's event bits with those of the video records since the previous sensor
// record. If channel 0 last had 0x1 and channel 1 had 0x4, the sensor record gets 0x5; with no
// video in between it gets 0.
void Track::MergeEvents()
{
    std::array<std::uint16_t, 8> events{};
    for (FrameIndexRecord& r : m_records) {
        MediaFrameInfo& info = r.info;
        if (info.kind == kFrameVideo && info.channel < events.size()) {
            // A later frame of the same channel replaces the earlier bits rather than adding to
            // them.
            events[info.channel] = std::uint16_t(info.eventBits | info.eventBits2);
        } else if (info.kind == kFrameSensor) {
            std::uint16_t merged = 0;
            for (std::uint16_t e : events)
                merged |= e;
            info.eventBits = merged;
            events.fill(0);
        }
    }
}

bool Track::TakePoint(int index)
{
    const MediaFrameInfo& info = m_records[std::size_t(index)].info;
    if (!m_sinks.route || !IsValidFix(info))
        return false;
    // Copies, because the conversion works in place and the record must keep its stored form.
    double latitude = info.latitude;
    double longitude = info.longitude;
    NmeaToDegrees(latitude, longitude);
    m_sinks.route->AddPathPoint(MsToSystemTime(RecordTimeMs(info)), latitude, longitude);
    return true;
}

void Track::TrackRecord(int index)
{
    ++m_counter;
    m_lastRoute = index;
    // Until a first point succeeds each track record is tried, so the route starts at the earliest
    // fix. After that only multiples of kRoutePointEvery are tried, and one without a fix is
    // passed over.
    if ((m_counter % kRoutePointEvery == 0 || m_firstPoint) && TakePoint(index))
        m_firstPoint = false;
}

void Track::VideoPass()
{
    GTriple previous;
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        MediaFrameInfo& info = m_records[i].info;
        if (info.kind != kFrameVideo)
            continue;
        const GTriple g = GOf(info);
        // Video records repeat the G values until they change. X values 0, 1, 1, 2 give samples at
        // the second and fourth record, while all four count for the route.
        if (!(g == previous)) {
            info.eventBits |= info.eventBits2;
            AddSample(m_records[i]);
            previous = g;
        }
        TrackRecord(int(i));
    }
}

void Track::SensorPass()
{
    GTriple current;
    std::array<int, kSensorGroupMax> listed{};
    int count = 0;
    std::uint16_t bits = 0;
    std::uint16_t previousMs = 0;
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        MediaFrameInfo& info = m_records[i].info;
        if (info.kind != kFrameSensor) {
            // Other records take the G values of the latest sensor record before them, or zeros
            // ahead of the first one.
            info.gX = current.x;
            info.gY = current.y;
            info.gZ = current.z;
            continue;
        }
        current = GOf(info);
        // The record that opens a new second is listed before the check below, so it still belongs
        // to the group being closed. Records beyond kSensorGroupMax add neither a sample nor event
        // bits.
        if (count < kSensorGroupMax) {
            listed[std::size_t(count++)] = int(i);
            bits |= std::uint16_t(info.eventBits | info.eventBits2);
        }
        if (info.milliseconds < previousMs && count > 0) {
            // A new second began: five samples of the group it closes.
            const int step = count / kSamplesPerSecond;
            for (int k = 0; k < kSamplesPerSecond; ++k) {
                FrameIndexRecord& sample = m_records[std::size_t(listed[std::size_t(k * step)])];
                // The samples carry the bits of the whole group, so an event on a record that was
                // not picked still shows.
                sample.info.eventBits = bits;
                AddSample(sample);
            }
            count = 0;
            bits = 0;
        }
        previousMs = info.milliseconds;
        TrackRecord(int(i));
    }
}

void Track::EndRoute()
{
    // The route ends at the last track record when it has a fix; a record
    // without one would draw a line to 0°, 0°.
    if (m_lastRoute > 0)
        TakePoint(m_lastRoute);
}

}  // namespace

bool IsValidFix(const MediaFrameInfo& info)
{
    const double latitude = info.latitude;
    const double longitude = info.longitude;
    // Either coordinate being exactly zero is taken as no fix, even when the other is set.
    if (info.gpsStatus != 1 || latitude == 0.0 || longitude == 0.0)
        return false;
    if (!std::isfinite(latitude) || !std::isfinite(longitude))
        return false;
    double lat = latitude, lon = longitude;
    NmeaToDegrees(lat, lon);
    // The limits hold for converted degrees, not for the stored values.
    return std::fabs(lat) <= 90.0 && std::fabs(lon) <= 180.0;
}

void FeedInfoViews(std::span<FrameIndexRecord> records, bool sensorAligned, std::int64_t startMs,
                   std::int64_t endMs, const TrackViewSinks& sinks)
{
    if (sinks.route && sinks.route->Ready())
        sinks.route->ClearRoute();
    if (sinks.shell)
        sinks.shell->ClearExternalRecord();
    if (sinks.sensor)
        sinks.sensor->ClearSamples();

    Track track(records, sinks);
    track.MergeEvents();
    if (sensorAligned)
        track.SensorPass();
    else
        track.VideoPass();
    track.EndRoute();

    if (sinks.sensor)
        sinks.sensor->RemoveSpikes();
    if (sinks.route)
        sinks.route->DrawRoute();
    if (sinks.shell)
        sinks.shell->SetTimeRange(startMs, endMs);
}

void FeedInfoViews(CInfoFrameIdx& index, const TrackViewSinks& sinks)
{
    // A compact or empty index passes no records, yet the views are still cleared and given the
    // time range.
    std::span<FrameIndexRecord> records;
    if (!index.IsCompact() && index.Count() > 0)
        records = std::span<FrameIndexRecord>(index.Record(0), index.Count());
    FeedInfoViews(records, index.SensorAligned(), index.StartMs(), index.EndMs(), sinks);
}

}  // namespace tl
