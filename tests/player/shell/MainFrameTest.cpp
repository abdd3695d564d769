#include "common/Folders.h"
#include "common/LangText.h"
#include "common/MessageBox.h"
#include "common/Profile.h"
#include "common/UserMessage.h"
#include "player/core/VolumeOutMaster.h"
#include "player/core/gui/PanelPane.h"
#include "player/shell/CalendarPlay.h"
#include "player/shell/CloseData.h"
#include "player/shell/DlgCalendar.h"
#include "player/control/HXCalendar.h"
#include "player/core/TimeHelpers.h"
#include "player/shell/DlgPaneType.h"
#include "player/shell/MainFrame.h"
#include "player/shell/PanelToolMenu.h"
#include "player/control/HXButton.h"
#include "player/shell/ProgressService.h"
#include "player/shell/TracklensApp.h"
#include "player/shell/FrameAnalysis.h"
#include "player/EDR/gui/DlgManual.h"
#include "player/EDR/gui/DlgMapInfo.h"
#include "player/EDR/gui/DlgPrintDaily.h"
#include "player/EDR/gui/DlgPrintZoom.h"
#include "player/EDR/gui/DlgSetDisplay.h"
#include "player/EDR/gui/DlgSetup.h"
#include "player/EDR/gui/DlgZoomGraph.h"
#include "player/EDR/gui/EDACalendar.h"
#include "player/EDR/gui/WndGraph.h"
#include "player/EDR/gui/WndGraphSpeed.h"
#include "player/EDR/gui/WndList.h"
#include "player/EDR/gui/WndStatus.h"
#include "player/EDR/gui/WndZoomGraphSpeed.h"
#include "player/control/map/HXHtmlView.h"
#include "player/control/map/MapPageSetup.h"
#include "player/shell/DialogPlacement.h"
#include "player/shell/DlgViewerSetting.h"
#include "tests/player/control/map/FakeBrowser.h"
#include "tools/samplecard/DrivingLogs.h"
#include "tests/player/shell/FakeEngines.h"
#include "tests/support/TempDir.h"
#include "tests/support/WhenModal.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tl {
namespace {

// The folders a start-up reads and writes, redirected into a temporary folder.
class ShellFolders {
public:
    explicit ShellFolders(const QString& program = QStringLiteral(TL_BIN_DIR))
    {
        SetFolderOverride(Folder::UserConfig, dir.file("config"));
        SetFolderOverride(Folder::Documents, dir.file("documents"));
        SetFolderOverride(Folder::Program, program);
    }
    ~ShellFolders()
    {
        SetFolderOverride(Folder::UserConfig, {});
        SetFolderOverride(Folder::Documents, {});
        SetFolderOverride(Folder::Program, {});
    }
    test::TempDir dir;
};

// A started player with fake engines in its play-control panel.
struct StartedPlayer {
    explicit StartedPlayer(const QStringList& args = {})
    {
        app.screenAreas = [] { return std::pair{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)}; };
        app.volumeBackend = [] { return std::make_unique<NullVolumeBackend>(); };
        started = app.InitInstance(args);
        if (!app.MainFrame())
            return;
        frame = app.MainFrame();
        auto fake = std::make_unique<test::FakeEngines>();
        engines = fake.get();
        frame->PanelSearch().SetEngines(std::move(fake));
        frame->PanelSearch().SetPauseWait(std::chrono::milliseconds(0));
    }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(frame, &press);
    }

    MessageRecorder boxes;
    CTracklensApp app;
    bool started = false;
    CMainFrame* frame = nullptr;
    test::FakeEngines* engines = nullptr;
};

class CloseDataSpy : public CloseDataSteps {
public:
    void ClearRecorderVersion() override { steps << "version"; }
    void PausePlayback() override { steps << "pause"; }
    void CloseVideo() override { steps << "close video"; }
    void ClearDayTables() override { steps << "day tables"; }
    void HideToolWindows() override { steps << "hide tool windows"; }
    void ClearSearchResults() override { steps << "search results"; }
    void HideListWindows() override { steps << "hide list windows"; }
    void ClearSensorSamples() override { steps << "sensor samples"; }
    void ClearSource() override { steps << "source"; }
    void SendDataClosed() override { steps << "data closed"; }
    QStringList steps;
};

TEST(CloseData, StepsInTheirOrder)
{
    CloseDataSpy spy;
    RunCloseData(spy);
    EXPECT_EQ(spy.steps, QStringList({"version", "pause", "close video", "day tables", "hide tool windows",
                                      "search results", "hide list windows", "sensor samples", "source",
                                      "data closed"}));
}

TEST(CloseData, TheFrameEmptiesItsSourceAndTellsThePanels)
{
    ShellFolders folders;
    StartedPlayer p;
    ASSERT_TRUE(p.started);
    std::vector<UserMessageRecord> sent;
    SetUserMessageHook([&](const UserMessageRecord& r) {
        if (r.message == msg::WM_USER_DATA_CHANGED)
            sent.push_back(r);
    });
    p.engines->kind = 2;
    p.frame->cardPath = "/media/card";
    p.frame->recorderVersion = "1.0";
    p.app.recordingPassword = 1234;
    p.frame->PaneTypePicker().show();
    p.frame->CloseData();
    SetUserMessageHook({});
    EXPECT_EQ(p.engines->kind, 0);
    EXPECT_TRUE(p.frame->cardPath.isEmpty());
    EXPECT_TRUE(p.frame->recorderVersion.isEmpty());
    EXPECT_EQ(p.app.recordingPassword, 0u);
    EXPECT_FALSE(p.frame->PaneTypePicker().isVisible());
    EXPECT_EQ(p.engines->calls.mid(0, 2), QStringList({"Pause", "CloseVideo"}));
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].target, &p.frame->PanelPane());
    EXPECT_EQ(sent[2].target, &p.frame->PanelSearch());
    for (const auto& r : sent)
        EXPECT_EQ(r.wParam, 0u);
}

TEST(Accelerators, InertWithoutDataAndPlayWithIt)
{
    ShellFolders folders;
    StartedPlayer p;
    ASSERT_TRUE(p.started);
    for (int key : {int(Qt::Key_Space), int(Qt::Key_P), int(Qt::Key_B), int(Qt::Key_Right), int(Qt::Key_Left)})
        p.Key(key);
    p.Key(Qt::Key_Right, Qt::AltModifier);
    EXPECT_TRUE(p.engines->calls.isEmpty()) << p.engines->calls.join(", ").toStdString();

    p.engines->kind = 2;
    p.Key(Qt::Key_Space);
    EXPECT_EQ(p.engines->mode, IPlayEngines::kForward);
    p.Key(Qt::Key_Space);
    EXPECT_EQ(p.engines->mode, IPlayEngines::kStopped);
    p.Key(Qt::Key_B);
    EXPECT_EQ(p.engines->mode, IPlayEngines::kBackward);
    p.Key(Qt::Key_Space);
    EXPECT_EQ(p.engines->mode, IPlayEngines::kStopped);
    p.engines->calls.clear();
    p.Key(Qt::Key_Right, Qt::AltModifier);
    p.Key(Qt::Key_Left, Qt::ControlModifier);
    p.Key(Qt::Key_Right, Qt::ShiftModifier);
    p.Key(Qt::Key_Right);
    EXPECT_EQ(p.engines->calls,
              QStringList({"StepSeconds 5", "StepSeconds -30", "StepSeconds 60", "NextVideo"}));
}

