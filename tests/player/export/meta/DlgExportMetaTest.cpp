// The track export dialog: its span pickers and their rule, the checks
// before an export, the export on its worker with the progress bar and the
// result boxes, cancel, closing while busy, and the keys it swallows.
#include "player/export/meta/DlgExportMeta.h"

#include "common/LangText.h"
#include "common/MessageBox.h"
#include "player/core/ViewerSettings.h"
#include "tests/player/export/meta/MetaCardSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDateEdit>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace {

using namespace tl;
using test::FilesIn;
using test::SharedMetaCard;

// Sets up what a dialog needs before a test builds one. These members outlive the dialog, which is
// a local of the test body; that matters because the dialog writes a chosen folder back into
// settings. The language folder holds no file, so texts come out as their keys and the tests
// compare with words such as SAVEMETA.
struct DialogFixture : ::testing::Test {
    DialogFixture()
    {
        LoadLanguageFile(0, LangProgram::Player, QStringLiteral("/nonexistent"));
        // The saved folder is the temporary one, so exports land there and FilesIn(out.path())
        // shows whether a file was left behind.
        settings.metaFolder = out.path();
        source.recording = SharedMetaCard().result.recordings[1].mdtPath;  // from 10:00:00
        // The frame is 480 ms into its second, which lets a test see that the dialog starts its
        // span on the whole second.
        source.start = MakeSystemTime(2024, 3, 17, 10, 0, 5, 480);
        source.indexSettings.recordingList = SharedMetaCard().Recordings();
    }
    // Waits (running events) until the export has reported.
    static bool WaitIdle(const CDlgExportMeta& dlg)
    {
        // Busy() is polled while events run; after 20 seconds the result is false. Callers wrap it
        // in ASSERT_TRUE so that a hung export ends the test before later checks read an outcome
        // that is not there yet.
        return QTest::qWaitFor([&] { return !dlg.Busy(); }, 20000);
    }

    test::TempDir out;
    CViewerSettings settings;
    MetaExportSource source;
    MessageRecorder boxes;
};

SYSTEMTIME At(int day, int hour, int minute, int second, int ms)
{
    return MakeSystemTime(2024, 3, day, hour, minute, second, ms);
}

TEST_F(DialogFixture, OpensWithThirtySecondsFromTheFrameOnScreen)
{
    CDlgExportMeta dlg(settings, source);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("SAVEMETA"));
    EXPECT_EQ(dlg.SpanStart(), At(17, 10, 0, 5, 0));
    // The end carries 999 ms, so the whole of its last second belongs to the span.
    EXPECT_EQ(dlg.SpanEnd(), At(17, 10, 0, 35, 999));
    EXPECT_FALSE(dlg.StartDateEdit()->isEnabled());
    EXPECT_FALSE(dlg.StartTimeEdit()->isEnabled());
    // Both the first and the last second count: 35 - 5 + 1 = 31, one more than the distance
    // between them.
    EXPECT_EQ(dlg.SecondsEdit()->text(), QStringLiteral("31"));
    // The proposed name is the span's start as date and time, without an extension; the chosen
    // format adds that later.
    EXPECT_EQ(dlg.NameEdit()->text(), QStringLiteral("20240317_100005"));
    EXPECT_EQ(dlg.IntervalBox()->count(), 4);
    EXPECT_EQ(dlg.IntervalBox()->currentText(), QStringLiteral("15 sec"));
    EXPECT_EQ(dlg.IntervalSeconds(), 15);
    EXPECT_TRUE(dlg.KmlButton()->isChecked());
    EXPECT_TRUE(dlg.OpenAfterBox()->isChecked());
    EXPECT_EQ(dlg.FolderEdit()->text(), out.path());
    EXPECT_FALSE(dlg.CancelButton()->isEnabled());
    EXPECT_TRUE(dlg.StartButton()->isEnabled());
    EXPECT_EQ(dlg.ProgressBar()->value(), 0);

    // A typed interval is read, not taken as -1.
    dlg.IntervalBox()->setEditText(QStringLiteral("7"));
    EXPECT_EQ(dlg.IntervalSeconds(), 7);
    dlg.IntervalBox()->setEditText(QStringLiteral("often"));
    // Text without a number gives an interval of 1 second.
    EXPECT_EQ(dlg.IntervalSeconds(), 1);
}

