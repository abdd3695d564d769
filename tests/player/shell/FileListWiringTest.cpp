/*
 * Runs the whole player on a small generated card and checks that the file list, the tool strip
 * and the play engines agree. One test opens the card through the chooser, moves on to the next
 * recording and closes the data; the other passes the folder on the command line. Both read the
 * engines' current file path and compare it with the list's paths, which shows that a list entry
 * was really loaded and not just displayed.
 */
#include "common/Folders.h"
#include "common/MessageBox.h"
#include "player/control/DlgEventList.h"
#include "player/control/HXButton.h"
#include "player/shell/DlgOpenSD.h"
#include "player/shell/FileListWiring.h"
#include "player/shell/MainFrame.h"
#include "player/shell/PanelSearch.h"
#include "player/shell/PlayerEngines.h"
#include "player/shell/TracklensApp.h"
#include "tests/support/TempDir.h"
#include "tools/samplecard/SampleCard.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace tl {
namespace {

// The constructor cannot use ASSERT macros, since they return from the function, so the results
// are kept in card and started for the test to check first. The message recorder is declared
// before the app, so it is already there while the app starts and is destroyed after it.
struct PlayerWithCard {
    explicit PlayerWithCard(bool cardOnCommandLine = false)
    {
        SetFolderOverride(Folder::UserConfig, dir.file(QStringLiteral("config")));
        SetFolderOverride(Folder::Documents, dir.file(QStringLiteral("documents")));
        SetFolderOverride(Folder::Program, QStringLiteral(TL_BIN_DIR));
        samplecard::SampleCardOptions o;
        o.outDir = dir.file(QStringLiteral("card"));
        // 60 seconds in recordings of 20 seconds make three recordings, enough to move from one to
        // the next.
        o.durationSeconds = 60;
        o.recordingSeconds = 20;
        o.channels = 1;
        o.fps = 2;
        o.width = 160;
        o.height = 120;
        card = samplecard::WriteSampleCard(o);
        // Set before InitInstance(), so the start sees these fixed areas and the layout does not
        // depend on the machine's screen.
        app.screenAreas = [] { return std::pair{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)}; };
        started = app.InitInstance(cardOnCommandLine ? QStringList{o.outDir} : QStringList{});
    }
    ~PlayerWithCard()
    {
        SetFolderOverride(Folder::UserConfig, {});
        SetFolderOverride(Folder::Documents, {});
        SetFolderOverride(Folder::Program, {});
    }
    test::TempDir dir;
    samplecard::SampleCardResult card;
    MessageRecorder boxes;
    CTracklensApp app;
    bool started = false;
};

TEST(FileListWiring, TheCardChooserOpensAGeneratedCardAndContinuousPlayMovesOn)
{
    PlayerWithCard p;
    ASSERT_TRUE(p.card.ok) << p.card.error.toStdString();
    ASSERT_TRUE(p.started);
    CFileListWiring* wiring = p.app.FileLists();
    ASSERT_NE(wiring, nullptr);
    CMainFrame& frame = *p.app.MainFrame();
    EXPECT_EQ(frame.ToolWindows().toolMenu.data(), &wiring->Strip());
    EXPECT_FALSE(wiring->Strip().Button(CPanelToolMenu::kFileList)->isEnabled());

    // The chooser's folder button, answered as a user would.
    const QString cardDir = p.dir.file(QStringLiteral("card"));
    wiring->folderPicker = [cardDir](const QString&, QWidget*) { return cardDir; };
    // Queued before the command because the chooser is modal: RunCommand() returns after it
    // closes, and the timer fires while it is open.
    QTimer::singleShot(0, [] {
        if (auto* chooser = qobject_cast<CDlgOpenSD*>(QApplication::activeModalWidget()))
            chooser->OnSelectFolder();
    });
    wiring->RunCommand(cmd::ID_LOAD_SD);

    CDlgSDList& list = wiring->List();
    EXPECT_EQ(frame.cardPath, cardDir);
    EXPECT_EQ(frame.deviceInfoRoot, cardDir);
    EXPECT_FALSE(frame.recorderVersion.isEmpty());
    EXPECT_EQ(list.CurrentTab(), kTabNormal);
    EXPECT_TRUE(list.isVisible());
    EXPECT_TRUE(wiring->Strip().Button(CPanelToolMenu::kFileList)->isEnabled());
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(p.boxes.shown.empty()) << p.boxes.shown.front().text.toStdString();

    auto* engines = dynamic_cast<PlayerEngines*>(&frame.PanelSearch().Engines());
    ASSERT_NE(engines, nullptr);
    // Stops the test here if there are fewer than two paths, because the entries 0 and 1 are
    // indexed below.
    ASSERT_GE(list.normalPaths.size(), 2);
    EXPECT_EQ(engines->Navigator().FilePath(), list.normalPaths[0]);
    EXPECT_GT(engines->RecordCount(), 0);
    EXPECT_EQ(frame.RecordingList().ActiveList(), list.normalPaths);

    // The list's event button shows the event list rebuilt from the loaded
    // recording: its markers, or the one no-marker row.
    auto* events = qobject_cast<CDlgEventList*>(frame.ToolWindows().eventList.data());
    ASSERT_NE(events, nullptr);
    wiring->ShowEventList();
    EXPECT_TRUE(events->isVisible());
    EXPECT_GE(events->List().count(), 1);
    wiring->HideEventList();

    list.SetContinuousPlay(true);
    EXPECT_EQ(frame.RecordingList().PlayAdjacentFile(1), 1);
    EXPECT_EQ(engines->Navigator().FilePath(), list.normalPaths[1]);
    EXPECT_GT(engines->RecordCount(), 0);

    // Closing the data disables the data buttons again.
    wiring->RunCommand(175);
    EXPECT_FALSE(wiring->Strip().Button(CPanelToolMenu::kFileList)->isEnabled());
}

}  // namespace
}  // namespace tl

namespace tl {
namespace {

TEST(FileListWiring, AFolderOnTheCommandLineOpensAsACard)
{
    PlayerWithCard p(true);
    ASSERT_TRUE(p.card.ok) << p.card.error.toStdString();
    ASSERT_TRUE(p.started);
    // Lets events queued during the start run before the list and the engines are examined.
    QCoreApplication::processEvents();
    CDlgSDList& list = p.app.FileLists()->List();
    EXPECT_EQ(list.CurrentTab(), kTabNormal);
    auto* engines = dynamic_cast<PlayerEngines*>(&p.app.MainFrame()->PanelSearch().Engines());
    ASSERT_NE(engines, nullptr);
    ASSERT_FALSE(list.normalPaths.isEmpty());
    EXPECT_EQ(engines->Navigator().FilePath(), list.normalPaths[0]);
    // Neither a switch nor a folder that does not exist counts as a card, so the result is empty.
    EXPECT_EQ(CardFolderArgument({QStringLiteral("/debug"), QStringLiteral("/no/such/folder")}), QString());
}

}  // namespace
}  // namespace tl
