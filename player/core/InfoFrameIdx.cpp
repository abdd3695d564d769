/*
 * Loads the frame records of one recording from its index file, a rebuilt index or the media data
 * file, then answers seeks, searches and data reads over them. A load starts with BeginLoad,
 * gathers records in local arrays, commits them under m_feedLock and ends in Finish, which keeps
 * the outcome. One record form is held at a time, full or compact, and m_compact turns away calls
 * that need the other. Positions are indexes into the record array, and the audio ones are shared
 * with the audio feeder, hence the lock. Zone look-ups, prompts and logging go through the shell.
 */
#include "InfoFrameIdx.h"

#include "common/FileIo.h"
#include "common/Folders.h"
#include "common/LangText.h"
#include "player/core/IndexFileReader.h"
#include "player/core/Log.h"
#include "player/core/MediaWalker.h"
#include "player/core/RebuiltIndexCache.h"
#include "player/core/RecordingLookup.h"
#include "player/core/RecordingPassword.h"
#include "player/core/TimeHelpers.h"
#include "player/core/ViewerSettings.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <limits>

namespace tl {

namespace {

// How many times LoadIndexOrScan opens and reads an index whose records do not come out whole, for
// example because the file shrank meanwhile.
constexpr int kLoadAttempts = 3;

// The quiet shell of a worker's index: the settings it was given, nothing else.
class SnapshotShell : public FrameIndexShell {
public:
    explicit SnapshotShell(FrameIndexSettings settings) : m_settings(std::move(settings)) {}
    bool DisplayTimeInPcZone() const override { return m_settings.displayTimeInPcZone; }
    bool SmartCalibration() const override { return m_settings.smartCalibration; }
    int AudioChannel() const override { return m_settings.audioChannel; }
    QStringList ActiveRecordingList() const override { return m_settings.recordingList; }

private:
    FrameIndexSettings m_settings;
};

// A field filled to its last unit has no terminator, so the scan also stops at capacity and reads
// nothing past it.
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
    // Empty and TooBig count as found; only a file that could not be opened or read leads to the
    // look-up in another case.
    if (reader.GetState() != IndexFileReader::State::Missing)
        return;
    const QString found = ExistingFileNoCase(mdx);
    // The same name would only repeat the attempt that has just failed.
    if (!found.isEmpty() && found != mdx)
        reader.Open(found, readWhole);
}

// Orders records by key and leaves those with equal keys in their former order. Keys 5, 3, 5
// become the pairs (3,1), (5,0), (5,2), so the records come out as 1, 0, 2. Positions are held in
// 32 bits to keep the sorted pairs small.
template <typename Records, typename Key>
void SortByTime(Records& records, Key key)
{
    using Record = typename Records::value_type;
    // One pass settles the usual case of ordered records without a second array.
    const bool sorted = std::is_sorted(records.begin(), records.end(),
                                       [&](const Record& a, const Record& b) { return key(a) < key(b); });
    if (sorted)
        return;
    // Sort keys with positions, then move each record once.
    std::vector<std::pair<std::int64_t, std::uint32_t>> order(records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        order[i] = {key(records[i]), std::uint32_t(i)};
    // The sort has to be stable: records of the same time, such as sound and video of one
    // millisecond, keep their file order.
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
    // Looks at all channels held. An output is left alone when no record qualifies, so the callers
    // set both to 0 first.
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
    // Slots may hold uncleared memory, so the two fields behind the copied bytes are written for
    // each record.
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

FrameIndexSettings FrameIndexSettings::From(const ViewerSettingsValues& values, const QStringList& recordingList)
{
    FrameIndexSettings s;
    // Only the value 1 switches the option on; other numbers count as off.
    s.displayTimeInPcZone = values.displayTime == 1;
    s.smartCalibration = values.smartCalibration == 1;
    s.audioChannel = values.audioChannel;
    s.recordingList = recordingList;
    return s;
}

// Runs the work on the calling thread between showing and hiding the progress window, with an
// empty report. A shell that hands the work to another thread has to wait for its end before it
// returns, because LoadFile's work writes into a local variable there.
void FrameIndexShell::RunLoad(const QString& caption, const std::function<void(const ProgressReport&)>& work)
{
    ShowLoadingProgress(true, caption);
    work(ProgressReport());
    ShowLoadingProgress(false, QString());
}

int FrameIndexShell::PcZoneMinutes(std::int64_t wallMs) const
{
    // The offset is asked for the moment in question, as it can differ between summer and winter.
    return GetTimeZoneOffset(MsToSystemTime(wallMs));
}

FrameIndexSettings FrameIndexShell::Settings() const
{
    FrameIndexSettings s;
    s.displayTimeInPcZone = DisplayTimeInPcZone();
    s.smartCalibration = SmartCalibration();
    s.audioChannel = AudioChannel();
    s.recordingList = ActiveRecordingList();
    return s;
}

void FrameIndexShell::WriteLog(const QString& text)
{
    // Passed as an argument and not as the format, so a percent sign in a path or message is
    // printed as it stands.
    TL_WRITE_LOG("%s", qUtf8Printable(text));
}

// ---------------------------------------------------------------------------
// Construction and state

CInfoFrameIdx::CInfoFrameIdx(FrameIndexShell* shell)
{
    // A missing shell is replaced by an owned one with default settings, so the other methods can
    // use m_shell without testing it.
    if (!shell) {
        m_ownShell = std::make_unique<SnapshotShell>(FrameIndexSettings{});
        shell = m_ownShell.get();
    }
    m_shell = shell;
    TakeSettings();
    // One channel gives slot 0 of the position arrays, which SeekToTime writes without a check of
    // its own.
    ResetPositions(1);
}

CInfoFrameIdx::CInfoFrameIdx(const FrameIndexSettings& settings)
    : m_ownShell(std::make_unique<SnapshotShell>(settings))
{
    // Has to come before TakeSettings, which asks through m_shell.
    m_shell = m_ownShell.get();
    TakeSettings();
    ResetPositions(1);
}

CInfoFrameIdx::~CInfoFrameIdx()
{
    Reset();
}

// Takes one snapshot of the shell's settings, so a load works with the same values from start to
// end and ReadIndexRecords need not ask for them again. The audio channel is kept apart as an
// atomic value because GetNextAudioFrame reads it on the feeder's side.
void CInfoFrameIdx::TakeSettings()
{
    m_settings = m_shell->Settings();
    m_audioChannel = m_settings.audioChannel;
}

// Copies the loaded records, positions and header data, but not the shell, the private folder or
// the open media data file: this index keeps its own shell and ends with no file open. Only this
// object's lock is taken, so other has to stay unchanged while the copy runs.
void CInfoFrameIdx::CopyFrom(const CInfoFrameIdx& other)
{
    if (this == &other)
        return;
    m_media.Close();
    std::lock_guard lock(m_feedLock);
    m_settings = other.m_settings;
    m_audioChannel = other.m_audioChannel.load();
    m_lastLoad = other.m_lastLoad;
    m_streamHeader = other.m_streamHeader;
    m_startMs = other.m_startMs;
    m_endMs = other.m_endMs;
    m_endTimeMs = other.m_endTimeMs;
    m_sensorAligned = other.m_sensorAligned;
    m_compact = other.m_compact;
    m_recorderType = other.m_recorderType;
    m_records = other.m_records;
    m_streams = other.m_streams;
    m_compactRecords = other.m_compactRecords;
    m_count = other.m_count;
    m_channelCount = other.m_channelCount;
    m_password = other.m_password;
    m_vehicleId = other.m_vehicleId;
    m_driverId = other.m_driverId;
    m_videoPos = other.m_videoPos;
    m_audioPos = other.m_audioPos;
    m_sensorPos = other.m_sensorPos;
    m_externalPos = other.m_externalPos;
    m_videoFrameCount = other.m_videoFrameCount;
    m_mediaPath = other.m_mediaPath;
    m_canonicalPath = other.m_canonicalPath;
    m_tempIndexPath = other.m_tempIndexPath;
    // The data buffers are not copied; each channel starts with an empty one that the next read
    // fills.
    m_frameBuffers.assign(m_channelCount, {});
    m_audioBuffers.assign(m_channelCount, {});
    m_externalBuffer = {};
}

// Gives each channel fresh positions, frame counts and data buffers. It takes m_feedLock itself,
// so callers must have let go of it, and pointers from earlier ReadFrameData or ReadAudioData
// calls are no longer valid afterwards.
void CInfoFrameIdx::ResetPositions(std::uint32_t channels)
{
    std::lock_guard lock(m_feedLock);
    // At least one channel, so that index 0 is valid even when a header names no channels.
    m_channelCount = std::max<std::uint32_t>(channels, 1);
    m_videoPos.assign(m_channelCount, -1);
    m_audioPos.assign(m_channelCount, -1);
    m_videoFrameCount.assign(m_channelCount, 0);
    m_frameBuffers.clear();
    m_audioBuffers.clear();
    m_frameBuffers.resize(m_channelCount);
    m_audioBuffers.resize(m_channelCount);
    m_sensorPos = -1;
    m_externalPos = -1;
}

int CInfoFrameIdx::Reset()
{
    m_media.Close();
    m_mediaPath.clear();
    m_canonicalPath.clear();
    m_vehicleId.clear();
    m_driverId.clear();
    m_startMs = 0;
    m_endMs = 0;
    m_endTimeMs = 0;
    m_sensorAligned = false;
    m_password = 0;
    m_streamHeader = {};
    m_recorderType = 0;
    {
        // The scope ends the lock here, because ResetPositions takes it again below.
        std::lock_guard lock(m_feedLock);
        m_count = 0;
        m_records = {};
        m_streams.Clear();
        m_compactRecords = {};
        m_externalBuffer = {};
    }
    ResetPositions(1);
    return 1;
}

// Null while the compact form is loaded and for an index out of range. The pointer goes into the
// record array and is lost when the next load or Reset replaces it.
const FrameIndexRecord* CInfoFrameIdx::Record(int index) const
{
    return !m_compact && ValidIndex(index) ? &m_records[std::size_t(index)] : nullptr;
}

FrameIndexRecord* CInfoFrameIdx::Record(int index)
{
    return !m_compact && ValidIndex(index) ? &m_records[std::size_t(index)] : nullptr;
}

const CompactFrameRecord* CInfoFrameIdx::CompactRecord(int index) const
{
    return m_compact && ValidIndex(index) ? &m_compactRecords[std::size_t(index)] : nullptr;
}

std::uint32_t CInfoFrameIdx::VideoFrameCount(int channel) const
{
    return ValidChannel(channel) ? m_videoFrameCount[std::size_t(channel)] : 0;
}

int CInfoFrameIdx::VideoPos(int channel) const
{
    return ValidChannel(channel) ? m_videoPos[std::size_t(channel)] : -1;
}

int CInfoFrameIdx::AudioPos(int channel) const
{
    // The feeder moves the audio positions in GetNextAudioFrame, so they are read and written
    // under the lock; the video positions it leaves alone.
    std::lock_guard lock(m_feedLock);
    return ValidChannel(channel) ? m_audioPos[std::size_t(channel)] : -1;
}

void CInfoFrameIdx::SetVideoPos(int channel, int index)
{
    if (ValidChannel(channel))
        m_videoPos[std::size_t(channel)] = index;
}

void CInfoFrameIdx::SetAudioPos(int channel, int index)
{
    std::lock_guard lock(m_feedLock);
    if (ValidChannel(channel))
        m_audioPos[std::size_t(channel)] = index;
}

QString CInfoFrameIdx::TempFolder() const
{
    return m_tempFolder.isEmpty() ? StandardFolder(Folder::Temp) : m_tempFolder;
}

QString CInfoFrameIdx::Canonical(const QString& path) const
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath gives nothing for a path that does not exist; the absolute path then
    // serves for comparisons.
    return canonical.isEmpty() ? QFileInfo(info.absoluteFilePath()).absoluteFilePath() : canonical;
}

// ---------------------------------------------------------------------------
// Loading

void CInfoFrameIdx::BeginLoad(bool compact)
{
    // Comes first so that the zone and calibration settings are fixed before a record is read.
    TakeSettings();
    // The private folder of rebuilt indexes, found (and made) at the first
    // load that may rebuild one: the search makes an index per recording and
    // never rebuilds. Rebuilt indexes are cleaned once when the program
    // starts, never here: a worker's index must not wipe the player's.
    if (!compact && m_tempFolder.isEmpty())
        m_tempFolder = StandardFolder(Folder::Temp);
    // One form at a time: records of the other form go before the load starts.
    std::lock_guard lock(m_feedLock);
    // Records of the same form stay in place until the commit replaces them.
    if (m_compact != compact) {
        m_records = {};
        m_streams.Clear();
        m_compactRecords = {};
        m_count = 0;
    }
    m_compact = compact;
}

// Puts records, stream ends and count in place in one step under the lock, so the feeder sees the
// old set or the new one and not a mix. The stream ends must have been built from these very
// records in this order, as the searches use them as indexes.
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
    // The full records and their stream ends go in the same step, which keeps to the rule of one
    // form at a time.
    m_records = {};
    m_streams.Clear();
    m_count = std::uint32_t(m_compactRecords.size());
}

int CInfoFrameIdx::LookUpZone(std::int64_t ms, ZoneCache& cache) const
{
    // The PC's offset changes only at quarter hours (daylight saving and zone
    // changes happen there), so one lookup serves every record of a quarter.
    constexpr std::int64_t kQuarterMs = 900000;
    // Rounds down on both sides of zero: 1,000,000 ms lies in quarter 1, -1 ms in quarter -1 and
    // -900,001 ms in quarter -2. Plain division would put -1 ms into quarter 0, whose range does
    // not hold it.
    const std::int64_t quarter = ms >= 0 ? ms / kQuarterMs : -1 - (-ms - 1) / kQuarterMs;
    cache.fromMs = quarter * kQuarterMs;
    cache.toMs = cache.fromMs + kQuarterMs;
    cache.minutes = m_shell->PcZoneMinutes(ms);
    return cache.minutes;
}

void CInfoFrameIdx::SortRecords()
{
    std::lock_guard lock(m_feedLock);
    // Sorting moves records and makes the noted stream ends stale, so they are rebuilt within the
    // same lock.
    SortByTime(m_records, [](const FrameIndexRecord& r) { return RecordTimeMs(r.info); });
    m_streams.Build(RecordSpan(m_records.data(), m_records.size()));
}

int CInfoFrameIdx::Finish(FrameIndexLoad load)
{
    // Logged before the outcome is moved into m_lastLoad, which takes the error text with it.
    if (!load.ok && !load.error.isEmpty())
        m_shell->WriteLog(QStringLiteral("load of %1 failed: %2").arg(m_mediaPath, load.error));
    m_lastLoad = std::move(load);
    return m_lastLoad.ok ? 1 : 0;
}

// Three ways to load: the compact form for the search, LoadIndexOrScan, which can fall back on the
// media data file, and the player's way, which reads channel 0 through the shell's RunLoad. Only
// the last goes through AcceptLoaded and so may ask for a password or feed the views. Returns 1 or
// 0; the reason for a failure stays in m_lastLoad.
int CInfoFrameIdx::LoadFile(const QString& path, bool useIndexFile, bool compactForm)
{
    if (compactForm)
        return LoadCompact(path);
    if (!useIndexFile)
        return Finish(LoadIndexOrScan(path));
    // The records are read on the shell's terms (the player reads them on a
    // worker while the loading window shows); everything else happens here.
    BeginLoad(false);
    // The work writes into this local, so it can be committed only after RunLoad has returned.
    IndexRecords read;
    m_shell->RunLoad(GetLangText(u"GUI", u"LOADING", QStringLiteral("LOADING")),
                     [&](const ProgressReport& report) { read = ReadIndexRecords(path, report); });
    FrameIndexLoad load = CommitIndexRecords(path, std::move(read));
    // The steps that involve the user come after a load that succeeded.
    if (load)
        load = AcceptLoaded();
    return Finish(std::move(load));
}

// Settles the password before ids and views are handed on. A password of 0 means the recording has
// none and also clears the accepted one, so the next protected recording asks again.
FrameIndexLoad CInfoFrameIdx::AcceptLoaded()
{
    m_shell->SetRecorderType(m_recorderType);
    if (m_password != 0) {
        // The shell remembers the accepted password, so recordings that share it one after another
        // ask once.
        if (m_password != m_shell->AcceptedPassword()) {
            if (!m_shell->AskRecordingPassword(m_password)) {
                // A refused recording leaves nothing loaded and nothing to reuse.
                const QString path = m_mediaPath;
                // The path was copied above because Reset clears m_mediaPath and the message still
                // needs it.
                Reset();
                return FrameIndexLoad::Failed(QStringLiteral("the recording password of %1 was not given").arg(path));
            }
            m_shell->SetAcceptedPassword(m_password);
        }
    } else {
        m_shell->SetAcceptedPassword(0);
    }
    // Reached only when no password is set or the right one was accepted, so a refused recording
    // shows nothing in the views.
    m_shell->SetVehicleDriverIds(m_vehicleId, m_driverId);
    m_shell->FeedInfoViews(*this);
    return FrameIndexLoad::Done();
}

QString CInfoFrameIdx::TempIndexName(const QString& mediaPath)
{
    return RebuiltIndexCache::Name(mediaPath);
}

void CInfoFrameIdx::TakeStreamHeader(const MediaStreamHeader& header)
{
    m_streamHeader = header;
    // A stored 0 is not decoded but kept as 0, the value AcceptLoaded takes for no password.
    m_password = header.password ? std::uint32_t(DecodeRecordingPassword(header.password)) : 0;
    m_vehicleId = TextField(header.vehicleId, 30);
    m_driverId = TextField(header.driverId, 30);
}

bool CInfoFrameIdx::ReadMediaHeaders(const QString& path)
{
    // Clears the positions, password and ids before looking for the file, so a false return leaves
    // nothing of the former recording in them. It also leaves just one channel with zero counts,
    // so callers set channel and frame counts after this call.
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

// Same as the overload below, with the rebuilt index's path going into the member.
FrameIndexLoad CInfoFrameIdx::OpenIndexFile(const QString& path, bool rebuild, IndexFileReader& reader,
                                            bool readWhole)
{
    return OpenIndexFile(path, rebuild, reader, m_tempIndexPath, readWhole);
}

// The path goes to an argument and the method is const, so that ReadIndexRecords can use it off
// the owner's thread without changing the index.
FrameIndexLoad CInfoFrameIdx::OpenIndexFile(const QString& path, bool rebuild, IndexFileReader& reader,
                                            QString& tempIndexPath, bool readWhole) const
{
    tempIndexPath.clear();
    OpenIndexBeside(reader, path, readWhole);
    // Only a missing or empty index leads to a rebuild. One that is there but too big or has a
    // wrong magic is reported as it is, even with rebuild set.
    if (!rebuild || (reader.GetState() != IndexFileReader::State::Missing && reader.GetState() != IndexFileReader::State::Empty))
        return reader.Usable() ? FrameIndexLoad::Done() : FrameIndexLoad::Failed(reader.Problem());
    const QString media = ResolveMediaPath(path);
    if (media.isEmpty())
        return FrameIndexLoad::Failed(QStringLiteral("neither an index nor a media data file"));
    // Without an index file: one rebuilt from the media data file. When it
    // cannot be kept (a full private folder) its records serve from memory.
    const RebuiltIndexCache cache(m_tempFolder, std::size_t(kMaxRecords));
    RebuiltIndexCache::Entry entry = cache.Obtain(media, [this](const QString& text) { m_shell->WriteLog(text); });
    // An entry without bytes is a failed rebuild; a missing path alone is not.
    if (entry.bytes.isEmpty())
        return FrameIndexLoad::Failed(entry.error);
    tempIndexPath = entry.path;
    reader.UseBytes(std::move(entry.bytes));
    return reader.Usable() ? FrameIndexLoad::Done() : FrameIndexLoad::Failed(reader.Problem());
}

// Reads channel 0 into a result of its own and changes nothing in the index, so it can run on a
// worker while the owner waits. It still asks the shell for PC zone offsets and may write to its
// log, so a shell that uses a worker has to answer these calls from there.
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
    // The next free slot. Records of other channels are passed over, so it falls behind the file
    // position, and the slots from it on are cut off after the pass.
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
        // Reports at steps of 4096 records, and only when the whole percentage has changed. The
        // division holds because a usable index has at least one record.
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
        // Numbered in file order, before a possible sort.
        if (info.kind == kFrameVideo)
            slot.frameNumber = ++videoFrames;
        // Calibration replaces each G value with its change since the previous record of the same
        // kind, video and sensor being followed apart, and adds 1000 on Z: stored Z values of 1004
        // and then 1010 give 1006. The raw record is copied again because its stored values have
        // to be remembered; taking info would measure the next change against a change.
        if (calibrate && (info.kind == kFrameVideo || info.kind == kFrameSensor)) {
            MediaFrameInfo stored;
            IndexFileReader::Copy(stored, raw);
            MediaFrameInfo& previous = info.kind == kFrameVideo ? previousVideo : previousSensor;
            bool& seenKind = info.kind == kFrameVideo ? seenVideo : seenSensor;
            // With no record before it, the first of a kind gets what an unchanged reading would
            // give: 0, 0 and 1000.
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
        // Folds the second set of event bits into the first, so a test of eventBits alone sees
        // both.
        info.eventBits |= info.eventBits2;
        // Added after ApplyZone because the order check has to compare the times the searches will
        // use; kept is this record's index in the array.
        streams.Add(std::uint32_t(kept), info);
        ++kept;
    });
    // The records filled so far stay in out, but CommitIndexRecords looks at the outcome first and
    // does not take them.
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

// Runs on the owner's side and puts the result of ReadIndexRecords in place. The order matters:
// the records are committed first, the headers then reset the positions, and only after that are
// the frame count and the stream positions set.
FrameIndexLoad CInfoFrameIdx::CommitIndexRecords(const QString& path, IndexRecords&& read)
{
    m_startMs = 0;
    m_endMs = 0;
    m_tempIndexPath = read.tempIndexPath;
    if (!read.load)
        return std::move(read.load);
    m_recorderType = read.recorderType;
    // Asked before the move, which takes the records out of read.
    const bool empty = read.records.empty();
    CommitRecords(std::move(read.records), std::move(read.streams));
    // The result is not tested: an index whose media data file is missing still loads, only
    // without password and ids. Its reset of the counts is why the frame count is set after it.
    ReadMediaHeaders(path);
    m_videoFrameCount[0] = read.videoFrames;
    m_mediaPath = path;
    // A usable index may hold other channels only.
    if (empty)
        return FrameIndexLoad::Failed(QStringLiteral("the index holds no record of channel 0"));

    FindStartAndEnd(Span(), m_startMs, m_endMs);
    m_sensorAligned = false;
    if (const int sensor = m_streams.Sensor().first; sensor >= 0) {
        // Aligned means that the first sensor record lies at most 1.5 seconds before or after the
        // start: a start at 10,000 ms and a sensor record at 11,400 ms give a gap of 1400, one at
        // 11,600 ms is too far.
        const std::int64_t gap = RecordMs(m_records[std::size_t(sensor)].info) - m_startMs;
        m_sensorAligned = gap >= -1500 && gap <= 1500;
    }
    m_endTimeMs = m_endMs;
    m_canonicalPath = Canonical(m_mediaPath);

    // Sets each stream's position to its first record, now that the records are in place and the
    // positions are cleared.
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

// Loads the records of all channels from the index beside the recording, thinned when m_trackOnly
// is set, and falls back on the media data file when there is no index it can take. From an index
// it opens no media data file, asks no password and leaves the positions as they were.
FrameIndexLoad CInfoFrameIdx::LoadIndexOrScan(const QString& path)
{
    BeginLoad(false);
    for (int attempt = 0; attempt < kLoadAttempts; ++attempt) {
        m_startMs = 0;
        m_endMs = 0;
        // A new reader for each attempt opens the file again and so sees its present size.
        IndexFileReader reader;
        // The track form walks the many small indexes of a span: each is
        // read whole, in one read into the thread's kept buffer.
        OpenIndexFile(path, false, reader, m_trackOnly);
        // Judged here and not by the outcome of OpenIndexFile, because the failures part ways: a
        // missing, empty, oversized or foreign index sends the load to the scan, while a proper
        // header without records ends it below.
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
            // The track form keeps sensor records, the first other record of each later second and
            // the file's last record. Video at seconds 10, 10, 11, 10, 12 leaves 10, 11 and 12.
            if (trackOnly) {
                // Counts skipped records too, so that seen reaches n exactly at the last record of
                // the file.
                ++seen;
                const std::uint8_t kind = IndexFileReader::RawKind(raw);
                if (kind != kFrameSensor) {
                    // Noted before the record can be skipped: a flag on a dropped record still
                    // calls for the sort.
                    ordered = ordered || IndexFileReader::RawOrderFlag(raw) != 0;
                    const std::int64_t ms = IndexFileReader::RawTimeMs(raw);
                    // Worked out from the raw bytes, so a dropped record is never copied. The cast
                    // brings the sum to the same 32 bits as the record's time field.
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
            // A sensor record raises the latest time as well, so another record of the same second
            // that follows it is dropped in the track form.
            latest = std::max<std::int64_t>(latest, slot.info.time);
            streams.Add(std::uint32_t(records.size() - 1), slot.info);
        });
        if (!complete)
            continue;  // read again from the start
        CommitRecords(std::move(records), std::move(streams));
        // Without an order flag the records stay in file order even if their times step back; the
        // streams then report unsorted and SeekToTime walks the records.
        if (ordered)
            SortRecords();
        // Comes after the sort, since it takes the first key frame and the last video record by
        // their place in the array.
        FindStartAndEnd(Span(), m_startMs, m_endMs);
        m_mediaPath = path;
        // Only the full forms are compared by canonical path (HoldsTime).
        m_canonicalPath = trackOnly ? QString() : Canonical(path);
        return FrameIndexLoad::Done();
    }
    return FrameIndexLoad::Failed(QStringLiteral("the index file could not be read whole in %1 attempts").arg(kLoadAttempts));
}

int CInfoFrameIdx::ScanMediaFile(const QString& path)
{
    BeginLoad(false);
    return Finish(ScanRecords(path));
}

// Makes the records by walking the media data file itself and keeps those of channels 0 and 1.
// Password, ids and channel count come from the same walk, so ReadMediaHeaders is not needed.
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
        // Noted before the channel test, so a flag on a channel that is not kept also brings the
        // sort.
        ordered = ordered || walked.info.orderFlag != 0;
        if (walked.info.channel > 1)
            continue;
        FrameIndexRecord slot{};
        slot.info = walked.info;
        slot.info.eventBits |= slot.info.eventBits2;
        ApplyZone(slot.info, zoneCache);
        highestChannel = std::max<int>(highestChannel, slot.info.channel);
        if (slot.info.kind == kFrameVideo) {
            // Grows to the highest channel with video. Each channel counts from 1 on its own:
            // video of channels 0, 1, 0 gets the numbers 1, 1, 2.
            if (frames.size() <= slot.info.channel)
                frames.resize(std::size_t(slot.info.channel) + 1, 0);
            slot.frameNumber = ++frames[slot.info.channel];
        }
        // The size before the record is added is the index it is about to get, so this line has to
        // stay ahead of push_back.
        streams.Add(std::uint32_t(records.size()), slot.info);
        records.push_back(slot);
    }
    // The per-channel state covers every channel kept, whatever the header says.
    ResetPositions(std::max<std::uint32_t>(header.channelCount, std::uint32_t(highestChannel + 1)));
    // Copied only now because ResetPositions has just set the counts to zero.
    for (std::size_t c = 0; c < frames.size() && c < m_videoFrameCount.size(); ++c)
        m_videoFrameCount[c] = frames[c];
    m_mediaPath = path;
    if (records.empty())
        return FrameIndexLoad::Failed(QStringLiteral("the media data file holds no record of channels 0 and 1"));
    CommitRecords(std::move(records), std::move(streams));
    if (ordered)
        SortRecords();
    // Taken after the sort, from the first and last record of whatever kind, where the index loads
    // use the first key frame and the last video record.
    m_startMs = RecordMs(m_records.front().info);
    m_endMs = RecordMs(m_records.back().info);
    m_canonicalPath = Canonical(path);
    return FrameIndexLoad::Done();
}

