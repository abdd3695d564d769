/*
 * Checks the volume control against a fake sound backend, so no audio device is needed. The
 * percent and value conversions are tested as plain functions. The other tests build a control
 * through the fixture, which hands it the fake and a function that queues its tasks. Changes
 * raised from the backend's side therefore wait in that queue until a test drains it, and only
 * then reach the callbacks.
 */
#include "player/core/VolumeOutMaster.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace tl {
namespace {

// Every read and write succeeds whatever available says, so any refusal a test sees comes from the
// class under test. The writes list tells a refused write from one that stored the same value
// again.
struct FakeBackend : VolumeBackend {
    bool available = true;
    long minimum = 0, maximum = 65535, steps = 65536;
    long value = 0;
    bool muted = false;
    std::vector<long> writes;
    bool Available() const override { return available; }
    long Minimum() const override { return minimum; }
    long Maximum() const override { return maximum; }
    long StepCount() const override { return steps; }
    bool Read(long& v) override { v = value; return true; }
    bool Write(long v) override { writes.push_back(v); value = v; return true; }
    bool ReadMute(bool& m) override { m = muted; return true; }
    bool WriteMute(bool m) override { muted = m; return true; }
};

TEST(VolumeMaths, PercentAndValueTable)
{
    struct Case { long v, min, max; int percent; };
    const Case cases[] = {
        {32768, 0, 65535, 50},   {65535, 0, 65535, 100}, {0, 0, 65535, 0},
        {-3000, -6000, 0, 50},   {-6000, -6000, 0, 0},   {0, -6000, 0, 100},  // the minimum counts
        {150, 100, 200, 50},     {99, 100, 200, 0},      {201, 100, 200, 100},  // out of range: clamped
        {5, 5, 5, 0},            {5, 10, 0, 0},          // empty or inverted range: no division
    };
    for (const Case& c : cases)
        EXPECT_EQ(VolumePercent(c.v, c.min, c.max), c.percent) << c.v << " in " << c.min << ".." << c.max;

    EXPECT_EQ(VolumeValue(100, 0, 65535), 65535);
    EXPECT_EQ(VolumeValue(0, -6000, 0), -6000);
    EXPECT_EQ(VolumeValue(50, -6000, 0), -3000);
    EXPECT_EQ(VolumeValue(150, 0, 100), 100);
    EXPECT_EQ(VolumeValue(-5, 0, 100), 0);
    // An empty range has one possible value, so any percent gives 7.
    EXPECT_EQ(VolumeValue(40, 7, 7), 7);
    // Setting a percent and reading it back gives the same percent (no creep).
    for (const auto& [lo, hi] : std::vector<std::pair<long, long>>{{0, 65535}, {-6000, 0}, {0, 100}, {0, 255}})
        for (int p = 0; p <= 100; ++p)
            ASSERT_EQ(VolumePercent(VolumeValue(p, lo, hi), lo, hi), p) << lo << ".." << hi;
}

struct VolumeFixture : ::testing::Test {
    FakeBackend* fake = nullptr;
    // Stands in for the UI thread's event queue: tasks posted by the control wait here until
    // RunUi.
    std::deque<std::function<void()>> uiQueue;
    std::unique_ptr<CVolumeOutMaster> volume;
    // Static because the callbacks are lambdas without captures, which can reach only static
    // members. They outlive each test, so Make clears them.
    static inline std::vector<std::pair<int, std::intptr_t>> volumeCalls, muteCalls;

