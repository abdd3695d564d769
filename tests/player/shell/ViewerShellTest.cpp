// The viewer settings, the viewer password, the About box and the
// configurator start as the running player uses them.
#include "common/Folders.h"
#include "common/LangText.h"
#include "common/MessageBox.h"
#include "common/Profile.h"
#include "common/UserMessage.h"
#include "player/control/HXButton.h"
#include "player/control/HXInfobar.h"
#include "player/core/VolumeOutMaster.h"
#include "player/shell/AboutDlg.h"
#include "player/shell/ConfiguratorStart.h"
#include "player/shell/DlgPassword.h"
#include "player/shell/DlgSetPassword.h"
#include "player/shell/DlgViewerSetting.h"
#include "player/shell/FileListWiring.h"
#include "player/shell/MainFrame.h"
#include "player/shell/PanelToolMenu.h"
#include "player/shell/TracklensApp.h"
#include "tests/player/shell/FakeEngines.h"
#include "tests/support/TempDir.h"
#include "tools/samplecard/SampleCard.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace tl {
namespace {

using Dlg = CDlgViewerSetting;

// Points the player's folders into a temporary directory for one test. It must be declared before
// the Player, so that the player is gone when the overrides are lifted.
struct Folders {
    Folders()
    {
        SetFolderOverride(Folder::UserConfig, dir.file("config"));
        SetFolderOverride(Folder::Documents, dir.file("documents"));
        SetFolderOverride(Folder::Program, QStringLiteral(TL_BIN_DIR));
    }
    ~Folders()
    {
        // The loaded language belongs to the whole process. Index 0, English, is loaded again so
        // that a test that switched to Korean does not change the texts the next one sees.
        LoadLanguageFile(0, LangProgram::Player, QStringLiteral(TL_BIN_DIR));
        SetFolderOverride(Folder::UserConfig, {});
        SetFolderOverride(Folder::Documents, {});
        SetFolderOverride(Folder::Program, {});
    }
    test::TempDir dir;
};

// Answers the first modal window of type T that shows, as a user would;
// gives up after 20 seconds. The answer runs at most once.
class ModalAnswer {
public:
    // Must be called before the window opens, because a modal window blocks the caller. The timer
    // then fires inside that window's own event loop and finds it there. The caller keeps the
    // returned pointer: destroying it stops the timer, and the answer never runs.
    template <typename T>
    static std::unique_ptr<ModalAnswer> When(std::function<void(T&)> act)
    {
        auto answer = std::make_unique<ModalAnswer>();
        ModalAnswer* self = answer.get();
        self->m_clock.start();
        QObject::connect(&self->m_timer, &QTimer::timeout, [self, act] {
            // The clock starts at creation, not when the window shows. After the limit ran stays
            // false, but a window that opens later is left without an answer.
            if (self->m_clock.elapsed() > 20000) {
                self->m_timer.stop();
                return;
            }
            // A modal window of another type is passed over and the polling goes on, so several
            // answers can wait at once, each for its own window.
            auto* w = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!w)
                return;
            // Stopped before act runs: act may open another modal window, whose event loop would
            // otherwise fire this timer again and repeat the answer.
            self->m_timer.stop();
            self->ran = true;
            act(*w);
        });
        // The 5 ms interval only decides how soon an open window is noticed.
        self->m_timer.start(5);
        return answer;
    }
    // Check this after the window has closed; false means that no window of the type was seen.
    bool ran = false;

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
};

// Writes a small card: one channel at two frames a second and 160 x 120, 60 seconds long in
// recordings of 30, to keep the tests quick. The device id and the IMEI are passed separately
// because the About box tests need a card that has only one of them.
samplecard::SampleCardResult WriteCard(const QString& dir, int password = 0, const QString& deviceId = {},
                                       const QString& imei = {})
{
    samplecard::SampleCardOptions o;
    o.outDir = dir;
    o.durationSeconds = 60;
    o.recordingSeconds = 30;
    o.channels = 1;
    o.fps = 2;
    o.width = 160;
    o.height = 120;
    o.password = password;
    o.deviceId = deviceId;
    o.imei = imei;
    return samplecard::WriteSampleCard(o);
}

