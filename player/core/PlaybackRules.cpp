/*
 * Pure functions that turn play mode and speed into timer intervals, clock steps and the sound
 * decision, with no state kept between calls.
 */
#include "player/core/PlaybackRules.h"

#include <cmath>

namespace tl::playback_rules {

bool IsOfferedSpeed(float speed)
{
    for (float s : kSpeeds)
        if (s == speed)
            return true;
    return false;
}

bool IsKeyFrameSpeed(float speed)
{
    return speed >= 4.0f;
}

int TimerInterval(int mode, float speed)
{
    if (mode == kBackward)
        return 50;
    if (speed == 0.1f)
        return 100;
    if (speed == 0.5f)
        return 50;
    if (speed == 1.0f)
        return 25;
    if (speed == 2.0f)
        return 12;
    if (speed == 4.0f || speed == 8.0f || speed == 16.0f || speed == 32.0f)
        return 50;
    return 25;
}

std::int64_t ClockStep(std::uint32_t lastTick, std::uint32_t nowTick, float speed, int mode)
{
    const std::uint32_t delta = nowTick - lastTick;  // modulo 2^32: wrap-safe
    // 15 ms at 0.5x gives 7.5, so 7, and -7 backward; truncating before negating keeps both
    // directions equal.
    const auto step = static_cast<std::int64_t>(std::trunc(double(delta) * double(speed)));
    return mode == kBackward ? -step : step;
}

bool AudioAllowed(int mode, float speed, int audioChannel)
{
    return mode == kForward && speed == 1.0f && audioChannel >= 0;
}

int SpeedToParam(float speed)
{
    // 0.5x travels as 5, and ParamToSpeed(5) rounds back to exactly 0.5f, so the equality tests
    // above still match.
    return static_cast<int>(speed * 10.0f);
}

float ParamToSpeed(int param)
{
    return float(param) * 0.1f;
}

}  // namespace tl::playback_rules
