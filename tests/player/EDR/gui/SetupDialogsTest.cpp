// The analysis settings menu and its dialogs on real viewer settings in a
// temporary home: the drive list's SETUP opening each dialog, unchanged OKs
// leaving every value as it was (km/h and miles), refused scales and rows
// storing nothing, the points dialog's sums and tests, and the judgment
// file's export and import with their messages.
#include "player/EDR/gui/DlgSetAnalyze.h"
#include "player/EDR/gui/DlgSetDisplay.h"
#include "player/EDR/gui/DlgSetJudge.h"
#include "player/EDR/gui/DlgSetPoint.h"
#include "player/EDR/gui/DlgSetup.h"
#include "player/EDR/gui/WndList.h"

#include "common/Folders.h"
#include "common/MessageBox.h"
#include "common/Profile.h"
#include "player/EDR/EDADatabase.h"
#include "player/EDR/JudgmentFile.h"
#include "player/core/ViewerSettings.h"
#include "tests/support/TempDir.h"
#include "tests/support/WhenModal.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <memory>

#include <gtest/gtest.h>

namespace tl {
namespace {

// Drives the analysis settings dialogs without a user: tests set boxes and lists through control
// ids, press OK, Import or Export, and read the outcome in three places. These are settings->edr
// in memory, the text a dialog shows, and the ini file on disk, which Saved() reads afresh. Folder
// overrides send file access into a temporary home, so they must stand before the settings load.
// Modal dialogs block their caller, so WhenModal handlers are armed before the click that opens
// one, while MessageRecorder collects message texts for later checks.
class SetupDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetFolderOverride(Folder::Documents, home.file("Documents"));
        SetFolderOverride(Folder::UserConfig, home.file(".config"));
        SetFolderOverride(Folder::Program, home.file("program"));
        settings = std::make_unique<CViewerSettings>();
        settings->Load();
    }
    void TearDown() override
    {
        // The settings go first, while the folders still lead into home. The overrides are set
        // through a free function and would outlive the fixture, so each one set in SetUp is reset
        // here.
        settings.reset();
        for (auto f : {Folder::Documents, Folder::UserConfig, Folder::Program})
            SetFolderOverride(f, {});
    }
    // What zodirovu.ini holds of the analysis settings.
    EDRSettings Saved() const
    {
        // Reads the disk and not settings->edr, so a dialog that changed only memory is caught. A
        // file that fails to load marks the test as failed, but the read still goes on.
        ProfileFile file;
        EXPECT_TRUE(file.load(settings->settingsFile));
        return ReadEDRSettings(file);
    }
    bool SavedFileExists() const { return QFile::exists(settings->settingsFile); }

    // Declared before settings, so it is destroyed after them: the folder outlasts the object
    // whose files lie in it.
    test::TempDir home;
    std::unique_ptr<CViewerSettings> settings;
};

// Values no form shows exactly.
EDRSettings Awkward()
{
    // Each value loses something in display. 150 of idle time shows as 2 (150 / 60 = 2.5, cut), a
    // GX of 380 matches no list entry, and 0.333 becomes 0.33 in the file.
    EDRSettings s;
    s.checkGroups[0].SPEED = 40;
    s.checkGroups[0].ECOSPEED = 0;
    s.checkGroups[0].IDLE_TIME = 150;
    s.checkGroups[0].GX = 380;
    s.checkGroups[5].RPM = 3333;
    s.GRID_SPEED = 150;
    s.GRID_MINVALUE = 15;
    s.JUD_START = {0.333f, 0.6f, 0.8f, 1.0f};
    s.JUD_TOPSPEED_G = {10, 20, 30, 40};
    return s;
}

// What the settings file makes of values (floats in two decimals).
EDRSettings ThroughFile(const EDRSettings& s)
{
    // A round trip in memory gives the expected side the same rounding as a saved file; comparing
    // Saved() with the raw values would fail on 0.333 against 0.33.
    ProfileFile file;
    WriteEDRSettings(file, s);
    return ReadEDRSettings(file);
}

using test::WhenModal;