TEST(Accelerators, WorkWhereverTheFocusIs)
{
    ShellFolders folders;
    StartedPlayer p;
    p.engines->kind = 2;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(&p.frame->PanelSearch().Button(CPanelSearch::kPause), &press);
    EXPECT_EQ(p.engines->mode, IPlayEngines::kForward);
    // Keys of another window are not the frame's.
    QWidget other;
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(&other, &again);
    EXPECT_EQ(p.engines->mode, IPlayEngines::kForward);
}

TEST(Accelerators, Table)
{
    EXPECT_EQ(AcceleratorCommand(Qt::Key_Space, Qt::NoModifier), ID_ACCEL_PLAY_PAUSE);
    EXPECT_EQ(AcceleratorCommand(Qt::Key_B, Qt::AltModifier), ID_ACCEL_BRIGHTNESS_UP);
    EXPECT_EQ(AcceleratorCommand(Qt::Key_X, Qt::AltModifier), ID_ACCEL_CONTRAST_DOWN);
    EXPECT_EQ(AcceleratorCommand(Qt::Key_Return, Qt::AltModifier), ID_ACCEL_ZOOM_FRAME);
    EXPECT_EQ(AcceleratorCommand(Qt::Key_Left, Qt::ShiftModifier), ID_ACCEL_JUMP_SHIFT_LEFT);
    EXPECT_EQ(AcceleratorCommand(Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier), 0);
    EXPECT_EQ(AcceleratorCommand(Qt::Key_M, Qt::NoModifier), 0);
}

TEST(Accelerators, AltEnterSwapsMaximiseAndRestore)
{
    ShellFolders folders;
    StartedPlayer p;
    auto* strip = qobject_cast<CPanelToolMenu*>(p.frame->ToolWindows().toolMenu.data());
    ASSERT_NE(strip, nullptr);
    CHXButton* maximize = strip->Button(CPanelToolMenu::kMaximize);
    CHXButton* restore = strip->Button(CPanelToolMenu::kRestore);
    const QRect normal = p.frame->geometry();
    for (bool maximised : {true, false}) {
        p.Key(Qt::Key_Return, Qt::AltModifier);
        EXPECT_EQ(p.frame->isMaximized(), maximised);
        EXPECT_EQ(maximize->isVisibleTo(strip), !maximised);
        EXPECT_EQ(restore->isVisibleTo(strip), maximised);
    }
    EXPECT_EQ(p.frame->geometry(), normal);
}

TEST(StartUp, FirstStartPlacesAndWritesDefaultsSecondStartKeepsThePlace)
{
    ShellFolders folders;
    QString file;
    {
        StartedPlayer p;
        ASSERT_TRUE(p.started);
        // The default layout of the 1920 x 1040 work area: room for the two
        // lists on the right and the map and sensor graph windows below.
        EXPECT_EQ(p.frame->geometry(), QRect(0, 0, 1320, 565));
        file = p.app.Settings().settingsFile;
        auto stored = [&](const char16_t* key) {
            ProfileRect r{};
            EXPECT_TRUE(GetPrivateProfileStruct(u"GUI", key, &r, sizeof r, file));
            return r;
        };
        EXPECT_EQ(stored(u"DEFAULTAPPRECT"), (ProfileRect{0, 0, 1320, 565}));
        EXPECT_EQ(stored(u"DEFAULTGSENSORRECT"), (ProfileRect{0, 565, 961, 1040}));
        EXPECT_EQ(stored(u"DEFAULTMAPRECT"), (ProfileRect{961, 565, 1920, 1040}));
        EXPECT_EQ(stored(u"GSENSORRECT"), (ProfileRect{0, 565, 961, 1040}));
        EXPECT_EQ(stored(u"MAPRECT"), (ProfileRect{961, 565, 1920, 1040}));
        EXPECT_EQ(GetPrivateProfileInt(u"GUI", u"DEFAULTMAPVISIBLE", 0, file), 1);
        // The tool windows open there, beside each other and below the frame.
        p.frame->OnCommand(ID_VIEW_INFORMATION);
        EXPECT_EQ(p.frame->ToolWindows().gsensor->frameGeometry(), QRect(0, 565, 961, 475));
        p.frame->setGeometry(100, 120, 900, 700);
        p.frame->close();
    }
    WritePrivateProfileString(u"GUI", u"DEFAULTAPPRECT", QStringLiteral("gone"), file);
    {
        StartedPlayer p;
        ASSERT_TRUE(p.started);
        EXPECT_EQ(p.frame->geometry(), QRect(100, 120, 900, 700));
        EXPECT_EQ(GetPrivateProfileString(u"GUI", u"DEFAULTAPPRECT", {}, file), "gone");
    }
}

// The live settings file holds the upload and mail passwords: it and the
// folders of ours it lies in are the user's alone after a first start, and
// again at the next start when they were found open to others.
TEST(StartUp, TheSettingsFileAndItsFoldersArePrivate)
{
    ShellFolders folders;
    const QString config = folders.dir.file("config");
    QString file;
    {
        StartedPlayer p;
        ASSERT_TRUE(p.started);
        file = p.app.Settings().settingsFile;
    }
    ASSERT_TRUE(QFileInfo(file).isFile());
    // Our folders between the configuration folder and the file.
    QStringList ours;
    for (QString at = QFileInfo(file).absolutePath(); at.startsWith(config + u'/'); at = QFileInfo(at).absolutePath())
        ours << at;
    ASSERT_FALSE(ours.isEmpty());
    const auto mode = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    const auto expectPrivate = [&] {
        EXPECT_EQ(mode(file), 0600);
        for (const QString& folder : ours)
            EXPECT_EQ(mode(folder), 0700) << folder.toStdString();
    };
    {
        SCOPED_TRACE("after a first start");
        expectPrivate();
    }
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
    for (const QString& folder : ours)
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    {
        StartedPlayer p;
        ASSERT_TRUE(p.started);
        SCOPED_TRACE("after a chmod 0644");
        expectPrivate();
    }
}

