/*
 * Moves the picture through a recording: jumps to a time, steps by single frames and follows a
 * playback clock in both directions. Each move asks the frame index for a candidate record, sets
 * the channel's position, hands the data to the pane and ends in NotifyFrameChanged, which makes
 * the frame's time the current time and informs the shell. When the loaded file yields nothing
 * more, the steps ask the index to open the neighbouring file. m_loading bars moves and closing
 * while GotoVideo is inside a load, and m_lastShownMs keeps each channel's last picture time for
 * the staleness test.
 */
#include "player/core/MgrLocalSearch.h"

#include "player/core/Log.h"
#include "player/core/RecordTimeTableReader.h"
#include "player/core/TimeHelpers.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <tuple>
#include <utility>

namespace tl {

namespace {

constexpr int kVideo = kFrameVideo;
constexpr std::int64_t kStepNearMs = 1000;       // forward frame step
constexpr std::int64_t kStepNearBackMs = 1100;   // backward frame step
constexpr std::int64_t kLaggingMs = 2000;        // clock this far ahead of the picture: key frames only
// A jump shows a frame only from the target time up to this much after it: for a target at
// 10:00:00.000 a frame at 10:00:01.499 is shown, one at 10:00:01.500 or one just before the target
// is not.
constexpr std::int64_t kGotoWindowMs = 1499;

std::int64_t MonotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() + 1;
}

std::int64_t Distance(std::int64_t a, std::int64_t b)
{
    return a > b ? a - b : b - a;
}

bool IsKeyFrame(const FrameIndexRecord& rec)
{
    return rec.info.kind == kVideo && rec.info.frameType == 2;
}

// Speed x 1000 truncated to whole milliseconds.
std::int64_t SpeedWindowMs(float speed)
{
    // Converting NaN or an infinite value to an integer is undefined, so such speeds, like zero
    // and negative ones, give an empty window. Otherwise 0.5 gives 500 ms and 4.0 gives 4000 ms.
    if (!std::isfinite(speed) || speed <= 0.0f)
        return 0;
    return static_cast<std::int64_t>(double(speed) * 1000.0);
}

}  // namespace

// An empty pcClock is replaced by MonotonicMs; passing one in lets the caller control the time the
// sensor and map throttles see.
CMgrLocalSearch::CMgrLocalSearch(NavigatorShell& shell, NavigatorPanes& panes, FrameIndexShell* indexShell,
                                 PcClock pcClock)
    : m_shell(shell),
      m_panes(panes),
      m_pcClock(pcClock ? std::move(pcClock) : PcClock(MonotonicMs)),
      m_index(indexShell)
{
}

CMgrLocalSearch::~CMgrLocalSearch() = default;

void CMgrLocalSearch::SetClock(NavigatorClock* clock)
{
    m_clock = clock;
}

std::int64_t CMgrLocalSearch::CurrentTimeMs() const
{
    return m_clock ? m_clock->CurrentTimeMs() : m_ownCurrentTimeMs;
}

void CMgrLocalSearch::SetCurrentTimeMs(std::int64_t ms)
{
    if (m_clock)
        m_clock->SetCurrentTimeMs(ms);
    else
        m_ownCurrentTimeMs = ms;
}

void CMgrLocalSearch::PullClock(std::int64_t ms)
{
    if (m_clock)
        m_clock->SetClockMs(ms);
}

float CMgrLocalSearch::Speed() const
{
    return m_clock ? m_clock->Speed() : 1.0f;
}

// Caps the count at one, so the channel loops below run at most once, and not at all while the
// index has no channel.
int CMgrLocalSearch::Channels() const
{
    return std::min<int>(int(m_index.ChannelCount()), 1);
}

// A missing record gives 0, which would pass for a very early time in a backward search;
// NearestBeyond therefore tests RecordAt before it compares times.
std::int64_t CMgrLocalSearch::TimeOf(int index) const
{
    const FrameIndexRecord* rec = RecordAt(index);
    return rec ? RecordTimeMs(rec->info) : 0;
}

std::int64_t CMgrLocalSearch::LastShownMs(int channel) const
{
    return channel >= 0 && std::size_t(channel) < m_lastShownMs.size() ? m_lastShownMs[std::size_t(channel)] : 0;
}

