// The in-memory frame index of one recording: its frame records sorted by
// time, its identity, and the open media data file the frames are read from.
// Built from four pieces: the index file reader (IndexFileReader), the
// rebuilt-index cache (RebuiltIndexCache), the records with their seek and
// search rules (FrameRecordStore) and the media data reader (MediaDataReader).
// What it takes from the player is in FrameIndexShell.h; the record reading
// of its loads is in FrameIndexLoads.cpp, the rest of the class here and in
// InfoFrameIdx.cpp.
//
// Threads: a CInfoFrameIdx is owned by the thread that made it (the
// interface thread for the player's index, a worker for a search, export or
// backup index); that thread loads, seeks and reads frames. The audio feeder
// of 1x play may call GetNextAudioFrame, GetAudioBlock, AudioPos and
// ReadAudioData at any time: m_feedLock guards the record array's
// replacement, the audio positions, the audio read buffers and the audio
// channel, so a load, seek or reset on the owner's thread never pulls them
// away under the feeder. The owner's own reads of the records need no lock
// (only the owner replaces them). The index-file load reads its records
// through the shell's RunLoad, possibly on a worker: that work builds its
// records apart (IndexRecords) and reads only the index's settings copy and
// temporary folder, which nothing changes while it runs; the owner puts them
// in place after the work has ended.
#pragma once

#include "player/core/FrameIndexShell.h"
#include "player/core/FrameRecordStore.h"
#include "player/core/MediaDataReader.h"
#include "player/core/RecordingFiles.h"
#include "player/core/TimeHelpers.h"
#include "player/core/WaitWithProgress.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

namespace tl {

class IndexFileReader;

// Why a load failed; ok with an empty text when it did not.
struct FrameIndexLoad {
    bool ok = false;
    QString error;

    explicit operator bool() const { return ok; }
    static FrameIndexLoad Done() { return {true, {}}; }
    static FrameIndexLoad Failed(const QString& why) { return {false, why}; }
};

class CInfoFrameIdx {
public:
    static constexpr int kMaxRecords = kMaxIndexRecords;
    static constexpr std::int64_t kNoFrameTime = 9999999999999LL;
    static constexpr std::size_t kAudioBlockSize = 8000;
    // The largest single data read; anything bigger is treated as damage.
    static constexpr std::uint32_t kMaxReadSize = MediaDataReader::kMaxReadSize;

    // The player's index: the shell is borrowed and must outlive the index;
    // its settings are copied at every load. Null uses quiet defaults.
    explicit CInfoFrameIdx(FrameIndexShell* shell = nullptr);
    // A worker's index (search, export, backup): quiet, with a copy of the
    // navigator's settings.
    explicit CInfoFrameIdx(const FrameIndexSettings& settings);
    ~CInfoFrameIdx();
    CInfoFrameIdx(const CInfoFrameIdx&) = delete;
    CInfoFrameIdx& operator=(const CInfoFrameIdx&) = delete;

    // Takes a private copy of another index's records and state: identity,
    // stream header, times, flags, positions and every channel's frame
    // count. Keeps its own read buffers and does not open the media data file.
    void CopyFrom(const CInfoFrameIdx& other);

    int Reset();

    // path is the recording's .mdt path. compactForm selects the event
    // search's compact load; otherwise useIndexFile selects the navigator's
    // index-file load (with the password prompt and the info views after
    // it), else the index-or-scan load. 1 loaded, 0 not (LastLoad says why).
    // Every load, this one, the scan, the compact load and OpenIndex alike,
    // gives the records in card time: the stored time moved by the
    // recorder's zone (by the PC's zone with DISPLAYTIME 1).
    int LoadFile(const QString& path, bool useIndexFile, bool compactForm);
    int ScanMediaFile(const QString& path);
    int LoadCompact(const QString& path);
    // The video export's load: video and audio records of every channel;
    // with videoChannel 0 or more, that channel's video records only (a
    // pane that shows another camera than the navigator's).
    int OpenIndex(const QString& path, int videoChannel = -1);
    // The outcome of the last load.
    const FrameIndexLoad& LastLoad() const { return m_lastLoad; }
    // The track export's form of the index-or-scan load (from an index
    // file): the GPS and sensor records (kind 4), and of the others only
    // those a walk through the records in their order needs to tell where
    // the recording's times go: each one later than every record before it,
    // and the last. Start and end are those of the records kept. Stays set
    // across loads and Reset.
    void SetTrackOnly(bool on) { m_trackOnly = on; }

    // Loads (or keeps) the recording and seeks to stMs; stMs comes back as the
    // time of the frame found. 0 when the load fails or the time lies outside.
    int LoadFileAtTime(const QString& path, std::int64_t& stMs, bool force);
    int LoadFileAtTime(const QString& path, SYSTEMTIME& st, bool force);
    // True when the loaded recording is path's (however it is spelt) and ms
    // lies within its seconds: LoadFileAtTime would only seek there.
    bool HoldsTime(const QString& path, std::int64_t ms) const;
    int OpenNextFile(std::int64_t /*sequence*/) { return 0; }
    int OpenPrevFile(std::int64_t /*sequence*/) { return 0; }
    // The recording after current in the recording list's active tab, or empty.
    QString GetNextFileName(const QString& current) const;

