// What the benchmarks that measure against a plain read share: the least of
// the runs, the thread's CPU time, and reading files whole.
#pragma once

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace tl::bench {

// The least of the runs: the one least disturbed by other work on the machine.
inline double Least(const std::vector<double>& v)
{
    return *std::min_element(v.begin(), v.end());
}

// The middle of the runs (the mean of the two middle ones for an even count).
inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The page faults the calling thread has taken (minor and major): where a
// fault is dear (a virtual machine that traps each one), fresh memory shows here.
inline double PageFaults()
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return double(u.ru_minflt + u.ru_majflt);
}

// The calling thread's CPU time (user and kernel) in milliseconds.
inline double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Times {
    std::vector<double> wall, cpu, faults;
};

// Reads every file whole through buffer; the bytes read.
inline std::int64_t ReadAll(const QStringList& files, std::vector<char>& buffer)
{
    std::int64_t total = 0;
    for (const QString& f : files) {
        const int fd = ::open(QFile::encodeName(f).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        for (;;) {
            const ssize_t n = ::read(fd, buffer.data(), buffer.size());
            if (n <= 0)
                break;
            total += n;
        }
        ::close(fd);
    }
    return total;
}

}  // namespace tl::bench