void CMgrLocalSearch::ShowOnPane(int c, const std::uint8_t* data, const FrameIndexRecord& rec)
{
    if (c >= 0 && c < m_panes.PaneCount())
        m_panes.ShowFrame(c, data, rec);
}

// Feeds the decoder the frames that the picture at pos builds on, without showing them. False
// means nothing was decoded: no such pane, a speed above 2.0 or no run found.
bool CMgrLocalSearch::DecodeUpTo(int c, int pos)
{
    if (c < 0 || c >= m_panes.PaneCount() || Speed() > 2.0f)
        return false;
    const std::vector<int> run = m_index.KeyFrameRun(pos, c);
    if (run.empty())
        return false;
    // The last entry of the run is left to the caller, which shows it: of a run 40, 41, 42, 43 the
    // first three are decoded here. A run of one decodes nothing and still counts as success.
    for (std::size_t k = 0; k + 1 < run.size(); ++k) {
        if (const FrameIndexRecord* rec = RecordAt(run[k]))
            m_panes.DecodeFrame(c, m_index.ReadFrameData(run[k], c), *rec);
    }
    return true;
}

// Returns true once the recording is loaded, even if no frame lies close enough after the target
// to be shown; the current time then stays at the target.
bool CMgrLocalSearch::GotoVideo(std::int64_t sequence, bool force, SYSTEMTIME target)
{
    if (m_loading) {
        // Asked again while the interface thread waits for a load (a timer
        // or a queued call): the index is not ours to move until it is done.
        TL_WRITE_LOG("[GotoVideo()] a load is running: the jump is dropped");
        return false;
    }
    // A jump outside the recording on show (past its end, or into a time
    // that only another recording holds) changes nothing: the picture, the
    // index's positions and the clock stay where they were, so that play and
    // the steps go on from there, and the panel keeps showing that time.
    const std::int64_t wanted = SystemTimeToMs(target);
    if (m_sourceKind == kRecording && m_loaded && !force && wanted > 0
        && m_index.HoldsTime(m_filePath, CurrentTimeMs()) && !m_index.HoldsTime(m_filePath, wanted)) {
        TL_WRITE_LOG("[GotoVideo()] %04d/%02d/%02d  %02d:%02d:%02d : %03d lies outside the loaded recording",
                     target.wYear, target.wMonth, target.wDay, target.wHour, target.wMinute, target.wSecond,
                     target.wMilliseconds);
        m_shell.ShowLoadingProgress(false, QString());
        m_shell.ShowDataError();
        return false;
    }

    // The sound feeder must not go on from an audio position that the load
    // is about to rewrite; the clock reopens the sound at the new frame.
    if (m_clock)
        m_clock->StopAudio();

    m_loaded = false;
    if (m_sourceKind == kRecording) {
        // While this is set, another jump is refused, the steps return without moving and
        // CloseVideo only leaves a note in m_closedWhileLoading.
        m_loading = true;
        m_closedWhileLoading = false;
        m_loaded = m_index.LoadFileAtTime(m_filePath, target, force) != 0;
        m_loading = false;
        // m_loading must be false again by this point, or CloseVideo would merely note the request
        // once more and leave the data open.
        if (m_closedWhileLoading) {
            // The data was closed while the records were read: nothing stays.
            CloseVideo();
            return false;
        }
    }

    TL_WRITE_LOG("[GotoVideo()] %04d/%02d/%02d  %02d:%02d:%02d : %03d, %d", target.wYear, target.wMonth,
                 target.wDay, target.wHour, target.wMinute, target.wSecond, target.wMilliseconds, m_sourceKind);
    m_sequence = sequence;

    const std::int64_t t = SystemTimeToMs(target);
    if (!m_loaded) {
        // Unlike a jump refused above, a failed load does move the current time to the target.
        SetCurrentTimeMs(t);
        m_shell.ShowLoadingProgress(false, QString());
        m_shell.ShowDataError();
        return false;
    }

    m_shell.SetVehicleDriverIds(m_index.GetVehicleId(), m_index.GetDriverId());
    SetCurrentTimeMs(t);
    std::int64_t best = kNoFrame;
    FrameIndexRecord* bestRec = nullptr;
    for (int c = 0; c < Channels(); ++c) {
        const bool hasPane = c < m_panes.PaneCount();
        if (hasPane)
            m_panes.ResetPane(c);
        std::this_thread::yield();
        const int pos = m_index.VideoPos(c);
        if (pos == -1) {
            if (hasPane)
                m_panes.SkipPane(c);
            continue;
        }
        FrameIndexRecord* rec = RecordAt(pos);
        if (rec) {
            const std::int64_t tRec = RecordTimeMs(rec->info);
            if (tRec - t >= 0 && tRec - t <= kGotoWindowMs) {
                // A predicted frame is drawn from the key frame before it;
                // without one the pane stays empty.
                if (IsKeyFrame(*rec) || DecodeUpTo(c, pos))
                    ShowChannelFrame(c, rec, m_index.ReadFrameData(pos, c), false);
                else if (hasPane)
                    m_panes.ResetPane(c);
                if (tRec < best) {
                    best = tRec;
                    bestRec = rec;
                }
            }
        }
        // Wipes the time ShowChannelFrame has just stored, so the staleness test of the next step
        // doesn't measure from the frame of this jump.
        m_lastShownMs[std::size_t(c)] = 0;
    }
    // Moves the current time on from the target to the time of the frame found; with no frame it
    // does nothing.
    NotifyFrameChanged(bestRec);
    return true;
}