TEST(StartUp, WithoutTheSkinPackStillStarts)
{
    test::TempDir empty;
    ShellFolders folders(empty.path());
    StartedPlayer p;
    ASSERT_TRUE(p.started);
    ASSERT_NE(p.frame, nullptr);
    EXPECT_TRUE(p.frame->isVisible());
    // One box names the missing files; no control adds its own.
    ASSERT_EQ(p.boxes.shown.size(), 1u);
    EXPECT_TRUE(p.boxes.shown.front().text.endsWith(" : Tracklens.dsc, Tracklens.chk"));
    EXPECT_EQ(g_pMainFrame, p.frame);
    // The tool strip still minimises, maximises and closes the frame.
    auto* strip = qobject_cast<CPanelToolMenu*>(p.frame->ToolWindows().toolMenu.data());
    ASSERT_NE(strip, nullptr);
    for (int id : {CPanelToolMenu::kMinimize, CPanelToolMenu::kMaximize, CPanelToolMenu::kExit}) {
        CHXButton* button = strip->Button(id);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->parentWidget(), strip) << id;
        EXPECT_TRUE(button->isVisibleTo(strip)) << id;
        EXPECT_FALSE(button->text().isEmpty()) << id;
    }
    strip->Button(CPanelToolMenu::kExit)->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(p.frame->isVisible());
}

TEST(StartUp, ViewerPasswordNotConfirmedEndsStartUp)
{
    ShellFolders folders;
    {
        CViewerSettings s;
        ASSERT_TRUE(s.SaveViewerPassword(4321));
    }
    CTracklensApp app;
    app.screenAreas = [] { return std::pair{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080)}; };
    int asked = 0;
    app.viewerPasswordPrompt = [&] {
        ++asked;
        return false;
    };
    EXPECT_FALSE(app.InitInstance({QStringLiteral("/tmp/some_20170101_120000.mdt")}));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(app.StartupRecording().isEmpty());
}

TEST(StartUp, CommandLineRecordingIsOpenedThroughTheRecordingList)
{
    ShellFolders folders;
    const QString rec = folders.dir.write("card/0000000001_20170101_120000_001.mdt", "x");
    StartedPlayer p({QStringLiteral("/debug"), rec});
    ASSERT_TRUE(p.started);
    EXPECT_EQ(p.app.DebugMode, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(p.engines->requested, rec);
    EXPECT_EQ(p.engines->kind, 2);
    EXPECT_EQ(p.frame->PanelSearch().DataState(), 2);
}

// Times the settings file was replaced in its folder since the watch began.
class SettingsWrites {
public:
    explicit SettingsWrites(const QString& file)
        : m_name(QFileInfo(file).fileName()), m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            inotify_add_watch(m_fd, QFile::encodeName(QFileInfo(file).absolutePath()).constData(), IN_MOVED_TO);
    }
    ~SettingsWrites()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool Watching() const { return m_fd >= 0; }
    int Count()
    {
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                return m_count;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                if (e->len > 0 && QString::fromUtf8(e->name) == m_name)
                    ++m_count;
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
        }
    }

private:
    QString m_name;
    int m_fd;
    int m_count = 0;
};

// A first start with a recording on the command line: the settings file is
// written once, and the recording opened (and its first frame decoded) once.
TEST(StartUp, AFirstStartWritesTheSettingsOnceAndOpensTheRecordingOnce)
{
    ShellFolders folders;
    const QString rec = folders.dir.write("card/0000000001_20170101_120000_001.mdt", "x");
    const QString file = CViewerSettings().settingsFile;  // makes the settings folder
    ASSERT_FALSE(QFileInfo::exists(file));
    SettingsWrites writes(file);
    ASSERT_TRUE(writes.Watching());
    StartedPlayer p({rec});
    ASSERT_TRUE(p.started);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(p.frame->PanelSearch().DataState(), 2);
    EXPECT_EQ(p.engines->calls.count(QStringLiteral("GotoVideo")), 1);
    EXPECT_EQ(writes.Count(), 1);
    // The file holds what the windows stored.
    ProfileRect r{};
    EXPECT_TRUE(GetPrivateProfileStruct(u"GUI", u"DEFAULTAPPRECT", &r, sizeof r, file));
    EXPECT_EQ(GetPrivateProfileString(u"GUI", u"ZOOM8", {}, file), "1,0,0,0,0,0,0,0,0,0,0,0");
    EXPECT_EQ(GetPrivateProfileInt(u"GUI", u"AUDIOCH", -1, file), 0);
    // A later change is written at once.
    ASSERT_TRUE(p.app.Settings().SaveViewMode(p.app.Settings().viewMode == 1 ? 2 : 1));
    EXPECT_EQ(writes.Count(), 2);
}

TEST(OpenListedFile, AFailedOpenClosesTheData)
{
    ShellFolders folders;
    StartedPlayer p;
    p.engines->kind = 2;
    p.engines->gotoResult = 0;
    p.frame->OpenListedFile(QStringLiteral("/nowhere/a_20170101_120000.mdt"), 0);
    EXPECT_EQ(p.engines->kind, 0);
    EXPECT_EQ(p.engines->calls.mid(0, 3), QStringList({"Pause", "SetRequestedFile", "GotoVideo"}));
}

TEST(OpenListedFile, PrivacyMaskOfTheLastIniByName)
{
    ShellFolders folders;
    StartedPlayer p;
    const QString rec = folders.dir.write("set/0000000012_20170101_120000_001.mdt", "x");
    MosaicRegions a{}, b{};
    a.rows[0] = 1;
    b.rows[0] = 2;
    ASSERT_TRUE(WritePrivateProfileStruct(u"GUI", u"MOSAIC", &b, sizeof b,
                                          folders.dir.file("set/0000000012_20170101_120000_001_b.ini")));
    ASSERT_TRUE(WritePrivateProfileStruct(u"GUI", u"MOSAIC", &a, sizeof a,
                                          folders.dir.file("set/0000000012_20170101_120000_001_a.ini")));
    p.app.Settings().mosaic.rows[0] = 7;  // the viewer's own mask
    const PaneHost& host = *p.frame;
    EXPECT_FALSE(host.BackupMaskLoaded());
    p.frame->OpenListedFile(rec, 0);
    EXPECT_EQ(p.frame->maskFound, 1);
    EXPECT_EQ(p.app.Settings().backupMosaic.rows[0], 2u);
    EXPECT_EQ(p.app.Settings().mosaic.rows[0], 7u);
    EXPECT_TRUE(host.BackupMaskLoaded());
    // A mask given by the sender is kept.
    p.app.Settings().backupMosaic.rows[0] = 9;
    p.frame->OpenListedFile(rec, 1);
    EXPECT_EQ(p.app.Settings().backupMosaic.rows[0], 9u);
    EXPECT_TRUE(host.BackupMaskLoaded());
    // Closing the data puts the set's mask out of force and forgets it.
    p.frame->CloseData();
    EXPECT_FALSE(host.BackupMaskLoaded());
    EXPECT_EQ(p.app.Settings().backupMosaic.rows[0], 0u);
    EXPECT_EQ(p.app.Settings().mosaic.rows[0], 7u);
}

