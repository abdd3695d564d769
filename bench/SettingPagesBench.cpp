// The configurator's setting pages: building the main dialog with all pages
// and their first load, offscreen (goal: under 200 ms), and one full save.
#include "configurator/ConfiguratorApp.h"
#include "configurator/ConfiguratorDlg.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A throwaway installation in a temporary folder, with an application object started on it. The
// dialog keeps using the application, so a Run must outlive the dialogs built on it.
struct Run {
    // Declared before app, so it is destroyed after it and the folder outlasts the application.
    QTemporaryDir dir;
    std::unique_ptr<tl::CConfiguratorApp> app;
    Run()
    {
        QDir(dir.path()).mkpath("cwd");
        QFile ini(dir.filePath("cwd/App.ini"));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[GUI]\r\nVender=0\r\n");
        // Closing flushes the buffered bytes, so the ini is complete before the application object
        // is made.
        ini.close();
        tl::ConfiguratorStartupEnv env;
        env.currentDir = dir.filePath("cwd");
        env.configBase = dir.filePath("config");
        env.homeDir = dir.path();
        env.moduleDir = dir.path();
        app = std::make_unique<tl::CConfiguratorApp>(env);
        tl::g_pConfiguratorApp = app.get();
        app->LoadLanguage();
    }
};

void BM_BuildAndFirstLoad(benchmark::State& state)
{
    Run run;
    for (auto _ : state) {
        // The dialog lives inside the timed loop, so its destruction is measured too.
        tl::CConfiguratorDlg dlg(*run.app);
        tl::g_pConfiguratorDlg = &dlg;
        benchmark::DoNotOptimize(dlg.InitDialog());
        // Cleared while dlg still exists, so the global does not point to a destroyed dialog
        // between runs.
        tl::g_pConfiguratorDlg = nullptr;
    }
}
BENCHMARK(BM_BuildAndFirstLoad)->Unit(benchmark::kMillisecond);

void BM_FullSave(benchmark::State& state)
{
    Run run;
    tl::CConfiguratorDlg dlg(*run.app);
    tl::g_pConfiguratorDlg = &dlg;
    // Loaded once before the loop, so that only the saving is timed.
    dlg.InitDialog();
    const QString target = run.dir.filePath("card/config/setting.ini");
    QDir().mkpath(run.dir.filePath("card/config"));
    for (auto _ : state) {
        for (int index : {tl::PAGE_DEVICE, tl::PAGE_RECORD, tl::PAGE_EVENT, tl::PAGE_SYSTEM, tl::PAGE_CONNECTIVITY,
                          tl::PAGE_SERVERSERVICE})
            dlg.page(index)->SaveSetting(target);
    }
    tl::g_pConfiguratorDlg = nullptr;
}
BENCHMARK(BM_FullSave)->Unit(benchmark::kMillisecond);

}  // namespace
