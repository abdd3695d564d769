// The backup in the running player: the frame's command opens the dialog on
// the recording being played, and a backup from it holds every camera of a
// four-camera card, fails (leaving no set) when a recording of its span was
// moved away after the card was opened, and stops before the data closes
// when the card is pulled out while it runs.
#include "common/Folders.h"
#include "common/LangText.h"
#include "common/MessageBox.h"
#include "player/core/InfoFrameIdx.h"
#include "player/export/backup/DlgBackup.h"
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
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

namespace tl {
namespace {

// A four-camera card of three 20-second recordings from 09:59:20: the first
// (with events) in the event tree, the second in the normal tree's hour 09,
// the third in its hour 10. The player opens it and plays the second.
struct PlayedCard {
    PlayedCard()
    {
        SetFolderOverride(Folder::UserConfig, dir.file(QStringLiteral("config")));
        SetFolderOverride(Folder::Documents, dir.file(QStringLiteral("documents")));
        SetFolderOverride(Folder::Program, QStringLiteral(TL_BIN_DIR));
        samplecard::SampleCardOptions o;
        o.outDir = dir.file(QStringLiteral("card"));
        o.start = QStringLiteral("2024-03-15 09:59:20");
        o.durationSeconds = 60;
        o.recordingSeconds = 20;
        o.channels = 4;
        o.fps = 2;
        o.width = 64;
        o.height = 48;
        card = samplecard::WriteSampleCard(o);
        cardDir = o.outDir;
        app.screenAreas = [] { return std::pair{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)}; };
        started = card.ok && app.InitInstance({cardDir});
        QCoreApplication::processEvents();
        if (!started)
            return;
        frame = app.MainFrame();
        // This test's own backup folder.
        app.Settings().backupFolder = dir.file(QStringLiteral("backup"));
        QDir().mkpath(app.Settings().backupFolder);
    }
    ~PlayedCard()
    {
        SetFolderOverride(Folder::UserConfig, {});
        SetFolderOverride(Folder::Documents, {});
        SetFolderOverride(Folder::Program, {});
    }
    QString Playing() const
    {
        auto* engines = dynamic_cast<PlayerEngines*>(&frame->PanelSearch().Engines());
        return engines && engines->RecordCount() > 0 ? engines->Navigator().FilePath() : QString();
    }
    // Runs the backup command; in its dialog, act(dialog) (on the dialog's
    // own event loop), then the dialog is closed when still open.
    void RunBackupCommand(const std::function<void(CDlgBackup&)>& act)
    {
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<CDlgBackup*>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            seen = true;
            act(*dlg);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !dlg->Busy(); }, 20000));
            if (dlg->isVisible())
                QTest::mouseClick(dlg->CloseButton(), Qt::LeftButton);
        });
        app.FileLists()->RunCommand(cmd::ID_BACKUP);
    }
    // START with the accident type "crash"; waits for the result.
    static BackupOutcome StartAndWait(CDlgBackup& dlg)
    {
        dlg.AccidentTypeBox()->setEditText(QStringLiteral("crash"));
        QTest::mouseClick(dlg.StartButton(), Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return !dlg.Busy(); }, 20000))
            return {};
        return dlg.LastOutcome();
    }
    QString Category() const
    {
        return dir.file(QStringLiteral("backup/crash"));
    }

    test::TempDir dir;
    samplecard::SampleCardResult card;
    QString cardDir;
    MessageRecorder boxes;
    CTracklensApp app;
    bool started = false;
    bool seen = false;
    CMainFrame* frame = nullptr;
};

QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