struct Player {
    // Starts a player and, unless told otherwise, swaps its engines for fakes once it is up. Tests
    // that open a card pass false to keep the real engines. If a viewer password is set, the
    // prompt runs inside this constructor, so its ModalAnswer has to exist before.
    explicit Player(bool fakeEngines = true)
    {
        // Both areas are the same, so the layout has no panel to allow for.
        app.screenAreas = [] { return std::pair{QRect(0, 0, 1600, 1000), QRect(0, 0, 1600, 1000)}; };
        // Set before InitInstance, so that start-up takes the null backend and not the machine's
        // sound device.
        app.volumeBackend = [] { return std::make_unique<NullVolumeBackend>(); };
        started = app.InitInstance({});
        frame = app.MainFrame();
        // A start that was broken off may leave no frame; engines then stays null as well.
        if (!frame || !fakeEngines)
            return;
        auto fake = std::make_unique<test::FakeEngines>();
        // The bare pointer is taken before the move. The search panel owns the fake from then on,
        // so engines is valid only as long as the panel keeps it.
        engines = fake.get();
        frame->PanelSearch().SetEngines(std::move(fake));
        // Without this, a pause would wait for engines that are only fakes.
        frame->PanelSearch().SetPauseWait(std::chrono::milliseconds(0));
    }
    CPanelToolMenu& Strip() { return app.FileLists()->Strip(); }

    // Declared before app, so boxes shown during start-up are already recorded.
    MessageRecorder boxes;
    CTracklensApp app;
    bool started = false;
    CMainFrame* frame = nullptr;
    test::FakeEngines* engines = nullptr;
};

// A window that keeps the language messages it was sent.
class SpyWindow : public QWidget {
public:
    std::vector<QString> captions;  // the loaded language's MAPWINDOW text at each message

protected:
    // The text is looked up at the moment the message arrives. A message sent before the new
    // language file was loaded would therefore leave the old text in captions.
    bool event(QEvent* e) override
    {
        if (auto* m = AsUserMessage(e); m && m->message == msg::WM_USER_LANGUAGE_CHANGED) {
            captions.push_back(GetLangText(u"ToolTip", u"MAPWINDOW"));
            return true;
        }
        return QWidget::event(e);
    }
};

void PickLanguage(Dlg& dlg, int index)
{
    // Setting the index from code does not emit activated, which Qt keeps for a choice made by the
    // user, so it is emitted by hand.
    dlg.List(Dlg::kLanguage)->setCurrentIndex(index);
    emit dlg.List(Dlg::kLanguage)->activated(index);
}

// The first round cancels the dialog after picking Korean and the second confirms English.
// Together they show that the language takes effect and is stored on picking, not on OK.
TEST(ViewerSettingsInThePlayer, ALanguageChangeReachesEveryWindowAtOnceAndBack)
{
    Folders folders;
    Player p;
    ASSERT_TRUE(p.started);
    SpyWindow map, search;
    // The spies take the slots of two windows before the dialog opens, so the frame sends them the
    // language message as it would the real ones.
    p.frame->ToolWindows().map = &map;
    p.frame->ToolWindows().eventSearch = &search;
    FrameToolWindows& tools = p.frame->ToolWindows();

    std::vector<const QObject*> told;
    // Notes only the targets of the language message, in the order of sending, for the comparison
    // with order below.
    SetUserMessageHook([&](const UserMessageRecord& r) {
        if (r.message == msg::WM_USER_LANGUAGE_CHANGED)
            told.push_back(r.target);
    });
    auto answer = ModalAnswer::When<Dlg>([&](Dlg& dlg) {
        PickLanguage(dlg, 1);
        // Every open window has its Korean texts while the dialog is still open.
        EXPECT_EQ(map.captions, std::vector<QString>{QString::fromUtf8("지도")});
        EXPECT_EQ(search.captions.size(), 1u);
        EXPECT_EQ(tools.gsensor->windowTitle(), QString::fromUtf8("센서 그래프"));
        EXPECT_EQ(tools.external->windowTitle(), QString::fromUtf8("외부 장치"));
        EXPECT_EQ(tools.calendar->windowTitle(), QString::fromUtf8("달력 검색"));
        EXPECT_EQ(p.Strip().Button(CPanelToolMenu::kLoadSd)->toolTip(), QString::fromUtf8("SD 카드 열기"));
        EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8("뷰어 설정"));
        // Cancel on purpose: the language picked must survive it.
        dlg.CancelButton()->click();
    });
    // Returns only when the dialog has closed, so the answer has run by the next lines.
    SendUserMessage(p.frame, msg::WM_USER_VIEWER_SETTING);
    // The hook refers to the local vector told, so it is taken off as soon as the sending is over.
    SetUserMessageHook({});
    EXPECT_TRUE(answer->ran);
    // Sent once to each window, in the frame's order.
    const std::vector<const QObject*> order = {tools.toolMenu.data(), &map, tools.fileList.data(),
                                               tools.calendar.data(), tools.gsensor.data(), &search,
                                               tools.external.data(), tools.backupFileList.data()};
    EXPECT_EQ(told, order);

    // Cancelled, and still Korean: stored, and the next start loads it.
    EXPECT_EQ(p.app.Settings().language, 1);
    // The fallback 0 differs from the expected 1, so a missing key cannot pass.
    EXPECT_EQ(GetPrivateProfileInt(u"GUI", u"LANGUAGE", 0, p.app.Settings().settingsFile), 1);

    // Assigning a new answer destroys the used one along with its timer.
    answer = ModalAnswer::When<Dlg>([&](Dlg& dlg) {
        PickLanguage(dlg, 0);
        dlg.OkButton()->click();
    });
    SendUserMessage(p.frame, msg::WM_USER_VIEWER_SETTING);
    EXPECT_TRUE(answer->ran);
    EXPECT_EQ(map.captions.back(), QStringLiteral("Map"));
    EXPECT_EQ(tools.gsensor->windowTitle(), GetLangText(u"ToolTip", u"VIEWINFORMATION"));
    EXPECT_EQ(p.Strip().Button(CPanelToolMenu::kLoadSd)->toolTip(), GetLangText(u"ToolTip", u"LOADSD"));
    // The fallback is 9 here because 0 is the expected value; a missing key would otherwise look
    // like English.
    EXPECT_EQ(GetPrivateProfileInt(u"GUI", u"LANGUAGE", 9, p.app.Settings().settingsFile), 0);
}