TEST_F(SetupDialogsTest, TheDriveListsSetupOpensEachDialog)
{
    CEDADatabase db;
    CWndList list(db);
    list.runSetup = [&] { RunAnalysisSetup(*settings, &list); };
    const std::pair<int, const char*> choices[] = {
        {CDlgSetup::kAnalyzeId, "CDlgSetAnalyze"},
        {CDlgSetup::kJudgeId, "CDlgSetJudge"},
        {CDlgSetup::kDisplayId, "CDlgSetDisplay"},
    };
    for (const auto& [button, dialog] : choices) {
        QString opened;
        // The init capture copies the structured binding, since capturing one directly is not
        // allowed before C++20.
        WhenModal([&, button = button](QDialog* menu) {
            EXPECT_EQ(menu->objectName(), "CDlgSetup");
            EXPECT_EQ(menu->parentWidget(), &list);
            // Armed inside the menu's own handler, because the menu is still open when the chosen
            // dialog starts. The name passed along is that of the menu, not of the dialog awaited.
            WhenModal(
                [&](QDialog* chosen) {
                    opened = chosen->objectName();
                    chosen->reject();
                },
                QStringLiteral("CDlgSetup"));
            static_cast<CDlgSetup*>(menu)->Button(button)->click();
        });
        list.Button(CWndList::kSetupId)->click();
        // Also fails when no dialog came up, as opened then stays empty.
        EXPECT_EQ(opened, dialog);
    }
    // Closed without a choice: nothing else opens.
    bool closed = false;
    WhenModal([&](QDialog* menu) {
        closed = true;
        menu->close();
    });
    list.Button(CWndList::kSetupId)->click();
    EXPECT_TRUE(closed);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QDialog*>(w) && w->isVisible()) << qPrintable(w->objectName());
    EXPECT_FALSE(SavedFileExists());
}

TEST_F(SetupDialogsTest, UnchangedOkKeepsEveryValueInKmAndMiles)
{
    for (int useMile : {0, 1}) {
        settings->useMile = useMile;
        settings->edr = Awkward();
        {
            CDlgSetAnalyze dialog(*settings);
            // 40 km/h is 24.9 mph, cut to 24. Converting 24 back would give about 38.6 km/h, so OK
            // must leave an untouched box's value alone.
            EXPECT_EQ(dialog.EditOf(CDlgSetAnalyze::kSpeedId)->text(), useMile ? "24" : "40");
            EXPECT_EQ(dialog.EditOf(CDlgSetAnalyze::kIdleId)->text(), "2");
            EXPECT_EQ(dialog.ListOf(CDlgSetAnalyze::kGxId)->currentIndex(), -1);
            dialog.OnClickOk();
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
        }
        {
            CDlgSetDisplay dialog(*settings);
            EXPECT_TRUE(dialog.OnClickOk());
        }
        {
            CDlgSetJudge dialog(*settings);
            EXPECT_EQ(dialog.EditOf(5, 0)->text(), useMile ? "6" : "10");
            dialog.OnClickOk();
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
        }
        {
            CDlgSetPoint dialog(settings->edr);
            dialog.OnClickOk();
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
        }
        // Memory must keep the exact values, 0.333 included; only the file may hold the rounded
        // ones.
        EXPECT_EQ(settings->edr, Awkward()) << useMile;
        EXPECT_EQ(Saved(), ThroughFile(Awkward())) << useMile;
    }
}

TEST_F(SetupDialogsTest, EventThresholdsStoreGroupZeroOnly)
{
    settings->useMile = 1;
    CDlgSetAnalyze dialog(*settings);
    QComboBox* g = dialog.ListOf(CDlgSetAnalyze::kGxId);
    g->setCurrentIndex(g->findText("+-0.45G"));
    dialog.EditOf(CDlgSetAnalyze::kSpeedId)->setText("50");
    dialog.ListOf(CDlgSetAnalyze::kRpmSecondsId)->setCurrentIndex(-1);  // no selection: kept
    dialog.OnClickOk();
    // Starts from the defaults, so comparing whole structs also proves that the other check groups
    // and the list without a selection kept their values.
    EDRSettings expected;
    expected.checkGroups[0].GX = 450;
    // 50 mph is 80.47 km/h, stored rounded up. 81 shows as 50 again (50.3, cut), while 80 would
    // come back as 49.
    expected.checkGroups[0].SPEED = 81;
    EXPECT_EQ(settings->edr, expected);
    EXPECT_EQ(Saved(), expected);
}

