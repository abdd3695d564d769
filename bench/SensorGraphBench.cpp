// The sensor graph: one painting of the graph at 1000x600 with every track
// and four event rows (the window repaints up to five times a second during
// playback, so it must stay far under 5 ms), and the spike filter over
// 500,000 samples (a recording's samples are filtered once when it loads).
#include "player/control/WndSensorInfo.h"
#include "player/core/ViewerSettings.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

tl::SensorSamples MakeSamples(int n)
{
    tl::SensorSamples s(std::size_t(n), tl::HX_SensorInfo{});
    for (int i = 0; i < n; ++i) {
        tl::HX_SensorInfo& v = s[std::size_t(i)];
        v.time = 1710496800000LL + std::int64_t(i) * 200;
        v.gX = std::int16_t(600 * std::sin(i * 0.05));
        v.gY = std::int16_t(400 * std::cos(i * 0.03));
        v.gZ = std::int16_t(100 * std::sin(i * 0.2));
        v.gpsSpeed = std::uint16_t(50 + 30 * std::sin(i * 0.01));
        v.pulseSpeed = std::uint16_t((i / 40) % 7 == 0 ? 0 : 40 + (i * 7919) % 30);
        v.rpm = std::uint16_t(1500 + (i * 31) % 1500);
        v.events = (i / 25) % 3 == 0 ? 0x0020 : 0;
        v.signalBits = std::uint8_t((i / 10) & 0x0F);
        v.alarms = std::uint16_t((i / 50) & 0x03);
    }
    return s;
}

void BM_PaintGraph(benchmark::State& state)
{
    tl::ViewerSettingsValues settings;
    tl::CWndSensorInfo graph;
    graph.SetSettings(&settings);
    graph.Samples() = MakeSamples(3000);
    graph.SetSelection(tl::TrackSelection::FromMask(0x3F0000 | 0x0161));
    graph.SetCurrentTime(graph.Samples()[1500].time);
    QImage image(1000, 600, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&image);
        graph.DrawToDC(p, image.size());
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PaintGraph)->Unit(benchmark::kMillisecond);

void BM_RemoveSpikes(benchmark::State& state)
{
    const tl::SensorSamples source = MakeSamples(500'000);
    tl::SensorSamples work;
    for (auto _ : state) {
        state.PauseTiming();
        work = source;
        state.ResumeTiming();
        tl::RemoveSpikes(work);
        benchmark::DoNotOptimize(work.data());
    }
}
BENCHMARK(BM_RemoveSpikes)->Unit(benchmark::kMillisecond);

}  // namespace
