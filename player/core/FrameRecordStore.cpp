/*
 * Answers which record belongs to a time, channel or kind, as an index into the record span, with
 * -1 for none. Build enters the records into FrameStreams, whose stream ends let SeekVideo,
 * SeekStream, FindAudio and FindExternal skip most of the span after a binary search by time.
 * Their Walk counterparts go through the records one by one and need no streams. The quick forms
 * rely on records in time order and on streams built from the same span; the streams must be built
 * again when the records change, or the stored indices no longer fit.
 */
#include "FrameRecordStore.h"

#include <algorithm>

namespace tl {

namespace {

std::int64_t Ms(RecordSpan records, int i)
{
    return RecordTimeMs(records[std::size_t(i)].info);
}

bool OfStream(const MediaFrameInfo& info, int kind, int channel)
{
    // The channel counts for video and audio only; records of other kinds match by kind alone.
    return info.kind == kind && ((kind != kFrameVideo && kind != kFrameAudio) || info.channel == channel);
}

// The number of records (in time order) whose time passes the test.
template <typename Test>
int CountWhile(RecordSpan records, Test test)
{
    // A binary search: the test must hold for a leading part of the records and fail for the rest.
    // The result is also the index of the first record that fails, or the record count when none
    // does.
    const auto it = std::partition_point(records.begin(), records.end(),
                                         [&](const FrameIndexRecord& r) { return test(r.info); });
    return int(it - records.begin());
}

// The stream's last record before `before`, not looking before first.
int PrevOfStream(RecordSpan records, int before, int first, int kind, int channel)
{
    for (int i = before - 1; i >= first; --i) {
        if (OfStream(records[std::size_t(i)].info, kind, channel))
            return i;
    }
    return -1;
}

// The stream's first record at or after from, not looking past last.
int NextOfStream(RecordSpan records, int from, int last, int kind, int channel)
{
    for (int i = from; i <= last; ++i) {
        if (OfStream(records[std::size_t(i)].info, kind, channel))
            return i;
    }
    return -1;
}

}  // namespace

// ---------------------------------------------------------------------------
// FrameStreams

void FrameStreams::Build(RecordSpan records)
{
    // Cleared first, so that building again does not add to the earlier streams.
    Clear();
    for (std::size_t i = 0; i < records.size(); ++i)
        Add(std::uint32_t(i), records[i].info);
}

FrameStreams::Ends FrameStreams::Stream(int kind, int channel) const
{
    switch (kind) {
    case kFrameVideo:
        return Video(channel);
    case kFrameAudio:
        return Audio(channel);
    case kFrameSensor:
        return m_sensor;
    case kFrameExternal:
        return m_external;
    default:
        return {};
    }
}

// ---------------------------------------------------------------------------
// The rules

namespace frame_rules {

// Takes the channel's first playable record that is less than a second older than t, or later than
// t. With records at 0, 1000 and 2000 and t 1500, the first is too old and the second is taken. If
// every one is too old, the last is returned. hitMs is written only when the walk stops at a
// record not after t, so the caller must give it a starting value.
int SeekVideoWalk(RecordSpan records, std::int64_t t, int channel, std::int64_t* hitMs)
{
    int pos = -1;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!IsPlayableVideo(records[i].info, channel))
            continue;
        const std::int64_t ti = RecordTimeMs(records[i].info);
        pos = int(i);
        if (ti + 1000 <= t)
            continue;
        if (ti <= t && hitMs)
            *hitMs = ti;
        break;
    }
    return pos;
}

int SeekVideo(RecordSpan records, const FrameStreams& streams, std::int64_t t, int channel, std::int64_t* hitMs)
{
    const FrameStreams::Ends ends = streams.PlayableVideo(channel);
    if (ends.first < 0)
        return -1;
    const int from = CountWhile(records, [t](const MediaFrameInfo& info) { return RecordTimeMs(info) + 1000 <= t; });
    // The channel's playable records are all at least a second too old; as in the walk, the last
    // one is returned and hitMs stays untouched.
    if (from > ends.last)
        return ends.last;
    int pos = std::max(from, ends.first);
    while (!IsPlayableVideo(records[std::size_t(pos)].info, channel))
        ++pos;  // ends.last is playable: the scan stops there at the latest
    const std::int64_t ti = Ms(records, pos);
    if (ti <= t && hitMs)
        *hitMs = ti;
    return pos;
}