    void Make(std::unique_ptr<FakeBackend> backend)
    {
        // Taken before the move, which leaves backend null; the control owns the fake from then
        // on.
        fake = backend.get();
        volume = std::make_unique<CVolumeOutMaster>(std::move(backend),
                                                    [this](std::function<void()> f) { uiQueue.push_back(std::move(f)); });
        volumeCalls.clear();
        muteCalls.clear();
        // The values 7 and 8 differ, so a callback given the other's user value would show up.
        volume->SetVolumeCallback([](int p, std::intptr_t u) { volumeCalls.emplace_back(p, u); }, 7);
        volume->SetMuteCallback([](int on, std::intptr_t u) { muteCalls.emplace_back(on, u); }, 8);
    }
    void RunUi()
    {
        while (!uiQueue.empty()) {
            // Moved out before the pop destroys the queue's entry. Tasks queued while f runs are
            // drained by the same loop.
            auto f = std::move(uiQueue.front());
            uiQueue.pop_front();
            f();
        }
    }
};

TEST_F(VolumeFixture, LevelAndMuteThroughTheBackend)
{
    auto b = std::make_unique<FakeBackend>();
    b->minimum = -6000;
    b->maximum = 0;
    Make(std::move(b));
    volume->SetVolumeLevel(100);
    EXPECT_EQ(fake->value, 0);
    volume->SetVolumeLevel(25);
    // A quarter of the way up from -6000 to 0: -6000 + 6000 * 25 / 100 = -4500.
    EXPECT_EQ(fake->value, -4500);
    EXPECT_EQ(volume->GetVolumeLevel(), 25);
    volume->WriteVolume(10);  // outside the control's range: not written
    EXPECT_EQ(fake->writes.back(), -4500);

    volume->SwitchLineOff();
    long m = -1;
    ASSERT_EQ(volume->ReadMute(m), 1);
    EXPECT_EQ(m, 1);
    volume->SwitchLineOn();
    ASSERT_EQ(volume->ReadMute(m), 1);
    EXPECT_EQ(m, 0);
}

TEST_F(VolumeFixture, OutsideChangesReachCallbacksOnlyOnTheUiThread)
{
    Make(std::make_unique<FakeBackend>());
    // Integer division gives 32767, which is 49.999 percent; the expected 50 needs rounding to
    // nearest, as truncating would give 49.
    fake->value = 65535 / 2;
    fake->onVolumeChanged();  // from the sound system's side
    fake->muted = true;
    fake->onMuteChanged();
    EXPECT_TRUE(volumeCalls.empty());  // nothing until the UI thread runs the tasks
    RunUi();
    EXPECT_EQ(volumeCalls, (std::vector<std::pair<int, std::intptr_t>>{{50, 7}}));
    EXPECT_EQ(muteCalls, (std::vector<std::pair<int, std::intptr_t>>{{0, 8}}));  // muted: sound off

    fake->onVolumeChanged();
    // The control owned the fake, so the fake pointer must not be used after this.
    volume.reset();  // a task queued for a destroyed object does nothing
    RunUi();
    EXPECT_EQ(volumeCalls.size(), 1u);
}

TEST_F(VolumeFixture, NoSoundSystemMeansNothingAvailable)
{
    auto b = std::make_unique<FakeBackend>();
    b->available = false;
    Make(std::move(b));
    EXPECT_FALSE(volume->IsVolumeUsable());
    EXPECT_EQ(volume->GetVolumeLevel(), 0);
    // The fake still answers 0, 65535 and 65536 here, so each -1 comes from the control checking
    // availability first.
    EXPECT_EQ(volume->GetVolumeMin(), -1);
    EXPECT_EQ(volume->GetVolumeMax(), -1);
    EXPECT_EQ(volume->GetVolumeStepCount(), -1);
    EXPECT_EQ(volume->ReadVolume(), -1);
    volume->SetVolumeLevel(50);
    EXPECT_TRUE(fake->writes.empty());
    long m = 5;
    EXPECT_EQ(volume->ReadMute(m), 0);
    EXPECT_EQ(volume->WriteMute(1), 0);

    CVolumeOutMaster nullVolume(std::make_unique<NullVolumeBackend>(), nullptr);
    EXPECT_FALSE(nullVolume.IsVolumeUsable());
    EXPECT_EQ(nullVolume.GetVolumeLevel(), 0);
}

}  // namespace
}  // namespace tl