// A sound server's master line: level 0..1000, mute; records writes.
class FakeVolume final : public VolumeBackend {
public:
    bool Available() const override { return true; }
    long Minimum() const override { return 0; }
    long Maximum() const override { return 1000; }
    long StepCount() const override { return 1001; }
    bool Read(long& v) override
    {
        v = *level;
        return true;
    }
    bool Write(long v) override
    {
        *level = v;
        return true;
    }
    bool ReadMute(bool& m) override
    {
        m = *muted;
        return true;
    }
    bool WriteMute(bool m) override
    {
        *muted = m;
        return true;
    }
    std::shared_ptr<long> level = std::make_shared<long>(300);
    std::shared_ptr<bool> muted = std::make_shared<bool>(true);
};

TEST(Frame, VolumeBarAndSoundBoxFollowTheMasterLine)
{
    ShellFolders folders;
    auto level = std::make_shared<long>(300);
    auto muted = std::make_shared<bool>(true);
    CTracklensApp app;
    app.screenAreas = [] { return std::pair{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080)}; };
    app.volumeBackend = [&] {
        auto v = std::make_unique<FakeVolume>();
        v->level = level;
        v->muted = muted;
        return v;
    };
    ASSERT_TRUE(app.InitInstance({}));
    CPanelSearch& panel = app.MainFrame()->PanelSearch();
    EXPECT_EQ(panel.VolumeBar().GetPos(), 30);
    EXPECT_FALSE(panel.SoundCheckBox().GetCheck());
    SendUserMessage(&panel, msg::WM_USER_CHECKBOX_CHANGED, 0, 1);
    EXPECT_FALSE(*muted);
    SendUserMessage(&panel, msg::WM_USER_SLIDEBAR_UP, 0, 80);
    EXPECT_EQ(*level, 800);

    // Without a master line the bar is disabled and the box shows off.
    ShellFolders again;
    StartedPlayer p;
    EXPECT_FALSE(p.frame->PanelSearch().VolumeBar().IsEnabled());
    EXPECT_FALSE(p.frame->PanelSearch().SoundCheckBox().GetCheck());
}

TEST(Frame, MinimumSizeAndPanelLayout)
{
    ShellFolders folders;
    StartedPlayer p;
    EXPECT_EQ(p.frame->minimumSize(), QSize(750, 480));
    p.frame->resize(1000, 700);
    EXPECT_EQ(p.frame->PanelSearch().geometry(), QRect(0, 600, 1000, 100));
    EXPECT_EQ(p.frame->PanelPane().geometry(), QRect(0, 76, 1000, 524));
}

TEST(Frame, InterlockedInfoWindowFollowsTheBottomEdge)
{
    ShellFolders folders;
    StartedPlayer p;
    p.app.Settings().layoutInterlock = 1;
    QWidget gsensor(nullptr, Qt::Tool);
    p.frame->ToolWindows().gsensor = &gsensor;
    p.frame->setGeometry(100, 100, 900, 600);
    gsensor.setGeometry(100, 650, 500, 300);  // bottom 950, below the frame's bottom - 30
    gsensor.show();
    const int gsensorBottom = gsensor.frameGeometry().bottom();
    p.frame->resize(900, 500);
    const int frameBottom = p.frame->frameGeometry().bottom() + 1;
    EXPECT_EQ(gsensor.frameGeometry().top(), frameBottom);
    EXPECT_EQ(gsensor.frameGeometry().bottom(), gsensorBottom);  // the bottom edge stays
}

TEST(Frame, InterlockedSensorWindowPlacesTheFrameAboveAndTheMapBeside)
{
    ShellFolders folders;
    StartedPlayer p;
    p.app.Settings().layoutInterlock = 1;
    QWidget map(nullptr, Qt::Tool);
    p.frame->ToolWindows().map = &map;
    map.setGeometry(1200, 100, 400, 300);
    map.show();
    const int mapRight = map.frameGeometry().right();  // kept when it moves
    QWidget* sensor = p.frame->ToolWindows().gsensor;
    sensor->setGeometry(0, 600, 500, 440);
    sensor->show();
    sensor->resize(600, 440);  // the user widens it
    const QRect s = sensor->frameGeometry();
    EXPECT_EQ(p.frame->frameGeometry(), QRect(0, 0, 1320, s.top()));
    EXPECT_EQ(p.app.Settings().appRect, (ProfileRect{0, 0, 1320, s.top()}));
    EXPECT_EQ(map.frameGeometry(), QRect(QPoint(s.right() + 1, s.top()), QPoint(mapRight, s.bottom())));
    // In place: a second resize of the same size moves nothing more.
    sensor->resize(600, 440);
    EXPECT_EQ(s, sensor->frameGeometry());
    p.frame->ToolWindows().map = nullptr;
}

TEST(Frame, CameraSwapExchangesPanesAndWritesPositions)
{
    ShellFolders folders;
    StartedPlayer p;
    auto& bySlot = p.frame->PanelPane().PanesByPosition();
    CPaneVideo* two = p.frame->PanelPane().Pane(2);
    CPaneVideo* three = p.frame->PanelPane().Pane(3);
    SendUserMessage(p.frame, msg::WM_USER_CAMERA_POSITION, 203, 0);
    EXPECT_EQ(bySlot[2], three);
    EXPECT_EQ(bySlot[3], two);
    EXPECT_EQ(GetPrivateProfileInt(u"GUI", u"POSCHANNEL2", -1, p.app.Settings().settingsFile), 3);
}

TEST(PaneTypePicker, ClicksPostTheCellOrNoChoice)
{
    UserMessageRecorder target;
    CDlgPaneType picker;
    QImage picture(90, 60, QImage::Format_RGB32);
    picture.fill(Qt::white);
    picker.SetPicture(picture);
    picker.SetTarget(&target);
    auto click = [&](QPoint p, Qt::MouseButton b) {
        picker.show();
        QMouseEvent e(QEvent::MouseButtonPress, p, picker.mapToGlobal(p), b, b, Qt::NoModifier);
        QApplication::sendEvent(&picker, &e);
        QCoreApplication::processEvents();
    };
    click({1, 1}, Qt::LeftButton);  // the border: nothing
    EXPECT_TRUE(target.received.empty());
    EXPECT_FALSE(picker.isVisible());
    click({2 + 89, 2 + 59}, Qt::LeftButton);
    ASSERT_EQ(target.received.size(), 1u);
    EXPECT_EQ(target.received[0].wParam, 8u);
    click({2 + 31, 2 + 0}, Qt::LeftButton);
    EXPECT_EQ(target.received.back().wParam, 1u);
    click({40, 40}, Qt::RightButton);
    EXPECT_EQ(target.received.back().wParam, CDlgPaneType::kNoChoice);
    EXPECT_FALSE(picker.isVisible());
}

