#include "player/codec/PlaybackAudioOut.h"
#include "player/codec/QtPcmSink.h"
#include "player/core/PulseVolumeBackend.h"

#include "common/Folders.h"
#include "player/core/InfoFrameIdx.h"
#include "tests/player/core/RecordingFixture.h"
#include "tests/player/core/PrivateSoundServer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace tl {
namespace {

std::vector<std::int16_t> Buffer(std::int16_t value, std::size_t n = 800)
{
    return std::vector<std::int16_t>(n, value);
}

TEST(PcmQueueDevice, ReadsBuffersInOrderAndCountsEachUsedUp)
{
    PcmQueueDevice device;
    const auto a = Buffer(1, 4), b = Buffer(2, 4);
    device.Push(a.data(), a.size());
    device.Push(b.data(), b.size());
    EXPECT_EQ(device.bytesAvailable(), 16);

    std::int16_t out[6] = {};
    EXPECT_EQ(device.read(reinterpret_cast<char*>(out), 6), 6);  // three samples of the first
    EXPECT_FALSE(device.WaitForFree(0));
    EXPECT_EQ(device.read(reinterpret_cast<char*>(out), 12), 10);  // the rest of both
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(out[4], 2);
    EXPECT_TRUE(device.WaitForFree(0));
    EXPECT_TRUE(device.WaitForFree(0));
    EXPECT_FALSE(device.WaitForFree(0));
    EXPECT_EQ(device.read(reinterpret_cast<char*>(out), 12), 0);  // nothing queued

    device.Shut();
    device.Push(a.data(), a.size());  // ignored once shut
    EXPECT_EQ(device.QueuedBuffers(), 0u);
}

TEST(PcmQueueDevice, ThreadedWaiterWakesOnReadAndOnShut)
{
    PcmQueueDevice device;
    const auto a = Buffer(7);
    device.Push(a.data(), a.size());
    std::atomic<int> result{-1};
    std::thread waiter([&] { result = device.WaitForFree(10000) ? 1 : 0; });
    std::vector<char> sink(1600);
    while (device.read(sink.data(), qint64(sink.size())) == 0)
        std::this_thread::yield();
    waiter.join();
    EXPECT_EQ(result, 1);

    const auto start = std::chrono::steady_clock::now();
    std::thread shutWaiter([&] { result = device.WaitForFree(10000) ? 1 : 0; });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    device.Shut();
    shutWaiter.join();
    EXPECT_EQ(result, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(SystemPcmSink, WithoutAnOutputDeviceTheNullSinkIsChosen)
{
    auto sink = MakeSystemPcmSink();
    ASSERT_TRUE(sink);
    if (HasSoundOutput())
        GTEST_SKIP() << "this machine has a sound output";
    EXPECT_NE(dynamic_cast<NullPcmSink*>(sink.get()), nullptr);
    EXPECT_FALSE(sink->Open(8000, 1));
}

// A sink that takes every buffer at once, as a fast device would.
class CountingSink final : public PcmSink {
public:
    std::atomic<int> queued{0};
    bool Open(unsigned, int) override { return true; }
    bool Queue(const std::int16_t*, std::size_t) override
    {
        ++queued;
        return true;
    }
    bool WaitForFreeBuffer(int) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    }
    void Pause() override {}
    void Resume() override {}
    void Close() override {}
};

TEST(PlaybackAudioOut, ThreadedStopWhileFeedingFromTheIndex)
{
    test::TempDir dir;
    SetFolderOverride(Folder::Temp, dir.file(QStringLiteral("private")));
    constexpr std::int64_t t0 = 1700000000000LL;
    test::FixtureRecording rec(t0);
    for (int i = 0; i < 600; ++i) {
        rec.Add(test::MakeFrame(kFrameVideo, 0, t0 + i * 100, 40, i % 10 == 0 ? 2 : 1));
        rec.Add(test::MakeFrame(kFrameAudio, 0, t0 + i * 100 + 5, 800));
    }
    const QString path = rec.Write(dir.file(QStringLiteral("card")), QStringLiteral("0000000001_20231114_221320_001"));
    struct Shell : FrameIndexShell {
        int AudioChannel() const override { return 0; }
        void WriteLog(const QString&) override {}
    } shell;
    CInfoFrameIdx index(&shell);
    std::int64_t at = t0 + 1000;
    ASSERT_EQ(index.LoadFileAtTime(path, at, false), 1);
    ASSERT_TRUE(index.FindAudioForTime(0, at));

    CG711Codec codec;
    auto sink = std::make_unique<CountingSink>();
    CountingSink* counting = sink.get();
    CPlaybackAudioOut out(std::move(sink), codec);
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(out.Open(index));
        out.Start();
        EXPECT_TRUE(out.IsPlaying());
        const int before = counting->queued;
        while (counting->queued < before + 10)
            std::this_thread::yield();
        // The owner's thread moves the index meanwhile, as the navigator does.
        std::int64_t seek = t0 + 2000 * (round + 1);
        index.SeekToTime(seek, seek);
        out.Stop();
        EXPECT_FALSE(out.IsPlaying());
        EXPECT_FALSE(out.WaveOut().IsOpen());
    }
    SetFolderOverride(Folder::Temp, QString());
}

}  // namespace
}  // namespace tl

namespace tl {
namespace {

// Also runs under ThreadSanitizer, where the buffers often come late. The
// sink must take buffers queued well after Open, and again after it ran dry
// (the feeder fell behind): a pull-mode sink that found its queue empty
// stops asking until it is told that data arrived.
TEST(SystemPcmSink, PlaysThroughARealServerAlsoWhenFedLateThreaded)
{
    test::PrivateServer server;
    if (!server.Running())
        GTEST_SKIP() << "no pulseaudio program on this machine";
    test::ScopedPulseServer address(server.Address());
    // Qt Multimedia looks for outputs once per process: this test runs alone
    // under ctest; run by hand after others it may find none.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ConnectPulseVolume() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    while (!HasSoundOutput() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!HasSoundOutput())
        GTEST_SKIP() << "Qt Multimedia sees no output of the private server";
    auto sink = MakeSystemPcmSink();
    ASSERT_EQ(dynamic_cast<NullPcmSink*>(sink.get()), nullptr);
    ASSERT_TRUE(sink->Open(8000, 1));
    // 440 Hz, three buffers of 100 ms: the server takes them in real time.
    std::vector<std::int16_t> tone(800);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = std::int16_t(8000.0 * std::sin(2.0 * 3.14159265358979 * 440.0 * double(i) / 8000.0));
    // Queued only after the sink has looked at its empty queue.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(sink->Queue(tone.data(), tone.size()));
    sink->Resume();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(sink->WaitForFreeBuffer(5000)) << "the server did not take buffer " << i + 1;
    // Ran dry; the next buffer comes late and must still be played.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ASSERT_TRUE(sink->Queue(tone.data(), tone.size()));
    EXPECT_TRUE(sink->WaitForFreeBuffer(5000)) << "the server did not take the buffer queued after running dry";
    sink->Pause();  // as the feeder does when the audio runs out
    sink->Close();
    sink->Close();  // twice is harmless
}

}  // namespace
}  // namespace tl
