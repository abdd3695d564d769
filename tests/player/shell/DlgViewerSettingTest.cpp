/*
 * Drives the viewer settings dialog without a user and checks the outcome in the widgets, the live
 * settings object and the settings file. The first two tests call the list rules directly, with no
 * window. The others share a fixture holding temporary folders, the settings, a host that records
 * the dialog's callbacks, and the dialog itself. A test prepares the settings, opens the dialog,
 * picks entries and clicks a button. The dialog shows what was set before it opened, so the
 * settings have to be prepared first.
 */
#include "common/Folders.h"
#include "common/LangText.h"
#include "common/MessageBox.h"
#include "common/Profile.h"
#include "player/core/ViewerSettings.h"
#include "player/shell/DlgSetPassword.h"
#include "player/shell/DlgViewerSetting.h"
#include "player/shell/ViewerSettingRules.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>

namespace tl {
namespace {

using Dlg = CDlgViewerSetting;

// The settings folders in a temporary folder, the English texts loaded; the
// English texts come back afterwards whatever a test switched to.
struct SettingsFolders {
    SettingsFolders()
    {
        // Redirected before the fixture builds its settings, so the tests read and write a
        // settings file in the temporary folder and not the user's own.
        SetFolderOverride(Folder::UserConfig, dir.file("config"));
        SetFolderOverride(Folder::Documents, dir.file("documents"));
        SetFolderOverride(Folder::Program, QStringLiteral(TL_BIN_DIR));
        LoadLanguageFile(0, LangProgram::Player, QStringLiteral(TL_BIN_DIR));
    }
    ~SettingsFolders()
    {
        LoadLanguageFile(0, LangProgram::Player, QStringLiteral(TL_BIN_DIR));
        SetFolderOverride(Folder::UserConfig, {});
        SetFolderOverride(Folder::Documents, {});
        SetFolderOverride(Folder::Program, {});
    }
    test::TempDir dir;
};

// Holds a reference to the fixture's settings, so the dialog changes the same object the test
// inspects; that object must outlive the host.
struct FakeHost : ViewerSettingHost {
    explicit FakeHost(CViewerSettings& s) : settings(s) {}
    CViewerSettings& Settings() override { return settings; }
    void LanguageChanged() override
    {
        ++languageChanges;
        // Looked up during the callback, so the text shows which language was loaded at that
        // moment. A later lookup could not tell whether the texts or the notice came first.
        windowText = GetLangText(u"ToolTip", u"MAPWINDOW");
    }
    bool SaveDefaultRects() override
    {
        ++layoutsSaved;
        return settings.SaveDefaultRects({10, 20, 810, 620}, false, {}, false, {});
    }
    void CloseData() override
    {
        // What was stored when the data closed.
        closedWith.push_back({settings.displayTime, settings.smartCalibration});
    }
    void SettingsApplied() override { ++applied; }

