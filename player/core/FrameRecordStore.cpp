#include "FrameRecordStore.h"

#include <algorithm>

namespace tl {

namespace {

const std::vector<std::uint32_t> kNone;

template <typename List>
auto& Slot(List& lists, std::size_t i)
{
    if (lists.size() <= i)
        lists.resize(i + 1);
    return lists[i];
}

std::vector<std::uint32_t>& List(std::vector<std::vector<std::uint32_t>>& lists, std::size_t i, std::size_t reserve)
{
    std::vector<std::uint32_t>& list = Slot(lists, i);
    if (list.capacity() < reserve)
        list.reserve(reserve);
    return list;
}

std::int64_t Ms(RecordSpan records, std::uint32_t i)
{
    return RecordTimeMs(records[i].info);
}

}  // namespace

// ---------------------------------------------------------------------------
// FrameStreams

void FrameStreams::Clear()
{
    *this = FrameStreams();
}

void FrameStreams::Reserve(std::size_t count)
{
    m_reserve = count;
    m_sensor.reserve(count);
    m_external.reserve(count);
}

void FrameStreams::Add(std::uint32_t index, const MediaFrameInfo& info)
{
    const std::int64_t ms = RecordTimeMs(info);
    if (m_any && ms < m_lastMs)
        m_sorted = false;
    m_any = true;
    m_lastMs = ms;
    switch (info.kind) {
    case kFrameVideo: {
        Ends& ends = Slot(m_videoEnds, info.channel);
        if (ends.first < 0)
            ends.first = int(index);
        ends.last = int(index);
        if (info.frameType == 1 || info.frameType == 2)
            List(m_playable, info.channel, m_reserve).push_back(index);
        break;
    }
    case kFrameAudio:
        List(m_audio, info.channel, m_reserve).push_back(index);
        break;
    case kFrameSensor:
        m_sensor.push_back(index);
        break;
    case kFrameExternal:
        m_external.push_back(index);
        break;
    default:
        break;
    }
}

void FrameStreams::Build(RecordSpan records)
{
    Clear();
    Reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        Add(std::uint32_t(i), records[i].info);
}

const std::vector<std::uint32_t>& FrameStreams::PlayableVideo(int channel) const
{
    return channel >= 0 && std::size_t(channel) < m_playable.size() ? m_playable[std::size_t(channel)] : kNone;
}

const std::vector<std::uint32_t>& FrameStreams::Audio(int channel) const
{
    return channel >= 0 && std::size_t(channel) < m_audio.size() ? m_audio[std::size_t(channel)] : kNone;
}

const std::vector<std::uint32_t>& FrameStreams::Stream(int kind, int channel) const
{
    switch (kind) {
    case kFrameAudio:
        return Audio(channel);
    case kFrameSensor:
        return m_sensor;
    case kFrameExternal:
        return m_external;
    default:
        return kNone;
    }
}

FrameStreams::Ends FrameStreams::VideoEnds(int channel) const
{
    return channel >= 0 && std::size_t(channel) < m_videoEnds.size() ? m_videoEnds[std::size_t(channel)] : Ends{};
}

// ---------------------------------------------------------------------------
// The rules

namespace frame_rules {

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

int SeekVideo(RecordSpan records, const std::vector<std::uint32_t>& playable, std::int64_t t, std::int64_t* hitMs)
{
    if (playable.empty())
        return -1;
    const auto it = std::partition_point(playable.begin(), playable.end(),
                                         [&](std::uint32_t i) { return Ms(records, i) + 1000 <= t; });
    if (it == playable.end())
        return int(playable.back());
    const std::int64_t ti = Ms(records, *it);
    if (ti <= t && hitMs)
        *hitMs = ti;
    return int(*it);
}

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

int SeekStream(RecordSpan records, const std::vector<std::uint32_t>& stream, std::int64_t t)
{
    // The walk's answer for records in time order: the last record with a
    // successor that is not after t, else the first when its second is not
    // after t's.
    if (stream.size() < 2)
        return -1;
    const auto notAfter = std::partition_point(stream.begin(), stream.end(),
                                               [&](std::uint32_t i) { return Ms(records, i) <= t; });
    const std::ptrdiff_t last = std::min<std::ptrdiff_t>((notAfter - stream.begin()) - 1, std::ptrdiff_t(stream.size()) - 2);
    if (last >= 1)
        return int(stream[std::size_t(last)]);
    return FloorSeconds(Ms(records, stream[0])) <= FloorSeconds(t) ? int(stream[0]) : -1;
}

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

int FindAudio(RecordSpan records, const std::vector<std::uint32_t>& audio, std::int64_t t)
{
    // The first record after t that has a previous one decides.
    auto after = std::partition_point(audio.begin(), audio.end(), [&](std::uint32_t i) { return Ms(records, i) <= t; });
    if (after == audio.begin() && after != audio.end())
        ++after;
    if (after == audio.end() || Ms(records, *after) - 100 > t)
        return -1;
    return int(*(after - 1));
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
            if (std::int64_t(records[std::size_t(previous)].info.time) > seconds)
                break;
            found = previous;
        }
        previous = int(j);
    }
    return found;
}

int FindExternal(RecordSpan records, const std::vector<std::uint32_t>& external, std::int64_t seconds)
{
    const auto after = std::partition_point(external.begin(), external.end(), [&](std::uint32_t i) {
        return std::int64_t(records[i].info.time) <= seconds;
    });
    const std::ptrdiff_t last = std::min<std::ptrdiff_t>((after - external.begin()) - 1, std::ptrdiff_t(external.size()) - 2);
    return last >= 0 ? int(external[std::size_t(last)]) : -1;
}

int NextRecordOfKind(RecordSpan records, int from, int kind, int channel)
{
    const int n = int(records.size());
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
        const std::int64_t d = t - RecordTimeMs(info);
        if (d >= 0 && d <= 1000)
            return i;
    }
    return -1;
}

int PrevVideoRecord(RecordSpan records, int from, int channel)
{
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
        const std::int64_t d = RecordTimeMs(records[std::size_t(i)].info) - t;
        if (d >= 0 && d <= 1000)
            return i;
    }
    return -1;
}

int NextAudioWithin(RecordSpan records, int from, int channel)
{
    const int j = NextRecordOfKind(records, from, kFrameAudio, channel);
    if (from >= 0 && j >= 0
        && RecordTimeMs(records[std::size_t(j)].info) - RecordTimeMs(records[std::size_t(from)].info) > 1000)
        return -1;
    return j;
}

}  // namespace frame_rules

}  // namespace tl
