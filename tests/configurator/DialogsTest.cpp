/*
 * Drives the configurator's dialogs through their own handlers and checks what they show, load,
 * save and ask. Most main-dialog tests swap the real pages for logging ones, so one shared list
 * shows the order and the path of each page call; the restart tests use the real pages and a card
 * file instead. Volumes, choosers, prompts and the program restart are replaced through setters
 * before the handler under test runs, and a message recorder stands in for the user's answer to
 * boxes. The remaining tests exercise the splash, the filtering edit box and the password prompt
 * on their own, without a main dialog.
 */
#include "configurator/AboutDlg.h"
#include "configurator/ConfiguratorApp.h"
#include "configurator/ConfiguratorDlg.h"
#include "configurator/DlgPassword.h"
#include "configurator/DlgSelectMedia.h"
#include "configurator/DlgSetting.h"
#include "configurator/DlgWelcome.h"
#include "configurator/HXEdit.h"

#include "common/LangText.h"
#include "common/MessageBox.h"
#include "common/Profile.h"
#include "common/Volumes.h"
#include "tests/configurator/ConfiguratorRun.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using tl::test::TempDir;

// A placeholder page that writes down what the main dialog asks of it.
class LoggingPage : public tl::CPlaceholderPage {
public:
    // Keeps a reference to the caller's list, so pages made by one factory write into the same log
    // and the order across pages can be compared.
    LoggingPage(int index, tl::CConfiguratorDlg& dlg, QWidget* parent, std::vector<QString>& log)
        : CPlaceholderPage(index, dlg, parent), m_log(log)
    {
    }
    // The main dialog hands every page one reading of setting.ini and
    // writes it once after all pages have saved into it.
    void LoadFromProfile(const tl::ProfileFile& ini, const QString& path) override
    {
        m_log.push_back(QString("load %1 %2").arg(pageIndex()).arg(path));
        // The base still runs after the entry is made, because tests read its lastLoaded() to see
        // which path reached the page.
        CPlaceholderPage::LoadFromProfile(ini, path);
    }
    // Does not call the base. It leaves one mark per page, such as SAVED=1 in section PAGE8, so a
    // test can tell from the file alone that the page's save reached the disk.
    void SaveToProfile(tl::ProfileFile& ini, const QString& path) override
    {
        m_log.push_back(QString("save %1 %2").arg(pageIndex()).arg(path));
        ini.writeString(QString("PAGE%1").arg(pageIndex()), u"SAVED", "1");
    }

private:
    std::vector<QString>& m_log;
};

// A run of the configurator in temporary folders, without a language file
// (so every text shows its key).
class ConfiguratorTest : public tl::test::ConfiguratorRun {
protected:
    // Makes the application object alone. Tests that need no main dialog stop here; the others
    // call start() first, since page() and shown() reach through m_dlg.
    void SetUp() override { MakeApp(0); }
    // Builds the dialog with a LoggingPage for every index it asks for, then gives it an empty
    // fake volume list before showing it, so no result depends on the drives of the machine
    // running the tests.
    tl::CConfiguratorDlg& start()
    {
        tl::CConfiguratorDlg& dlg =
            MakeDialog([this](int index, tl::CConfiguratorDlg& d, QWidget* parent) -> tl::ISettingPage* {
                return new LoggingPage(index, d, parent, m_log);
            });
        dlg.setVolumeProvider(std::make_unique<tl::FakeVolumeProvider>());
        dlg.show();
        return dlg;
    }
    // The cast holds because the factory in start() creates nothing but LoggingPage objects. With
    // another factory it would be undefined behaviour.
    LoggingPage* page(int index) { return static_cast<LoggingPage*>(m_dlg->page(index)); }
    bool shown(int index) { return m_dlg->page(index)->PageWidget()->isVisible(); }

    // Starts with the loads done while the dialog is set up. Tests that count later calls clear it
    // first.
    std::vector<QString> m_log;
};

TEST_F(ConfiguratorTest, StartShowsTheDevicePageAndEscapeDoesNothing)
{
    tl::CConfiguratorDlg& dlg = start();
    EXPECT_EQ(dlg.tabBar()->count(), 5);
    EXPECT_EQ(dlg.tabBar()->tabText(0), QString("   DEVICETAB    "));
    EXPECT_EQ(dlg.windowTitle(), QString("DRCONFIG"));
    EXPECT_EQ(dlg.CurrentPage, 0);
    EXPECT_TRUE(shown(0));
    for (int i = 1; i < tl::PAGE_COUNT; ++i) {
        EXPECT_FALSE(shown(i)) << i;
    }
    EXPECT_FALSE(dlg.splash()->isVisible());
    // Start-up ends at step 8, which the splash draws as a bar of 8 * 39 = 312 pixels.
    EXPECT_EQ(dlg.splash()->pane()->m_nStep, 8);

    // The working copy was loaded in the page order of a load.
    const QString file = m_app->SettingsDir + "/config/setting.ini";
    const std::vector<QString> expected = {"load 0 " + file, "load 1 " + file, "load 2 " + file,
                                           "load 4 " + file, "load 8 " + file, "load 3 " + file};
    // Compares the whole list, so a page loaded twice, left out or taken in another order fails.
    // Page 3 is loaded last, whereas a save takes it before 4 and 8.
    EXPECT_EQ(m_log, expected);

    // Escape on the dialog, on a button and on a page closes nothing.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    // Qt passes a key that a child widget ignores on to its parent, so Escape pressed on a button
    // or page would still reach the dialog and, by QDialog's default, reject it.
    auto* button = dlg.findChild<QPushButton*>("button1001");
    QTest::keyClick(button, Qt::Key_Escape);
    QTest::keyClick(dlg.page(0)->PageWidget(), Qt::Key_Escape);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.ClosingFlag, 0);

    // The close box ends it quietly, telling the pages that it closes.
    tl::MessageRecorder boxes;
    // Closing has to work although Escape is swallowed: the result is Rejected, ClosingFlag goes
    // from 0 to 1 and no box appears.
    dlg.close();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(dlg.ClosingFlag, 1);
    EXPECT_TRUE(boxes.shown.empty());
}

