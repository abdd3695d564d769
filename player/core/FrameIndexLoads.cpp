// The record reading of the frame index's loads: the index file (beside the
// recording, or one rebuilt from its media data file) or the media data file
// itself read into records in the form each load keeps (the navigator's, the
// index-or-scan load and its track form, the scan, the event search's
// compact form and the video export's), the zone applied, the records put in
// time order and in place under the feed lock, the identity taken from the
// media headers. The loads' entry points, and the steps after the
// navigator's load, are in InfoFrameIdx.cpp.
#include "player/core/InfoFrameIdx.h"

#include "common/Folders.h"
#include "player/core/IndexFileReader.h"
#include "player/core/MediaWalker.h"
#include "player/core/RebuiltIndexCache.h"
#include "player/core/RecordingLookup.h"
#include "player/core/RecordingPassword.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace tl {

namespace {

constexpr int kLoadAttempts = 3;

QString TextField(const char16_t* field, int capacity)
{
    int n = 0;
    while (n < capacity && field[n] != 0)
        ++n;
    return QString::fromUtf16(field, n);
}

// The media data file of a recording: the path itself or, when it cannot be
// found, the same recording with ".mdd".
QString ResolveMediaPath(const QString& path)
{
    QString found = ExistingFileNoCase(path);
    if (found.isEmpty())
        found = ExistingFileNoCase(ReplaceMediaExtension(path, QStringLiteral(".mdd")));
    return found;
}

// Opens the index file of a recording (its .mdx, the name in any case).
// The name as given is tried first: the usual case costs no look-up.
void OpenIndexBeside(IndexFileReader& reader, const QString& path, bool readWhole)
{
    const QString mdx = ReplaceMediaExtension(path, QStringLiteral(".mdx"));
    reader.Open(mdx, readWhole);
    if (reader.GetState() != IndexFileReader::State::Missing)
        return;
    const QString found = ExistingFileNoCase(mdx);
    if (!found.isEmpty() && found != mdx)
        reader.Open(found, readWhole);
}

template <typename Records, typename Key>
void SortByTime(Records& records, Key key)
{
    using Record = typename Records::value_type;
    const bool sorted = std::is_sorted(records.begin(), records.end(),
                                       [&](const Record& a, const Record& b) { return key(a) < key(b); });
    if (sorted)
        return;
    // Sort keys with positions, then move each record once.
    std::vector<std::pair<std::int64_t, std::uint32_t>> order(records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        order[i] = {key(records[i]), std::uint32_t(i)};
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Records out;
    out.reserve(records.size());
    for (const auto& [k, i] : order)
        out.push_back(records[i]);
    records.swap(out);
}

// The start is the first key frame's time, the end the last video frame's.
void FindStartAndEnd(RecordSpan records, std::int64_t& startMs, std::int64_t& endMs)
{
    for (const FrameIndexRecord& r : records) {
        if (r.info.kind == kFrameVideo && r.info.frameType == 2) {
            startMs = RecordTimeMs(r.info);
            break;
        }
    }
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        if (it->info.kind == kFrameVideo) {
            endMs = RecordTimeMs(it->info);
            break;
        }
    }
}

// A full record made from a raw one without clearing it first.
inline void FillRecord(FrameIndexRecord& slot, const char* raw)
{
    IndexFileReader::Copy(slot.info, raw);
    slot.spare = 0;
    slot.frameNumber = 0;
}

inline FrameIndexRecord FullRecord(const char* raw)
{
    FrameIndexRecord slot;
    FillRecord(slot, raw);
    return slot;
}

}  // namespace

void CInfoFrameIdx::BeginLoad(bool compact)
{
    TakeSettings();
    // The private folder of rebuilt indexes, found (and made) at the first
    // load that may rebuild one: the search makes an index per recording and
    // never rebuilds. Rebuilt indexes are cleaned once when the program
    // starts, never here: a worker's index must not wipe the player's.
    if (!compact && m_tempFolder.isEmpty())
        m_tempFolder = StandardFolder(Folder::Temp);
    // One form at a time: records of the other form go before the load starts.
    std::lock_guard lock(m_feedLock);
    if (m_compact != compact) {
        m_records = {};
        m_streams.Clear();
        m_compactRecords = {};
        m_count = 0;
    }
    m_compact = compact;
}

