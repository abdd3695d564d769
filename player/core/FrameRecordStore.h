// The records of a frame index and the rules that search them: the record
// forms, the record array, the per-stream positions gathered while the
// records are copied, and the seek and search rules as pure functions over
// the records (no file, no state of their own).
//
// A FrameStreams belongs to the frame index that built it and follows its
// owner's thread and lock.
#pragma once

#include "player/core/LargeBlockAllocator.h"
#include "player/core/RecordingFiles.h"

#include <cstddef>
#include <cstdint>
#include <span>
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
using RecordSpan = std::span<const FrameIndexRecord>;

// A record's time in milliseconds: time x 1000 + milliseconds.
inline std::int64_t RecordTimeMs(const MediaFrameInfo& info)
{
    return std::int64_t(info.time) * 1000 + info.milliseconds;
}

inline std::int64_t RecordTimeMs(const CompactFrameRecord& record)
{
    return std::int64_t(record.time) * 1000 + record.milliseconds;
}

// Seconds of a millisecond time, rounded down.
inline std::int64_t FloorSeconds(std::int64_t ms)
{
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

// A video record the player shows: a key frame or a predicted frame.
inline bool IsPlayableVideo(const MediaFrameInfo& info, int channel)
{
    return info.kind == kFrameVideo && info.channel == channel && (info.frameType == 1 || info.frameType == 2);
}

// Where each stream's records lie in the record array, gathered record by
// record while the array is filled: the positions of the playable video of
// every channel, of the audio of every channel, of the sensor and external
// records, and the first and last video record of every channel. With the
// records in time order the searches run on these lists.
class FrameStreams {
public:
    struct Ends {
        int first = -1;
        int last = -1;
    };

    void Clear();
    // Room for count records in every list, so that filling them never
    // moves them (untouched room costs no memory).
    void Reserve(std::size_t count);
    // Adds the record at index (indexes come in rising order).
    void Add(std::uint32_t index, const MediaFrameInfo& info);
    // Fills the lists from a whole array.
    void Build(RecordSpan records);

    // True while every record added was not earlier than the one before.
    bool Sorted() const { return m_sorted; }
    const std::vector<std::uint32_t>& PlayableVideo(int channel) const;
    const std::vector<std::uint32_t>& Audio(int channel) const;
    const std::vector<std::uint32_t>& Sensor() const { return m_sensor; }
    const std::vector<std::uint32_t>& External() const { return m_external; }
    // The positions of a stream of kFrameAudio, kFrameSensor or kFrameExternal.
    const std::vector<std::uint32_t>& Stream(int kind, int channel) const;
    Ends VideoEnds(int channel) const;

private:
    bool m_sorted = true;
    std::size_t m_reserve = 0;
    std::int64_t m_lastMs = 0;
    bool m_any = false;
    std::vector<std::vector<std::uint32_t>> m_playable;
    std::vector<std::vector<std::uint32_t>> m_audio;
    std::vector<std::uint32_t> m_sensor;
    std::vector<std::uint32_t> m_external;
    std::vector<Ends> m_videoEnds;
};

// The seek and search rules. Indexes are positions in the record array;
// -1 means none. The *Walk forms go through the records one by one and hold
// for any order; the others search the stream lists and give the same
// answers when the records are in time order.
namespace frame_rules {

// The video position of a channel for a seek to t: the first playable video
// record that is not a whole second or more before t, else the channel's last
// playable one. *hitMs becomes that record's time when it is not after t.
int SeekVideoWalk(RecordSpan records, std::int64_t t, int channel, std::int64_t* hitMs);
int SeekVideo(RecordSpan records, const std::vector<std::uint32_t>& playable, std::int64_t t, std::int64_t* hitMs);

// The position of an audio, sensor or external stream for a seek to t: among
// the stream's records that have a later one, the last whose successor is not
// after t, stopping at a record whose second is after t's.
int SeekStreamWalk(RecordSpan records, std::int64_t t, int kind, int channel);
int SeekStream(RecordSpan records, const std::vector<std::uint32_t>& stream, std::int64_t t);

// The audio record before the first one of the channel that lies within
// 100 ms after t.
int FindAudioWalk(RecordSpan records, int channel, std::int64_t t);
int FindAudio(RecordSpan records, const std::vector<std::uint32_t>& audio, std::int64_t t);

// The last external record with a later one whose second is not after
// seconds, stopping at the first that is; -1 when none qualifies.
int FindExternalWalk(RecordSpan records, std::int64_t seconds);
int FindExternal(RecordSpan records, const std::vector<std::uint32_t>& external, std::int64_t seconds);

// The next record of a kind after from (of the channel for video and audio).
int NextRecordOfKind(RecordSpan records, int from, int kind, int channel);
// The next key frame of the channel after from: the first one when
// takeFirst, else the first within a second before t.
int NextKeyFrameNear(RecordSpan records, int from, int channel, std::int64_t t, bool takeFirst);
// The playable video record of the channel before from.
int PrevVideoRecord(RecordSpan records, int from, int channel);
// The playable video record of the channel before from within a second after t.
int PrevVideoNear(RecordSpan records, int channel, int from, std::int64_t t);
// The next audio record of the channel after from, when within a second of it.
int NextAudioWithin(RecordSpan records, int from, int channel);

}  // namespace frame_rules

}  // namespace tl
