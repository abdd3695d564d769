// The track export in the running player: the frame's command opens the
// dialog on the recording being played at the frame on screen, and an
// export from it walks on through the card's following recordings.
#include "common/Folders.h"
#include "common/MessageBox.h"
#include "player/export/meta/DlgExportMeta.h"
#include "player/shell/FileListWiring.h"
#include "player/shell/MainFrame.h"
#include "player/shell/PanelSearch.h"
#include "player/shell/PlayerEngines.h"
#include "player/shell/TracklensApp.h"
#include "tests/support/TempDir.h"
#include "tools/samplecard/SampleCard.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace tl {
namespace {

TEST(ExportMetaCommand, ExportsFromTheFrameOnScreenThroughTheFollowingRecordingsThreaded)
{
    test::TempDir dir;
    SetFolderOverride(Folder::UserConfig, dir.file(QStringLiteral("config")));
    SetFolderOverride(Folder::Documents, dir.file(QStringLiteral("documents")));
    SetFolderOverride(Folder::Program, QStringLiteral(TL_BIN_DIR));
    samplecard::SampleCardOptions o;
    o.outDir = dir.file(QStringLiteral("card"));
    o.durationSeconds = 60;
    o.recordingSeconds = 20;
    o.channels = 1;
    o.fps = 2;
    o.width = 160;
    o.height = 120;
    const auto card = samplecard::WriteSampleCard(o);
    ASSERT_TRUE(card.ok) << card.error.toStdString();
    MessageRecorder boxes;
    {
        CTracklensApp app;
        app.screenAreas = [] { return std::pair{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)}; };
        ASSERT_TRUE(app.InitInstance({o.outDir}));
        QCoreApplication::processEvents();
        CMainFrame& frame = *app.MainFrame();
        auto* engines = dynamic_cast<PlayerEngines*>(&frame.PanelSearch().Engines());
        ASSERT_NE(engines, nullptr);
        ASSERT_GT(engines->RecordCount(), 0);
        const QString playing = engines->Navigator().FilePath();
        const SYSTEMTIME shown = engines->Current();

        QString recording;
        SYSTEMTIME start{};
        MetaExportOutcome outcome;
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<CDlgExportMeta*>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            seen = true;
            recording = dlg->Source().recording;
            start = dlg->SpanStart();
            dlg->CsvButton()->setChecked(true);
            QTest::mouseClick(dlg->StartButton(), Qt::LeftButton);
            if (!QTest::qWaitFor([&] { return !dlg->Busy(); }, 20000))
                return;
            outcome = dlg->LastOutcome();
            QTest::mouseClick(dlg->CloseButton(), Qt::LeftButton);
        });
        app.FileLists()->RunCommand(cmd::ID_SAVE_META);

        ASSERT_TRUE(seen);
        EXPECT_EQ(recording, playing);
        SYSTEMTIME second = shown;
        second.wMilliseconds = 0;
        second.wDayOfWeek = 0;
        EXPECT_EQ(start, second);
        ASSERT_TRUE(outcome.Done()) << outcome.error.toStdString();
        EXPECT_EQ(outcome.recordings, 2);  // 30 seconds from the first frame of a 20-second recording
        EXPECT_TRUE(outcome.path.startsWith(app.Settings().outputRoot)) << outcome.path.toStdString();
        QFile f(outcome.path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll().count('\n'), 300);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_TRUE(boxes.shown[0].text.endsWith(outcome.path));
    }
    SetFolderOverride(Folder::UserConfig, {});
    SetFolderOverride(Folder::Documents, {});
    SetFolderOverride(Folder::Program, {});
}

}  // namespace
}  // namespace tl
