#include "player/core/SkinStore.h"
#include "player/core/TimeHelpers.h"
#include "player/shell/PanelSearch.h"
#include "tests/player/shell/FakeEngines.h"
#include "tests/support/ScopedTimeZone.h"

#include "common/MessageBox.h"
#include "common/UserMessage.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace tl {
namespace {

// Keeps what the panel asks of its host, in order, so a test can tell one capture request from
// another by its wParam.
class RecordingHost : public PanelSearchHost {
public:
    void ToggleSpeedPicker(const QPoint&) override { ++pickerToggles; }
    void PaneCapture(unsigned wParam) override { captures.push_back(wParam); }
    int pickerToggles = 0;
    std::vector<unsigned> captures;
};

// The panel is built from the skins and the host, which are declared before it: members are
// destroyed in reverse order, so the panel goes first.
class PanelSearchTest : public ::testing::Test {
protected:
    PanelSearchTest()
    {
        skins.LoadDescription(QStringLiteral(TL_BIN_DIR "/Tracklens.dsc"));
        panel = std::make_unique<CPanelSearch>(skins, host);
        auto fake = std::make_unique<test::FakeEngines>();
        // The plain pointer has to be taken before the move empties the owner. It stays usable as
        // long as the panel keeps these engines.
        engines = fake.get();
        panel->SetEngines(std::move(fake));
        // No waiting for a stop here, so tests that pause do not spend real time on it.
        panel->SetPauseWait(std::chrono::milliseconds(0));
        panel->resize(1024, 100);
    }
    // The message has to come before the range: a range given while nothing is loaded is stored
    // but does not reach the slider, as TimeRangeBeforeLoadingIsStoredOnly shows.
    void Load(std::int64_t startMs, std::int64_t endMs)
    {
        SendUserMessage(panel.get(), msg::WM_USER_DATA_CHANGED, 2, 0);
        panel->SetTimeRange(startMs, endMs);
    }