bool CMgrLocalSearch::GotoVideoOffset(SYSTEMTIME base, int seconds)
{
    // Negative seconds go back. Widening before the multiplication keeps large offsets from
    // overflowing int.
    return GotoVideo(0, false, MsToSystemTime(SystemTimeToMs(base) + std::int64_t(seconds) * 1000));
}

// j must name an existing record, as rec is used and returned untested; the callers check it with
// RecordAt first. decodeFromKey is for steps back by hand, where the decoder has already gone past
// the frames that j depends on.
FrameIndexRecord* CMgrLocalSearch::StepChannel(int c, int j, bool decodeFromKey)
{
    FrameIndexRecord* rec = RecordAt(j);
    m_index.SetVideoPos(c, j);
    if (decodeFromKey && !IsKeyFrame(*rec))
        DecodeUpTo(c, j);  // the decoder holds a later picture
    ShowChannelFrame(c, rec, m_index.ReadFrameData(j, c), true);
    return rec;
}

// Moves each channel whose candidate from step passes keep, not just the winner, and returns the
// earliest frame shown when going forward or the latest when going back. Null means that no
// channel moved.
template <typename Step, typename Keep>
FrameIndexRecord* CMgrLocalSearch::StepChannels(bool forward, bool decodeFromKey, Step step, Keep keep)
{
    FrameIndexRecord* first = nullptr;
    for (int c = 0; c < Channels(); ++c) {
        const int pos = m_index.VideoPos(c);
        if (pos < 0)
            continue;
        const int j = step(pos, c);
        const FrameIndexRecord* rec = RecordAt(j);
        if (!rec || !keep(*rec))
            continue;
        FrameIndexRecord* shown = StepChannel(c, j, decodeFromKey);
        const std::int64_t tj = RecordTimeMs(shown->info);
        if (!first || (forward ? tj < RecordTimeMs(first->info) : tj > RecordTimeMs(first->info)))
            first = shown;
    }
    return first;
}

// Only searches: no position changes and nothing is shown. The candidate must lie strictly beyond
// t, so one at exactly t is passed over; {-1, -1} means there is none.
template <typename Step>
std::pair<int, int> CMgrLocalSearch::NearestBeyond(std::int64_t t, bool forward, Step step) const
{
    auto before = [forward](std::int64_t a, std::int64_t b) { return forward ? a < b : a > b; };
    int channel = -1;
    int index = -1;
    for (int c = 0; c < Channels(); ++c) {
        const int pos = m_index.VideoPos(c);
        if (pos < 0)
            continue;
        const int j = step(pos, c);
        if (RecordAt(j) && before(t, TimeOf(j)) && (index < 0 || before(TimeOf(j), TimeOf(index)))) {
            channel = c;
            index = j;
        }
    }
    return {channel, index};
}

