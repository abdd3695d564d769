// The workers that read the loaded data while a dialog of the player runs
// (an export, a search): each registers how it is stopped for as long as it
// may run, so that the data is never closed under a worker that still reads
// it (a card pulled out while a modal dialog's export runs).
//
// Threads: user-interface thread only; a stop waits for its worker's end.
#pragma once

#include <QString>

#include <functional>
#include <map>

namespace tl {

class DataWorkers {
public:
    // stop: asks the worker to end and returns once it has (the dialog may
    // close itself too). Returns a key for Remove.
    int Add(std::function<void()> stop)
    {
        m_stops.emplace(++m_next, std::move(stop));
        return m_next;
    }
    void Remove(int key) { m_stops.erase(key); }
    // Stops every registered worker, newest first, and forgets them.
    void StopAll()
    {
        auto stops = std::move(m_stops);
        m_stops.clear();
        for (auto it = stops.rbegin(); it != stops.rend(); ++it)
            if (it->second)
                it->second();
    }
    bool Empty() const { return m_stops.empty(); }

    // Registers a stop for the life of the guard.
    class Guard {
    public:
        Guard(DataWorkers& set, std::function<void()> stop) : m_set(set), m_key(set.Add(std::move(stop))) {}
        ~Guard() { m_set.Remove(m_key); }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        DataWorkers& m_set;
        int m_key;
    };

private:
    std::map<int, std::function<void()>> m_stops;
    int m_next = 0;
};

}  // namespace tl
