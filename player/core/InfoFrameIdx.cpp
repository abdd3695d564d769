#include "InfoFrameIdx.h"

#include "common/Folders.h"
#include "common/LangText.h"
#include "player/core/RebuiltIndexCache.h"
#include "player/core/RecordingLookup.h"
#include "player/core/TimeHelpers.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <limits>

namespace tl {

// ---------------------------------------------------------------------------
// Construction and state

CInfoFrameIdx::CInfoFrameIdx(FrameIndexShell* shell)
{
    if (!shell) {
        m_ownShell = std::make_unique<SnapshotShell>(FrameIndexSettings{});
        shell = m_ownShell.get();
    }
    m_shell = shell;
    TakeSettings();
    ResetPositions(1);
}

CInfoFrameIdx::CInfoFrameIdx(const FrameIndexSettings& settings)
    : m_ownShell(std::make_unique<SnapshotShell>(settings))
{
    m_shell = m_ownShell.get();
    TakeSettings();
    ResetPositions(1);
}

CInfoFrameIdx::~CInfoFrameIdx()
{
    Reset();
}

void CInfoFrameIdx::TakeSettings()
{
    m_settings = m_shell->Settings();
    m_audioChannel = m_settings.audioChannel;
}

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
    m_frameBuffers.assign(m_channelCount, {});
    m_audioBuffers.assign(m_channelCount, {});
    m_externalBuffer = {};
}

void CInfoFrameIdx::ResetPositions(std::uint32_t channels)
{
    std::lock_guard lock(m_feedLock);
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
    return canonical.isEmpty() ? QFileInfo(info.absoluteFilePath()).absoluteFilePath() : canonical;
}

// ---------------------------------------------------------------------------
// Loading

int CInfoFrameIdx::Finish(FrameIndexLoad load)
{
    if (!load.ok && !load.error.isEmpty())
        m_shell->WriteLog(QStringLiteral("load of %1 failed: %2").arg(m_mediaPath, load.error));
    m_lastLoad = std::move(load);
    return m_lastLoad.ok ? 1 : 0;
}

int CInfoFrameIdx::LoadFile(const QString& path, bool useIndexFile, bool compactForm)
{
    if (compactForm)
        return LoadCompact(path);
    if (!useIndexFile)
        return Finish(LoadIndexOrScan(path));
    // The records are read on the shell's terms (the player reads them on a
    // worker while the loading window shows); everything else happens here.
    BeginLoad(false);
    IndexRecords read;
    m_shell->RunLoad(GetLangText(u"GUI", u"LOADING", QStringLiteral("LOADING")),
                     [&](const ProgressReport& report) { read = ReadIndexRecords(path, report); });
    FrameIndexLoad load = CommitIndexRecords(path, std::move(read));
    // The steps that involve the user come after a load that succeeded.
    if (load)
        load = AcceptLoaded();
    return Finish(std::move(load));
}

FrameIndexLoad CInfoFrameIdx::AcceptLoaded()
{
    m_shell->SetRecorderType(m_recorderType);
    if (m_password != 0) {
        if (m_password != m_shell->AcceptedPassword()) {
            if (!m_shell->AskRecordingPassword(m_password)) {
                // A refused recording leaves nothing loaded and nothing to reuse.
                const QString path = m_mediaPath;
                Reset();
                return FrameIndexLoad::Failed(QStringLiteral("the recording password of %1 was not given").arg(path));
            }
            m_shell->SetAcceptedPassword(m_password);
        }
    } else {
        m_shell->SetAcceptedPassword(0);
    }
    m_shell->SetVehicleDriverIds(m_vehicleId, m_driverId);
    m_shell->FeedInfoViews(*this);
    return FrameIndexLoad::Done();
}

QString CInfoFrameIdx::TempIndexName(const QString& mediaPath)
{
    return RebuiltIndexCache::Name(mediaPath);
}

int CInfoFrameIdx::ScanMediaFile(const QString& path)
{
    BeginLoad(false);
    return Finish(ScanRecords(path));
}

int CInfoFrameIdx::LoadCompact(const QString& path)
{
    return Finish(LoadCompactRecords(path));
}

int CInfoFrameIdx::OpenIndex(const QString& path, int videoChannel)
{
    return Finish(OpenIndexRecords(path, videoChannel));
}

// ---------------------------------------------------------------------------
// The media data file

void CInfoFrameIdx::OpenMedia(const QString& path, bool mddFallback)
{
    m_media.Close();
    QString media = ExistingFileNoCase(path);
    if (media.isEmpty() && mddFallback) {
        media = ExistingFileNoCase(ReplaceMediaExtension(path, QStringLiteral(".mdd")));
        if (!media.isEmpty())
            m_mediaPath = media;
    }
    QString error;
    if (!media.isEmpty() && !m_media.Open(media, &error))
        m_shell->WriteLog(error);
}