TEST_F(DialogFixture, AnUnusableSavedFolderGivesTheDefaultForThisVisit)
{
    // Nothing exists at this path, so the dialog has to fall back. The fallback folder must exist
    // once the dialog is built, because RunMetaExport fails when the folder of its output path is
    // missing.
    settings.metaFolder = out.file(QStringLiteral("gone/away"));
    CDlgExportMeta dlg(settings, source);
    const QString fallback = QDir(settings.outputRoot).filePath(QStringLiteral("META"));
    EXPECT_EQ(dlg.FolderEdit()->text(), fallback);
    EXPECT_TRUE(QFileInfo(fallback).isDir());
}

TEST_F(DialogFixture, EndChangesAreAcceptedOrPutBack)
{
    CDlgExportMeta dlg(settings, source);
    // A name typed by hand does not survive an accepted change of the end: the dialog writes the
    // name from the span again.
    dlg.NameEdit()->setText(QStringLiteral("mytrip"));
    dlg.EndTimeEdit()->setTime(QTime(10, 1, 5));
    // From 10:00:05 to 10:01:05 are 60 seconds, and the end second itself makes 61.
    EXPECT_EQ(dlg.SecondsEdit()->text(), QStringLiteral("61"));
    EXPECT_EQ(dlg.NameEdit()->text(), QStringLiteral("20240317_100005"));  // written again

    // Before the start: put back.
    dlg.EndTimeEdit()->setTime(QTime(10, 0, 4));
    // A refused end goes back to the last accepted one, with its 999 ms, and the seconds field
    // keeps the matching 61.
    EXPECT_EQ(dlg.SpanEnd(), At(17, 10, 1, 5, 999));
    EXPECT_EQ(dlg.SecondsEdit()->text(), QStringLiteral("61"));
    // The end second may be the start second.
    dlg.EndTimeEdit()->setTime(QTime(10, 0, 5));
    EXPECT_EQ(dlg.SecondsEdit()->text(), QStringLiteral("1"));
    // A day later at the same second is the longest span ...
    dlg.EndDateEdit()->setDate(QDate(2024, 3, 18));
    EXPECT_EQ(dlg.SpanEnd(), At(18, 10, 0, 5, 999));
    // 24 hours are 86400 seconds, plus the end second. This is the upper limit: 10:00:06 on the
    // next day would make 86402.
    EXPECT_EQ(dlg.SecondsEdit()->text(), QStringLiteral("86401"));
    // ... one second more is put back.
    dlg.EndTimeEdit()->setTime(QTime(10, 0, 6));
    EXPECT_EQ(dlg.SpanEnd(), At(18, 10, 0, 5, 999));
    // The date cannot leave its range.
    dlg.EndDateEdit()->setDate(QDate(2024, 3, 16));
    // Here the date picker stops at the start's day, which differs from the put-back above: the
    // 18th is not restored, the date lands on the nearest allowed day.
    EXPECT_EQ(dlg.EndDateEdit()->date(), QDate(2024, 3, 17));
    EXPECT_TRUE(IsMetaSpanValid(dlg.SpanStart(), dlg.SpanEnd()));
}

TEST_F(DialogFixture, StartChecksTheNameAndTheSpan)
{
    CDlgExportMeta dlg(settings, source);
    // A blank name, one with a path separator and one that names the parent folder must all be
    // stopped before a worker starts, since the name becomes part of the output path.
    for (const char* name : {"   ", "a/b", ".."}) {
        dlg.NameEdit()->setText(QString::fromLatin1(name));
        dlg.OnStart();
        EXPECT_FALSE(dlg.Busy()) << name;
        // An assertion that ends the test, because back() on an empty list is undefined.
        ASSERT_FALSE(boxes.shown.empty());
        EXPECT_EQ(boxes.shown.back().text, QStringLiteral("ENTERFILENAME"));
        EXPECT_EQ(boxes.shown.back().title, QStringLiteral("SAVEMETA"));
    }
    dlg.NameEdit()->setText(QStringLiteral("trip"));
    // The pickers still hold a valid span of 31 seconds; the check before the export must notice
    // that the seconds field no longer agrees with it.
    dlg.SecondsEdit()->setText(QStringLiteral("0"));  // damaged
    dlg.OnStart();
    EXPECT_FALSE(dlg.Busy());
    EXPECT_EQ(boxes.shown.back().text, QStringLiteral("METAERROR"));
    EXPECT_EQ(FilesIn(out.path()), QStringList());
}

