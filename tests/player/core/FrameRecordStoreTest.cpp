#include "player/core/FrameRecordStore.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

namespace tl {
namespace {

constexpr std::int64_t T0 = 1700000000000LL;

FrameIndexRecord Make(int kind, int channel, std::int64_t ms, int frameType = 0)
{
    FrameIndexRecord r{};
    r.info.kind = std::uint8_t(kind);
    r.info.channel = std::uint8_t(channel);
    r.info.frameType = std::uint8_t(frameType);
    r.info.time = std::uint32_t(ms / 1000);
    r.info.milliseconds = std::uint16_t(ms % 1000);
    return r;
}

// Records in time order: several kinds and channels, equal times, gaps of
// more than a second, streams of one record and streams with none.
std::vector<FrameIndexRecord> Records(unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<FrameIndexRecord> out;
    std::int64_t t = T0 + 500;
    for (int i = 0; i < 400; ++i) {
        const unsigned roll = rng() % 100;
        t += roll < 5 ? 0 : roll < 10 ? 1000 + rng() % 2500 : rng() % 150;
        const unsigned what = rng() % 10;
        if (what < 4)
            out.push_back(Make(kFrameVideo, int(rng() % 2), t, int(rng() % 3)));  // type 0 is not playable
        else if (what < 7)
            out.push_back(Make(kFrameAudio, int(rng() % 2), t));
        else if (what < 9)
            out.push_back(Make(kFrameSensor, int(rng() % 2), t));  // any channel is the one sensor stream
        else if (seed % 3 != 0)
            out.push_back(Make(kFrameExternal, 0, t));
    }
    if (seed % 4 == 1)
        out.push_back(Make(kFrameVideo, 3, t + 10, 2));  // a channel with one record
    return out;
}

// Every interesting time: around each record's time and second, and far
// before and after.
std::set<std::int64_t> Times(const std::vector<FrameIndexRecord>& records)
{
    std::set<std::int64_t> times{T0 - 5000, T0, 0, T0 + 10'000'000};
    for (const FrameIndexRecord& r : records) {
        const std::int64_t ms = RecordTimeMs(r.info);
        for (std::int64_t d : {-1001, -1000, -999, -101, -100, -99, -1, 0, 1, 99, 100, 999, 1000, 1001})
            times.insert(ms + d);
        times.insert(FloorSeconds(ms) * 1000);
        times.insert(FloorSeconds(ms) * 1000 + 999);
    }
    return times;
}

// The binary searches give the walk's answer in every case.
TEST(FrameRecordRules, SearchesAgreeWithTheWalks)
{
    for (unsigned seed = 0; seed < 12; ++seed) {
        const std::vector<FrameIndexRecord> vector = Records(seed);
        const RecordSpan records(vector.data(), vector.size());
        FrameStreams streams;
        streams.Build(records);
        ASSERT_TRUE(streams.Sorted());
        for (const std::int64_t t : Times(vector)) {
            for (int channel = 0; channel < 4; ++channel) {
                std::int64_t walkHit = -7, searchHit = -7;
                EXPECT_EQ(frame_rules::SeekVideoWalk(records, t, channel, &walkHit),
                          frame_rules::SeekVideo(records, streams, t, channel, &searchHit))
                    << "seed " << seed << " t " << t << " channel " << channel;
                EXPECT_EQ(walkHit, searchHit) << "seed " << seed << " t " << t;
                EXPECT_EQ(frame_rules::SeekStreamWalk(records, t, kFrameAudio, channel),
                          frame_rules::SeekStream(records, streams, t, kFrameAudio, channel))
                    << "seed " << seed << " t " << t << " channel " << channel;
                EXPECT_EQ(frame_rules::FindAudioWalk(records, channel, t),
                          frame_rules::FindAudio(records, streams, channel, t))
                    << "seed " << seed << " t " << t << " channel " << channel;
            }
            EXPECT_EQ(frame_rules::SeekStreamWalk(records, t, kFrameSensor, 0),
                      frame_rules::SeekStream(records, streams, t, kFrameSensor, 0))
                << "seed " << seed << " t " << t;
            EXPECT_EQ(frame_rules::SeekStreamWalk(records, t, kFrameExternal, 0),
                      frame_rules::SeekStream(records, streams, t, kFrameExternal, 0))
                << "seed " << seed << " t " << t;
            EXPECT_EQ(frame_rules::FindExternalWalk(records, FloorSeconds(t)),
                      frame_rules::FindExternal(records, streams, FloorSeconds(t)))
                << "seed " << seed << " t " << t;
        }
    }
}

// Small hand-made cases where the rules have edges: no records, one record,
// two records a second apart, equal times.
TEST(FrameRecordRules, EdgeCases)
{
    const std::vector<FrameIndexRecord> none;
    FrameStreams empty;
    empty.Build(RecordSpan(none));
    std::int64_t hit = -1;
    EXPECT_EQ(frame_rules::SeekVideo(none, empty, T0, 0, &hit), -1);
    EXPECT_EQ(frame_rules::SeekStream(none, empty, T0, kFrameAudio, 0), -1);

    const std::vector<FrameIndexRecord> some = {
        Make(kFrameVideo, 0, T0, 2),         Make(kFrameAudio, 0, T0 + 10),
        Make(kFrameVideo, 0, T0 + 1000, 1),  Make(kFrameVideo, 0, T0 + 1000, 1),
        Make(kFrameAudio, 0, T0 + 1010),     Make(kFrameVideo, 0, T0 + 2500, 0),
        Make(kFrameAudio, 0, T0 + 2600),
    };
    FrameStreams streams;
    streams.Build(some);
    const struct {
        std::int64_t t;
        int video;
        std::int64_t hit;  // -1: none
        int audio;
    } cases[] = {
        {T0 - 1, 0, -1, -1},      // before everything: the first frame, not a hit
        {T0, 0, T0, 1},           // on the first frame; audio's first record qualifies by its second
        {T0 + 999, 0, T0, 1},
        {T0 + 1000, 2, T0 + 1000, 1},  // equal times: the first of them; audio at +1010 is later
        {T0 + 1010, 2, T0 + 1000, 4},
        {T0 + 2400, 3, -1, 4},    // a second past both frames, none playable after: the last one
        {T0 + 9000, 3, -1, 4},    // after the end: the last playable frame, the last audio with a later one
    };
    for (const auto& c : cases) {
        hit = -1;
        EXPECT_EQ(frame_rules::SeekVideo(some, streams, c.t, 0, &hit), c.video) << c.t - T0;
        EXPECT_EQ(hit, c.hit) << c.t - T0;
        EXPECT_EQ(frame_rules::SeekStream(some, streams, c.t, kFrameAudio, 0), c.audio) << c.t - T0;
        std::int64_t walkHit = -1;
        EXPECT_EQ(frame_rules::SeekVideoWalk(some, c.t, 0, &walkHit), c.video) << c.t - T0;
        EXPECT_EQ(frame_rules::SeekStreamWalk(some, c.t, kFrameAudio, 0), c.audio) << c.t - T0;
    }
}

// Records out of time order are noticed, so the index walks them instead.
// The frames a decoder needs for a picture: from the channel's key frame at
// or before it, the other channel, audio and unplayable frames left out.
TEST(FrameRecordRules, KeyFrameRunStartsAtTheKeyFrameBefore)
{
    // Kind, channel, ms after T0, frame type.
    const int rows[][4] = {
        {kFrameVideo, 0, 0, 2},    // 0
        {kFrameVideo, 1, 0, 2},    // 1 other channel
        {kFrameAudio, 0, 10, 0},   // 2
        {kFrameVideo, 0, 100, 1},  // 3
        {kFrameVideo, 1, 100, 1},  // 4
        {kFrameVideo, 0, 200, 0},  // 5 not playable
        {kFrameVideo, 0, 300, 1},  // 6
        {kFrameVideo, 0, 400, 2},  // 7
        {kFrameVideo, 0, 500, 1},  // 8
        {kFrameVideo, 1, 500, 1},  // 9
    };
    std::vector<FrameIndexRecord> v;
    for (const auto& r : rows)
        v.push_back(Make(r[0], r[1], T0 + r[2], r[3]));
    const RecordSpan records(v.data(), v.size());
    struct Case {
        int channel;
        int target;
        int max;
        std::vector<int> want;
    };
    const Case cases[] = {
        {0, 0, 10, {0}},           // a key frame alone
        {0, 6, 10, {0, 3, 6}},
        {0, 8, 10, {7, 8}},        // the nearest key frame
        {1, 9, 10, {1, 4, 9}},
        {0, 6, 2, {}},             // the key frame further back than allowed
        {0, 6, 3, {0, 3, 6}},
        {0, 5, 10, {}},            // no playable frame
        {0, 2, 10, {}},            // audio
        {1, 3, 10, {}},            // another channel's frame
        {0, -1, 10, {}},
        {0, 10, 10, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frame_rules::KeyFrameRun(records, c.channel, c.target, c.max), c.want)
            << "channel " << c.channel << " target " << c.target;
    // A channel whose first frames are predicted ones: nothing to start from.
    std::vector<FrameIndexRecord> late;
    late.push_back(Make(kFrameVideo, 0, T0, 1));
    late.push_back(Make(kFrameVideo, 0, T0 + 100, 1));
    EXPECT_TRUE(frame_rules::KeyFrameRun(RecordSpan(late.data(), late.size()), 0, 1, 10).empty());
}

TEST(FrameRecordRules, StreamsNoticeDisorder)
{
    const std::vector<FrameIndexRecord> records = {Make(kFrameVideo, 0, T0 + 5), Make(kFrameAudio, 0, T0)};
    FrameStreams streams;
    streams.Build(records);
    EXPECT_FALSE(streams.Sorted());
}

}  // namespace
}  // namespace tl
