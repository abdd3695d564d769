// The in-memory frame index of one recording: its frame records sorted by
// time, its identity, and the open media data file the frames are read from.
#pragma once

#include "player/core/LargeBlockAllocator.h"
#include "player/core/RecordingFiles.h"
#include "player/core/TimeHelpers.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <mutex>
#include <vector>

namespace tl {

#pragma pack(push, 1)

// One loaded frame record (full form). Other views address the record array
// with this 122-byte stride and copy whole records.
struct FrameIndexRecord {
    MediaFrameInfo info;
    std::uint8_t spare;
    std::uint32_t frameNumber;  // 1-based number of a video frame in its channel; 0 otherwise
};

// The compact form the event search loads: one per video frame of channel 0.
struct CompactFrameRecord {
    std::uint32_t time;  // seconds, zone applied
    std::uint8_t unused1[4];
    std::uint16_t milliseconds;
    std::uint8_t gpsBlock[39];  // bytes 45-83 of the frame record
    std::uint16_t events;       // eventBits | eventBits2
    std::uint16_t events2;      // eventBits2
    std::uint16_t word92;
    std::uint16_t word103;
    std::uint8_t signalBits;
    std::uint16_t speed;
    std::uint16_t alarms;
    std::uint8_t unused2[4];
};

#pragma pack(pop)

static_assert(sizeof(FrameIndexRecord) == 122);
static_assert(offsetof(FrameIndexRecord, frameNumber) == 118);
static_assert(sizeof(CompactFrameRecord) == 66);
static_assert(offsetof(CompactFrameRecord, events) == 49);
static_assert(offsetof(CompactFrameRecord, signalBits) == 57);
static_assert(offsetof(CompactFrameRecord, alarms) == 60);

// The record arrays of an index.
using FrameRecords = std::vector<FrameIndexRecord, LargeBlockAllocator<FrameIndexRecord>>;
using CompactRecords = std::vector<CompactFrameRecord, LargeBlockAllocator<CompactFrameRecord>>;

class CInfoFrameIdx;
namespace detail {
class IndexReader;
}

// What the player shell lends a frame index: viewer settings, the loading
// progress, the recording-password prompt and its memory, the identity texts,
// the info views, the recording list and the log. Every operation has a quiet
// default, so a worker's index (search, backup, export) needs no shell.
class FrameIndexShell {
public:
    virtual ~FrameIndexShell() = default;

    // Viewer settings.
    virtual bool DisplayTimeInPcZone() const { return false; }  // DISPLAYTIME is 1
    virtual bool SmartCalibration() const { return false; }     // SMARTCALIBRATION is 1
    virtual int AudioChannel() const { return 0; }              // AUDIOCH
    // The PC's zone offset in minutes (east positive, daylight saving
    // included) at a wall-clock time given as milliseconds read as UTC.
    virtual int PcZoneMinutes(std::int64_t wallMs) const;

    // Loading progress: shown with a text, hidden with show == false.
    virtual void ShowLoadingProgress(bool /*show*/, const QString& /*text*/) {}
    // The first record's recorder type, kept by the main frame.
    virtual void SetRecorderType(std::uint8_t /*type*/) {}

    // The password prompt: true when the user entered the expected number.
    virtual bool AskRecordingPassword(std::uint32_t /*expected*/) { return false; }
    // The password accepted last in this run (0 = none).
    virtual std::uint32_t AcceptedPassword() const { return 0; }
    virtual void SetAcceptedPassword(std::uint32_t /*password*/) {}

    virtual void SetVehicleDriverIds(const QString& /*vehicle*/, const QString& /*driver*/) {}
    // Hands the loaded track to the map and sensor views.
    virtual void FeedInfoViews(CInfoFrameIdx& /*index*/) {}
    // Blanks the video pane of channel 0 when it exists.
    virtual void ClearChannel0Picture() {}
    // The media data file paths of the recording list's active tab; empty
    // when no tab is active or no source is loaded.
    virtual QStringList ActiveRecordingList() const { return {}; }

    // The log (source InfoFrameIdx); by default the player's log.
    virtual void WriteLog(const QString& text);
};

class CInfoFrameIdx {
public:
    static constexpr int kMaxRecords = kMaxIndexRecords;
    static constexpr std::int64_t kNoFrameTime = 9999999999999LL;
    static constexpr std::size_t kAudioBlockSize = 8000;
    // The largest single data read; anything bigger is treated as damage.
    static constexpr std::uint32_t kMaxReadSize = 32u * 1024 * 1024;

    // The shell is borrowed and must outlive the index; null uses quiet defaults.
    explicit CInfoFrameIdx(FrameIndexShell* shell = nullptr);
    ~CInfoFrameIdx();
    CInfoFrameIdx(const CInfoFrameIdx&) = delete;
    // Takes a private copy of another index's records and state; keeps its
    // own read buffers and does not open the media data file.
    CInfoFrameIdx& operator=(const CInfoFrameIdx& other);

    int Reset();

    // path is the recording's .mdt path. compactForm selects the event
    // search's compact load; otherwise useIndexFile selects the navigator's
    // index-file load, else the index-or-scan load. 1 loaded, 0 not.
    int LoadFile(const QString& path, bool useIndexFile, bool compactForm);
    int ScanMediaFile(const QString& path);
    int LoadCompact(const QString& path);
    // The video export's load: video and audio records of every channel.
    int OpenIndex(const QString& path);

