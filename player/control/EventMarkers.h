// The event-start markers of a loaded recording and the texts of the event
// list's rows, as pure functions of the frame records and the settings.
#pragma once

#include "player/core/FrameRecordStore.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace tl {

// The bits of eventBits2 that start a marker, in the order they are tested.
// Other bits (parking mode among them) never do.
inline constexpr std::array<std::uint16_t, 9> kEventMarkerBits{0x4000, 0x0008, 0x0010, 0x0020, 0x0040,
                                                               0x0100, 0x1000, 0x0400, 0x2000};

struct EventMarker {
    int index = -1;             // the record where the bit rose
    std::int64_t timeMs = 0;    // that record's time (seconds x 1000 + milliseconds)
    std::uint16_t events = 0;   // its whole eventBits2 word
    std::uint16_t bit = 0;      // the first listed bit that rose
    std::uint8_t recorderType = 0;
};

// One marker for every pair of successive video records (kind 1) where a
// listed bit is clear in the earlier one and set in the later one; the later
// one may be the last record of the array.
std::vector<EventMarker> FindEventMarkers(RecordSpan records);

// A row's text: the marker time in the DATEFORMAT order (1 month first, 2 day
// first, any other year first) with milliseconds, three blanks and the event
// name in brackets.
QString FormatEventMarkerText(std::int64_t timeMs, int dateFormat, const QString& eventName);

// The time a row's text was made from, read in the same date order; nothing
// when the text does not hold a date and time.
std::optional<std::int64_t> ParseEventMarkerTime(const QString& text, int dateFormat);

// Where choosing a marker plays from: the pre-event time before the marker,
// but not before the recording's start.
std::int64_t EventSeekTarget(std::int64_t markerMs, int preEventSeconds, std::int64_t recordingStartMs);

}  // namespace tl
