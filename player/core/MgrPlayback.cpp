/*
 * Runs playback from a timer: an expiry turns the ticks since the last one into clock time, passes
 * that to the navigator and, going forward, tries to start the sound. The calls that start or
 * change playback set mode and speed first and StartTimer last, because it derives the interval
 * from both and rebases the clock. halt() clears mode and speed, so callers that play on save them
 * beforehand. When the frames run out, OnTimer stops and queues OnPlaybackContinue, which starts
 * again if an adjacent recording opens.
 */
#include "player/core/MgrPlayback.h"

#include "player/core/Log.h"
#include "player/core/TimeHelpers.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <ctime>
#include <utility>

namespace tl {

namespace rules = playback_rules;

namespace {

std::uint32_t MonotonicTick()
{
    using namespace std::chrono;
    // The cast keeps the low 32 bits, so the tick wraps to zero after about 49.7 days; it serves
    // for differences and is not a time of day.
    return std::uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The PC's local wall-clock time as milliseconds read as UTC.
std::int64_t LocalNowMs()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t secs = system_clock::to_time_t(now);
    std::tm local{};
    if (!localtime_r(&secs, &local))
        return duration_cast<milliseconds>(now.time_since_epoch()).count();
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    // The local fields go in as if they were UTC: 09:00 on a PC at UTC+9 gives the value of 09:00
    // UTC, not 00:00. tm_year counts from 1900 and tm_mon from 0, hence the additions.
    return SystemTimeToMs(MakeSystemTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                         local.tm_min, local.tm_sec, int(ms)));
}

class QtPlaybackTimer final : public PlaybackTimer {
public:
    explicit QtPlaybackTimer(CMgrPlayback& clock)
    {
        // Qt's default coarse timer may be off by 5% of the interval, which would make the frame
        // steps uneven.
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.callOnTimeout([&clock] { clock.OnTimer(); });
    }
    void Start(int intervalMs) override { m_timer.start(intervalMs); }
    void Kill() override { m_timer.stop(); }

private:
    QTimer m_timer;
};

}  // namespace

CMgrPlayback::CMgrPlayback(CMgrLocalSearch& navigator, PlaybackShell& shell, std::unique_ptr<PlaybackAudio> audio,
                           Hooks hooks)
    : m_nav(navigator),
      m_shell(shell),
      m_audio(std::move(audio)),
      m_tick(hooks.tick ? std::move(hooks.tick) : TickSource(MonotonicTick)),
      m_context(std::make_unique<QObject>())
{
    if (hooks.post) {
        m_post = std::move(hooks.post);
    } else {
        // Qt drops a queued call when its context object is destroyed, so a continuation still
        // pending when the clock goes away does not run on a dead clock.
        QObject* context = m_context.get();
        m_post = [context](std::function<void()> task) {
            QMetaObject::invokeMethod(context, std::move(task), Qt::QueuedConnection);
        };
    }
    m_timer = hooks.timer ? hooks.timer(*this) : std::make_unique<QtPlaybackTimer>(*this);
    m_currentMs = hooks.initialTimeMs != 0 ? hooks.initialTimeMs : LocalNowMs();
    m_nav.SetClock(this);
}

CMgrPlayback::~CMgrPlayback()
{
    // The sound's feeder reads the navigator's index, so timer and sound end before the navigator
    // is released.
    m_timer->Kill();
    StopAudio();
    m_nav.SetClock(nullptr);
}

void CMgrPlayback::StopAudio()
{
    if (m_audio)
        m_audio->Stop();
    m_audioGate.Reset();
}

void CMgrPlayback::PauseAudio()
{
    if (m_audio)
        m_audio->Pause();
}

// The false return lets Pause tell the shell once per stop: a second Pause finds the mode stopped
// and stays silent.
bool CMgrPlayback::halt()
{
    if (m_mode == rules::kStopped)
        return false;
    m_timer->Kill();
    m_timerRunning = false;
    StopAudio();
    m_speed = 0.0f;
    m_mode = rules::kStopped;
    return true;
}

void CMgrPlayback::Pause()
{
    if (halt())
        m_shell.PlaybackStopped();
}

// Since the mode stays, IsPlaying remains true, and StartTimer alone resumes at the same speed.
void CMgrPlayback::Stop()
{
    m_timer->Kill();
    m_timerRunning = false;
    StopAudio();
}

void CMgrPlayback::PlayForward()
{
    if (m_mode == rules::kForward)
        return;
    // Turning round keeps the speed, so 4x backward becomes 4x forward, while a start from
    // standstill is at 1x. The speed is saved because halt() zeroes it.
    if (m_mode == rules::kBackward) {
        const float speed = m_speed;
        halt();
        m_speed = speed;
    } else {
        m_speed = 1.0f;
    }
    m_mode = rules::kForward;
    StartTimer();
}

void CMgrPlayback::PlayBackward()
{
    if (m_mode == rules::kBackward)
        return;
    if (m_mode == rules::kForward) {
        const float speed = m_speed;
        halt();
        m_speed = speed;
    } else {
        m_speed = 1.0f;
    }
    m_mode = rules::kBackward;
    StartTimer();
}