void CInfoFrameIdx::CommitRecords(FrameRecords&& records, FrameStreams&& streams)
{
    std::lock_guard lock(m_feedLock);
    m_records = std::move(records);
    m_streams = std::move(streams);
    m_count = std::uint32_t(m_records.size());
    m_compactRecords = {};
}

void CInfoFrameIdx::CommitCompact(CompactRecords&& records)
{
    std::lock_guard lock(m_feedLock);
    m_compactRecords = std::move(records);
    m_records = {};
    m_streams.Clear();
    m_count = std::uint32_t(m_compactRecords.size());
}

int CInfoFrameIdx::LookUpZone(std::int64_t ms, ZoneCache& cache) const
{
    // The PC's offset changes only at quarter hours (daylight saving and zone
    // changes happen there), so one lookup serves every record of a quarter.
    constexpr std::int64_t kQuarterMs = 900000;
    const std::int64_t quarter = ms >= 0 ? ms / kQuarterMs : -1 - (-ms - 1) / kQuarterMs;
    cache.fromMs = quarter * kQuarterMs;
    cache.toMs = cache.fromMs + kQuarterMs;
    cache.minutes = m_shell->PcZoneMinutes(ms);
    return cache.minutes;
}

void CInfoFrameIdx::SortRecords()
{
    std::lock_guard lock(m_feedLock);
    SortByTime(m_records, [](const FrameIndexRecord& r) { return RecordTimeMs(r.info); });
    m_streams.Build(RecordSpan(m_records.data(), m_records.size()));
}

void CInfoFrameIdx::TakeStreamHeader(const MediaStreamHeader& header)
{
    m_streamHeader = header;
    m_password = header.password ? std::uint32_t(DecodeRecordingPassword(header.password)) : 0;
    m_vehicleId = TextField(header.vehicleId, 30);
    m_driverId = TextField(header.driverId, 30);
}

bool CInfoFrameIdx::ReadMediaHeaders(const QString& path)
{
    ResetPositions(1);
    m_password = 0;
    m_vehicleId.clear();
    m_driverId.clear();
    const QString media = ResolveMediaPath(path);
    if (media.isEmpty())
        return false;
    const WalkResult headers = ReadMediaFileHeaders(media);
    if (!headers.usable)
        return false;
    TakeStreamHeader(headers.streamHeader);
    return true;
}

FrameIndexLoad CInfoFrameIdx::OpenIndexFile(const QString& path, bool rebuild, IndexFileReader& reader,
                                            bool readWhole)
{
    return OpenIndexFile(path, rebuild, reader, m_tempIndexPath, readWhole);
}

FrameIndexLoad CInfoFrameIdx::OpenIndexFile(const QString& path, bool rebuild, IndexFileReader& reader,
                                            QString& tempIndexPath, bool readWhole) const
{
    tempIndexPath.clear();
    OpenIndexBeside(reader, path, readWhole);
    if (!rebuild || (reader.GetState() != IndexFileReader::State::Missing && reader.GetState() != IndexFileReader::State::Empty))
        return reader.Usable() ? FrameIndexLoad::Done() : FrameIndexLoad::Failed(reader.Problem());
    const QString media = ResolveMediaPath(path);
    if (media.isEmpty())
        return FrameIndexLoad::Failed(QStringLiteral("neither an index nor a media data file"));
    // Without an index file: one rebuilt from the media data file. When it
    // cannot be kept (a full private folder) its records serve from memory.
    const RebuiltIndexCache cache(m_tempFolder, std::size_t(kMaxRecords));
    RebuiltIndexCache::Entry entry = cache.Obtain(media, [this](const QString& text) { m_shell->WriteLog(text); });
    if (entry.bytes.isEmpty())
        return FrameIndexLoad::Failed(entry.error);
    tempIndexPath = entry.path;
    reader.UseBytes(std::move(entry.bytes));
    return reader.Usable() ? FrameIndexLoad::Done() : FrameIndexLoad::Failed(reader.Problem());
}

