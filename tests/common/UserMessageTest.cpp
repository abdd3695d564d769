#include "common/UserMessage.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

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

// A worker never blocks on the interface thread: its send is posted and
// arrives when the interface thread next handles events.
TEST(UserMessage, SendFromAWorkerIsPostedThreaded)
{
    tl::UserMessageRecorder target;
    target.reply = 5;
    std::atomic<std::intptr_t> result{-1};
    QThread* worker = QThread::create([&] { result = tl::SendUserMessage(&target, WM_USER_EDA_ANALYZED, 9, 0); });
    worker->start();
    // The worker finishes while this thread handles no events at all.
    ASSERT_TRUE(worker->wait(10000));
    delete worker;
    EXPECT_EQ(result.load(), 0);
    EXPECT_TRUE(target.received.empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(target.received.size(), 1u);
    EXPECT_EQ(target.received[0].wParam, 9u);
}

// A send from the interface thread to a receiver on another thread does not
// wait on that thread.
TEST(UserMessage, SendToAWorkerDoesNotWaitThreaded)
{
    QThread thread;
    tl::UserMessageRecorder target;
    target.moveToThread(&thread);
    // That thread runs no event loop: a blocking send would hang here.
    EXPECT_EQ(tl::SendUserMessage(&target, WM_USER_EDA_ANALYZED, 1, 0), 0);
    EXPECT_TRUE(target.received.empty());
}

struct Progress {
    int done;
    QString name;
};

class ProgressReceiver : public QObject {
public:
    std::vector<Progress> got;

protected:
    bool event(QEvent* e) override
    {
        if (auto* m = tl::AsUserMessage(e)) {
            if (const Progress* p = m->Data<Progress>())
                got.push_back(*p);
            return true;
        }
        return QObject::event(e);
    }
};

// A message's data is a copy owned by the event: the sender may change or
// drop its own value at once, and a message to a receiver that goes away is
// dropped with its data.
TEST(UserMessage, DataIsCopiedIntoTheEventAndDroppedWithIt)
{
    ProgressReceiver receiver;
    Progress progress{3, QStringLiteral("a.mdt")};
    EXPECT_TRUE(tl::PostUserMessageData(&receiver, WM_USER_PROGRESS_POS, progress));
    progress.done = 99;
    progress.name.clear();
    QCoreApplication::processEvents();
    ASSERT_EQ(receiver.got.size(), 1u);
    EXPECT_EQ(receiver.got[0].done, 3);
    EXPECT_EQ(receiver.got[0].name, QStringLiteral("a.mdt"));

    auto token = std::make_shared<int>(1);
    auto* doomed = new tl::UserMessageRecorder;
    tl::PostUserMessageData(doomed, WM_USER_PANES_REDRAW, token);
    EXPECT_EQ(token.use_count(), 2);  // the queued event holds a copy
    delete doomed;                    // the queued message goes with its receiver
    EXPECT_EQ(token.use_count(), 1);
    QCoreApplication::processEvents();
}

}  // namespace
