#include "player/export/QueueWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace tl {
namespace {

// Jobs are done once each, in the order handed in, however far the owner
// runs ahead of a short queue; WaitIdle returns only when all are done, and
// Stop does what is still queued before the thread ends. Afterwards jobs run
// on the caller.
TEST(QueueWorker, DoesEveryJobInOrderThreaded)
{
    std::vector<int> done;  // the worker's until WaitIdle / Stop returns
    std::atomic<std::thread::id> ranOn{};
    QueueWorker<int> worker(2, [&](int& job) {
        done.push_back(job);
        ranOn = std::this_thread::get_id();
    });
    worker.Start();
    for (int i = 0; i < 200; ++i)
        worker.Submit(i);
    worker.WaitIdle();
    ASSERT_EQ(done.size(), 200u);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(done[std::size_t(i)], i);
    EXPECT_NE(ranOn.load(), std::this_thread::get_id());

    for (int i = 200; i < 300; ++i)
        worker.Submit(i);
    worker.Stop();
    EXPECT_FALSE(worker.Running());
    ASSERT_EQ(done.size(), 300u);
    EXPECT_EQ(done.back(), 299);

    worker.Submit(300);
    EXPECT_EQ(done.back(), 300);
    EXPECT_EQ(ranOn.load(), std::this_thread::get_id());
}

}  // namespace
}  // namespace tl
