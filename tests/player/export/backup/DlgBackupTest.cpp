// The backup dialog and the backup browser on a generated card: what they
// open with, the checks before a backup, a backup on the worker with its
// result boxes, cancel and failure; the browser's list, Open, Save As (also
// when copies fail) and Delete.
#include "player/export/backup/DlgBackup.h"
#include "player/export/backup/DlgBackupView.h"

#include "common/LangText.h"
#include "common/MessageBox.h"
#include "common/WidgetMessageSink.h"
#include "player/core/ViewerSettings.h"
#include "tests/player/export/backup/BackupCardSupport.h"
#include "tests/support/FullDisk.h"
#include "tests/support/WhenModal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace tl;
using namespace tl::test;

// Gives a test a fresh backup folder holding two empty categories, plus a source taken from the
// shared card. The card is built once and reused, so tests write below `out` and leave the card's
// files alone.
struct BackupDialogFixture : ::testing::Test {
    BackupDialogFixture()
    {
        // The path names no language file, and the tests then expect bare keys such as BACKUPOK as
        // box texts.
        LoadLanguageFile(0, LangProgram::Player, QStringLiteral("/nonexistent"));
        settings.backupFolder = out.path();
        // "crash" is made before "animal", yet the dialog must open on "animal", so the order of
        // creation does not decide the first type.
        QDir().mkpath(out.file(QStringLiteral("crash")));
        QDir().mkpath(out.file(QStringLiteral("animal")));
        const BackupCard& card = SharedBackupCard();
        source.recording = card.result.recordings[0].mdtPath;
        // The 480 ms are there to be dropped: the dialog works in whole seconds. A minute from
        // 09:59:40 also runs past 10:00:00 into the card's second recording, which is why the
        // source carries the recording list.
        source.start = MakeSystemTime(2024, 3, 15, 9, 59, 40, 480);
        source.channels = 2;
        source.indexSettings.recordingList = card.Recordings();
    }
    // Waits up to 20 s for the run to end and returns false on a timeout. qWaitFor handles events
    // while it waits; a plain sleep would hold up whatever the dialog has queued for this thread.
    static bool WaitIdle(const CDlgBackup& dlg) { return QTest::qWaitFor([&] { return !dlg.Busy(); }, 20000); }

    TempDir out;
    CViewerSettings settings;
    BackupSource source;
    // Takes the place of real message boxes for the fixture's lifetime, so a test can read what
    // was shown without a box waiting for a click.
    MessageRecorder boxes;
};