    // Positions, searches and seeks.
    void IndexChannelFrames(int mode);  // 1 first records, 2 last records
    // Positions every channel at t. stMs (or st) becomes the time of the
    // channel frame whose second holds t, and keeps its value otherwise.
    int SeekToTime(std::int64_t t, std::int64_t& stMs);
    int SeekToTime(std::int64_t t, SYSTEMTIME& st);
    int NextRecordOfKind(int from, int kind, int channel) const;
    int NextKeyFrameNear(int from, int channel, std::int64_t t, bool takeFirst) const;
    int PrevVideoRecord(int from, int channel) const;
    int PrevVideoNear(int channel, int from, std::int64_t t) const;
    // The records to decode to draw video record target of the channel: from
    // the key frame at or before it up to it (frame_rules::KeyFrameRun).
    static constexpr int kMaxKeyFrameRun = 600;
    std::vector<int> KeyFrameRun(int target, int channel) const;
    int NextAudioWithin(int from, int channel) const;
    bool FindAudioForTime(int channel, std::int64_t stMs);
    bool FindAudioForTime(int channel, SYSTEMTIME st);
    int FindKind3Record(std::int64_t seconds);

    // Data reads from the open media data file. The bytes stay valid until the
    // next read of the same kind and channel, or Reset. Null on any failure.
    const std::uint8_t* ReadFrameData(int index, int channel);
    const std::uint8_t* ReadAudioData(int index, int channel);
    const std::uint8_t* ReadKind3Data(int index);
    // The next audio block of the AUDIOCH channel copied to dest: the whole
    // block, or its first capacity bytes when it is longer. 1 copied (the
    // bytes copied in *copied), 0 none.
    int GetNextAudioFrame(std::uint8_t* dest, std::size_t capacity, std::size_t* copied = nullptr);
    // Gathers up to ten following audio blocks of a channel into dest (at most
    // capacity bytes). Returns the bytes gathered, 0 when none.
    std::size_t GetAudioBlock(int channel, std::uint8_t* dest, std::size_t capacity = kAudioBlockSize);
    // The audio channel GetNextAudioFrame plays (AUDIOCH); copied from the
    // settings at every load, changed here when the setting changes.
    void SetAudioChannel(int channel) { m_audioChannel = channel; }
    int AudioChannel() const { return m_audioChannel; }

    // Record access.
    std::uint32_t Count() const { return m_count; }
    bool IsCompact() const { return m_compact; }
    const FrameIndexRecord* Record(int index) const;
    FrameIndexRecord* Record(int index);
    const CompactFrameRecord* CompactRecord(int index) const;
    const FrameRecords& Records() const { return m_records; }

    QString GetVehicleId() const { return m_vehicleId; }
    QString GetDriverId() const { return m_driverId; }
    QString GetFilePath() const { return m_mediaPath; }
    QString TempIndexPath() const { return m_tempIndexPath; }
    // The private folder rebuilt indexes go to.
    QString TempFolder() const;
    std::int64_t StartMs() const { return m_startMs; }
    std::int64_t EndMs() const { return m_endMs; }
    // The end time the index-file load keeps for a backward step into this recording.
    std::int64_t EndTimeMs() const { return m_endTimeMs; }
    SYSTEMTIME EndTime() const;
    bool SensorAligned() const { return m_sensorAligned; }
    std::uint32_t ChannelCount() const { return m_channelCount; }
    std::uint32_t Password() const { return m_password; }
    std::uint8_t RecorderType() const { return m_recorderType; }
    const MediaStreamHeader& StreamHeader() const { return m_streamHeader; }
    // The settings the last load worked with.
    const FrameIndexSettings& SettingsSnapshot() const { return m_settings; }
    std::uint32_t VideoFrameCount(int channel) const;
    int VideoPos(int channel) const;
    int AudioPos(int channel) const;
    void SetVideoPos(int channel, int index);
    void SetAudioPos(int channel, int index);
    int SensorPos() const { return m_sensorPos; }
    int ExternalPos() const { return m_externalPos; }
    void SetSensorPos(int index) { m_sensorPos = index; }
    void SetExternalPos(int index) { m_externalPos = index; }
    bool MediaOpen() const { return m_media.IsOpen(); }

    // A record's time in milliseconds: time x 1000 + milliseconds.
    static std::int64_t RecordMs(const MediaFrameInfo& info) { return RecordTimeMs(info); }

    // The file name a rebuilt index of mediaPath gets in the temporary folder.
    static QString TempIndexName(const QString& mediaPath);

private:
    struct ReadBuffer {
        std::vector<std::uint8_t> bytes;
    };
    // The PC's offset of the last quarter hour looked up: records in
    // [fromMs, toMs) share it.
    struct ZoneCache {
        bool pcZone = false;
        std::int64_t fromMs = 0;
        std::int64_t toMs = 0;
        int minutes = 0;
    };

