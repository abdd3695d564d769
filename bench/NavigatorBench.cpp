// The navigator's per-tick cost at 32x on a full-size recording (500,000
// records: video at 30 frames a second with a key frame each second, audio
// and sensor records between), driven by the playback clock; and the track
// hand-off to the map and sensor views over the same records.
#include "player/core/FeedInfoViews.h"
#include "player/core/MgrLocalSearch.h"
#include "player/core/MgrPlayback.h"
#include "player/core/TimeHelpers.h"

#include "common/Folders.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace tl;

// Taken from the index class's own constant, so the size of the generated recording follows it
// when it changes.
constexpr int kRecords = CInfoFrameIdx::kMaxRecords;
// A whole second, 2023-11-14 22:13:20 UTC, which is also the time in the recording's file name
// below; change both together.
constexpr std::int64_t kStartMs = 1700000000000LL;
constexpr std::uint32_t kVideoBytes = 48;

// Does no work in its callbacks, so that the measured time is the navigator's and not that of a
// real window.
struct QuietShell : NavigatorShell {
    std::int64_t frames = 0;
    void PanelFrameChanged(const FrameIndexRecord&) override { ++frames; }
    void InfoBarFrameChanged(const FrameIndexRecord&) override {}
    void SensorFrameChanged(const FrameIndexRecord&, std::int64_t) override {}
    void MapFrameChanged(const FrameIndexRecord&) override {}
};

// A single pane that only counts pictures; the count becomes the frames_shown counter of the tick
// benchmark.
struct QuietPanes : NavigatorPanes {
    std::int64_t shown = 0;
    int PaneCount() const override { return 1; }
    void ResetPane(int) override {}
    void SkipPane(int) override {}
    void ShowFrame(int, const std::uint8_t*, const FrameIndexRecord&) override { ++shown; }
    void ClearPicture(int) override {}
};

struct QuietPlayShell : PlaybackShell {
    int PlayAdjacentFile(int) override { return 0; }
    void ResetPlayControls() override {}
};

// Never fires: the benchmark loop calls OnTimer itself, so no event loop or real waiting enters
// the measurement.
struct ManualTimer : PlaybackTimer {
    void Start(int) override {}
    void Kill() override {}
};

// Builds the .mdt and .mdx pair in memory, then writes both into a temporary folder that is
// deleted together with this object.
struct Recording {
    QTemporaryDir dir;
    QString mediaPath;

    Recording()
    {
        // Puts the program's Temp folder inside this directory, so whatever is written there goes
        // away with it.
        SetFolderOverride(Folder::Temp, dir.filePath(QStringLiteral("private")));
        const QString base = dir.filePath(QStringLiteral("0000000001_20231114_221320_001"));
        mediaPath = base + QStringLiteral(".mdt");
        MediaFileHeader fh{};
        fh.magic = kMediaFileMagic;
        fh.time = std::uint32_t(kStartMs / 1000);
        MediaStreamHeader sh{};
        sh.magic = kStreamHeaderMagic;
        sh.channelCount = 1;
        QByteArray media(reinterpret_cast<const char*>(&fh), sizeof fh);
        media.append(reinterpret_cast<const char*>(&sh), sizeof sh);
        // The index header repeats the media header, start time included, and differs only in its
        // magic and its three kind letters.
        MediaFileHeader ih = fh;
        ih.magic = kIndexFileMagic;
        std::memcpy(ih.kindLetters, "mdx", 3);
        QByteArray index(reinterpret_cast<const char*>(&ih), sizeof ih);
        const QByteArray frameData(kVideoBytes, '\x5a');
        // Per 1/30 s: a video frame; every third one an audio block and a
        // sensor record besides (10 records per 100 ms).
        int video = 0;
        // Of five records, slots 0 to 2 are video, 3 is audio and 4 is sensor. The video counter,
        // not i, drives the clock.
        for (int i = 0; i < kRecords; ++i) {
            MediaFrameInfo r{};
            r.magic = kFrameInfoMagic;
            const int slot = i % 5;
            r.kind = std::uint8_t(slot < 3 ? kFrameVideo : slot == 3 ? kFrameAudio : kFrameSensor);
            std::int64_t ms = 0;
            if (r.kind == kFrameVideo) {
                r.frameType = video % 30 == 0 ? 2 : 1;
                // Multiplying before dividing keeps the rounding from adding up: frames 1, 2 and 3
                // fall at 33, 66 and 100 ms, and frame 30 at exactly 1000.
                ms = kStartMs + std::int64_t(video) * 1000 / 30;
                ++video;
            } else {
                ms = kStartMs + std::int64_t(video) * 1000 / 30 + (slot == 3 ? 3 : 6);
            }
            // The time is split into whole seconds and a rest: 1700000000033 ms becomes 1700000000
            // and 33.
            r.time = std::uint32_t(ms / 1000);
            r.milliseconds = std::uint16_t(ms % 1000);
            r.gZ = std::int16_t(i % 7);
            r.gpsStatus = 1;
            // The position moves a little with each record, so no two records in a row share a
            // point.
            r.latitude = 3730.0 + double(i) * 1e-5;
            r.longitude = 12700.0 + double(i) * 1e-5;
            r.dataSize = r.kind == kFrameVideo ? kVideoBytes : 0;
            // Counted from the start of the media file to just behind this record, so it must be
            // computed before the record is appended. The index gets the same record, and its
            // offsets therefore point into the .mdt.
            r.dataOffset = std::uint32_t(media.size() + qsizetype(sizeof r));
            media.append(reinterpret_cast<const char*>(&r), sizeof r);
            if (r.kind == kFrameVideo)
                media.append(frameData);
            index.append(reinterpret_cast<const char*>(&r), sizeof r);
        }
        Write(mediaPath, media);
        Write(base + QStringLiteral(".mdx"), index);
    }