TEST_F(BackupDialogFixture, OpensWithAMinuteFromTheFrameOnScreen)
{
    CDlgBackup dlg(settings, source);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("BACKUP"));
    EXPECT_EQ(dlg.SpanStart(), MakeSystemTime(2024, 3, 15, 9, 59, 40, 0));
    // The end is inclusive to the last millisecond: 09:59:40 plus 60 s is 10:00:40, less 1 ms
    // gives 10:00:39.999.
    EXPECT_EQ(dlg.SpanEnd(), MakeSystemTime(2024, 3, 15, 10, 0, 39, 999));
    EXPECT_EQ(dlg.SecondsEdit()->text(), QStringLiteral("60"));
    EXPECT_EQ(dlg.VehicleEdit()->text(), QStringLiteral("Vheicle ID"));
    EXPECT_EQ(dlg.DriverEdit()->text(), QStringLiteral("Driver ID"));
    EXPECT_EQ(dlg.FolderEdit()->text(), out.path());
    // The choices come from the folders on disk, here the two the fixture made.
    EXPECT_EQ(dlg.AccidentTypeBox()->count(), 2);
    EXPECT_EQ(dlg.AccidentTypeBox()->currentText(), QStringLiteral("animal"));
    EXPECT_FALSE(dlg.CancelButton()->isEnabled());
    for (int c = 0; c < 8; ++c) {
        // The dialog was not shown, so isVisible() would be false for any child. isVisibleTo()
        // asks whether the box would appear if the dialog did, which tells a hidden box from an
        // unshown parent.
        EXPECT_FALSE(dlg.CameraBox(c)->isVisibleTo(&dlg));
        // Cameras 0 and 1 are ticked because the source has two channels, even though the boxes
        // are hidden.
        EXPECT_EQ(dlg.CameraBox(c)->isChecked(), c < 2) << c;
    }
    // The end stays within the hour after the start.
    dlg.EndTimeEdit()->setTime(QTime(11, 30, 0));
    // Both end seconds count. An end held at one hour after 09:59:40 is 10:59:40, so the length is
    // 3600 + 1 = 3601.
    EXPECT_EQ(dlg.SecondsEdit()->text(), QStringLiteral("3601"));
    dlg.EndTimeEdit()->setTime(QTime(9, 0, 0));
    // An end before the start is moved up to the start, which still leaves the one second that
    // both share.
    EXPECT_EQ(dlg.SecondsEdit()->text(), QStringLiteral("1"));
    // The memo limits stop typing.
    dlg.MemoTitleEdit()->setFocus();
    // Thirteen keys are sent and the last three must be dropped.
    QTest::keyClicks(dlg.MemoTitleEdit(), QStringLiteral("0123456789ABC"));
    EXPECT_EQ(dlg.MemoTitleEdit()->text(), QStringLiteral("0123456789"));
    // The text goes in at one stroke, without key presses, so the limit has to hold for set or
    // pasted text as well.
    dlg.MemoEdit()->setPlainText(QString(200, u'x'));
    EXPECT_EQ(dlg.MemoEdit()->toPlainText().size(), CDlgBackup::kMemoLimit);
}

TEST_F(BackupDialogFixture, StartChecksTheTypeAndWritesASetIntoANewCategory)
{
    CDlgBackup dlg(settings, source);
    int runs = 0;
    // Keeps the dialog's own writer so that the wrapper can count a run and still produce a real
    // set.
    const auto real = dlg.writer;
    dlg.writer = [&](const BackupJob& job, const std::atomic<bool>& cancel, const std::function<void(int)>& p) {
        ++runs;
        return real(job, cancel, p);
    };
    // An empty name or "." would mean the backup folder itself, and ".." its parent, so none of
    // them can name a category.
    for (const char* type : {"", "..", "."}) {
        dlg.AccidentTypeBox()->setEditText(QString::fromLatin1(type));
        dlg.OnStart();
        ASSERT_TRUE(WaitIdle(dlg));
        // back() on an empty vector is undefined, so the test must stop here if no box came.
        ASSERT_FALSE(boxes.shown.empty());
        EXPECT_EQ(boxes.shown.back().text, QStringLiteral("ENTERACCIDENTTYPE"));
    }
    // RunBackup refuses these types too. A count of zero shows that the dialog stopped them
    // itself, before starting a run.
    EXPECT_EQ(runs, 0);

    dlg.AccidentTypeBox()->setEditText(QStringLiteral("rear"));
    // Shortens the span to 09:59:40 through 09:59:45, six seconds, in place of the default minute.
    dlg.EndTimeEdit()->setTime(QTime(9, 59, 45));
    dlg.VehicleEdit()->setText(QStringLiteral("12GA3456"));
    dlg.MemoTitleEdit()->setText(QStringLiteral("Title"));
    // Drops the boxes of the refused types so that the count below covers this run alone.
    boxes.shown.clear();
    dlg.OnStart();
    // OnStart returns with the run still pending. Until it ends, Start is off, which prevents a
    // second run, and Cancel is on.
    EXPECT_TRUE(dlg.Busy());
    EXPECT_FALSE(dlg.StartButton()->isEnabled());
    EXPECT_TRUE(dlg.CancelButton()->isEnabled());
    ASSERT_TRUE(WaitIdle(dlg));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("BACKUPOK"));
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("BACKUP"));
    ASSERT_TRUE(dlg.LastOutcome().Done());
    // A whole set is four files: media data, index, memo text and mask.
    EXPECT_EQ(FilesBelow(out.file(QStringLiteral("rear"))).size(), 4);
    // The driver field was left alone, so its preset text "Driver ID" goes into the file name like
    // a typed one.
    EXPECT_TRUE(dlg.LastOutcome().paths.txt.endsWith(QStringLiteral("@12GA3456@Driver ID.txt")));
    // findText gives -1 for a missing entry. The category made by this run must join the list
    // without the dialog being reopened, and stay selected.
    EXPECT_GE(dlg.AccidentTypeBox()->findText(QStringLiteral("rear")), 0);
    EXPECT_EQ(dlg.AccidentTypeBox()->currentText(), QStringLiteral("rear"));
    EXPECT_TRUE(dlg.StartButton()->isEnabled());
    EXPECT_EQ(dlg.ProgressBar()->value(), 0);
}