int CInfoFrameIdx::LoadCompact(const QString& path)
{
    return Finish(LoadCompactRecords(path));
}

// Loads only the compact video records of channel 0 and never rebuilds an index, so a recording
// without one fails here. It sets no positions and opens no media data file.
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
    // One test for both passes, so the room counted in the first is what the second fills.
    auto taken = [](const char* raw) {
        return IndexFileReader::RawChannel(raw) == 0 && IndexFileReader::RawKind(raw) == kFrameVideo;
    };
    // The loaded set keeps only the video records of channel 0 (a fifth of
    // the records or less beside sound and sensors): room for exactly those
    // when the file is in memory (counted first), else for every record.
    std::size_t room = std::size_t(reader.RecordCount());
    if (reader.InMemory()) {
        room = 0;
        // For a file that shrank while it was read this calls nothing and the room stays 0; the
        // second pass then reports the failure.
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
    // With the file not in memory, room was made for all its records. When under half is used, as
    // with 2,000 of 10,000, the records move to an array of their own size, since the search may
    // hold many of these sets at once.
    if (compact.size() < compact.capacity() / 2) {
        CompactRecords kept;
        kept.resize(compact.size());  // not cleared (LargeBlockAllocator)
        std::memcpy(kept.data(), compact.data(), compact.size() * sizeof(CompactFrameRecord));
        compact.swap(kept);
    }
    // Also what makes front and back the earliest and latest record below.
    SortByTime(compact, [](const CompactFrameRecord& c) { return RecordTimeMs(c); });
    CommitCompact(std::move(compact));
    m_recorderType = reader.FirstRecorderType();
    // Read from the member, as the local array was given away by the commit.
    m_startMs = RecordTimeMs(m_compactRecords.front());
    m_endMs = RecordTimeMs(m_compactRecords.back());
    m_mediaPath = path;
    // Only the full forms are compared by canonical path (HoldsTime).
    m_canonicalPath.clear();
    return FrameIndexLoad::Done();
}