    CViewerSettings& settings;
    int languageChanges = 0;
    QString windowText;
    int layoutsSaved = 0;
    std::vector<std::pair<int, int>> closedWith;
    int applied = 0;
};

// Keys are folded to upper case so that lookups do not depend on the file's spelling; of two keys
// that differ only in case, the later one read wins. Indexing the result with a missing key gives
// an empty string.
std::map<QString, QString> GuiKeys(const QString& path)
{
    ProfileFile f;
    f.load(path);
    std::map<QString, QString> keys;
    for (const auto& [key, value] : f.readSection(u"GUI"))
        keys[key.toUpper()] = value;
    return keys;
}

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct DialogFixture : ::testing::Test {
    DialogFixture()
    {
        settings.Load();
        settings.appRect = {0, 0, 1024, 768};
        settings.SaveAppRect();
    }
    // show() returns at once, unlike exec(), so the test can go on to pick and click. A second
    // call builds a new dialog from the current settings and then destroys the old one, which
    // invalidates pointers to its widgets.
    void Open()
    {
        dlg = std::make_unique<Dlg>(host, nullptr);
        dlg->show();
    }
    QComboBox* List(int id) const { return dlg->List(id); }
    // Qt does not emit activated() for a selection made in code, so it is emitted by hand. It also
    // fires when the entry is already selected, as when a user picks the shown entry again.
    void Pick(int id, int index)
    {
        List(id)->setCurrentIndex(index);
        emit List(id)->activated(index);
    }

    // The member order matters: folders is built first, so the overrides are in place when the
    // settings load, and it is destroyed last. The dialog comes last so that it goes before the
    // host it was given.
    SettingsFolders folders;
    MessageRecorder boxes;
    CViewerSettings settings;
    FakeHost host{settings};
    std::unique_ptr<Dlg> dlg;
};

TEST(ViewerSettingLists, StoredValuesSelectEntriesAndEntriesStoreValues)
{
    // A selection of -1 means that no entry matches. Value and position can differ: 4 G and 4000
    // rpm are both entry 3, and the audio gain runs downwards, with 40 at entry 0 and 10 at entry
    // 6.
    struct Case {
        SettingList list;
        int stored;
        int selection;
    };
    const Case cases[] = {
        {SettingList::Language, 1, 1},         {SettingList::Language, 7, -1},
        {SettingList::SpeedUnit, 1, 1},        {SettingList::DateFormat, 2, 2},
        {SettingList::DateFormat, 3, -1},      {SettingList::Deinterlace, 99, 4},
        {SettingList::Deinterlace, 2, 2},      {SettingList::Deinterlace, 4, 4},
        {SettingList::Deinterlace, 5, -1},     {SettingList::GraphMaxG, 1, 0},
        {SettingList::GraphMaxG, 4, 3},        {SettingList::GraphMaxG, 0, -1},
        {SettingList::GraphMaxRpm, 4000, 3},   {SettingList::GraphMaxRpm, 2500, -1},
        {SettingList::AudioGain, 10, 6},       {SettingList::AudioGain, 40, 0},
        {SettingList::LayoutType, 1, 1},       {SettingList::DisplayTime, 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SettingSelection(c.list, c.stored), c.selection) << int(c.list) << " " << c.stored;
        // A shown entry stores what selected it (99 for the automatic
        // deinterlace, which a stored 4 also shows); no entry keeps the value.
        const int expected = c.selection < 0 ? c.stored
                             : (c.list == SettingList::Deinterlace && c.selection == 4) ? 99
                                                                                        : c.stored;
        // Completes the round trip. A stored 2500 rpm selects -1, so the third argument, 2500,
        // comes back; a stored deinterlace of 4 selects entry 4 and comes back as 99.
        EXPECT_EQ(SettingValue(c.list, c.selection, c.stored), expected) << int(c.list) << " " << c.stored;
    }
}

TEST(ViewerSettingLists, GraphMaxSpeedIsAtLeastOne)
{
    EXPECT_EQ(GraphMaxSpeedFromText(QString()), 1);
    EXPECT_EQ(GraphMaxSpeedFromText(QStringLiteral("0")), 1);
    EXPECT_EQ(GraphMaxSpeedFromText(QStringLiteral("180")), 180);
    // Too large for a 32-bit int, so the result is the lower limit and not a number cut to some
    // maximum.
    EXPECT_EQ(GraphMaxSpeedFromText(QStringLiteral("99999999999")), 1);
}

TEST_F(DialogFixture, ShowsTheStoredValues)
{
    settings.deinterlace = 99;
    settings.graphMaxRpm = 2500;
    settings.graphMaxG = 3;
    settings.dateFormat = 2;
    settings.graphMaxSpeed = 140;
    ASSERT_TRUE(settings.SaveOptions());
    Open();
    EXPECT_EQ(dlg->windowTitle(), GetLangText(u"ToolTip", u"VIEWERSETTING"));
    EXPECT_EQ(List(Dlg::kDeinterlace)->currentText(), GetLangText(u"GUI", u"DEINTERLACEAUTO"));
    // 2500 rpm matches no entry, so the list shows nothing selected instead of the nearest value.
    EXPECT_EQ(List(Dlg::kGraphMaxRpm)->currentIndex(), -1);
    EXPECT_EQ(List(Dlg::kGraphMaxG)->currentText(), QStringLiteral("+-3G"));
    EXPECT_EQ(List(Dlg::kDateFormat)->currentIndex(), 2);
    EXPECT_EQ(dlg->MaxSpeedBox()->text(), QStringLiteral("140"));
    EXPECT_EQ(dlg->Button(Dlg::kPasswordButton)->text(), GetLangText(u"GUI", u"SETPASSWORD"));
    // Not the calibration edition: its row stays hidden; the hidden options too.
    EXPECT_TRUE(List(Dlg::kSmartCalibration)->isHidden());
    EXPECT_TRUE(dlg->Label(Dlg::kSmartCalibrationLabel)->isHidden());
    EXPECT_TRUE(List(Dlg::kAudioGain)->isHidden());
    EXPECT_TRUE(dlg->Check(Dlg::kLayoutInterlock)->isHidden());
    EXPECT_TRUE(dlg->Check(Dlg::kSoften)->isHidden());
    EXPECT_FALSE(dlg->Button(Dlg::kSaveLayout)->isEnabled());
}

TEST_F(DialogFixture, OkStoresThePicksAndLeavesAFileThatHoldsThemAlone)
{
    // As the player leaves the file after a few runs: every option stored.
    ASSERT_TRUE(settings.SaveOptions());
    settings.Load();
    const QByteArray start = Bytes(settings.settingsFile);

    // Nothing changed: the file stays as it was, byte for byte.
    Open();
    dlg->OkButton()->click();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(Bytes(settings.settingsFile), start);

    const auto before = GuiKeys(settings.settingsFile);
    Open();
    // Flips the stored unit, so this is a change whichever unit was stored. OK updates the
    // settings object too, which is why the check below compares with its new value.
    Pick(Dlg::kSpeedUnit, 1 - settings.useMile);
    Pick(Dlg::kDeinterlace, 4);
    Pick(Dlg::kGraphMaxRpm, 1);
    dlg->OkButton()->click();
    auto after = GuiKeys(settings.settingsFile);
    EXPECT_EQ(after[QStringLiteral("USEMILE")], QString::number(settings.useMile));
    EXPECT_EQ(after[QStringLiteral("GRAPHMAXRPM")], QStringLiteral("2000"));
    // DEINTERLACE was 99 already: choosing the automatic entry stores 99,
    // not its position, and so changes nothing.
    EXPECT_EQ(settings.deinterlace, 99);
    // The two changed keys are taken out of both copies; comparing the rest catches an OK that
    // also alters a key nobody picked.
    for (const QString& key : {QStringLiteral("USEMILE"), QStringLiteral("GRAPHMAXRPM")})
        after.erase(key);
    auto unchanged = before;
    for (const QString& key : {QStringLiteral("USEMILE"), QStringLiteral("GRAPHMAXRPM")})
        unchanged.erase(key);
    EXPECT_EQ(after, unchanged);
    EXPECT_GE(host.applied, 2);
}

// OK writes the whole option group: keys a first run or an older file lacks
// are written with the values the player uses, those present keep theirs,
// and the file's other keys stay.
TEST_F(DialogFixture, OkWritesTheWholeOptionGroup)
{
    const char* const group[] = {
        "LANGUAGE",       "USEMILE",         "SPEEDDISPLAY",      "DATEFORMAT",      "TIMEFORMAT",
        "SMARTCALIBRATION", "AUDIOGAIN",     "GRAPHMAXSPEED",     "GRAPHMAXG",       "GRAPHMAXRPM",
        "MAXSPEED",       "MAXRPM",          "CHECKECOSPEEDFROM", "CHECKECOSPEEDTO", "CHECKMAXSPEED",
        "CHECKMAXRPM",    "MAXGVALUE",       "CHECKGVALUE",       "LAYOUTTYPE",      "LAYOUTINTERLOCK",
        "IMAGESOFTEN",    "MOSAICPCSETTING", "MOSAICBACKUP",      "DEINTERLACE",     "DISPLAYTIME"};
    // Replaces the file prepared by the fixture, so the test knows which keys exist: two of the
    // option group, one other GUI key and one in another section.
    QFile::remove(settings.settingsFile);
    {
        QFile f(settings.settingsFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[GUI]\r\nAPPWIDTH=900\r\nGRAPHMAXRPM=3000\r\nCHECKMAXSPEED=95\r\n"
                "[RunParam]\r\nBACKUPFOLDER=/srv/backup\r\n");
    }
    settings.Load();
    Open();
    dlg->OkButton()->click();
    ASSERT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_TRUE(boxes.shown.empty());

    auto keys = GuiKeys(settings.settingsFile);
    // A fresh object takes its values from the file, so the comparisons below do not depend on
    // what the dialog left in memory.
    CViewerSettings reread;
    reread.Load();
    for (const char* key : group)
        EXPECT_TRUE(keys.count(QLatin1String(key))) << key << " is missing";
    EXPECT_EQ(keys[QStringLiteral("GRAPHMAXRPM")], QStringLiteral("3000"));
    EXPECT_EQ(keys[QStringLiteral("CHECKMAXSPEED")], QStringLiteral("95"));
    EXPECT_EQ(keys[QStringLiteral("APPWIDTH")], QStringLiteral("900"));
    EXPECT_EQ(keys[QStringLiteral("DEINTERLACE")], QStringLiteral("99"));
    EXPECT_EQ(keys[QStringLiteral("MOSAICBACKUP")], QStringLiteral("1"));
    EXPECT_EQ(reread.useMile, settings.useMile);
    EXPECT_EQ(reread.dateFormat, settings.dateFormat);
    EXPECT_EQ(GetPrivateProfileString(u"RunParam", u"BACKUPFOLDER", {}, settings.settingsFile),
              QStringLiteral("/srv/backup"));
}

TEST_F(DialogFixture, UnmatchedListsKeepTheirValueAndAnEmptyMaximumSpeedStoresOne)
{
    // Neither value has an entry, so both lists open without a selection. OK must then keep the
    // number and not store -1 or the value of some entry.
    settings.graphMaxRpm = 2500;
    settings.graphMaxG = 9;
    ASSERT_TRUE(settings.SaveOptions());
    Open();
    dlg->MaxSpeedBox()->clear();
    dlg->OkButton()->click();
    CViewerSettings reread;
    reread.Load();
    EXPECT_EQ(reread.graphMaxRpm, 2500);
    EXPECT_EQ(reread.graphMaxG, 9);
    EXPECT_EQ(reread.graphMaxSpeed, 1);
}

TEST_F(DialogFixture, TimeSourceOrCalibrationChangeClosesTheDataFirst)
{
    // This value makes the calibration row appear, which stays hidden with the fixture's defaults.
    settings.vendor = 11;
    Open();
    EXPECT_FALSE(List(Dlg::kSmartCalibration)->isHidden());
    Pick(Dlg::kTimeFormat, 1);
    dlg->OkButton()->click();
    EXPECT_TRUE(host.closedWith.empty());

    Open();
    Pick(Dlg::kDisplayTime, 1);
    Pick(Dlg::kSmartCalibration, 1);
    dlg->OkButton()->click();
    // Closed before each new value was stored.
    ASSERT_EQ(host.closedWith.size(), 2u);
    // Each pair is display time, then calibration, at the moment of closing. Calibration goes
    // first: {0, 0} is before it is stored, {0, 1} after that but before the display time becomes
    // 1.
    EXPECT_EQ(host.closedWith[0], (std::pair{0, 0}));
    EXPECT_EQ(host.closedWith[1], (std::pair{0, 1}));
    EXPECT_EQ(settings.displayTime, 1);
    EXPECT_EQ(GuiKeys(settings.settingsFile)[QStringLiteral("DISPLAYTIME")], QStringLiteral("1"));
}

TEST_F(DialogFixture, LanguageChangeAppliesAtOnceAndSurvivesCancel)
{
    Open();
    Pick(Dlg::kDateFormat, 1);  // a pick not yet taken
    Pick(Dlg::kLanguage, 0);    // the stored language: nothing happens
    EXPECT_EQ(host.languageChanges, 0);

    Pick(Dlg::kLanguage, 1);
    EXPECT_EQ(host.languageChanges, 1);
    // The windows were told after the Korean texts were loaded.
    EXPECT_EQ(host.windowText, QString::fromUtf8("지도"));
    EXPECT_EQ(GuiKeys(settings.settingsFile)[QStringLiteral("LANGUAGE")], QStringLiteral("1"));
    EXPECT_EQ(dlg->windowTitle(), QString::fromUtf8("뷰어 설정"));
    EXPECT_EQ(dlg->Label(Dlg::kLanguageLabel)->text(), QString::fromUtf8("언어"));
    EXPECT_EQ(dlg->Group(Dlg::kGraphGroup)->title(), GetLangText(u"GUI", u"MAXVALUESETTING"));
    EXPECT_EQ(dlg->OkButton()->text(), GetLangText(u"GUI", u"OK"));
    EXPECT_EQ(List(Dlg::kSpeedUnit)->itemText(0), GetLangText(u"GUI", u"KMPH"));
    EXPECT_EQ(List(Dlg::kLanguage)->itemText(1), QString::fromUtf8("한국어"));
    // Relabelling the entries must not lose a selection, so the pick made before the switch is
    // still shown.
    EXPECT_EQ(List(Dlg::kDateFormat)->currentIndex(), 1);

    dlg->CancelButton()->click();
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    CViewerSettings reread;
    reread.Load();
    EXPECT_EQ(reread.language, 1);
    EXPECT_EQ(reread.dateFormat, settings.dateFormat);
    // The check above would also hold if Cancel had put the pick into both the settings and the
    // file; this one rules that out.
    EXPECT_NE(reread.dateFormat, 1);
    EXPECT_TRUE(LanguageFilePath().endsWith(QStringLiteral("zodirovulang_kr.ini")));
}

TEST_F(DialogFixture, SaveLayoutFollowsTheLayoutListAndStaysAfterCancel)
{
    Open();
    QPushButton* save = dlg->Button(Dlg::kSaveLayout);
    EXPECT_FALSE(save->isEnabled());
    Pick(Dlg::kLayoutType, 1);
    EXPECT_TRUE(save->isEnabled());
    // Saves through the host without waiting for OK, so the rectangle is in the file although the
    // dialog is cancelled below.
    save->click();
    Pick(Dlg::kLayoutType, 0);
    EXPECT_FALSE(save->isEnabled());
    dlg->CancelButton()->click();
    EXPECT_EQ(host.layoutsSaved, 1);
    EXPECT_FALSE(GuiKeys(settings.settingsFile)[QStringLiteral("DEFAULTAPPRECT")].isEmpty());
    EXPECT_EQ(settings.layoutType, 0);
}

TEST_F(DialogFixture, EnterAndEscapeDoNothing)
{
    Open();
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        // By default a QDialog rejects on Escape and clicks its default button on Enter. The OK
        // button gets the keys as well, because a key press that a button ignores passes on to its
        // parent.
        QTest::keyClick(dlg.get(), Qt::Key(key));
        QTest::keyClick(dlg->OkButton(), Qt::Key(key));
        EXPECT_TRUE(dlg->isVisible()) << key;
    }
    EXPECT_EQ(host.applied, 0);
}

TEST_F(DialogFixture, PasswordButtonFollowsThePasswordDialog)
{
    Open();
    // Queued before the click because the password dialog is modal: the click does not return
    // until that dialog closes, and the timer fires inside its event loop.
    QTimer::singleShot(0, [] {
        auto* set = qobject_cast<CDlgSetPassword*>(QApplication::activeModalWidget());
        ASSERT_NE(set, nullptr);
        set->Box(CDlgSetPassword::kNewCode)->setText(QStringLiteral("4321"));
        set->Box(CDlgSetPassword::kConfirmCode)->setText(QStringLiteral("4321"));
        set->OkButton()->click();
    });
    dlg->Button(Dlg::kPasswordButton)->click();
    EXPECT_EQ(dlg->Button(Dlg::kPasswordButton)->text(), GetLangText(u"GUI", u"CHANGEPASSWORD"));
    // Stored at once, also when the settings dialog is cancelled.
    dlg->CancelButton()->click();
    CViewerSettings reread;
    reread.Load();
    EXPECT_TRUE(reread.CheckViewerPassword(4321));
}

}  // namespace
}  // namespace tl
