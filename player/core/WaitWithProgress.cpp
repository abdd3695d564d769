#include "player/core/WaitWithProgress.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace tl {

void RunWhileWaiting(const std::function<void(const ProgressReport& report)>& work, const WaitFeedback& feedback)
{
    // Receives the worker's queued calls on this thread; its destruction
    // drops any that were not delivered.
    QObject context;
    bool shown = false;  // read and written on this thread only
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;

    const ProgressReport report = [&context, &feedback, &shown](int percent) {
        QMetaObject::invokeMethod(
            &context,
            [&feedback, &shown, percent] {
                if (shown && feedback.progress)
                    feedback.progress(percent);
            },
            Qt::QueuedConnection);
    };

    std::thread worker([&] {
        work(report);
        {
            std::lock_guard guard(lock);
            done = true;
        }
        ended.notify_all();
        // Wakes the waiting loop below (it may not be running: then the call
        // is dropped with the context).
        QMetaObject::invokeMethod(&context, [] {}, Qt::QueuedConnection);
    });

    bool finished = false;
    {
        std::unique_lock guard(lock);
        finished = ended.wait_for(guard, feedback.quiet, [&] { return done; });
    }
    if (!finished) {
        shown = true;
        if (feedback.show)
            feedback.show();
        QEventLoop loop;
        const auto isDone = [&] {
            std::lock_guard guard(lock);
            return done;
        };
        while (!isDone())
            loop.processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
        // The reports already queued reach the bar before it goes.
        QCoreApplication::sendPostedEvents(&context);
        if (feedback.hide)
            feedback.hide();
    }
    worker.join();
}

}  // namespace tl
