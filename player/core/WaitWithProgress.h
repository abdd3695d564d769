// Long work of the interface thread done on a worker instead: the calling
// thread waits for it, so its callers keep their synchronous results, while
// a window about the work stays painted and its bar follows the work.
//
// Threads: RunWhileWaiting is called on a thread with a Qt event loop (the
// interface thread). The work runs on a worker thread of its own, which is
// joined before RunWhileWaiting returns; it reports through `report`, whose
// values reach feedback.progress on the calling thread by queued calls. The
// work must touch nothing the calling thread uses while it waits.
#pragma once

#include <chrono>
#include <functional>

namespace tl {

// What the caller shows while it waits. Every member is called on the
// calling thread and may be empty.
struct WaitFeedback {
    // Work that ends within this time shows nothing and runs no event of the
    // calling thread.
    std::chrono::milliseconds quiet{500};
    std::function<void()> show;                  // once, when the quiet time has passed
    std::function<void(int percent)> progress;   // the work's reports, in order, after show
    std::function<void()> hide;                  // once, after the work, when show was called
};

using ProgressReport = std::function<void(int percent)>;

// Runs work on a worker thread and waits for it. After the quiet time it
// calls show and then runs the calling thread's events, user input left
// waiting (so windows repaint and timers run, but no key or click reaches
// the program), until the work has ended; then hide.
void RunWhileWaiting(const std::function<void(const ProgressReport& report)>& work, const WaitFeedback& feedback);

}  // namespace tl
