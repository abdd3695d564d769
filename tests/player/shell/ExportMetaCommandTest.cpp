// The track export in the running player: the frame's command opens the
// dialog on the recording being played at the frame on screen, and an
// export from it walks on through the card's following recordings, event
// recordings included when the normal tab is shown.
#include "common/Folders.h"
#include "common/MessageBox.h"
#include "player/export/meta/DlgExportMeta.h"
#include "player/shell/DlgSDList.h"
#include "player/shell/FileListWiring.h"
#include "player/shell/RecordingRows.h"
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
    o.durationSeconds = 180;  // 9 recordings; the 1st and the 8th hold events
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

        // Runs the command and, in its dialog, a CSV export of the 31 seconds
        // from the frame on screen.
        struct Run {
            bool seen = false;
            QString recording;
            SYSTEMTIME start{};
            MetaExportOutcome outcome;
        };
        auto exportFromHere = [&] {
            Run run;
            QTimer::singleShot(0, [&] {
                auto* dlg = qobject_cast<CDlgExportMeta*>(QApplication::activeModalWidget());
                if (!dlg)
                    return;
                run.seen = true;
                run.recording = dlg->Source().recording;
                run.start = dlg->SpanStart();
                dlg->CsvButton()->setChecked(true);
                QTest::mouseClick(dlg->StartButton(), Qt::LeftButton);
                if (!QTest::qWaitFor([&] { return !dlg->Busy(); }, 20000))
                    return;
                run.outcome = dlg->LastOutcome();
                QTest::mouseClick(dlg->CloseButton(), Qt::LeftButton);
            });
            app.FileLists()->RunCommand(cmd::ID_SAVE_META);
            return run;
        };
        auto lines = [](const QString& path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : -1;
        };

        const Run first = exportFromHere();
        ASSERT_TRUE(first.seen);
        EXPECT_EQ(first.recording, playing);
        SYSTEMTIME second = shown;
        second.wMilliseconds = 0;
        second.wDayOfWeek = 0;
        EXPECT_EQ(first.start, second);
        ASSERT_TRUE(first.outcome.Done()) << first.outcome.error.toStdString();
        EXPECT_EQ(first.outcome.recordings, 2);  // 30 seconds from the first frame of a 20-second recording
        EXPECT_TRUE(first.outcome.path.startsWith(app.Settings().outputRoot)) << first.outcome.path.toStdString();
        EXPECT_EQ(lines(first.outcome.path), 300);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_TRUE(boxes.shown[0].text.endsWith(first.outcome.path));

        // From the 7th recording (normal tab) the span runs into the 8th, an
        // event recording: it is read, not skipped for the 9th.
        CDlgSDList& list = app.FileLists()->List();
        ASSERT_EQ(list.CurrentTab(), kTabNormal);
        list.SetContinuousPlay(true);
        while (engines->Navigator().FilePath() != card.recordings[6].copyFolder + QLatin1Char('/') +
                                                        card.recordings[6].title + QStringLiteral(".mdt"))
            ASSERT_EQ(frame.RecordingList().PlayAdjacentFile(1), 1);
        const Run seventh = exportFromHere();
        ASSERT_TRUE(seventh.outcome.Done()) << seventh.outcome.error.toStdString();
        EXPECT_EQ(seventh.outcome.recordings, 2);
        EXPECT_EQ(lines(seventh.outcome.path), 300);
    }
    SetFolderOverride(Folder::UserConfig, {});
    SetFolderOverride(Folder::Documents, {});
    SetFolderOverride(Folder::Program, {});
}

}  // namespace
}  // namespace tl