CInfoFrameIdx::IndexRecords CInfoFrameIdx::ReadIndexRecords(const QString& path, const ProgressReport& report) const
{
    IndexRecords out;
    // The index beside the media data file, else a rebuilt one of ours.
    IndexFileReader reader;
    if (FrameIndexLoad opened = OpenIndexFile(path, true, reader, out.tempIndexPath); !opened) {
        out.load = std::move(opened);
        return out;
    }
    const qint64 n = reader.RecordCount();
    out.recorderType = reader.FirstRecorderType();

    // Channel 0 only, in one pass: zone, frame numbers, calibration, events,
    // the order check and the stream positions.
    const bool calibrate = m_settings.smartCalibration;
    ZoneCache zoneCache{m_settings.displayTimeInPcZone};
    // Room for every record, filled in place; the slots are not cleared first.
    FrameRecords& records = out.records;
    records = FrameRecords(static_cast<std::size_t>(n));
    std::size_t kept = 0;
    FrameStreams& streams = out.streams;
    std::uint32_t videoFrames = 0;
    MediaFrameInfo previousVideo{};
    MediaFrameInfo previousSensor{};
    bool seenVideo = false;
    bool seenSensor = false;
    qint64 seen = 0;
    int reported = -1;
    const bool complete = reader.ForEach([&](const char* raw) {
        if (report && (++seen & 0xFFF) == 0) {
            const int percent = int(seen * 100 / n);
            if (percent != reported)
                report(reported = percent);
        }
        if (IndexFileReader::RawChannel(raw) != 0)
            return;
        FrameIndexRecord& slot = records[kept];
        IndexFileReader::Copy(slot.info, raw);
        slot.spare = 0;
        slot.frameNumber = 0;
        MediaFrameInfo& info = slot.info;
        ApplyZone(info, zoneCache);
        if (info.kind == kFrameVideo)
            slot.frameNumber = ++videoFrames;
        if (calibrate && (info.kind == kFrameVideo || info.kind == kFrameSensor)) {
            MediaFrameInfo stored;
            IndexFileReader::Copy(stored, raw);
            MediaFrameInfo& previous = info.kind == kFrameVideo ? previousVideo : previousSensor;
            bool& seenKind = info.kind == kFrameVideo ? seenVideo : seenSensor;
            if (!seenKind) {
                info.gX = 0;
                info.gY = 0;
                info.gZ = 1000;
            } else {
                info.gX = std::int16_t(stored.gX - previous.gX);
                info.gY = std::int16_t(stored.gY - previous.gY);
                info.gZ = std::int16_t(stored.gZ - previous.gZ + 1000);
            }
            previous = stored;
            seenKind = true;
        }
        info.eventBits |= info.eventBits2;
        streams.Add(std::uint32_t(kept), info);
        ++kept;
    });
    if (!complete) {
        out.load = FrameIndexLoad::Failed(QStringLiteral("the index file could not be read whole"));
        return out;
    }
    records.resize(kept);  // smaller: nothing moves
    out.videoFrames = videoFrames;
    // Records out of time order are put in order here, off the owner's thread.
    if (!streams.Sorted()) {
        SortByTime(records, [](const FrameIndexRecord& r) { return RecordTimeMs(r.info); });
        streams.Build(RecordSpan(records.data(), records.size()));
    }
    if (report)
        report(100);
    out.load = FrameIndexLoad::Done();
    return out;
}