const std::uint8_t* CInfoFrameIdx::ReadData(int index, ReadBuffer& buffer)
{
    const MediaFrameInfo& info = m_records[std::size_t(index)].info;
    if (!m_media.Read(info.dataOffset, info.dataSize, buffer.bytes))
        return nullptr;
    return buffer.bytes.data();
}

const std::uint8_t* CInfoFrameIdx::ReadFrameData(int index, int channel)
{
    if (m_compact || !ValidChannel(channel))
        return nullptr;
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
    if (index == -1)
        index = m_externalPos;
    if (!ValidIndex(index))
        return nullptr;
    return ReadData(index, m_externalBuffer);
}

int CInfoFrameIdx::GetNextAudioFrame(std::uint8_t* dest, std::size_t capacity, std::size_t* copied)
{
    if (copied)
        *copied = 0;
    // The feeder's whole step under the lock: a seek or reset on the owner's
    // thread waits until the block is copied out.
    std::lock_guard lock(m_feedLock);
    const int c = m_audioChannel;
    if (m_compact || !ValidChannel(c))
        return 0;
    const int j = frame_rules::NextAudioWithin(Span(), m_audioPos[std::size_t(c)], c);
    if (j < 0)
        return 0;
    const std::uint8_t* data = ReadAudioDataLocked(j, c);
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
        if (size > capacity - length)
            break;
        const std::uint8_t* data = ReadAudioDataLocked(i, channel);
        if (!data)
            break;
        std::memcpy(dest + length, data, size);
        length += size;
        m_audioPos[std::size_t(channel)] = i;
        i = frame_rules::NextRecordOfKind(records, i, kFrameAudio, channel);
    }
    return length;
}

// ---------------------------------------------------------------------------
// Positions and searches

void CInfoFrameIdx::IndexChannelFrames(int mode)
{
    if (m_compact || (mode != 1 && mode != 2))
        return;
    auto pick = [mode](int first, int last) { return mode == 1 ? first : last; };
    auto ends = [&](FrameStreams::Ends e) { return pick(e.first, e.last); };
    auto set = [](int& pos, int found) {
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

int CInfoFrameIdx::SeekToTime(std::int64_t t, std::int64_t& stMs)
{
    if (m_compact)
        return 1;
    const RecordSpan records = Span();
    // Records in time order are searched; any other order is walked.
    const bool search = m_streams.Sorted();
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
        best = std::min(best, hit);
    }
    if (best != kNoFrameTime)
        stMs = best;
    {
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

bool CInfoFrameIdx::FindAudioForTime(int channel, std::int64_t t)
{
    if (m_compact || !ValidChannel(channel))
        return false;
    const RecordSpan records = Span();
    const int found = m_streams.Sorted() ? frame_rules::FindAudio(records, m_streams, channel, t)
                                         : frame_rules::FindAudioWalk(records, channel, t);
    std::lock_guard lock(m_feedLock);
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
    const std::int64_t s = FloorSeconds(ms);
    return sameRecording && FloorSeconds(m_startMs) <= s && s <= FloorSeconds(m_endMs);
}

int CInfoFrameIdx::LoadFileAtTime(const QString& path, std::int64_t& stMs, bool force)
{
    std::int64_t t = stMs;
    auto inside = [this](std::int64_t ms) {
        const std::int64_t s = FloorSeconds(ms);
        return FloorSeconds(m_startMs) <= s && s <= FloorSeconds(m_endMs);
    };
    auto seek = [&] {
        SeekToTime(t, stMs);
        if (VideoPos(0) < 0)
            m_shell->ClearChannel0Picture();
        return 1;
    };
    // The loaded recording stays when the time lies in it.
    if (t > 0 && !force && HoldsTime(path, t))
        return seek();

    Reset();
    if (!LoadFile(path, true, false))
        return 0;
    if (t <= 0)
        t = FloorSeconds(m_startMs) * 1000;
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
    if (ms != given)
        st = MsToSystemTime(ms);
    return result;
}

int CInfoFrameIdx::SeekToTime(std::int64_t t, SYSTEMTIME& st)
{
    constexpr std::int64_t kUnset = std::numeric_limits<std::int64_t>::min();
    std::int64_t found = kUnset;
    SeekToTime(t, found);
    if (found != kUnset) {
        const SYSTEMTIME best = MsToSystemTime(found);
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
    return m_endTimeMs ? MsToSystemTime(m_endTimeMs) : SYSTEMTIME{};
}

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
    if (i < 0 || i + 1 >= list.size())
        return {};
    return list.at(i + 1);
}

}  // namespace tl
