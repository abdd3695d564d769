// The sensor graph, external device window and event list on the started
// player's frame: slots and hooks set, the mask kept until the window shows,
// the frame hand-over reaching the windows.
#include "common/Folders.h"
#include "common/MessageBox.h"
#include "player/control/DlgEventList.h"
#include "player/control/DlgExternal.h"
#include "player/control/DlgGsensor.h"
#include "player/control/HXButton.h"
#include "player/control/WindowFrame.h"
#include "player/shell/PanelToolMenu.h"
#include "player/shell/MainFrame.h"
#include "player/shell/TracklensApp.h"
#include "tests/player/shell/FakeEngines.h"
#include "tests/support/TempDir.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace tl {
namespace {

// Starts the real player and reaches the three windows through the frame's tool window slots. The
// order matters: the mask and the time are first checked while the graph is hidden, then the
// command shows it, and the same hand-over is made a second time.
TEST(SensorViewsOnFrame, WindowsJoinTheFrame)
{
    test::TempDir dir;
    // The folders are set before the app exists, so its settings go to the temporary directory and
    // not to the user's own.
    SetFolderOverride(Folder::UserConfig, dir.file("config"));
    SetFolderOverride(Folder::Documents, dir.file("documents"));
    SetFolderOverride(Folder::Program, QStringLiteral(TL_BIN_DIR));
    {
        // The inner scope destroys the app and the recorder while the folder overrides still
        // stand. The recorder is declared first, so it is there before start-up and outlives the
        // app.
        MessageRecorder boxes;
        CTracklensApp app;
        // The first rectangle is the whole screen, the second leaves out the 40 rows at the bottom
        // that a panel takes. Set before InitInstance, so that start-up works with these sizes and
        // not with those of the machine running the test.
        app.screenAreas = [] { return std::pair{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)}; };
        ASSERT_TRUE(app.InitInstance({}));
        CMainFrame& frame = *app.MainFrame();
        FrameToolWindows& tools = frame.ToolWindows();
        auto* graph = qobject_cast<CDlgGsensor*>(tools.gsensor.data());
        auto* external = qobject_cast<CDlgExternal*>(tools.external.data());
        ASSERT_TRUE(graph);
        ASSERT_TRUE(external);
        ASSERT_TRUE(qobject_cast<CDlgEventList*>(tools.eventList.data()));
        EXPECT_FALSE(graph->isVisible());

        // Never shown: the stored mask stands.
        app.Settings().gsensorCheck = 2031616;
        // Asserted on its own because the next line calls it, and a slot left unset must end the
        // test here.
        ASSERT_TRUE(tools.gsensorTrackMask);
        EXPECT_EQ(tools.gsensorTrackMask(), 2031616);

        // Hidden, the hand-over changes nothing; shown, it moves the graph.
        tools.sensorFrameChanged(FrameIndexRecord{}, 1710496800000LL);
        // 0 shows that the time handed over just above was dropped while the window was hidden.
        EXPECT_EQ(graph->Graph().CurrentTime(), 0);
        frame.OnCommand(ID_VIEW_INFORMATION);
        ASSERT_TRUE(graph->isVisible());
        // Showing the window has passed the stored mask on to the graph; nothing here sets it on
        // the graph directly.
        EXPECT_EQ(graph->GetTrackMask(), 2031616);
        tools.sensorFrameChanged(FrameIndexRecord{}, 1710496800000LL);
        EXPECT_EQ(graph->Graph().CurrentTime(), 1710496800000LL);

        std::array<std::uint8_t, 39> data{};
        data[3] = 24;  // year - 2000
        data[9] = 77;  // speed
        // The first argument is the record type, which decides how the bytes are read: type 3
        // finds the speed in byte 9, so 77 must come back through Type3().
        tools.externalRecordChanged(3, data);
        EXPECT_EQ(external->Child().Store().Type(), 3);
        EXPECT_EQ(int(external->Child().Store().Type3().speed), 77);
        frame.close();
    }
    // An empty path takes each override back, so that later tests in the same process do not
    // inherit this directory.
    SetFolderOverride(Folder::UserConfig, {});
    SetFolderOverride(Folder::Documents, {});
    SetFolderOverride(Folder::Program, {});
}

// A started player on a 1920 x 1080 screen with its settings in dir.
struct Session {
    // A constructor cannot use ASSERT_TRUE, so the result of the start is kept in started and the
    // test asserts it before touching the frame.
    Session()
    {
        app.screenAreas = [] { return std::pair{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)}; };
        started = app.InitInstance({});
    }
    // Dereferences without a check: call it only once started is known to be true.
    CMainFrame& frame() { return *app.MainFrame(); }
    QWidget* sensor() { return frame().ToolWindows().gsensor; }
    // Declared before app, so it is in place during start-up and is destroyed after the app.
    MessageRecorder boxes;
    CTracklensApp app;
    bool started = false;
};

