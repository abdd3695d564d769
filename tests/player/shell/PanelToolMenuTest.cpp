/*
 * Clicks the buttons of a tool strip and sends it user messages, then checks what arrived at a
 * fake host and how the buttons changed. The host turns each request into a list entry or a
 * counter, while its layout type is set by the test to steer the strip. Lists and counters run on
 * through a whole test, so later checks build on earlier clicks. Data, layout and language changes
 * all reach the strip as messages, and the window buttons act through the host without a real
 * frame.
 */
#include "ShellFakes.h"

#include "common/LangText.h"
#include "common/UserMessage.h"
#include "player/control/HXButton.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace tl;

// Posted and sent commands go into separate lists, because the tests check which of the two ways a
// button uses.
struct FakeToolHost : ToolMenuHost {
    void PostCommand(int id) override { posted.push_back(id); }
    void SendCommand(int id) override { sent.push_back(id); }
    // The last argument is dropped, so tests can compare the message and its wParam but not the
    // rest.
    void PostFrameMessage(unsigned message, std::uintptr_t wParam, std::intptr_t) override
    {
        messages.push_back({message, wParam});
    }
    void ShowRecordingList() override { ++listShown; }
    void ShowAbout() override { ++about; }
    void SetEventSearchRange() override { ++ranges; }
    bool SaveViewMode(int mode) override
    {
        viewModes.push_back(mode);
        return true;
    }
    // The strip reads this through the host; a test that changes the value must also call
    // UpdateDefaultFrameButton to have the button follow.
    int LayoutType() const override { return layoutType; }
    void SaveAppRect() override { ++rectsSaved; }
    void MinimizeFrame() override { ++minimized; }
    void MaximizeFrame() override { ++maximized; }
    void RestoreFrame() override { ++restored; }
    void ApplyDefaultRects() override { ++defaults; }
    void StopProgressThread() override { ++stops; }
    void CloseFrame() override { ++closes; }

    std::vector<int> posted, sent, viewModes;
    std::vector<std::pair<unsigned, std::uintptr_t>> messages;
    int listShown = 0, about = 0, ranges = 0, layoutType = 0, rectsSaved = 0, minimized = 0, maximized = 0,
        restored = 0, defaults = 0, stops = 0, closes = 0;
};

// The strip is constructed with the host, so the host is declared first and outlives it.
struct StripFixture : ::testing::Test {
    FakeToolHost host;
    CPanelToolMenu strip{host, test::BuiltSkins()};
    StripFixture()
    {
        // Window button positions are counted from the right edge, so the expected coordinates
        // below rest on this width of 1000.
        strip.resize(1000, 76);
        strip.show();
    }
    // The point (5, 5) lies inside even the 15 by 15 window buttons. Events go through Qt, so a
    // disabled button ignores the click as it would for a user.
    void Click(int id) { QTest::mouseClick(strip.Button(id), Qt::LeftButton, {}, QPoint(5, 5)); }
};

// These follow the data state: disabled until something is loaded and again after it is closed.
constexpr int kDataButtons[] = {CPanelToolMenu::kFileList,   CPanelToolMenu::kCloseData, CPanelToolMenu::kEventSearch,
                                CPanelToolMenu::kPrivacySet, CPanelToolMenu::kSaveJpg,   CPanelToolMenu::kSaveAvi,
                                CPanelToolMenu::kPrintImage, CPanelToolMenu::kBackup,    CPanelToolMenu::kSaveMeta,
                                CPanelToolMenu::kDrivingAnalysis};
// These must work with nothing loaded, among them the ones that load data in the first place.
constexpr int kAlwaysButtons[] = {CPanelToolMenu::kLoadSd,          CPanelToolMenu::kLoadFile,
                                  CPanelToolMenu::kRemoveDrive,     CPanelToolMenu::kViewInformation,
                                  CPanelToolMenu::kMapWindow,       CPanelToolMenu::kBackupView,
                                  CPanelToolMenu::kViewerSetting,   CPanelToolMenu::kAbout};

