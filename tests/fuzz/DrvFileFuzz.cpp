// libFuzzer target for the driving-log reader and the analysis behind it:
// the input is one .drv file, loaded twice as the loader would load two logs
// (so the second continues or opens a driver slot), then derived, counted
// and judged with both speed sources.
#include "player/EDR/EDADatabase.h"
#include "player/core/ViewerSettings.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = tl::fuzz::WriteInput(QStringLiteral("0000000001_20240315_090000.drv"), data, size);
    static tl::ViewerSettingsValues settings;
    for (int display : {1, 0}) {
        settings.speedDisplay = display;
        tl::CEDADatabase db;
        db.SetSettings(&settings);
        db.Reset();
        db.currentSlot = 0;
        const bool loaded = db.LoadDrvFile(path) && db.LoadDrvFile(path);
        db.DeriveAccel();
        db.Analyze();
        if (loaded != (db.result.recordCount > 0) || db.result.driverCount > 10)
            __builtin_trap();
        if (!db.records.empty() && !db.FindRecordByTime(db.records.back().time()))
            __builtin_trap();
    }
    return 0;
}