TEST_F(SetupDialogsTest, AGraphScaleOfZeroIsRefused)
{
    CDlgSetDisplay dialog(*settings);
    dialog.show();
    MessageRecorder messages;
    dialog.EditOf(CDlgSetDisplay::kRpmId)->setText("0");
    // A valid change beside the refused one: it must not be stored on its own, yet it stays in the
    // dialog and is stored by the second OK, where index 2 gives a scale of 3.
    dialog.ListOf(CDlgSetDisplay::kGScaleId)->setCurrentIndex(2);
    EXPECT_FALSE(dialog.OnClickOk());
    ASSERT_EQ(messages.shown.size(), 1u);
    // The expected text is the bare message key; no test here loads a language file.
    EXPECT_EQ(messages.shown[0].text, "GRAPHSCALEBELOW1");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(settings->edr, EDRSettings());
    EXPECT_FALSE(SavedFileExists());

    dialog.EditOf(CDlgSetDisplay::kRpmId)->setText("5000");
    EXPECT_TRUE(dialog.OnClickOk());
    EXPECT_EQ(settings->edr.GRID_RPM, 5000);
    EXPECT_EQ(settings->edr.GRID_GVALUE, 3);
    EXPECT_EQ(Saved().GRID_RPM, 5000);
}

TEST_F(SetupDialogsTest, TheHiddenKlaxonRowIsStillTested)
{
    // Falling bounds, where the rows that pass elsewhere rise. The user cannot see this row, but
    // it still blocks OK.
    settings->edr.JUD_KLAXON = {1.0f, 0.8f, 0.6f, 0.4f};  // as an import may leave it
    const EDRSettings before = settings->edr;
    CDlgSetJudge dialog(*settings);
    dialog.show();
    EXPECT_TRUE(dialog.EditOf(7, 0)->isHidden());
    dialog.EditOf(0, 3)->setText("2.5");
    MessageRecorder messages;
    dialog.OnClickOk();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "JUDSETTINGERROR \n JUDFORM1");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(settings->edr, before);
    EXPECT_FALSE(SavedFileExists());
}

TEST_F(SetupDialogsTest, PointsSumsOnFocusOutAndFirstFailure)
{
    CDlgSetPoint dialog(settings->edr);
    EXPECT_EQ(dialog.Box(kSafetySumId)->text(), "100");
    EXPECT_EQ(dialog.Box(kEconomySumId)->text(), "100");
    EXPECT_EQ(dialog.Box(1464)->text(), "15");   // safety acceleration weight
    // isHidden reports an explicit hide, so it means something although this dialog is never
    // shown; isVisible would be false for every box.
    EXPECT_TRUE(dialog.Box(1467)->isHidden());  // the klaxon weight

    QLineEdit* weight = dialog.Box(1464);
    weight->setText("20");
    EXPECT_EQ(dialog.Box(kSafetySumId)->text(), "100");  // not while typing
    QFocusEvent out(QEvent::FocusOut);
    // The dialog is not on screen and has no real focus to lose, so the event is sent by hand. The
    // sum then moves from 100 to 105, as 20 replaces 15.
    QApplication::sendEvent(weight, &out);
    EXPECT_EQ(dialog.Box(kSafetySumId)->text(), "105");
    EXPECT_EQ(dialog.Box(kEconomySumId)->text(), "100");

    MessageRecorder messages;
    // Two faults now stand together, this row and the safety sum of 105. Each OK reports one: the
    // row's order comes first, and the sum only once the row is mended.
    dialog.Box(1354)->setText("");  // economy idling A: an empty box is 0, out of order
    dialog.OnClickOk();
    dialog.Box(1354)->setText("100");
    dialog.OnClickOk();
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, "JUDSETTINGERROR \n JUDFORM2");
    EXPECT_EQ(messages.shown[1].text, "SAFETYWEIGHTSUMERROR");
    EXPECT_EQ(settings->edr, EDRSettings());

    // No focus event follows, so the sum box is not refreshed; OK has to add up the weights itself
    // to accept.
    weight->setText("15");
    dialog.Box(1529)->setText("70");
    dialog.Box(1530)->setText("65");
    dialog.OnClickOk();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(settings->edr.POINT_JUDGMENT, (EDRIntBounds{90, 70, 65, 60}));
}

TEST_F(SetupDialogsTest, ImportRefusesAThresholdThatIsNoNumber)
{
    CDlgSetJudge dialog(*settings);
    MessageRecorder messages;
    const EDRSettings before = settings->edr;
    // 1e400 is written as a number but exceeds the range of a double, so it must be refused like
    // the two words.
    for (const char* value : {"nan", "inf", "1e400"}) {
        // JUD_STARTA=0.1 is valid and comes before the bad line. It must not be taken either: an
        // import applies whole or not at all, and the box stays at 0.40.
        home.write("nan.ini", QByteArray("[GUI]\r\nPOINTWEIGHT_SACCEL=15\r\nJUD_STARTA=0.1\r\nJUD_ACCELC=") + value +
                                  "\r\n");
        dialog.chooseImportPath = [&] { return home.file("nan.ini"); };
        dialog.OnClickImport();
        ASSERT_FALSE(messages.shown.empty());
        EXPECT_EQ(messages.shown.back().text, "IMPORTFAIL\nINVALIDVALUE") << value;
        EXPECT_EQ(settings->edr, before) << value;
        EXPECT_EQ(dialog.EditOf(0, 0)->text(), "0.40") << value;
    }
}