TEST_F(StripFixture, DataButtonsFollowTheLoadedData)
{
    for (int id : kDataButtons)
        EXPECT_FALSE(strip.Button(id)->isEnabled()) << id;
    for (int id : kAlwaysButtons)
        EXPECT_TRUE(strip.Button(id)->isEnabled()) << id;
    // Disabled buttons keep their look and ignore clicks.
    EXPECT_TRUE(strip.Button(CPanelToolMenu::kBackup)->EnabledLook());
    // One button that posts and one that sends, so the two empty lists below cover both ways.
    Click(CPanelToolMenu::kBackup);
    Click(CPanelToolMenu::kCloseData);
    EXPECT_TRUE(host.posted.empty());
    EXPECT_TRUE(host.sent.empty());

    SendUserMessage(&strip, msg::WM_USER_DATA_CHANGED, 2);
    for (int id : kDataButtons)
        EXPECT_TRUE(strip.Button(id)->isEnabled()) << id;
    // The event search range is set once when data arrives, without any click.
    EXPECT_EQ(host.ranges, 1);
    Click(CPanelToolMenu::kBackup);
    Click(CPanelToolMenu::kCloseData);
    Click(CPanelToolMenu::kFileList);
    Click(CPanelToolMenu::kSaveMeta);
    // Four clicks take three routes: backup and track export are posted in click order, closing
    // the data is sent, and the file list is opened by a direct call to the host.
    EXPECT_EQ(host.posted, (std::vector<int>{cmd::ID_BACKUP, cmd::ID_SAVE_META}));
    EXPECT_EQ(host.sent, std::vector<int>{cmd::ID_CLOSE_DATA});
    EXPECT_EQ(host.listShown, 1);

    // Going back to state 0 must disable the whole data group again and leave buttons such as the
    // map window alone.
    SendUserMessage(&strip, msg::WM_USER_DATA_CHANGED, 0);
    for (int id : kDataButtons)
        EXPECT_FALSE(strip.Button(id)->isEnabled()) << id;
    EXPECT_TRUE(strip.Button(CPanelToolMenu::kViewInformation)->isEnabled());
    EXPECT_TRUE(strip.Button(CPanelToolMenu::kMapWindow)->isEnabled());

    // Hidden for good: card initialisation. The track export and the
    // configurator have buttons after About, in that order.
    for (int id : {CPanelToolMenu::kInitSd})
        EXPECT_TRUE(strip.Button(id)->isHidden()) << id;
    EXPECT_FALSE(strip.Button(CPanelToolMenu::kSaveMeta)->isHidden());
    // Comparing with the right edge of the button before checks the order without fixing pixel
    // positions.
    EXPECT_GE(strip.Button(CPanelToolMenu::kSaveMeta)->x(),
              strip.Button(CPanelToolMenu::kAbout)->geometry().right());
    EXPECT_FALSE(strip.Button(CPanelToolMenu::kConfigurator)->isHidden());
    EXPECT_GE(strip.Button(CPanelToolMenu::kConfigurator)->x(),
              strip.Button(CPanelToolMenu::kSaveMeta)->geometry().right());

    Click(CPanelToolMenu::kLoadSd);
    Click(CPanelToolMenu::kViewerSetting);
    EXPECT_EQ(host.posted.back(), cmd::ID_LOAD_SD);
    // Stops the test here if no message came, since back() on an empty vector is undefined.
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.messages.back().first, msg::WM_USER_VIEWER_SETTING);

    // The configurator's button stands beside About, whatever is loaded.
    CHXButton* configurator = strip.Button(CPanelToolMenu::kConfigurator);
    EXPECT_FALSE(configurator->isHidden());
    EXPECT_TRUE(configurator->isEnabled());
    EXPECT_FALSE(configurator->geometry().intersects(strip.Button(CPanelToolMenu::kAbout)->geometry()));
    Click(CPanelToolMenu::kConfigurator);
    // Compares the whole pair, so the wParam of 0 is checked along with the message.
    EXPECT_EQ(host.messages.back(), (std::pair<unsigned, std::uintptr_t>{msg::WM_USER_CONFIGURATOR, 0}));
    Click(CPanelToolMenu::kAbout);
    EXPECT_EQ(host.about, 1);

    // The driving analysis has a button after the configurator's: it sends
    // the frame the analysis command.
    CHXButton* analysis = strip.Button(CPanelToolMenu::kDrivingAnalysis);
    EXPECT_FALSE(analysis->isHidden());
    EXPECT_GE(analysis->x(), configurator->geometry().right());
    EXPECT_FALSE(analysis->toolTip().isEmpty());
    Click(CPanelToolMenu::kDrivingAnalysis);  // nothing open: disabled
    // The last posted command is still the card load from above, which shows that the disabled
    // button added nothing.
    EXPECT_NE(host.posted.back(), cmd::ID_DRIVING_ANALYSIS);
    // Data has to be loaded a second time, because the state was set back to 0 earlier in this
    // test.
    SendUserMessage(&strip, msg::WM_USER_DATA_CHANGED, 2);
    Click(CPanelToolMenu::kDrivingAnalysis);
    EXPECT_EQ(host.posted.back(), cmd::ID_DRIVING_ANALYSIS);
}