// Five tabs are fixed and the service type adds the rest: types 1 and 3 add one, type 2 adds two.
// The row for type 0 comes last, so it also shows that the extra tabs of an earlier type are taken
// away again.
TEST_F(ConfiguratorTest, TabsFollowTheServiceType)
{
    tl::CConfiguratorDlg& dlg = start();
    struct Case {
        int type;
        int tabs;
        int tab;
        int page;
    } cases[] = {
        {1, 6, 5, tl::PAGE_NETSERVICE}, {2, 7, 5, tl::PAGE_EMAIL},         {2, 7, 6, tl::PAGE_USER},
        {3, 6, 5, tl::PAGE_SERVERSERVICE}, {3, 6, 2, tl::PAGE_EVENT},      {0, 5, 4, tl::PAGE_CONNECTIVITY},
    };
    for (const Case& c : cases) {
        // Type and tab are packed into one number for the failure text: type 2 with tab 6 prints
        // 26.
        SCOPED_TRACE(c.type * 10 + c.tab);
        // Going back to tab 0 first makes the later selection a real change. QTabBar emits
        // currentChanged only when the index differs.
        dlg.tabBar()->setCurrentIndex(0);
        page(tl::PAGE_CONNECTIVITY)->setServiceType(c.type);
        // The reload is what rebuilds the tab bar from the type set just above, so the tab count
        // is checked after it and not before.
        dlg.LoadSettings(0);
        ASSERT_EQ(dlg.tabBar()->count(), c.tabs);
        dlg.tabBar()->setCurrentIndex(c.tab);
        EXPECT_EQ(dlg.CurrentPage, c.page);
        // Walks over all pages, so a page left visible under the chosen one is caught too.
        for (int i = 0; i < tl::PAGE_COUNT; ++i) {
            EXPECT_EQ(shown(i), i == c.page) << i;
        }
    }
    EXPECT_EQ(dlg.tabBar()->tabText(4), QString("   CONNECTIVITYTAB    "));

    // The server-service page relabels its alarms whenever it is chosen.
    page(tl::PAGE_CONNECTIVITY)->setServiceType(3);
    dlg.LoadSettings(0);
    // Read after the reload, so relabelling done while loading does not count.
    const int before = page(tl::PAGE_SERVERSERVICE)->alarmLabelUpdates();
    dlg.tabBar()->setCurrentIndex(5);
    // The first update comes from the tab change, the second from this direct call for a tab that
    // is already current. Choosing it again must relabel too, hence before + 2.
    dlg.OnTabSelChange(5);
    EXPECT_EQ(page(tl::PAGE_SERVERSERVICE)->alarmLabelUpdates(), before + 2);
    EXPECT_EQ(dlg.tabBar()->tabText(5), QString("   FNQ4    "));
}

// An Open keeps the tab index and falls back to the last tab when that index is gone. From type 2
// on tab 6 to type 3, which has six tabs, the selection moves to tab 5. The page shown follows the
// new tab layout, so tab 5 may keep its index yet change from server service to net service.
TEST_F(ConfiguratorTest, OpenKeepsTheShownPageOnATab)
{
    tl::CConfiguratorDlg& dlg = start();
    const QString opened = m_cwd.write("card/config/setting.ini", "[DEVICE]\r\n");
    dlg.setOpenFileChooser([&] { return opened; });
    struct Case {
        int typeBefore, tabBefore, typeAfter;
        int tabAfter, pageAfter;
    } cases[] = {
        {3, 5, 0, 4, tl::PAGE_CONNECTIVITY},  // the server-service tab went away
        {3, 5, 3, 5, tl::PAGE_SERVERSERVICE},  // it came back: still selected
        {2, 6, 3, 5, tl::PAGE_SERVERSERVICE},  // the user tab went away
        {3, 5, 1, 5, tl::PAGE_NETSERVICE},
        {3, 2, 2, 2, tl::PAGE_EVENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeBefore * 100 + c.tabBefore * 10 + c.typeAfter);
        page(tl::PAGE_CONNECTIVITY)->setServiceType(c.typeBefore);
        dlg.LoadSettings(0);
        dlg.tabBar()->setCurrentIndex(c.tabBefore);
        // The file itself holds no service type. Setting it on the page here plays the part of the
        // value an opened file would bring, and OnOpen then rebuilds the tabs from it.
        page(tl::PAGE_CONNECTIVITY)->setServiceType(c.typeAfter);
        // Set by hand so that the 0 expected below proves OnOpen resets the flag, rather than
        // finding it unset.
        dlg.ClosingFlag = 1;
        dlg.OnOpen();
        EXPECT_EQ(dlg.ClosingFlag, 0);
        EXPECT_EQ(dlg.LoadSource, opened);
        EXPECT_EQ(page(0)->lastLoaded(), opened);
        EXPECT_EQ(dlg.tabBar()->currentIndex(), c.tabAfter);
        EXPECT_EQ(dlg.CurrentPage, c.pageAfter);
        for (int i = 0; i < tl::PAGE_COUNT; ++i) {
            EXPECT_EQ(shown(i), i == c.pageAfter) << i;
        }
    }
}

// With argument 1 the load asks for the stored password. The first answer refuses, which shows
// CANCELCONFIG and starts a second load from the working copy; that load asks again and is
// accepted. The result is still 0, because the opened file was not taken.
TEST_F(ConfiguratorTest, ARefusedPasswordReloadsTheWorkingCopyAndAsksAgain)
{
    tl::CConfiguratorDlg& dlg = start();
    page(tl::PAGE_RECORD)->setPassword("1234");
    std::vector<int> asked;
    dlg.setPasswordPrompt([&](int stored) {
        asked.push_back(stored);
        // False on the first call and true on the second. A prompt that always refused would give
        // the dialog no accepted answer to stop at.
        return asked.size() == 2;
    });
    const QString opened = m_cwd.write("setting.ini", "");
    dlg.LoadSource = opened;
    tl::MessageRecorder boxes;
    m_log.clear();
    EXPECT_EQ(dlg.LoadSettings(1), 0);
    EXPECT_EQ(asked, (std::vector<int>{1234, 1234}));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QString("CANCELCONFIG"));
    // Two loads of six pages each: entries 0 to 5 name the opened file, entries 6 to 11 belong to
    // the fallback.
    ASSERT_EQ(m_log.size(), 12u);
    EXPECT_EQ(m_log[0], "load 0 " + opened);
    // Refused: back to the working copy, not to a folder below the opened file.
    EXPECT_EQ(m_log[6], "load 0 " + m_app->SettingsDir + "/config/setting.ini");
    // LoadSource may hold a file or a folder. For the settings folder, config/setting.ini is added
    // to get the file that is read, so the folder must replace the opened file here and not be
    // joined to it.
    EXPECT_EQ(dlg.LoadSource, m_app->SettingsDir);
}