    // What the record reading of the index-file load gives (made on any
    // thread, put in place on the owner's).
    struct IndexRecords {
        FrameIndexLoad load;
        FrameRecords records;
        FrameStreams streams;
        std::uint32_t videoFrames = 0;
        std::uint8_t recorderType = 0;
        QString tempIndexPath;
    };

    void TakeSettings();
    IndexRecords ReadIndexRecords(const QString& path, const ProgressReport& report) const;
    FrameIndexLoad CommitIndexRecords(const QString& path, IndexRecords&& read);
    FrameIndexLoad LoadIndexOrScan(const QString& path);
    FrameIndexLoad ScanRecords(const QString& path);
    FrameIndexLoad LoadCompactRecords(const QString& path);
    FrameIndexLoad OpenIndexRecords(const QString& path, int videoChannel);
    // The steps after the navigator's load: password, identity, views.
    FrameIndexLoad AcceptLoaded();
    int Finish(FrameIndexLoad load);
    FrameIndexLoad OpenIndexFile(const QString& path, bool rebuild, IndexFileReader& reader, bool readWhole = false);
    FrameIndexLoad OpenIndexFile(const QString& path, bool rebuild, IndexFileReader& reader, QString& tempIndexPath,
                                 bool readWhole = false) const;
    bool ReadMediaHeaders(const QString& path);
    void TakeStreamHeader(const MediaStreamHeader& header);
    void BeginLoad(bool compact);
    // Puts a filled record array in place (under the feed lock).
    void CommitRecords(FrameRecords&& records, FrameStreams&& streams);
    void CommitCompact(CompactRecords&& records);
    // The zone offset of a record stored at ms with the recorder's offset stored.
    int ZoneMinutes(std::int64_t ms, int stored, ZoneCache& cache) const
    {
        if (!cache.pcZone)
            return stored;
        return ms >= cache.fromMs && ms < cache.toMs ? cache.minutes : LookUpZone(ms, cache);
    }
    int ZoneMinutes(const MediaFrameInfo& info, ZoneCache& cache) const
    {
        return ZoneMinutes(RecordMs(info), info.zoneMinutes, cache);
    }
    int LookUpZone(std::int64_t ms, ZoneCache& cache) const;
    void ApplyZone(MediaFrameInfo& info, ZoneCache& cache) const
    {
        info.time = std::uint32_t(std::int64_t(info.time) + std::int64_t(ZoneMinutes(info, cache)) * 60);
    }
    void SortRecords();
    void ResetPositions(std::uint32_t channels);
    void OpenMedia(const QString& path, bool mddFallback);
    const std::uint8_t* ReadData(int index, ReadBuffer& buffer);
    const std::uint8_t* ReadAudioDataLocked(int index, int channel);
    RecordSpan Span() const { return m_compact ? RecordSpan() : RecordSpan(m_records.data(), m_count); }
    bool ValidChannel(int channel) const { return channel >= 0 && std::uint32_t(channel) < m_channelCount; }
    bool ValidIndex(int index) const { return index >= 0 && std::uint32_t(index) < m_count; }
    QString Canonical(const QString& path) const;

    FrameIndexShell* m_shell;
    std::unique_ptr<FrameIndexShell> m_ownShell;
    FrameIndexSettings m_settings;
    std::atomic<int> m_audioChannel{-1};
    FrameIndexLoad m_lastLoad;
    MediaStreamHeader m_streamHeader{};
    std::int64_t m_startMs = 0;
    std::int64_t m_endMs = 0;
    std::int64_t m_endTimeMs = 0;
    bool m_sensorAligned = false;
    bool m_compact = false;
    bool m_trackOnly = false;
    std::uint8_t m_recorderType = 0;
    mutable std::mutex m_feedLock;
    FrameRecords m_records;
    FrameStreams m_streams;
    CompactRecords m_compactRecords;
    std::uint32_t m_count = 0;
    std::uint32_t m_channelCount = 1;
    std::uint32_t m_password = 0;
    QString m_vehicleId;
    QString m_driverId;
    std::vector<int> m_videoPos;
    std::vector<int> m_audioPos;
    int m_sensorPos = -1;
    int m_externalPos = -1;
    std::vector<std::uint32_t> m_videoFrameCount;
    QString m_mediaPath;
    QString m_canonicalPath;
    QString m_tempIndexPath;
    QString m_tempFolder;
    // GetNextFileName's places of the paths of the list it was given last.
    mutable QStringList m_nextList;
    mutable QHash<QString, qsizetype> m_nextPlaces;
    MediaDataReader m_media;
    std::vector<ReadBuffer> m_frameBuffers;
    std::vector<ReadBuffer> m_audioBuffers;
    ReadBuffer m_externalBuffer;
};

}  // namespace tl
