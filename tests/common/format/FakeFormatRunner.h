// A format runner for tests: it runs as told, so a dialog's states can be
// looked at while a format is under way.
#pragma once

#include "common/format/FormatRunner.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace tl::format::test {

// Runs as told: waits for release() (or for the cancel flag, reporting
// progress meanwhile), then returns `result`.
class FakeRunner : public IFormatRunner {
public:
    int Run(const FormatRequest& request, const std::function<void(int)>& progress,
            const std::atomic<bool>& cancel) override
    {
        std::unique_lock lock(m_mutex);
        requests.push_back(request);
        ++calls;
        running = true;
        struct Leave {
            std::atomic<bool>& flag;
            ~Leave() { flag = false; }
        } leave{running};
        int step = 0;
        while (!m_released) {
            if (cancel) {
                cancelSeen = true;
                return kFormatCancelled;
            }
            if (progress && step < 100)
                progress(step += 10);
            m_cv.wait_for(lock, std::chrono::milliseconds(5));
        }
        m_released = false;
        return result;
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_cv.notify_all();
    }

    std::vector<FormatRequest> requests;
    int result = kFormatOk;
    std::atomic<bool> cancelSeen {false};
    std::atomic<int> calls {0};
    std::atomic<bool> running {false};  // inside Run

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_released = false;
};

}  // namespace tl::format::test
