/*
 * Runs the system volume code first against an address where nobody listens, then against a
 * private sound server. In the second test a change made at the server arrives on a notification
 * thread, is posted as a task to a locked queue, and reaches the callbacks when the test thread
 * drains that queue. The test is skipped on a machine without the server program.
 */
#include "player/core/PulseVolumeBackend.h"

#include "tests/player/core/PrivateSoundServer.h"
#include "tests/support/TempDir.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace tl {
namespace {

using test::PrivateServer;
using test::ScopedPulseServer;

TEST(PulseVolume, WithoutAServerTheNullBackendIsUsed)
{
    test::TempDir dir;
    ScopedPulseServer server(QStringLiteral("unix:") + dir.file(QStringLiteral("nobody-listens")));
    EXPECT_EQ(ConnectPulseVolume(), nullptr);
    auto backend = MakeSystemVolumeBackend();
    ASSERT_TRUE(backend);
    EXPECT_FALSE(backend->Available());
    CVolumeOutMaster volume(std::move(backend), {});
    EXPECT_FALSE(volume.IsVolumeUsable());
    EXPECT_EQ(volume.GetVolumeLevel(), 0);
}

// A freshly started server needs time before it accepts clients, so a refused connection is tried
// again every 50 ms. Null means that the limit passed without a connection.
std::unique_ptr<PulseVolumeBackend> ConnectWithin(std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (auto backend = ConnectPulseVolume())
            return backend;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return nullptr;
}

// The callbacks capture nothing, so they record their values in these globals, under the lock.
std::mutex g_callsLock;
std::vector<int> g_volumeCalls;
std::vector<int> g_muteCalls;

TEST(PulseVolume, LevelMuteAndOutsideChangesThroughARealServerThreaded)
{
    PrivateServer server;
    if (!server.Running())
        GTEST_SKIP() << "no pulseaudio program on this machine";
    ScopedPulseServer address(server.Address());
    auto backend = ConnectWithin(std::chrono::seconds(10));
    ASSERT_TRUE(backend) << "the private server did not answer";

    // Tasks for the user-interface thread, queued from the notification thread.
    std::mutex queueLock;
    std::deque<std::function<void()>> queue;
    auto post = [&](std::function<void()> task) {
        std::lock_guard lock(queueLock);
        queue.push_back(std::move(task));
    };
    // Each task is moved out under the lock but runs after its release: a task that posts another
    // would otherwise lock the same mutex twice and hang.
    auto runUi = [&] {
        for (;;) {
            std::function<void()> task;
            {
                std::lock_guard lock(queueLock);
                if (queue.empty())
                    return;
                task = std::move(queue.front());
                queue.pop_front();
            }
            task();
        }
    };
    // Declared after the queue and its lock, so it is destroyed before them.
    CVolumeOutMaster volume(std::move(backend), post);
    ASSERT_TRUE(volume.IsVolumeUsable());
    EXPECT_EQ(volume.GetVolumeMin(), 0);
    EXPECT_EQ(volume.GetVolumeMax(), 65536);
    volume.SetVolumeCallback([](int p, std::intptr_t) { std::lock_guard l(g_callsLock); g_volumeCalls.push_back(p); }, 0);
    volume.SetMuteCallback([](int on, std::intptr_t) { std::lock_guard l(g_callsLock); g_muteCalls.push_back(on); }, 0);

    // 37 percent of 65536 is 24248.32, not a whole step, so reading back 37 also checks the
    // rounding. 37 comes last because the refused write below must leave it in place.
    for (int percent : {50, 100, 0, 37}) {
        volume.SetVolumeLevel(percent);
        EXPECT_EQ(volume.GetVolumeLevel(), percent);
    }
    volume.SwitchLineOff();
    long muted = -1;
    ASSERT_EQ(volume.ReadMute(muted), 1);
    EXPECT_EQ(muted, 1);
    volume.SwitchLineOn();
    ASSERT_EQ(volume.ReadMute(muted), 1);
    EXPECT_EQ(muted, 0);
    volume.WriteVolume(70000);  // beyond the range: nothing written
    EXPECT_EQ(volume.GetVolumeLevel(), 37);

    // A change made by another program reaches the callbacks on our thread.
    {
        std::lock_guard l(g_callsLock);
        g_volumeCalls.clear();
        g_muteCalls.clear();
    }
    runUi();
    auto other = ConnectPulseVolume();
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->Write(65536 / 4));
    ASSERT_TRUE(other->WriteMute(true));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool seen = false;
    while (!seen && std::chrono::steady_clock::now() < end) {
        runUi();
        // Taken only after runUi returns, since the callbacks lock the same mutex.
        std::lock_guard l(g_callsLock);
        // A quarter of 65536 reads as 25 percent. The mute callback reports 0 for a muted line,
        // the reverse of ReadMute, which gives 1.
        seen = !g_volumeCalls.empty() && g_volumeCalls.back() == 25 && !g_muteCalls.empty() && g_muteCalls.back() == 0;
        if (!seen)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(seen) << "no notification of the outside change";
}

}  // namespace
}  // namespace tl
