/*
 * Passes each frame record straight to two receivers, and to two more only when their throttles,
 * both judged against one clock reading per call, allow it.
 */
#include "player/core/FrameFanOut.h"

#include <utility>

namespace tl {

bool Throttle::Due(std::int64_t nowMs)
{
    const std::int64_t diff = nowMs - m_last;
    // A gap equal to the minimum is still held back: after firing at 1000 with a gap of 200, 1200
    // is refused and 1201 fires.
    if (m_last != 0 && diff >= 0 && diff <= m_minGap)
        return false;
    m_last = nowMs;
    return true;
}

FrameFanOut::FrameFanOut(FrameChangeSink& sink, Clock pcClock) : m_sink(sink), m_clock(std::move(pcClock)) {}

void FrameFanOut::Notify(const FrameIndexRecord& rec)
{
    const std::int64_t now = m_clock();
    m_sink.PanelFrameChanged(rec);
    m_sink.InfoBarFrameChanged(rec);
    if (m_sensor.Due(now))
        m_sink.SensorFrameChanged(rec, RecordTimeMs(rec.info));
    if (m_map.Due(now))
        m_sink.MapFrameChanged(rec);
}

void FrameFanOut::Reset()
{
    m_sensor.Reset();
    m_map.Reset();
}

std::int64_t StalePictureLimitMs(float speed)
{
    return speed > 1.0f ? 5000 : 1500;
}

bool IsStalePicture(std::int64_t lastShownMs, std::int64_t frameMs, float speed)
{
    // 0 means no picture has been shown yet, so there is nothing to go stale.
    if (lastShownMs == 0)
        return false;
    const std::int64_t d = frameMs > lastShownMs ? frameMs - lastShownMs : lastShownMs - frameMs;
    return d > StalePictureLimitMs(speed);
}

}  // namespace tl