TEST_F(DialogFixture, WritesTheKmlAndThenTheCsvThreaded)
{
    CDlgExportMeta dlg(settings, source);
    QStringList opened;
    // Replaces the opening of the finished file, so the test starts no viewer and can count what
    // would have been opened.
    dlg.openFile = [&](const QString& path) { opened << path; };
    int highest = 0;
    // The bar is back at 0 when the export has reported, so its peak has to be recorded while it
    // moves.
    QObject::connect(dlg.ProgressBar(), &QProgressBar::valueChanged, [&](int v) { highest = std::max(highest, v); });
    dlg.IntervalBox()->setEditText(QStringLiteral("1"));
    dlg.show();

    QTest::mouseClick(dlg.StartButton(), Qt::LeftButton);
    // No wait stands between the click and these checks, so the click itself must make the dialog
    // busy and lock its controls.
    EXPECT_TRUE(dlg.Busy());
    EXPECT_TRUE(dlg.CancelButton()->isEnabled());
    // The casts give the list one element type; without them the different widget pointers would
    // not form an initializer list.
    for (QWidget* w : {static_cast<QWidget*>(dlg.StartButton()), static_cast<QWidget*>(dlg.CloseButton()),
                       static_cast<QWidget*>(dlg.NameEdit()), static_cast<QWidget*>(dlg.EndDateEdit()),
                       static_cast<QWidget*>(dlg.EndTimeEdit()), static_cast<QWidget*>(dlg.BrowseButton())})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    ASSERT_TRUE(WaitIdle(dlg));

    const QString kml = out.file(QStringLiteral("20240317_100005.kml"));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("KMLCONVERT"));
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("KMLOK\n") + kml);
    EXPECT_EQ(opened, QStringList{kml});
    // That is 30 seconds after the start second, less the 4 without a fix. With an interval of 1
    // each remaining second gives a placemark.
    EXPECT_EQ(dlg.LastOutcome().written, 26);  // 10:00:06 .. 10:00:35 but 10:00:14 .. 10:00:17 (no fix)
    // Progress counts seconds of the span, start second included, so it ends at the 31 of the
    // seconds field although fewer placemarks are written.
    EXPECT_EQ(highest, 31);
    EXPECT_EQ(dlg.ProgressBar()->value(), 0);
    EXPECT_TRUE(dlg.StartButton()->isEnabled());
    EXPECT_FALSE(dlg.CancelButton()->isEnabled());

    // The dialog stays open for the CSV file.
    dlg.CsvButton()->setChecked(true);
    QTest::mouseClick(dlg.StartButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitIdle(dlg));
    const QString csv = out.file(QStringLiteral("20240317_100005.csv"));
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].title, QStringLiteral("SAVECSVFILE"));
    EXPECT_EQ(boxes.shown[1].text, QStringLiteral("CSVOK\n") + csv);
    EXPECT_EQ(opened.size(), 1);  // only a KML file is opened
    // The CSV file ignores the interval and the missing fixes: 30 seconds after the start second
    // with 10 records each.
    EXPECT_EQ(test::ReadAll(csv).count('\n'), 300);

    // Again: the first file keeps its name.
    dlg.KmlButton()->setChecked(true);
    dlg.OpenAfterBox()->setChecked(false);
    QTest::mouseClick(dlg.StartButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitIdle(dlg));
    // The name field still gives the same name, so the export adds a number to it instead of
    // replacing the first KML file.
    EXPECT_EQ(dlg.LastOutcome().path, out.file(QStringLiteral("20240317_100005-1.kml")));
    EXPECT_EQ(opened.size(), 1);
}

// Holds the export on the worker until the test lets it go.
struct HeldExporter {
    std::mutex lock;
    std::condition_variable changed;
    bool held = false;
    bool released = false;