// Keeps one temporary directory for a whole test. Declared before the sessions, it lets several
// players run one after another on the same settings, and each of them is gone before the
// overrides are lifted.
class Folders {
public:
    Folders()
    {
        SetFolderOverride(Folder::UserConfig, dir.file("config"));
        SetFolderOverride(Folder::Documents, dir.file("documents"));
        SetFolderOverride(Folder::Program, QStringLiteral(TL_BIN_DIR));
    }
    // The body runs before dir is destroyed, so no override is left pointing into a directory that
    // has gone.
    ~Folders()
    {
        SetFolderOverride(Folder::UserConfig, {});
        SetFolderOverride(Folder::Documents, {});
        SetFolderOverride(Folder::Program, {});
    }
    test::TempDir dir;
};

// Guards against drift: a save or restore that got the window border wrong would shift the
// rectangle a little at each start, which the second and third session would show.
TEST(SensorViewsOnFrame, TheSensorWindowComesBackWhereItWasOverThreeSessions)
{
    Folders folders;
    // The bottom edge is 620 + 460 = 1080, the end of the screen and 40 rows below the work area.
    // The window must come back there without being pushed up.
    const QRect placed(210, 620, 700, 460);
    // Each pass builds and destroys a whole player; only the settings in folders carry over.
    for (int session = 0; session < 3; ++session) {
        Session s;
        ASSERT_TRUE(s.started);
        // Only the first session shows and places the window. In the later ones position and
        // visibility can come from nowhere but the settings.
        if (session == 0) {
            EXPECT_FALSE(s.sensor()->isVisible());
            s.frame().OnCommand(ID_VIEW_INFORMATION);
            PlaceWindowFrame(s.sensor(), ToProfileRect(placed));  // where the user puts it
        }
        // Shown at start-up as it was shown, where it was.
        ASSERT_TRUE(s.sensor()->isVisible()) << session;
        EXPECT_EQ(s.sensor()->frameGeometry(), placed) << session;
        // The stored rectangle is read after the close, once the frame has had its chance to
        // record where the window stood.
        s.frame().close();
        EXPECT_EQ(s.app.Settings().gsensorRect, ToProfileRect(placed)) << session;
    }
}

TEST(SensorViewsOnFrame, DefaultLayoutAtStartAndFromTheDefaultFrameButton)
{
    Folders folders;
    ProfileRect defaultSensor;
    {
        Session first;
        ASSERT_TRUE(first.started);
        CViewerSettings& s = first.app.Settings();
        // Nothing has been moved yet, so this is the default rectangle that the second session is
        // measured against.
        defaultSensor = s.gsensorRect;
        s.layoutType = 1;
        // Layout type 1 has to be in the settings file before the second player starts, because
        // that player reads it at start-up.
        ASSERT_TRUE(s.SaveOptions());
        first.frame().close();
    }
    Session s;
    ASSERT_TRUE(s.started);
    const DefaultLayout layout = s.app.Settings().LoadDefaultRects();
    ASSERT_TRUE(layout.appRect);
    EXPECT_EQ(s.frame().WindowRect(), *layout.appRect);
    // Nobody showed the window in the first session; layout type 1 alone brings it up.
    ASSERT_TRUE(s.sensor()->isVisible());
    EXPECT_EQ(WindowFrameRect(s.sensor()), defaultSensor);

    // Moved away, the default frame button brings it back.
    PlaceWindowFrame(s.sensor(), ProfileRect{300, 300, 800, 800});
    // The frame is moved as well, so that the last two checks cannot pass on positions left over
    // from the start.
    s.frame().setGeometry(50, 50, 900, 600);
    auto* strip = qobject_cast<CPanelToolMenu*>(s.frame().ToolWindows().toolMenu.data());
    ASSERT_NE(strip, nullptr);
    // click() does nothing on a disabled button, so this is asserted first to give a clear
    // failure.
    ASSERT_TRUE(strip->Button(CPanelToolMenu::kDefaultFrame)->isEnabled());
    strip->Button(CPanelToolMenu::kDefaultFrame)->click();
    EXPECT_EQ(WindowFrameRect(s.sensor()), defaultSensor);
    EXPECT_EQ(s.frame().WindowRect(), *layout.appRect);
    s.frame().close();
}

}  // namespace
}  // namespace tl