TEST(Progress, ShowCentresResetsAndStops)
{
    CProgressService progress;
    ASSERT_TRUE(progress.Running());
    SendUserMessage(progress.Dialog(), msg::WM_USER_PROGRESS_POS, 40, 0);
    EXPECT_EQ(progress.Dialog()->Position(), 40);
    progress.ShowProgress(QStringLiteral("Loading"), QRect(100, 100, 1000, 600));
    EXPECT_TRUE(progress.Dialog()->isVisible());
    EXPECT_EQ(progress.Dialog()->Position(), 0);
    EXPECT_EQ(progress.Dialog()->windowTitle(), "Loading");
    EXPECT_EQ(CentredOn(QRect(100, 100, 1000, 600), QSize(300, 61)), QPoint(450, 369));
    SendUserMessage(progress.Dialog(), msg::WM_USER_PROGRESS_POS, 250, 0);
    EXPECT_EQ(progress.Dialog()->Position(), 100);
    progress.HideProgress();
    progress.HideProgress();
    EXPECT_FALSE(progress.Dialog()->isVisible());
    progress.Stop();
    progress.Stop();
    EXPECT_FALSE(progress.Running());
    progress.ShowProgress(QStringLiteral("x"), QRect());  // after Stop: nothing
}

// The calendar search window in the frame: opening a folder shows it, a
// search plays the recording holding the chosen minute, closing right after
// opening closes the data.
TEST(CalendarSearchInTheFrame, OpenFolderSearchAndClose)
{
    ShellFolders folders;
    StartedPlayer p;
    ASSERT_NE(p.frame, nullptr);
    RttFileHeader fh{};
    fh.magic = kRttFileMagic;
    RttDataHeader dh{};
    dh.magic = kRttDataMagic;
    dh.cameraRows = 1;
    QByteArray rtt(reinterpret_cast<const char*>(&fh), sizeof fh);
    rtt.append(reinterpret_cast<const char*>(&dh), sizeof dh);
    for (int m = 0; m < 60; ++m)
        rtt.append(char(m >= 5 && m <= 9 ? 0x01 : 0));
    const std::uint64_t start = std::uint64_t(SystemTimeToTime(MakeSystemTime(2016, 3, 3, 10, 5, 0)));
    const RttSpan span{42, start, start + 299};
    rtt.append(reinterpret_cast<const char*>(&span), sizeof span);
    folders.dir.write("card/media/20160303/20160303_10.rtt", rtt);
    const QString rec = folders.dir.write("card/media/20160303/10/0000000042_20160303_100500_001.mdt", "x");
    const QString root = folders.dir.file("card") + QLatin1Char('/');
    folders.dir.write("card/config/setting.ini", "[DEVICE]\r\nCH0_TITLE=Dock\r\n[EVENT]\r\nALARMIN2_TITLE=Tailgate\r\n");

    PostUserMessageData(p.frame, msg::WM_USER_OPEN_FOLDER, root);
    QCoreApplication::processEvents();
    auto* calendar = qobject_cast<CDlgCalendar*>(p.frame->ToolWindows().calendar.data());
    ASSERT_NE(calendar, nullptr);
    EXPECT_TRUE(calendar->isVisible());
    // The folder's titles, uncut, in the panes and the info bar.
    EXPECT_EQ(static_cast<PaneHost*>(p.frame)->CameraTitle(0), QStringLiteral("Dock"));
    EXPECT_EQ(p.frame->PanelSearch().InfoBar().Settings().alarmNames[2], QStringLiteral("Tailgate"));
    EXPECT_EQ(calendar->RecordedDays(), std::vector<int>{20160303});
    calendar->Calendar().SetSelectedDay(3);
    calendar->OnCalendarDay(2016, 3, 3);
    calendar->Table().OnRecBarHour(10);
    calendar->Table().OnRecBarMinute(7);
    SendUserMessage(p.frame, msg::WM_USER_TIMEBAR_DBLCLK);
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_EQ(p.engines->requested, rec);
    EXPECT_EQ(p.engines->kind, 2);
    EXPECT_FALSE(p.engines->calls.filter(QStringLiteral("GotoVideo")).isEmpty());

    PostUserMessageData(p.frame, msg::WM_USER_OPEN_FOLDER, root);
    QCoreApplication::processEvents();
    EXPECT_TRUE(calendar->isVisible());
    calendar->reject();
    QCoreApplication::processEvents();
    EXPECT_EQ(p.engines->kind, 0);  // the data is closed
    p.frame->OnCommand(ID_CALENDAR);
    EXPECT_TRUE(calendar->isVisible());
}

// A generated day of driving logs (2024-03-15) on the card in folders.
void WriteDrivingCard(ShellFolders& folders)
{
    samplecard::DrivingDayOptions o;
    o.folder = folders.dir.file("card/driving");
    ASSERT_TRUE(samplecard::WriteDrivingDay(o).ok);
}

// The frame's driving analysis opened on that card.
void OpenAnalysis(StartedPlayer& p, ShellFolders& folders)
{
    p.frame->cardRoot = folders.dir.file("card");
    p.frame->OnCommand(ID_DRIVING_ANALYSIS);
    ASSERT_TRUE(p.frame->Analysis().Window().isVisible());
}

// The generated day chosen and loaded in the analysis window.
void LoadDrivingDay(CFrameAnalysis& analysis)
{
    analysis.Window().List().OnCalendarDay(2024, 3, 15);
    analysis.Window().List().OnLoad();
    ASSERT_EQ(analysis.Database().analyzed, 1);
}

// The driving analysis from the frame: command 180 lists the opened card's
// driving logs in the analysis window, a day's LOAD runs through the frame's
// load message, and the window's buttons come back as the frame's commands.
TEST(AnalysisInTheFrame, ThreadedCommandShowsTheWindowAndLoadsADay)
{
    ShellFolders folders;
    StartedPlayer p;
    ASSERT_NE(p.frame, nullptr);
    ASSERT_NO_FATAL_FAILURE(WriteDrivingCard(folders));
    CFrameAnalysis& analysis = p.frame->Analysis();
    CDlgManual& window = analysis.Window();

    // Nothing opened: the command does nothing.
    p.frame->OnCommand(ID_DRIVING_ANALYSIS);
    EXPECT_FALSE(window.isVisible());

    ASSERT_NO_FATAL_FAILURE(OpenAnalysis(p, folders));
    EXPECT_EQ(window.List().Model().rowCount(), 24);
    window.List().OnCalendarDay(2024, 3, 15);
    window.List().OnLoad();
    EXPECT_EQ(analysis.Database().analyzed, 1);
    EXPECT_EQ(analysis.Database().result.recordCount, 86350);

    // The print button reaches the frame (posted) and then the hook.
    int prints = 0;
    analysis.showDailyReport = [&] { ++prints; };
    window.Panel().Menu().OnPrint();
    QCoreApplication::processEvents();
    EXPECT_EQ(prints, 1);

    window.close();
    EXPECT_EQ(analysis.Database().analyzed, 0);
    EXPECT_FALSE(window.isVisible());
}

