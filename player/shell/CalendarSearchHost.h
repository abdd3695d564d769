// What the calendar search window asks of the main frame: play a chosen day
// and time, and close the data a folder opening brought in. The main frame
// implements it (through its play-control panel); tests use a fake.
#pragma once

#include "common/SystemTime.h"
#include "player/core/RecordTimeTableReader.h"

#include <cstdint>

namespace tl {

class CalendarSearchHost {
public:
    virtual ~CalendarSearchHost() = default;
    // Moves playback to `time` (wall clock of the recorder). dayTables are
    // the calendar's minute flags of the day, kindMask its kind filter;
    // recordingKey is the sequence number of the recording chosen among
    // several that share the minute, 0 for whichever holds the time.
    virtual void GotoDayTime(const RttDayTable& dayTables, SYSTEMTIME time, std::uint8_t kindMask,
                             std::uint64_t recordingKey) = 0;
    // Closes the data loaded with the opened disk or folder.
    virtual void CloseOpenedData() = 0;
};

}  // namespace tl