void CMgrPlayback::SetSpeed(float speed)
{
    if (m_mode == rules::kStopped) {
        m_speed = 0.0f;
        return;
    }
    // A speed the clock cannot run at is refused; the playback goes on.
    if (!std::isfinite(speed) || speed <= 0.0f || speed == m_speed)
        return;
    // The interval depends on the speed, so the timer has to be started anew; mode is saved
    // because halt() clears it.
    const int mode = m_mode;
    halt();
    m_speed = speed;
    m_mode = mode;
    StartTimer();
}

// While playing, a step just pauses on the frame shown; the next call moves.
void CMgrPlayback::StepForward()
{
    if (IsPlaying())
        Pause();
    else
        m_nav.NextVideo();
}

void CMgrPlayback::StepBackward()
{
    if (IsPlaying())
        Pause();
    else
        m_nav.PrevVideo();
}

void CMgrPlayback::StepSeconds(int seconds)
{
    if (IsPlaying())
        Pause();
    m_nav.GotoVideoOffset(GetCurrentTime(), seconds);
}

void CMgrPlayback::StartTimer()
{
    if (m_timerRunning) {
        m_timer->Kill();
        m_timerRunning = false;
        StopAudio();
    }
    // Both bases are renewed together. After a 5 s pause, an old m_lastTick would count those 5000
    // ms as playing time and make the picture leap.
    m_clock = m_currentMs;
    m_lastTick = m_tick();
    m_interval = rules::TimerInterval(m_mode, m_speed);
    m_timer->Start(m_interval);
    m_timerRunning = true;
    // Sound restarts from the timer, at 1x only, at the frame then shown.
    PauseAudio();
    m_audioGate.Reset();
}

void CMgrPlayback::TryStartAudio()
{
    if (!m_audio || m_audio->IsPlaying())
        return;
    CInfoFrameIdx& index = m_nav.Index();
    const int channel = index.AudioChannel();
    if (!rules::AudioAllowed(m_mode, m_speed, channel))
        return;
    // The gate is asked before the index is searched, so that during the wait after a failed open
    // the timer steps stay cheap.
    const std::uint32_t now = m_tick();
    if (!m_audioGate.MayTry(now))
        return;
    // This sets the index's audio position, from which Open then plays, so it has to come first.
    // It uses the time of the frame shown, not the running clock, to keep sound and picture
    // together.
    if (!index.FindAudioForTime(channel, m_currentMs))
        return;
    if (m_audio->Open(index)) {
        m_audio->Start();
        m_audioGate.Reset();
    } else {
        // Playback goes on silent; the open is tried again a second later.
        m_audioGate.Failed(now);
    }
}

void CMgrPlayback::OnTimer()
{
    // Ignores an expiry delivered after the timer was killed.
    if (!m_timerRunning)
        return;
    const std::uint32_t now = m_tick();
    // Uses measured time rather than the nominal interval, so a late expiry catches up: 40 ms at
    // 2x forward adds 80 ms.
    m_clock += rules::ClockStep(m_lastTick, now, m_speed, m_mode);
    m_lastTick = now;

    int result = 1;
    if (m_mode == rules::kForward)
        result = m_nav.NextVideoByTimer(m_clock, m_speed, GetCurrentTime());
    else if (m_mode == rules::kBackward)
        result = m_nav.PrevVideoByTimer(m_clock, m_speed, GetCurrentTime());

    // Comes after the navigator's step, which has by then updated the current time the sound is
    // looked up by.
    if (m_mode == rules::kForward && result != 0)
        TryStartAudio();

    if (result == 0) {
        TL_WRITE_LOG("강제로 재생을 멈춤.");
        // Mode and speed are taken before Pause clears them. The continuation is queued so that
        // the next recording opens after this handler has returned.
        const int param = rules::SpeedToParam(m_speed);
        const int mode = m_mode;
        Pause();
        m_post([this, mode, param] { OnPlaybackContinue(mode, param); });
    }
}

int CMgrPlayback::OnPlaybackContinue(int mode, int speedParam)
{
    const float speed = rules::ParamToSpeed(speedParam);
    int r = 0;
    if (mode == rules::kForward)
        r = m_shell.PlayAdjacentFile(1);
    else if (mode == rules::kBackward)
        r = m_shell.PlayAdjacentFile(0);
    if (r != 0 && speed > 0.0f) {
        m_speed = speed;
        m_mode = mode;
        m_shell.ShowSpeedLabel(speed);
        StartTimer();
    } else {
        m_shell.ResetPlayControls();
        // After the end of the data the mode is normally stopped already, so this does not tell
        // the shell a second time.
        Pause();
    }
    return 0;
}

void CMgrPlayback::SetCurrentTime(SYSTEMTIME st)
{
    m_currentMs = SystemTimeToMs(st);
}

SYSTEMTIME CMgrPlayback::GetCurrentTime() const
{
    return MsToSystemTime(m_currentMs);
}

// Changes just the fields; timer and sound keep their state.
void CMgrPlayback::SetMode(int mode)
{
    m_mode = mode;
    if (mode == rules::kStopped)
        m_speed = 0.0f;
}

}  // namespace tl