TEST_F(BackupDialogFixture, CancelAndFailureAreReportedAndLeaveNoSet)
{
    CDlgBackup dlg(settings, source);
    const auto real = dlg.writer;
    dlg.writer = [&](const BackupJob& job, const std::atomic<bool>& cancel, const std::function<void(int)>& p) {
        // Holds the worker until Cancel is clicked, so the click cannot come too late however fast
        // the machine is. The real writer then starts with the flag already set and reports the
        // cancel itself.
        while (!cancel.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return real(job, cancel, p);
    };
    dlg.OnStart();
    ASSERT_TRUE(dlg.Busy());
    // Goes through the button, not its handler; a disabled button would ignore the click and the
    // run would never end.
    QTest::mouseClick(dlg.CancelButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitIdle(dlg));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("BACKUPCANCEL"));
    // No type was chosen, so the run aimed at the preset "animal".
    EXPECT_TRUE(FilesBelow(out.file(QStringLiteral("animal"))).isEmpty());

    // The waiting wrapper must go first, since nobody clicks Cancel in the next run.
    dlg.writer = real;
    // This folder does not exist, and a backup makes the category folder but not the backup folder
    // above it.
    dlg.FolderEdit()->setText(out.file(QStringLiteral("gone")));
    dlg.OnStart();
    ASSERT_TRUE(WaitIdle(dlg));
    // The recorder was not cleared, so the cancel box is still entry 0 and the failure is entry 1.
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_TRUE(boxes.shown[1].text.startsWith(QStringLiteral("BACKUPERROR : "))) << boxes.shown[1].text.toStdString();
}

// ---- The browser ----

struct BrowserFixture : ::testing::Test {
    // Writes two real sets into "crash", the later span first, so a list in time order cannot come
    // from the order of writing. The outcomes are kept for the tests to check with Done(), because
    // gtest's ASSERT macros cannot be used in a constructor.
    BrowserFixture()
    {
        LoadLanguageFile(0, LangProgram::Player, QStringLiteral("/nonexistent"));
        settings.backupFolder = out.file(QStringLiteral("backup"));
        const std::atomic<bool> cancel{false};
        BackupJob job = CardBackupJob(BackupCardSecond(10, 0, 20), 2, settings.backupFolder);
        // Must come before RunBackup, which fails when the backup folder is missing.
        QDir().mkpath(settings.backupFolder);
        later = RunBackup(job, cancel);
        job.spanStart = MsToSystemTime(BackupCardSecond(9, 59, 5) * 1000);
        // The last second counts in full: 09:59:05.000 to 09:59:06.999 is two seconds.
        job.spanEnd = MsToSystemTime(BackupCardSecond(9, 59, 6) * 1000 + 999);
        job.memoTitle = QStringLiteral("Earlier");
        earlier = RunBackup(job, cancel);
        // An empty category that sorts before "crash", so the browser opens on an empty list and a
        // test has to switch to index 1.
        QDir().mkpath(out.file(QStringLiteral("backup/animal")));
    }
    TempDir out;
    CViewerSettings settings;
    BackupOutcome later;
    BackupOutcome earlier;
    MessageRecorder boxes;
};