TEST(ViewerSettingsInThePlayer, OkRefreshesTheFrameAndTheToolMenu)
{
    Folders folders;
    Player p;
    ASSERT_TRUE(p.started);
    // The fake is set playing so that the pause made before the dialog can be seen as a change to
    // kStopped.
    p.engines->mode = IPlayEngines::kForward;
    p.engines->speed = 1;
    // The button starts disabled and is checked again after OK: layout type 1 is what enables it.
    EXPECT_FALSE(p.Strip().Button(CPanelToolMenu::kDefaultFrame)->isEnabled());
    auto answer = ModalAnswer::When<Dlg>([&](Dlg& dlg) {
        // The frame paused before the dialog.
        EXPECT_EQ(p.engines->mode, IPlayEngines::kStopped);
        dlg.List(Dlg::kSpeedUnit)->setCurrentIndex(1);
        dlg.List(Dlg::kSpeedSource)->setCurrentIndex(0);
        dlg.List(Dlg::kLayoutType)->setCurrentIndex(1);
        dlg.OkButton()->click();
    });
    SendUserMessage(p.frame, msg::WM_USER_VIEWER_SETTING);
    EXPECT_TRUE(answer->ran);
    const InfobarSettings& bar = p.frame->PanelSearch().InfoBar().Settings();
    EXPECT_EQ(bar.useMile, 1);
    EXPECT_EQ(bar.speedDisplay, 0);
    EXPECT_TRUE(p.Strip().Button(CPanelToolMenu::kDefaultFrame)->isEnabled());
    EXPECT_FLOAT_EQ(p.frame->G711().Volume(), 1.0f);
}

