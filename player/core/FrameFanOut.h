// Where the navigator's current frame goes: every frame to the play-control
// panel and the info bar; at most every 200 ms to the external-device window
// and the sensor graph; at most every 1000 ms to the map. The limits are
// measured on the PC clock, which is injected so the rules run in tests.
#pragma once

#include "player/core/FrameRecordStore.h"

#include <cstdint>
#include <functional>

namespace tl {

// The receivers; the shell implements them on its windows.
class FrameChangeSink {
public:
    virtual ~FrameChangeSink() = default;
    virtual void PanelFrameChanged(const FrameIndexRecord& rec) = 0;    // CPanelSearch::SetFrameRecord
    virtual void InfoBarFrameChanged(const FrameIndexRecord& rec) = 0;  // WM_USER_FRAME_CHANGED to the info bar
    // External-device window and sensor graph (WM_USER_SENSOR_FRAME): the
    // frame time travels as a value, not as the address of a field that the
    // next frame overwrites.
    virtual void SensorFrameChanged(const FrameIndexRecord& rec, std::int64_t frameTimeMs) = 0;
    virtual void MapFrameChanged(const FrameIndexRecord& rec) = 0;      // WM_USER_FRAME_CHANGED to the map
};

// A rate limit on a millisecond clock: due when never fired or when more than
// `minGap` ms have passed. A clock set back (a negative difference) fires and
// restarts the measure, so a PC clock moved back by an hour does not silence
// the receiver for that hour.
class Throttle {
public:
    explicit Throttle(std::int64_t minGap) : m_minGap(minGap) {}
    bool Due(std::int64_t nowMs);
    void Reset() { m_last = 0; }

private:
    std::int64_t m_minGap;
    std::int64_t m_last = 0;  // 0 = never
};

class FrameFanOut {
public:
    using Clock = std::function<std::int64_t()>;  // PC wall-clock ms

    static constexpr std::int64_t kSensorGapMs = 200;
    static constexpr std::int64_t kMapGapMs = 1000;

    FrameFanOut(FrameChangeSink& sink, Clock pcClock);

    // Hands one frame record to the receivers by the throttles.
    void Notify(const FrameIndexRecord& rec);
    void Reset();

private:
    FrameChangeSink& m_sink;
    Clock m_clock;
    Throttle m_sensor{kSensorGapMs};
    Throttle m_map{kMapGapMs};
};

// The stale-picture rule: the first pane is blanked when the frame it gets is
// further than this from the one it showed last (5000 ms above 1x, else 1500).
std::int64_t StalePictureLimitMs(float speed);
bool IsStalePicture(std::int64_t lastShownMs, std::int64_t frameMs, float speed);

}  // namespace tl