// A folder picker that answers with a fixed folder.
class FixedPicker : public tl::IFolderPicker {
public:
    explicit FixedPicker(QString folder) : m_folder(std::move(folder)) {}
    // Ignores its arguments and opens no window, so the chooser can be tested without a user. An
    // empty folder stands for a cancelled picker.
    QString PickFolder(QWidget*, const QString&, const QString&, int) override { return m_folder; }

private:
    QString m_folder;
};

// Describes a mounted card with 3 GiB free of 8 GiB. The LL suffix matters, since 3 << 30 does not
// fit a 32-bit int.
tl::VolumeInfo removableCard(const QString& mount, const QString& label, bool readOnly = false)
{
    tl::VolumeInfo v;
    v.mountPoint = mount;
    v.label = label;
    v.kind = tl::VolumeKind::Removable;
    v.ready = true;
    v.readOnly = readOnly;
    v.bytesFree = 3LL << 30;
    v.bytesTotal = 8LL << 30;
    return v;
}

std::vector<QString> savedPages(const std::vector<QString>& log)
{
    // Keeps the first two words of each entry, so "save 0 /some/path" becomes "save 0" and the
    // order can be compared without naming the path the pages were given.
    std::vector<QString> pages;
    for (const QString& line : log)
        pages.push_back(line.section(' ', 0, 1));
    return pages;
}

// Walks one card through the stages of a save: password check, choice of target, question before
// overwriting, then the write. Each stage that stops the save must leave the card as it was.
TEST_F(ConfiguratorTest, SaveChecksThePasswordAndAsksBeforeOverwriting)
{
    tl::CConfiguratorDlg& dlg = start();
    TempDir card;
    const QString root = card.path() + "/";
    dlg.setMediaChooser([&] { return root; });
    // A password has to be four digits with no leading zero. These three fail by a leading zero,
    // by being too short and by being too long.
    for (const char* bad : {"0123", "123", "12345"}) {
        page(tl::PAGE_RECORD)->setPassword(bad);
        tl::MessageRecorder boxes;
        dlg.OnSave();
        ASSERT_EQ(boxes.shown.size(), 1u) << bad;
        EXPECT_EQ(boxes.shown[0].text, QString("INVALIDPASSWORD"));
    }
    // The chooser would have answered with this card, so a missing config folder shows that a bad
    // password stops the save before anything is written.
    EXPECT_FALSE(QFileInfo::exists(card.file("config")));
    // An empty password passes the check.
    page(tl::PAGE_RECORD)->setPassword("");
    {
        tl::MessageRecorder boxes;
        m_log.clear();
        dlg.OnSave();
        // One box only: the card holds no configuration yet, so there is nothing to ask about.
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, QString("SAVECONFIGOK"));
        EXPECT_EQ(boxes.shown[0].title, QString("Configurator"));
        EXPECT_EQ(savedPages(m_log),
                  (std::vector<QString>{"save 0", "save 1", "save 2", "save 3", "save 4", "save 8"}));
        EXPECT_EQ(tl::GetPrivateProfileInt(u"PAGE8", u"SAVED", 0, card.file("config/setting.ini")), 1);
        EXPECT_EQ(dlg.SaveTarget, root);
        EXPECT_EQ(dlg.EjectPath, root);
    }
    const QByteArray old = "[DEVICE]\r\nKEEP=1\r\n";
    card.write("config/setting.ini", old);
    card.write("config/master.ini", "[MASTER]\r\n");
    {
        tl::MessageRecorder boxes(tl::IDNO);
        m_log.clear();
        dlg.OnSave();
        // The recorder answers No to the question, and the second box then reports the cancelled
        // save. The empty log proves that no page was asked to save.
        ASSERT_EQ(boxes.shown.size(), 2u);
        EXPECT_EQ(boxes.shown[0].text, QString("OVERWRITE"));
        EXPECT_EQ(boxes.shown[0].flags, unsigned(tl::MB_YESNO));
        EXPECT_EQ(boxes.shown[1].text, QString("SAVECONFIGCANCEL"));
        EXPECT_TRUE(m_log.empty());
        EXPECT_EQ(card.read("config/setting.ini"), old);
        EXPECT_TRUE(QFileInfo::exists(card.file("config/master.ini")));
    }
    {
        tl::MessageRecorder boxes(tl::IDYES);
        dlg.OnSave();
        ASSERT_EQ(boxes.shown.size(), 2u);
        EXPECT_EQ(boxes.shown[1].text, QString("SAVECONFIGOK"));
        const QString setting = card.file("config/setting.ini");
        // A confirmed overwrite starts the file afresh: KEEP is gone, the page marks are there,
        // and the card's master.ini has been removed.
        EXPECT_EQ(tl::GetPrivateProfileInt(u"DEVICE", u"KEEP", 0, setting), 0);
        EXPECT_EQ(tl::GetPrivateProfileInt(u"PAGE0", u"SAVED", 0, setting), 1);
        EXPECT_FALSE(QFileInfo::exists(card.file("config/master.ini")));
    }
    // An empty path from the chooser means cancelled. It gives the same message as answering No,
    // but without the overwrite question before it.
    dlg.setMediaChooser([] { return QString(); });
    tl::MessageRecorder boxes;
    dlg.OnSave();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QString("SAVECONFIGCANCEL"));
}

