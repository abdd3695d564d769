#include "tests/player/core/NavigatorFixture.h"

#include "player/core/TimeHelpers.h"

namespace tl {
namespace {

using test::AddVideo;
using test::FixtureRecording;
using test::kT0;
using test::MakeFrame;

class NavigatorTest : public test::PlaybackHarness {};

TEST_F(NavigatorTest, GotoVideoReportsWhetherTheRecordingLoaded)
{
    FixtureRecording rec(kT0);
    AddVideo(rec, kT0, kT0 + 3000, 100, 10);
    Build(rec);

    // Nothing loaded: the error box, the clock at the target, false.
    nav->SetSourceKind(CMgrLocalSearch::kNothing);
    EXPECT_FALSE(Goto(kT0 + 1000));
    EXPECT_EQ(shell.dataErrors, 1);
    EXPECT_EQ(clock->CurrentTimeMs(), kT0 + 1000);
    EXPECT_TRUE(panes.shown.empty());

    // A time outside the recording fails the same way.
    nav->SetSourceKind(CMgrLocalSearch::kRecording);
    EXPECT_FALSE(Goto(kT0 + 60000));
    EXPECT_EQ(shell.dataErrors, 2);

    // On a key frame: shown and current.
    EXPECT_TRUE(Goto(kT0));
    EXPECT_EQ(shell.dataErrors, 2);
    ASSERT_EQ(panes.shown.size(), 1u);
    EXPECT_EQ(panes.shown[0].ms, kT0);
    EXPECT_TRUE(panes.shown[0].data);
    EXPECT_EQ(nav->CurrentFrameMs(), kT0);
    EXPECT_EQ(clock->CurrentTimeMs(), kT0);
    EXPECT_EQ(shell.panel.back(), kT0);

    // The index settles on the first frame of the second before the target;
    // a predicted frame is drawn after the frames from its key frame on.
    const int resets = panes.resets;
    EXPECT_TRUE(Goto(kT0 + 1300));
    EXPECT_GT(panes.resets, resets);
    ASSERT_EQ(panes.shown.size(), 2u);
    EXPECT_EQ(panes.shown[1].ms, kT0 + 400);
    EXPECT_TRUE(panes.shown[1].data);
    EXPECT_EQ(panes.decoded, (std::vector<std::int64_t>{kT0, kT0 + 100, kT0 + 200, kT0 + 300}));
    EXPECT_EQ(nav->CurrentFrameMs(), kT0 + 400);
    EXPECT_EQ(shell.infoBar.back(), kT0 + 400);
    EXPECT_EQ(clock->CurrentTimeMs(), kT0 + 400);
}

TEST_F(NavigatorTest, FrameStepsAndTheEndOfTheRecording)
{
    FixtureRecording rec(kT0);
    AddVideo(rec, kT0, kT0 + 1000, 100, 5);
    AddVideo(rec, kT0 + 4000, kT0 + 4200, 100, 5);  // after a 3 s gap
    Build(rec, false);
    ASSERT_TRUE(nav->GotoVideo(42, false, MsToSystemTime(kT0)));
    EXPECT_EQ(nav->Sequence(), 42);

    for (int i = 1; i < 10; ++i) {
        ASSERT_EQ(nav->NextVideo(), 1);
        EXPECT_EQ(nav->CurrentFrameMs(), kT0 + i * 100);
    }
    // The step crosses the gap to the next frame.
    ASSERT_EQ(nav->NextVideo(), 1);
    EXPECT_EQ(nav->CurrentFrameMs(), kT0 + 4000);
    ASSERT_EQ(nav->NextVideo(), 1);
    EXPECT_EQ(nav->NextVideo(), 0);  // the last frame: nothing more, the sequence given up
    EXPECT_EQ(nav->Sequence(), 0);
    EXPECT_EQ(nav->CurrentFrameMs(), kT0 + 4100);

    ASSERT_EQ(nav->PrevVideo(), 1);
    EXPECT_EQ(nav->CurrentFrameMs(), kT0 + 4000);
    // A step back onto a predicted frame decodes it from its key frame: the
    // decoder holds a later picture.
    panes.decoded.clear();
    ASSERT_EQ(nav->PrevVideo(), 1);
    EXPECT_EQ(nav->CurrentFrameMs(), kT0 + 900);
    EXPECT_EQ(panes.shown.back().ms, kT0 + 900);
    EXPECT_EQ(panes.decoded, (std::vector<std::int64_t>{kT0 + 500, kT0 + 600, kT0 + 700, kT0 + 800}));
    panes.decoded.clear();
    ASSERT_EQ(nav->PrevVideo(), 1);
    EXPECT_EQ(panes.decoded.size(), 3u);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(nav->PrevVideo(), 1);
    EXPECT_EQ(nav->CurrentFrameMs(), kT0 + 500);  // the key frame itself: nothing more to decode
    EXPECT_EQ(panes.decoded.size(), 3u + 2u + 1u);
}

TEST_F(NavigatorTest, ThrottlesOfTheInformationWindows)
{
    FixtureRecording rec(kT0);
    AddVideo(rec, kT0, kT0 + 3000, 150, 100);
    for (int s = 0; s < 3; ++s) {
        MediaFrameInfo& e = rec.Add(MakeFrame(kFrameExternal, 0, kT0 + s * 1000 + 10, 39));
        e.externalType = 4;
    }
    Build(rec, false);
    ASSERT_TRUE(Goto(kT0));
    const std::size_t bar0 = shell.infoBar.size();
    const std::size_t sensor0 = shell.sensor.size();
    const std::size_t map0 = shell.map.size();
    EXPECT_EQ(sensor0, 1u);
    EXPECT_EQ(shell.externalTypes.size(), 1u);

    // Two frames 150 ms apart on the PC clock: the info bar gets both, the
    // sensor graph one (and the frame time as a value).
    pcNow += 150;
    ASSERT_EQ(nav->NextVideo(), 1);
    pcNow += 150;
    ASSERT_EQ(nav->NextVideo(), 1);
    EXPECT_EQ(shell.infoBar.size() - bar0, 2u);
    EXPECT_EQ(shell.panel.size(), shell.infoBar.size());
    ASSERT_EQ(shell.sensor.size() - sensor0, 1u);
    EXPECT_EQ(shell.sensor.back(), kT0 + 300);

    // Ten frames 150 ms apart: the sensor views every 200 ms at most (every
    // second frame), the map every 1000 ms at most.
    for (int i = 0; i < 10; ++i) {
        pcNow += 150;
        ASSERT_EQ(nav->NextVideo(), 1);
    }
    EXPECT_EQ(shell.sensor.size() - sensor0, 6u);
    EXPECT_EQ(shell.map.size() - map0, 1u);
    // The PC clock set back does not silence the views.
    pcNow -= 3'600'000;
    ASSERT_EQ(nav->NextVideo(), 1);
    EXPECT_EQ(shell.sensor.size() - sensor0, 7u);
}

TEST_F(NavigatorTest, StalePictureLimitFollowsTheSpeed)
{
    FixtureRecording rec(kT0);
    AddVideo(rec, kT0, kT0 + 1000, 100, 5);
    Build(rec);
    ASSERT_TRUE(Goto(kT0));
    struct Case {
        float speed;
        std::int64_t distance;
        bool cleared;
    } cases[] = {{1.0f, 1500, false}, {1.0f, 1501, true}, {2.0f, 1501, false}, {2.0f, 5000, false}, {2.0f, 5001, true}};
    for (const Case& c : cases) {
        clock->PlayForward();
        clock->SetSpeed(c.speed);
        nav->ShowChannelFrame(0, nav->Index().Record(0), nullptr, false);  // last shown = kT0
        const int before = panes.clears;
        nav->DropStaleChannel(kT0 + c.distance);
        EXPECT_EQ(panes.clears - before, c.cleared ? 1 : 0) << c.speed << " " << c.distance;
        EXPECT_EQ(nav->LastShownMs(0), c.cleared ? 0 : kT0);
        clock->Pause();
    }
}

TEST_F(NavigatorTest, CloseVideoEmptiesTheIndexAndTheSearchResults)
{
    FixtureRecording rec(kT0);
    AddVideo(rec, kT0, kT0 + 1000, 100, 5);
    Build(rec);
    ASSERT_TRUE(Goto(kT0));
    nav->CloseVideo();
    EXPECT_EQ(nav->Index().Count(), 0u);
    EXPECT_EQ(shell.searchClears, 1);
    EXPECT_TRUE(shell.vehicle.isEmpty());
    EXPECT_EQ(nav->NextVideo(), 0);
}

}  // namespace
}  // namespace tl
