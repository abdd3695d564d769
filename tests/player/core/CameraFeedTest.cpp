// The feed of a camera other than the navigator's, on a generated
// four-camera recording: which frames reach the pane for a time, decoded
// from the key frame before it, only the new ones while time moves on.
#include "player/core/CameraFeed.h"

#include "common/Folders.h"
#include "tests/support/TempDir.h"
#include "tools/samplecard/SampleCard.h"

#include <gtest/gtest.h>

#include <vector>

namespace tl {
namespace {

struct FakeFeedPane : CameraFeedPane {
    void DecodeFrame(const std::uint8_t* data, const FrameIndexRecord& rec) override
    {
        EXPECT_NE(data, nullptr);
        channels.push_back(rec.info.channel);
        decoded.push_back(RecordTimeMs(rec.info));
    }
    void ShowFrame(const std::uint8_t* data, const FrameIndexRecord& rec) override
    {
        EXPECT_NE(data, nullptr);
        channels.push_back(rec.info.channel);
        shown.push_back(RecordTimeMs(rec.info));
        lastNumber = rec.frameNumber;
        lastKey = rec.info.frameType == 2;
    }
    void ClearPicture() override { ++clears; }
    void Forget()
    {
        decoded.clear();
        shown.clear();
    }
    std::vector<std::int64_t> decoded, shown;
    std::vector<int> channels;
    std::uint32_t lastNumber = 0;
    bool lastKey = false;
    int clears = 0;
};

// Four cameras, 10 frames a second, a key frame every second.
class CameraFeedTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new test::TempDir;
        samplecard::SampleCardOptions o;
        o.outDir = s_dir->file("card");
        o.durationSeconds = 3;
        o.recordingSeconds = 3;
        o.channels = 4;
        o.fps = 10;
        o.width = 160;
        o.height = 120;
        s_card = new samplecard::SampleCardResult(samplecard::WriteSampleCard(o));
    }
    static void TearDownTestSuite()
    {
        delete s_card;
        delete s_dir;
    }
    void SetUp() override
    {
        SetFolderOverride(Folder::Temp, dir.file("private"));
        ASSERT_TRUE(s_card->ok) << qPrintable(s_card->error);
        path = s_card->recordings.front().mdtPath;
        t0 = s_card->recordings.front().startWallSeconds * 1000;
    }
    void TearDown() override { SetFolderOverride(Folder::Temp, {}); }
    bool follow(int channel, std::int64_t ms, bool keyOnly = false)
    {
        return feed.Follow(path, FrameIndexSettings{}, channel, ms, keyOnly, pane);
    }
    static std::vector<std::int64_t> frames(std::int64_t from, std::int64_t to)
    {
        std::vector<std::int64_t> out;
        for (std::int64_t t = from; t <= to; t += 100)
            out.push_back(t);
        return out;
    }

    static inline test::TempDir* s_dir = nullptr;
    static inline samplecard::SampleCardResult* s_card = nullptr;
    test::TempDir dir;
    QString path;
    std::int64_t t0 = 0;
    CCameraFeed feed;
    FakeFeedPane pane;
};

TEST_F(CameraFeedTest, ThePictureAtATimeIsDecodedFromItsKeyFrame)
{
    // Paused at 1.45 s: the frame of 1.4 s, after the frames from 1.0 s on.
    ASSERT_TRUE(follow(2, t0 + 1450));
    EXPECT_EQ(pane.decoded, frames(t0 + 1000, t0 + 1300));
    EXPECT_EQ(pane.shown, std::vector<std::int64_t>{t0 + 1400});
    EXPECT_EQ(pane.lastNumber, 15u);
    EXPECT_EQ(feed.FrameCount(), 30);
    for (int c : pane.channels)
        EXPECT_EQ(c, 2);

    // The same frame again: nothing; the next ones: only they.
    pane.Forget();
    EXPECT_TRUE(follow(2, t0 + 1499));
    EXPECT_TRUE(pane.shown.empty());
    EXPECT_TRUE(follow(2, t0 + 1500));
    EXPECT_TRUE(follow(2, t0 + 1700));  // a frame skipped: decoded on the way
    EXPECT_EQ(pane.decoded, std::vector<std::int64_t>{t0 + 1600});
    EXPECT_EQ(pane.shown, (std::vector<std::int64_t>{t0 + 1500, t0 + 1700}));

    // Past the next key frame, and back: from the key frame again.
    pane.Forget();
    EXPECT_TRUE(follow(2, t0 + 2200));
    EXPECT_EQ(pane.decoded, frames(t0 + 2000, t0 + 2100));
    pane.Forget();
    EXPECT_TRUE(follow(2, t0 + 300));
    EXPECT_EQ(pane.decoded, frames(t0, t0 + 200));
    EXPECT_EQ(pane.shown, std::vector<std::int64_t>{t0 + 300});

    // The pane was reset elsewhere: the frame comes again, from its key frame.
    pane.Forget();
    feed.Forget();
    EXPECT_TRUE(follow(2, t0 + 300));
    EXPECT_EQ(pane.decoded, frames(t0, t0 + 200));
    EXPECT_EQ(pane.clears, 0);
}

TEST_F(CameraFeedTest, FastOrBackwardPlayShowsKeyFramesOnly)
{
    ASSERT_TRUE(follow(1, t0 + 1450, true));
    EXPECT_TRUE(pane.decoded.empty());
    EXPECT_EQ(pane.shown, std::vector<std::int64_t>{t0 + 1000});
    EXPECT_TRUE(pane.lastKey);
    EXPECT_TRUE(follow(1, t0 + 1900, true));
    EXPECT_EQ(pane.shown.size(), 1u);
    EXPECT_TRUE(follow(1, t0 + 400, true));
    EXPECT_EQ(pane.shown.back(), t0);
    // Back to 1x: on from the key frame the pane holds.
    pane.Forget();
    EXPECT_TRUE(follow(1, t0 + 200));
    EXPECT_EQ(pane.decoded, std::vector<std::int64_t>{t0 + 100});
    EXPECT_EQ(pane.shown, std::vector<std::int64_t>{t0 + 200});
}

TEST_F(CameraFeedTest, NoFrameForTheTimeBlanksThePaneOnce)
{
    struct Case {
        int channel;
        std::int64_t ms;
    };
    // Before the recording, long after its last frame, a camera it does not have.
    for (const Case c : {Case{1, t0 - 1}, Case{1, t0 + 2900 + CCameraFeed::kStaleMs + 1}, Case{5, t0 + 1000}}) {
        FakeFeedPane fresh;
        CCameraFeed other;
        EXPECT_FALSE(other.Follow(path, FrameIndexSettings{}, c.channel, c.ms, false, fresh)) << c.channel << " " << c.ms;
        EXPECT_FALSE(other.Follow(path, FrameIndexSettings{}, c.channel, c.ms, false, fresh));
        EXPECT_EQ(fresh.clears, 1);
        EXPECT_TRUE(fresh.shown.empty());
    }
    // Within the stale limit after the last frame, the last frame stays.
    EXPECT_TRUE(follow(3, t0 + 2900 + CCameraFeed::kStaleMs));
    EXPECT_EQ(pane.shown, std::vector<std::int64_t>{t0 + 2900});
    // A recording that cannot be read.
    EXPECT_FALSE(feed.Follow(dir.file("gone.mdt"), FrameIndexSettings{}, 1, t0, false, pane));
    EXPECT_EQ(pane.clears, 1);
    EXPECT_FALSE(feed.Loaded());
}

}  // namespace
}  // namespace tl
