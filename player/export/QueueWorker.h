// A worker thread that does jobs in the order they are handed in, fed
// through a bounded queue: the stages of the MP4 writer (stamp, encode) are
// each one of these.
//
// Threads: one owner thread calls Start, Submit, WaitIdle and Stop; the
// worker thread calls the job function. m_lock guards the queue and the busy
// and stop flags. What the job function touches belongs to the worker from
// Submit until WaitIdle (or Stop) returns.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace tl {

template <typename Job>
class QueueWorker {
public:
    using Run = std::function<void(Job&)>;

    // depth: the jobs the queue holds before Submit waits; run: what is done
    // with each job (on the worker thread once started).
    QueueWorker(std::size_t depth, Run run) : m_depth(depth < 1 ? 1 : depth), m_run(std::move(run)) {}
    ~QueueWorker() { Stop(); }
    QueueWorker(const QueueWorker&) = delete;
    QueueWorker& operator=(const QueueWorker&) = delete;

    // Starts the thread that runs the jobs. Without a started thread, Submit
    // runs the job on the calling thread.
    void Start()
    {
        if (m_thread.joinable())
            return;
        m_stopping = false;
        m_thread = std::thread([this] { loop(); });
    }
    bool Running() const { return m_thread.joinable(); }

    // Hands a job over, waiting while the queue is full.
    void Submit(Job job)
    {
        if (!m_thread.joinable()) {
            m_run(job);
            return;
        }
        std::unique_lock lock(m_lock);
        m_changed.wait(lock, [this] { return m_queue.size() < m_depth; });
        m_queue.push_back(std::move(job));
        m_changed.notify_all();
    }

    // Waits until every job handed in is done.
    void WaitIdle()
    {
        if (!m_thread.joinable())
            return;
        std::unique_lock lock(m_lock);
        m_changed.wait(lock, [this] { return m_queue.empty() && !m_busy; });
    }

    // Does the jobs still queued, then ends the thread. Submit then runs
    // jobs on the calling thread.
    void Stop()
    {
        if (!m_thread.joinable())
            return;
        {
            std::lock_guard lock(m_lock);
            m_stopping = true;
            m_changed.notify_all();
        }
        m_thread.join();
    }

private:
    void loop()
    {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(m_lock);
                m_changed.wait(lock, [this] { return !m_queue.empty() || m_stopping; });
                if (m_queue.empty())
                    return;
                job = std::move(m_queue.front());
                m_queue.pop_front();
                m_busy = true;
                m_changed.notify_all();
            }
            m_run(job);
            std::lock_guard lock(m_lock);
            m_busy = false;
            m_changed.notify_all();
        }
    }

    const std::size_t m_depth;
    const Run m_run;
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Job> m_queue;
    bool m_busy = false;
    bool m_stopping = false;
};

}  // namespace tl
