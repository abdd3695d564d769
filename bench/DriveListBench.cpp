// Opening the analysis window on a card with a year of driving logs (365
// days of 24 hourly logs, 8,760 files, written by the sample-card generator;
// one day, 2024-03-15, is the generator's full day, the others short logs)
// and loading that day:
// - the listing (the drive list's scan, and the window's with its model and
//   calendar marks) next to `find driving -iname '*.drv' | sort` on the same
//   folder, which it should stay within twice of;
// - the load of the day's 24 logs chosen among the 8,760 rows, as the loader
//   runs it and as the window runs it with its progress window and loader
//   thread, which should stay under 100 ms.
#include "player/EDR/DriveList.h"
#include "player/EDR/EDADatabase.h"
#include "player/EDR/EDALoader.h"
#include "player/EDR/gui/DlgManual.h"
#include "player/EDR/gui/WndList.h"
#include "player/core/TimeHelpers.h"
#include "player/core/ViewerSettings.h"
#include "tools/samplecard/DrivingLogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using namespace tl;

struct YearCard {
    QTemporaryDir dir;
    QString driving;
    bool ok = false;
};

const YearCard& Card()
{
    static const std::unique_ptr<YearCard> card = [] {
        auto c = std::make_unique<YearCard>();
        c->driving = c->dir.filePath(QStringLiteral("driving"));
        samplecard::DrivingDayOptions day;
        day.folder = c->driving;
        day.gaps = false;
        const auto written = samplecard::WriteDrivingDay(day);
        if (!written.ok) {
            std::fprintf(stderr, "driving day not written: %s\n", qPrintable(written.error));
            return c;
        }
        // The rest of the year: a minute of driving each hour.
        samplecard::DrivingLog log;
        log.driverId = u"D-0009 YEAR";
        for (int s = 0; s < 60; ++s) {
            samplecard::DrivingSecond second;
            second.time = std::uint32_t(1704067200 + s);
            second.pulseSpeed = second.gpsSpeed = std::uint16_t(30 + s % 5);
            second.rpm = 1500;
            log.seconds.push_back(second);
        }
        const QByteArray bytes = samplecard::DrvFileBytes(log);
        const std::int64_t first = 1704067200;  // 2024-01-01 00:00 local
        const std::int64_t theDay = 1710460800;  // 2024-03-15 00:00 local
        int sequence = 1000;
        for (int d = 0; d < 365; ++d) {
            const std::int64_t midnight = first + std::int64_t(d) * 86400;
            if (midnight == theDay)
                continue;
            for (int h = 0; h < 24; ++h) {
                QFile f(QDir(c->driving).filePath(samplecard::DrivingLogName(++sequence, midnight + h * 3600)));
                if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
                    std::fprintf(stderr, "log not written: %s\n", qPrintable(f.fileName()));
                    return c;
                }
            }
        }
        c->ok = QDir(c->driving).entryList(QDir::Files).size() == 365 * 24;
        if (!c->ok)
            std::fprintf(stderr, "the year holds %d logs\n", int(QDir(c->driving).entryList(QDir::Files).size()));
        return c;
    }();
    return *card;
}

void BM_FindSort(benchmark::State& state)
{
    if (!Card().ok)
        return state.SkipWithError("no card");
    const QByteArray command = "cd '" + Card().dir.path().toLocal8Bit() + "' && find driving -iname '*.drv' | sort >/dev/null";
    for (auto _ : state)
        if (std::system(command.constData()) != 0)
            return state.SkipWithError("find failed");
}
BENCHMARK(BM_FindSort)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScanDrivingFolder(benchmark::State& state)
{
    if (!Card().ok)
        return state.SkipWithError("no card");
    for (auto _ : state) {
        const auto entries = ScanDrivingFolder(Card().dir.path());
        benchmark::DoNotOptimize(entries.data());
        if (entries.size() != 8760)
            return state.SkipWithError("wrong count");
    }
}
BENCHMARK(BM_ScanDrivingFolder)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WindowScan(benchmark::State& state)
{
    if (!Card().ok)
        return state.SkipWithError("no card");
    CEDADatabase db;
    CWndList list(db);
    list.setAttribute(Qt::WA_DontShowOnScreen);
    list.resize(220, 600);
    list.show();
    list.SetRootFolder(Card().dir.path());
    for (auto _ : state) {
        list.ScanDrivingFolder();
        if (list.Model().rowCount() != 8760)
            return state.SkipWithError("wrong count");
    }
}
BENCHMARK(BM_WindowScan)->Unit(benchmark::kMillisecond)->UseRealTime();

std::vector<EDALoadRow> DayRows()
{
    std::vector<EDALoadRow> rows;
    for (const DriveLogEntry& e : ScanDrivingFolder(Card().dir.path()))
        rows.push_back({e.start.wYear == 2024 && e.start.wMonth == 3 && e.start.wDay == 15, e.path});
    return rows;
}

void BM_LoadDay(benchmark::State& state)
{
    if (!Card().ok)
        return state.SkipWithError("no card");
    const std::vector<EDALoadRow> rows = DayRows();
    ViewerSettingsValues settings;
    CEDADatabase db;
    db.SetSettings(&settings);
    for (auto _ : state) {
        RunEDALoad(db, rows, {});
        if (db.result.recordCount != 86400)
            return state.SkipWithError("day not loaded");
    }
}
BENCHMARK(BM_LoadDay)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WindowLoadDay(benchmark::State& state)
{
    if (!Card().ok)
        return state.SkipWithError("no card");
    ViewerSettingsValues settings;
    CEDADatabase db;
    db.SetSettings(&settings);
    CDlgManual window(db, &settings, nullptr);
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    window.List().SetRootFolder(Card().dir.path());
    window.List().ScanDrivingFolder();
    window.List().OnCalendarDay(2024, 3, 15);
    for (auto _ : state) {
        window.RunLoad();
        if (db.result.recordCount != 86400)
            return state.SkipWithError("day not loaded");
    }
}
BENCHMARK(BM_WindowLoadDay)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