FrameIndexLoad CInfoFrameIdx::CommitIndexRecords(const QString& path, IndexRecords&& read)
{
    m_startMs = 0;
    m_endMs = 0;
    m_tempIndexPath = read.tempIndexPath;
    if (!read.load)
        return std::move(read.load);
    m_recorderType = read.recorderType;
    const bool empty = read.records.empty();
    CommitRecords(std::move(read.records), std::move(read.streams));
    ReadMediaHeaders(path);
    m_videoFrameCount[0] = read.videoFrames;
    m_mediaPath = path;
    if (empty)
        return FrameIndexLoad::Failed(QStringLiteral("the index holds no record of channel 0"));

    FindStartAndEnd(Span(), m_startMs, m_endMs);
    m_sensorAligned = false;
    if (const int sensor = m_streams.Sensor().first; sensor >= 0) {
        const std::int64_t gap = RecordMs(m_records[std::size_t(sensor)].info) - m_startMs;
        m_sensorAligned = gap >= -1500 && gap <= 1500;
    }
    m_endTimeMs = m_endMs;
    m_canonicalPath = Canonical(m_mediaPath);

    IndexChannelFrames(1);
    if (m_media.IsOpen()) {
        m_shell->WriteLog(QStringLiteral("MDT DATA IS NOT CLOSED"));
        m_media.Close();
    }
    OpenMedia(m_mediaPath, true);
    if (!m_media.IsOpen())
        m_shell->WriteLog(QStringLiteral("MDT DATA IS NOT CLOSED"));
    return FrameIndexLoad::Done();
}

FrameIndexLoad CInfoFrameIdx::LoadIndexOrScan(const QString& path)
{
    BeginLoad(false);
    for (int attempt = 0; attempt < kLoadAttempts; ++attempt) {
        m_startMs = 0;
        m_endMs = 0;
        IndexFileReader reader;
        // The track form walks the many small indexes of a span: each is
        // read whole, in one read into the thread's kept buffer.
        OpenIndexFile(path, false, reader, m_trackOnly);
        if (reader.GetState() != IndexFileReader::State::Ok || reader.Magic() != kIndexFileMagic
            || reader.RecordCount() > kMaxRecords)
            return ScanRecords(path);
        const qint64 n = reader.RecordCount();
        if (n == 0)
            return FrameIndexLoad::Failed(reader.Problem());
        FrameRecords records;
        FrameStreams streams;
        records.reserve(std::size_t(n));
        bool ordered = false;
        ZoneCache zoneCache{m_settings.displayTimeInPcZone};
        // The track form: the latest time seen so far and the records seen.
        const bool trackOnly = m_trackOnly;
        std::int64_t latest = -1;
        qint64 seen = 0;
        const bool complete = reader.ForEach([&](const char* raw) {
            if (trackOnly) {
                ++seen;
                const std::uint8_t kind = IndexFileReader::RawKind(raw);
                if (kind != kFrameSensor) {
                    ordered = ordered || IndexFileReader::RawOrderFlag(raw) != 0;
                    const std::int64_t ms = IndexFileReader::RawTimeMs(raw);
                    const std::int64_t time = std::uint32_t(
                        std::int64_t(IndexFileReader::RawTime(raw))
                        + std::int64_t(ZoneMinutes(ms, IndexFileReader::RawZoneMinutes(raw), zoneCache)) * 60);
                    const bool later = time > latest;
                    latest = std::max(latest, time);
                    if (!later && seen != n)
                        return;
                }
            }
            // Made in its place in the array (room for every record is
            // reserved): the record is copied once.
            FrameIndexRecord& slot = records.emplace_back();
            FillRecord(slot, raw);
            slot.info.eventBits |= slot.info.eventBits2;
            ApplyZone(slot.info, zoneCache);
            ordered = ordered || slot.info.orderFlag != 0;
            latest = std::max<std::int64_t>(latest, slot.info.time);
            streams.Add(std::uint32_t(records.size() - 1), slot.info);
        });
        if (!complete)
            continue;  // read again from the start
        CommitRecords(std::move(records), std::move(streams));
        if (ordered)
            SortRecords();
        FindStartAndEnd(Span(), m_startMs, m_endMs);
        m_mediaPath = path;
        // Only the full forms are compared by canonical path (HoldsTime).
        m_canonicalPath = trackOnly ? QString() : Canonical(path);
        return FrameIndexLoad::Done();
    }
    return FrameIndexLoad::Failed(QStringLiteral("the index file could not be read whole in %1 attempts").arg(kLoadAttempts));
}