// Three players run one after another on the same settings: the first stores the code, the second
// has to give it, the third refuses. Each is destroyed at the end of its block before the next one
// starts.
TEST(ViewerPasswordInThePlayer, SetInTheSettingsTheNextStartAsksUntilTheRightCode)
{
    Folders folders;
    {
        Player first;
        ASSERT_TRUE(first.started);
        // Two answers wait together. The one for the settings clicks the password button, which
        // opens the second dialog inside that click; this answer fills it in, and only then does
        // the settings dialog get its OK.
        auto set = ModalAnswer::When<CDlgSetPassword>([](CDlgSetPassword& dlg) {
            dlg.Box(CDlgSetPassword::kNewCode)->setText(QStringLiteral("4321"));
            dlg.Box(CDlgSetPassword::kConfirmCode)->setText(QStringLiteral("4321"));
            dlg.OkButton()->click();
        });
        auto settings = ModalAnswer::When<Dlg>([](Dlg& dlg) {
            dlg.Button(Dlg::kPasswordButton)->click();
            dlg.OkButton()->click();
        });
        SendUserMessage(first.frame, msg::WM_USER_VIEWER_SETTING);
        EXPECT_TRUE(settings->ran);
        EXPECT_TRUE(set->ran);
    }
    {
        // Three wrong tries: each is refused and the prompt asks again.
        MessageRecorder boxes;
        int refused = 0;
        // Prepared before the Player is built, since the prompt appears during InitInstance.
        auto prompt = ModalAnswer::When<CDlgPassword>([&](CDlgPassword& dlg) {
            // The prompt belongs to the main frame, so the frame already exists when the code is
            // asked for.
            EXPECT_EQ(dlg.parentWidget(), g_pMainFrame);
            for (const char* wrong : {"1234", "9999", "0"}) {
                dlg.Entry()->setText(QString::fromLatin1(wrong));
                dlg.OkButton()->click();
                // A wrong code must leave the same prompt open; the loop goes on typing into it.
                EXPECT_TRUE(dlg.isVisible());
                ++refused;
            }
            dlg.Entry()->setText(QStringLiteral("4321"));
            dlg.OkButton()->click();
        });
        Player second;
        EXPECT_TRUE(prompt->ran);
        EXPECT_TRUE(second.started);
        EXPECT_EQ(refused, 3);
        // One box for each wrong try. They are in the player's own recorder, which was made after
        // the one declared at the top of this block.
        ASSERT_EQ(second.boxes.shown.size(), 3u);
        EXPECT_EQ(second.boxes.shown[0].text, GetLangText(u"Message", u"PASSWORDNOTEQUAL"));
        EXPECT_EQ(second.boxes.shown[2].text, GetLangText(u"Message", u"INVALIDPASSWORD"));
    }
    {
        // Escape ends the start-up.
        auto prompt = ModalAnswer::When<CDlgPassword>(
            [](CDlgPassword& dlg) { QTest::keyClick(dlg.Entry(), Qt::Key_Escape); });
        // Escape in the entry field rejects the prompt, so InitInstance gives false and started
        // stays false.
        Player third;
        EXPECT_TRUE(prompt->ran);
        EXPECT_FALSE(third.started);
    }
}

TEST(ViewerPasswordInThePlayer, AProtectedRecordingAsksForItsCode)
{
    Folders folders;
    const QString cardDir = folders.dir.file("card");
    const samplecard::SampleCardResult card = WriteCard(cardDir, 2468);
    ASSERT_TRUE(card.ok) << card.error.toStdString();
    // The real engines are kept, because the code is asked for when a real recording is opened.
    Player p(false);
    ASSERT_TRUE(p.started);
    // Refused first: the password must stay 0, so that a code nobody entered is not taken over.
    auto refuse = ModalAnswer::When<CDlgPassword>([](CDlgPassword& dlg) { dlg.reject(); });
    p.app.FileLists()->OpenCardFolder(cardDir);
    EXPECT_TRUE(refuse->ran);
    EXPECT_EQ(p.app.recordingPassword, 0u);

    auto accept = ModalAnswer::When<CDlgPassword>([](CDlgPassword& dlg) {
        dlg.Entry()->setText(QStringLiteral("2468"));
        dlg.OkButton()->click();
    });
    // The same folder again: the earlier refusal is not remembered, and the prompt appears once
    // more.
    p.app.FileLists()->OpenCardFolder(cardDir);
    EXPECT_TRUE(accept->ran);
    EXPECT_EQ(p.app.recordingPassword, 2468u);
}