// The overwrite question depends on whether the target is the file that was loaded, not on whether
// a file exists there. Saving back to the loaded file also keeps unknown keys, unlike a confirmed
// overwrite of another one.
TEST_F(ConfiguratorTest, SavingBackToTheLoadedFileAsksNothing)
{
    tl::CConfiguratorDlg& dlg = start();
    // The working copy's folder, after start-up.
    const QString settings = m_app->SettingsDir;
    QDir().mkpath(settings + "/config");
    tl::WritePrivateProfileString(u"DEVICE", u"KEEP", "1", settings + "/config/setting.ini");
    dlg.setMediaChooser([&] { return settings + "/"; });
    {
        // Answers No on purpose: if a question did appear, the save would be cancelled and the box
        // below would not say SAVECONFIGOK.
        tl::MessageRecorder boxes(tl::IDNO);
        dlg.OnSave();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, QString("SAVECONFIGOK"));
        // Saved over without a question, so the keys no page writes stay.
        EXPECT_EQ(tl::GetPrivateProfileInt(u"DEVICE", u"KEEP", 0, settings + "/config/setting.ini"), 1);
    }
    // After Open of a card's setting.ini, saving back to that card asks nothing either.
    TempDir card;
    const QString opened = card.write("config/setting.ini", "[DEVICE]\r\nKEEP=2\r\n");
    dlg.setOpenFileChooser([&] { return opened; });
    dlg.OnOpen();
    EXPECT_EQ(dlg.loadedFile(), opened);
    // The chooser gives the card's root, while the dialog remembers the full file. The two match
    // once config/setting.ini is added to the root.
    dlg.setMediaChooser([&] { return card.path() + "/"; });
    {
        tl::MessageRecorder boxes(tl::IDNO);
        dlg.OnSave();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, QString("SAVECONFIGOK"));
        EXPECT_EQ(tl::GetPrivateProfileInt(u"DEVICE", u"KEEP", 0, opened), 2);
    }
    // Another card with a configuration is asked about.
    TempDir other;
    other.write("config/setting.ini", "[DEVICE]\r\n");
    dlg.setMediaChooser([&] { return other.path() + "/"; });
    tl::MessageRecorder boxes(tl::IDNO);
    dlg.OnSave();
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].text, QString("OVERWRITE"));

    // A folder is never opened as a setting.ini.
    dlg.setOpenFileChooser([&] { return card.path(); });
    m_log.clear();
    dlg.OnOpen();
    EXPECT_TRUE(m_log.empty());
    EXPECT_EQ(dlg.LoadSource, opened);
}

// Three ways for a save to fail: the volume is marked read-only, the config folder cannot be made,
// or the write itself is refused. Each returns 0 and shows a message, and in the two cases where
// the card already has a setting.ini its bytes must stay the same.
TEST_F(ConfiguratorTest, AProtectedOrFailingCardKeepsItsFileAndSaysWhy)
{
    tl::CConfiguratorDlg& dlg = start();
    TempDir card;
    const QByteArray old = "[DEVICE]\r\nKEEP=1\r\n";
    card.write("config/setting.ini", old);
    dlg.setVolumeProvider(std::make_unique<tl::FakeVolumeProvider>(
        std::vector<tl::VolumeInfo>{removableCard(card.path(), "TRKVL", true)}));
    dlg.setMediaChooser([&] { return card.path() + "/"; });
    {
        tl::MessageRecorder boxes(tl::IDYES);
        m_log.clear();
        EXPECT_EQ(dlg.SaveSettings(), 0);
        // A single box although a setting.ini exists: write protection is checked before the
        // overwrite question, so the user is not asked about a save that cannot happen.
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, QString("WRITEPROTECTEDMEDIA"));
        EXPECT_TRUE(m_log.empty());
        EXPECT_TRUE(dlg.SaveTarget.isEmpty());
        EXPECT_EQ(card.read("config/setting.ini"), old);
    }
    // With an empty volume list no read-only mark is found for the folder, so the next saves get
    // past that check and fail later on.
    dlg.setVolumeProvider(std::make_unique<tl::FakeVolumeProvider>());
    {
        // No config folder can be made: the save fails and says so.
        TempDir blocked;
        // A plain file already has the name config, so a folder of that name cannot be created
        // beside it.
        blocked.write("config", "a file");
        dlg.setMediaChooser([&] { return blocked.path() + "/"; });
        tl::MessageRecorder boxes;
        EXPECT_EQ(dlg.SaveSettings(), 0);
        ASSERT_EQ(boxes.shown.size(), 1u);
        // Compared by its start only, because the message may go on after the key.
        EXPECT_TRUE(boxes.shown[0].text.startsWith("SAVECONFIGFAIL")) << boxes.shown[0].text.toStdString();
    }
    // A card that takes no writes although it is not marked read-only (full, or pulled out).
    dlg.setMediaChooser([&] { return card.path() + "/"; });
    tl::test::ReadOnlyFolder lock(card.file("config"));
    // Folder permissions do not bind every account; root, for one, can write anyway. The checks
    // above have already run when the rest is skipped.
    if (!lock.effective())
        GTEST_SKIP() << "this machine cannot make a folder unwritable";
    tl::MessageRecorder boxes(tl::IDYES);
    // The question comes first and is answered Yes, then the write fails. Since a confirmed
    // overwrite starts from an empty file, the old content must not be given up before the new one
    // can be written.
    EXPECT_EQ(dlg.SaveSettings(), 0);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].text, QString("OVERWRITE"));
    EXPECT_TRUE(boxes.shown[1].text.startsWith("SAVECONFIGFAIL"));
    EXPECT_EQ(card.read("config/setting.ini"), old);
}

