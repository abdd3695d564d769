// Playback at 1x on a sample card: the clock opens the sound at the frame
// shown, the feeder expands the card's tone, and a restart after a jump plays
// the sound of the new frame.
#include "player/codec/PlaybackAudioOut.h"

#include "common/Folders.h"
#include "player/core/MgrLocalSearch.h"
#include "player/core/MgrPlayback.h"
#include "player/core/TimeHelpers.h"
#include "tests/support/TempDir.h"
#include "tools/samplecard/SampleCard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tl {
namespace {

// Keeps every buffer; each wait frees one slot at once (a device that plays
// faster than real time).
class CapturingSink final : public PcmSink {
public:
    std::mutex lock;
    std::vector<std::vector<std::int16_t>> buffers;
    bool Open(unsigned, int) override { return true; }
    bool Queue(const std::int16_t* s, std::size_t n) override
    {
        std::lock_guard l(lock);
        buffers.emplace_back(s, s + n);
        return true;
    }
    bool WaitForFreeBuffer(int) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return true;
    }
    void Pause() override {}
    void Resume() override {}
    void Close() override {}
    std::size_t Count()
    {
        std::lock_guard l(lock);
        return buffers.size();
    }
};

// Sign changes per 100 ms buffer: 88 for 440 Hz, 132 for 660 Hz.
int Crossings(const std::vector<std::int16_t>& b)
{
    int n = 0;
    for (std::size_t i = 1; i < b.size(); ++i)
        if ((b[i - 1] < 0) != (b[i] < 0))
            ++n;
    return n;
}

struct NullShell : NavigatorShell {
    void PanelFrameChanged(const FrameIndexRecord&) override {}
    void InfoBarFrameChanged(const FrameIndexRecord&) override {}
    void SensorFrameChanged(const FrameIndexRecord&, std::int64_t) override {}
    void MapFrameChanged(const FrameIndexRecord&) override {}
};
struct NullPanes : NavigatorPanes {
    int PaneCount() const override { return 1; }
    void ResetPane(int) override {}
    void SkipPane(int) override {}
    void ShowFrame(int, const std::uint8_t*, const FrameIndexRecord&) override {}
    void ClearPicture(int) override {}
};
struct NoContinue : PlaybackShell {
    int PlayAdjacentFile(int) override { return 0; }
    void ResetPlayControls() override {}
};
struct ManualTimer : PlaybackTimer {
    bool running = false;
    void Start(int) override { running = true; }
    void Kill() override { running = false; }
};
struct AudioChannelZero : FrameIndexShell {
    int AudioChannel() const override { return 0; }
    void WriteLog(const QString&) override {}
};

TEST(PlaybackSound, ThreadedOneXPlaysTheCardsToneFromTheFrameShown)
{
    test::TempDir dir;
    SetFolderOverride(Folder::Temp, dir.file(QStringLiteral("private")));
    samplecard::SampleCardOptions options;
    options.outDir = dir.file(QStringLiteral("card"));
    options.durationSeconds = 8;
    options.recordingSeconds = 8;
    options.channels = 1;
    options.width = 160;
    options.height = 96;
    options.threads = 1;
    const auto card = samplecard::WriteSampleCard(options);
    ASSERT_TRUE(card.ok) << qPrintable(card.error);
    ASSERT_FALSE(card.recordings.empty());

    NullShell shell;
    NullPanes panes;
    AudioChannelZero indexShell;
    NoContinue playShell;
    CG711Codec codec;
    auto capturing = std::make_unique<CapturingSink>();
    CapturingSink* sink = capturing.get();
    CMgrLocalSearch nav(shell, panes, &indexShell);
    nav.SetSourceKind(CMgrLocalSearch::kRecording);
    nav.SetFilePath(card.recordings[0].mdtPath);
    std::uint32_t tick = 0;
    PlaybackHooks hooks;
    hooks.tick = [&tick] { return tick; };
    hooks.timer = [](CMgrPlayback&) { return std::make_unique<ManualTimer>(); };
    hooks.post = [](std::function<void()>) {};
    CMgrPlayback clock(nav, playShell, std::make_unique<CPlaybackAudioOut>(std::move(capturing), codec), hooks);

    const std::int64_t start = card.recordings[0].startWallSeconds * 1000;
    ASSERT_TRUE(nav.GotoVideo(0, false, MsToSystemTime(start + 200)));
    clock.PlayForward();
    for (int i = 0; i < 8; ++i) {
        tick += 25;
        clock.OnTimer();
    }
    // The feeder runs through the audio of the recording on its own.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (sink->Count() < 20 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    clock.Pause();
    std::vector<std::vector<std::int16_t>> first;
    {
        std::lock_guard l(sink->lock);
        first = sink->buffers;
        sink->buffers.clear();
    }
    ASSERT_GE(first.size(), 20u);
    // Second 0 of the card plays 440 Hz, second 1 660 Hz.
    EXPECT_NEAR(Crossings(first[1]), 88, 4);
    bool heard660 = false;
    for (const auto& b : first)
        heard660 = heard660 || std::abs(Crossings(b) - 132) <= 4;
    EXPECT_TRUE(heard660);

    // Jump (to the first frame of the second before 6.5 s, in second 5,
    // 660 Hz) and play again: the sound starts at the frame shown.
    ASSERT_TRUE(nav.GotoVideo(0, false, MsToSystemTime(start + 6500)));
    clock.PlayForward();
    for (int i = 0; i < 8; ++i) {
        tick += 25;
        clock.OnTimer();
    }
    const auto until2 = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (sink->Count() < 3 && std::chrono::steady_clock::now() < until2)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    clock.Pause();
    std::lock_guard l(sink->lock);
    ASSERT_GE(sink->buffers.size(), 3u);
    EXPECT_NEAR(Crossings(sink->buffers[1]), 132, 4);
    SetFolderOverride(Folder::Temp, QString());
}

}  // namespace
}  // namespace tl
