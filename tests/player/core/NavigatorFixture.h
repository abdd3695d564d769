// Fakes around the navigator and the playback clock: panes, shell, sound
// output, timer and tick counter, so that playback runs tick by tick without
// sleeping; and recordings built with the test recording writer.
#pragma once

#include "player/core/MgrLocalSearch.h"
#include "player/core/MgrPlayback.h"

#include "common/Folders.h"
#include "tests/player/core/RecordingFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace tl::test {

constexpr std::int64_t kT0 = 1700000000000LL;  // a whole second

// Records what the navigator asks of the panes. Shown frames and frames decoded on the way go to
// separate lists, so a test can tell a drawn picture from the decoding that leads up to it.
struct FakePanes : NavigatorPanes {
    struct Shown {
        std::int64_t ms;
        bool key;
        bool data;
    };
    int count = 1;
    std::vector<Shown> shown;
    int resets = 0;
    int skips = 0;
    int clears = 0;

    int PaneCount() const override { return count; }
    void ResetPane(int) override { ++resets; }
    void SkipPane(int) override { ++skips; }
    void ShowFrame(int, const std::uint8_t* data, const FrameIndexRecord& rec) override
    {
        // A null data pointer still adds an entry, with data false; the pointer itself is not
        // kept. Frame type 2 is what AddVideo writes for a key frame.
        shown.push_back({RecordTimeMs(rec.info), rec.info.frameType == 2, data != nullptr});
    }
    void DecodeFrame(int, const std::uint8_t* data, const FrameIndexRecord& rec) override
    {
        // Unlike ShowFrame, a call without data leaves no trace here.
        if (data)
            decoded.push_back(RecordTimeMs(rec.info));
    }
    std::vector<std::int64_t> decoded;  // frames decoded on the way, not shown
    void ClearPicture(int) override { ++clears; }
};

struct FakeNavShell : NavigatorShell {
    std::vector<std::int64_t> panel, infoBar, sensor, map;
    std::vector<std::uint8_t> externalTypes;
    int dataErrors = 0;
    int progressHidden = 0;
    int searchClears = 0;
    QString vehicle;

    void PanelFrameChanged(const FrameIndexRecord& rec) override { panel.push_back(RecordTimeMs(rec.info)); }
    void InfoBarFrameChanged(const FrameIndexRecord& rec) override { infoBar.push_back(RecordTimeMs(rec.info)); }
    // Keeps the time passed beside the record, not the record's own time.
    void SensorFrameChanged(const FrameIndexRecord&, std::int64_t ms) override { sensor.push_back(ms); }
    void MapFrameChanged(const FrameIndexRecord& rec) override { map.push_back(RecordTimeMs(rec.info)); }
    // Counts the calls that hide the progress; showing it adds nothing.
    void ShowLoadingProgress(bool show, const QString&) override { progressHidden += show ? 0 : 1; }
    void ShowDataError() override { ++dataErrors; }
    void SetVehicleDriverIds(const QString& v, const QString&) override { vehicle = v; }
    void ClearSearchResults() override { ++searchClears; }
    void ExternalRecordChanged(std::uint8_t type, const std::array<std::uint8_t, kExternalBytes>&) override
    {
        externalTypes.push_back(type);
    }
};

struct FakeIndexShell : FrameIndexShell {
    // At -1 the sound is never opened; tests that want sound set 0 before Build.
    int audioChannel = -1;
    int AudioChannel() const override { return audioChannel; }
    void WriteLog(const QString&) override {}
};

// Open alone does not make IsPlaying true, Start does. A refused open therefore leaves the sound
// silent, and the clock has to try again.
struct FakeAudio : PlaybackAudio {
    bool openResult = true;
    bool playing = false;
    int opens = 0;
    int starts = 0;
    int stops = 0;
    std::vector<std::int64_t> openAudioPos;  // the index's audio position at each open
    std::function<void()> onStop;

    bool Open(CInfoFrameIdx& index) override
    {
        // Counted before the result is known, so failed attempts show in opens but not in starts.
        ++opens;
        openAudioPos.push_back(index.AudioPos(index.AudioChannel()));
        return openResult;
    }
    void Start() override
    {
        ++starts;
        playing = true;
    }
    void Pause() override { playing = false; }
    void Stop() override
    {
        ++stops;
        playing = false;
        // Runs inside Stop, with playing already false, so the hook sees the state of the index at
        // the moment the sound stops.
        if (onStop)
            onStop();
    }
    bool IsPlaying() const override { return playing; }
};

// Never fires by itself; PlaybackHarness::Tick calls OnTimer while running is true. Kill keeps the
// last interval.
struct FakeTimer : PlaybackTimer {
    int interval = 0;
    bool running = false;
    void Start(int ms) override
    {
        interval = ms;
        running = true;
    }
    void Kill() override { running = false; }
};