// Each record is judged only when its successor turns up, so the last record of a stream is never
// returned and a lone record gives -1. The start is compared in whole seconds, the successor in
// milliseconds. With records at 10200, 10600 and 11000, t 10700 gives the second, and t 10100
// still gives the first because both lie in the same second.
int SeekStreamWalk(RecordSpan records, std::int64_t t, int kind, int channel)
{
    const bool byChannel = kind == kFrameVideo || kind == kFrameAudio;
    const std::int64_t tSecond = FloorSeconds(t);
    int chosen = -1;
    int previous = -1;
    for (std::size_t j = 0; j < records.size(); ++j) {
        const MediaFrameInfo& info = records[j].info;
        if (info.kind != kind || (byChannel && info.channel != channel))
            continue;
        if (previous >= 0) {
            if (tSecond < FloorSeconds(RecordTimeMs(records[std::size_t(previous)].info)))
                break;
            chosen = previous;
            if (t < RecordTimeMs(info))
                break;
        }
        previous = int(j);
    }
    return chosen;
}

int SeekStream(RecordSpan records, const FrameStreams& streams, std::int64_t t, int kind, int channel)
{
    // The walk's answer for records in time order: the last record with a
    // successor that is not after t, else the first when its second is not
    // after t's.
    const FrameStreams::Ends ends = streams.Stream(kind, channel);
    if (!ends.HasTwo())
        return -1;
    const int notAfter = CountWhile(records, [t](const MediaFrameInfo& info) { return RecordTimeMs(info) <= t; });
    // The search begins below ends.last, since the stream's last record has no successor and
    // cannot be the answer.
    const int last = PrevOfStream(records, std::min(notAfter, ends.last), ends.first, kind, channel);
    if (last > ends.first)
        return last;
    // Here no later record qualified, so only the first is left, and it may lie after t within the
    // same second.
    return FloorSeconds(Ms(records, ends.first)) <= FloorSeconds(t) ? ends.first : -1;
}

// Returns the record before the one that starts within the next 100 ms after t. With records at
// 1000 and 1040, t 1000 gives the first; with 1000 and 5000, t 1100 gives -1, as the next start is
// too far off.
int FindAudioWalk(RecordSpan records, int channel, std::int64_t t)
{
    int previous = -1;
    for (std::size_t j = 0; j < records.size(); ++j) {
        const MediaFrameInfo& info = records[j].info;
        if (info.kind != kFrameAudio || info.channel != channel)
            continue;
        if (previous >= 0) {
            const std::int64_t tj = RecordTimeMs(info);
            if (tj - 100 <= t && t < tj)
                return previous;
        }
        previous = int(j);
    }
    return -1;
}

int FindAudio(RecordSpan records, const FrameStreams& streams, int channel, std::int64_t t)
{
    // The first record after t that has a previous one decides.
    const FrameStreams::Ends ends = streams.Audio(channel);
    if (!ends.HasTwo())
        return -1;
    const int notAfter = CountWhile(records, [t](const MediaFrameInfo& info) { return RecordTimeMs(info) <= t; });
    // Starting past ends.first makes sure that the record found has a predecessor in the stream to
    // return.
    const int from = std::max(notAfter, ends.first + 1);
    const int after = from > ends.last ? -1 : NextOfStream(records, from, ends.last, kFrameAudio, channel);
    if (after < 0 || Ms(records, after) - 100 > t)
        return -1;
    return PrevOfStream(records, after, ends.first, kFrameAudio, channel);
}

int FindExternalWalk(RecordSpan records, std::int64_t seconds)
{
    int found = -1;
    int previous = -1;
    for (std::size_t j = 0; j < records.size(); ++j) {
        const MediaFrameInfo& info = records[j].info;
        if (info.kind != kFrameExternal)
            continue;
        if (previous >= 0) {
            // Compares the time field in whole seconds, without the milliseconds. As a record is
            // judged at its successor, the last external record is never returned.
            if (std::int64_t(records[std::size_t(previous)].info.time) > seconds)
                break;
            found = previous;
        }
        previous = int(j);
    }
    return found;
}