TEST(BackupCommand, BacksUpEveryCameraOfTheRecordingBeingPlayed)
{
    PlayedCard p;
    ASSERT_TRUE(p.started) << p.card.error.toStdString();
    ASSERT_TRUE(p.Playing().endsWith(p.card.recordings[1].title + QStringLiteral(".mdt"))) << p.Playing().toStdString();
    BackupOutcome outcome;
    p.RunBackupCommand([&](CDlgBackup& dlg) {
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(dlg.CameraBox(c)->isChecked(), c < 4) << c;
        outcome = PlayedCard::StartAndWait(dlg);
    });
    ASSERT_TRUE(p.seen);
    ASSERT_TRUE(outcome.Done()) << outcome.error.toStdString();
    EXPECT_EQ(outcome.recordings, 2);
    ASSERT_FALSE(p.boxes.shown.empty());
    EXPECT_EQ(p.boxes.shown.back().text, GetLangText(u"Message", u"BACKUPOK", QStringLiteral("BACKUPOK")));

    // The set, loaded back by the frame index: video of all four cameras.
    CInfoFrameIdx set{FrameIndexSettings{}};
    ASSERT_EQ(set.LoadFile(outcome.paths.mdt, false, false), 1);
    std::set<int> cameras;
    for (const FrameIndexRecord& r : set.Records())
        if (r.info.kind == kFrameVideo)
            cameras.insert(r.info.channel);
    EXPECT_EQ(cameras, (std::set<int>{0, 1, 2, 3}));
}

TEST(BackupCommand, ARecordingMovedAwayInTheSpanFailsTheBackupAndLeavesNoSet)
{
    PlayedCard p;
    ASSERT_TRUE(p.started) << p.card.error.toStdString();
    // After the card was opened, the folder of the span's second recording
    // goes away.
    const QString hour10 = p.card.recordings[2].copyFolder;
    ASSERT_TRUE(hour10.endsWith(QStringLiteral("/10"))) << hour10.toStdString();
    ASSERT_TRUE(QDir().rename(hour10, hour10 + QStringLiteral("-moved")));
    BackupOutcome outcome;
    p.RunBackupCommand([&](CDlgBackup& dlg) { outcome = PlayedCard::StartAndWait(dlg); });
    ASSERT_TRUE(p.seen);
    EXPECT_EQ(outcome.code, kBackupError);
    EXPECT_TRUE(outcome.error.contains(p.card.recordings[2].title)) << outcome.error.toStdString();
    ASSERT_EQ(p.boxes.shown.size(), 1u);
    const QString error = GetLangText(u"Message", u"BACKUPERROR", QStringLiteral("BACKUPERROR"));
    EXPECT_TRUE(p.boxes.shown[0].text.startsWith(error)) << p.boxes.shown[0].text.toStdString();
    EXPECT_EQ(FilesIn(p.Category()), QStringList());
}

TEST(BackupCommand, APulledCardStopsTheBackupBeforeTheDataClosesThreaded)
{
    PlayedCard p;
    ASSERT_TRUE(p.started) << p.card.error.toStdString();
    ASSERT_FALSE(p.frame->cardPath.isEmpty());
    std::atomic<bool> running{false}, finished{false};
    bool endedWhenRemoved = false;
    p.RunBackupCommand([&](CDlgBackup& dlg) {
        // The backup waits for its cancel (at most five seconds), then runs.
        const auto real = dlg.writer;
        dlg.writer = [&, real](const BackupJob& job, const std::atomic<bool>& cancel,
                               const std::function<void(int)>& progress) {
            running = true;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!cancel.load() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            BackupOutcome o = real(job, cancel, progress);
            finished = true;
            return o;
        };
        dlg.AccidentTypeBox()->setEditText(QStringLiteral("crash"));
        QTest::mouseClick(dlg.StartButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return running.load(); }, 5000));
        // The card goes away: the frame handles its removal.
        p.frame->OnDriveRemoved(p.frame->cardPath);
        endedWhenRemoved = finished.load();
    });
    ASSERT_TRUE(p.seen);
    // The backup had ended (cancelled, its set removed) when the removal was
    // handled, and the window went with the data.
    EXPECT_TRUE(endedWhenRemoved);
    EXPECT_FALSE(p.frame->Loaded());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(FilesIn(p.Category()), QStringList());
    for (const MessageRequest& box : p.boxes.shown)
        EXPECT_NE(box.text, GetLangText(u"Message", u"BACKUPOK", QStringLiteral("BACKUPOK")));
}

}  // namespace
}  // namespace tl