    // The expected clock texts, such as 08:15:42, depend on the local zone, so it is pinned. Being
    // the first member, it is in force before the panel exists and is restored last.
    test::ScopedTimeZone zone{"UTC"};
    CSkinStore skins;
    RecordingHost host;
    std::unique_ptr<CPanelSearch> panel;
    test::FakeEngines* engines = nullptr;
};

TEST_F(PanelSearchTest, ControlsFromTheSkinPackStartDisabled)
{
    // The record stop button is left out of this list because it starts hidden and is checked on
    // its own below.
    for (int id : {CPanelSearch::kStepBack, CPanelSearch::kPlayBackward, CPanelSearch::kPause,
                   CPanelSearch::kPlayForward, CPanelSearch::kStepForward, CPanelSearch::kSpeed,
                   CPanelSearch::kSnapshot, CPanelSearch::kRecordStart}) {
        EXPECT_EQ(panel->Button(id).parentWidget(), panel.get()) << id;
        EXPECT_FALSE(panel->Button(id).isEnabled()) << id;
    }
    EXPECT_TRUE(panel->Button(CPanelSearch::kRecordStop).isHidden());
    EXPECT_EQ(panel->Button(CPanelSearch::kSpeed).Caption(), "x 1");
    EXPECT_TRUE(panel->SoundCheckBox().GetCheck());
    EXPECT_EQ(panel->VolumeBar().GetPos(), 50);
}

TEST_F(PanelSearchTest, DataChangeEnablesButtonsAndTheirLook)
{
    SendUserMessage(panel.get(), msg::WM_USER_DATA_CHANGED, 2, 0);
    EXPECT_EQ(panel->DataState(), 2);
    for (int id : {CPanelSearch::kSnapshot, CPanelSearch::kRecordStart, CPanelSearch::kPlayForward}) {
        EXPECT_TRUE(panel->Button(id).isEnabled()) << id;
        // A button that takes clicks does not look disabled.
        EXPECT_TRUE(panel->Button(id).EnabledLook()) << id;
    }
    // Loaded data alone is not enough for the speed button; it needs running playback, which the
    // next test starts.
    EXPECT_FALSE(panel->Button(CPanelSearch::kSpeed).isEnabled());
    EXPECT_FALSE(panel->TimeLine().isHidden());

    // State 0 means nothing is loaded, and has to undo both the enabling and the look.
    SendUserMessage(panel.get(), msg::WM_USER_DATA_CHANGED, 0, 0);
    EXPECT_FALSE(panel->Button(CPanelSearch::kSnapshot).isEnabled());
    EXPECT_FALSE(panel->Button(CPanelSearch::kSnapshot).EnabledLook());
    EXPECT_TRUE(panel->TimeLine().isHidden());
}

TEST_F(PanelSearchTest, PlayForwardWhilePlayingBackwardAtFourEndsForwardAtOne)
{
    Load(1000000, 1100000);
    panel->OnPlayBackward();
    // The argument is a position in the picker, not a factor, and a lower position is not a lower
    // speed: 3 gives x 4 while 0 gives x 32.
    panel->OnSpeedPick(3);  // 4x
    EXPECT_EQ(panel->Button(CPanelSearch::kSpeed).Caption(), "x 4");
    EXPECT_FLOAT_EQ(engines->speed, 4.0f);
    // Changing direction drops the picked factor, so both the engines and the caption go from 4
    // back to 1.
    panel->OnPlayForward();
    EXPECT_EQ(engines->mode, IPlayEngines::kForward);
    EXPECT_FLOAT_EQ(engines->speed, 1.0f);
    EXPECT_EQ(panel->Button(CPanelSearch::kSpeed).Caption(), "x 1");
    // Playing: the speed button works and looks it.
    EXPECT_TRUE(panel->Button(CPanelSearch::kSpeed).isEnabled());
    EXPECT_TRUE(panel->Button(CPanelSearch::kSpeed).EnabledLook());
}

TEST_F(PanelSearchTest, SpeedPickWhileStoppedChangesOnlyTheCaption)
{
    Load(1000000, 1100000);
    panel->OnSpeedPick(0);
    EXPECT_EQ(panel->Button(CPanelSearch::kSpeed).Caption(), "x 32");
    EXPECT_EQ(engines->mode, IPlayEngines::kStopped);
    // The list's contains compares whole entries, so the text includes the factor as the log would
    // write it.
    EXPECT_FALSE(engines->calls.contains("SetSpeed 32"));
    EXPECT_FALSE(panel->Button(CPanelSearch::kSpeed).isEnabled());
    // An index past the picker: factor 1.
    panel->OnPlayForward();
    // Playback now runs, and the out-of-range pick must replace the earlier x 32 rather than leave
    // it or read past the table.
    panel->OnSpeedPick(9);
    EXPECT_EQ(panel->Button(CPanelSearch::kSpeed).Caption(), "x 1");
}

TEST_F(PanelSearchTest, StepWhilePlayingOnlyPausesThenSteps)
{
    Load(1000000, 1100000);
    panel->OnPlayForward();
    // Drops the entries made by loading and starting playback, so the exact comparisons below see
    // just the steps.
    engines->calls.clear();
    panel->OnStepForward();
    EXPECT_EQ(engines->calls, QStringList({"Pause"}));
    panel->OnStepForward();
    // The log was not cleared in between: the second step adds NextVideo without another Pause,
    // because playback has already stopped.
    EXPECT_EQ(engines->calls, QStringList({"Pause", "NextVideo"}));
    panel->OnStepBack();
    EXPECT_EQ(engines->calls.last(), "PrevVideo");
}

TEST_F(PanelSearchTest, RecordingButtonsAndSnapshot)
{
    Load(1000000, 1100000);
    panel->OnCommand(CPanelSearch::kRecordStart);  // stopped: nothing
    EXPECT_TRUE(host.captures.empty());
    panel->OnPlayForward();
    panel->OnCommand(CPanelSearch::kRecordStart);
    // Start and stop both send 1, and a snapshot sends 0. The value alone does not tell start from
    // stop; the swapped buttons show which one is due.
    EXPECT_EQ(host.captures, std::vector<unsigned>({1}));
    EXPECT_TRUE(panel->Button(CPanelSearch::kRecordStart).isHidden());
    EXPECT_FALSE(panel->Button(CPanelSearch::kRecordStop).isHidden());
    panel->OnCommand(CPanelSearch::kRecordStop);
    EXPECT_EQ(host.captures, std::vector<unsigned>({1, 1}));
    EXPECT_FALSE(panel->Button(CPanelSearch::kRecordStart).isHidden());
    panel->OnCommand(CPanelSearch::kSnapshot);
    EXPECT_EQ(host.captures.back(), 0u);
}

TEST_F(PanelSearchTest, SeekingWithThePositionSlider)
{
    const std::int64_t start = SystemTimeToMs(MakeSystemTime(2017, 1, 1, 8, 15, 0));
    // Nothing loaded: the slider does nothing.
    panel->OnSeek(CPanelSearch::SeekKind::Down);
    EXPECT_FALSE(engines->calls.contains("GotoVideo"));

    Load(start, start + 100000);
    // One slider unit is one second: 100000 ms of range gives a maximum of 100.
    EXPECT_EQ(panel->PositionSlider().maximum(), 100);
    // An arbitrary mark, so that the seek can be seen handing the engines' last recording key back
    // to them.
    engines->lastKey = 77;
    panel->PositionSlider().setValue(30);
    panel->OnSeek(CPanelSearch::SeekKind::Down);
    EXPECT_EQ(engines->calls.first(), "Pause");
    EXPECT_EQ(engines->lastTarget.wSecond, 30);
    // Inside the range the target is the end of the chosen second: position 30 asks for
    // 08:15:30.999.
    EXPECT_EQ(engines->lastTarget.wMilliseconds, 999);
    EXPECT_EQ(engines->lastKeyGiven, 77);
    EXPECT_EQ(panel->TimeLine().ElapsedSeconds(), 30);

    // The log still holds the Pause from the press, which would hide whether the move adds one.
    engines->calls.clear();
    panel->PositionSlider().setValue(100);
    panel->OnSeek(CPanelSearch::SeekKind::Move);
    EXPECT_FALSE(engines->calls.contains("Pause"));
    // At the maximum the milliseconds are 0, not 999: 08:15:00 plus 100 seconds is 08:16:40.000,
    // the very end of the range, and 999 more would lie beyond it.
    EXPECT_EQ(engines->lastTarget.wMilliseconds, 0);
    EXPECT_EQ(engines->lastTarget.wMinute, 16);
    EXPECT_EQ(engines->lastTarget.wSecond, 40);
}

TEST_F(PanelSearchTest, TimeRangeBeforeLoadingIsStoredOnly)
{
    panel->SetTimeRange(1000000, 1100000);
    EXPECT_EQ(panel->RangeStart(), 1000000);
    // 59 is the slider's maximum before any range reaches it; year 0 below likewise marks a time
    // line with no start set.
    EXPECT_EQ(panel->PositionSlider().maximum(), 59);
    EXPECT_EQ(panel->TimeLine().StartTime().wYear, 0);
    SendUserMessage(panel.get(), msg::WM_USER_DATA_CHANGED, 2, 0);
    // Loading afterwards does not apply the stored range, so a caller has to set it again once
    // data is there.
    EXPECT_EQ(panel->PositionSlider().maximum(), 59);
}

TEST_F(PanelSearchTest, FrameRecordsMoveTheSliderAndTheTimeLine)
{
    const std::int64_t start = SystemTimeToMs(MakeSystemTime(2017, 1, 1, 8, 15, 0));
    Load(start, start + 100000);
    engines->currentMs = start + 42500;
    FrameIndexRecord rec{};
    // A record splits its time into whole seconds and a separate millisecond part, here 42 seconds
    // and 500 ms after the start, matching the engines' clock.
    rec.info.time = std::uint32_t((start + 42000) / 1000);
    rec.info.milliseconds = 500;
    panel->SetFrameRecord(rec);
    // The half second is cut off, not rounded up: 42.5 seconds gives position 42.
    EXPECT_EQ(panel->PositionSlider().value(), 42);
    EXPECT_EQ(panel->TimeLine().ElapsedSeconds(), 42);
    // Start, current and end time, each with its offset from the start: 100 seconds reads as
    // 01:40.
    EXPECT_EQ(panel->TimeLine().ShownTexts(),
              QStringList({"08:15:00 (00:00)", "08:15:42 (00:42)", "08:16:40 (01:40)"}));
    // After a reset nothing shows until the next position.
    panel->TimeLine().Reset();
    EXPECT_TRUE(panel->TimeLine().ShownTexts().isEmpty());
}

TEST_F(PanelSearchTest, NarrowPanelKeepsTheSlidersWidth)
{
    // Qt holds back the resize event of a hidden widget, so the panel must be shown before the
    // widths can follow a resize.
    panel->show();
    panel->resize(500, 100);
    // The 302 pixels taken off at full width would leave 198 here; the slider stays at 351
    // instead.
    EXPECT_EQ(panel->PositionSlider().width(), 351);
    panel->resize(1024, 100);
    EXPECT_EQ(panel->PositionSlider().width(), 1024 - 302);
}

// A click on the time bar: the press jumps, the release finds the picture
// of that second already shown and jumps no more. A drag jumps for every
// second it reaches; a frame shown by playback lets the next click jump to
// the same second again.
TEST_F(PanelSearchTest, AClickOnTheTimeBarJumpsOnce)
{
    const std::int64_t start = SystemTimeToMs(MakeSystemTime(2017, 1, 1, 8, 0, 0));
    panel->show();
    Load(start, start + 3600000);
    CMacSliderCtrl& slider = panel->PositionSlider();
    const int y = slider.height() / 2;
    // With a slider 722 pixels wide, integer division gives x = 661, about 3296 of 3600 seconds,
    // or 54:56. A pixel covers about five seconds, hence the check for at least minute 54.
    const QPoint minute55(slider.width() * 55 / 60, y);
    auto jumps = [&] { return engines->calls.count(QStringLiteral("GotoVideo")); };

    QTest::mousePress(&slider, Qt::LeftButton, {}, minute55);
    QCoreApplication::processEvents();
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, minute55);
    QCoreApplication::processEvents();
    EXPECT_EQ(jumps(), 1);
    EXPECT_EQ(engines->lastTarget.wHour, 8);
    EXPECT_GE(engines->lastTarget.wMinute, 54);
    EXPECT_EQ(engines->mode, IPlayEngines::kStopped);

