// Loading and analysing a day of driving logs (86,400 records in 24 hourly
// files, written by the sample-card generator) as the player's loader does,
// next to a plain read of the same files into memory. The files stay in the
// page cache between runs, so both figures are CPU work.
#include "player/EDR/EDADatabase.h"
#include "player/EDR/EDARules.h"
#include "player/core/ViewerSettings.h"
#include "tools/samplecard/DrivingLogs.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace tl;

struct Day {
    QTemporaryDir dir;
    QStringList files;
};

const Day& TheDay()
{
    static const std::unique_ptr<Day> day = [] {
        auto d = std::make_unique<Day>();
        samplecard::DrivingDayOptions options;
        options.folder = d->dir.filePath(QStringLiteral("driving"));
        options.gaps = false;  // every second of the day: 86,400 records
        const auto written = samplecard::WriteDrivingDay(options);
        if (!written.ok || written.records != 86400) {
            std::fprintf(stderr, "cannot write the day: %s\n", qPrintable(written.error));
            std::exit(1);
        }
        d->files = written.files;
        return d;
    }();
    return *day;
}

// Each file opened and read whole into a buffer of its size (one buffer,
// reused: it stays in the cache).
void BM_PlainRead(benchmark::State& state)
{
    std::vector<QByteArray> names;
    for (const QString& f : TheDay().files)
        names.push_back(f.toLocal8Bit());
    std::vector<char> buffer;
    for (auto _ : state) {
        std::size_t total = 0;
        for (const QByteArray& name : names) {
            const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
            struct stat st {};
            fstat(fd, &st);
            buffer.resize(std::size_t(st.st_size));
            total += std::size_t(::read(fd, buffer.data(), buffer.size()));
            ::close(fd);
        }
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(buffer.data());
    }
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The same into one array that holds the whole day (allocated once), as a
// load must keep it: the records land in memory that is not in the cache.
void BM_PlainReadWhole(benchmark::State& state)
{
    std::vector<QByteArray> names;
    for (const QString& f : TheDay().files)
        names.push_back(f.toLocal8Bit());
    std::vector<char> day(std::size_t(86400) * 127 + 24 * 179);
    for (auto _ : state) {
        std::size_t at = 0;
        for (const QByteArray& name : names) {
            const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
            struct stat st {};
            fstat(fd, &st);
            at += std::size_t(::read(fd, day.data() + at, std::size_t(st.st_size)));
            ::close(fd);
        }
        benchmark::DoNotOptimize(at);
        benchmark::DoNotOptimize(day.data());
    }
}
BENCHMARK(BM_PlainReadWhole)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// Reset, every file, the derived G, the analysis (route, count, judgement).
void BM_LoadAndAnalyse(benchmark::State& state)
{
    const QStringList& files = TheDay().files;
    ViewerSettingsValues settings;
    CEDADatabase db;
    db.SetSettings(&settings);
    for (auto _ : state) {
        db.Reset();
        db.currentSlot = 0;
        for (const QString& f : files)
            db.LoadDrvFile(f);
        db.DeriveAccel();
        db.Analyze();
        benchmark::DoNotOptimize(db.result.totalScore);
    }
    if (db.result.recordCount != 86400)
        state.SkipWithError("the day did not load whole");
}
BENCHMARK(BM_LoadAndAnalyse)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The passes over records already in memory, for the split of the figure above.
void BM_DeriveAndCount(benchmark::State& state)
{
    CEDADatabase db;
    db.Reset();
    for (const QString& f : TheDay().files)
        db.LoadDrvFile(f);
    const DrvRecords loaded = db.records;
    DrvRecords records;
    const EDRSettings settings;
    for (auto _ : state) {
        records = loaded;
        EDADeriveAccel(records, EDASpeedSource::Gps);
        EDAResult result;
        result.maxExcess = -100;
        EDACountEvents(records, settings.checkGroups, EDASpeedSource::Gps, result);
        benchmark::DoNotOptimize(result.overSpeedCount);
    }
}
BENCHMARK(BM_DeriveAndCount)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