TEST_F(BrowserFixture, ListsTheSetsOfTheFirstCategoryAndOpensTheTickedOnes)
{
    ASSERT_TRUE(later.Done() && earlier.Done());
    CDlgBackupView dlg(settings);
    EXPECT_EQ(dlg.Folder(), settings.backupFolder);
    EXPECT_EQ(dlg.CategoryBox()->count(), 2);
    // "animal" comes first and holds nothing.
    EXPECT_EQ(dlg.RowCount(), 0);
    // Setting the index and calling the handler by hand fills the list whichever combo box signal
    // the dialog listens to.
    dlg.CategoryBox()->setCurrentIndex(1);
    dlg.OnCategoryChange(1);
    ASSERT_EQ(dlg.RowCount(), 2);
    EXPECT_EQ(dlg.Cell(0, CDlgBackupView::kColNo), QStringLiteral("0001"));
    EXPECT_EQ(dlg.Cell(0, CDlgBackupView::kColTime), QStringLiteral("03.15.2024 09:59:05"));
    EXPECT_EQ(dlg.Cell(0, CDlgBackupView::kColTitle), QStringLiteral("Earlier"));
    EXPECT_EQ(dlg.Cell(1, CDlgBackupView::kColVehicle), QStringLiteral("12GA3456"));
    EXPECT_EQ(dlg.Cell(1, CDlgBackupView::kColDriver), QStringLiteral("KIM"));

    QStringList gotMedia, gotMemos;
    int calls = 0;
    // Replaces the hand-over to the player, records both lists and returns the number of sets as
    // the count opened.
    dlg.openSets = [&](const QStringList& media, const QStringList& memos) {
        ++calls;
        gotMedia = media;
        gotMemos = memos;
        return int(media.size());
    };
    // Without this the visibility check below would fail whatever OnOpen did.
    dlg.show();
    dlg.OnOpen();  // nothing ticked: nothing handed over, the browser stays
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(dlg.isVisible());
    // Row 1 is ticked before row 0, yet the lists must come in row order, with media and memo of
    // one set at the same position.
    dlg.SetTicked(1, true);
    dlg.SetTicked(0, true);
    dlg.OnOpen();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(gotMedia, (QStringList{earlier.paths.mdt, later.paths.mdt}));
    EXPECT_EQ(gotMemos, (QStringList{earlier.paths.txt, later.paths.txt}));
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
}

TEST_F(BrowserFixture, SaveAsCopiesIntoANewExportFolderAndReportsFailures)
{
    ASSERT_TRUE(later.Done() && earlier.Done());
    CDlgBackupView dlg(settings);
    dlg.OnCategoryChange(1);
    dlg.CategoryBox()->setCurrentIndex(1);
    const QString target = out.file(QStringLiteral("usb"));
    QDir().mkpath(target);
    // Answers for the folder picker, which would otherwise wait for a user.
    dlg.pickFolder = [&](const QString&, const QString&) { return target; };
    // A fixed clock makes the export folder's name predictable: 2024-04-01 12:00:00 gives
    // EXPORT_20240401_120000.
    dlg.now = [] { return MakeSystemTime(2024, 4, 1, 12, 0, 0); };
    dlg.OnSaveAs();  // nothing ticked: nothing happens
    EXPECT_FALSE(dlg.SaveBusy());
    EXPECT_TRUE(boxes.shown.empty());

    // The same second twice: the second gets a folder of its own.
    for (const char* folder : {"EXPORT_20240401_120000", "EXPORT_20240401_120000-1"}) {
        dlg.SetTicked(0, true);
        dlg.SetTicked(1, true);
        boxes.shown.clear();
        dlg.OnSaveAs();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg.SaveBusy(); }, 20000));
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(dlg.LastExportFolder(), target + u'/' + QLatin1String(folder));
        EXPECT_EQ(boxes.shown[0].text, QStringLiteral("SAVEBACKUPASOK\n") + dlg.LastExportFolder());
        const QString copies = target + u'/' + QLatin1String(folder) + QStringLiteral("/crash");
        // Two sets of four files, in a subfolder named after their category.
        EXPECT_EQ(FilesBelow(copies).size(), 8);
        for (const QString& path : later.paths.All())
            EXPECT_EQ(ReadWhole(copies + u'/' + QFileInfo(path).fileName()), ReadWhole(path));
    }

    // A target that takes no files: the failure is reported, not OK.
    ReadOnlyFolder locked(target);
    // Permission bits do not stop root, so the case is skipped where the lock has no effect.
    if (!locked.effective())
        GTEST_SKIP() << "this machine lets the folder be written";
    // A new second gives an unused folder name, so the failure comes from the locked target and
    // not from a name clash.
    dlg.now = [] { return MakeSystemTime(2024, 4, 1, 12, 0, 5); };
    boxes.shown.clear();
    dlg.SetTicked(0, true);
    dlg.OnSaveAs();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg.SaveBusy(); }, 20000));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("SAVEBACKUPASFAIL : ")));
    EXPECT_FALSE(dlg.LastSave().failures.isEmpty());
}