struct FakePlaybackShell : PlaybackShell {
    int adjacentResult = 0;
    std::vector<int> adjacentAsked;
    int resets = 0;
    int stops = 0;
    std::vector<float> labels;
    int PlayAdjacentFile(int next) override
    {
        // 1 asks for the next file, 0 for the previous one.
        adjacentAsked.push_back(next);
        return adjacentResult;
    }
    void ResetPlayControls() override { ++resets; }
    void ShowSpeedLabel(float speed) override { labels.push_back(speed); }
    void PlaybackStopped() override { ++stops; }
};

// A video stream of channel 0: one frame every periodMs from start to end
// (excluded), a key frame every keyEvery frames.
inline void AddVideo(FixtureRecording& rec, std::int64_t start, std::int64_t end, double periodMs, int keyEvery)
{
    int n = 0;
    // The sum stays a double and each time is truncated to whole milliseconds, so a period of
    // 1000/30 gives 0, 33, 66. The count restarts at 0 in each call, so every stream added begins
    // with a key frame: 1000 ms at period 100 with keyEvery 5 gives ten frames, keys at 0 and 500.
    for (double t = double(start); t < double(end); t += periodMs, ++n)
        rec.Add(MakeFrame(kFrameVideo, 0, std::int64_t(t), 64, n % keyEvery == 0 ? 2 : 1));
}

// Navigator, clock and fakes around one recording written to a temporary folder.
class PlaybackHarness : public ::testing::Test {
protected:
    void SetUp() override { SetFolderOverride(Folder::Temp, dir.file(QStringLiteral("private"))); }
    void TearDown() override
    {
        // The clock was built on *nav, so it goes first.
        clock.reset();
        nav.reset();
        SetFolderOverride(Folder::Temp, QString());
    }

    // Writes the recording (sorted by time) and builds the navigator and clock.
    void Build(FixtureRecording rec, bool withClock = true)
    {
        // Tests add one stream after another, for example all video and then all audio. The stable
        // sort merges them by time and keeps the order of adding for equal times.
        std::stable_sort(rec.frames.begin(), rec.frames.end(), [](const MediaFrameInfo& a, const MediaFrameInfo& b) {
            return RecordTimeMs(a) < RecordTimeMs(b);
        });
        // The date and time in the name are kT0 in UTC.
        path = rec.Write(dir.file(QStringLiteral("card")), QStringLiteral("0000000001_20231114_221320_001"));
        // pcNow is read at each call, so a test moves the navigator's PC clock by changing the
        // member.
        nav = std::make_unique<CMgrLocalSearch>(shell, panes, &indexShell, [this] { return pcNow; });
        nav->SetSourceKind(CMgrLocalSearch::kRecording);
        nav->SetFilePath(path);
        if (!withClock)
            return;
        auto fakeAudio = std::make_unique<FakeAudio>();
        // Ownership moves to the clock below; this pointer, like timer, is usable only while that
        // clock lives.
        audio = fakeAudio.get();
        PlaybackHooks hooks;
        hooks.tick = [this] { return tick; };
        hooks.timer = [this](CMgrPlayback&) {
            auto t = std::make_unique<FakeTimer>();
            timer = t.get();
            return t;
        };
        // Queued instead of run, so a test can look at the state between the tick and the task.
        hooks.post = [this](std::function<void()> task) { posted.push_back(std::move(task)); };
        hooks.initialTimeMs = kT0;
        clock = std::make_unique<CMgrPlayback>(*nav, playShell, std::move(fakeAudio), hooks);
    }

    bool Goto(std::int64_t ms) { return nav->GotoVideo(0, false, MsToSystemTime(ms)); }

    // Advances the tick counter and the PC clock by ms and runs one timer
    // expiry when the timer runs.
    void Tick(std::uint32_t ms)
    {
        // Both counters move before the expiry, so OnTimer sees the full ms as elapsed. It runs
        // once however large ms is: Tick(100) is one step of 100 ms, not four of 25.
        tick += ms;
        pcNow += ms;
        if (timer && timer->running)
            clock->OnTimer();
    }
    void RunPosted()
    {
        while (!posted.empty()) {
            // Taken off the queue before it runs, so a task may post another; the loop runs that
            // one too.
            auto task = std::move(posted.front());
            posted.pop_front();
            task();
        }
    }

    TempDir dir;
    QString path;
    FakePanes panes;
    FakeNavShell shell;
    FakeIndexShell indexShell;
    FakePlaybackShell playShell;
    FakeAudio* audio = nullptr;
    FakeTimer* timer = nullptr;
    // Unsigned 32 bits, so it wraps: 0xFFFFFFF0 + 0x20 gives 0x10.
    std::uint32_t tick = 1000;
    // Separate from tick, so a test can set the PC clock back without touching the playback time.
    std::int64_t pcNow = 5'000'000;
    std::deque<std::function<void()>> posted;
    std::unique_ptr<CMgrLocalSearch> nav;
    std::unique_ptr<CMgrPlayback> clock;
};

}  // namespace tl::test
