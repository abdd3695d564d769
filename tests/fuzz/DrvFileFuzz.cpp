// libFuzzer target for the driving-log reader and the analysis behind it:
// the input is one .drv file, loaded twice as the loader would load two logs
// (so the second continues or opens a driver slot), first under a name that
// gives no start (its hours lie around its middle record), then under the
// name of a log of the sample day's first hour (its records outside that
// hour are left out); then derived, counted and judged with both speed
// sources. The settings are made once; each run loads into a fresh database
// from files in memory.
#include "player/EDR/EDADatabase.h"
#include "player/core/ViewerSettings.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <climits>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QTemporaryDir& folder = tl::fuzz::MemoryFolder();
    const QString unnamed = tl::fuzz::WriteInput(QStringLiteral("log.drv"), data, size, folder);
    const QString named = tl::fuzz::WriteInput(QStringLiteral("0000000001_20240315_000000.drv"), data, size, folder);
    static tl::ViewerSettingsValues settings;
    for (int display : {1, 0}) {
        settings.speedDisplay = display;
        tl::CEDADatabase db;
        db.SetSettings(&settings);
        db.Reset();
        db.currentSlot = 0;
        const bool first = db.LoadDrvFile(unnamed);
        const std::size_t firstCount = db.records.size();
        const bool second = db.LoadDrvFile(named);
        // Each log's records lie within its hours: the unnamed one's within
        // an hour either side of its middle, the named one's in its hour.
        std::uint32_t low = UINT32_MAX, high = 0;
        for (std::size_t i = 0; i < db.records.size(); ++i) {
            const std::uint32_t t = db.records[i].time();
            if (i < firstCount) {
                low = std::min(low, t);
                high = std::max(high, t);
            } else if (t < 1710460800u || t >= 1710460800u + 3600u) {
                __builtin_trap();
            }
        }
        if (firstCount > 0 && high - low >= 2 * 3600)
            __builtin_trap();
        db.DeriveAccel();
        db.Analyze();
        if ((first || second) != (db.result.recordCount > 0) || db.result.driverCount > 10)
            __builtin_trap();
        if (!db.records.empty() && !db.FindRecordByTime(db.records.back().time()))
            __builtin_trap();
    }
    return 0;
}