// The device tab needs both the id and the IMEI. A card with the id alone keeps two tabs, just
// like a card with neither or no card at all.
TEST(AboutBox, TabsFollowTheCardsDeviceFiles)
{
    Folders folders;
    const QString both = folders.dir.file("both");
    ASSERT_TRUE(WriteCard(both, 0, QStringLiteral("TRK-000123"), QStringLiteral("356938035643809")).ok);
    const QString plain = folders.dir.file("plain");
    ASSERT_TRUE(WriteCard(plain).ok);
    const QString idOnly = folders.dir.file("idonly");
    ASSERT_TRUE(WriteCard(idOnly, 0, QStringLiteral("TRK-000124")).ok);
    // No player runs in this test, so the texts have to be loaded here.
    LoadLanguageFile(0, LangProgram::Player, QStringLiteral(TL_BIN_DIR));

    struct Case {
        QString root;
        int tabs;
    };
    // The empty root stands for no card loaded.
    for (const Case& c : {Case{QString(), 2}, Case{plain, 2}, Case{idOnly, 2}, Case{both, 3}}) {
        CAboutDlg about(0, c.root);
        about.show();
        EXPECT_EQ(about.Tabs()->count(), c.tabs) << c.root.toStdString();
        EXPECT_EQ(about.Tabs()->currentIndex(), 0);
    }
    CAboutDlg about(0, both);
    about.SetRecorderVersion(QStringLiteral("2.04.11"));
    about.SetPlayerVersion(QStringLiteral("1.2.3.4"));
    about.show();
    EXPECT_EQ(about.windowTitle(), GetLangText(u"ToolTip", u"ABOUT"));
    EXPECT_EQ(about.Line(CAboutDlg::kDeviceIdLine)->text(), QStringLiteral("DR ID : TRK-000123"));
    EXPECT_EQ(about.Line(CAboutDlg::kImeiLine)->text(), QStringLiteral("IMEI : 356938035643809"));
    EXPECT_EQ(about.Line(CAboutDlg::kRecorderLine)->text(),
              GetLangText(u"GUI", u"DRVERSION") + QStringLiteral(" : 2.04.11"));
    EXPECT_EQ(about.Tabs()->tabText(2), GetLangText(u"GUI", u"DEVICE"));
    // The notices: the keyed lines and the fixed ones, blank lines around.
    QListWidget* list = about.RightsList();
    // Asserted before the items are read, since item() gives null past the end. The last index
    // read below is 11.
    ASSERT_EQ(list->count(), 12);
    EXPECT_TRUE(list->item(0)->text().isEmpty());
    EXPECT_EQ(list->item(1)->text(), GetLangText(u"RIGHTS", u"W1"));
    EXPECT_TRUE(list->item(7)->text().contains(QStringLiteral("LGPL")));
    EXPECT_TRUE(list->item(11)->text().isEmpty());
}

TEST(AboutBox, VersionLinesByEditionAndDefaults)
{
    Folders folders;
    // The calibration edition's fixed labels, whatever the language.
    LoadLanguageFile(1, LangProgram::Player, QStringLiteral(TL_BIN_DIR));
    {
        // The first argument picks the edition. With 11 the labels stay English although Korean
        // was loaded just before.
        CAboutDlg about(11, {});
        about.SetRecorderVersion(QStringLiteral("5.1"));
        about.SetPlayerVersion(QStringLiteral("1.2.3.4"));
        about.show();
        EXPECT_EQ(about.Line(CAboutDlg::kVersionLine)->text(), QStringLiteral("Analysis Software Version : 1.2.3.4"));
        EXPECT_EQ(about.Line(CAboutDlg::kRecorderLine)->text(), QStringLiteral("ZR5 Firmware Version : 5.1"));
    }
    // A language file without the version keys: the built-in labels.
    folders.dir.write("lang/zodirovulang_en.ini", "[GUI]\r\nOK=OK\r\n");
    // This folder holds an English file with nothing but an OK key, so the version labels are
    // missing and the built-in ones have to step in.
    LoadLanguageFile(0, LangProgram::Player, folders.dir.file("lang"));
    CAboutDlg about(0, {});
    about.SetPlayerVersion(QStringLiteral("1.2.3.4"));
    about.show();
    EXPECT_EQ(about.Line(CAboutDlg::kVersionLine)->text(), QStringLiteral("Tracklens Version : 1.2.3.4"));
    // No recorder version was set on this box: the label and colon remain and the value is empty.
    EXPECT_EQ(about.Line(CAboutDlg::kRecorderLine)->text(), QStringLiteral("Recorder Version : "));
    // Three dots, that is, a version of four parts.
    EXPECT_TRUE(PlayerVersion().count(u'.') == 3);
}

