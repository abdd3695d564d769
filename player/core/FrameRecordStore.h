// The records of a frame index and the rules that search them: the record
// forms, the record array, the stream ends noted while the records are
// copied, and the seek and search rules as pure functions over the records
// (no file, no state of their own).
//
// A FrameStreams belongs to the frame index that built it and follows its
// owner's thread and lock.
#pragma once

#include "player/core/LargeBlockAllocator.h"
#include "player/core/RecordingFiles.h"

#include <cstddef>
#include <cstdint>
#include <limits>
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

// Where each stream begins and ends in the record array, and whether the
// records are in time order, noted record by record while the array is
// filled: the first and last video record and playable video record of every
// channel, the first and last audio record of every channel, and the first
// and last sensor and external record. With the records in time order the
// searches find a time by binary search over the whole array and then look
// for their stream's record near it; the ends bound that local scan.
class FrameStreams {
public:
    struct Ends {
        int first = -1;
        int last = -1;
        // Two records or more (an end needs a later record of its stream).
        bool HasTwo() const { return first >= 0 && last > first; }
    };

    void Clear() { *this = FrameStreams(); }
    // Notes the record at index (indexes come in rising order).
    void Add(std::uint32_t index, const MediaFrameInfo& info)
    {
        const std::int64_t ms = RecordTimeMs(info);
        m_sorted = m_sorted && ms >= m_lastMs;
        m_lastMs = ms;
        switch (info.kind) {
        case kFrameVideo: {
            ChannelEnds& channel = Channel(info.channel);
            Note(channel.video, index);
            if (info.frameType == 1 || info.frameType == 2)
                Note(channel.playable, index);
            break;
        }
        case kFrameAudio:
            Note(Channel(info.channel).audio, index);
            break;
        case kFrameSensor:
            Note(m_sensor, index);
            break;
        case kFrameExternal:
            Note(m_external, index);
            break;
        default:
            break;
        }
    }
    // Notes a whole array.
    void Build(RecordSpan records);

    // True while every record noted was not earlier than the one before.
    bool Sorted() const { return m_sorted; }
    Ends Video(int channel) const { return InRange(channel) ? m_channels[std::size_t(channel)].video : Ends{}; }
    Ends PlayableVideo(int channel) const { return InRange(channel) ? m_channels[std::size_t(channel)].playable : Ends{}; }
    Ends Audio(int channel) const { return InRange(channel) ? m_channels[std::size_t(channel)].audio : Ends{}; }
    Ends Sensor() const { return m_sensor; }
    Ends External() const { return m_external; }
    // The ends of kFrameAudio (of a channel), kFrameSensor or kFrameExternal.
    Ends Stream(int kind, int channel) const;

private:
    struct ChannelEnds {
        Ends video;
        Ends playable;
        Ends audio;
    };
    bool InRange(int channel) const { return channel >= 0 && std::size_t(channel) < m_channels.size(); }
    ChannelEnds& Channel(std::uint8_t channel)
    {
        if (channel >= m_channels.size())
            m_channels.resize(std::size_t(channel) + 1);
        return m_channels[channel];
    }
    static void Note(Ends& ends, std::uint32_t index)
    {
        if (ends.first < 0)
            ends.first = int(index);
        ends.last = int(index);
    }

    bool m_sorted = true;
    std::int64_t m_lastMs = std::numeric_limits<std::int64_t>::min();
    std::vector<ChannelEnds> m_channels;  // up to the highest channel seen
    Ends m_sensor;
    Ends m_external;
};

// The seek and search rules. Indexes are positions in the record array;
// -1 means none. The *Walk forms go through the records one by one and hold
// for any order; the others need the records in time order, search them by
// time and give the same answers.
namespace frame_rules {

// The video position of a channel for a seek to t: the first playable video
// record that is not a whole second or more before t, else the channel's last
// playable one. *hitMs becomes that record's time when it is not after t.
int SeekVideoWalk(RecordSpan records, std::int64_t t, int channel, std::int64_t* hitMs);
int SeekVideo(RecordSpan records, const FrameStreams& streams, std::int64_t t, int channel, std::int64_t* hitMs);

// The position of an audio, sensor or external stream for a seek to t: among
// the stream's records that have a later one, the last whose successor is not
// after t, stopping at a record whose second is after t's.
int SeekStreamWalk(RecordSpan records, std::int64_t t, int kind, int channel);
int SeekStream(RecordSpan records, const FrameStreams& streams, std::int64_t t, int kind, int channel);

// The audio record before the first one of the channel that lies within
// 100 ms after t.
int FindAudioWalk(RecordSpan records, int channel, std::int64_t t);
int FindAudio(RecordSpan records, const FrameStreams& streams, int channel, std::int64_t t);

// The last external record with a later one whose second is not after
// seconds, stopping at the first that is; -1 when none qualifies.
int FindExternalWalk(RecordSpan records, std::int64_t seconds);
int FindExternal(RecordSpan records, const FrameStreams& streams, std::int64_t seconds);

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
// What a decoder needs to draw the playable video record target: the playable
// video records of its channel from the key frame at or before it up to it,
// in decoding (file) order, the key frame first. Empty when target is no
// playable video record of the channel or no key frame lies within maxFrames
// frames of it.
std::vector<int> KeyFrameRun(RecordSpan records, int channel, int target, int maxFrames);

}  // namespace frame_rules

}  // namespace tl