    CDlgExportMeta::Exporter Make()
    {
        return [this](const MetaExportJob& job, const std::atomic<bool>& cancel,
                      const std::function<void(int)>& progress) {
            {
                // The inner block gives the lock back before the real export runs. The cancel flag
                // is handed on untouched, so a cancel made during the hold is already set when
                // RunMetaExport begins.
                std::unique_lock l(lock);
                held = true;
                changed.notify_all();
                changed.wait(l, [&] { return released; });
            }
            return RunMetaExport(job, cancel, progress);
        };
    }
    void WaitHeld()
    {
        // This blocks the GUI thread without running events. The predicate also covers a worker
        // that arrived first, whose notification nobody was waiting for.
        std::unique_lock l(lock);
        changed.wait(l, [&] { return held; });
    }
    void Release()
    {
        // Setting the flag under the lock keeps the worker from missing it between testing the
        // predicate and going to sleep.
        std::lock_guard l(lock);
        released = true;
        changed.notify_all();
    }
};

TEST_F(DialogFixture, CancelStopsTheExportAndLeavesNoFileThreaded)
{
    CDlgExportMeta dlg(settings, source);
    HeldExporter held;
    dlg.exporter = held.Make();
    dlg.show();
    QTest::mouseClick(dlg.StartButton(), Qt::LeftButton);
    held.WaitHeld();
    // Cancel is clicked while the worker is held and released only afterwards. In the other order
    // a fast export could finish first and leave its file.
    QTest::mouseClick(dlg.CancelButton(), Qt::LeftButton);
    held.Release();
    ASSERT_TRUE(WaitIdle(dlg));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("KMLCANCEL"));
    EXPECT_EQ(dlg.LastOutcome().code, kMetaKmlCancelled);
    EXPECT_EQ(FilesIn(out.path()), QStringList());
    EXPECT_TRUE(dlg.isVisible());
}

TEST_F(DialogFixture, ClosingWhileBusyStopsTheExportFirstThreaded)
{
    CDlgExportMeta dlg(settings, source);
    HeldExporter held;
    dlg.exporter = held.Make();
    dlg.show();
    QTest::mouseClick(dlg.StartButton(), Qt::LeftButton);
    held.WaitHeld();
    dlg.close();
    // Both close() and reject() are only remembered while busy; the dialog hides itself once the
    // worker has come back.
    EXPECT_TRUE(dlg.isVisible());  // not while the worker has the dialog's job
    dlg.reject();
    EXPECT_TRUE(dlg.isVisible());
    held.Release();
    // Waits for the dialog to vanish rather than for Busy(), as the postponed close is what is
    // being tested.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg.isVisible(); }, 20000));
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_TRUE(boxes.shown.empty());
    // An export that had run to its end would have left a file, so the empty folder shows that
    // closing also cancelled it, here without a result box.
    EXPECT_EQ(FilesIn(out.path()), QStringList());
}

TEST_F(DialogFixture, ACardMovedAwayMidSpanFailsAndLeavesNoFileThreaded)
{
    // A card of its own, moved away while the worker reads its first
    // recording of the span: the next one is listed but gone.
    test::TempDir cardDir;
    // The shared card must stay where it is for the other tests, so this test writes its own with
    // the same options.
    const QString root = cardDir.file(QStringLiteral("card"));
    const auto card = samplecard::WriteSampleCard(test::MetaCardOptions(root));
    ASSERT_TRUE(card.ok) << card.error.toStdString();
    // 120 seconds in recordings of 30. Number 1 starts at 10:00:00, number 2 at 10:00:30 and
    // number 3 at 10:01:00.
    ASSERT_EQ(card.recordings.size(), 4u);
    source.recording = card.recordings[1].mdtPath;  // 10:00:00 to 10:00:29
    source.indexSettings.recordingList.clear();
    for (const auto& r : card.recordings)
        source.indexSettings.recordingList << r.mdtPath;
    for (const bool kml : {false, true}) {
        SCOPED_TRACE(kml ? "kml" : "csv");
        boxes.shown.clear();
        CDlgExportMeta dlg(settings, source);
        (kml ? dlg.KmlButton() : dlg.CsvButton())->setChecked(true);
        dlg.IntervalBox()->setEditText(QStringLiteral("1"));
        dlg.EndTimeEdit()->setTime(QTime(10, 1, 5));  // on through 10:00:30 and 10:01:00
        // Atomic because the worker sets it and the test thread reads it; exchange makes sure the
        // folder is renamed once, however many reports follow.
        std::atomic<bool> moved{false};
        dlg.exporter = [&](const MetaExportJob& job, const std::atomic<bool>& cancel,
                           const std::function<void(int)>& progress) {
            return RunMetaExport(job, cancel, [&](int seconds) {
                // The first report of at least one second means that the walk is inside the first
                // recording, before the next one is needed.
                if (seconds >= 1 && !moved.exchange(true)) {
                    EXPECT_TRUE(QDir().rename(root, root + QStringLiteral("-moved")));
                }
                progress(seconds);
            });
        };
        dlg.show();
        QTest::mouseClick(dlg.StartButton(), Qt::LeftButton);
        ASSERT_TRUE(WaitIdle(dlg));
        // Without this check the test could pass for a failure that has nothing to do with the
        // move.
        EXPECT_TRUE(moved);
        const MetaExportOutcome& o = dlg.LastOutcome();
        EXPECT_EQ(o.code, kml ? kMetaKmlFailed : kMetaCsvFailed);
        // The outcome names the first recording that could not be read, the one from 10:00:30, and
        // not the later one that is gone as well.
        EXPECT_EQ(o.unreadRecording, card.recordings[2].mdtPath);
        EXPECT_TRUE(o.path.isEmpty());
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, (kml ? QStringLiteral("KMLFAIL") : QStringLiteral("CSVFAIL")) +
                                           QStringLiteral("\nRECORDINGREADFAIL\n") + card.recordings[2].mdtPath);
        EXPECT_EQ(FilesIn(out.path()), QStringList());
        // The next format needs the card at its listed paths again.
        ASSERT_TRUE(QDir().rename(root + QStringLiteral("-moved"), root));
    }
}