FrameIndexLoad CInfoFrameIdx::ScanRecords(const QString& path)
{
    ResetPositions(1);
    WalkOptions options;
    options.followSegments = false;
    options.maxRecords = std::size_t(kMaxRecords);
    const WalkResult walk = WalkMediaFile(path, options);
    if (!walk.usable)
        return FrameIndexLoad::Failed(walk.error);
    const MediaStreamHeader& header = walk.streamHeader;
    TakeStreamHeader(header);
    if (walk.records.empty())
        return FrameIndexLoad::Failed(QStringLiteral("the media data file holds no frame record"));

    FrameRecords records;
    FrameStreams streams;
    records.reserve(walk.records.size());
    bool ordered = false;
    int highestChannel = -1;
    std::vector<std::uint32_t> frames;
    ZoneCache zoneCache{m_settings.displayTimeInPcZone};
    for (const WalkedRecord& walked : walk.records) {
        ordered = ordered || walked.info.orderFlag != 0;
        if (walked.info.channel > 1)
            continue;
        FrameIndexRecord slot{};
        slot.info = walked.info;
        slot.info.eventBits |= slot.info.eventBits2;
        ApplyZone(slot.info, zoneCache);
        highestChannel = std::max<int>(highestChannel, slot.info.channel);
        if (slot.info.kind == kFrameVideo) {
            if (frames.size() <= slot.info.channel)
                frames.resize(std::size_t(slot.info.channel) + 1, 0);
            slot.frameNumber = ++frames[slot.info.channel];
        }
        streams.Add(std::uint32_t(records.size()), slot.info);
        records.push_back(slot);
    }
    // The per-channel state covers every channel kept, whatever the header says.
    ResetPositions(std::max<std::uint32_t>(header.channelCount, std::uint32_t(highestChannel + 1)));
    for (std::size_t c = 0; c < frames.size() && c < m_videoFrameCount.size(); ++c)
        m_videoFrameCount[c] = frames[c];
    m_mediaPath = path;
    if (records.empty())
        return FrameIndexLoad::Failed(QStringLiteral("the media data file holds no record of channels 0 and 1"));
    CommitRecords(std::move(records), std::move(streams));
    if (ordered)
        SortRecords();
    m_startMs = RecordMs(m_records.front().info);
    m_endMs = RecordMs(m_records.back().info);
    m_canonicalPath = Canonical(path);
    return FrameIndexLoad::Done();
}