// The volume labelled STICK gets no button, and the listed cards close up: the third volume lands
// on button 1. Four buttons exist, and those without a card are disabled.
TEST_F(ConfiguratorTest, TheChooserListsCardsAndPicksACardOrAFolder)
{
    tl::CConfiguratorDlg& dlg = start();
    TempDir e, f, g;
    g.write("config/master.ini", "");
    auto volumes = std::make_unique<tl::FakeVolumeProvider>(std::vector<tl::VolumeInfo>{
        removableCard(e.path(), "TRKVL"), removableCard(f.path(), "STICK"), removableCard(g.path(), "TRKVL")});
    // Ownership moves to the dialog on the next line. This raw pointer lets the test change the
    // list later and stays valid until another provider is set.
    tl::FakeVolumeProvider* fake = volumes.get();
    dlg.setVolumeProvider(std::move(volumes));
    dlg.setFolderPicker(std::make_unique<FixedPicker>("/srv/backup/cfg"));
    tl::CDlgSelectMedia* chooser = dlg.selectMedia();
    chooser->show();
    // 3 << 30 bytes free of 8 << 30 print as 3.00GB/8.00GB. The last character tells the cards
    // apart: a star for the one with config/master.ini, a blank filler for the other.
    EXPECT_EQ(chooser->cardButton(0)->text(), e.path() + "  TRKVL (3.00GB/8.00GB) " + QChar(0x3164));
    EXPECT_EQ(chooser->cardButton(1)->text(), g.path() + "  TRKVL (3.00GB/8.00GB) " + QChar(0x2605));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(chooser->cardButton(i)->isEnabled(), i < 2) << i;
    EXPECT_TRUE(chooser->windowTitle().isEmpty());
    EXPECT_EQ(chooser->folderButton()->text(), QString("SELECTFOLDER"));

    // A card put in while the chooser is open shows at the next activation.
    fake->volumes.push_back(removableCard("/media/late", "TRKVL"));
    // Called directly instead of activating the window, which a test run cannot count on.
    chooser->RebuildList();
    EXPECT_TRUE(chooser->cardButton(2)->isEnabled());

    QTest::mouseClick(chooser->cardButton(1), Qt::LeftButton);
    EXPECT_EQ(chooser->result(), QDialog::Accepted);
    EXPECT_EQ(chooser->GetSelectedPath(), g.path() + "/");

    chooser->show();
    chooser->OnSelectFolder();
    // The picker answered without a final slash. The chooser adds it, so a folder and a card
    // button give paths of the same form.
    EXPECT_EQ(chooser->GetSelectedPath(), QString("/srv/backup/cfg/"));
    EXPECT_FALSE(chooser->isVisible());

    // Save runs the chooser: a card button chosen there is the target.
    fake->volumes = {removableCard(e.path(), "TRKVL")};
    // SaveSettings runs the chooser and does not return until it closes. The zero timer is queued
    // beforehand and fires inside the chooser's event loop; without it the test would wait
    // forever.
    QTimer::singleShot(0, &dlg, [&] { QTest::mouseClick(dlg.selectMedia()->cardButton(0), Qt::LeftButton); });
    tl::MessageRecorder boxes;
    EXPECT_EQ(dlg.SaveSettings(), 1);
    EXPECT_EQ(dlg.SaveTarget, e.path() + "/");
    EXPECT_TRUE(QFileInfo(e.file("config/setting.ini")).isFile());

    // Closed without a choice: nothing is selected and nothing saved.
    dlg.setFolderPicker(std::make_unique<FixedPicker>(QString()));
    QTimer::singleShot(0, &dlg, [&] {
        dlg.selectMedia()->OnSelectFolder();  // the picker was cancelled: the chooser stays open
        EXPECT_TRUE(dlg.selectMedia()->isVisible());
        dlg.selectMedia()->reject();
    });
    // The earlier recorder is still alive here, yet this newer one receives the box.
    tl::MessageRecorder cancelled;
    EXPECT_EQ(dlg.SaveSettings(), 0);
    // The card picked in the previous run must be forgotten, or a cancelled chooser would save to
    // it again.
    EXPECT_EQ(dlg.selectMedia()->GetSelectedPath(), QString());
    ASSERT_EQ(cancelled.shown.size(), 1u);
    EXPECT_EQ(cancelled.shown[0].text, QString("SAVECONFIGCANCEL"));
}

// Applying compares the combo's choice with the stored index. Choosing the stored value restarts
// nothing and shows no box. A stored 5 has no combo item, so the list shows none (-1), and
// applying that still counts as a change and saves -1. In the last row the restart fails: the
// language is saved all the same, but the main dialog stays open.
TEST_F(ConfiguratorTest, LanguageChangeRestartsOnlyWhenTheLanguageChanges)
{
    tl::CConfiguratorDlg& dlg = start();
    struct Case {
        int stored;
        int choice;  // combo item, -1 none
        int saved;
        bool restarts;
        bool restartWorks;
    } cases[] = {
        {0, 1, 1, true, true}, {1, 1, 1, false, true}, {5, -1, -1, true, true}, {0, 1, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored * 10 + c.choice);
        m_app->LanguageIndex = c.stored;
        // An earlier row may have closed the dialog, so its result and visibility are put back
        // before each one.
        dlg.setResult(0);
        dlg.show();
        tl::CDlgSetting setting(*m_app, dlg, &dlg);
        if (c.stored > 1) {
            EXPECT_EQ(setting.languageList()->currentIndex(), -1);
        }
        setting.languageList()->setCurrentIndex(c.choice);
        int restarts = 0;
        setting.setRestarter([&](const QStringList& args) {
            ++restarts;
            EXPECT_TRUE(args.isEmpty());  // the working copy: every start loads it
            return c.restartWorks;
        });
        tl::MessageRecorder boxes;
        setting.OnApplyLanguage();
        EXPECT_EQ(setting.result(), QDialog::Accepted);
        // 99 is the default for a missing key and matches no expected value, so an unwritten entry
        // cannot pass.
        EXPECT_EQ(tl::GetPrivateProfileInt(u"GUI", u"Language", 99, m_app->AppIniPath), c.saved);
        EXPECT_EQ(restarts, c.restarts ? 1 : 0);
        EXPECT_EQ(boxes.shown.size(), c.restarts ? 1u : 0u);
        // The old instance ends only when the new one started.
        EXPECT_EQ(dlg.isVisible(), !(c.restarts && c.restartWorks));
    }
}