TEST_F(SetupDialogsTest, ExportAndImport)
{
    CDlgSetJudge dialog(*settings);
    MessageRecorder messages;
    const QString path = home.file("Judgment.ini");

    dialog.chooseExportPath = [] { return QString(); };  // cancelled
    dialog.OnClickExport();
    dialog.chooseExportPath = [&] { return path; };
    dialog.EditOf(0, 0)->setText("0.5");
    dialog.OnClickExport();
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, "EXPORTFAIL");
    EXPECT_EQ(messages.shown[1].text, "EXPORTSUCCESS");
    EXPECT_EQ(settings->edr.JUD_START[0], 0.5f);
    EXPECT_EQ(Saved().JUD_START[0], 0.5f);  // applied and saved first
    ProfileFile exported;
    ASSERT_TRUE(exported.load(path));
    EXPECT_EQ(exported.readString(u"GUI", u"JUD_STARTA"), "0.50");

    // Typed back to what the dialog first showed, after the export: stored again.
    dialog.EditOf(0, 0)->setText("0.40");
    dialog.chooseExportPath = [&] { return home.file("again.ini"); };
    dialog.OnClickExport();
    // If the dialog still compared with the text it opened with, 0.40 would pass for unchanged and
    // 0.5 would remain stored.
    EXPECT_EQ(settings->edr.JUD_START[0], 0.4f);
    dialog.EditOf(0, 0)->setText("0.5");
    dialog.OnClickExport();

    // A file whose weights the points dialog would refuse changes nothing.
    home.write("bad.ini", "[GUI]\r\nPOINTWEIGHT_SACCEL=15\r\nPOINTWEIGHT_EIDLING=62\r\nPOINTWEIGHT_EACCEL=-37\r\n"
                          "JUD_STARTA=0.1\r\n");
    const EDRSettings before = settings->edr;
    dialog.chooseImportPath = [&] { return home.file("bad.ini"); };
    dialog.OnClickImport();
    EXPECT_EQ(messages.shown.back().text, "IMPORTFAIL\nBELOW0");
    EXPECT_EQ(settings->edr, before);
    // Still the typed 0.5 and not 0.50, so a refused import does not refill the boxes.
    EXPECT_EQ(dialog.EditOf(0, 0)->text(), "0.5");

    home.write("good.ini", "[GUI]\r\nPOINTWEIGHT_SACCEL=15\r\nJUD_STARTA=0.1\r\nJUD_TOPSPEED_GA=1005\r\n");
    dialog.chooseImportPath = [&] { return home.file("good.ini"); };
    dialog.OnClickImport();
    EXPECT_EQ(messages.shown.back().text, "IMPORTSUCCESS");
    EXPECT_EQ(settings->edr.JUD_START[0], 0.1f);
    EXPECT_EQ(dialog.EditOf(0, 0)->text(), "0.10");
    EXPECT_EQ(dialog.EditOf(5, 0)->text(), "5");
    EXPECT_EQ(Saved().JUD_START[0], 0.5f);  // an import writes no settings file

    // A write that fails says so.
    home.write("locked/keep.txt", "x");
    // Made after keep.txt, since the folder must exist and accept that file first. The lock holds
    // until the test ends.
    test::ReadOnlyFolder lock(home.file("locked"));
    // Permission bits do not bind root, for example. The checks above have already run by then.
    if (!lock.effective())
        GTEST_SKIP() << "the folder cannot be made read-only here";
    dialog.chooseExportPath = [&] { return home.file("locked/Judgment.ini"); };
    dialog.OnClickExport();
    // Only the start is compared, because the reason after the line break may vary; a cancelled
    // export gives EXPORTFAIL alone.
    EXPECT_TRUE(messages.shown.back().text.startsWith("EXPORTFAIL\n"));
    EXPECT_FALSE(QFile::exists(home.file("locked/Judgment.ini")));
}

}  // namespace
}  // namespace tl
