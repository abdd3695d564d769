// The event search in the running player: the tool menu's command shows the
// window with its range from the opened card, a search lists the card's
// events, and Goto Video switches the recording list to the row's list and
// plays its moment. Closing the data drops the results.
#include "common/Folders.h"
#include "player/export/search/DlgSearchEvent.h"
#include "player/shell/DlgSDList.h"
#include "player/shell/FileListWiring.h"
#include "player/shell/MainFrame.h"
#include "player/shell/PanelSearch.h"
#include "player/shell/PanelToolMenu.h"
#include "player/shell/PlayerEngines.h"
#include "player/shell/TracklensApp.h"
#include "tests/support/TempDir.h"
#include "tools/samplecard/SampleCard.h"

#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace tl {
namespace {

TEST(EventSearchCommand, OpensSearchesAndPlaysTheRowsMoment)
{
    test::TempDir dir;
    SetFolderOverride(Folder::UserConfig, dir.file(QStringLiteral("config")));
    SetFolderOverride(Folder::Documents, dir.file(QStringLiteral("documents")));
    SetFolderOverride(Folder::Program, QStringLiteral(TL_BIN_DIR));
    samplecard::SampleCardOptions o;
    o.outDir = dir.file(QStringLiteral("card"));
    o.start = QStringLiteral("2024-03-15 09:58:00");
    o.durationSeconds = 180;  // minutes 0 and 2 hold events
    o.recordingSeconds = 60;
    o.channels = 1;
    o.fps = 2;
    o.width = 160;
    o.height = 120;
    const auto card = samplecard::WriteSampleCard(o);
    ASSERT_TRUE(card.ok) << card.error.toStdString();
    {
        CTracklensApp app;
        app.screenAreas = [] { return std::pair{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)}; };
        ASSERT_TRUE(app.InitInstance({o.outDir}));
        QCoreApplication::processEvents();
        CMainFrame& frame = *app.MainFrame();
        auto* window = qobject_cast<CDlgSearchEvent*>(frame.ToolWindows().eventSearch.data());
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(window->isVisible());
        app.FileLists()->RunCommand(cmd::ID_EVENT_SEARCH);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(IsSameDateTime(window->From(), MakeSystemTime(2024, 3, 15, 9, 58, 0)));
        // The card's titles name the boxes.
        EXPECT_EQ(window->Box(CDlgSearchEvent::kSignal1)->text(), QStringLiteral("L-Turn"));

        window->SetRange(window->From(), MakeSystemTime(2024, 3, 15, 10, 0, 59));
        window->Box(CDlgSearchEvent::kShock)->setChecked(true);
        window->OnSearch();
        ASSERT_EQ(window->Model().rowCount(), 1);
        EXPECT_EQ(window->Model().index(0, 1).data().toString(), QStringLiteral("2024.03.15 10:00:30"));

        window->Results()->setCurrentIndex(window->Model().index(0, 0));
        window->OnGotoVideo();
        CDlgSDList& list = app.FileLists()->List();
        EXPECT_EQ(list.CurrentTab(), kTabEvent);
        auto* engines = dynamic_cast<PlayerEngines*>(&frame.PanelSearch().Engines());
        ASSERT_NE(engines, nullptr);
        EXPECT_EQ(engines->Navigator().FilePath(), list.eventPaths.value(1));
        // The frame shown is the one at the hit, or the one just before it.
        const std::int64_t hitMs = window->Model().index(0, 7).data().toLongLong();
        const std::int64_t shownMs = SystemTimeToMs(engines->Current());
        EXPECT_LE(shownMs, hitMs);
        EXPECT_GT(shownMs, hitMs - 1000);

        frame.CloseData();
        EXPECT_EQ(window->Model().rowCount(), 0);
        EXPECT_FALSE(window->isVisible());
        EXPECT_FALSE(window->Box(CDlgSearchEvent::kShock)->isChecked());
    }
    SetFolderOverride(Folder::UserConfig, {});
    SetFolderOverride(Folder::Documents, {});
    SetFolderOverride(Folder::Program, {});
}

}  // namespace
}  // namespace tl
