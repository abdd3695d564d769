// The playback clock's pure rules: speeds, timer intervals, the clock step
// and when sound may play. CMgrPlayback applies them; they need no window.
#pragma once

#include <array>
#include <cstdint>

namespace tl::playback_rules {

enum PlayMode : int { kStopped = 1, kForward = 2, kBackward = 3 };

// The speeds the play-control panel offers, slowest first.
inline constexpr std::array<float, 8> kSpeeds{0.1f, 0.5f, 1.0f, 2.0f, 4.0f, 8.0f, 16.0f, 32.0f};

bool IsOfferedSpeed(float speed);

// From 4x on only key frames are shown.
bool IsKeyFrameSpeed(float speed);

// Timer interval in milliseconds for a mode and speed (speeds compared as
// single-precision values). Backward always 50; forward 0.1x 100, 0.5x 50,
// 1x 25, 2x 12, 4x and up 50, anything else 25.
int TimerInterval(int mode, float speed);

// Signed clock step for one tick: the elapsed tick time (difference of two
// 32-bit millisecond counters, so a counter wrap still gives the true
// difference) times the speed, truncated toward zero, negative backward.
std::int64_t ClockStep(std::uint32_t lastTick, std::uint32_t nowTick, float speed, int mode);

// Sound plays only at exactly 1x forward with a chosen channel (AUDIOCH >= 0).
bool AudioAllowed(int mode, float speed, int audioChannel);

// Opening the sound: counted as started only when the open succeeded; a
// failed open is tried again at most once a second (on the tick counter).
class AudioStartGate {
public:
    static constexpr std::uint32_t kRetryMs = 1000;
    // True when an open may be tried at this tick.
    bool MayTry(std::uint32_t nowTick) const { return !m_failed || nowTick - m_lastFailTick >= kRetryMs; }
    void Failed(std::uint32_t nowTick) { m_failed = true; m_lastFailTick = nowTick; }
    void Reset() { m_failed = false; }  // after a pause or restart, or a successful open

private:
    bool m_failed = false;
    std::uint32_t m_lastFailTick = 0;
};

// The speed carried by the continuation message: speed x 10 truncated, and
// back again.
int SpeedToParam(float speed);
float ParamToSpeed(int param);

}  // namespace tl::playback_rules
