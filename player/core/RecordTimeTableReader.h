// Reading the record-time tables of a card: one hour file's minute flags and
// spans, a whole day's table for the calendar, and the spans that hold a time.
#pragma once

#include "player/core/RecordTimeTable.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tl {

using RttLog = std::function<void(const QString&)>;

// The most spans of one hour file that are considered; an hour holds far fewer.
inline constexpr std::size_t kRttMaxSpans = 4096;

// Camera x hour x minute flags of one day.
struct RttDayTable {
    std::uint8_t flags[kRttMaxCameraRows][24][60];
};

// One hour file as read: the rows (the OR of both sections in the two-section
// form), the number of rows the file declares, and its spans.
struct RttHourData {
    int rowCount = 0;
    bool twoSections = false;
    std::array<std::array<std::uint8_t, 60>, kRttMaxCameraRows> rows{};
    std::vector<RttSpan> spans;
};

// root/media/YYYYMMDD/YYYYMMDD_HH.rtt (folder and file looked up without regard to case).
QString RttHourFilePath(const QString& root, int year, int month, int day, int hour);

// Reads one hour file in either layout; empty when it is missing, empty or
// malformed (logged as the recorder's tools do).
std::optional<RttHourData> ReadRttHourFile(const QString& path, const RttLog& log = {});

// How many spans cover each minute of the hour, by the recorder's rules: a span
// starting in the minute where another one ended (not after its start second)
// starts counting at the next minute; spans under 60 seconds, spans with a
// zero year and spans into the next hour count nothing.
std::array<int, 60> CountSpanMinutes(const RttHourData& data, const RttLog& log = {});

// The rows as the day table stores them: a minute with flags that more than
// one span covers becomes 255.
std::array<std::array<std::uint8_t, 60>, kRttMaxCameraRows> MarkSharedMinutes(const RttHourData& data,
                                                                               const std::array<int, 60>& counts);

// Fills the day table from every hour file of the day; minutes with flags that
// more than one span covers become 255.
void ReadRttDay(const QString& root, int year, int month, int day, RttDayTable& table, const RttLog& log = {});

// The spans of the hour file of timeMs that contain its second (start <= t <=
// end), at most capacity of them, in file order. Returns their number; 0 when
// the file does not open.
int LoadHourTable(const QString& root, std::int64_t timeMs, RttSpan* out, int capacity = 10);

}  // namespace tl