    // Loads (or keeps) the recording and seeks to stMs; stMs comes back as the
    // time of the frame found. 0 when the load fails or the time lies outside.
    int LoadFileAtTime(const QString& path, std::int64_t& stMs, bool force);
    int LoadFileAtTime(const QString& path, SYSTEMTIME& st, bool force);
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
    int NextAudioWithin(int from, int channel) const;
    bool FindAudioForTime(int channel, std::int64_t stMs);
    bool FindAudioForTime(int channel, SYSTEMTIME st);
    int FindKind3Record(std::int64_t seconds);

    // Data reads from the open media data file. The bytes stay valid until the
    // next read of the same kind and channel, or Reset. Null on any failure.
    const std::uint8_t* ReadFrameData(int index, int channel);
    const std::uint8_t* ReadAudioData(int index, int channel);
    const std::uint8_t* ReadKind3Data(int index);
    // The next audio block of the AUDIOCH channel, copied to dest when it fits
    // capacity. 1 copied (its size in *copied), 0 none.
    int GetNextAudioFrame(std::uint8_t* dest, std::size_t capacity, std::size_t* copied = nullptr);
    // Gathers up to ten following audio blocks of a channel into dest (at most
    // capacity bytes). Returns the bytes gathered, 0 when none.
    std::size_t GetAudioBlock(int channel, std::uint8_t* dest, std::size_t capacity = kAudioBlockSize);

    // Record access.
    std::uint32_t Count() const { return m_count; }
    bool IsCompact() const { return m_compact; }
    const FrameIndexRecord* Record(int index) const;
    FrameIndexRecord* Record(int index);
    const CompactFrameRecord* CompactRecord(int index) const;
    const FrameRecords& Records() const { return m_records; }
    FrameRecords& Records() { return m_records; }

    QString GetVehicleId() const { return m_vehicleId; }
    QString GetDriverId() const { return m_driverId; }
    QString GetFilePath() const { return m_mediaPath; }
    QString TempIndexPath() const { return m_tempIndexPath; }
    QString TempFolder() const { return m_tempFolder; }
    std::int64_t StartMs() const { return m_startMs; }
    std::int64_t EndMs() const { return m_endMs; }
    // The end time the index-file load keeps for a backward step into this recording.
    std::int64_t EndTimeMs() const { return m_endTimeMs; }
    SYSTEMTIME EndTime() const;
    bool SensorAligned() const { return m_sensorAligned; }
    std::uint32_t ChannelCount() const { return m_channelCount; }
    std::uint32_t Password() const { return m_password; }
    const MediaStreamHeader& StreamHeader() const { return m_streamHeader; }
    std::uint32_t VideoFrameCount(int channel) const;
    int VideoPos(int channel) const;
    int AudioPos(int channel) const;
    void SetVideoPos(int channel, int index);
    void SetAudioPos(int channel, int index);
    int SensorPos() const { return m_sensorPos; }
    int ExternalPos() const { return m_externalPos; }
    void SetSensorPos(int index) { m_sensorPos = index; }
    void SetExternalPos(int index) { m_externalPos = index; }
    bool MediaOpen() const { return m_mediaFd >= 0; }

    // A record's time in milliseconds: time x 1000 + milliseconds.
    static std::int64_t RecordMs(const MediaFrameInfo& info)
    {
        return std::int64_t(info.time) * 1000 + info.milliseconds;
    }

    // Finds a rebuilt index of this media file in our temporary folder, or
    // writes one there from the media data file. Returns the index file's
    // bytes (empty on failure); the file's path becomes TempIndexPath().
    QByteArray ObtainTempIndex(const QString& mediaPath);
    // The file name a rebuilt index of mediaPath gets in the temporary folder.
    static QString TempIndexName(const QString& mediaPath);

private:
    struct ReadBuffer {
        std::vector<std::uint8_t> bytes;
    };

    bool OpenIndexFile(const QString& path, bool rebuild, detail::IndexReader& reader);
    int LoadIndexFile(const QString& path);
    int LoadIndexOrScan(const QString& path);
    bool ReadMediaHeaders(const QString& path);
    bool RebuildIndex(const QString& mediaPath, const QString& destination, QByteArray* image);
    void BeginLoad(bool compact);
    struct ZoneCache {
        bool pcZone = false;
        std::int64_t quarter = std::numeric_limits<std::int64_t>::min();
        int minutes = 0;
    };
    int ZoneMinutes(const MediaFrameInfo& info, ZoneCache& cache) const;
    void ApplyZone(MediaFrameInfo& info, ZoneCache& cache) const;
    void SortRecords();
    void FindStartAndEnd();
    void ResetPositions(std::uint32_t channels);
    void OpenMedia(const QString& path, bool mddFallback);
    void CloseMedia();
    const std::uint8_t* ReadData(int index, ReadBuffer& buffer);
    bool ValidChannel(int channel) const { return channel >= 0 && std::uint32_t(channel) < m_channelCount; }
    bool ValidIndex(int index) const { return index >= 0 && std::uint32_t(index) < m_count; }
    bool IsPlayableVideo(int i, int channel) const;
    int SeekStream(std::int64_t t, int kind, int channel) const;

    FrameIndexShell* m_shell;
    MediaStreamHeader m_streamHeader{};
    std::int64_t m_startMs = 0;
    std::int64_t m_endMs = 0;
    std::int64_t m_endTimeMs = 0;
    bool m_sensorAligned = false;
    bool m_compact = false;
    std::mutex m_lock;
    FrameRecords m_records;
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
    QString m_tempIndexPath;
    QString m_tempFolder;
    int m_mediaFd = -1;
    std::uint64_t m_mediaSize = 0;
    std::vector<ReadBuffer> m_frameBuffers;
    std::vector<ReadBuffer> m_audioBuffers;
    ReadBuffer m_externalBuffer;
};

}  // namespace tl
