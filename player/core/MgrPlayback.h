// The playback clock: the play mode and speed, a timer while playing, and a
// millisecond clock advanced by the measured elapsed time times the speed.
// Every tick asks the navigator to bring the picture up to the clock; at 1x
// forward the sound is started at the frame shown. When the navigator runs
// out of frames the clock stops and, through a queued call to itself, asks
// the recording list whether the adjacent recording continues.
//
// Threads: the clock lives on the user-interface thread; its timer, its
// queued continuation and every call of the shell run there. The sound
// output's feeder is the only other thread; it is stopped and joined here.
#pragma once

#include "player/core/MgrLocalSearch.h"
#include "player/core/PlaybackRules.h"

#include <cstdint>
#include <functional>
#include <memory>

class QObject;

namespace tl {

// What the clock asks of the player's shell.
class PlaybackShell {
public:
    virtual ~PlaybackShell() = default;
    // CDlgSDList::PlayAdjacentFile: next 1 or 0 (previous); non-zero when the
    // adjacent recording was opened (continuous play on).
    virtual int PlayAdjacentFile(int next) = 0;
    // CPanelSearch::ResetPlayControls
    virtual void ResetPlayControls() = 0;
    // Enables the panel's speed label and sets its text for speed
    // (CPanelSearch::UpdateSpeedText).
    virtual void ShowSpeedLabel(float /*speed*/) {}
    // Playback stopped (a pause, a step or a jump while playing, the end of
    // the data); not told for a speed or direction change that plays on.
    virtual void PlaybackStopped() {}
};

// The sound output of 1x forward play (the codec library's wave-out
// implements it; tests use a fake).
class PlaybackAudio {
public:
    virtual ~PlaybackAudio() = default;
    // Opens at the index's audio position: 8000 Hz, mono, 100 ms buffers.
    // True when the output plays.
    virtual bool Open(CInfoFrameIdx& index) = 0;
    virtual void Start() = 0;
    // Clears the playing flag and pauses the output when open.
    virtual void Pause() = 0;
    // Clears the playing flag, pauses and closes (the feeder is joined).
    virtual void Stop() = 0;
    virtual bool IsPlaying() const = 0;
};

// The clock's timer: Start (re)arms it with an interval, Kill stops it. The
// owner of the timer calls CMgrPlayback::OnTimer on every expiry.
class PlaybackTimer {
public:
    virtual ~PlaybackTimer() = default;
    virtual void Start(int intervalMs) = 0;
    virtual void Kill() = 0;
};

class CMgrPlayback;

// What a clock may be given instead of the real timer, tick counter and
// event loop (tests run the clock by hand with these).
struct PlaybackHooks {
    std::function<std::uint32_t()> tick;  // any millisecond counter; default monotonic
    // default: a QTimer calling OnTimer
    std::function<std::unique_ptr<PlaybackTimer>(CMgrPlayback&)> timer;
    // a queued call on the clock's thread; default: through the Qt event loop
    std::function<void(std::function<void()>)> post;
    std::int64_t initialTimeMs = 0;  // current time at construction; 0 = the PC's local time
};

class CMgrPlayback final : public NavigatorClock {
public:
    using TickSource = std::function<std::uint32_t()>;            // any millisecond counter
    using Post = std::function<void(std::function<void()>)>;      // a queued call on this thread
    using TimerFactory = std::function<std::unique_ptr<PlaybackTimer>(CMgrPlayback&)>;

    using Hooks = PlaybackHooks;

    // The clock registers itself with the navigator; both are borrowed and
    // must outlive the clock. audio may be null (no sound).
    CMgrPlayback(CMgrLocalSearch& navigator, PlaybackShell& shell, std::unique_ptr<PlaybackAudio> audio,
                 Hooks hooks = {});
    ~CMgrPlayback() override;
    CMgrPlayback(const CMgrPlayback&) = delete;
    CMgrPlayback& operator=(const CMgrPlayback&) = delete;

    void Pause();
    void PlayForward();
    void PlayBackward();
    void SetSpeed(float speed);
    void StepForward();
    void StepBackward();
    void StepSeconds(int seconds);
    void StartTimer();
    // Stops the timer and the sound; mode and speed stay.
    void Stop();

    // One clock step (the timer's expiry).
    void OnTimer();
    // The continuation after the end of the data (WM_USER_PLAYBACK_CONTINUE,
    // wParam mode, lParam speed x 10); normally reached through the queued
    // call the clock posts to itself.
    int OnPlaybackContinue(int mode, int speedParam);

    // Accessors.
    void SetCurrentTime(SYSTEMTIME st);
    SYSTEMTIME GetCurrentTime() const;
    void SetMode(int mode);  // mode 1 also sets the speed to 0
    int GetMode() const { return m_mode; }
    float GetSpeed() const { return m_speed; }
    bool TimerRunning() const { return m_timerRunning; }
    int Interval() const { return m_interval; }
    std::int64_t ClockMs() const { return m_clock; }
    bool IsPlaying() const { return m_mode != playback_rules::kStopped; }

    // NavigatorClock
    std::int64_t CurrentTimeMs() const override { return m_currentMs; }
    void SetCurrentTimeMs(std::int64_t ms) override { m_currentMs = ms; }
    void SetClockMs(std::int64_t ms) override { m_clock = ms; }
    float Speed() const override { return m_speed; }
    void StopAudio() override;

private:
    // Pause without telling the shell; false when already stopped.
    bool halt();
    void PauseAudio();
    void TryStartAudio();

    CMgrLocalSearch& m_nav;
    PlaybackShell& m_shell;
    std::unique_ptr<PlaybackAudio> m_audio;
    TickSource m_tick;
    Post m_post;
    std::unique_ptr<QObject> m_context;  // lifetime guard of the default queued calls
    std::unique_ptr<PlaybackTimer> m_timer;
    bool m_timerRunning = false;
    std::int64_t m_clock = 0;
    std::uint32_t m_lastTick = 0;
    int m_mode = playback_rules::kStopped;
    float m_speed = 0.0f;
    std::int64_t m_currentMs = 0;
    int m_interval = 0;
    playback_rules::AudioStartGate m_audioGate;
};

}  // namespace tl