TEST_F(StripFixture, LayoutPicksWriteTheViewMode)
{
    for (int i = 0; i < 9; ++i)
        SendUserMessage(&strip, msg::WM_USER_SET_LAYOUT, std::uintptr_t(i));
    // Cells run from 0 to 8. The first index past the end and a far larger one must both be
    // dropped without a mode or a message.
    SendUserMessage(&strip, msg::WM_USER_SET_LAYOUT, 9);
    SendUserMessage(&strip, msg::WM_USER_SET_LAYOUT, 0xFF);
    // The ninth cell is the single pane.
    EXPECT_EQ(host.viewModes, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 0}));
    // Nine entries from eleven messages: the two bad indices left no trace. The check also guards
    // the access to element 8 below.
    ASSERT_EQ(host.messages.size(), 9u);
    // The frame gets the cell index 8 as it came, while the saved view mode for that same cell is
    // 0; the two numberings must not be mixed.
    EXPECT_EQ(host.messages[8], (std::pair<unsigned, std::uintptr_t>{msg::WM_USER_SET_LAYOUT, 8}));
}

TEST_F(StripFixture, WindowButtons)
{
    auto* maximize = strip.Button(CPanelToolMenu::kMaximize);
    auto* restore = strip.Button(CPanelToolMenu::kRestore);
    EXPECT_TRUE(restore->isHidden());
    // The button covers x from 978 up to 993, which leaves 7 pixels on the right, the same as
    // above it.
    EXPECT_EQ(strip.Button(CPanelToolMenu::kExit)->geometry(), QRect(1000 - 22, 7, 15, 15));
    EXPECT_FALSE(strip.Button(CPanelToolMenu::kDefaultFrame)->isEnabled());  // LAYOUTTYPE 0

    Click(CPanelToolMenu::kMaximize);
    EXPECT_TRUE(maximize->isHidden());
    EXPECT_FALSE(restore->isHidden());
    EXPECT_EQ(host.maximized, 1);
    // Maximizing also has the window rectangle saved, once per click so far.
    EXPECT_EQ(host.rectsSaved, 1);
    Click(CPanelToolMenu::kRestore);
    EXPECT_FALSE(maximize->isHidden());
    EXPECT_TRUE(restore->isHidden());

    host.layoutType = 1;
    // The strip does not notice the new layout type by itself; without this call the button would
    // stay disabled and the click below would do nothing.
    strip.UpdateDefaultFrameButton();
    // Maximizes again so that the default frame click has a maximized state to leave: it must
    // bring the maximize button back just as restore does.
    Click(CPanelToolMenu::kMaximize);
    Click(CPanelToolMenu::kDefaultFrame);
    EXPECT_FALSE(maximize->isHidden());
    EXPECT_EQ(host.defaults, 1);

    Click(CPanelToolMenu::kExit);
    // Exit closes the data through a sent command, the same one the close button uses, besides
    // stopping the progress thread and closing the frame.
    EXPECT_EQ(host.sent, std::vector<int>{cmd::ID_CLOSE_DATA});
    EXPECT_EQ(host.stops, 1);
    EXPECT_EQ(host.closes, 1);

    // A strip narrower than 70 pixels puts DEFAULTFRAME at a negative x.
    strip.resize(60, 76);
    EXPECT_LT(strip.Button(CPanelToolMenu::kDefaultFrame)->x(), 0);
}

TEST_F(StripFixture, ALanguageChangeReloadsOnlyTheCommandTips)
{
    // Marker texts no reload would produce, so a tip that was replaced can be told from one left
    // alone.
    strip.Button(CPanelToolMenu::kLoadSd)->setToolTip(QStringLiteral("old"));
    strip.Button(CPanelToolMenu::kExit)->setToolTip(QStringLiteral("old"));
    SendUserMessage(&strip, msg::WM_USER_LANGUAGE_CHANGED);
    // The expected text comes from the same kind of lookup, so the test holds whichever language
    // text is found.
    EXPECT_EQ(strip.Button(CPanelToolMenu::kLoadSd)->toolTip(),
              GetLangText(u"ToolTip", u"LOADSD", QStringLiteral("LOADSD")));
    EXPECT_EQ(strip.Button(CPanelToolMenu::kExit)->toolTip(), QStringLiteral("old"));
}

}  // namespace
