#include "common/UserMessage.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace {

using namespace tl::msg;

TEST(UserMessage, NumbersAreTheRecordersOwn)
{
    EXPECT_EQ(WM_USER_FRAME_CHANGED, 0x469u);
    EXPECT_EQ(WM_USER_CHECKBOX_CHANGED, 0x84Cu);
    EXPECT_EQ(WM_USER_EDA_LOAD_DONE, 0x720u);
}

TEST(UserMessage, PostIsQueuedSendIsImmediate)
{
    tl::UserMessageRecorder target;
    target.reply = 77;
    std::vector<tl::UserMessageRecord> seen;
    tl::SetUserMessageHook([&](const tl::UserMessageRecord& r) { seen.push_back(r); });

    EXPECT_TRUE(tl::PostUserMessage(&target, WM_USER_FRAME_CHANGED, 1, 2));
    EXPECT_TRUE(target.received.empty());  // not yet: queued
    EXPECT_EQ(tl::SendUserMessage(&target, WM_USER_DATA_CHANGED, 3, -4), 77);
    ASSERT_EQ(target.received.size(), 1u);  // the send overtakes the post
    EXPECT_EQ(target.received[0].message, WM_USER_DATA_CHANGED);
    EXPECT_EQ(target.received[0].lParam, -4);

    QCoreApplication::processEvents();
    ASSERT_EQ(target.received.size(), 2u);
    EXPECT_EQ(target.received[1].message, WM_USER_FRAME_CHANGED);
    EXPECT_EQ(target.received[1].wParam, 1u);

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].posted);
    EXPECT_FALSE(seen[1].posted);
    tl::SetUserMessageHook({});

    EXPECT_FALSE(tl::PostUserMessage(nullptr, WM_USER_FRAME_CHANGED));
    EXPECT_EQ(tl::SendUserMessage(nullptr, WM_USER_FRAME_CHANGED), 0);
}

TEST(UserMessage, SendFromAWorkerWaitsForTheReceiversThread)
{
    tl::UserMessageRecorder target;
    target.reply = 5;
    std::atomic<std::intptr_t> result{0};
    std::atomic<bool> done{false};
    QThread* worker = QThread::create([&] {
        result = tl::SendUserMessage(&target, WM_USER_EDA_ANALYZED, 9, 0);
        done = true;
    });
    worker->start();
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker->wait();
    delete worker;
    EXPECT_EQ(result.load(), 5);
    ASSERT_EQ(target.received.size(), 1u);
    EXPECT_EQ(target.received[0].wParam, 9u);
}

TEST(UserMessage, PostToADestroyedReceiverIsDropped)
{
    auto* target = new tl::UserMessageRecorder;
    tl::PostUserMessage(target, WM_USER_PANES_REDRAW);
    delete target;
    QCoreApplication::processEvents();  // must not touch the deleted receiver
    SUCCEED();
}

}  // namespace
