// The event search's work, without widgets (the search window's worker and
// trkprobe events run the same code): the recordings to search in name-time
// order, their frame indexes loaded in compact form, and the scan for the
// moments at which a chosen bit rises inside the range.
//
// Threads: an EventSearchData belongs to the search window. While a search
// runs, the worker alone touches it (the window takes no input until the
// progress dialog has closed); afterwards the window's thread alone. The
// scan is a pure function over record arrays. The cancel flag is the one
// value both threads touch while a search runs (atomic).
#pragma once

#include "player/core/FrameRecordStore.h"
#include "player/core/InfoFrameIdx.h"
#include "player/core/TimeHelpers.h"

#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace tl {

// The chosen bits. Driving and recording events are bits of the event word,
// alarms of the alarm word (inputs 1-4), signals of the signal byte (1-4).
struct EventCriteria {
    std::uint16_t driving = 0;
    std::uint16_t recording = 0;
    std::uint16_t alarm = 0;
    std::uint8_t signal = 0;

    static constexpr std::uint16_t kAllDriving = kEventTurnLeft | kEventTurnRight | kEventAccel | kEventBrake |
                                                 kEventShock | kEventSpeedOver | kEventSpeedOver2;
    static constexpr std::uint16_t kAllRecording = kEventPanic | kEventParkMode | kEventContDrv;
    static EventCriteria All() { return {kAllDriving, kAllRecording, 0x0F, 0x0F}; }
    bool operator==(const EventCriteria&) const = default;
};

// One moment found: the time of the record (card time, milliseconds since
// 1970), the number of its recording in the loaded set, and the record's
// whole words (not only the bits that rose).
struct EventHit {
    std::int64_t ms = 0;
    int index = 0;
    std::uint16_t events = 0;
    std::uint16_t alarms = 0;
    std::uint8_t signalBits = 0;
    bool operator==(const EventHit&) const = default;
};

// A signal is listed again only when more than this has passed since its
// last row.
inline constexpr std::int64_t kSignalHoldOffMs = 30000;

// The time of each signal's last row; one per search run, carried from one
// recording to the next.
using SignalHoldOff = std::array<std::int64_t, 4>;

// Scans one recording's records (in time order) for rises of the chosen bits
// inside [fromMs, toMs]: at most one hit per record pair, an event before an
// alarm before a signal; a signal only when its hold-off has passed. The
// record's event word is the OR of both stored words (the compact record
// keeps it so). Hits are appended to out.
void ScanEventRecords(std::span<const CompactFrameRecord> records, int index, std::int64_t fromMs,
                      std::int64_t toMs, const EventCriteria& criteria, SignalHoldOff& lastSignal,
                      std::vector<EventHit>& out);

// The names of an event word's bits, in the rows' order, joined by ",". The
// name of a bit is the text of its GUI key given by name (the key itself
// with the identity); bit 0x0008 is TURN below recorder type 3, TURNLEFT
// from 3 up; bit 0x1000 is SPEEDOVER followed by "2".
QString EventNamesText(std::uint16_t events, std::uint8_t recorderType,
                       const std::function<QString(const char* key)>& name);
// The titles of bits 0-3 that are set, joined by ",".
QString BitTitlesText(unsigned bits, const std::array<QString, 4>& titles);

// Where a recording lies: under the card root's media/event or media/normal
// (folder names in any case), or elsewhere (an opened file or backup set).
// The path is taken relative to the root, so a card under a folder that
// happens to be named "media/event" is not misread.
enum class RecordingKind { Normal, Event, FileList };
RecordingKind ClassifyRecording(const QString& path, const QString& cardRoot);
// GUI key of a kind: NORMAL, EVENT, FILELIST.
const char* RecordingKindKey(RecordingKind kind);

// The recordings a search looks at: the non-empty paths of the normal, the
// event and the file list, in that order, then sorted by the time in their
// names (a stable sort: equal times keep their order).
QStringList CollectRecordings(const QStringList& normal, const QStringList& event, const QStringList& files);

// Whether two range ends are the same for the reuse of a load: year, month,
// day, hour, minute and second (milliseconds and weekday ignored).
bool IsSameDateTime(const SYSTEMTIME& a, const SYSTEMTIME& b);

// What a search keeps between runs: the paths looked at, one compact frame
// index per path (same order; empty when its load failed) and the range of
// the last load that ran to its end.
struct EventSearchData {
    QStringList paths;
    std::vector<std::unique_ptr<CInfoFrameIdx>> loaded;
    SYSTEMTIME rememberedFrom = NoRangeTime();
    SYSTEMTIME rememberedTo = NoRangeTime();
    // After a failed run: the recording that could not be read, and why.
    QString unreadRecording;
    QString failure;

    // 1970-01-02 00:00:00: no load remembered.
    static SYSTEMTIME NoRangeTime() { return MakeSystemTime(1970, 1, 2); }
    // Empties the paths and the loaded set and forgets the range.
    void Clear();
    // The recorder-type byte of the first loaded recording (0 when none).
    std::uint8_t FirstRecorderType() const;
};

struct EventSearchJob {
    SYSTEMTIME from{};  // milliseconds not used
    SYSTEMTIME to{};    // the whole second belongs to the range
    EventCriteria criteria;
    // The recording list's three lists, read when a load is needed.
    QStringList normal;
    QStringList event;
    QStringList files;
    FrameIndexSettings indexSettings;  // the navigator's settings, as a copy
};

// What the worker reports, on its own thread.
struct EventSearchReport {
    // Loading or scanning recording i of count.
    std::function<void(bool loading, int i, int count)> progress;
    // The loading phase has ended (the cancel button has no more use).
    std::function<void()> loadingDone;
    // A batch of hits, in order.
    std::function<void(std::vector<EventHit>&& hits)> hits;
};

enum class EventSearchEnd { Done, Cancelled, Failed };

// Runs a search on data: loads again unless the range is the remembered one
// (cancel is read after each load; a cancelled load leaves the remembered
// range as it was), then scans every loaded recording. Hits reach report.hits
// in batches, each handed over once it holds batchSize hits (or at the end).
//
// A recording whose index alone is damaged or missing gives no rows; one
// that is gone (its media data file no longer opens: the card was taken out
// or moved) fails the search before the scan, with data.unreadRecording and
// data.failure set and no range remembered.
EventSearchEnd RunEventSearch(const EventSearchJob& job, EventSearchData& data, const std::atomic<bool>& cancel,
                              const EventSearchReport& report, std::size_t batchSize = 256);

}  // namespace tl