FrameIndexLoad CInfoFrameIdx::LoadCompactRecords(const QString& path)
{
    BeginLoad(true);
    m_startMs = 0;
    m_endMs = 0;
    // The search loads a day's recordings one after another: each index is
    // read whole in one go into the thread's kept buffer, and only the video
    // records of channel 0 are taken from it.
    IndexFileReader reader;
    if (FrameIndexLoad opened = OpenIndexFile(path, false, reader, true); !opened)
        return opened;
    auto taken = [](const char* raw) {
        return IndexFileReader::RawChannel(raw) == 0 && IndexFileReader::RawKind(raw) == kFrameVideo;
    };
    // The loaded set keeps only the video records of channel 0 (a fifth of
    // the records or less beside sound and sensors): room for exactly those
    // when the file is in memory (counted first), else for every record.
    std::size_t room = std::size_t(reader.RecordCount());
    if (reader.InMemory()) {
        room = 0;
        reader.ForEach([&](const char* raw) { room += taken(raw) ? 1 : 0; });
    }
    CompactRecords compact;
    compact.reserve(room);
    ZoneCache zoneCache{m_settings.displayTimeInPcZone};
    const bool complete = reader.ForEach([&](const char* raw) {
        if (!taken(raw))
            return;
        const int zone = ZoneMinutes(IndexFileReader::RawTimeMs(raw), IndexFileReader::RawZoneMinutes(raw), zoneCache);
        compact.push_back(IndexFileReader::Compact(raw, zone));
    });
    if (!complete)
        return FrameIndexLoad::Failed(QStringLiteral("the index file could not be read whole"));
    if (compact.empty())
        return FrameIndexLoad::Failed(QStringLiteral("the index holds no video record of channel 0"));
    if (compact.size() < compact.capacity() / 2) {
        CompactRecords kept;
        kept.resize(compact.size());  // not cleared (LargeBlockAllocator)
        std::memcpy(kept.data(), compact.data(), compact.size() * sizeof(CompactFrameRecord));
        compact.swap(kept);
    }
    SortByTime(compact, [](const CompactFrameRecord& c) { return RecordTimeMs(c); });
    CommitCompact(std::move(compact));
    m_recorderType = reader.FirstRecorderType();
    m_startMs = RecordTimeMs(m_compactRecords.front());
    m_endMs = RecordTimeMs(m_compactRecords.back());
    m_mediaPath = path;
    // Only the full forms are compared by canonical path (HoldsTime).
    m_canonicalPath.clear();
    return FrameIndexLoad::Done();
}

FrameIndexLoad CInfoFrameIdx::OpenIndexRecords(const QString& path, int videoChannel)
{
    BeginLoad(false);
    m_startMs = 0;
    m_endMs = 0;
    IndexFileReader reader;
    if (FrameIndexLoad opened = OpenIndexFile(path, true, reader); !opened)
        return opened;
    if (m_tempIndexPath.isEmpty())
        m_tempIndexPath = ReplaceMediaExtension(path, QStringLiteral(".mdx"));
    FrameRecords records;
    FrameStreams streams;
    records.reserve(std::size_t(reader.RecordCount()));
    ZoneCache zoneCache{m_settings.displayTimeInPcZone};
    bool firstVideo = true;
    int highestChannel = 0;
    const bool complete = reader.ForEach([&](const char* raw) {
        const std::uint8_t kind = IndexFileReader::RawKind(raw);
        if (kind != kFrameVideo && kind != kFrameAudio)
            return;
        if (videoChannel >= 0 && (kind != kFrameVideo || IndexFileReader::RawChannel(raw) != videoChannel))
            return;
        FrameIndexRecord slot = FullRecord(raw);
        MediaFrameInfo& info = slot.info;
        highestChannel = std::max<int>(highestChannel, info.channel);
        info.eventBits |= info.eventBits2;
        ApplyZone(info, zoneCache);
        if (kind == kFrameVideo) {
            if (firstVideo)
                m_startMs = RecordMs(info);
            firstVideo = false;
            m_endMs = RecordMs(info);
        }
        streams.Add(std::uint32_t(records.size()), info);
        records.push_back(slot);
    });
    if (!complete)
        return FrameIndexLoad::Failed(QStringLiteral("the index file could not be read whole"));
    if (records.empty())
        return FrameIndexLoad::Failed(videoChannel >= 0
                                          ? QStringLiteral("the index holds no video record of channel %1").arg(videoChannel)
                                          : QStringLiteral("the index holds no video or audio record"));
    CommitRecords(std::move(records), std::move(streams));
    const bool headers = ReadMediaHeaders(path);
    // Every channel the export may ask for has its positions and buffers:
    // those the stream header names and those the records use.
    ResetPositions(std::max<std::uint32_t>(headers ? m_streamHeader.channelCount : 1u,
                                           std::uint32_t(highestChannel) + 1));
    m_mediaPath = path;
    m_canonicalPath = Canonical(path);
    m_media.Close();
    OpenMedia(path, true);
    return FrameIndexLoad::Done();
}

}  // namespace tl
