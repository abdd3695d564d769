/*
 * Finds the moments in recordings where chosen event, alarm or signal bits switch on, and turns
 * hits and paths into list texts. RunEventSearch drives it: it merges the job's lists into one
 * time-sorted list, loads an index per recording, then scans each index and hands the hits out in
 * batches. The loaded indexes stay in EventSearchData and serve later searches over the same
 * range. A hit names its recording by position, so paths and loaded must stay in step.
 */
#include "player/export/search/EventSearch.h"

#include "common/FileIo.h"
#include "player/core/FileNameKeys.h"

#include <QDir>
#include <QFile>

namespace tl {

namespace {

// The bits the driving-event mask is tested in; the first that rises makes
// the row (which bit it was does not change the row).
constexpr std::uint16_t kRiseOrder[] = {kEventTurnRight, kEventTurnLeft, kEventAccel,    kEventBrake,
                                        kEventShock,     kEventSpeedOver, kEventSpeedOver2};

// True when a wanted bit is clear in prev and set in cur. With prev 0001, cur 0011 and bits 0011,
// ~prev & cur leaves 0010, a rise; a bit that merely stays set gives none.
bool Rises(unsigned prev, unsigned cur, unsigned bits)
{
    return (~prev & cur & bits) != 0;
}

}  // namespace

// Compares each record with the one before it, so a bit already set in the first record makes no
// hit. One record yields at most one hit, however many bits rise. lastSignal belongs to the caller
// and carries the hold-off from one recording to the next.
void ScanEventRecords(std::span<const CompactFrameRecord> records, int index, std::int64_t fromMs,
                      std::int64_t toMs, const EventCriteria& c, SignalHoldOff& lastSignal,
                      std::vector<EventHit>& out)
{
    const std::uint16_t eventBits = std::uint16_t(c.driving | c.recording);
    for (std::size_t j = 1; j < records.size(); ++j) {
        const CompactFrameRecord& prev = records[j - 1];
        const CompactFrameRecord& cur = records[j];
        const std::int64_t t = RecordTimeMs(cur);
        // Only cur is tested against the range. The record just before the start still serves as
        // prev, so a bit that was on before the range does not count as a rise at its first
        // record.
        if (t < fromMs || t > toMs)
            continue;
        // The event word is the OR of the record's two stored words.
        bool hit = eventBits != 0 && Rises(prev.events, cur.events, eventBits);
        if (!hit)
            hit = c.alarm != 0 && Rises(prev.alarms, cur.alarms, c.alarm & 0x0F);
        // Signals are looked at only when no event or alarm made the hit. The hold-off time is
        // stamped only for the signal that makes the row, and the break leaves the others
        // unstamped.
        if (!hit) {
            for (int s = 0; s < 4; ++s) {
                const unsigned bit = 1u << s;
                // A signal within its hold-off is not even looked at.
                if ((c.signal & bit) && t > lastSignal[std::size_t(s)] + kSignalHoldOffMs &&
                    Rises(prev.signalBits, cur.signalBits, bit)) {
                    lastSignal[std::size_t(s)] = t;
                    hit = true;
                    break;
                }
            }
        }
        // The hit keeps the record's full words, so a row can also name bits the criteria did not
        // ask for.
        if (hit)
            out.push_back(EventHit{t, index, cur.events, cur.alarms, cur.signalBits});
    }
}

// Joins the names of the set bits with commas in table order. For turn left plus the second speed
// bit and recorder type 0, it gives name("TURN"), a comma, then name("SPEEDOVER") with "2" added.
QString EventNamesText(std::uint16_t events, std::uint8_t recorderType,
                       const std::function<QString(const char* key)>& name)
{
    struct Bit {
        std::uint16_t bit;
        const char* key;
        const char* suffix;
    };
    static constexpr Bit kNames[] = {
        {kEventTurnLeft, nullptr, ""},      {kEventTurnRight, "TURNRIGHT", ""}, {kEventAccel, "ACCEL", ""},
        {kEventBrake, "BRAKE", ""},         {kEventShock, "SHOCK", ""},         {kEventPanic, "PANIC", ""},
        {kEventSpeedOver, "SPEEDOVER", ""}, {kEventSpeedOver2, "SPEEDOVER", "2"}, {kEventParkMode, "PARKMODE", ""},
        {kEventContDrv, "CONTDRV", ""},
    };
    QString text;
    for (const Bit& b : kNames) {
        if (!(events & b.bit))
            continue;
        if (!text.isEmpty())
            text += u',';
        // A null key marks the one entry whose name depends on the recorder type.
        const char* key = b.key ? b.key : (recorderType < 3 ? "TURN" : "TURNLEFT");
        text += name(key) + QLatin1String(b.suffix);
    }
    return text;
}

QString BitTitlesText(unsigned bits, const std::array<QString, 4>& titles)
{
    QString text;
    for (std::size_t i = 0; i < 4; ++i) {
        if (!(bits & (1u << i)))
            continue;
        if (!text.isEmpty())
            text += u',';
        text += titles[i];
    }
    return text;
}

// Decides by folder below the card root: media/event/a.avi is Event, media/normal/a.avi is Normal,
// ignoring case. Anything else is FileList.
RecordingKind ClassifyRecording(const QString& path, const QString& cardRoot)
{
    if (cardRoot.isEmpty())
        return RecordingKind::FileList;
    const QString root = QDir::cleanPath(QDir(cardRoot).absolutePath());
    const QString file = QDir::cleanPath(QDir(root).absoluteFilePath(path));
    const QString relative = QDir(root).relativeFilePath(file);
    // A path outside the root comes back with leading "../", or still absolute when it is on
    // another drive.
    if (relative.startsWith(QLatin1String("../")) || QDir::isAbsolutePath(relative))
        return RecordingKind::FileList;
    const QStringList parts = relative.split(u'/');
    // Three parts are the least that hold both folders and a file name.
    if (parts.size() < 3 || parts[0].compare(QLatin1String("media"), Qt::CaseInsensitive) != 0)
        return RecordingKind::FileList;
    if (parts[1].compare(QLatin1String("event"), Qt::CaseInsensitive) == 0)
        return RecordingKind::Event;
    if (parts[1].compare(QLatin1String("normal"), Qt::CaseInsensitive) == 0)
        return RecordingKind::Normal;
    return RecordingKind::FileList;
}

const char* RecordingKindKey(RecordingKind kind)
{
    switch (kind) {
    case RecordingKind::Normal: return "NORMAL";
    case RecordingKind::Event: return "EVENT";
    default: return "FILELIST";
    }
}

QStringList CollectRecordings(const QStringList& normal, const QStringList& event, const QStringList& files)
{
    QStringList paths;
    paths.reserve(normal.size() + event.size() + files.size());
    for (const QStringList* list : {&normal, &event, &files}) {
        for (const QString& p : *list) {
            if (!p.isEmpty())
                paths.append(p);
        }
    }
    // Time order matters to the scan: the signal hold-off runs across recordings and expects later
    // times to follow.
    SortFilesByTime(paths);
    return paths;
}

// Milliseconds and the weekday are left out, so they never force a reload.
bool IsSameDateTime(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
           a.wMinute == b.wMinute && a.wSecond == b.wSecond;
}

void EventSearchData::Clear()
{
    paths.clear();
    loaded.clear();
    rememberedFrom = NoRangeTime();
    rememberedTo = NoRangeTime();
}

// Skips indexes without records; 0 when none has any.
std::uint8_t EventSearchData::FirstRecorderType() const
{
    for (const auto& index : loaded) {
        if (index && index->Count() > 0)
            return index->RecorderType();
    }
    return 0;
}

EventSearchEnd RunEventSearch(const EventSearchJob& job, EventSearchData& data, const std::atomic<bool>& cancel,
                              const EventSearchReport& report, std::size_t batchSize)
{
    data.unreadRecording.clear();
    data.failure.clear();
    if (!IsSameDateTime(job.from, data.rememberedFrom) || !IsSameDateTime(job.to, data.rememberedTo)) {
        data.paths = CollectRecordings(job.normal, job.event, job.files);
        const int count = int(data.paths.size());
        data.loaded.clear();
        data.loaded.reserve(std::size_t(count));
        for (int i = 0; i < count; ++i) {
            if (report.progress)
                report.progress(true, i, count);
            auto index = std::make_unique<CInfoFrameIdx>(job.indexSettings);
            // A recording whose index cannot be loaded gives no rows; one
            // that is no longer there fails the search.
            if (!index->LoadFile(data.paths[i], false, true)) {
                // The error text is taken before Reset, so it does not depend on what Reset
                // leaves.
                const QString why = index->LastLoad().error;
                index->Reset();
                QFile media;
                QString gone;
                if (!OpenRegularFile(media, data.paths[i], &gone)) {
                    data.unreadRecording = data.paths[i];
                    data.failure = QStringLiteral("%1: %2").arg(data.paths[i], gone.isEmpty() ? why : gone);
                    // Forgetting the range keeps a half-filled list from being reused by the next
                    // search.
                    data.rememberedFrom = EventSearchData::NoRangeTime();
                    data.rememberedTo = EventSearchData::NoRangeTime();
                    return EventSearchEnd::Failed;
                }
            }
            // An index that failed to load is stored too; leaving it out would shift later
            // positions away from paths.
            data.loaded.push_back(std::move(index));
            if (cancel.load(std::memory_order_relaxed))
                return EventSearchEnd::Cancelled;
        }
        // The range is remembered only once every recording has been through the loop.
        data.rememberedFrom = job.from;
        data.rememberedTo = job.to;
        if (report.loadingDone)
            report.loadingDone();
    }

    SYSTEMTIME from = job.from, to = job.to;
    from.wMilliseconds = 0;
    to.wMilliseconds = 0;
    const std::int64_t fromMs = SystemTimeToMs(from);
    // The end second counts in full: an end of 10:00:05 takes records up to 10:00:05.999.
    const std::int64_t toMs = SystemTimeToMs(to) + 999;
    SignalHoldOff last{};
    std::vector<EventHit> batch;
    const int count = int(data.loaded.size());
    for (int i = 0; i < count; ++i) {
        if (report.progress)
            report.progress(false, i, count);
        const CInfoFrameIdx& index = *data.loaded[std::size_t(i)];
        const int m = index.IsCompact() ? int(index.Count()) : 0;
        // A rise needs two records; this also keeps CompactRecord(0) from being asked of an empty
        // index.
        if (m < 2)
            continue;
        const std::span<const CompactFrameRecord> records(index.CompactRecord(0), std::size_t(m));
        ScanEventRecords(records, i, fromMs, toMs, job.criteria, last, batch);
        // Checked between recordings, so a batch can exceed batchSize: with 100, hits of 60 and
        // then 70 go out as 130.
        if (batch.size() >= batchSize && report.hits) {
            report.hits(std::move(batch));
            batch = {};
        }
    }
    if (!batch.empty() && report.hits)
        report.hits(std::move(batch));
    return EventSearchEnd::Done;
}

}  // namespace tl
