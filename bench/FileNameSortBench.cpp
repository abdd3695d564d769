// Sorting a card's worth of recording paths by the time in their names.
#include "player/core/FileNameKeys.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <random>

namespace {

// The fixed seed makes the list identical on each run, so timings can be compared. The running
// number i rises while day and time are random, so the input is not in time order; days stop at
// 28, which every month has.
QStringList MakeNames(int count)
{
    std::mt19937 random(7);
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int day = 1 + int(random() % 28);
        const int hour = int(random() % 24);
        const int minute = int(random() % 60);
        const int second = int(random() % 60);
        names.append(QString::asprintf("/media/card/media/202405%02d/%02d/%010d_202405%02d_%02d%02d%02d_001.mdt",
                                       day, hour, i, day, hour, minute, second));
    }
    return names;
}

void BM_SortFilesByTime(benchmark::State& state)
{
    const QStringList names = MakeNames(int(state.range(0)));
    for (auto _ : state) {
        // The copy shares its data with names until the sort changes it, so each pass starts from
        // the unsorted list and the cost of detaching is timed too.
        QStringList files = names;
        tl::SortFilesByTime(files);
        benchmark::DoNotOptimize(files.constData());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SortFilesByTime)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
