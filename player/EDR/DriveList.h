// The drive list's rules as plain values: the driving logs of a card's
// "driving" folder, one entry a file in time order, the days of a month that
// have logs, the logs of one day, and the check LOAD makes of the chosen logs.
// The drive list window shows these and keeps the check marks.
#pragma once

#include "common/SystemTime.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tl {

// One driving log, from its name: SSSSSSSSSS_YYYYMMDD_HHMMSS.drv.
struct DriveLogEntry {
    QString path;
    double sequence = 0;        // the number before the first "_"; 0 without one
    SYSTEMTIME start;           // the date and time after the first "_"
    std::int64_t startSeconds;  // start as local seconds since 1970
    std::int64_t timeKey;       // YYYYMMDDhhmm: the order of the list and the day of a log
};

// The entry of a log at that path (the name is read, the file is not).
DriveLogEntry DriveLogEntryOf(const QString& path);

// The "*.drv" files (any letter case) of the "driving" folder (any letter
// case) under root, oldest first; logs of one minute keep the order the
// folder gives. Empty when there is no such folder. Only the card's own
// files are listed: links (which could lead off the card) are not, nor a
// "driving" folder that is a link.
std::vector<DriveLogEntry> ScanDrivingFolder(const QString& root);
// Sorts entries oldest first (stable).
void SortDriveLogs(std::vector<DriveLogEntry>& entries);

// The texts of a row: "%.0f" of the sequence number and the start as
// "%d.%02d.%02d %02d:%02d".
QString DriveLogNumberText(const DriveLogEntry& entry);
QString DriveLogDateText(const DriveLogEntry& entry);

// Year and month of the oldest entry (the first); nothing for no entries.
struct YearMonth {
    int year = 0;
    int month = 0;
};
std::optional<YearMonth> DriveListFirstMonth(std::span<const DriveLogEntry> entries);

// Byte d - 1 is 0xFF when a log starts on day d of that month, else 0.
std::array<std::uint8_t, 31> DriveLogDayMarks(std::span<const DriveLogEntry> entries, int year, int month);

// Whether each entry starts on that day.
std::vector<bool> DriveLogsOfDay(std::span<const DriveLogEntry> entries, int year, int month, int day);

// What LOAD makes of the chosen logs: only the first and the last checked
// entry in list order count; their starts may lie at most a day apart.
enum class DriveLoadCheck { Ok, NoRows, NothingChecked, SpanTooLong };
inline constexpr std::int64_t kDriveLoadMaxSpan = 86400;
DriveLoadCheck CheckDriveLoad(std::span<const DriveLogEntry> entries, const std::vector<bool>& checked);

}  // namespace tl
