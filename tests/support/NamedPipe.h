// Named pipes in place of card files, and a watchdog for the readers that
// must never wait on one: opening a pipe for reading blocks until a writer
// comes, which would freeze the program for good.
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tl::test {

inline bool MakeNamedPipe(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// Runs work on the calling thread (widgets may be made there) and returns
// whether it came back within patience. When it does not, it is taken to be
// stuck in opening one of the pipes: a watchdog thread opens each for writing
// and closes it again, over and over, until work returns, so that a reader
// that waits fails its test instead of hanging it.
template <typename Work>
bool ReturnsWithoutWaiting(Work&& work, const QStringList& pipes,
                           std::chrono::milliseconds patience = std::chrono::seconds(10))
{
    std::mutex lock;
    std::condition_variable wake;
    bool finished = false;
    bool rescued = false;
    std::thread watchdog([&] {
        std::unique_lock held(lock);
        if (wake.wait_for(held, patience, [&] { return finished; }))
            return;
        rescued = true;
        while (!wake.wait_for(held, std::chrono::milliseconds(20), [&] { return finished; })) {
            for (const QString& pipe : pipes) {
                // Succeeds only while a reader has the pipe open or waits in open.
                const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0)
                    ::close(fd);
            }
        }
    });
    std::forward<Work>(work)();
    {
        std::lock_guard held(lock);
        finished = true;
    }
    wake.notify_all();
    watchdog.join();
    return !rescued;
}

}  // namespace tl::test
