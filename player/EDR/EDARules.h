// The rules of the driving analysis as functions of loaded records: the
// speed of a record, the distance, the derived longitudinal G, the hours a
// drive touches, the thinned route and the one-pass event count. The
// database (EDADatabase.h) runs them in the loader's order.
#pragma once

#include "common/SystemTime.h"
#include "player/EDR/DrvFile.h"
#include "player/EDR/EDAResult.h"
#include "player/EDR/EDRSettings.h"

#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tl {

// The viewer setting SPEEDDISPLAY: non-zero GPS speed, 0 pulse speed.
enum class EDASpeedSource { Pulse, Gps };
inline EDASpeedSource SpeedSourceOf(int speedDisplay)
{
    return speedDisplay != 0 ? EDASpeedSource::Gps : EDASpeedSource::Pulse;
}

// The speed of a record in km/h; a record without GPS fix has no GPS speed (0).
inline int EDARecordSpeed(const DB_DRV_FrameInfo& r, EDASpeedSource source)
{
    if (source == EDASpeedSource::Pulse)
        return r.pulseSpeed();
    return r.gpsFix() != 0 ? r.gpsSpeed() : 0;
}

// Metres of a sum of km/h seconds: sum x 10 / 36, truncated toward zero to
// 32 bits (saturating rather than wrapping for sums beyond them).
std::int32_t EDAMetres(double speedSum);

// Keeps every record's gX as fileGX and puts the longitudinal G derived from
// the change of speed between consecutive seconds into gX (milli-g, 28 per
// km/h per second, held to the 16-bit range). A record whose step from its
// predecessor is not one second takes the value of its successor (the last
// record keeps its own), and the first takes the second's. A single record
// gets 0.
void EDADeriveAccel(std::span<DB_DRV_FrameInfo> records, EDASpeedSource source);
// The same in two steps, so that a load can run the first on each file while
// its records are still in the cache: the forward step keeps gX as fileGX
// and derives the records from `first` on (the one at `first` from its
// predecessor, loaded before), noting the records that follow a gap; the
// finish, after the last file, gives those their successors' values and the
// first record the second's.
void EDADeriveForward(std::span<DB_DRV_FrameInfo> records, std::size_t first, EDASpeedSource source,
                      std::vector<std::uint32_t>& afterGap);
void EDADeriveFinish(std::span<DB_DRV_FrameInfo> records, const std::vector<std::uint32_t>& afterGap);

// The seconds a driving log may hold, local seconds from `from` up to but
// not including `to`. A log holds at most an hour of driving: an hour from
// the start its name gives (SSSSSSSSSS_YYYYMMDD_HHMMSS), taken from the
// beginning of that start's clock hour; a log whose name gives no start
// holds the hour either side of its middle record. A record outside its
// log's hours is impossible (a glitch of the recorder's clock, such as a
// time of 0xFFFFFFFF) and is not loaded, so one such record cannot stretch
// the day over years.
struct EDALogHours {
    std::int64_t from = 0;
    std::int64_t to = 0;
    bool contains(std::int64_t seconds) const { return seconds >= from && seconds < to; }
};
// The start, in local seconds, that a log's name gives: the date and time
// after the first "_" of its title as six fields of digits making a real
// date and time. Nothing for a name that does not give one.
std::optional<std::int64_t> EDALogStartFromName(QStringView path);
// The hours of a log at path whose records hold local times.
EDALogHours EDALogHoursOf(QStringView path, std::span<const DB_DRV_FrameInfo> records);

// Clock hours touched by the records, from the earliest to the latest (so
// records out of order still give a span); at least 1, 24 without records.
int EDAHoursSpanned(std::span<const DB_DRV_FrameInfo> records);
// The same from the earliest and the latest local second.
int EDAHoursSpanned(std::uint32_t earliest, std::uint32_t latest);

// One point of the route sent to the map, in decimal degrees.
struct EDARoutePoint {
    SYSTEMTIME time;
    double latitude = 0;
    double longitude = 0;
};
// About 100 route candidates (every n / 100-th record; only the first when
// there are fewer than 100 records), of which those with a GPS fix of
// exactly 1 and a position with neither value 0.
std::vector<EDARoutePoint> EDAThinRoute(std::span<const DB_DRV_FrameInfo> records);

// The one-pass count over the record pairs: top speed and excesses, moving
// seconds and averages, over-speed, economy-speed and over-RPM runs and
// seconds, sudden starts, accelerations and brakings, idling. Adds to the
// counts of result (which start at zero) and sets its speeds and excesses;
// maxExcess must be set to its start value (-100) by the caller.
void EDACountEvents(std::span<const DB_DRV_FrameInfo> records,
                    const std::array<EDRCheckGroup, kEDRCheckGroups>& thresholds, EDASpeedSource source,
                    EDAResult& result);

}  // namespace tl