int CInfoFrameIdx::OpenIndex(const QString& path, int videoChannel)
{
    return Finish(OpenIndexRecords(path, videoChannel));
}

// Loads video and audio of all channels or, with videoChannel 0 or above, the video of that
// channel alone. The records stay in file order; nothing is sorted here. Unlike the search it may
// rebuild a missing index, and it opens the media data file for the reads that follow.
FrameIndexLoad CInfoFrameIdx::OpenIndexRecords(const QString& path, int videoChannel)
{
    BeginLoad(false);
    m_startMs = 0;
    m_endMs = 0;
    IndexFileReader reader;
    if (FrameIndexLoad opened = OpenIndexFile(path, true, reader); !opened)
        return opened;
    // Without the path of a rebuilt index, the name of the one beside the recording is noted
    // instead.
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
            // The start is the first video record of any frame type here, and the end moves with
            // each later one. With audio alone both stay 0.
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
    // The result counts below: after a failed read m_streamHeader still holds what it held before,
    // so its channel count is used only when this is true.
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

// ---------------------------------------------------------------------------
// The media data file

void CInfoFrameIdx::OpenMedia(const QString& path, bool mddFallback)
{
    m_media.Close();
    QString media = ExistingFileNoCase(path);
    if (media.isEmpty() && mddFallback) {
        media = ExistingFileNoCase(ReplaceMediaExtension(path, QStringLiteral(".mdd")));
        // m_mediaPath follows to the file that is really read.
        if (!media.isEmpty())
            m_mediaPath = media;
    }
    // A failed open is only logged and a file found under neither name passes silently: the
    // records can still be searched, so callers look at IsOpen where it matters.
    QString error;
    if (!media.isEmpty() && !m_media.Open(media, &error))
        m_shell->WriteLog(error);
}

// Expects full records and an index already checked. The returned pointer goes into buffer and
// holds until the next read into the same buffer.
const std::uint8_t* CInfoFrameIdx::ReadData(int index, ReadBuffer& buffer)
{
    const MediaFrameInfo& info = m_records[std::size_t(index)].info;
    if (!m_media.Read(info.dataOffset, info.dataSize, buffer.bytes))
        return nullptr;
    return buffer.bytes.data();
}

// Each channel reads into its own buffer, so the data of one channel stays in place while another
// is read.
const std::uint8_t* CInfoFrameIdx::ReadFrameData(int index, int channel)
{
    if (m_compact || !ValidChannel(channel))
        return nullptr;
    // -1 asks for the channel's current position, which may itself be -1; the range check
    // therefore comes after this step.
    if (index == -1)
        index = m_videoPos[std::size_t(channel)];
    if (!ValidIndex(index))
        return nullptr;
    return ReadData(index, m_frameBuffers[std::size_t(channel)]);
}

const std::uint8_t* CInfoFrameIdx::ReadAudioData(int index, int channel)
{
    std::lock_guard lock(m_feedLock);
    return ReadAudioDataLocked(index, channel);
}

// Expects m_feedLock to be held. It is apart from ReadAudioData so that GetNextAudioFrame and
// GetAudioBlock can read inside the lock they already have.
const std::uint8_t* CInfoFrameIdx::ReadAudioDataLocked(int index, int channel)
{
    if (m_compact || !ValidChannel(channel))
        return nullptr;
    if (index == -1)
        index = m_audioPos[std::size_t(channel)];
    if (!ValidIndex(index))
        return nullptr;
    return ReadData(index, m_audioBuffers[std::size_t(channel)]);
}

const std::uint8_t* CInfoFrameIdx::ReadKind3Data(int index)
{
    if (m_compact)
        return nullptr;
    // The external stream has one position and one buffer for the whole recording, so no channel
    // is asked for.
    if (index == -1)
        index = m_externalPos;
    if (!ValidIndex(index))
        return nullptr;
    return ReadData(index, m_externalBuffer);
}

int CInfoFrameIdx::GetNextAudioFrame(std::uint8_t* dest, std::size_t capacity, std::size_t* copied)
{
    // Set first, so that each return without data reports 0 bytes.
    if (copied)
        *copied = 0;
    // The feeder's whole step under the lock: a seek or reset on the owner's
    // thread waits until the block is copied out.
    std::lock_guard lock(m_feedLock);
    const int c = m_audioChannel;
    if (m_compact || !ValidChannel(c))
        return 0;
    // Finds nothing when the next block lies more than a second on. The position then stays, and
    // the feeder gets 0 until a seek moves it.
    const int j = frame_rules::NextAudioWithin(Span(), m_audioPos[std::size_t(c)], c);
    if (j < 0)
        return 0;
    const std::uint8_t* data = ReadAudioDataLocked(j, c);
    // The position moves on even when the read failed, so a damaged block is passed over and not
    // tried again on each call.
    m_audioPos[std::size_t(c)] = j;
    if (!data || !dest)
        return 0;
    // A block longer than the caller's buffer gives what fits: the audio
    // goes on with the next block instead of ending here.
    const std::size_t size = std::min<std::size_t>(m_records[std::size_t(j)].info.dataSize, capacity);
    std::memcpy(dest, data, size);
    if (copied)
        *copied = size;
    return 1;
}

// Joins up to ten following audio blocks of a channel and returns their total length. Only the
// first has to lie within a second of the current position; those after it are taken by order
// alone. Blocks are not cut here, unlike in GetNextAudioFrame.
std::size_t CInfoFrameIdx::GetAudioBlock(int channel, std::uint8_t* dest, std::size_t capacity)
{
    std::lock_guard lock(m_feedLock);
    if (m_compact || !ValidChannel(channel) || !dest)
        return 0;
    const RecordSpan records = Span();
    std::size_t length = 0;
    int i = frame_rules::NextAudioWithin(records, m_audioPos[std::size_t(channel)], channel);
    for (int gathered = 0; i >= 0 && gathered < 10; ++gathered) {
        const std::uint32_t size = records[std::size_t(i)].info.dataSize;
        // Written as a subtraction because a sum could overflow, while length stays within
        // capacity. With 1000 bytes of room and 700 used, a block of 300 still fits; one of 301
        // waits for the next call, as the position has not reached it.
        if (size > capacity - length)
            break;
        const std::uint8_t* data = ReadAudioDataLocked(i, channel);
        if (!data)
            break;
        std::memcpy(dest + length, data, size);
        length += size;
        // Moved only after the copy, so a block that could not be read or did not fit is the first
        // one tried next time.
        m_audioPos[std::size_t(channel)] = i;
        i = frame_rules::NextRecordOfKind(records, i, kFrameAudio, channel);
    }
    return length;
}

// ---------------------------------------------------------------------------
// Positions and searches

void CInfoFrameIdx::IndexChannelFrames(int mode)
{
    // Mode 1 puts each stream at its first record, mode 2 at its last; other modes change nothing.
    if (m_compact || (mode != 1 && mode != 2))
        return;
    auto pick = [mode](int first, int last) { return mode == 1 ? first : last; };
    auto ends = [&](FrameStreams::Ends e) { return pick(e.first, e.last); };
    auto set = [](int& pos, int found) {
        // A stream without records has ends of -1 and keeps the position it had.
        if (found >= 0)
            pos = found;
    };
    std::lock_guard lock(m_feedLock);
    for (std::uint32_t c = 0; c < m_channelCount; ++c) {
        set(m_videoPos[c], ends(m_streams.Video(int(c))));
        set(m_audioPos[c], ends(m_streams.Audio(int(c))));
    }
    set(m_sensorPos, ends(m_streams.Sensor()));
    set(m_externalPos, ends(m_streams.External()));
}

// Moves all stream positions to time t and puts the time of the earliest picture hit into stMs. It
// always returns 1, so callers look at the positions to learn whether something was found.
int CInfoFrameIdx::SeekToTime(std::int64_t t, std::int64_t& stMs)
{
    if (m_compact)
        return 1;
    const RecordSpan records = Span();
    // Records in time order are searched; any other order is walked.
    const bool search = m_streams.Sorted();
    // Only channel 0 and the sensor and external streams are set to none first; a higher channel
    // without a match keeps its former position.
    m_videoPos[0] = -1;
    m_sensorPos = -1;
    m_externalPos = -1;
    std::int64_t best = kNoFrameTime;
    for (std::uint32_t c = 0; c < m_channelCount; ++c) {
        std::int64_t hit = kNoFrameTime;
        const int pos = search ? frame_rules::SeekVideo(records, m_streams, t, int(c), &hit)
                               : frame_rules::SeekVideoWalk(records, t, int(c), &hit);
        if (pos >= 0)
            m_videoPos[c] = pos;
        // The earliest hit wins: 5200 on one channel and 5040 on another give 5040. A channel
        // without a hit adds kNoFrameTime, which stands for none.
        best = std::min(best, hit);
    }
    // Without a hit stMs is left alone; the SYSTEMTIME overload relies on this to tell that
    // nothing was found.
    if (best != kNoFrameTime)
        stMs = best;
    {
        // Clearing and searching happen under one lock, so the feeder does not see channel 0
        // without a position in between.
        std::lock_guard lock(m_feedLock);
        m_audioPos[0] = -1;
        for (std::uint32_t c = 0; c < m_channelCount; ++c) {
            const int found = search ? frame_rules::SeekStream(records, m_streams, t, kFrameAudio, int(c))
                                     : frame_rules::SeekStreamWalk(records, t, kFrameAudio, int(c));
            if (found >= 0)
                m_audioPos[c] = found;
        }
    }
    const int sensor = search ? frame_rules::SeekStream(records, m_streams, t, kFrameSensor, 0)
                              : frame_rules::SeekStreamWalk(records, t, kFrameSensor, 0);
    if (sensor >= 0)
        m_sensorPos = sensor;
    const int external = search ? frame_rules::SeekStream(records, m_streams, t, kFrameExternal, 0)
                                : frame_rules::SeekStreamWalk(records, t, kFrameExternal, 0);
    if (external >= 0)
        m_externalPos = external;
    return 1;
}

// This and the searches that follow guard the rules in frame_rules: the compact form has no full
// records to search, and an unknown channel gives no result.
int CInfoFrameIdx::NextRecordOfKind(int from, int kind, int channel) const
{
    if (m_compact || !ValidChannel(channel))
        return -1;
    return frame_rules::NextRecordOfKind(Span(), from, kind, channel);
}

int CInfoFrameIdx::NextKeyFrameNear(int from, int channel, std::int64_t t, bool takeFirst) const
{
    if (m_compact || !ValidChannel(channel))
        return -1;
    return frame_rules::NextKeyFrameNear(Span(), from, channel, t, takeFirst);
}

int CInfoFrameIdx::PrevVideoRecord(int from, int channel) const
{
    if (m_compact || !ValidChannel(channel))
        return -1;
    return frame_rules::PrevVideoRecord(Span(), from, channel);
}

std::vector<int> CInfoFrameIdx::KeyFrameRun(int target, int channel) const
{
    if (m_compact || !ValidChannel(channel))
        return {};
    // The limit keeps a damaged or very long run without a key frame from being gathered; the
    // result is then empty.
    return frame_rules::KeyFrameRun(Span(), channel, target, kMaxKeyFrameRun);
}

int CInfoFrameIdx::PrevVideoNear(int channel, int from, std::int64_t t) const
{
    if (m_compact || !ValidChannel(channel))
        return -1;
    return frame_rules::PrevVideoNear(Span(), channel, from, t);
}

int CInfoFrameIdx::NextAudioWithin(int from, int channel) const
{
    if (m_compact || !ValidChannel(channel))
        return -1;
    return frame_rules::NextAudioWithin(Span(), from, channel);
}

// Places a channel's audio for time t and tells whether a record was found. The search runs
// outside the lock, and only the new position is stored under it.
bool CInfoFrameIdx::FindAudioForTime(int channel, std::int64_t t)
{
    if (m_compact || !ValidChannel(channel))
        return false;
    const RecordSpan records = Span();
    const int found = m_streams.Sorted() ? frame_rules::FindAudio(records, m_streams, channel, t)
                                         : frame_rules::FindAudioWalk(records, channel, t);
    std::lock_guard lock(m_feedLock);
    // Stored even when it is -1, so a failed search leaves the channel without a position and not
    // at an old one.
    m_audioPos[std::size_t(channel)] = found;
    return found >= 0;
}

int CInfoFrameIdx::FindKind3Record(std::int64_t seconds)
{
    if (m_compact)
        return m_externalPos;
    const RecordSpan records = Span();
    const int found = m_streams.Sorted() ? frame_rules::FindExternal(records, m_streams, seconds)
                                         : frame_rules::FindExternalWalk(records, seconds);
    // Without a match the former position stays and is returned, so the result may come from an
    // earlier call.
    if (found >= 0)
        m_externalPos = found;
    return m_externalPos;
}

// ---------------------------------------------------------------------------
// Loading at a time, the next recording

bool CInfoFrameIdx::HoldsTime(const QString& path, std::int64_t ms) const
{
    // Only the same recording counts (however its path is spelt): another
    // one may cover the same time (an event recording beside a continuous one).
    const bool sameRecording = m_count > 0 && !m_compact && !m_canonicalPath.isEmpty()
        && (m_canonicalPath == Canonical(path)
            || m_canonicalPath == Canonical(ReplaceMediaExtension(path, QStringLiteral(".mdd"))));
    // Compared in whole seconds: a recording that starts at 10,900 ms also holds 10,200 ms, since
    // both lie in second 10.
    const std::int64_t s = FloorSeconds(ms);
    return sameRecording && FloorSeconds(m_startMs) <= s && s <= FloorSeconds(m_endMs);
}

// Loads a recording if needed and moves to the time in stMs, where 0 or less asks for the start.
// Returns 1 once the seek was made, and 0 when the load failed or the time lies after the end; in
// the latter case the recording stays loaded.
int CInfoFrameIdx::LoadFileAtTime(const QString& path, std::int64_t& stMs, bool force)
{
    // A copy, because the seek writes the time it found into stMs.
    std::int64_t t = stMs;
    auto inside = [this](std::int64_t ms) {
        const std::int64_t s = FloorSeconds(ms);
        return FloorSeconds(m_startMs) <= s && s <= FloorSeconds(m_endMs);
    };
    auto seek = [&] {
        SeekToTime(t, stMs);
        // Channel 0 has no picture for this time, so the one on show would be of another moment.
        if (VideoPos(0) < 0)
            m_shell->ClearChannel0Picture();
        return 1;
    };
    // The loaded recording stays when the time lies in it.
    if (t > 0 && !force && HoldsTime(path, t))
        return seek();

    // Clears the old recording first, so nothing of it is left if the load fails.
    Reset();
    if (!LoadFile(path, true, false))
        return 0;
    // This lies at or before the start, so the next step applies as well.
    if (t <= 0)
        t = FloorSeconds(m_startMs) * 1000;
    // A time at or before the start becomes the last millisecond of the start's second: a start at
    // 10,250 ms gives 10,999. The first frame then lies 749 ms before t, within the second that
    // the video seek allows, and an earlier time lands on the start instead of failing.
    if (t <= m_startMs) {
        t = FloorSeconds(m_startMs) * 1000 + 999;
        stMs = t;
    }
    if (inside(t))
        return seek();
    return 0;
}

int CInfoFrameIdx::LoadFileAtTime(const QString& path, SYSTEMTIME& st, bool force)
{
    const std::int64_t given = SystemTimeToMs(st);
    std::int64_t ms = given;
    const int result = LoadFileAtTime(path, ms, force);
    // Written back only when the time changed, so an exact request keeps its SYSTEMTIME as it was
    // given.
    if (ms != given)
        st = MsToSystemTime(ms);
    return result;
}

int CInfoFrameIdx::SeekToTime(std::int64_t t, SYSTEMTIME& st)
{
    // A value no record time can have; if it is still there after the seek, no frame was hit and
    // st stays as it was.
    constexpr std::int64_t kUnset = std::numeric_limits<std::int64_t>::min();
    std::int64_t found = kUnset;
    SeekToTime(t, found);
    if (found != kUnset) {
        const SYSTEMTIME best = MsToSystemTime(found);
        // A result with year 0 is no usable date and is not handed on.
        if (best.wYear != 0)
            st = best;
    }
    return 1;
}

bool CInfoFrameIdx::FindAudioForTime(int channel, SYSTEMTIME st)
{
    return FindAudioForTime(channel, SystemTimeToMs(st));
}

SYSTEMTIME CInfoFrameIdx::EndTime() const
{
    // 0 stands for no known end and gives a zeroed SYSTEMTIME. Of the loads only
    // CommitIndexRecords sets this value.
    return m_endTimeMs ? MsToSystemTime(m_endTimeMs) : SYSTEMTIME{};
}

// Gives the path after current in the active list. The method is const but renews m_nextList and
// m_nextPlaces, so two threads must not ask the same index at once.
QString CInfoFrameIdx::GetNextFileName(const QString& current) const
{
    const QStringList list = m_shell->ActiveRecordingList();
    // The place of each path's first appearance, made when the same list is
    // asked again: a span through a day of recordings asks for the next one
    // of each. The list kept alongside holds its data, so the same data is
    // the same list; another list is searched through once.
    qsizetype i = -1;
    if (m_nextList.constData() == list.constData() && m_nextList.size() == list.size()) {
        if (m_nextPlaces.isEmpty() && !list.isEmpty()) {
            // For a list A, B, A the loop stores 2 for A, then 1 for B, then replaces the 2 by 0,
            // so the answer after A is B, as indexOf would give.
            m_nextPlaces.reserve(list.size());
            for (qsizetype k = list.size(); k-- > 0;)
                m_nextPlaces.insert(list.at(k), k);  // from the end: a path listed twice keeps its first place
        }
        i = m_nextPlaces.value(current, -1);
    } else {
        m_nextList = list;
        m_nextPlaces.clear();
        i = list.indexOf(current);
    }
    // An unknown path and the last one in the list both give an empty text.
    if (i < 0 || i + 1 >= list.size())
        return {};
    return list.at(i + 1);
}

}  // namespace tl