TEST(AboutBox, TheToolMenuShowsItWithTheLoadedCardsVersion)
{
    Folders folders;
    const QString cardDir = folders.dir.file("card");
    ASSERT_TRUE(WriteCard(cardDir, 0, QStringLiteral("TRK-7"), QStringLiteral("1234567")).ok);
    Player p(false);
    ASSERT_TRUE(p.started);
    p.app.FileLists()->OpenCardFolder(cardDir);
    QString recorderLine;
    int tabs = 0;
    auto answer = ModalAnswer::When<CAboutDlg>([&](CAboutDlg& about) {
        // The values are copied out, because the box is gone by the time the test compares them.
        recorderLine = about.Line(CAboutDlg::kRecorderLine)->text();
        tabs = about.Tabs()->count();
        about.accept();
    });
    // The box opens and closes within this click, so the answer is complete on the next line.
    QTest::mouseClick(p.Strip().Button(CPanelToolMenu::kAbout), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(answer->ran);
    // The version is not set by the test; it has to come from the card opened above.
    EXPECT_TRUE(recorderLine.endsWith(QStringLiteral(" : 2.04.11"))) << recorderLine.toStdString();
    EXPECT_EQ(tabs, 3);
}

// A configurator stand-in: writes its arguments one a line, then waits
// until the test lets it end.
QString WriteStub(const test::TempDir& dir)
{
    // The arguments go to args.tmp first and are then renamed, so a test that sees args finds it
    // complete. The script then waits for a file named go, at most 400 times 0.05 seconds, about
    // 20 seconds, so a failed test does not leave it running.
    const QString path = dir.write("bin/Configurator",
                                   "#!/bin/sh\n"
                                   "out=\"$(dirname \"$0\")\"\n"
                                   "printf '%s\\n' \"$@\" > \"$out/args.tmp\" && mv \"$out/args.tmp\" \"$out/args\"\n"
                                   "n=0\n"
                                   "while [ ! -e \"$out/go\" ] && [ $n -lt 400 ]; do sleep 0.05; n=$((n+1)); done\n");
    // A newly written file may not be run; without the execute right the player would not take it
    // for a program.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Gives one entry for each argument, so a path with blanks that was wrongly split shows up as
// extra entries. The marker text makes a program that never ran easy to tell from one run without
// arguments.
QStringList StubArguments(const test::TempDir& dir)
{
    QFile f(dir.file("bin/args"));
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("(not started)")};
    QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    // The script ends each line with a newline, which leaves one empty entry at the end after the
    // split.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

TEST(Configurator, StartsOnTheLoadedCardAndThePlayerTakesNoInputMeanwhile)
{
    Folders folders;
    const QString stub = WriteStub(folders.dir);
    Player p;
    ASSERT_TRUE(p.started);
    p.app.Settings().language = 1;
    // The blank in the path checks that it reaches the program as a single argument.
    p.frame->cardPath = QStringLiteral("/tmp/a b");
    p.frame->configuratorPrograms = {stub};

    std::vector<unsigned> posted;
    // Only posted messages are kept; the configurator message below is sent directly and must not
    // count as a click that got through.
    SetUserMessageHook([&](const UserMessageRecord& r) {
        if (r.posted)
            posted.push_back(r.message);
    });
    bool tried = false;
    QTimer poll;
    // Runs from the event loop that goes on while the player waits for the configurator. The args
    // file is the sign that the stub is running.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!QFileInfo::exists(folders.dir.file("bin/args")))
            return;
        poll.stop();
        tried = true;
        // While it runs, a click on the tool menu and the frame's keys do nothing.
        QTest::mouseClick(p.Strip().Button(CPanelToolMenu::kViewerSetting), Qt::LeftButton, {}, QPoint(5, 5));
        // Alt+Return is tried as one of the frame's own keys; the frame must not become maximised.
        QTest::keyClick(p.frame, Qt::Key_Return, Qt::AltModifier);
        EXPECT_FALSE(p.frame->isMaximized());
        EXPECT_TRUE(p.frame->isVisible());
        // Lets the stub end. Until then SendUserMessage below does not return.
        folders.dir.write("bin/go", "");
    });
    poll.start(10);
    SendUserMessage(p.frame, msg::WM_USER_CONFIGURATOR);
    EXPECT_TRUE(tried);
    // The click on the settings button posted nothing while the configurator was running.
    EXPECT_TRUE(posted.empty());
    SetUserMessageHook({});
    // The first argument is the language set above, the last is the card path in one piece.
    EXPECT_EQ(StubArguments(folders.dir), (QStringList{"1", "0", "/tmp/a b"}));
    EXPECT_TRUE(p.boxes.shown.empty());

    // Afterwards the player takes clicks again.
    posted.clear();
    SetUserMessageHook([&](const UserMessageRecord& r) {
        if (r.posted)
            posted.push_back(r.message);
    });
    QTest::mouseClick(p.Strip().Button(CPanelToolMenu::kConfigurator), Qt::LeftButton, {}, QPoint(5, 5));
    SetUserMessageHook({});
    EXPECT_EQ(posted, std::vector<unsigned>{msg::WM_USER_CONFIGURATOR});
}

