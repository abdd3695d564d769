// The analysis map drawing a day's route on its real page in the browser
// (offscreen, without network): the route of 86,400 driving records, thinned
// as the analysis thins it, from the call that hands it to the map to the
// page's line holding every point (with its markers, and centred). The goal
// is under one second.
#include "player/EDR/EDADatabase.h"
#include "player/EDR/EDARules.h"
#include "player/EDR/gui/DlgMapInfo.h"
#include "player/control/map/HXHtmlView.h"
#include "player/control/map/MapPageSetup.h"
#include "player/core/ViewerSettings.h"
#include "tools/samplecard/DrivingLogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>

namespace {

// Runs the event loop until done() or the time is up.
bool WaitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

struct MapFixture {
    tl::ViewerSettingsValues settings;
    std::vector<tl::HX_MapPath> route;
    std::unique_ptr<tl::CDlgMapInfo> window;
    bool ok = false;

    MapFixture()
    {
        QTemporaryDir dir;
        tl::samplecard::DrivingDayOptions o;
        o.folder = dir.filePath(QStringLiteral("driving"));
        o.gaps = false;
        const tl::samplecard::DrivingDayResult day = tl::samplecard::WriteDrivingDay(o);
        if (!day.ok)
            return;
        tl::CEDADatabase db;
        db.SetSettings(&settings);
        db.Reset();
        for (const QString& f : day.files)
            db.LoadDrvFile(f);
        if (db.records.size() != 86400)
            return;
        for (const tl::EDARoutePoint& p : tl::EDAThinRoute(db.records))
            route.push_back(tl::HX_MapPath{p.time, p.longitude, p.latitude});

        window = std::make_unique<tl::CDlgMapInfo>(&settings, [](QWidget* parent) {
            return std::make_unique<tl::CHXHtmlView>(
                tl::AnalysisMapPageSetup(QStringLiteral(TL_BIN_DIR), QStringLiteral("http://127.0.0.1:9/{z}/{x}/{y}.png")),
                parent);
        });
        window->resize(900, 700);
        window->ShowMap();
        ok = WaitFor([this] { return window->view() && window->view()->IsReady(); }, 60000);
    }

    // The number of the line's vertices, asked after every call before it.
    int Vertices()
    {
        int value = -2;
        bool done = false;
        window->view()->browser()->RunScript(QStringLiteral("nodePath ? nodePath.getLatLngs().length : -1"),
                                             [&](const QVariant& v) {
                                                 value = v.toInt();
                                                 done = true;
                                             });
        WaitFor([&] { return done; }, 10000);
        return value;
    }
};

MapFixture& Fixture()
{
    static MapFixture fixture;
    return fixture;
}

void BM_DrawDayRoute(benchmark::State& state)
{
    MapFixture& f = Fixture();
    if (!f.ok) {
        state.SkipWithError("the analysis map page did not become ready");
        return;
    }
    const int points = int(f.route.size());
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        f.window->ShowRoute(f.route);
        const int drawn = f.Vertices();
        const auto end = std::chrono::steady_clock::now();
        if (drawn != points) {
            state.SkipWithError("the route was not drawn whole");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    }
    state.counters["points"] = points;
}
BENCHMARK(BM_DrawDayRoute)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-proxy-server");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Fixture().window.reset();
    return 0;
}