    // A failed open or write is not reported here; it shows up when a benchmark cannot load the
    // recording and skips with an error.
    static void Write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
    }
};

// Built on the first call and shared by both benchmarks, which call it before their timed loops,
// so writing the files is not measured.
Recording& TheRecording()
{
    static Recording recording;
    return recording;
}

void BM_NavigatorTickAt32x(benchmark::State& state)
{
    Recording& rec = TheRecording();
    QuietShell shell;
    QuietPanes panes;
    QuietPlayShell playShell;
    CMgrLocalSearch nav(shell, panes);
    nav.SetSourceKind(CMgrLocalSearch::kRecording);
    nav.SetFilePath(rec.mediaPath);
    std::uint32_t tick = 0;
    PlaybackHooks hooks;
    // The clock reads time from this local variable, which makes the run independent of real time;
    // tick must outlive the clock.
    hooks.tick = [&tick] { return tick; };
    hooks.timer = [](CMgrPlayback&) { return std::make_unique<ManualTimer>(); };
    // Posted work is dropped, since no event loop runs here to carry it out.
    hooks.post = [](std::function<void()>) {};
    hooks.initialTimeMs = kStartMs;
    CMgrPlayback clock(nav, playShell, nullptr, hooks);
    if (!nav.GotoVideo(0, false, MsToSystemTime(kStartMs))) {
        state.SkipWithError("the recording did not load");
        return;
    }
    clock.PlayForward();
    clock.SetSpeed(32.0f);
    for (auto _ : state) {
        // Time has to move before OnTimer, or the clock would see none elapsed. A step of 50 ms at
        // 32x covers 1600 ms of recording, about 48 video frames.
        tick += 50;
        clock.OnTimer();
        // Once playback has stopped, the recording is rewound and restarted in the same order as
        // at the start, with timing paused so that the reload does not count as a tick.
        if (clock.GetMode() == playback_rules::kStopped) {
            state.PauseTiming();
            nav.GotoVideo(0, false, MsToSystemTime(kStartMs));
            clock.PlayForward();
            clock.SetSpeed(32.0f);
            state.ResumeTiming();
        }
    }
    // A total over the whole run, pictures shown by the rewinds included, not a figure per tick.
    state.counters["frames_shown"] = double(panes.shown);
    state.counters["records"] = double(nav.Index().Count());
}
BENCHMARK(BM_NavigatorTickAt32x)->Unit(benchmark::kMicrosecond);

// ClearRoute leaves the count alone, so points add up over all iterations and are averaged when
// reported.
struct CountingRoute : RouteSink {
    std::int64_t points = 0;
    bool Ready() const override { return true; }
    void ClearRoute() override {}
    void AddPathPoint(SYSTEMTIME, double, double) override { ++points; }
    void DrawRoute() override {}
};

struct CountingSamples : SensorSampleSink {
    std::int64_t samples = 0;
    void ClearSamples() override {}
    void AddSensorInfo(const FrameIndexRecord&) override { ++samples; }
    void RemoveSpikes() override {}
};

// The navigator serves only to load the index; the timed part is the hand-off of its records to
// the counting sinks.
void BM_FeedInfoViews(benchmark::State& state)
{
    Recording& rec = TheRecording();
    QuietShell shell;
    QuietPanes panes;
    CMgrLocalSearch nav(shell, panes);
    nav.SetSourceKind(CMgrLocalSearch::kRecording);
    nav.SetFilePath(rec.mediaPath);
    if (!nav.GotoVideo(0, false, MsToSystemTime(kStartMs))) {
        state.SkipWithError("the recording did not load");
        return;
    }
    CInfoFrameIdx& index = nav.Index();
    // A view of the index's own records, not a copy: nav must stay alive, and every iteration
    // works on the same memory.
    std::span<FrameIndexRecord> records(index.Record(0), index.Count());
    const bool sensorAligned = state.range(0) != 0;
    CountingRoute route;
    CountingSamples samples;
    TrackViewsShell views;
    for (auto _ : state)
        FeedInfoViews(records, sensorAligned, index.StartMs(), index.EndMs(), {&route, &samples, &views});
    // kAvgIterations divides the sum by the number of iterations, giving the points of one
    // hand-off.
    state.counters["points"] = benchmark::Counter(double(route.points), benchmark::Counter::kAvgIterations);
    state.counters["samples"] = benchmark::Counter(double(samples.samples), benchmark::Counter::kAvgIterations);
}
// Runs twice, with sensorAligned false for 0 and true for 1.
BENCHMARK(BM_FeedInfoViews)->Arg(0)->Arg(1)->ArgName("sensorAligned")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