int FindExternal(RecordSpan records, const FrameStreams& streams, std::int64_t seconds)
{
    const FrameStreams::Ends ends = streams.External();
    if (!ends.HasTwo())
        return -1;
    const int notAfter =
        CountWhile(records, [seconds](const MediaFrameInfo& info) { return std::int64_t(info.time) <= seconds; });
    return PrevOfStream(records, std::min(notAfter, ends.last), ends.first, kFrameExternal, 0);
}

int NextRecordOfKind(RecordSpan records, int from, int kind, int channel)
{
    const int n = int(records.size());
    // A from of -1 starts the search at record 0; the last record has nothing after it.
    if (from < -1 || from >= n - 1)
        return -1;
    const bool byChannel = kind == kFrameVideo || kind == kFrameAudio;
    for (int i = from + 1; i < n; ++i) {
        const MediaFrameInfo& info = records[std::size_t(i)].info;
        if (info.kind == kind && (!byChannel || info.channel == channel))
            return i;
    }
    return -1;
}

int NextKeyFrameNear(RecordSpan records, int from, int channel, std::int64_t t, bool takeFirst)
{
    const int n = int(records.size());
    if (from < -1 || from >= n)
        return -1;
    for (int i = from + 1; i < n; ++i) {
        const MediaFrameInfo& info = records[std::size_t(i)].info;
        if (info.kind != kFrameVideo || info.channel != channel || info.frameType != 2)
            continue;
        if (takeFirst)
            return i;
        // Unless takeFirst is set, the frame must lie 0 to 1000 ms before t. Others are passed
        // over and the scan goes on, to the end if need be.
        const std::int64_t d = t - RecordTimeMs(info);
        if (d >= 0 && d <= 1000)
            return i;
    }
    return -1;
}

int PrevVideoRecord(RecordSpan records, int from, int channel)
{
    // from itself is not examined, so it may equal the record count to search back from the very
    // end.
    if (from <= 0 || from > int(records.size()))
        return -1;
    for (int i = from - 1; i >= 0; --i) {
        if (IsPlayableVideo(records[std::size_t(i)].info, channel))
            return i;
    }
    return -1;
}

int PrevVideoNear(RecordSpan records, int channel, int from, std::int64_t t)
{
    if (from <= 0 || from > int(records.size()))
        return -1;
    for (int i = from - 1; i >= 0; --i) {
        if (!IsPlayableVideo(records[std::size_t(i)].info, channel))
            continue;
        // The window lies on the other side than in NextKeyFrameNear: the record must be 0 to 1000
        // ms after t.
        const std::int64_t d = RecordTimeMs(records[std::size_t(i)].info) - t;
        if (d >= 0 && d <= 1000)
            return i;
    }
    return -1;
}

int NextAudioWithin(RecordSpan records, int from, int channel)
{
    const int j = NextRecordOfKind(records, from, kFrameAudio, channel);
    // With from at -1 there is no record to measure the gap from, so the limit does not apply. A
    // gap of exactly 1000 ms is still accepted.
    if (from >= 0 && j >= 0
        && RecordTimeMs(records[std::size_t(j)].info) - RecordTimeMs(records[std::size_t(from)].info) > 1000)
        return -1;
    return j;
}

// Collects playable frames backwards from target to the nearest one of type 2, then reverses them
// into record order. With type 2 at 3 and other frames at 5 and 8, target 8 gives 3, 5, 8.
std::vector<int> KeyFrameRun(RecordSpan records, int channel, int target, int maxFrames)
{
    std::vector<int> run;
    if (target < 0 || target >= int(records.size()) || !IsPlayableVideo(records[std::size_t(target)].info, channel))
        return run;
    for (int i = target; i >= 0 && int(run.size()) < maxFrames; i = PrevVideoRecord(records, i, channel)) {
        run.push_back(i);
        if (records[std::size_t(i)].info.frameType == 2) {
            std::reverse(run.begin(), run.end());
            return run;
        }
    }
    // The start of the records or maxFrames was reached before a type 2 frame, so the partial run
    // is dropped. In the example above, maxFrames 2 ends here.
    return {};
}

}  // namespace frame_rules

}  // namespace tl