// The main dialog over the real pages, a card's setting.ini opened.
class RestartTest : public tl::test::ConfiguratorRun {
protected:
    void SetUp() override
    {
        Start();
        m_dlg->setVolumeProvider(std::make_unique<tl::FakeVolumeProvider>());
        // Reads m_chosenRoot when it is called, so a test can set the answer after SetUp. Left
        // empty, it acts as a cancelled chooser.
        m_dlg->setMediaChooser([this] { return m_chosenRoot; });
        // The file sits under card/, so choosing the folder "card" as save target leads back to
        // this same file.
        m_file = m_card.write("card/config/setting.ini", "[3G/LTE]\r\nNET_3G_USER=first\r\n");
        m_dlg->OpenFile(m_file);
        m_dlg->show();
    }
    // Finds the edit by its object name, which is also the name of the key it is loaded from.
    QLineEdit* user() { return m_dlg->page(tl::PAGE_CONNECTIVITY)->PageWidget()->findChild<QLineEdit*>("NET_3G_USER"); }
    // Types into the user edit as the user would.
    void typeUser(const QString& text)
    {
        m_dlg->tabBar()->setCurrentIndex(4);
        // A disabled edit takes no keys, and the loaded settings may have left it disabled.
        user()->setEnabled(true);
        user()->setFocus();
        // With everything selected, the first key replaces the old text: "first" becomes "second"
        // and not "firstsecond".
        user()->selectAll();
        QTest::keyClicks(user(), text);
    }

    QString m_file;
    QString m_chosenRoot;
};

// A load is no edit; what the user does to any kind of control is.
TEST_F(RestartTest, UserChangesCountAsUnsavedEditsUntilSavedOrLoaded)
{
    EXPECT_FALSE(m_dlg->hasUnsavedEdits());
    QWidget* dev = m_dlg->page(tl::PAGE_DEVICE)->PageWidget();
    QWidget* rec = m_dlg->page(tl::PAGE_RECORD)->PageWidget();
    QWidget* sys = m_dlg->page(tl::PAGE_SYSTEM)->PageWidget();
    // Each entry uses the route that makes the control report a user's action. QComboBox, for
    // example, emits activated only for the user and not for setCurrentIndex, so the signal is
    // emitted by hand.
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"typed text", [this] { typeUser("second"); }},
        {"list", [dev] { emit dev->findChild<QComboBox*>("AUDIO_OUT_ENABLE")->activated(1); }},
        {"check box", [dev] { dev->findChild<QCheckBox*>("GSSPEED")->click(); }},
        {"date", [sys] { sys->findChild<QDateEdit*>()->setDate(QDate(2030, 1, 2)); }},
        {"slider", [rec] { rec->findChild<QSlider*>()->triggerAction(QAbstractSlider::SliderSingleStepAdd); }},
    };
    for (const auto& [what, edit] : edits) {
        // Reopening clears the edit made by the previous entry, so each kind of control has to set
        // the flag by itself.
        m_dlg->OpenFile(m_file);
        EXPECT_FALSE(m_dlg->hasUnsavedEdits()) << what;
        edit();
        EXPECT_TRUE(m_dlg->hasUnsavedEdits()) << what;
    }
    // A save onto the card clears them.
    m_chosenRoot = m_card.file("card");
    tl::MessageRecorder boxes;
    EXPECT_EQ(m_dlg->SaveChecked(), 1);
    EXPECT_FALSE(m_dlg->hasUnsavedEdits());
}