// The neighbouring file is tried only after the current one has nothing left. 1 means the step or
// the opening succeeded, 0 that there is nowhere to go or a load is running.
int CMgrLocalSearch::NextVideo()
{
    if (m_loading)
        return 0;
    if (NextVideoInCurFile())
        return 1;
    if (m_index.OpenNextFile(m_sequence))
        return 1;
    m_sequence = 0;
    TL_WRITE_LOG("[NextVideo()] 로딩할 다음 파일이 없음");
    return 0;
}

// Works in two passes. With the current time at 10,000 ms, a next frame at 10,040 is taken by the
// first; if the next one lies at 14,000, it is beyond the 1000 ms limit and the second pass jumps
// the gap to it.
int CMgrLocalSearch::NextVideoInCurFile()
{
    const std::int64_t t = CurrentTimeMs();
    const int count = int(m_index.Count());
    auto next = [this](int pos, int c) { return m_index.NextRecordOfKind(pos, kVideo, c); };

    // A channel at its last record has no next one.
    FrameIndexRecord* earliest = StepChannels(
        true, false, [&](int pos, int c) { return pos < count - 1 ? next(pos, c) : -1; },
        [t](const FrameIndexRecord& rec) { return Distance(t, RecordTimeMs(rec.info)) <= kStepNearMs; });
    if (earliest) {
        NotifyFrameChanged(earliest);
        return 1;
    }

    if (const auto [winChannel, winIndex] = NearestBeyond(t, true, next); winIndex >= 0) {
        NotifyFrameChanged(StepChannel(winChannel, winIndex, false));
        return 1;
    }
    TL_WRITE_LOG("[NextVideoInCurFile()] 더이상 다음 Frame이 없음 - 다음 파일을 열어야 함 .");
    return 0;
}

int CMgrLocalSearch::PrevVideo()
{
    if (m_loading)
        return 0;
    if (PrevVideoInCurFile())
        return 1;
    if (m_index.OpenPrevFile(m_sequence))
        return 1;
    TL_WRITE_LOG("[PrevVideo()] 로딩할 파일이 없음");
    return 0;
}

// Mirrors the forward step with a limit of 1100 ms, but has predicted frames decoded again from
// their key frame.
int CMgrLocalSearch::PrevVideoInCurFile()
{
    const std::int64_t t = CurrentTimeMs();
    auto prev = [this](int pos, int c) { return m_index.PrevVideoRecord(pos, c); };

    FrameIndexRecord* latest = StepChannels(false, true, prev, [t](const FrameIndexRecord& rec) {
        return Distance(t, RecordTimeMs(rec.info)) <= kStepNearBackMs;
    });
    if (latest) {
        NotifyFrameChanged(latest);
        return 1;
    }

    if (const auto [winChannel, winIndex] = NearestBeyond(t, false, prev); winIndex >= 0) {
        NotifyFrameChanged(StepChannel(winChannel, winIndex, true));
        return 1;
    }
    TL_WRITE_LOG("[PrevVideoInCurFile()] 더이상 이전 Frame이 없음 - 이전 파일을 열어야 함 .");
    return 0;
}

// 1 tells the caller to carry on, including when no frame was due yet; 0 means the recording has
// no further frame or file.
int CMgrLocalSearch::NextVideoByTimer(std::int64_t clockMs, float speed, SYSTEMTIME current)
{
    if (m_loading)
        return 1;  // nothing moves until the load is done
    if (NextVideoInCurFileByTimer(clockMs, speed, current))
        return 1;
    if (m_index.OpenNextFile(m_sequence))
        return 1;
    m_shell.ShowLoadingProgress(false, QString());
    TL_WRITE_LOG("[NextVideoByTimer()] 로딩할 다음 파일이 없음");
    return 0;
}

