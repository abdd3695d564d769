// The driving database: the records of the driving logs the user loaded,
// the drivers found in them, the thresholds in use and the analysis result.
//
// Threads: one instance, owned by the main frame. The loader thread fills it
// (Reset, LoadDrvFile for each log, DeriveAccel, Analyze) while the modal
// loading dialog keeps the user away from the analysis windows; afterwards
// the user-interface thread reads it and writes the chosen second. No lock:
// the two never use it at the same time.
#pragma once

#include "common/SystemTime.h"
#include "player/EDR/DrvFile.h"
#include "player/EDR/EDAResult.h"
#include "player/EDR/EDRSettings.h"

#include <QString>

#include <array>
#include <climits>
#include <cstdint>
#include <vector>

class QObject;

namespace tl {

class RouteSink;
struct ViewerSettingsValues;

class CEDADatabase {
public:
    CEDADatabase();

    // The viewer settings read at each use (SPEEDDISPLAY, the check groups,
    // the judgement); without them the defaults are used.
    void SetSettings(const ViewerSettingsValues* settings) { m_settings = settings; }
    // The main frame, told by WM_USER_EDA_ANALYZED after a reset and after
    // each count; the analysis map view's route. Either may be absent.
    void SetMainFrame(QObject* frame) { m_mainFrame = frame; }
    void SetRouteSink(RouteSink* sink) { m_routeSink = sink; }

    // Takes the records and the analysis of a database loaded elsewhere (the
    // loader's), keeping its own settings, frame and route; the route of the
    // taken drive then goes to the map. The other is left empty.
    void TakeLoad(CEDADatabase&& other);

    // Empties the database for a new load (currentSlot stays: the loader sets it).
    void Reset();
    // Reads one driving log and appends its records (local time, current
    // group, the longitudinal G derived from the second before each); a
    // record outside the log's hours (EDALogHoursOf) is impossible and is
    // left out. False, with nothing changed and the reason in lastError(),
    // when the file cannot be opened or read whole or holds no whole record
    // within its hours.
    bool LoadDrvFile(const QString& path);
    QString lastError() const { return m_lastError; }
    // After the last file: the result's driver slots and distance, and the
    // derived longitudinal G completed (the records after gaps, the first).
    void DeriveAccel();
    // The first record whose local time is that second; null when none.
    const DB_DRV_FrameInfo* FindRecordByTime(std::int64_t seconds) const;
    // Period and hours, the route to the map, the event count and the judgement.
    void Analyze();
    void SendRouteToMap();
    void CountEvents();

    int analyzed = 0;       // 1 once an event count has finished
    int hoursSpanned = 24;  // clock hours the loaded records touch
    SYSTEMTIME selectedTime;           // the second chosen on the day graph
    std::int64_t selectedOffset = 0;  // seconds from the first record's clock hour to it
    std::array<std::uint8_t, kDrvHeaderCopySize> header{};  // bytes 36-178 of the last log loaded
    DrvRecords records;
    std::array<EDADriverSlot, kEDAMaxSlots> driverSlots{};
    int currentSlot = 0;
    std::array<EDRCheckGroup, kEDRCheckGroups> thresholds{};
    EDAResult result;
    std::uint8_t currentGroup = 0;

private:
    const EDRSettings& settings() const;
    int speedDisplay() const;
    void notifyAnalyzed() const;

    // Gathered while the files load, each while its records are fresh in
    // the cache: the records that follow a gap (for the finish of the
    // derived G), the sum of all speeds, the earliest and latest seconds.
    std::vector<std::uint32_t> m_afterGap;
    double m_speedSum = 0;
    std::uint32_t m_earliest = UINT32_MAX;
    std::uint32_t m_latest = 0;

    const ViewerSettingsValues* m_settings = nullptr;
    QObject* m_mainFrame = nullptr;
    RouteSink* m_routeSink = nullptr;
    QString m_lastError;
};

// The records of a day, one a second: the room the record array takes at
// the first file of a load.
inline constexpr std::size_t kEDADayRecords = 86400;

// "NOTUSEDID": slot 0 before the first driver.
inline constexpr char16_t kEDANotUsedId[] = u"NOTUSEDID";

}  // namespace tl