// The language restart asks what becomes of unsaved edits and hands the
// opened (or just saved) file to the new program.
TEST_F(RestartTest, LanguageRestartAsksAboutUnsavedEditsAndReopensTheFile)
{
    const QString other = m_card.file("other");
    // The answer goes to the question about unsaved edits. Yes runs a normal save, and its chooser
    // may still cancel the whole restart. After "save elsewhere" the new program opens the copy in
    // the other folder, while the first file keeps "first".
    struct Case {
        const char* name;
        bool edit;
        int answer;
        QString chosenRoot;   // the save chooser's answer ("" cancels)
        bool restarts;
        QString reopened;     // the file handed to the new program
        const char* userInFile;
    } const cases[] = {
        {"nothing to ask", false, tl::IDCANCEL, {}, true, m_file, "first"},
        {"cancel", true, tl::IDCANCEL, {}, false, {}, "first"},
        {"discard", true, tl::IDNO, {}, true, m_file, "first"},
        {"save there", true, tl::IDYES, m_card.file("card"), true, m_file, "second"},
        {"save elsewhere", true, tl::IDYES, other, true, other + "/config/setting.ini", "first"},
        {"save cancelled", true, tl::IDYES, {}, false, {}, "first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows that save or restart change both the file and the stored language, so both are put
        // back before the dialog reopens the file.
        m_card.write("card/config/setting.ini", "[3G/LTE]\r\nNET_3G_USER=first\r\n");
        m_app->LanguageIndex = 0;
        m_app->SaveLanguage();
        m_dlg->OpenFile(m_file);
        m_dlg->setResult(0);
        m_dlg->show();
        if (c.edit)
            typeUser("second");
        m_chosenRoot = c.chosenRoot;
        tl::CDlgSetting setting(*m_app, *m_dlg, m_dlg.get());
        setting.languageList()->setCurrentIndex(1);
        QStringList handed;
        int restarts = 0;
        setting.setRestarter([&](const QStringList& args) {
            ++restarts;
            handed = args;
            return true;
        });
        tl::MessageRecorder boxes(c.answer);
        setting.OnApplyLanguage();
        ASSERT_FALSE(boxes.shown.empty());
        // The question must be the first box when there are edits and must not be the first one
        // otherwise, hence the comparison with c.edit.
        EXPECT_EQ(boxes.shown[0].text == QString("SAVEBEFORERESTART"), c.edit);
        EXPECT_EQ(restarts, c.restarts ? 1 : 0);
        // Without a restart nothing changed: the language, the dialogs and the edits.
        EXPECT_EQ(tl::GetPrivateProfileInt(u"GUI", u"Language", 99, m_app->AppIniPath), c.restarts ? 1 : 0);
        EXPECT_EQ(m_dlg->isVisible(), !c.restarts);
        if (c.restarts) {
            EXPECT_EQ(handed, QStringList({"--open", c.reopened}));
        } else {
            EXPECT_NE(setting.result(), QDialog::Accepted);
            EXPECT_EQ(user()->text(), QString("second"));
            EXPECT_TRUE(m_dlg->hasUnsavedEdits());
        }
        // Looks at the original file in every row: only saving onto the same card may turn "first"
        // into "second".
        EXPECT_EQ(tl::GetPrivateProfileString(u"3G/LTE", u"NET_3G_USER", {}, m_file), QString(c.userInFile));
    }
    EXPECT_EQ(tl::GetPrivateProfileString(u"3G/LTE", u"NET_3G_USER", {}, other + "/config/setting.ini"),
              QString("second"));
}

// Only Yes saves; No and Cancel must both leave the pages and App.ini alone. Yes writes straight
// to the working copy, without a chooser or a closing message, and sets SelfAdj back to 0.
TEST_F(ConfiguratorTest, SaveDefaultWritesTheWorkingCopyOnlyOnYes)
{
    tl::CConfiguratorDlg& dlg = start();
    // Starts from 1 so that the change to 0 after Yes can be seen. The default 9 in the reads
    // below would reveal a missing key.
    m_app->SaveSelfAdj(1);
    const QString path = m_app->SettingsDir + "/config/setting.ini";
    for (int answer : {tl::IDNO, tl::IDCANCEL, tl::IDYES}) {
        tl::CDlgSetting setting(*m_app, dlg, &dlg);
        tl::MessageRecorder boxes(answer);
        m_log.clear();
        setting.OnSaveDefault();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, QString("SAVEDEFAULTSETTING"));
        EXPECT_EQ(boxes.shown[0].title, QString("DRCONFIG"));
        if (answer != tl::IDYES) {
            EXPECT_TRUE(m_log.empty());
            EXPECT_EQ(tl::GetPrivateProfileInt(u"GUI", u"SelfAdj", 9, m_app->AppIniPath), 1);
            continue;
        }
        const std::vector<QString> expected = {"save 0 " + path, "save 1 " + path, "save 2 " + path,
                                               "save 3 " + path, "save 4 " + path, "save 8 " + path};
        EXPECT_EQ(m_log, expected);
        EXPECT_EQ(tl::GetPrivateProfileInt(u"GUI", u"SelfAdj", 9, m_app->AppIniPath), 0);
    }
}

TEST_F(ConfiguratorTest, LanguageAndSelfAdjLiveInTheWorkingCopy)
{
    EXPECT_EQ(m_app->AppIniPath, m_home.path() + "/.config/HARNOX/Tunekit RB7700D/App.ini");
    tl::WritePrivateProfileString(u"GUI", u"Language", "1", m_app->AppIniPath);
    m_app->LoadLanguage();
    EXPECT_EQ(m_app->LanguageIndex, 1);
    // The file holds 1 at this point, so the "0" read back below can only come from SaveLanguage.
    m_app->LanguageIndex = 0;
    m_app->SaveLanguage();
    m_app->SaveSelfAdj(1);
    // Read as text with an empty default, so a missing key cannot be mistaken for a stored 0.
    EXPECT_EQ(tl::GetPrivateProfileString(u"GUI", u"Language", {}, m_app->AppIniPath), QString("0"));
    EXPECT_EQ(tl::GetPrivateProfileString(u"GUI", u"SelfAdj", {}, m_app->AppIniPath), QString("1"));
    // The current folder's App.ini is never written.
    EXPECT_EQ(m_cwd.read("App.ini"), QByteArray("[GUI]\r\nVender=0\r\n"));
}

// Only code 11 gives the longer title; 22 and 0 share the plain one. No language file is loaded,
// so the texts in front of the versions are the bare keys.
TEST_F(ConfiguratorTest, AboutShowsTheEditionAndTheFixedVersions)
{
    for (int vender : {11, 22, 0}) {
        m_app->VenderCode = vender;
        // Made anew in each pass, after the code is set, so the dialog builds its texts from the
        // current value.
        tl::CAboutDlg about(*m_app);
        EXPECT_EQ(about.label(1083)->text(), vender == 11 ? QString("ZR5 Configuration Tool")
                                                          : QString("Configuration Tool"));
        EXPECT_EQ(about.label(1005)->text(), QString("CONFIGVERSION : FW1.7.0_PC1.0.7.0_V1"));
        EXPECT_EQ(about.label(1007)->text(), QString("SURPORTFWVERSION : 1.7.0"));
        EXPECT_EQ(about.label(1008)->text(), QString("PCVERSION : 1.0.7.0"));
        EXPECT_FALSE(about.label(1075)->isEnabled());
        EXPECT_EQ(about.windowTitle(), QString("CONFIGABOUT"));
    }
}

// The bar starts at x = 36, covers the rows from 184 to 189 and grows by 39 pixels a step. At step
// 8 its last pixel is at 36 + 312 - 1 = 347, and 348 must be free. Step 9 still grows to 351
// pixels, so the drawing does not stop at the 8 steps of start-up.
TEST(Splash, BarGrowsThirtyNinePixelsAStep)
{
    tl::CDlgWelcome welcome;
    const QColor bar(200, 200, 200);
    struct Case {
        int step;
        int length;
    } cases[] = {{0, 0}, {1, 39}, {8, 312}, {9, 351}};
    for (const Case& c : cases) {
        welcome.pane()->m_nStep = c.step;
        QImage image(400, 250, QImage::Format_RGB32);
        QPainter painter(&image);
        welcome.pane()->DrawProgress(painter);
        // Ends the painting before any pixel is read.
        painter.end();
        SCOPED_TRACE(c.step);
        // At step 0 there is no last pixel to test: 36 + 0 - 1 would lie left of the bar.
        if (c.length > 0) {
            EXPECT_EQ(image.pixelColor(36, 184), bar);
            EXPECT_EQ(image.pixelColor(36 + c.length - 1, 189), bar);
        }
        EXPECT_NE(image.pixelColor(36 + c.length, 187), bar);
        EXPECT_NE(image.pixelColor(36, 190), bar);
    }
    EXPECT_EQ(welcome.size(), QSize(400, 250));
}