// With the desktop's own message box: a copy quicker than the progress
// dialog's delay ends in the message alone, which names the folder; the
// progress dialog never shows over it, nor after it (a slow test: it waits
// out the progress dialog's longest delay).
TEST_F(BrowserFixture, SaveAsEndsInItsMessageAloneNamingTheFolder)
{
    ASSERT_TRUE(later.Done() && earlier.Done());
    // Takes the fixture's recorder out and keeps it, so that it can be put back once the real
    // message box has been tested.
    const MessageSink recorder = SetMessageSink({});
    InstallWidgetMessageSink();
    CDlgBackupView dlg(settings);
    dlg.CategoryBox()->setCurrentIndex(1);
    dlg.OnCategoryChange(1);
    const QString target = out.file(QStringLiteral("usb"));
    QDir().mkpath(target);
    dlg.pickFolder = [&](const QString&, const QString&) { return target; };
    dlg.now = [] { return MakeSystemTime(2024, 4, 1, 12, 0, 0); };
    dlg.SetTicked(0, true);
    dlg.SetTicked(1, true);
    auto progressShown = [] {
        int n = 0;
        // Adds 1 for a top-level widget that is a progress dialog and visible, otherwise 0.
        for (QWidget* w : QApplication::topLevelWidgets())
            n += qobject_cast<QProgressDialog*>(w) && w->isVisible();
        return n;
    };
    QString text;
    // Starts at -1 so that a callback that never ran is not mistaken for a count of zero.
    int shownOverTheMessage = -1;
    // Has to be set up before OnSaveAs, since the message box it waits for comes out of that call.
    WhenModal([&](QDialog* box) {
        // Past the progress dialog's delays (0.3 s, and the 4 s a
        // QProgressDialog waits from its construction) with the message up.
        QTest::qWait(4300);
        shownOverTheMessage = progressShown();
        if (auto* message = qobject_cast<QMessageBox*>(box))
            text = message->text();
        box->done(QMessageBox::Ok);
    }, dlg.objectName());
    // Should the message not be found, it is closed all the same.
    QTimer::singleShot(12000, &dlg, [] {
        // Fires at 12 s, well after the 4.3 s wait above and before the 20 s limit below, so a
        // missed box cannot hang the test. Having `dlg` as context, the timer does nothing once
        // the dialog is gone.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* message = qobject_cast<QMessageBox*>(w); message && message->isVisible())
                message->done(QMessageBox::Ok);
    });
    dlg.OnSaveAs();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg.SaveBusy(); }, 20000));
    // Outlasts the 0.3 s delay once more, to catch a progress dialog that would appear after the
    // message has closed.
    QTest::qWait(400);
    SetMessageSink(recorder);
    EXPECT_EQ(shownOverTheMessage, 0);
    EXPECT_EQ(progressShown(), 0);
    const QString folder = target + QStringLiteral("/EXPORT_20240401_120000");
    EXPECT_EQ(text, QStringLiteral("SAVEBACKUPASOK\n") + folder);
    EXPECT_EQ(FilesBelow(folder + QStringLiteral("/crash")).size(), 8);
}