    // Playback shows a frame of the same second: a click there jumps again.
    engines->currentMs = SystemTimeToMs(engines->lastTarget);
    FrameIndexRecord rec{};
    // The record names the second just jumped to, so the next click differs from a plain repeat
    // only by this frame having been shown.
    rec.info.time = std::uint32_t(engines->currentMs / 1000);
    panel->SetFrameRecord(rec);
    QTest::mouseClick(&slider, Qt::LeftButton, {}, minute55);
    QCoreApplication::processEvents();
    EXPECT_EQ(jumps(), 2);

    // A drag to another second: one jump on the way, none on the release.
    const QPoint minute10(slider.width() * 10 / 60, y);
    QTest::mousePress(&slider, Qt::LeftButton, {}, minute10);
    QCoreApplication::processEvents();
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, minute10);
    QCoreApplication::processEvents();
    EXPECT_EQ(jumps(), 3);
    // The range starts on the full hour, so the slider's seconds divided by 60 are the minute of
    // the clock.
    EXPECT_EQ(engines->lastTarget.wMinute, slider.value() / 60);
}

// Engines whose clock reports its stop only after being asked a few times,
// as a clock stopping on another thread would.
class LateStopEngines final : public IPlayEngines {
public:
    // Counting starts once a pause was asked for during playback. With looksLeft at 3, the first
    // two looks still report the old mode and the third turns it to stopped, so a caller that
    // looks once sees playback running.
    int Mode() const override
    {
        if (mode != kStopped && pauseAsked && --looksLeft <= 0) {
            mode = kStopped;
            stopSeen = true;
        }
        return mode;
    }
    float Speed() const override { return 0.0f; }
    SYSTEMTIME Current() const override { return {}; }
    void Pause() override { pauseAsked = true; }
    void PlayForward() override { mode = kForward; }
    void PlayBackward() override { mode = kBackward; }
    void SetSpeed(float) override {}
    void StepSeconds(int) override {}
    int SourceKind() const override { return 2; }
    void SetSourceKind(int) override {}
    void SetRequestedFile(const QString&) override {}
    int GotoVideo(SYSTEMTIME, std::int64_t, int) override { return 1; }
    std::int64_t LastRecordingKey() const override { return 0; }
    void CloseVideo() override {}
    void NextVideo() override {}
    void PrevVideo() override {}
    int RecordCount() const override { return 0; }

