// Counting the spans of a day of record-time tables the way the calendar does:
// 24 hour files, each with the most spans considered (4,096), built so that
// starts and ends meet within minutes (the costly case for the count).
#include "player/core/RecordTimeTableReader.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

namespace {

using namespace tl;

RttHourData WorstCaseHour(std::uint64_t hourStart, unsigned seed)
{
    std::mt19937 random(seed);
    RttHourData data;
    data.rowCount = 8;
    for (std::size_t k = 0; k < kRttMaxSpans; ++k) {
        // Starts and ends at few seconds of few minutes: every span's first
        // minute walks past many others.
        const std::uint64_t start = hourStart + (random() % 30) * 60 + (random() % 2) * 30;
        const std::uint64_t end = start + 60 + (random() % 29) * 60 + (random() % 2) * 30;
        data.spans.push_back(RttSpan{k, start, end});
    }
    return data;
}

void BM_CountSpanMinutesDay(benchmark::State& state)
{
    std::vector<RttHourData> day;
    const std::uint64_t midnight = 1709596800;  // 2024-03-05 00:00:00
    for (int hour = 0; hour < 24; ++hour)
        day.push_back(WorstCaseHour(midnight + std::uint64_t(hour) * 3600, unsigned(hour)));
    for (auto _ : state) {
        int total = 0;
        for (const RttHourData& hour : day)
            total += CountSpanMinutes(hour)[0];
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_CountSpanMinutesDay)->Unit(benchmark::kMillisecond);

}  // namespace
