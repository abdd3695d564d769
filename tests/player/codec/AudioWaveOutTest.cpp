#include "player/codec/AudioWaveOut.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

namespace tl {
namespace {

using namespace std::chrono_literals;

// A sink whose buffers finish only when the test says so (or at once, when
// `autoFree` is set).
class FakeSink final : public PcmSink {
public:
    struct State {
        std::mutex lock;
        std::condition_variable cv;
        bool openOk = true, opened = false, paused = false, autoFree = false;
        int free = 0, closes = 0;
        std::vector<std::vector<std::int16_t>> queued;
    };
    explicit FakeSink(std::shared_ptr<State> s) : m_s(std::move(s)) {}
    bool Open(unsigned, int) override
    {
        std::lock_guard l(m_s->lock);
        m_s->opened = m_s->openOk;
        return m_s->openOk;
    }
    bool Queue(const std::int16_t* p, std::size_t n) override
    {
        std::lock_guard l(m_s->lock);
        m_s->queued.emplace_back(p, p + n);
        m_s->cv.notify_all();
        return true;
    }
    bool WaitForFreeBuffer(int timeoutMs) override
    {
        std::unique_lock l(m_s->lock);
        if (!m_s->cv.wait_for(l, std::chrono::milliseconds(timeoutMs), [&] { return m_s->autoFree || m_s->free > 0; }))
            return false;
        if (!m_s->autoFree)
            --m_s->free;
        return true;
    }
    void Pause() override { std::lock_guard l(m_s->lock); m_s->paused = true; m_s->cv.notify_all(); }
    void Resume() override { std::lock_guard l(m_s->lock); m_s->paused = false; }
    void Close() override { std::lock_guard l(m_s->lock); m_s->opened = false; ++m_s->closes; }

private:
    std::shared_ptr<State> m_s;
};

// Records of the given sizes filled with one code byte each; then nothing
// (the next record is missing or over 1000 ms away).
class ListSource final : public AudioFrameSource {
public:
    std::deque<std::vector<std::uint8_t>> records;
    bool endless = false;
    std::size_t NextAudioFrame(std::uint8_t* dest, std::size_t capacity) override
    {
        if (endless) {
            std::memset(dest, 0x80, std::min<std::size_t>(800, capacity));
            return 800;
        }
        if (records.empty())
            return 0;
        const auto r = std::move(records.front());
        records.pop_front();
        std::memcpy(dest, r.data(), std::min(r.size(), capacity));
        return std::min(r.size(), capacity);
    }
};

struct WaveOutFixture : ::testing::Test {
    CG711Codec codec;
    std::shared_ptr<FakeSink::State> state = std::make_shared<FakeSink::State>();
    CAudioWaveOut out{std::make_unique<FakeSink>(state), codec};
    ListSource source;

    void Release(int n)
    {
        std::lock_guard l(state->lock);
        state->free += n;
        state->cv.notify_all();
    }
    template <class Pred> bool WaitFor(Pred pred)
    {
        std::unique_lock l(state->lock);
        return state->cv.wait_for(l, 5s, [&] { return pred(); });
    }
};

TEST_F(WaveOutFixture, QueuesThreeBuffersThenRefillsAndEndsWithSilenceWhenAudioRunsOut)
{
    source.records = {std::vector<std::uint8_t>(800, 0x80), std::vector<std::uint8_t>(100, 0x00),
                      std::vector<std::uint8_t>(800, 0x80), std::vector<std::uint8_t>(800, 0x80)};
    out.SetRunOutWaitMs(10);
    ASSERT_TRUE(out.Open(source, 8000, 1600, 1));
    out.Start();
    ASSERT_TRUE(out.IsPlaying());
    {
        std::lock_guard l(state->lock);
        ASSERT_EQ(state->queued.size(), 3u);
        EXPECT_EQ(state->queued[0], std::vector<std::int16_t>(800, 32124));
        // A short record: its 100 samples, then silence, never a zeroed-byte buzz.
        EXPECT_EQ(state->queued[1][99], -32124);
        EXPECT_EQ(std::count(state->queued[1].begin(), state->queued[1].end(), 0), 700);
    }
    Release(2);  // one refill with the last record, then the audio runs out
    ASSERT_TRUE(WaitFor([&] { return state->paused; }));
    EXPECT_TRUE(WaitFor([&] { return state->queued.size() == 4; }));
    // The clock sees the flag cleared; the output stays open (paused) until closed.
    for (int i = 0; i < 500 && out.IsPlaying(); ++i)
        std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(out.IsPlaying());
    EXPECT_TRUE(out.IsOpen());
    out.Close();
    EXPECT_FALSE(out.IsOpen());
    EXPECT_EQ(state->closes, 1);
}

TEST_F(WaveOutFixture, NoAudioNearGivesThreeSilentBuffersAndTheFeederStopsAtFirstRefill)
{
    out.SetRunOutWaitMs(10);
    ASSERT_TRUE(out.Open(source, 8000, 1600, 1));
    out.Start();
    {
        std::lock_guard l(state->lock);
        ASSERT_EQ(state->queued.size(), 3u);
        for (const auto& b : state->queued)
            EXPECT_EQ(b, std::vector<std::int16_t>(800, 0));
    }
    Release(1);
    ASSERT_TRUE(WaitFor([&] { return state->paused; }));
    out.Close();
    EXPECT_EQ(state->queued.size(), 3u);
}

TEST(WaveOut, WithoutADeviceTheOpenFailsAndNothingRuns)
{
    CG711Codec codec;
    ListSource source;
    CAudioWaveOut out(std::make_unique<NullPcmSink>(), codec);
    EXPECT_FALSE(out.Open(source, 8000, 1600, 1));
    EXPECT_FALSE(out.IsOpen());
    out.Start();  // the clock may still start it: harmless
    out.Pause();
    out.Close();
    EXPECT_FALSE(out.IsPlaying());
}

TEST_F(WaveOutFixture, ThreadedCloseWhileFeedingJoinsTheFeeder)
{
    source.endless = true;
    state->autoFree = true;  // the device takes buffers as fast as they come
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(out.Open(source, 8000, 1600, 1));
        out.Start();
        ASSERT_TRUE(WaitFor([&] { return state->queued.size() > 6; }));
        out.Pause();
        out.Close();  // the feeder is gone when this returns: the blocks are free to reuse
        std::lock_guard l(state->lock);
        state->queued.clear();
    }
    EXPECT_EQ(state->closes, 20);  // once per open; closing a closed output does nothing
}

TEST_F(WaveOutFixture, ThreadedCloseDuringTheRunOutWaitEndsAtOnce)
{
    out.SetRunOutWaitMs(60'000);
    ASSERT_TRUE(out.Open(source, 8000, 1600, 1));
    Release(1);
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(20ms);
    out.Close();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 30s);  // not the minute of the wait
    EXPECT_FALSE(out.IsOpen());
}

}  // namespace
}  // namespace tl