    // Mode() is const in the interface but has to count its calls, so the fields it changes are
    // mutable.
    mutable int mode = kStopped;
    mutable int looksLeft = 3;
    mutable bool stopSeen = false;
    // Nothing clears this flag, so one object serves for one pause.
    bool pauseAsked = false;
};

// The pause waits for the clock's own report of its stop, not a fixed time.
TEST(PanelSearchPause, PauseReturnsOnceTheClockReportsItsStop)
{
    CSkinStore skins;
    skins.LoadDescription(QStringLiteral(TL_BIN_DIR "/Tracklens.dsc"));
    RecordingHost host;
    CPanelSearch panel(skins, host);
    auto owned = std::make_unique<LateStopEngines>();
    LateStopEngines* engines = owned.get();
    panel.SetEngines(std::move(owned));
    // An upper limit, not a delay: it leaves ample time for the three looks the engines need.
    panel.SetPauseWait(std::chrono::milliseconds(2000));
    panel.OnPlayForward();
    // Reads the field, not Mode(), so the check does not use up a look itself.
    ASSERT_EQ(engines->mode, IPlayEngines::kForward);
    panel.PausePlayback();
    // Set when a look finds the countdown finished, which proves that the panel kept asking until
    // the stop was reported.
    EXPECT_TRUE(engines->stopSeen);
    EXPECT_EQ(engines->mode, IPlayEngines::kStopped);
}

}  // namespace
}  // namespace tl
