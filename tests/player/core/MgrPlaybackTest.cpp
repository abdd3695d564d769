#include "tests/player/core/NavigatorFixture.h"

#include "player/core/TimeHelpers.h"

namespace tl {
namespace {

using test::AddVideo;
using test::FixtureRecording;
using test::kT0;
using test::MakeFrame;
namespace rules = playback_rules;

class PlaybackClockTest : public test::PlaybackHarness {};

// 30 frames a second, a key frame every second.
FixtureRecording ThirtyFps(std::int64_t seconds)
{
    FixtureRecording rec(kT0);
    AddVideo(rec, kT0, kT0 + seconds * 1000, 1000.0 / 30.0, 30);
    return rec;
}

TEST_F(PlaybackClockTest, ModesSpeedsAndIntervals)
{
    Build(ThirtyFps(2));
    EXPECT_EQ(clock->GetMode(), rules::kStopped);
    clock->SetSpeed(4.0f);
    EXPECT_EQ(clock->GetSpeed(), 0.0f);  // stopped: the speed stays 0
    EXPECT_FALSE(timer->running);

    clock->PlayForward();
    EXPECT_EQ(clock->GetMode(), rules::kForward);
    EXPECT_EQ(clock->GetSpeed(), 1.0f);
    EXPECT_EQ(timer->interval, 25);

    struct Case {
        float speed;
        int interval;
    } cases[] = {{0.1f, 100}, {0.5f, 50}, {1.0f, 25}, {2.0f, 12}, {4.0f, 50}, {8.0f, 50}, {16.0f, 50}, {32.0f, 50}};
    for (const Case& c : cases) {
        clock->SetSpeed(c.speed);
        EXPECT_EQ(clock->GetSpeed(), c.speed);
        EXPECT_EQ(timer->interval, c.interval) << c.speed;
        EXPECT_TRUE(timer->running);
    }
    // Reversing keeps the speed; backward always ticks every 50 ms.
    clock->SetSpeed(4.0f);
    clock->PlayBackward();
    EXPECT_EQ(clock->GetMode(), rules::kBackward);
    EXPECT_EQ(clock->GetSpeed(), 4.0f);
    EXPECT_EQ(timer->interval, 50);
    // Refused speeds change nothing.
    clock->SetSpeed(0.0f);
    clock->SetSpeed(-2.0f);
    EXPECT_EQ(clock->GetSpeed(), 4.0f);
    EXPECT_EQ(playShell.stops, 0);  // speeds and directions play on

    clock->Pause();
    EXPECT_EQ(clock->GetMode(), rules::kStopped);
    EXPECT_EQ(clock->GetSpeed(), 0.0f);
    EXPECT_FALSE(timer->running);
    clock->Pause();
    EXPECT_EQ(playShell.stops, 1);  // the shell is told once
    clock->PlayBackward();
    EXPECT_EQ(clock->GetSpeed(), 1.0f);
}

TEST_F(PlaybackClockTest, TickArithmetic)
{
    Build(ThirtyFps(20));
    ASSERT_TRUE(Goto(kT0 + 10000));
    struct Case {
        bool forward;
        float speed;
        std::uint32_t elapsed;
        std::int64_t step;
    } cases[] = {{true, 0.5f, 40, 20}, {false, 2.0f, 40, -80}, {true, 0.1f, 15, 1}, {true, 32.0f, 50, 1600}};
    for (const Case& c : cases) {
        clock->Pause();
        c.forward ? clock->PlayForward() : clock->PlayBackward();
        clock->SetSpeed(c.speed);
        const std::int64_t before = clock->ClockMs();
        EXPECT_EQ(before, clock->CurrentTimeMs());  // a restart reloads the clock from the frame shown
        tick += c.elapsed;
        clock->OnTimer();
        // The navigator may pull the clock only to a frame it shows.
        if (clock->ClockMs() != before + c.step)
            EXPECT_EQ(clock->ClockMs(), nav->CurrentFrameMs()) << c.speed;
        else
            EXPECT_EQ(clock->ClockMs(), before + c.step);
    }
    // A wrapped 32-bit tick counter still gives the true difference.
    clock->Pause();
    tick = 0xFFFFFFF0u;
    clock->PlayForward();
    const std::int64_t before = clock->ClockMs();
    tick += 0x20;  // wraps to 0x10
    clock->OnTimer();
    EXPECT_EQ(clock->ClockMs(), before + 0x20);
}

TEST_F(PlaybackClockTest, OneXShowsAtMostOneFramePerTickAndNeverRunsAhead)
{
    Build(ThirtyFps(5));
    ASSERT_TRUE(Goto(kT0));
    clock->PlayForward();
    std::size_t shown = panes.shown.size();
    for (int i = 0; i < 120; ++i) {  // 3 s of 25 ms ticks
        Tick(25);
        ASSERT_LE(panes.shown.size() - shown, 1u) << "tick " << i;
        shown = panes.shown.size();
        EXPECT_LE(nav->CurrentFrameMs(), clock->ClockMs()) << "tick " << i;
        EXPECT_GE(nav->CurrentFrameMs(), clock->ClockMs() - 34) << "tick " << i;  // and keeps up
    }
    EXPECT_TRUE(timer->running);
    EXPECT_NEAR(double(nav->CurrentFrameMs() - kT0), 3000.0, 34.0);
}

TEST_F(PlaybackClockTest, AGapAtOneXPullsTheClockToTheFrameAfterIt)
{
    FixtureRecording rec(kT0);
    AddVideo(rec, kT0, kT0 + 1000, 100, 10);
    AddVideo(rec, kT0 + 6000, kT0 + 8000, 100, 10);  // 5 s without frames
    Build(rec);
    ASSERT_TRUE(Goto(kT0));
    clock->PlayForward();
    int ticks = 0;
    while (nav->CurrentFrameMs() < kT0 + 6000 && ticks < 400) {
        Tick(25);
        ++ticks;
        ASSERT_TRUE(timer->running) << "playback stopped at tick " << ticks;
    }
    EXPECT_EQ(nav->CurrentFrameMs(), kT0 + 6000);
    EXPECT_EQ(clock->ClockMs(), kT0 + 6000);  // pulled
    // Shown once the clock was more than a second past the last frame (900).
    EXPECT_EQ(ticks, (900 + 1000) / 25 + 1);
    // Play goes on normally after the gap.
    Tick(100);
    EXPECT_EQ(nav->CurrentFrameMs(), kT0 + 6100);
}

TEST_F(PlaybackClockTest, FourXShowsKeyFramesOnlyAndCrossesKeyFrameGaps)
{
    FixtureRecording rec(kT0);
    AddVideo(rec, kT0, kT0 + 4000, 100, 10);             // key frames every second
    AddVideo(rec, kT0 + 4000, kT0 + 14000, 100, 1000);   // one key frame, then 10 s of predicted frames
    AddVideo(rec, kT0 + 14000, kT0 + 16000, 100, 10);
    Build(rec);
    ASSERT_TRUE(Goto(kT0));
    clock->PlayForward();
    clock->SetSpeed(4.0f);
    const std::size_t first = panes.shown.size();
    for (int i = 0; i < 200 && clock->GetMode() == rules::kForward; ++i)
        Tick(50);
    // Every frame shown is a key frame, each once, in order, up to the end.
    std::vector<std::int64_t> times;
    for (std::size_t i = first; i < panes.shown.size(); ++i) {
        EXPECT_TRUE(panes.shown[i].key) << panes.shown[i].ms - kT0;
        times.push_back(panes.shown[i].ms - kT0);
    }
    const std::vector<std::int64_t> want{1000, 2000, 3000, 4000, 14000, 15000};
    EXPECT_EQ(times, want);
    // The end of the recording stops the playback and asks for the next file.
    EXPECT_EQ(clock->GetMode(), rules::kStopped);
    EXPECT_EQ(posted.size(), 1u);
}

TEST_F(PlaybackClockTest, BackwardAtHalfSpeedStepsOnceTheClockIsHalfASecondAway)
{
    Build(ThirtyFps(10));
    ASSERT_TRUE(Goto(kT0 + 5000));
    const std::int64_t start = nav->CurrentFrameMs();
    clock->PlayBackward();
    clock->SetSpeed(0.5f);
    std::vector<int> shownAtTick;
    std::size_t shown = panes.shown.size();
    for (int i = 1; i <= 100; ++i) {
        Tick(50);  // the clock moves back 25 ms a tick
        if (panes.shown.size() != shown) {
            shownAtTick.push_back(i);
            EXPECT_LE(nav->CurrentFrameMs() - clock->ClockMs(), 534);
        }
        shown = panes.shown.size();
    }
    ASSERT_GE(shownAtTick.size(), 3u);
    // The first step once the clock is more than 500 ms back (tick 21);
    // from then on the picture follows half a second ahead of the clock.
    EXPECT_EQ(shownAtTick[0], 21);
    EXPECT_NEAR(double(nav->CurrentFrameMs() - clock->ClockMs()), 500.0, 34.0);
    EXPECT_EQ(clock->ClockMs(), start - 100 * 25);
    EXPECT_EQ(clock->GetMode(), rules::kBackward);
}

TEST_F(PlaybackClockTest, EndOfDataContinuesWithTheAdjacentFileOrStops)
{
    for (int continuous : {0, 1}) {
        SCOPED_TRACE(continuous);
        Build(ThirtyFps(1));
        playShell.adjacentResult = continuous;
        ASSERT_TRUE(Goto(kT0 + 500));
        clock->PlayForward();
        clock->SetSpeed(2.0f);
        for (int i = 0; i < 200 && clock->GetMode() != rules::kStopped; ++i)
            Tick(12);
        EXPECT_EQ(clock->GetMode(), rules::kStopped);
        EXPECT_FALSE(timer->running);
        EXPECT_EQ(playShell.stops, 1);
        ASSERT_EQ(posted.size(), 1u);  // queued, not run inside the tick
        RunPosted();
        ASSERT_EQ(playShell.adjacentAsked, std::vector<int>{1});
        if (continuous) {
            EXPECT_EQ(clock->GetMode(), rules::kForward);
            EXPECT_EQ(clock->GetSpeed(), 2.0f);
            EXPECT_EQ(playShell.labels, std::vector<float>{2.0f});
            EXPECT_TRUE(timer->running);
            EXPECT_EQ(playShell.resets, 0);
        } else {
            EXPECT_EQ(clock->GetMode(), rules::kStopped);
            EXPECT_EQ(playShell.resets, 1);
            EXPECT_FALSE(timer->running);
        }
        clock.reset();
        nav.reset();
        playShell = {};
    }
    // Backward asks for the previous file.
    Build(ThirtyFps(1));
    ASSERT_TRUE(Goto(kT0 + 100));
    clock->PlayBackward();
    for (int i = 0; i < 100 && clock->GetMode() != rules::kStopped; ++i)
        Tick(50);
    RunPosted();
    EXPECT_EQ(playShell.adjacentAsked, std::vector<int>{0});
}

// An audio record of channel 0 every 100 ms, 800 bytes, beside the video.
FixtureRecording WithAudio(std::int64_t seconds)
{
    FixtureRecording rec = ThirtyFps(seconds);
    for (std::int64_t t = kT0; t < kT0 + seconds * 1000; t += 100)
        rec.Add(MakeFrame(kFrameAudio, 0, t + 5, 800));
    return rec;
}

TEST_F(PlaybackClockTest, SoundStartsOnlyAtOneXForwardAndOnlyWhenTheOpenSucceeds)
{
    indexShell.audioChannel = 0;
    Build(WithAudio(10));
    ASSERT_TRUE(Goto(kT0));
    clock->PlayForward();
    for (int i = 0; i < 4; ++i)
        Tick(25);
    EXPECT_EQ(audio->opens, 1);
    EXPECT_EQ(audio->starts, 1);
    EXPECT_GE(audio->openAudioPos.back(), 0);  // opened at the frame's audio
    for (int i = 0; i < 10; ++i)
        Tick(25);
    EXPECT_EQ(audio->opens, 1);  // playing: not opened again

    // Other speeds and backward play never open it.
    for (float speed : {0.5f, 2.0f, 4.0f}) {
        clock->SetSpeed(speed);
        for (int i = 0; i < 4; ++i)
            Tick(25);
    }
    clock->PlayBackward();
    clock->SetSpeed(1.0f);
    for (int i = 0; i < 4; ++i)
        Tick(50);
    EXPECT_EQ(audio->opens, 1);
    EXPECT_FALSE(audio->playing);

    // A failed open does not count as playing: tried again once a second.
    clock->Pause();
    audio->openResult = false;
    clock->PlayForward();
    for (int i = 0; i < 100; ++i)  // 2.5 s
        Tick(25);
    EXPECT_EQ(audio->opens, 1 + 3);
    EXPECT_EQ(audio->starts, 1);
}

TEST_F(PlaybackClockTest, NoAudioChannelNeverOpensTheSound)
{
    indexShell.audioChannel = -1;
    Build(WithAudio(3));
    ASSERT_TRUE(Goto(kT0));
    clock->PlayForward();
    for (int i = 0; i < 40; ++i)
        Tick(25);
    EXPECT_EQ(audio->opens, 0);
}

TEST_F(PlaybackClockTest, GotoDuringPlayStopsTheSoundBeforeTheLoad)
{
    indexShell.audioChannel = 0;
    Build(WithAudio(10));
    ASSERT_TRUE(Goto(kT0));
    clock->PlayForward();
    for (int i = 0; i < 4; ++i)
        Tick(25);
    ASSERT_TRUE(audio->playing);
    // When the sound stops, the index's audio position is still the old one.
    int posAtStop = -2;
    const int before = nav->Index().AudioPos(0);
    audio->onStop = [&] { posAtStop = nav->Index().AudioPos(0); };
    ASSERT_TRUE(Goto(kT0 + 7000));
    EXPECT_EQ(posAtStop, before);
    EXPECT_FALSE(audio->playing);
    // The next tick reopens it at the new frame.
    Tick(25);
    EXPECT_EQ(audio->opens, 2);
    EXPECT_GT(audio->openAudioPos.back(), audio->openAudioPos.front());
}

TEST_F(PlaybackClockTest, StepsWhileStoppedAndWhilePlaying)
{
    Build(ThirtyFps(10));
    ASSERT_TRUE(Goto(kT0));
    clock->StepForward();
    EXPECT_EQ(nav->CurrentFrameMs(), kT0 + 33);
    clock->StepBackward();
    EXPECT_EQ(nav->CurrentFrameMs(), kT0);
    // Seconds steps go to the first frame of the second before the target.
    clock->StepSeconds(3);
    EXPECT_EQ(nav->CurrentFrameMs(), kT0 + 2033);
    clock->StepSeconds(-1);
    EXPECT_EQ(nav->CurrentFrameMs(), kT0 + 66);

    // While playing a step only pauses.
    clock->PlayForward();
    const std::int64_t at = nav->CurrentFrameMs();
    clock->StepForward();
    EXPECT_EQ(clock->GetMode(), rules::kStopped);
    EXPECT_EQ(nav->CurrentFrameMs(), at);
    EXPECT_EQ(playShell.stops, 1);
}

// A seconds jump outside the recording on show, while paused or while
// playing, says so and leaves the picture, the index and the clock where they
// were: play, the steps and a jump back work from there at once.
TEST_F(PlaybackClockTest, AJumpOutsideTheRecordingLeavesThePlayerWhereItWas)
{
    Build(ThirtyFps(10));
    ASSERT_TRUE(Goto(kT0 + 5000));
    for (const bool playing : {false, true}) {
        for (const int seconds : {60, -60, 6}) {
            SCOPED_TRACE(testing::Message() << (playing ? "playing " : "paused ") << seconds);
            if (playing) {
                clock->PlayForward();
                for (int i = 0; i < 8; ++i)
                    Tick(25);
            }
            const std::int64_t shownMs = nav->CurrentFrameMs();
            const int pos = nav->Index().VideoPos(0);
            const std::size_t shown = panes.shown.size();
            const std::size_t panel = shell.panel.size();
            const int errors = shell.dataErrors;

            clock->StepSeconds(seconds);
            EXPECT_EQ(shell.dataErrors, errors + 1);
            EXPECT_EQ(clock->GetMode(), rules::kStopped);  // a jump pauses first
            EXPECT_EQ(clock->CurrentTimeMs(), shownMs);
            EXPECT_EQ(nav->CurrentFrameMs(), shownMs);
            EXPECT_EQ(nav->Index().VideoPos(0), pos);
            EXPECT_EQ(panes.shown.size(), shown);
            EXPECT_EQ(shell.panel.size(), panel);  // the slider and time line keep the shown time

            // Play goes on from the shown frame.
            clock->PlayForward();
            for (int i = 0; i < 8; ++i)
                Tick(25);
            ASSERT_GT(panes.shown.size(), shown);
            EXPECT_GT(panes.shown.back().ms, shownMs);
            EXPECT_LT(panes.shown.back().ms, shownMs + 1000);
            clock->Pause();
            // So does a frame step back.
            const std::int64_t played = nav->CurrentFrameMs();
            clock->StepBackward();
            EXPECT_LT(nav->CurrentFrameMs(), played);
        }
    }
    // A jump inside the recording still goes there.
    clock->StepSeconds(-3);
    EXPECT_LT(nav->CurrentFrameMs(), kT0 + 3000);
    EXPECT_GE(nav->CurrentFrameMs(), kT0 + 1000);
}

}  // namespace
}  // namespace tl
