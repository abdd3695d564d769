#include "player/core/FrameFanOut.h"

#include <gtest/gtest.h>

#include <vector>

namespace tl {
namespace {

struct RecordingSink : FrameChangeSink {
    std::vector<std::int64_t> panel, infoBar, sensor, map;
    void PanelFrameChanged(const FrameIndexRecord& r) override { panel.push_back(RecordTimeMs(r.info)); }
    void InfoBarFrameChanged(const FrameIndexRecord& r) override { infoBar.push_back(RecordTimeMs(r.info)); }
    void SensorFrameChanged(const FrameIndexRecord&, std::int64_t t) override { sensor.push_back(t); }
    void MapFrameChanged(const FrameIndexRecord& r) override { map.push_back(RecordTimeMs(r.info)); }
};

FrameIndexRecord RecordAt(std::uint32_t seconds, std::uint16_t ms)
{
    FrameIndexRecord r{};
    r.info.time = seconds;
    r.info.milliseconds = ms;
    return r;
}

struct FanOutFixture : ::testing::Test {
    RecordingSink sink;
    std::int64_t pcNow = 1'798'000'000'000;
    FrameFanOut fanOut{sink, [this] { return pcNow; }};
};

TEST_F(FanOutFixture, TwoFramesWithin150MsReachInfoBarTwiceSensorOnce)
{
    fanOut.Notify(RecordAt(100, 0));
    pcNow += 150;
    fanOut.Notify(RecordAt(100, 33));
    EXPECT_EQ(sink.panel.size(), 2u);
    EXPECT_EQ(sink.infoBar.size(), 2u);
    ASSERT_EQ(sink.sensor, std::vector<std::int64_t>{100'000});  // the value of the frame time, not a pointer
    EXPECT_EQ(sink.map.size(), 1u);
}

TEST_F(FanOutFixture, ThrottlesFollowThePcClockNotTheFrameTimes)
{
    // Thirty frames 40 ms apart on the PC clock (1.2 s): sensor every > 200 ms,
    // map every > 1000 ms, each counted from the first frame.
    for (int i = 0; i < 30; ++i) {
        fanOut.Notify(RecordAt(5000 + std::uint32_t(i) * 10, 0));  // frame times far apart on purpose
        pcNow += 40;
    }
    EXPECT_EQ(sink.infoBar.size(), 30u);
    EXPECT_EQ(sink.sensor.size(), 5u);  // at 0, 240, 480, 720, 960 ms
    EXPECT_EQ(sink.map.size(), 2u);     // at 0 and 1040 ms
}

TEST_F(FanOutFixture, ClockSetBackDoesNotSilenceTheWindows)
{
    fanOut.Notify(RecordAt(1, 0));
    pcNow -= 3'600'000;  // the user sets the PC clock back by an hour
    fanOut.Notify(RecordAt(2, 0));
    EXPECT_EQ(sink.sensor.size(), 2u);
    EXPECT_EQ(sink.map.size(), 2u);
    pcNow += 100;
    fanOut.Notify(RecordAt(3, 0));
    EXPECT_EQ(sink.sensor.size(), 2u);  // and the limit holds again from there
}

TEST(StalePicture, LimitsBySpeed)
{
    struct Case { std::int64_t last, frame; float speed; bool stale; };
    const Case cases[] = {
        {10'000, 11'500, 1.0f, false}, {10'000, 11'501, 1.0f, true},  {10'000, 8'499, 1.0f, true},
        {10'000, 11'501, 0.5f, true},  {10'000, 15'000, 2.0f, false}, {10'000, 15'001, 2.0f, true},
        {10'000, 4'999, 32.0f, true},  {0, 99'999, 1.0f, false},  // nothing shown yet
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsStalePicture(c.last, c.frame, c.speed), c.stale) << c.last << " " << c.frame << " " << c.speed;
}

}  // namespace
}  // namespace tl