TEST(Configurator, WithoutACardAPickedCardFolderIsCheckedFirst)
{
    Folders folders;
    const QString stub = WriteStub(folders.dir);
    // Written beforehand, so the stub ends at once and each call returns quickly.
    folders.dir.write("bin/go", "");
    const QString cardDir = folders.dir.file("card with blanks");
    ASSERT_TRUE(WriteCard(cardDir).ok);
    Player p;
    ASSERT_TRUE(p.started);
    p.frame->configuratorPrograms = {stub};
    QString picked;
    // Hands back whatever picked holds at the time of the call, so each step below only changes
    // that variable. Empty means cancelled.
    p.frame->configuratorFolderPicker = [&](const QString& title, QWidget*) {
        EXPECT_EQ(title, GetLangText(u"GUI", u"SELECTFOLDER"));
        return picked;
    };

    // Cancelled: nothing.
    p.frame->OnConfigurator();
    EXPECT_TRUE(p.boxes.shown.empty());
    EXPECT_FALSE(QFileInfo::exists(folders.dir.file("bin/args")));

    // A folder without the card layout.
    const QString notACard = folders.dir.file("documents");
    // An ordinary folder that is no card: one message appears and the program is not started.
    picked = notACard;
    p.frame->OnConfigurator();
    ASSERT_EQ(p.boxes.shown.size(), 1u);
    EXPECT_EQ(p.boxes.shown[0].text, GetLangText(u"Message", u"INVALIDSDFOLDER"));
    EXPECT_FALSE(QFileInfo::exists(folders.dir.file("bin/args")));
    EXPECT_EQ(CMainFrame::IsCardLayout(notACard), 0);
    EXPECT_EQ(CMainFrame::IsCardLayout(cardDir), 1);

    // The generated card, picked with a trailing separator.
    picked = cardDir + u'/';
    // The separator at the end must be gone from the argument, which is compared with the plain
    // cardDir below. The box count stays at 1, as no further message came.
    p.frame->OnConfigurator();
    EXPECT_EQ(p.boxes.shown.size(), 1u);
    EXPECT_EQ(StubArguments(folders.dir), (QStringList{"0", "0", cardDir}));
}

TEST(Configurator, AMissingProgramIsReported)
{
    Folders folders;
    Player p;
    ASSERT_TRUE(p.started);
    // With a card path set, the folder is not asked for and the test gets straight to the search
    // for the program.
    p.frame->cardPath = folders.dir.path();
    const QString notExecutable = folders.dir.write("bin/Configurator", "not a program");
    // Two ways to fail: a path that does not exist and a file without the execute right. Both must
    // be passed over.
    p.frame->configuratorPrograms = {folders.dir.file("nowhere/Configurator"), notExecutable};
    p.frame->OnConfigurator();
    ASSERT_EQ(p.boxes.shown.size(), 1u);
    EXPECT_TRUE(p.boxes.shown[0].text.startsWith(GetLangText(u"Message", u"NOCONFIGURATOR")));
    // The message also names the place searched, not only that the program is missing.
    EXPECT_TRUE(p.boxes.shown[0].text.contains(QStringLiteral("nowhere/Configurator")));
}

TEST(Configurator, LookedForBesideThePlayerFirstByAbsolutePath)
{
    const QStringList candidates = ConfiguratorCandidates();
    // Asserted because candidates[0] is read next.
    ASSERT_GE(candidates.size(), 2);
    EXPECT_EQ(candidates[0], QCoreApplication::applicationDirPath() + QStringLiteral("/Configurator"));
    for (const QString& c : candidates)
        EXPECT_TRUE(QFileInfo(c).isAbsolute()) << c.toStdString();
    // The build puts the real program beside the test programs.
    EXPECT_EQ(FindExecutable(candidates), QStringLiteral(TL_BIN_DIR "/Configurator"));
    // A bare name finds nothing, even though the program exists beside the tests: it is not
    // searched for in the current folder or along PATH.
    EXPECT_EQ(FindExecutable({QStringLiteral("Configurator")}), QString());
}

}  // namespace
}  // namespace tl