// clockMs is where playback should be, current where the picture is. At speed 1.0 with the picture
// at 10,000 and the clock at 10,050, a frame at 10,040 is shown, while one at 10,080 has to wait.
int CMgrLocalSearch::NextVideoInCurFileByTimer(std::int64_t clockMs, float speed, SYSTEMTIME current)
{
    const std::int64_t window = SpeedWindowMs(speed);
    const std::int64_t cur = SystemTimeToMs(current);
    const bool lagging = clockMs - cur >= kLaggingMs;
    const bool fine = speed <= 1.0f && !lagging;

    // Fine mode follows every frame; otherwise only key frames are shown, the
    // first one within the second up to the clock.
    auto search = [&](int pos, int c) {
        return fine ? m_index.NextRecordOfKind(pos, kVideo, c) : m_index.NextKeyFrameNear(pos, c, clockMs, false);
    };

    FrameIndexRecord* earliest = StepChannels(true, false, search, [&](const FrameIndexRecord& rec) {
        const std::int64_t tj = RecordTimeMs(rec.info);
        // Key frames carry a fixed distance of 1000, so this pass takes them only with a window of
        // at least 1000 ms. When lagging at speed 0.5 the window is 500 and the search further
        // down takes over.
        const std::int64_t d = fine ? Distance(cur, tj) : 1000;
        return d <= window && tj <= clockMs;
    });
    if (earliest) {
        NotifyFrameChanged(earliest);
        return 1;
    }
    if (Distance(clockMs, cur) <= window)
        return 1;  // the clock has not reached the next frame yet

    auto [winChannel, winIndex] = NearestBeyond(cur, true, search);
    int show = -1;
    if (winIndex >= 0) {
        show = m_index.NextRecordOfKind(m_index.VideoPos(winChannel), kVideo, winChannel);
    } else if (!fine) {
        // The clock ran past a gap between key frames (or a stretch without
        // any): go on at the first key frame after the gap rather than
        // ending the recording here.
        std::tie(winChannel, show) = NearestBeyond(
            cur, true, [&](int pos, int c) { return m_index.NextKeyFrameNear(pos, c, clockMs, true); });
    }
    if (FrameIndexRecord* rec = RecordAt(show)) {
        const std::int64_t tj = RecordTimeMs(rec->info);
        StepChannel(winChannel, show, false);
        // Puts the clock on the far side of the gap. If it stayed at 12,500 with the picture now
        // at 60,000, each later tick would find the two further apart than the window and step on
        // at once, without pacing.
        PullClock(tj);
        NotifyFrameChanged(rec);
        return 1;
    }

    TL_WRITE_LOG("[NextVideoInCurFileByTimer()] %d/%d/%d %.2d:%.2d:%.2d.%.2d  더이상 다음 Frame이 없음 - 다음 파일을 열어야 함 . ",
                 current.wYear, current.wMonth, current.wDay, current.wHour, current.wMinute, current.wSecond,
                 current.wMilliseconds / 10);
    return 0;
}

int CMgrLocalSearch::PrevVideoByTimer(std::int64_t clockMs, float speed, SYSTEMTIME current)
{
    if (m_loading)
        return 1;  // nothing moves until the load is done
    if (PrevVideoInCurFileByTimer(clockMs, speed, current))
        return 1;
    if (m_index.OpenPrevFile(m_sequence))
        return 1;
    TL_WRITE_LOG("[PrevVideoByTimer()] 로딩할 이전 파일이 없음");
    return 0;
}

int CMgrLocalSearch::PrevVideoInCurFileByTimer(std::int64_t clockMs, float speed, SYSTEMTIME current)
{
    const std::int64_t window = SpeedWindowMs(speed);
    const std::int64_t cur = SystemTimeToMs(current);

    FrameIndexRecord* latest = nullptr;
    // True from a window of 900 ms: speed 1.0 gives 1100 and passes, speed 0.5 gives 600 and goes
    // on to the single step back below. PrevVideoNear alone limits the choice here, as the keep
    // test accepts whatever it finds.
    if (window + 100 >= 1000) {
        latest = StepChannels(
            false, false, [&](int pos, int c) { return m_index.PrevVideoNear(c, pos, clockMs); },
            [](const FrameIndexRecord&) { return true; });
    }
    if (latest) {
        NotifyFrameChanged(latest);
        return 1;
    }
    // Slow playback waits here: at speed 0.5 the picture stays until the clock is more than 500 ms
    // away from it.
    if (Distance(clockMs, cur) <= window)
        return 1;

    const auto [winChannel, winIndex] =
        NearestBeyond(cur, false, [this](int pos, int c) { return m_index.PrevVideoRecord(pos, c); });
    if (winIndex < 0)
        return 0;
    NotifyFrameChanged(StepChannel(winChannel, winIndex, false));
    return 1;
}

