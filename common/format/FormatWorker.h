// The worker thread of a card format dialog: one format at a time through a
// format runner, its progress and its end handed to callbacks that run on
// the worker (the dialogs post messages from them).
//
// Threads: Start, Cancel and Join are called by the owner (the dialog's
// user-interface thread); the runner runs on the worker. The cancel flag is
// the one value both touch. The destructor cancels and joins.
#pragma once

#include "FormatRunner.h"

#include <atomic>
#include <functional>
#include <thread>

namespace tl::format {

class FormatWorker {
public:
    explicit FormatWorker(IFormatRunner& runner) : m_runner(runner) {}
    ~FormatWorker()
    {
        Cancel();
        Join();
    }
    FormatWorker(const FormatWorker&) = delete;
    FormatWorker& operator=(const FormatWorker&) = delete;

    // Joins the last run, then formats on a new thread. Only a cancellable
    // run sees Cancel. done gets a FormatOutcome.
    void Start(FormatRequest request, bool cancellable, std::function<void(int)> progress,
               std::function<void(int)> done)
    {
        Join();
        m_cancel = false;
        m_thread = std::thread([this, request = std::move(request), cancellable, progress = std::move(progress),
                                done = std::move(done)] {
            static const std::atomic<bool> never {false};
            int result = m_runner.Run(request, progress, cancellable ? m_cancel : never);
            if (result != kFormatOk && result != kFormatCancelled)
                result = kFormatFailed;
            if (done)
                done(result);
        });
    }
    void Cancel() { m_cancel = true; }
    void Join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    IFormatRunner& m_runner;
    std::atomic<bool> m_cancel {false};
    std::thread m_thread;
};

}  // namespace tl::format