// Room on the target for part of a set: Save As reports the failure and
// leaves nothing, no part of the set and no empty export folder.
TEST_F(BrowserFixture, SaveAsOnAFullDiskLeavesNoPartOfASet)
{
    ASSERT_TRUE(later.Done() && earlier.Done());
    const QString target = out.file(QStringLiteral("usb"));
    QDir().mkpath(target);
    // Mounts a 1 MiB file system over the target, small enough to fill up completely.
    SmallTmpfs tmpfs(target, 1 << 20);
    if (!tmpfs.mounted())
        GTEST_SKIP() << "a small file system needs root";
    // Room for the set's media data file, not for the rest.
    ASSERT_TRUE(FillFileSystem(target));
    QFile filler(target + QStringLiteral("/filler"));
    // tmpfs hands out whole pages, so the size is rounded up: 10000 bytes would need (10000 +
    // 4095) / 4096 = 3 pages.
    const qint64 pages = (QFileInfo(later.paths.mdt).size() + 4095) / 4096;
    // Shrinking the filler frees exactly the pages the media file needs, so the copy fails partway
    // through the set and not at its start.
    ASSERT_TRUE(filler.resize(filler.size() - pages * 4096));

    CDlgBackupView dlg(settings);
    dlg.CategoryBox()->setCurrentIndex(1);
    dlg.OnCategoryChange(1);
    dlg.pickFolder = [&](const QString&, const QString&) { return target; };
    dlg.now = [] { return MakeSystemTime(2024, 4, 1, 12, 0, 0); };
    // The room was measured from the later set, so row 1 has to be that set.
    ASSERT_EQ(dlg.Cell(1, CDlgBackupView::kColMediaPath), later.paths.mdt);
    dlg.SetTicked(1, true);
    dlg.OnSaveAs();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg.SaveBusy(); }, 20000));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("SAVEBACKUPASFAIL : "))) << boxes.shown[0].text.toStdString();
    // Hidden entries are listed too, so a leftover temporary file with a dot name would show up.
    EXPECT_EQ(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"filler"});
}

// Save As into a folder that holds a set of the same name, on a disk with
// room for the new media data file only: the old set stays whole.
TEST_F(BrowserFixture, SaveAsOverASetOfTheSameNameOnAFullDiskKeepsTheOldSet)
{
    ASSERT_TRUE(later.Done() && earlier.Done());
    const QString target = out.file(QStringLiteral("usb"));
    QDir().mkpath(target);
    SmallTmpfs tmpfs(target, 1 << 20);
    if (!tmpfs.mounted())
        GTEST_SKIP() << "a small file system needs root";
    const QString exportFolder = target + QStringLiteral("/EXPORT_20240401_120000");
    const BackupSetPaths set = BackupSetFiles(later.paths.mdt, later.paths.txt);
    QStringList old;
    for (const QString& path : set.All()) {
        // The old files take the names that the copies will want, and their text holds their own
        // path, so a swapped or overwritten file is noticed.
        old << exportFolder + QStringLiteral("/crash/") + QFileInfo(path).fileName();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(old.back()).absolutePath()));
        QFile f(old.back());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("old " + old.back().toUtf8()) > 0);
    }
    ASSERT_TRUE(FillFileSystem(target));
    QFile filler(target + QStringLiteral("/filler"));
    const qint64 pages = (QFileInfo(later.paths.mdt).size() + 4095) / 4096;
    // The old files are tiny and take a page apiece. An index larger than one page cannot squeeze
    // into a page freed by replacing one of them, so the disk really does run out.
    ASSERT_GT(QFileInfo(later.paths.mdx).size(), 4096);
    ASSERT_TRUE(filler.resize(filler.size() - pages * 4096));

    // Calls the copying directly, because the dialog would move on to a fresh folder name when
    // this one exists.
    BackupSaveJob job;
    job.sets = {set};
    job.exportFolder = exportFolder;
    const std::atomic<bool> cancel{false};
    const BackupSaveOutcome outcome = SaveBackupSets(job, cancel);
    EXPECT_EQ(outcome.saved, 0);
    ASSERT_EQ(outcome.failures.size(), 1);
    EXPECT_TRUE(outcome.failures[0].contains(QStringLiteral("No space"))) << outcome.failures[0].toStdString();
    for (const QString& path : old)
        EXPECT_EQ(ReadWhole(path), "old " + path.toUtf8());
    // Still the four old files: FilesBelow counts hidden files too, so no partial copy stayed
    // beside them.
    EXPECT_EQ(FilesBelow(exportFolder + QStringLiteral("/crash")).size(), 4);
}

