/*
 * Turns frame records into graph samples and derives from them what the graph shows: a smoothed
 * pulse speed, event-row bits, the sample to centre on and the legend texts. The functions keep no
 * state between calls; RemoveSpikes alone changes samples in place. Selections and samples use the
 * same event-bit layout, so the two can be compared bit by bit.
 */
#include "SensorGraphData.h"

#include "common/Text.h"
#include "player/core/TextHelpers.h"
#include "player/core/TimeHelpers.h"

#include <algorithm>
#include <cstdlib>

namespace tl {

HX_SensorInfo MakeSensorInfo(const FrameIndexRecord& record)
{
    const MediaFrameInfo& f = record.info;
    HX_SensorInfo s{};
    s.time = RecordTimeMs(f);
    s.gpsStatus = std::uint8_t(f.gpsStatus);
    s.latitude = f.latitude;
    s.longitude = f.longitude;
    s.gpsSpeed = f.gpsSpeed;
    s.altitude = f.altitude;
    s.heading = f.heading;
    s.gX = f.gX;
    s.gY = f.gY;
    // Takes off 1 g, which is 1000 thousandths: a recorded 1020 becomes 20.
    s.gZ = std::int16_t(f.gZ - 1000);
    s.alarms = f.alarmBits;
    s.signalBits = f.signalBits;
    s.events = f.eventBits;
    s.pulseSpeed = f.speed;
    s.rpm = f.rpm;
    return s;
}

void RemoveSpikes(std::span<HX_SensorInfo> samples)
{
    const std::size_t n = samples.size();
    if (n < 10)
        return;
    // Rounded up, so a short last group counts too: 12 samples make 3 groups, the last of two
    // samples.
    const std::size_t m = (n + 4) / 5;
    std::vector<int> b(m);
    for (std::size_t g = 0; g < m; ++g)
        b[g] = samples[g * 5].pulseSpeed;

    auto anyBelow = [&](std::size_t c, int limit) {
        return b[c - 3] < limit || b[c - 2] < limit || b[c - 1] < limit || b[c] < limit;
    };
    // Starts at 3 because anyBelow looks back three groups, and v and d need two more. With 10 to
    // 25 samples the loop does not run and the series is only levelled.
    for (std::size_t c = 3; c + 2 <= m - 1; ++c) {
        const int a = b[c], v = b[c + 1], d = b[c + 2];
        if (v - d <= 2)
            continue;
        if (anyBelow(c, 3)) {
            // Nearly standing before the drop: a ramp of 2 per group up to d.
            b[c + 1] = std::max(d - 2, 0);
            // Walks back from c until a group is below 3: 0, 5, 20, 30, 40, 10 becomes 0, 2, 4, 6,
            // 8, 10.
            for (std::size_t k = 0; k < 4; ++k) {
                const std::size_t j = c - k;
                if (b[j] < 3)
                    break;
                b[j] = std::max(b[j + 1] - 2, 0);
            }
        } else if (std::abs(a - v) + std::abs(v - d) >= 15 && v > a && anyBelow(c, 10)) {
            // For example, 9, 12, 14, 15, 30, 16 has its 30 replaced by 16.
            b[c + 1] = d;  // a single upward spike
        }
    }
    for (std::size_t i = 0; i < n; ++i)
        samples[i].pulseSpeed = std::uint16_t(b[i / 5]);
}

TrackSelection TrackSelection::FromMask(int mask)
{
    TrackSelection t;
    for (int i = 0; i < kTrackCount; ++i)
        t.tracks[std::size_t(i)] = (mask >> (kTrackMaskShift + i)) & 1;
    // Bits outside the event and track fields are dropped, so ToMask does not give them back.
    t.eventMask = mask & kEventMaskBits;
    return t;
}

int TrackSelection::ToMask() const
{
    int mask = eventMask & kEventMaskBits;
    for (int i = 0; i < kTrackCount; ++i)
        if (tracks[std::size_t(i)])
            mask |= 1 << (kTrackMaskShift + i);
    return mask;
}

int SampleRowBits(const HX_SensorInfo& s)
{
    int bits = s.signalBits & 0x0F;
    // Two different event bits light the same row.
    if (s.events & (0x0008 | 0x4000))
        bits |= 1 << 4;
    if (s.events & 0x0010)
        bits |= 1 << 5;
    if (s.events & 0x0020)
        bits |= 1 << 6;
    if (s.events & 0x0040)
        bits |= 1 << 7;
    // Alarm input 2 is bit 1 of alarms and lands on bit 9.
    bits |= (s.alarms & 0x0F) << 8;
    return bits;
}

int FindCurrentSample(std::span<const HX_SensorInfo> samples, std::int64_t timeMs)
{
    constexpr std::int64_t kEarliest = 946652400000LL;
    if (timeMs <= kEarliest || samples.empty())
        return -1;
    // The binary search needs samples in ascending time order. A time at or after the last sample
    // finds none and gives -1.
    const auto it = std::upper_bound(samples.begin(), samples.end(), timeMs,
                                     [](std::int64_t t, const HX_SensorInfo& s) { return t < s.time; });
    return it == samples.end() ? -1 : int(it - samples.begin());
}

LegendValues MakeLegendValues(const HX_SensorInfo& s, bool useMile, bool debugMode)
{
    LegendValues v;
    v[0] = FormatC("%.03f", s.gX * 0.001);
    v[1] = FormatC("%.03f", s.gY * 0.001);
    v[2] = FormatC("%.03f", s.gZ * 0.001);
    const auto speed = [&](std::uint16_t kmh) {
        // 100 km/h reads "62.14" in miles, and 5 km/h reads "005" in kilometres.
        return useMile ? FormatC("%03.02f", kmh * kKmhToMph) : FormatC("%03d", int(kmh));
    };
    v[3] = speed(s.gpsSpeed);
    v[4] = speed(s.pulseSpeed);
    v[5] = FormatC("%d", int(s.rpm));
    if (debugMode) {
        const SYSTEMTIME st = MsToSystemTime(s.time);
        v[6] = FormatTimeText(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds, true, 0);
    }
    return v;
}

}  // namespace tl