// The reports from the frame: the print button shows the daily report of the
// loaded day, a new choice of logs hides it; the zoom window's PRINT shows
// the zoom-graph report with its picture.
TEST(AnalysisInTheFrame, ThreadedPrintButtonsShowTheReports)
{
    ShellFolders folders;
    StartedPlayer p;
    ASSERT_NE(p.frame, nullptr);
    ASSERT_NO_FATAL_FAILURE(WriteDrivingCard(folders));
    CFrameAnalysis& analysis = p.frame->Analysis();
    CDlgManual& window = analysis.Window();
    CDlgPrintDaily& daily = analysis.DailyReport();
    ASSERT_NO_FATAL_FAILURE(OpenAnalysis(p, folders));

    // Nothing analysed: the print button does nothing.
    window.Panel().Menu().OnPrint();
    QCoreApplication::processEvents();
    EXPECT_FALSE(daily.isVisible());

    ASSERT_NO_FATAL_FAILURE(LoadDrivingDay(analysis));
    window.Panel().Menu().OnPrint();
    QCoreApplication::processEvents();
    ASSERT_TRUE(daily.isVisible());
    EXPECT_TRUE(daily.Filled());
    EXPECT_EQ(daily.Result().recordCount, 86350);
    EXPECT_FALSE(window.Panel().Menu().DailyReportForm().bitmap.isNull());
    // A new choice of days hides it; the page keeps its result.
    window.List().OnCalendarDay(2024, 3, 15);
    EXPECT_FALSE(daily.isVisible());
    EXPECT_EQ(daily.Result().recordCount, 86350);

    analysis.ShowZoomGraph();
    CDlgPrintZoom& zoomReport = analysis.ZoomReport();
    EXPECT_FALSE(zoomReport.isVisible());
    analysis.ZoomGraph().Graph().PrintButton()->click();
    ASSERT_TRUE(zoomReport.isVisible());
    EXPECT_FALSE(zoomReport.Capture().isNull());
}

// Paint events a window and its children receive.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* window)
    {
        window->installEventFilter(this);
        for (QWidget* child : window->findChildren<QWidget*>())
            child->installEventFilter(this);
    }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// SETUP in the analysis window of the running program: the dialogs edit the
// program's own settings and file, and after OK the day graph and the zoom
// window are drawn again with what was stored.
TEST(AnalysisInTheFrame, SetupStoresInTheProgramsSettingsAndRedrawsTheGraphs)
{
    ShellFolders folders;
    StartedPlayer p;
    ASSERT_NE(p.frame, nullptr);
    ASSERT_NO_FATAL_FAILURE(WriteDrivingCard(folders));
    CFrameAnalysis& analysis = p.frame->Analysis();
    CDlgManual& window = analysis.Window();
    ASSERT_NO_FATAL_FAILURE(OpenAnalysis(p, folders));
    ASSERT_NO_FATAL_FAILURE(LoadDrivingDay(analysis));
    analysis.ShowZoomGraph();
    ASSERT_TRUE(analysis.ZoomGraph().isVisible());
    QCoreApplication::processEvents();

    CViewerSettings& settings = p.app.Settings();
    const int scale = settings.edr.GRID_SPEED + 20;
    const QString typed = QString::number(settings.useMile == 1 ? KmhToShownMph(scale) : scale);
    const int stored = settings.useMile == 1 ? SetupMphToKmh(typed.toInt()) : scale;
    PaintCounter dayGraph(&window.Graph().SpeedGraph().Grid());
    PaintCounter zoom(&analysis.ZoomGraph());
    test::WhenModal([&](QDialog* menu) {
        test::WhenModal(
            [&](QDialog* chosen) {
                auto* display = qobject_cast<CDlgSetDisplay*>(chosen);
                ASSERT_NE(display, nullptr);
                display->EditOf(CDlgSetDisplay::kSpeedId)->setText(typed);
                display->findChild<QPushButton*>(QStringLiteral("1"))->click();
            },
            QStringLiteral("CDlgSetup"));
        static_cast<CDlgSetup*>(menu)->Button(CDlgSetup::kDisplayId)->click();
    });
    dayGraph.paints = zoom.paints = 0;
    window.List().OnSetup();
    EXPECT_EQ(settings.edr.GRID_SPEED, stored);
    ProfileFile file;
    ASSERT_TRUE(file.load(settings.settingsFile));
    EXPECT_EQ(ReadEDRSettings(file).GRID_SPEED, stored);
    QCoreApplication::processEvents();
    EXPECT_GT(dayGraph.paints, 0);
    EXPECT_GT(zoom.paints, 0);
}

// The analysis window's ZOOM and MAP: the zoom graph window opens around the
// second selected on the day graph and then follows the cursor; the map opens
// at that second with the analysis's route. The map's browser is a fake one.
TEST(AnalysisInTheFrame, ZoomAndMapOpenAtTheSelectedSecondAndFollowTheCursor)
{
    ShellFolders folders;
    StartedPlayer p;
    ASSERT_NE(p.frame, nullptr);
    ASSERT_NO_FATAL_FAILURE(WriteDrivingCard(folders));
    CFrameAnalysis& analysis = p.frame->Analysis();
    CDlgManual& window = analysis.Window();
    CDlgZoomGraph& zoom = analysis.ZoomGraph();
    CDlgMapInfo& map = analysis.Map();
    test::FakeBrowser* browser = nullptr;
    map.SetViewFactory([&browser](QWidget* parent) {
        return std::make_unique<CHXHtmlView>(
            AnalysisMapPageSetup(QStringLiteral("/opt/tracklens"), QString()), parent,
            [&browser](QWidget* w, const QUrl&, const QString&, MapBrowser::Callbacks cb) {
                auto fake = std::make_unique<test::FakeBrowser>(w, std::move(cb));
                browser = fake.get();
                return std::unique_ptr<MapBrowser>(std::move(fake));
            });
    });
    EXPECT_FALSE(zoom.isVisible());
    EXPECT_FALSE(map.isVisible());

    ASSERT_NO_FATAL_FAILURE(OpenAnalysis(p, folders));
    // Without a loaded day both open empty.
    window.Panel().Menu().OnZoom();
    QCoreApplication::processEvents();
    EXPECT_TRUE(zoom.isVisible());
    EXPECT_EQ(zoom.Graph().ReadoutRecord().validMark(), 0);
    zoom.close();

    window.List().OnCalendarDay(2024, 3, 15);
    window.List().OnLoad();
    QCoreApplication::processEvents();  // the route crosses to the map
    CEDADatabase& db = analysis.Database();
    ASSERT_EQ(db.analyzed, 1);

    // A second in the middle of the day on the day graph.
    CWndGraph& page = window.Graph();
    page.OnGraphCursor(page.SpeedGraph().Grid().width() / 2);
    const std::int64_t second = SystemTimeToTime(db.selectedTime);
    const DB_DRV_FrameInfo* record = db.FindRecordByTime(second);
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(zoom.isVisible());

    window.Panel().Menu().OnZoom();  // posted to the frame
    QCoreApplication::processEvents();
    ASSERT_TRUE(zoom.isVisible());
    EXPECT_EQ(zoom.Graph().ReadoutRecord().time(), record->time());
    // The zoomed stretch (drawn now) holds the selected second's minute.
    zoom.Graph().SpeedGraph().grab();
    const int minute = db.selectedTime.wMinute;
    const int first = zoom.Graph().SpeedGraph().FirstMinute();
    EXPECT_LE(first, minute);
    EXPECT_GT(first + zoom.Graph().SpeedGraph().ZoomMinutes(), minute);
    // Shown, it follows the day graph's cursor.
    page.StepCursorForward();
    EXPECT_EQ(zoom.Graph().ReadoutRecord().time(), record->time() + 1);

    window.Panel().Menu().OnMapWindow();
    QCoreApplication::processEvents();
    ASSERT_TRUE(map.isVisible());
    EXPECT_EQ(map.Strip()->record().time(), record->time() + 1);
    QCoreApplication::processEvents();  // the page view is made
    ASSERT_TRUE(map.mapCreated());
    ASSERT_NE(browser, nullptr);
    ASSERT_NE(map.view(), nullptr);
    // The analysis's route waits for the page.
    EXPECT_FALSE(map.view()->queue().empty());
    page.StepCursorBack();
    EXPECT_EQ(map.Strip()->record().time(), record->time());

    // Closing the analysis window leaves the result windows to their user.
    window.close();
    EXPECT_EQ(db.analyzed, 0);
}

