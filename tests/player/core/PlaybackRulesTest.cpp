/*
 * Checks the playback arithmetic against literal values: the timer period, the signed clock step
 * between two tick readings, the condition for sound, the pause after a failed audio open and the
 * stored form of a speed. Ticks are unsigned 32-bit milliseconds passed in as arguments, so the
 * tests wait for nothing and can place readings on both sides of the counter's wrap.
 */
#include "player/core/PlaybackRules.h"

#include <gtest/gtest.h>

#include <limits>

namespace tl::playback_rules {
namespace {

TEST(PlaybackRules, TimerIntervalTable)
{
    struct Case { int mode; float speed; int interval; };
    // Forward at 2x the period is 25 / 2 = 12.5, cut to 12, while 4x and above use a fixed 50.
    // Backward play has 50 at the speeds listed.
    const Case cases[] = {
        {kForward, 0.1f, 100}, {kForward, 0.5f, 50}, {kForward, 1.0f, 25}, {kForward, 2.0f, 12},
        {kForward, 4.0f, 50},  {kForward, 8.0f, 50}, {kForward, 16.0f, 50}, {kForward, 32.0f, 50},
        {kForward, 3.0f, 25},  {kForward, 0.1000001f, 25},  // compared as floats: a near value is "other"
        {kBackward, 0.1f, 50}, {kBackward, 1.0f, 50}, {kBackward, 2.0f, 50}, {kBackward, 32.0f, 50},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimerInterval(c.mode, c.speed), c.interval) << c.mode << " " << c.speed;
}

TEST(PlaybackRules, ClockStepScalesTruncatesAndWraps)
{
    EXPECT_EQ(ClockStep(1000, 1040, 0.5f, kForward), 20);
    EXPECT_EQ(ClockStep(1000, 1040, 2.0f, kBackward), -80);
    EXPECT_EQ(ClockStep(1000, 1033, 0.1f, kForward), 3);   // 3.3 truncated
    EXPECT_EQ(ClockStep(1000, 1033, 0.1f, kBackward), -3);  // toward zero, not down
    EXPECT_EQ(ClockStep(1000, 1000, 32.0f, kForward), 0);
    // The 32-bit tick counter wraps after 49.7 days: the difference stays true.
    constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();
    // The first reading is 10 ticks before the wrap and the second 30 after it, hence 40. Widening
    // both to 64 bits before subtracting would give a huge negative step.
    EXPECT_EQ(ClockStep(kMax - 9, 30, 1.0f, kForward), 40);
    // A long stall at 32x gives a step beyond 32 bits, kept whole in 64 bits.
    EXPECT_EQ(ClockStep(0, kMax, 32.0f, kForward), std::int64_t(kMax) * 32);
    // Added to a 64-bit clock of today's milliseconds since 1970.
    const std::int64_t clock = 1'798'000'000'000;
    EXPECT_EQ(clock + ClockStep(0, 40, 0.5f, kForward), 1'798'000'000'020);
}

TEST(PlaybackRules, SoundOnlyAtOneTimesForwardWithAChannel)
{
    EXPECT_TRUE(AudioAllowed(kForward, 1.0f, 0));
    EXPECT_TRUE(AudioAllowed(kForward, 1.0f, 3));
    EXPECT_FALSE(AudioAllowed(kForward, 1.0f, -1));
    EXPECT_FALSE(AudioAllowed(kBackward, 1.0f, 0));
    EXPECT_FALSE(AudioAllowed(kStopped, 1.0f, 0));
    for (float s : kSpeeds) {
        if (s != 1.0f) {
            EXPECT_FALSE(AudioAllowed(kForward, s, 0)) << s;
        }
    }
}

TEST(PlaybackRules, FailedAudioOpenIsRetriedAtMostOnceASecond)
{
    AudioStartGate gate;
    EXPECT_TRUE(gate.MayTry(5000));
    gate.Failed(5000);
    EXPECT_FALSE(gate.MayTry(5025));
    EXPECT_FALSE(gate.MayTry(5999));
    EXPECT_TRUE(gate.MayTry(6000));
    // This failure lies 101 ticks before the wrap, so 500 is 601 ms later and 900 is 1001 ms
    // later.
    gate.Failed(std::numeric_limits<std::uint32_t>::max() - 100);  // across the counter's wrap
    EXPECT_FALSE(gate.MayTry(500));
    EXPECT_TRUE(gate.MayTry(900));
    // At tick 0 only 101 ms have passed since that failure, so the next try is allowed only
    // because Reset forgets it.
    gate.Reset();
    EXPECT_TRUE(gate.MayTry(0));
}

TEST(PlaybackRules, SpeedsAndContinuationParameter)
{
    for (float s : kSpeeds) {
        EXPECT_TRUE(IsOfferedSpeed(s)) << s;
        // The round trip must be exact because TimerInterval compares speeds as floats.
        EXPECT_EQ(ParamToSpeed(SpeedToParam(s)), s) << s;
        EXPECT_EQ(IsKeyFrameSpeed(s), s >= 4.0f);
    }
    EXPECT_EQ(SpeedToParam(0.1f), 1);
    EXPECT_EQ(SpeedToParam(32.0f), 320);
    EXPECT_FALSE(IsOfferedSpeed(0.0f));
    EXPECT_FALSE(IsOfferedSpeed(3.0f));
}

}  // namespace
}  // namespace tl::playback_rules