TEST_F(BrowserFixture, DeleteAsksAndRemovesTheTickedSets)
{
    ASSERT_TRUE(later.Done() && earlier.Done());
    CDlgBackupView dlg(settings);
    dlg.CategoryBox()->setCurrentIndex(1);
    dlg.OnCategoryChange(1);
    dlg.SetTicked(0, true);
    boxes.answer = IDCANCEL;
    dlg.OnDelete();
    EXPECT_EQ(dlg.RowCount(), 2);
    EXPECT_EQ(boxes.shown.back().text, QStringLiteral("DELETEFILE"));
    // The low four bits of the flags hold the button set; the bits above them carry things such as
    // the icon.
    EXPECT_EQ(boxes.shown.back().flags & 0xF, unsigned(MB_OKCANCEL));

    boxes.answer = IDOK;
    // Ticks the row again so that the second try does not depend on the ticks outliving the
    // cancelled one.
    dlg.SetTicked(0, true);
    dlg.OnDelete();
    ASSERT_EQ(dlg.RowCount(), 1);
    EXPECT_EQ(dlg.Cell(0, CDlgBackupView::kColTime), QStringLiteral("03.15.2024 10:00:20"));
    for (const QString& path : earlier.paths.All())
        EXPECT_FALSE(QFileInfo::exists(path));
    // The set that was not ticked keeps its four files.
    EXPECT_EQ(FilesBelow(out.file(QStringLiteral("backup/crash"))).size(), 4);
}

TEST_F(BrowserFixture, AFolderWithoutCategoriesEmptiesTheListAndSaysSo)
{
    CDlgBackupView dlg(settings);
    dlg.CategoryBox()->setCurrentIndex(1);
    dlg.OnCategoryChange(1);
    // Makes sure there are rows to lose, or the zero below would prove nothing.
    ASSERT_EQ(dlg.RowCount(), 2);
    const QString empty = out.file(QStringLiteral("empty"));
    QDir().mkpath(empty);
    dlg.pickFolder = [&](const QString&, const QString&) { return empty; };
    dlg.OnBrowseFolder();
    EXPECT_EQ(dlg.RowCount(), 0);
    EXPECT_EQ(dlg.CategoryBox()->count(), 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("NOTVALIDFOLDER"));
    // The chosen folder is kept in spite of the message, with the list left empty.
    EXPECT_EQ(dlg.Folder(), empty);
}

TEST(DlgFileList, ADoubleClickLoadsTheMaskAndOpensTheSet)
{
    LoadLanguageFile(0, LangProgram::Player, QStringLiteral("/nonexistent"));
    CDlgFileList list;
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(list.windowTitle(), QStringLiteral("FILELIST"));
    // These paths need not exist, as the list hands them on as plain strings to the two callbacks.
    list.AddRow(QStringLiteral("03.15.2024 09:59:05"), QStringLiteral("/b/crash/x.mdt"),
                QStringLiteral("/b/crash/x@v@d.txt"), QStringLiteral("Title"));
    QString mask, opened;
    list.loadMask = [&](const QString& p) { mask = p; };
    list.openFile = [&](const QString& p) { opened = p; };
    list.ActivateRow(0);
    EXPECT_EQ(mask, QStringLiteral("/b/crash/x@v@d.ini"));
    EXPECT_EQ(opened, QStringLiteral("/b/crash/x.mdt"));
    EXPECT_EQ(list.CurrentPath(), opened);
}

}  // namespace