// Keys that the mode does not allow are dropped one by one, and the rest still go in: "12a3" in
// digit mode leaves "123". A mode value without a rule of its own, such as 12, lets everything
// through.
TEST(HXEdit, TypedKeysByMode)
{
    struct Case {
        int mode;
        const char* typed;
        const char* shown;
    } cases[] = {
        {tl::HXEDIT_DIGITS, "12a3", "123"},
        {tl::HXEDIT_NOSPACE, "a b", "ab"},
        {tl::HXEDIT_PHONE, "+1 2", "+12"},
        {tl::HXEDIT_ANY, "a b", "a b"},
        {12, "a b", "a b"},
    };
    for (const Case& c : cases) {
        tl::CHXEdit edit;
        edit.m_nMode = c.mode;
        QTest::keyClicks(&edit, c.typed);
        EXPECT_EQ(edit.text(), QString(c.shown)) << c.mode;
    }
    tl::CHXEdit edit;
    edit.m_nMode = tl::HXEDIT_DIGITS;
    QTest::keyClicks(&edit, "123");
    // Backspace is no digit, but the filter has to let editing keys pass, or a typed number could
    // not be corrected.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), QString("12"));
}

TEST(HXEdit, PastedTextIsFilteredAndShortcutsWork)
{
    tl::CHXEdit edit;
    edit.m_nMode = tl::HXEDIT_DIGITS;
    QApplication::clipboard()->setText("4 5x6");
    // In digit mode a plain V would be refused, so the filter must let Ctrl combinations through.
    // The pasted text is then stripped, not rejected: "4 5x6" becomes "456".
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), QString("456"));
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QString("456"));

    edit.m_nMode = tl::HXEDIT_NOSPACE;
    edit.clear();
    edit.PasteText("a b c");
    EXPECT_EQ(edit.text(), QString("abc"));

    // The context menu's paste goes through the same filter.
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QAction* paste = tl::CHXEdit::FindPasteAction(menu.get());
    ASSERT_NE(paste, nullptr);
    EXPECT_TRUE(paste->text().contains("Paste"));

    // The box's own menu pastes through the filter too.
    edit.clear();
    edit.show();
    QApplication::clipboard()->setText("x y z");
    // Sent straight to the box. The handler must open its menu without waiting for it to close,
    // since the test goes on to look up the popup and trigger its paste entry.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), edit.mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(&edit, &event);
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    QAction* item = tl::CHXEdit::FindPasteAction(popup);
    ASSERT_NE(item, nullptr);
    item->trigger();
    popup->close();
    EXPECT_EQ(edit.text(), QString("xyz"));
}

// Values outside 1 to 20 move to the nearer limit when the focus leaves, and an empty box becomes
// 1. "7x" is not a number and stays as it is, and "12" is within the range.
TEST(HXEdit, RangeIsCorrectedWhenTheFocusLeaves)
{
    struct Case {
        const char* typed;
        const char* after;
    } cases[] = {{"35", "20"}, {"0", "1"}, {"", "1"}, {"7x", "7x"}, {"-5", "1"}, {"12", "12"}};
    for (const Case& c : cases) {
        tl::CHXEdit edit;
        edit.m_nMode = tl::HXEDIT_RANGE;
        edit.m_nMin = 1;
        edit.m_nMax = 20;
        // setText does not go through the key handling, so texts such as "7x" and "-5" can be put
        // in whatever the mode would accept from the keyboard.
        edit.setText(c.typed);
        edit.setCursorPosition(0);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(&edit, &out);
        EXPECT_EQ(edit.text(), QString(c.after)) << c.typed;
        // The cursor was put at 0, so finding it at the end, at 2 for "20", shows that a
        // correction moves it there.
        if (QString(c.after) != QString(c.typed)) {
            EXPECT_EQ(edit.cursorPosition(), int(QString(c.after).size()));
        }
    }
}

// The entry is compared as a number, so "01234" matches 1234. Numbers outside 1000 to 9999 are
// called invalid, as 999 and 10000 show, while 1235 is well formed but not equal. After a wrong
// entry the box is emptied and the dialog is not accepted.
TEST(DlgPassword, OnlyTheStoredNumberEndsIt)
{
    struct Case {
        const char* typed;
        const char* message;  // nullptr: accepted
    } cases[] = {
        {"1234", nullptr}, {"01234", nullptr}, {"1235", "PASSWORDNOTEQUAL"},
        {"999", "INVALIDPASSWORD"}, {"10000", "INVALIDPASSWORD"}, {"", "INVALIDPASSWORD"},
    };
    for (const Case& c : cases) {
        tl::CDlgPassword dlg;
        dlg.m_nStoredPassword = 1234;
        QTest::keyClicks(dlg.edit(), c.typed);
        // Makes sure the edit took the whole input, so the result below judges the number and not
        // a text cut short.
        EXPECT_EQ(dlg.edit()->text(), QString(c.typed));
        tl::MessageRecorder boxes;
        dlg.OnOK();
        SCOPED_TRACE(c.typed);
        if (!c.message) {
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
            EXPECT_TRUE(boxes.shown.empty());
            continue;
        }
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, QString(c.message));
        EXPECT_TRUE(dlg.edit()->text().isEmpty());
    }
    // Digits only, five at most, shown masked.
    tl::CDlgPassword dlg;
    // The letter is dropped and does not use up one of the five places: 1, 2, 3, 4 and 5 go in, 6
    // and 7 are refused.
    QTest::keyClicks(dlg.edit(), "12a34567");
    EXPECT_EQ(dlg.edit()->text(), QString("12345"));
    EXPECT_EQ(dlg.edit()->echoMode(), QLineEdit::Password);
}

}  // namespace