// During a load the index is still being filled, so only the wish is recorded; GotoVideo calls
// this again when the load returns.
void CMgrLocalSearch::CloseVideo()
{
    if (m_loading) {
        m_closedWhileLoading = true;  // closed when the load is done
        return;
    }
    if (m_clock)
        m_clock->StopAudio();
    m_index.Reset();
    m_loaded = false;
    m_shell.SetVehicleDriverIds(QString(), QString());
    m_shell.ClearSearchResults();
}

int CMgrLocalSearch::LoadHourTable(SYSTEMTIME st, RttSpan* spans, int capacity) const
{
    // The tl:: is needed, since the plain name would find this member function instead of the free
    // one.
    return tl::LoadHourTable(m_root, SystemTimeToMs(st), spans, capacity);
}

// Records the frame's time even if the channel has no pane; ShowOnPane makes that check itself.
void CMgrLocalSearch::ShowChannelFrame(int c, const FrameIndexRecord* rec, const std::uint8_t* data, bool checkStale)
{
    if (!rec || c < 0 || std::size_t(c) >= m_lastShownMs.size())
        return;
    const std::int64_t tRec = RecordTimeMs(rec->info);
    // The distance is measured from the frame shown before this one.
    if (checkStale)
        DropStaleChannel(tRec);
    m_lastShownMs[std::size_t(c)] = tRec;
    ShowOnPane(c, data, *rec);
}

// Looks at channel 0 only. Clearing its time along with the picture keeps the same old picture
// from being judged again.
void CMgrLocalSearch::DropStaleChannel(std::int64_t frameMs)
{
    if (m_panes.PaneCount() < 1)
        return;
    if (IsStalePicture(m_lastShownMs[0], frameMs, Speed())) {
        m_panes.ClearPicture(0);
        m_lastShownMs[0] = 0;
    }
}

// Every successful move ends here. Null is accepted, so callers can pass on a search result
// untested.
void CMgrLocalSearch::NotifyFrameChanged(FrameIndexRecord* rec)
{
    if (!rec)
        return;
    // Merges the second set of event bits into the index's own record before the copy is taken, so
    // m_current and the shell see both. Repeating it for the same record changes nothing.
    rec->info.eventBits |= rec->info.eventBits2;
    m_current = *rec;
    const std::int64_t now = m_pcClock();
    const std::int64_t tRec = RecordTimeMs(rec->info);
    m_currentFrameMs = tRec;
    SetCurrentTimeMs(tRec);

    m_shell.PanelFrameChanged(m_current);
    m_shell.InfoBarFrameChanged(m_current);

    // The throttles run on m_pcClock and not on recording time, so fast playback doesn't raise the
    // rate of sensor and map updates.
    if (m_sensorThrottle.Due(now)) {
        const int k = m_index.FindKind3Record(std::int64_t(rec->info.time));
        if (const FrameIndexRecord* ext = RecordAt(k)) {
            m_index.SetExternalPos(k);
            const std::uint8_t type = ext->info.externalType;
            std::array<std::uint8_t, NavigatorShell::kExternalBytes> bytes{};
            // The buffer starts zeroed and the copy stops at the record's own size: a type 4
            // record with 20 bytes of data fills 20 and leaves the rest zero. If the data can't be
            // read, the type is still reported, with zeros.
            const std::size_t want = type == 4 ? 39 : 32;
            if (const std::uint8_t* data = m_index.ReadKind3Data(k))
                std::memcpy(bytes.data(), data, std::min<std::size_t>(want, ext->info.dataSize));
            m_shell.ExternalRecordChanged(type, bytes);
        }
        m_shell.SensorFrameChanged(m_current, tRec);
    }
    if (m_mapThrottle.Due(now))
        m_shell.MapFrameChanged(m_current);
}

}  // namespace tl