// A language picked in the viewer settings reaches the analysis and its
// result windows at once, the open ones and the hidden map alike.
TEST(AnalysisInTheFrame, ALanguageChangeReachesTheAnalysisWindows)
{
    ShellFolders folders;
    StartedPlayer p;
    ASSERT_NE(p.frame, nullptr);
    ASSERT_NO_FATAL_FAILURE(WriteDrivingCard(folders));
    CFrameAnalysis& analysis = p.frame->Analysis();
    CDlgManual& window = analysis.Window();
    CDlgZoomGraph& zoom = analysis.ZoomGraph();
    ASSERT_NO_FATAL_FAILURE(OpenAnalysis(p, folders));
    ASSERT_NO_FATAL_FAILURE(LoadDrivingDay(analysis));
    window.Panel().Menu().OnPrint();
    QCoreApplication::processEvents();
    ASSERT_TRUE(analysis.DailyReport().isVisible());
    analysis.ShowZoomGraph();
    zoom.Graph().PrintButton()->click();
    ASSERT_TRUE(analysis.ZoomReport().isVisible());
    ASSERT_EQ(window.windowTitle(), QStringLiteral("Driving analysis"));

    test::WhenModal([](QDialog* d) {
        auto* dlg = qobject_cast<CDlgViewerSetting*>(d);
        ASSERT_NE(dlg, nullptr);
        QComboBox* languages = dlg->List(CDlgViewerSetting::kLanguage);
        languages->setCurrentIndex(1);
        emit languages->activated(1);
        dlg->CancelButton()->click();
    });
    SendUserMessage(p.frame, msg::WM_USER_VIEWER_SETTING);
    ASSERT_EQ(p.app.Settings().language, 1);

    const struct {
        const char* what;
        QString shown;
        const char* korean;
    } cases[] = {
        {"analysis title", window.windowTitle(), "운행 분석"},
        {"zoom button tip", window.Panel().Menu().Button(CPanelEDRMenu::kZoomId)->toolTip(), "확대 그래프"},
        {"SELECTALL", window.List().Button(CWndList::kSelectAllId)->text(), "모두 선택"},
        {"LOAD", window.List().Button(CWndList::kLoadId)->text(), "불러오기"},
        {"Sunday", window.List().Calendar().WeekdayNames().value(0), "일"},
        {"zoom title", zoom.windowTitle(), "확대 그래프"},
        {"zoom PRINT", zoom.Graph().PrintButton()->text(), "인쇄"},
        {"map title (hidden)", analysis.Map().windowTitle(), "지도"},
        {"daily report title", analysis.DailyReport().windowTitle(), "일일 보고서"},
        {"daily report print", analysis.DailyReport().PrintButton()->text(), "인쇄"},
        {"zoom report title", analysis.ZoomReport().windowTitle(), "확대 그래프"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.shown.toStdString(), std::string(c.korean)) << c.what;
    LoadLanguageFile(0, LangProgram::Player, QStringLiteral(TL_BIN_DIR));
}

// The result windows go beside the analysis window where the screen has
// room, and cover as little of it and of each other as they can.
TEST(AnalysisInTheFrame, ResultWindowsPlacedBesideTheAnalysisWindow)
{
    const QRect screen(0, 0, 1600, 1000);
    const QSize zoom(656, 490), map(646, 390);
    struct Case {
        const char* name;
        QRect anchor;
        QRect avoid;
        QSize size;
        QRect expected;
    };
    const Case cases[] = {
        // Room on the right: against its right side, at its top.
        {"right", QRect(0, 100, 900, 600), {}, zoom, QRect(QPoint(900, 100), zoom)},
        // Room on the left only.
        {"left", QRect(700, 100, 900, 600), {}, zoom, QRect(QPoint(44, 100), zoom)},
        // Room below only.
        {"below", QRect(0, 0, 1600, 500), {}, map, QRect(QPoint(0, 500), map)},
        // The second window keeps off the first.
        {"beside the other", QRect(0, 100, 900, 600), QRect(QPoint(900, 100), zoom), map,
         QRect(QPoint(954, 610), map)},
    };
    for (const Case& c : cases) {
        const std::vector<QRect> avoid = c.avoid.isNull() ? std::vector<QRect>{} : std::vector<QRect>{c.avoid};
        EXPECT_EQ(PlaceBeside(c.anchor, c.size, screen, avoid), c.expected) << c.name;
    }
    // No room anywhere (the analysis window centred on 1600 x 1000): within
    // the screen, covering less than any side-by-side spot against the
    // window's middle would, and the map off the zoom window.
    const QRect centred(240, 203, 1120, 595);
    const QRect z = PlaceBeside(centred, zoom, screen);
    const QRect m = PlaceBeside(centred, map, screen, {z});
    for (const QRect& r : {z, m}) {
        EXPECT_TRUE(screen.contains(r));
        const QRect covered = r.intersected(centred);
        EXPECT_LT(qint64(covered.width()) * covered.height(), qint64(r.width()) * r.height() / 2);
    }
    EXPECT_FALSE(z.intersects(m));
    // At the top left, the window's drive list column (its right 220
    // pixels) stays clear: the zoom window covers the graphs' foot instead.
    const QRect topLeft(0, 0, 1122, 592);
    const QRect list(902, 30, 220, 562);
    const QRect footing = PlaceBeside(topLeft, zoom, screen, {}, {list});
    EXPECT_FALSE(footing.intersects(list));
    EXPECT_TRUE(screen.contains(footing));
}

// Where there is no room beside, a window goes over the least weighted
// parts and never over a kept one (a status line, play controls) while any
// place keeps off them all.
TEST(WindowPlacement, KeptPartsStayClearWeightedPartsDecide)
{
    const QRect screen(0, 0, 1600, 1000);
    // The player as it first starts on this screen: its tool strip, panes
    // and play controls.
    const QRect frame(288, 200, 1024, 600);
    const ScreenPart strip{QRect(288, 200, 1024, 76), 2, false};
    const ScreenPart play{QRect(288, 700, 1024, 100), 1, true};
    // The analysis window at the screen's top right: button bar, drive
    // list, day graphs and status line.
    const QRect analysis(480, 0, 1120, 570);
    const ScreenPart bar{QRect(480, 0, 1120, 35), 1, true};
    const ScreenPart status{QRect(480, 552, 1120, 18), 1, true};
    const ScreenPart list{QRect(1380, 35, 220, 517), 9, false};
    struct Case {
        const char* name;
        QSize size;
        QRect anchor;
        std::vector<ScreenPart> parts;
        QRect expected;
    };
    const Case cases[] = {
        {"room on the right", {300, 200}, QRect(100, 100, 400, 300), {}, QRect(500, 100, 300, 200)},
        // Too big for any side of the player: a top corner, right first,
        // over the tool strip and the panes but above the play controls.
        {"over the player's panes", {1120, 570}, frame, {strip, play}, QRect(480, 0, 1120, 570)},
        // Too big to leave the analysis window: below its button bar, at the
        // screen's left over its day graphs' edge and the player's panes,
        // above its status line, off its drive list and the play controls.
        {"over the day graphs' edge",
         {654, 463},
         analysis,
         {bar, status, list, play, strip, {frame, 1, false}},
         QRect(0, 35, 654, 463)},
        // A kept part that no place avoids: covered as little as can be.
        {"no place keeps clear", {400, 400}, QRect(0, 0, 800, 1000), {{QRect(0, 0, 1600, 700), 1, true}},
         QRect(800, 600, 400, 400)},
    };
    for (const Case& c : cases) {
        const QRect placed = PlaceWindow(c.size, screen, c.anchor, c.parts);
        EXPECT_EQ(placed, c.expected) << c.name;
        EXPECT_TRUE(screen.contains(placed)) << c.name;
    }
}

// Windows that may be lower or narrower take the room there is: the event
// search and the analysis window below the player as a first start on a
// 1600 x 1000 screen places it (the recording list docked at its right).
TEST(WindowPlacement, WindowsMadeSmallerToFitTheRoom)
{
    const QRect screen(0, 0, 1600, 1000);
    const QRect frame(0, 0, 1000, 525);
    const std::vector<ScreenPart> parts{{QRect(20, 440, 190, 70), 1, true},  // play buttons
                                        {QRect(283, 477, 700, 20), 1, true}, // position slider
                                        {QRect(1000, 0, 300, 525), 1, false}};
    struct Case {
        const char* name;
        QSize size;
        QSize least;
        QRect expected;
    };
    const Case cases[] = {
        {"event search", {900, 560}, {900, 464}, QRect(0, 525, 900, 472)},
        {"analysis window", {1120, 570}, {1120, 440}, QRect(0, 525, 1120, 474)},
    };
    for (const Case& c : cases) {
        const QRect placed = PlaceWindowFitted(c.size, c.least, screen, frame, parts);
        EXPECT_EQ(placed, c.expected) << c.name;
    }
}

// The driving analysis, its zoom window and the event search window opened as
// a user opens them, on a 1600 x 1000 screen with the player where its first
// start puts it: the analysis window goes below the player, the zoom window
// beside both; none covers the player's play controls or the analysis
// window's button bar and status line.
TEST(WindowPlacement, ThreadedOpenedWindowsKeepOffPlayControlsAndStatusLine)
{
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 1600, 1000));
    ShellFolders folders;
    StartedPlayer p;
    ASSERT_NE(p.frame, nullptr);
    ASSERT_NO_FATAL_FAILURE(WriteDrivingCard(folders));
    p.frame->setGeometry(0, 0, 1000, 525);
    const QRect screen(0, 0, 1600, 1000);
    ASSERT_EQ(GlobalRect(p.frame->PanelSearch()), QRect(0, 425, 1000, 100));
    // The play panel's buttons, sliders and time line (its gauge bar shows
    // values, it is no control).
    const auto coversPlayControls = [&p](const QRect& r) {
        CPanelSearch& panel = p.frame->PanelSearch();
        for (QWidget* control : panel.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (control->isVisible() && control != &panel.InfoBar() && r.intersects(GlobalRect(*control)))
                return true;
        }
        return false;
    };

    CFrameAnalysis& analysis = p.frame->Analysis();
    CDlgManual& window = analysis.Window();
    ASSERT_NO_FATAL_FAILURE(OpenAnalysis(p, folders));
    EXPECT_TRUE(screen.contains(window.frameGeometry()));
    EXPECT_FALSE(coversPlayControls(window.frameGeometry()));
    // There is room below the player, a little lower than its own height.
    EXPECT_FALSE(window.frameGeometry().intersects(p.frame->frameGeometry()));

    ASSERT_NO_FATAL_FAILURE(LoadDrivingDay(analysis));
    window.Panel().Menu().OnZoom();  // posted to the frame
    QCoreApplication::processEvents();
    CDlgZoomGraph& zoom = analysis.ZoomGraph();
    ASSERT_TRUE(zoom.isVisible());
    const QRect z = zoom.frameGeometry();
    EXPECT_TRUE(screen.contains(z));
    EXPECT_FALSE(z.intersects(GlobalRect(window.Status())));
    EXPECT_FALSE(z.intersects(GlobalRect(window.Panel().Menu())));
    EXPECT_FALSE(coversPlayControls(z));
    EXPECT_FALSE(z.intersects(window.frameGeometry()));

    p.frame->OnCommand(cmd::ID_EVENT_SEARCH);
    QWidget* search = p.frame->ToolWindows().eventSearch;
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(search->isVisible());
    EXPECT_TRUE(screen.contains(search->frameGeometry()));
    EXPECT_FALSE(coversPlayControls(search->frameGeometry()));
    EXPECT_FALSE(search->frameGeometry().intersects(GlobalRect(window.Status())));
}

}  // namespace
}  // namespace tl