TEST_F(DialogFixture, EnterAndEscapeNeitherCloseNorStart)
{
    CDlgExportMeta dlg(settings, source);
    dlg.show();
    // A QDialog would normally press its default button on Enter and reject on Escape. The keys go
    // both to the dialog and to a field inside it, since a key the field leaves unhandled travels
    // up to the dialog.
    QTest::keyClick(dlg.NameEdit(), Qt::Key_Return);
    QTest::keyClick(&dlg, Qt::Key_Enter);
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QTest::keyClick(dlg.NameEdit(), Qt::Key_Escape);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(dlg.Busy());
    EXPECT_TRUE(boxes.shown.empty());
    QTest::mouseClick(dlg.CloseButton(), Qt::LeftButton);
    EXPECT_FALSE(dlg.isVisible());
    // The Close button accepts, while a close during an export ends as Rejected.
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST_F(DialogFixture, BrowseKeepsTheChosenFolder)
{
    CDlgExportMeta dlg(settings, source);
    const QString chosen = out.file(QStringLiteral("elsewhere"));
    QDir().mkpath(chosen);
    QString startedAt;
    // Stands in for the folder picker and records where it would have opened, which must be the
    // folder now shown.
    dlg.pickFolder = [&](const QString& title, const QString& start) {
        EXPECT_EQ(title, QStringLiteral("SELECTFOLDER"));
        startedAt = start;
        return chosen;
    };
    dlg.OnBrowse();
    EXPECT_EQ(startedAt, out.path());
    EXPECT_EQ(dlg.FolderEdit()->text(), chosen);
    // The choice reaches the settings at once, without an export or a close.
    EXPECT_EQ(settings.metaFolder, chosen);
    // Nothing chosen changes nothing.
    dlg.pickFolder = [](const QString&, const QString&) { return QString(); };
    dlg.OnBrowse();
    EXPECT_EQ(dlg.FolderEdit()->text(), chosen);
}

TEST_F(DialogFixture, TextsComeFromTheLanguageFile)
{
    // Loaded before the dialog is built, so that its captions come from this file; the fixture had
    // loaded none.
    LoadLanguageFile(1, LangProgram::Player, QStringLiteral(TL_LANG_DIR));
    const QString caption = GetLangText(u"GUI", u"SAVEMETA");
    ASSERT_FALSE(caption.isEmpty());
    CDlgExportMeta dlg(settings, source);
    EXPECT_EQ(dlg.windowTitle(), caption);
    EXPECT_EQ(dlg.StartButton()->text(), GetLangText(u"GUI", u"START"));
    EXPECT_EQ(dlg.KmlButton()->text(), GetLangText(u"GUI", u"KMLCONVERT"));
    // The texts belong to the whole process, so the keys are put back for tests that run later.
    LoadLanguageFile(0, LangProgram::Player, QStringLiteral("/nonexistent"));
}

}  // namespace
