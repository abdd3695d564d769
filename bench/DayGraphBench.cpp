// The analysis window's day graph page at 1920 pixels wide over a generated
// day of 86,400 driving records: a repaint of the whole page (result panel,
// day speed graph, day G graph), which every cursor step causes and which
// must stay under 10 ms; the first paint after a load; and each graph's
// column reduction alone.
#include "player/EDR/DayGraphRules.h"
#include "player/EDR/EDADatabase.h"
#include "player/EDR/gui/WndGraph.h"
#include "player/core/ViewerSettings.h"
#include "tools/samplecard/DrivingLogs.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

struct LoadedDay {
    tl::ViewerSettingsValues settings;
    tl::CEDADatabase db;
    bool ok = false;

    LoadedDay()
    {
        QTemporaryDir dir;
        tl::samplecard::DrivingDayOptions o;
        o.folder = dir.filePath(QStringLiteral("driving"));
        o.gaps = false;  // every second of the day
        const tl::samplecard::DrivingDayResult day = tl::samplecard::WriteDrivingDay(o);
        if (!day.ok)
            return;
        db.SetSettings(&settings);
        db.Reset();
        for (const QString& f : day.files)
            db.LoadDrvFile(f);
        db.DeriveAccel();
        db.Analyze();
        ok = db.result.recordCount == 86400;
    }
};

LoadedDay& Day()
{
    static LoadedDay day;
    return day;
}

// The page laid out at 1920 x 1000 over the loaded day.
struct Page {
    tl::CWndGraph page;
    QImage image;
    explicit Page(LoadedDay& day) : page(day.db, &day.settings)
    {
        page.setAttribute(Qt::WA_DontShowOnScreen);
        page.resize(1920, 1000);
        page.show();
        page.UpdateFromAnalysis();
        image = QImage(page.size(), QImage::Format_RGB32);
    }
};

// The repaint a cursor step causes: the graphs keep their pictures of the
// data and draw the cursor over them.
void BM_RepaintDayPage(benchmark::State& state)
{
    LoadedDay& day = Day();
    if (!day.ok) {
        state.SkipWithError("no generated day");
        return;
    }
    Page p(day);
    p.page.render(&p.image);
    int x = 0;
    for (auto _ : state) {
        p.page.OnGraphCursor(x = (x + 1) % 1800);
        p.page.render(&p.image);
        benchmark::DoNotOptimize(p.image.constBits());
    }
    state.counters["records"] = double(day.db.result.recordCount);
    state.counters["grid_px"] = double(p.page.SpeedGraph().Grid().width());
}
BENCHMARK(BM_RepaintDayPage)->Unit(benchmark::kMillisecond);

// The first paint after a load: both graphs reduce the day and draw their
// pictures anew.
void BM_FirstPaintDayPage(benchmark::State& state)
{
    LoadedDay& day = Day();
    if (!day.ok) {
        state.SkipWithError("no generated day");
        return;
    }
    Page p(day);
    for (auto _ : state) {
        p.page.UpdateFromAnalysis();
        p.page.render(&p.image);
        benchmark::DoNotOptimize(p.image.constBits());
    }
}
BENCHMARK(BM_FirstPaintDayPage)->Unit(benchmark::kMillisecond);

void BM_ReduceDaySpeed(benchmark::State& state)
{
    LoadedDay& day = Day();
    tl::DaySpeedInput in;
    in.axis = tl::DayTimeAxis(tl::DayHourStart(day.db.result.firstTime), 24, 1870);
    in.plotHeight = 400;
    in.groups = day.settings.edr.checkGroups;
    for (auto _ : state)
        benchmark::DoNotOptimize(tl::ReduceDaySpeed(day.db.records, in));
}
BENCHMARK(BM_ReduceDaySpeed)->Unit(benchmark::kMillisecond);

void BM_ReduceDayG(benchmark::State& state)
{
    LoadedDay& day = Day();
    tl::DayGInput in;
    in.axis = tl::DayTimeAxis(tl::DayHourStart(day.db.result.firstTime), 24, 1870);
    in.plotHeight = 400;
    in.groups = day.settings.edr.checkGroups;
    for (auto _ : state)
        benchmark::DoNotOptimize(tl::ReduceDayG(day.db.records, in));
}
BENCHMARK(BM_ReduceDayG)->Unit(benchmark::kMillisecond);

}  // namespace
