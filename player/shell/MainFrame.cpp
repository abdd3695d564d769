#include "player/shell/MainFrame.h"

#include "common/LangText.h"
#include "common/MessageBox.h"
#include "common/Profile.h"
#include "common/UserMessage.h"
#include "common/VolumeMonitor.h"
#include "common/Volumes.h"
#include "player/control/HXImageList.h"
#include "player/control/InfobarText.h"
#include "player/control/WindowFrame.h"
#include "player/core/Log.h"
#include "player/core/TimeHelpers.h"
#include "player/core/PulseVolumeBackend.h"
#include "player/core/VolumeOutMaster.h"
#include "player/control/HXRegionGrid.h"
#include "player/core/gui/PanelPane.h"
#include "player/export/gui/DlgSaveAVI.h"
#include "player/export/gui/DlgSaveJPG.h"
#include "player/export/gui/DlgSetPrivacy.h"
#include "player/export/backup/DlgBackup.h"
#include "player/export/backup/DlgBackupView.h"
#include "player/export/meta/DlgExportMeta.h"
#include "player/export/print/DlgPrintPreview.h"
#include "player/export/print/DlgPrintTitle.h"
#include "player/export/upload/MailHandoff.h"
#include "player/shell/CalendarPlay.h"
#include "player/shell/DlgCalendar.h"
#include "player/shell/DlgPassword.h"
#include "player/shell/DlgPaneType.h"
#include "player/shell/DlgPlayOption.h"
#include "player/shell/DlgSDList.h"
#include "player/shell/FrameAnalysis.h"
#include "player/EDR/gui/DlgManual.h"
#include "player/shell/RecordingRows.h"
#include "player/shell/PanelToolMenu.h"
#include "player/shell/DlgSearchLog.h"
#include "player/shell/PlayerEngines.h"
#include "player/codec/PlaybackAudioOut.h"
#include "player/shell/TracklensApp.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWindow>

namespace tl {

namespace {

const QColor kStripBackground(60, 60, 70);
const QColor kStripText(210, 210, 220);
constexpr int kToolMenuHeight = 76;
constexpr int kPanelSearchHeight = 100;
// The event search window's least height: its criteria and a page of results.
constexpr int kLeastSearchHeight = 464;
constexpr int kMoveRows = 29;  // the top rows of the tool strip move the frame

// What the navigator's frame index borrows from the shell.
class FrameIndexShellOfFrame final : public FrameIndexShell {
public:
    FrameIndexShellOfFrame(CMainFrame& frame, CTracklensApp& app) : m_frame(frame), m_app(app) {}
    bool DisplayTimeInPcZone() const override { return m_app.Settings().displayTime == 1; }
    bool SmartCalibration() const override { return m_app.Settings().smartCalibration == 1; }
    int AudioChannel() const override { return m_app.Settings().audioChannel; }
    void ShowLoadingProgress(bool show, const QString& text) override { m_frame.ShowLoadingProgress(show, text); }
    // The records are read on a worker; the loading window shows only for a
    // load that takes longer than half a second, and its bar follows it.
    void RunLoad(const QString& caption, const std::function<void(const ProgressReport&)>& work) override
    {
        WaitFeedback feedback;
        feedback.show = [&] { m_frame.ShowLoadingProgress(true, caption); };
        feedback.progress = [&](int percent) {
            if (CDlgProgress* dialog = m_frame.Progress().Dialog())
                dialog->SetPosition(percent);
        };
        feedback.hide = [&] { m_frame.ShowLoadingProgress(false, QString()); };
        RunWhileWaiting(work, feedback);
    }
    void SetRecorderType(std::uint8_t type) override { m_frame.SetRecorderType(type); }
    bool AskRecordingPassword(std::uint32_t expected) override
    {
        if (m_frame.recordingPasswordPrompt)
            return m_frame.recordingPasswordPrompt(expected);
        return AskForCode(&m_frame, [expected](int code) { return std::uint32_t(code) == expected; });
    }
    std::uint32_t AcceptedPassword() const override { return m_app.recordingPassword; }
    void SetAcceptedPassword(std::uint32_t password) override { m_app.recordingPassword = password; }
    void SetVehicleDriverIds(const QString& vehicle, const QString& driver) override
    {
        m_frame.SetCurrentFiles(vehicle, driver);
    }
    QStringList ActiveRecordingList() const override { return m_frame.RecordingList().ActiveList(); }
    void FeedInfoViews(CInfoFrameIdx& index) override
    {
        const auto& parts = m_frame.ToolWindows().trackSinks;
        if (parts.empty())
            return;
        TrackViewSinks sinks;
        for (const auto& part : parts)
            part(sinks, index);
        tl::FeedInfoViews(index, sinks);
    }
    void ClearChannel0Picture() override
    {
        if (CPaneVideo* pane = m_frame.PanelPane().Pane(0))
            pane->ClearPicture();
    }

private:
    CMainFrame& m_frame;
    CTracklensApp& m_app;
};

bool IsMaximised(const QWidget* w)
{
    return w->isMaximized();
}

}  // namespace

int AcceleratorCommand(int key, Qt::KeyboardModifiers mods)
{
    const Qt::KeyboardModifiers m = mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    switch (key) {
    case Qt::Key_B:
        if (m == Qt::NoModifier)
            return ID_ACCEL_PLAY_BACKWARD;
        if (m == Qt::AltModifier)
            return ID_ACCEL_BRIGHTNESS_UP;
        break;
    case Qt::Key_P:
        if (m == Qt::NoModifier)
            return ID_ACCEL_PLAY;
        break;
    case Qt::Key_Right:
        if (m == Qt::NoModifier)
            return ID_ACCEL_STEP_FORWARD;
        if (m == Qt::ShiftModifier)
            return ID_ACCEL_JUMP_SHIFT_RIGHT;
        if (m == Qt::ControlModifier)
            return ID_ACCEL_JUMP_CTRL_RIGHT;
        if (m == Qt::AltModifier)
            return ID_ACCEL_JUMP_ALT_RIGHT;
        break;
    case Qt::Key_Left:
        if (m == Qt::NoModifier)
            return ID_ACCEL_STEP_BACKWARD;
        if (m == Qt::ShiftModifier)
            return ID_ACCEL_JUMP_SHIFT_LEFT;
        if (m == Qt::ControlModifier)
            return ID_ACCEL_JUMP_CTRL_LEFT;
        if (m == Qt::AltModifier)
            return ID_ACCEL_JUMP_ALT_LEFT;
        break;
    case Qt::Key_Space:
        if (m == Qt::NoModifier)
            return ID_ACCEL_PLAY_PAUSE;
        break;
    case Qt::Key_Escape:
        if (m == Qt::NoModifier)
            return ID_ACCEL_SCREEN_ESC;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m == Qt::AltModifier)
            return ID_ACCEL_ZOOM_FRAME;
        break;
    case Qt::Key_V:
        if (m == Qt::AltModifier)
            return ID_ACCEL_BRIGHTNESS_DOWN;
        break;
    case Qt::Key_C:
        if (m == Qt::AltModifier)
            return ID_ACCEL_CONTRAST_UP;
        break;
    case Qt::Key_X:
        if (m == Qt::AltModifier)
            return ID_ACCEL_CONTRAST_DOWN;
        break;
    default: break;
    }
    return 0;
}

// ---- CPanelMain ------------------------------------------------------------

CPanelMain::CPanelMain(CMainFrame& frame) : QWidget(&frame), m_frame(frame)
{
    setObjectName(QStringLiteral("MainPanel"));
    setAcceptDrops(true);
}

void CPanelMain::SetChildren(QWidget* toolMenu, QWidget* panes, QWidget* panelSearch)
{
    m_toolMenu = toolMenu;
    m_panes = panes;
    m_panelSearch = panelSearch;
    RecalcLayout();
}

void CPanelMain::SetToolMenu(QWidget* toolMenu)
{
    if (m_toolMenu && m_toolMenu != toolMenu)
        m_toolMenu->hide();
    m_toolMenu = toolMenu;
    if (toolMenu) {
        toolMenu->setParent(this);
        toolMenu->show();
    }
    RecalcLayout();
}

void CPanelMain::RecalcLayout()
{
    const QRect c = rect();
    if (m_toolMenu)
        m_toolMenu->setGeometry(c.x(), c.y(), c.width(), kToolMenuHeight);
    if (m_panelSearch)
        m_panelSearch->setGeometry(c.x(), c.y() + c.height() - kPanelSearchHeight, c.width(), kPanelSearchHeight);
    if (m_panes)
        m_panes->setGeometry(c.x(), c.y() + kToolMenuHeight, c.width(),
                             (c.height() - kPanelSearchHeight) - kToolMenuHeight);
}

void CPanelMain::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    RecalcLayout();
}

void CPanelMain::mousePressEvent(QMouseEvent* e)
{
    m_frame.PressAt(e->position().toPoint(), e->buttons(), e->modifiers());
    QWidget::mousePressEvent(e);
}

// ---- CToolStrip ------------------------------------------------------------

CToolStrip::CToolStrip(CMainFrame& frame) : QWidget(nullptr), m_frame(frame)
{
    setObjectName(QStringLiteral("PanelTool"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CToolStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), kStripBackground);
    p.setPen(kStripText);
    QFont f = font();
    f.setPixelSize(18);
    p.setFont(f);
    p.drawText(QRect(12, 0, width() - 24, kMoveRows + 10), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Tracklens"));
    // Minimise and close at the right end of the strip.
    p.drawText(QRect(width() - 60, 4, 24, 24), Qt::AlignCenter, QStringLiteral("\u2013"));
    p.drawText(QRect(width() - 32, 4, 24, 24), Qt::AlignCenter, QStringLiteral("\u00d7"));
    p.setPen(QColor(150, 150, 160));
    p.drawLine(0, height() - 1, width(), height() - 1);
}

void CToolStrip::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (e->button() == Qt::LeftButton && QRect(width() - 60, 4, 24, 24).contains(p)) {
        m_frame.showMinimized();
        return;
    }
    if (e->button() == Qt::LeftButton && QRect(width() - 32, 4, 24, 24).contains(p)) {
        m_frame.OnCommand(ID_CLOSE_DATA);
        m_frame.close();
        return;
    }
    m_frame.PressAt(mapTo(&m_frame, p), e->buttons(), e->modifiers());
    QWidget::mousePressEvent(e);
}

// ---- CMainFrame ------------------------------------------------------------

CMainFrame::CMainFrame(CTracklensApp& app, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_app(app), m_progress(this)
{
    setObjectName(QStringLiteral("CMainFrame"));
    setWindowTitle(QStringLiteral("Tracklens"));
    setMinimumSize(shell::kFrameMinWidth, shell::kFrameMinHeight);
    setFocusPolicy(Qt::StrongFocus);

    m_g711.SetVolume(app.Settings().audioGain);
    m_recordingList = std::make_unique<PlainRecordingList>(
        [this](const QString& path, int mask) { OpenListedFile(path, mask); });
    m_indexShell = std::make_unique<FrameIndexShellOfFrame>(*this, app);

    m_panelMain = new CPanelMain(*this);
    auto* strip = new CToolStrip(*this);
    strip->setParent(m_panelMain);
    m_tools.toolMenu = strip;
    m_panelSearch = new CPanelSearch(app.Skins(), *this, m_panelMain);
    m_panelSearch->setObjectName(QStringLiteral("PanelSearch"));
    // The play panel starts with the sound of channel 0.
    app.Settings().SaveAudioChannel();
    m_panelPane = new CPanelPane(app.Settings(), *this, app.paneIdleImage.bitmap, m_panelMain);
    m_panelPane->setObjectName(QStringLiteral("PanelPane"));
    m_panelMain->SetChildren(strip, m_panelPane, m_panelSearch);
    m_panelSearch->TimeLine().SetTimeFormat(app.Settings().timeFormat);
    RefreshInfoBarSettings();
    m_panelSearch->TimeLine().SetTextFont(app.Fonts().font(6));

    m_paneType = new CDlgPaneType(this);
    m_paneType->SetPicture(app.paneTypeImage.bitmap);
    m_paneType->SetTarget(this);
    m_paneType->hide();
    m_audioSet = new CDlgAudioSet(this);
    m_audioSet->hide();
    m_speedPicker = new CHXImageList(this);
    m_speedPicker->SetSource(app.speedPickerImage.bitmap, 8);
    m_speedPicker->SetTarget(m_panelSearch);
    m_speedPicker->hide();

    m_calendar = std::make_unique<CFrameCalendar>(*this, &app.Skins());
    m_tools.calendar = &m_calendar->Dialog();

    m_analysis = std::make_unique<CFrameAnalysis>(this, app.Settings(), &app.Skins());
    m_analysis->SetSettingsStore(&app.Settings());
    m_analysis->screenParts = [this](const QWidget* placed) { return ScreenParts(placed); };
    // The analysis window's commands are posted to the frame.
    connect(&m_analysis->Window(), &CDlgManual::frameCommand, this, [this](int id) { OnCommand(id); },
            Qt::QueuedConnection);

    setupVolume();
    m_panelSearch->SetEngines(
        std::make_unique<PlayerEngines>(*this, std::make_unique<CPlaybackAudioOut>(MakeSystemPcmSink(), m_g711)));

    // The accelerators work wherever the focus lies in the frame.
    QCoreApplication::instance()->installEventFilter(this);

    // The frame sees mouse moves over the panels for its edge cursors.
    for (QWidget* w : {static_cast<QWidget*>(m_panelMain), static_cast<QWidget*>(strip),
                       static_cast<QWidget*>(m_panelSearch)}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
}

CMainFrame::~CMainFrame()
{
    m_closing = true;
    // The engines borrow the G.711 tables and the panes: they go first.
    m_calendar.reset();
    m_analysis.reset();
    m_panelSearch->SetEngines(nullptr);
    m_progress.Stop();
    m_volume.reset();
}

void CMainFrame::setupVolume()
{
    std::unique_ptr<VolumeBackend> backend =
        m_app.volumeBackend ? m_app.volumeBackend() : MakeSystemVolumeBackend();
    if (!backend)
        backend = std::make_unique<NullVolumeBackend>();
    m_volume = std::make_unique<CVolumeOutMaster>(
        std::move(backend),
        [this](std::function<void()> task) { QTimer::singleShot(0, this, std::move(task)); });
    if (!m_volume->IsVolumeUsable()) {
        m_panelSearch->DisableVolume();
        return;
    }
    long muted = 0;
    m_volume->ReadMute(muted);
    if (muted)
        m_volume->SwitchLineOff();
    else
        m_volume->SwitchLineOn();
    m_volume->SetVolumeCallback(
        [](int percent, std::intptr_t) {
            if (g_pMainFrame && g_pTracklensApp && percent != g_pTracklensApp->lastMasterVolume) {
                g_pTracklensApp->lastMasterVolume = percent;
                g_pMainFrame->PanelSearch().ShowVolume(percent);
            }
        },
        0);
    m_volume->SetMuteCallback(
        [](int soundOn, std::intptr_t) {
            if (g_pMainFrame)
                g_pMainFrame->PanelSearch().ShowSoundOn(soundOn != 0);
        },
        0);
    m_panelSearch->ShowVolume(m_volume->GetVolumeLevel());
    m_panelSearch->ShowSoundOn(!muted);
}

IVolume* CMainFrame::Volume()
{
    return m_volume && m_volume->IsVolumeUsable() ? m_volume.get() : nullptr;
}

void CMainFrame::SetRecordingList(std::unique_ptr<IRecordingList> list)
{
    if (list)
        m_recordingList = std::move(list);
}

void CMainFrame::SetToolMenu(QWidget* toolMenu)
{
    // The layout picker's choice goes through the tool menu, which stores it.
    m_paneType->SetTarget(toolMenu ? static_cast<QObject*>(toolMenu) : this);
    m_tools.toolMenu = toolMenu;
    m_panelMain->SetToolMenu(toolMenu);
    if (toolMenu) {
        toolMenu->setMouseTracking(true);
        toolMenu->installEventFilter(this);
    }
}

bool CMainFrame::Loaded() const
{
    return m_panelSearch->Engines().SourceKind() != 0;
}

// ---- commands ---------------------------------------------------------------

void CMainFrame::OnCommand(int id)
{
    if (id >= ID_ACCEL_PLAY_BACKWARD && id <= ID_ACCEL_ZOOM_FRAME) {
        onAccelerator(id);
        return;
    }
    if (id >= ID_ACCEL_BRIGHTNESS_UP && id <= ID_ACCEL_CONTRAST_DOWN) {
        onAccelerator(id);
        return;
    }
    auto showAt = [this](QWidget* w, const ProfileRect& r) {
        HidePopups();
        if (!w)
            return;
        // The rectangle is the window's outer one, as it was stored.
        PlaceWindowFrame(w, r);
        w->show();
        w->activateWindow();
    };
    switch (id) {
    case ID_CLOSE_DATA: CloseData(); break;
    case ID_CALENDAR: m_calendar->Show(); break;
    case ID_DRIVING_ANALYSIS:
        HidePopups();
        m_analysis->Open(cardRoot);
        break;
    case edacmd::ID_EDA_MAPWINDOW:
    case edacmd::ID_EDA_ZOOM:
    case edacmd::ID_EDA_PRINT: m_analysis->OnCommand(id); break;
    case ID_MAP_WINDOW: showAt(m_tools.map, m_app.Settings().mapRect); break;
    case ID_VIEW_INFORMATION: showAt(m_tools.gsensor, m_app.Settings().gsensorRect); break;
    case cmd::ID_SAVE_META: runExportMeta(); break;
    case cmd::ID_SEARCH_LOG: {
        BeforeDialog(true, true);
        CDlgSearchLog dlg(this);
        dlg.exec();
        break;
    }
    case cmd::ID_EVENT_SEARCH:
        BeforeDialog(true, true);
        if (QWidget* w = m_tools.eventSearch) {
            // Beside the frame the first time, off its play controls; lower
            // where the screen has no room, with still a page of results.
            if (!m_searchPlaced && !w->isVisible()) {
                MoveWindowBeside(*w, frameGeometry(), ScreenParts(w), nullptr,
                                 QSize(w->width(), std::min(w->height(), kLeastSearchHeight)));
                m_searchPlaced = true;
            }
            w->show();
            w->raise();
            w->activateWindow();
        }
        break;
    case cmd::ID_SAVE_AVI: runSaveAvi(); break;
    case cmd::ID_SAVE_JPG: runSaveJpg(); break;
    case cmd::ID_PRIVACY_SET: runSetPrivacy(); break;
    case cmd::ID_BACKUP: runBackup(); break;
    case cmd::ID_BACKUP_VIEW: runBackupView(); break;
    case cmd::ID_FILE_PRINT: runPrint(); break;
    default: break;
    }
}

std::intptr_t CMainFrame::OnMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                                    const QString& text)
{
    switch (message) {
    case msg::WM_USER_SET_LAYOUT:
        if (wParam < 9) {
            m_panelPane->SetLayout(shell::LayoutTypeOfCell(int(wParam)), 0);
            m_panelSearch->Engines().FollowCamera();
        }
        return 0;
    case msg::WM_USER_OPEN_LISTED_FILE: OpenListedFile(text, int(lParam)); return 0;
    case msg::WM_USER_PLAY_OPTION: runPlayOption(); return 0;
    case msg::WM_USER_CAMERA_POSITION: swapCameras(wParam); return 0;
    case msg::WM_USER_OPEN_FILE: OnOpenFile(); return 0;
    case msg::WM_USER_OPEN_FOLDER:
        m_calendar->OpenFolder(text);
        return 0;
    case msg::WM_USER_TIMEBAR_DBLCLK:
        if (m_calendar)
            m_calendar->Dialog().OnSearch();
        return 0;
    case msg::WM_USER_VIEWER_SETTING: OnViewerSetting(); return 0;
    case msg::WM_USER_CONFIGURATOR: OnConfigurator(); return 0;
    case msg::WM_USER_SHELL_CHANGE: OnShellChange(int(lParam), text); return 0;
    case msg::WM_USER_EDA_LOAD: m_analysis->Load(); return 0;
    default: return 0;
    }
}

bool CMainFrame::event(QEvent* e)
{
    if (UserMessageEvent* m = AsUserMessage(e)) {
        QString text;
        if (const QString* s = m->Data<QString>())
            text = *s;
        m->result = OnMessage(m->message, m->wParam, m->lParam, text);
        return true;
    }
    return QWidget::event(e);
}

bool CMainFrame::acceleratorKey(QObject* receiver, QKeyEvent* e)
{
    auto* w = qobject_cast<QWidget*>(receiver);
    if (!w || w->window() != this)
        return false;
    const int id = AcceleratorCommand(e->key(), e->modifiers());
    return id != 0 && onAccelerator(id);
}

bool CMainFrame::onAccelerator(int id)
{
    if (id == ID_ACCEL_SCREEN_ESC) {
        TL_WRITE_LOG("not defined ... OnAccelScreenEsc");
        return true;
    }
    if (id == ID_ACCEL_ZOOM_FRAME) {
        if (isMaximized())
            showNormal();
        else
            showMaximized();
        return true;
    }
    if (id >= ID_ACCEL_BRIGHTNESS_UP && id <= ID_ACCEL_CONTRAST_DOWN) {
        const bool brightness = id == ID_ACCEL_BRIGHTNESS_UP || id == ID_ACCEL_BRIGHTNESS_DOWN;
        const bool up = id == ID_ACCEL_BRIGHTNESS_UP || id == ID_ACCEL_CONTRAST_UP;
        adjustPicture(brightness, up ? 2 : -2);
        return true;
    }
    // The play keys act only while something is loaded.
    if (!Loaded())
        return false;
    IPlayEngines& engines = m_panelSearch->Engines();
    const auto& jumps = m_app.Settings().jumpSeconds;
    switch (id) {
    case ID_ACCEL_PLAY_BACKWARD: m_panelSearch->OnPlayBackward(); break;
    case ID_ACCEL_PLAY: m_panelSearch->OnPlayForward(); break;
    case ID_ACCEL_STEP_FORWARD: m_panelSearch->OnStepForward(); break;
    case ID_ACCEL_STEP_BACKWARD: m_panelSearch->OnStepBack(); break;
    case ID_ACCEL_JUMP_SHIFT_RIGHT: engines.StepSeconds(jumps[2]); break;
    case ID_ACCEL_JUMP_CTRL_RIGHT: engines.StepSeconds(jumps[1]); break;
    case ID_ACCEL_JUMP_ALT_RIGHT: engines.StepSeconds(jumps[0]); break;
    case ID_ACCEL_JUMP_SHIFT_LEFT: engines.StepSeconds(-jumps[2]); break;
    case ID_ACCEL_JUMP_CTRL_LEFT: engines.StepSeconds(-jumps[1]); break;
    case ID_ACCEL_JUMP_ALT_LEFT: engines.StepSeconds(-jumps[0]); break;
    case ID_ACCEL_PLAY_PAUSE:
        if (engines.Mode() == IPlayEngines::kStopped)
            m_panelSearch->OnPlayForward();
        else
            m_panelSearch->PausePlayback();
        break;
    default: return false;
    }
    return true;
}

void CMainFrame::adjustPicture(bool brightness, int step)
{
    auto apply = [brightness](CPaneVideo* pane, int value) {
        PaneEngine& e = pane->Engine();
        const int current = brightness ? e.Brightness() : e.Contrast();
        const int delta = value - current;
        if (brightness)
            e.StepBrightness(delta);
        else
            e.StepContrast(delta);
    };
    if (m_panelPane->LayoutType() == 0) {
        CPaneVideo* pane = m_panelPane->PaneAt(m_panelPane->SelectedPosition());
        if (!pane)
            return;
        PaneEngine& e = pane->Engine();
        apply(pane, shell::AdjustPicture(brightness ? e.Brightness() : e.Contrast(), step));
        return;
    }
    CPaneVideo* first = m_panelPane->Pane(0);
    CPaneVideo* second = m_panelPane->Pane(1);
    if (!first || !second)
        return;
    PaneEngine& e = first->Engine();
    const int value = shell::AdjustPicture(brightness ? e.Brightness() : e.Contrast(), step);
    apply(first, value);
    apply(second, value);
}

void CMainFrame::swapCameras(std::uintptr_t wParam)
{
    const int a = int(wParam / 100);
    const int b = int(wParam % 100);
    auto& bySlot = m_panelPane->PanesByPosition();
    std::size_t slotA = 0, slotB = 0;
    for (std::size_t i = 0; i < bySlot.size(); ++i) {
        if (bySlot[i] && bySlot[i]->Engine().Channel() == a)
            slotA = i;
        if (bySlot[i] && bySlot[i]->Engine().Channel() == b)
            slotB = i;
    }
    std::swap(bySlot[slotA], bySlot[slotB]);
    m_app.Settings().SavePaneChannel(a, b);
    m_panelPane->SetLayout(m_panelPane->LayoutType(), m_panelPane->SelectedPosition());
    // The pane now shown takes its camera's picture at the navigator's time.
    m_panelSearch->Engines().FollowCamera();
}

void CMainFrame::runExportMeta()
{
    BeforeDialog(true, true);
    auto* engines = dynamic_cast<PlayerEngines*>(&m_panelSearch->Engines());
    if (!engines || engines->Navigator().Index().Count() == 0)
        return;
    // The span starts at the frame on screen, in the recording being played;
    // the export reads with the navigator's settings and recording list.
    MetaExportSource source;
    source.recording = engines->Navigator().Index().GetFilePath();
    source.start = m_panelSearch->Engines().Current();
    source.indexSettings = m_indexShell->Settings();
    source.indexSettings.recordingList = exportRecordingList();
    CDlgExportMeta dlg(m_app.Settings(), source, this);
    // A card pulled out meanwhile: the export stops before the data closes,
    // and the window goes with the data.
    DataWorkers::Guard guard(m_workers, [&dlg] {
        dlg.StopExport();
        dlg.reject();
    });
    dlg.DoModal();
}

QStringList CMainFrame::exportRecordingList() const
{
    // On a card the span goes on with the recording next in time, normal or
    // event: a span is not to lose the event recordings that lie inside it.
    QStringList timeLine = m_indexShell->Settings().recordingList;
    if (auto* list = qobject_cast<CDlgSDList*>(m_recordingList->Window());
        list && (list->CurrentTab() == kTabNormal || list->CurrentTab() == kTabEvent)) {
        timeLine = list->normalPaths + list->eventPaths;
        MakeRecordingRows(timeLine, RowOptions{});
    }
    return timeLine;
}

void CMainFrame::runSaveAvi()
{
    // A running screen recording stops first (none is started).
    if (m_panelPane->Recording())
        m_panelPane->StopRecording();
    BeforeDialog(true, true);
    auto* engines = dynamic_cast<PlayerEngines*>(&m_panelSearch->Engines());
    if (!engines || engines->Navigator().Index().Count() == 0)
        return;
    const CInfoFrameIdx& index = engines->Navigator().Index();
    VideoExportSource source;
    source.recording = index.GetFilePath();
    source.start = m_panelSearch->Engines().Current();
    source.lastFrameMs = index.EndMs();
    source.indexSettings = m_indexShell->Settings();
    source.indexSettings.recordingList = exportRecordingList();
    source.backupMaskInForce = BackupMaskLoaded();
    CDlgSaveAVI dlg(m_app.Settings(), source, this);
    // A card pulled out meanwhile: the export stops before the data closes,
    // and the window goes with the data.
    DataWorkers::Guard guard(m_workers, [&dlg] {
        dlg.StopExport();
        dlg.reject();
    });
    dlg.DoModal();
}

void CMainFrame::runSaveJpg()
{
    BeforeDialog(true, true);
    StillExportSource source;
    if (CPaneVideo* pane = m_panelPane->Pane(0)) {
        source.picture = pane->Engine().CopyPicture();
        source.record = pane->Engine().Record().info;
    }
    source.time = m_panelSearch->Engines().Current();
    source.backupMaskInForce = BackupMaskLoaded();
    // The identity lines show the loaded recording's ids, as the info bar does.
    if (auto* engines = dynamic_cast<PlayerEngines*>(&m_panelSearch->Engines())) {
        const CInfoFrameIdx& index = engines->Navigator().Index();
        source.vehicleId = index.GetVehicleId();
        source.driverId = index.GetDriverId();
    }
    CDlgSaveJPG dlg(m_app.Settings(), source, this);
    dlg.DoModal();
}

void CMainFrame::runSetPrivacy()
{
    BeforeDialog(true, true);
    CPaneVideo* pane = m_panelPane->Pane(0);
    CPanePictureSource pictures({pane ? &pane->Engine() : nullptr});
    CDlgSetPrivacy dlg(m_app.Settings(), &pictures, this);
    if (dlg.DoModal() == QDialog::Accepted)
        redrawPanes();
}

void CMainFrame::runBackup()
{
    BeforeDialog(true, true);
    auto* engines = dynamic_cast<PlayerEngines*>(&m_panelSearch->Engines());
    if (!engines || engines->Navigator().Index().Count() == 0)
        return;
    const CInfoFrameIdx& index = engines->Navigator().Index();
    BackupSource source;
    source.recording = index.GetFilePath();
    source.start = m_panelSearch->Engines().Current();
    source.vehicleId = index.GetVehicleId();
    source.driverId = index.GetDriverId();
    source.channels = BackupCameraCount(index);
    source.indexSettings = m_indexShell->Settings();
    source.indexSettings.recordingList = exportRecordingList();
    CDlgBackup dlg(m_app.Settings(), source, this);
    // A card pulled out meanwhile: the backup stops (its set removed) before
    // the data closes, and the window goes with the data.
    DataWorkers::Guard guard(m_workers, [&dlg] {
        dlg.StopBackup();
        dlg.reject();
    });
    dlg.DoModal();
}

void CMainFrame::runBackupView()
{
    BeforeDialog(true, true);
    CloseData();
    CDlgBackupView dlg(m_app.Settings(), this);
    dlg.openSets = [this](const QStringList& media, const QStringList& memos) {
        m_panelSearch->Engines().SetSourceKind(2);
        sendDataChanged(0, 2);
        return m_recordingList->OpenBackupSets(media, memos);
    };
    if (dlg.DoModal() != QDialog::Accepted)
        CloseData();
}

void CMainFrame::runPrint()
{
    BeforeDialog(true, true);
    CDlgPrintTitle title(this);
    if (title.DoModal() != IDOK)
        return;
    // The report pictures each chosen camera as its pane shows it now, with
    // the pane's title and the masks the title dialog asked for.
    const ViewerSettingsValues& settings = m_app.Settings();
    ReportContent content;
    content.title = title.title;
    content.comment = title.comment;
    content.secondComment = title.secondComment;
    content.cameraMask = title.cameraMask;
    content.mosaic = title.mosaic != 0;
    content.backupMosaic = title.backupMosaic != 0;
    content.backupMaskInForce = BackupMaskLoaded();
    content.mask = settings.mosaic;
    content.backupMask = settings.backupMosaic;
    content.mapPage = title.mapFlag != 0;
    content.graphPage = title.graphFlag != 0;
    content.overlayFont = TitleFont();
    for (int camera = 0; camera < 8; ++camera) {
        if (!(content.cameraMask & (1u << camera)))
            continue;
        content.cameraTitles[std::size_t(camera)] = CameraTitle(camera);
        if (CPaneVideo* pane = m_panelPane->Pane(camera))
            content.pictures[std::size_t(camera)] = pane->Engine().CopyPicture();
    }
    CDlgPrintPreview preview(this);
    preview.SetContent(content);
    preview.DoModal(geometry());
}

void CMainFrame::runPlayOption()
{
    BeforeDialog(false, true);
    CDlgPlayOption dlg(this);
    dlg.exec();
}

// ---- drives that come and go --------------------------------------------------

void CMainFrame::SetVolumeMonitor(VolumeMonitor* monitor)
{
    if (!monitor)
        return;
    // Posted, as the shell's notifications are: a removal seen while a
    // dialog runs is handled in that dialog's loop.
    connect(monitor, &VolumeMonitor::volumeAdded, this, [this](const QString& path, bool newPlace) {
        PostUserMessageData(this, msg::WM_USER_SHELL_CHANGE, path, 0,
                            newPlace ? kShellDriveAdded : kShellMediaInserted);
    });
    connect(monitor, &VolumeMonitor::volumeRemoved, this, [this](const QString& path) {
        PostUserMessageData(this, msg::WM_USER_SHELL_CHANGE, path, 0, kShellMediaRemoved);
    });
    connect(monitor, &VolumeMonitor::volumesChanged, this, &CMainFrame::OnDeviceChange, Qt::QueuedConnection);
}

bool CMainFrame::OnDeviceChange()
{
    TL_WRITE_LOG("Device Changed");
    return true;
}

void CMainFrame::OnShellChange(int event, const QString& path)
{
    switch (event) {
    case kShellMediaInserted: TL_WRITE_LOG("Media Inserted"); break;
    case kShellMediaRemoved:
    case kShellDriveRemoved: OnDriveRemoved(path); break;
    case kShellDriveAdded: TL_WRITE_LOG("Drive Added"); break;
    default: break;
    }
}

void CMainFrame::OnDriveRemoved(const QString& path)
{
    TL_WRITE_LOG("Removed : %s", path.toUtf8().constData());
    // The whole mount point is compared: "/media/card2" going away leaves a
    // card at "/media/card" loaded.
    if (!IsPathOnMount(cardPath, path))
        return;
    // Nothing may read the card while it closes.
    m_workers.StopAll();
    CloseData();
    // The text follows the card's place, as the eject's does: "<card> can
    // now be removed safely."
    ShowMessage(QDir::toNativeSeparators(path) + u' ' + GetLangText(u"Message", u"REMOVEOK", QStringLiteral("REMOVEOK")),
                QCoreApplication::applicationName(), MB_OK, this);
}

// ---- closing and opening ------------------------------------------------------

void CMainFrame::CloseData()
{
    RunCloseData(*this);
}

void CMainFrame::CloseVideo()
{
    m_panelSearch->Engines().CloseVideo();
}

void CMainFrame::ClearDayTables()
{
    m_panelSearch->ClearDayTables();
}

void CMainFrame::HideToolWindows()
{
    for (QWidget* w : {m_tools.fileList.data(), m_tools.backupFileList.data(), m_tools.calendar.data(),
                       static_cast<QWidget*>(m_audioSet),
                       static_cast<QWidget*>(m_paneType), m_tools.eventSearch.data()}) {
        if (w && w->isVisible())
            w->hide();
    }
}

void CMainFrame::ClearSearchResults()
{
    if (m_tools.clearSearchResults)
        m_tools.clearSearchResults();
}

void CMainFrame::HideListWindows()
{
    for (QWidget* w : {static_cast<QWidget*>(m_speedPicker), m_recordingList->Window(), m_tools.eventList.data()}) {
        if (w && w->isVisible())
            w->hide();
    }
}

void CMainFrame::ClearSensorSamples()
{
    if (m_tools.clearSensorSamples)
        m_tools.clearSensorSamples();
}

void CMainFrame::ClearSource()
{
    cardPath.clear();
    cardRoot.clear();
    deviceInfoRoot.clear();
    m_app.recordingPassword = 0;
    CloseBackupMask(m_app.Settings(), maskGiven, maskFound);
    m_panelSearch->Engines().SetSourceKind(0);
}

void CMainFrame::sendDataChanged(int toPanes, int toPanels)
{
    SendUserMessage(m_panelPane, msg::WM_USER_DATA_CHANGED, std::uintptr_t(toPanes), 0);
    if (m_tools.toolMenu)
        SendUserMessage(m_tools.toolMenu, msg::WM_USER_DATA_CHANGED, std::uintptr_t(toPanels), 0);
    SendUserMessage(m_panelSearch, msg::WM_USER_DATA_CHANGED, std::uintptr_t(toPanels), 0);
}

void CMainFrame::SendDataClosed()
{
    sendDataChanged(0, 0);
}

void CMainFrame::OpenListedFile(const QString& path, int givenMask)
{
    ++m_listedOpens;
    indexKind = 0;
    m_panelSearch->ResetPlayControls();
    m_panelSearch->Engines().Pause();
    maskGiven = givenMask;
    m_panelSearch->Engines().SetRequestedFile(path);
    if (m_panelSearch->Engines().GotoVideo(SYSTEMTIME{}, 0, 0) == 0) {
        CloseData();
        return;
    }
    if (maskGiven == 0)
        findPrivacyMask(path);
    // The first picture was shown before the mask was known.
    if (BackupMaskLoaded())
        redrawPanes();
}

void CMainFrame::redrawPanes()
{
    for (int channel = 0; channel < kPanelPaneCount; ++channel) {
        if (CPaneVideo* pane = m_panelPane->Pane(channel))
            pane->Engine().RequestRedraw();
    }
}

void CMainFrame::findPrivacyMask(const QString& path)
{
    maskFound = 0;
    const QFileInfo info(path);
    QString stem = info.fileName();
    const int dot = stem.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        stem.truncate(dot);
    QDir dir = info.dir();
    // Sorted by name, so the same files always give the same mask.
    const QStringList names =
        dir.entryList({stem + QStringLiteral("*.ini")}, QDir::Files | QDir::Readable, QDir::Name);
    // The set's mask goes into the playback mask, never over the viewer's own.
    for (const QString& name : names) {
        CViewerSettings& s = m_app.Settings();
        s.backupMosaic = MosaicRegions{};
        MosaicRegions read{};
        if (GetPrivateProfileStruct(u"GUI", u"MOSAIC", &read, sizeof(read), dir.filePath(name)))
            s.backupMosaic = read;
        maskFound = 1;
    }
}

void CMainFrame::OnOpenFile()
{
    CloseData();
    m_panelSearch->Engines().SetSourceKind(2);
    sendDataChanged(0, 2);
    if (m_recordingList->AddFile() > 0) {
        // Switching to the file-list tab opens its first row; opened there,
        // it is not opened (and its first picture decoded) a second time.
        const unsigned opens = m_listedOpens;
        m_recordingList->ShowFileList();
        if (m_listedOpens == opens)
            m_recordingList->OpenSelectedFile();
        return;
    }
    CloseData();
    ShowMessage(GetLangText(u"Message", u"NOFILE", QStringLiteral("NOFILE")),
                GetLangText(u"ToolTip", u"LOADFILE", QStringLiteral("LOADFILE")), MB_OK, this);
}

void CMainFrame::BeforeDialog(bool hidePopups, bool pause)
{
    if (hidePopups)
        HidePopups();
    if (pause) {
        Pause();
        emit dialogOpening();
    }
}

void CMainFrame::HidePopups()
{
    if (m_audioSet->isVisible())
        m_audioSet->hide();
    if (m_paneType->isVisible())
        m_paneType->hide();
}

void CMainFrame::ShowLoadingProgress(bool show, const QString& text)
{
    if (!m_progress.Running())
        return;
    if (!show) {
        m_progress.HideProgress();
        return;
    }
    const QString caption = text.isEmpty() ? GetLangText(u"GUI", u"LOADING", QStringLiteral("LOADING")) : text;
    m_progress.ShowProgress(caption, frameGeometry());
}

void CMainFrame::SetCurrentFiles(const QString& vehicleId, const QString& driverId)
{
    m_panelSearch->InfoBar().SetIdTexts(vehicleId, driverId);
}

void CMainFrame::SetCardTitles(const CardTitles& titles)
{
    ApplyCardTitles(m_app.Settings(), titles);
    if (titles.preEventRead)
        preEventTime = titles.preEventSeconds;
    RefreshInfoBarSettings();
    redrawPanes();
    if (QWidget* w = m_tools.gsensor)
        w->update();
}

void CMainFrame::RefreshInfoBarSettings()
{
    m_panelSearch->InfoBar().SetSettings(InfobarSettingsFrom(m_app.Settings()));
}

// ---- PanelSearchHost ------------------------------------------------------------

void CMainFrame::ToggleSpeedPicker(const QPoint& screenTopLeft)
{
    if (m_speedPicker->isVisible()) {
        m_speedPicker->hide();
        return;
    }
    m_speedPicker->move(screenTopLeft);
    m_speedPicker->show();
    m_speedPicker->activateWindow();
    m_speedPicker->setEnabled(true);
}

void CMainFrame::PaneCapture(unsigned wParam)
{
    m_panelPane->OnPaneCapture(wParam);
}

void CMainFrame::PanelPressed(const QPoint& framePoint, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    PressAt(framePoint, buttons, mods);
}

void CMainFrame::HideAudioChooser()
{
    if (m_audioSet->isVisible())
        m_audioSet->hide();
}

// ---- moving and sizing ------------------------------------------------------------

void CMainFrame::PressAt(const QPoint& p, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    if (IsMaximised(this) || buttons != Qt::LeftButton)
        return;
    const shell::EdgeZone zone = shell::HitTestEdge(rect(), p, false);
    QWindow* handle = windowHandle();
    if (zone != shell::EdgeZone::None) {
        if (handle)
            handle->startSystemResize(shell::EdgesOf(zone));
        return;
    }
    // Only a plain left drag on the top rows of the tool strip moves.
    if (mods == Qt::NoModifier && p.y() < kMoveRows && rect().contains(p) && handle)
        handle->startSystemMove();
}

void CMainFrame::updateCursor(const QPoint& p)
{
    const shell::EdgeZone zone = shell::HitTestEdge(rect(), p, IsMaximised(this));
    setCursor(shell::CursorOf(zone));
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && acceleratorKey(watched, static_cast<QKeyEvent*>(e)))
        return true;
    const bool panel = watched == m_panelMain || watched == m_panelSearch ||
                       (m_tools.toolMenu && watched == m_tools.toolMenu.data());
    if (e->type() == QEvent::MouseMove && panel) {
        auto* w = qobject_cast<QWidget*>(watched);
        auto* me = static_cast<QMouseEvent*>(e);
        if (w)
            updateCursor(w->mapTo(this, me->position().toPoint()));
    }
    return QWidget::eventFilter(watched, e);
}

ProfileRect CMainFrame::WindowRect() const
{
    const QRect g = frameGeometry();
    return ProfileRect{g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
}

void CMainFrame::resizeEvent(QResizeEvent* e)
{
    if (m_panelPane->Recording()) {
        m_panelSearch->Button(CPanelSearch::kRecordStart).show();
        m_panelSearch->Button(CPanelSearch::kRecordStop).hide();
        m_panelPane->OnPaneCapture(1);
    }
    QWidget::resizeEvent(e);
    m_panelMain->setGeometry(0, 0, width(), height());
    if (!isMaximized() && !isMinimized())
        m_app.Settings().appRect = WindowRect();
    if (m_app.Settings().layoutInterlock)
        FollowInfoWindows();
    if (listAttached && listAttached())
        DockListWindows();
}

void CMainFrame::moveEvent(QMoveEvent* e)
{
    QWidget::moveEvent(e);
    if (!isMaximized() && !isMinimized())
        m_app.Settings().appRect = WindowRect();
    HidePopups();
    if (listAttached && listAttached())
        DockListWindows();
}

void CMainFrame::FollowInfoWindows()
{
    const int bottom = m_app.Settings().appRect.bottom;
    for (QWidget* w : {m_tools.gsensor.data(), m_tools.map.data()}) {
        if (!w || !w->isVisible())
            continue;
        const QRect r = w->frameGeometry();
        const int rBottom = r.y() + r.height();
        if (rBottom > bottom - 30 && r.y() != bottom) {
            // Only the top edge moves: the window's outer bottom stays.
            const int decoration = r.height() - w->height();
            w->move(r.x(), bottom);
            w->resize(w->width(), std::max(0, rBottom - bottom - decoration));
        }
    }
}

void CMainFrame::DockListWindows()
{
    QWidget* list = m_recordingList->Window();
    if (!list)
        return;
    const QRect a = frameGeometry();
    const int w = list->width();
    const int h = a.height();
    const MonitorRect m = m_app.Monitors().GetMonitorRect(
        m_app.Monitors().FindMonitor(a.x() + a.width() / 2, a.y() + a.height() / 2));
    int x1 = a.x() + a.width();
    if (x1 + w > m.right)
        x1 = m.right - w;
    list->setGeometry(x1, a.y(), w, h);
    if (QWidget* events = m_tools.eventList.data()) {
        int x2 = x1 + w;
        if (x2 + w > m.right)
            x2 = m.right - w;
        events->setGeometry(x2, a.y(), w, h);
    }
}

std::vector<ScreenPart> CMainFrame::ScreenParts(const QWidget* placed) const
{
    std::vector<ScreenPart> parts;
    if (isVisible()) {
        // The play controls; the gauge bar among them shows, it is no control.
        for (QWidget* control : m_panelSearch->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (control->isVisible() && control != &m_panelSearch->InfoBar())
                parts.push_back({GlobalRect(*control), 1, true});
        }
        parts.push_back({GlobalRect(*m_panelSearch), 2, false});
        // The frame's window buttons.
        if (auto* menu = qobject_cast<CPanelToolMenu*>(m_tools.toolMenu.data())) {
            for (int id : {CPanelToolMenu::kDefaultFrame, CPanelToolMenu::kMinimize, CPanelToolMenu::kMaximize,
                           CPanelToolMenu::kRestore, CPanelToolMenu::kExit}) {
                if (const QWidget* button = menu->Button(id); button && button->isVisible())
                    parts.push_back({GlobalRect(*button), 1, true});
            }
        }
        if (m_tools.toolMenu && m_tools.toolMenu->isVisible())
            parts.push_back({GlobalRect(*m_tools.toolMenu), 2, false});
        parts.push_back({frameGeometry(), 1, false});
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == this || w == placed || !w->isVisible())
            continue;
        if (w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)
            continue;
        parts.push_back({w->frameGeometry(), 1, false});
    }
    if (m_analysis) {
        for (const ScreenPart& part : m_analysis->WindowParts())
            parts.push_back(part);
    }
    return parts;
}

void CMainFrame::ShowInfoWindows()
{
    for (QWidget* w : {m_tools.gsensor.data(), m_tools.map.data()}) {
        if (w)
            w->show();
    }
}

bool CMainFrame::SaveDefaultRects()
{
    auto rectOf = [](const QWidget* w) {
        if (!w)
            return ProfileRect{};
        const QRect g = w->frameGeometry();
        return ProfileRect{g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
    };
    const bool mapShown = m_tools.map && m_tools.map->isVisible();
    const bool gsensorShown = m_tools.gsensor && m_tools.gsensor->isVisible();
    return m_app.Settings().SaveDefaultRects(WindowRect(), mapShown, rectOf(m_tools.map), gsensorShown,
                                             rectOf(m_tools.gsensor));
}

void CMainFrame::SaveWindowState()
{
    if (isMaximized() || isMinimized())
        return;
    CViewerSettings& s = m_app.Settings();
    const bool mapShown = m_tools.map && m_tools.map->isVisible();
    const bool gsensorShown = m_tools.gsensor && m_tools.gsensor->isVisible();
    auto rectOf = [](const QWidget* w) {
        const QRect g = w->frameGeometry();
        return ProfileRect{g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
    };
    if (mapShown) {
        s.mapRect = rectOf(m_tools.map);
        s.SaveMapRect(true);
    }
    if (gsensorShown) {
        if (m_tools.gsensorTrackMask)
            m_tools.gsensorTrackMask();
        s.gsensorRect = rectOf(m_tools.gsensor);
        s.SaveGsensorWindow(true);
    }
    // Windows that do not exist keep the visibility they had.
    s.SaveWindowVisibility(m_tools.map ? mapShown : s.mapVisible != 0,
                           m_tools.gsensor ? gsensorShown : s.gsensorVisible != 0);
    s.appRect = WindowRect();
    s.SaveAppRect();
}

void CMainFrame::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Alt+Enter, the window buttons and the window system all end here.
    if (e->type() == QEvent::WindowStateChange) {
        if (auto* menu = qobject_cast<CPanelToolMenu*>(m_tools.toolMenu.data()))
            menu->ShowFrameMaximised(isMaximized());
    }
}

void CMainFrame::closeEvent(QCloseEvent* e)
{
    if (!m_closing) {
        m_closing = true;
        SaveWindowState();
        // Nothing plays into a closed window.
        m_panelSearch->Engines().Pause();
        m_volume.reset();
        // The sibling mail program ends with the player.
        NotifyMailProgram(kMailNoticeClose);
    }
    QWidget::closeEvent(e);
}

// ---- PaneHost ------------------------------------------------------------

const ViewerSettingsValues& CMainFrame::Settings() const
{
    return m_app.Settings();
}

int CMainFrame::DisplayMode() const
{
    return m_panelPane ? m_panelPane->DisplayMode() : kDisplayOwnAspect;
}

double CMainFrame::PlaybackSpeed() const
{
    return m_panelSearch ? m_panelSearch->Engines().Speed() : 0.0;
}

bool CMainFrame::PlaybackPlaying() const
{
    return m_panelSearch && m_panelSearch->Engines().Mode() != IPlayEngines::kStopped;
}

std::int64_t CMainFrame::PlaybackTimeMs() const
{
    return m_panelSearch ? SystemTimeToMs(m_panelSearch->Engines().Current()) : 0;
}

int CMainFrame::ChannelFrameCount(int channel) const
{
    return m_panelSearch ? m_panelSearch->Engines().ChannelFrameCount(channel) : 0;
}

QString CMainFrame::CameraTitle(int channel) const
{
    const auto& names = m_app.Settings().cameraNames;
    if (channel >= 0 && channel < int(names.size()) && !names[std::size_t(channel)].isEmpty())
        return names[std::size_t(channel)];
    return PaneHost::CameraTitle(channel);
}

int CMainFrame::CameraCount() const
{
    const int channels = m_panelSearch ? m_panelSearch->Engines().RecordingChannels() : 0;
    return channels > 0 ? std::min(channels, MosaicRegions::kChannels) : MosaicRegions::kChannels;
}

void CMainFrame::ChooseCamera(int chosen, int shown)
{
    SendUserMessage(this, msg::WM_USER_CAMERA_POSITION, std::uintptr_t(chosen * 100 + shown), 0);
}

void CMainFrame::OpenLayoutPicker(QPoint screenPoint)
{
    HidePopups();
    m_paneType->SetSelection(shell::CellOfLayoutType(m_app.Settings().viewMode));
    // Kept on the screen the point lies on.
    QRect r(screenPoint, m_paneType->size());
    if (const QScreen* screen = QGuiApplication::screenAt(screenPoint)) {
        const QRect area = screen->availableGeometry();
        r.moveLeft(std::clamp(r.left(), area.left(), std::max(area.left(), area.right() - r.width() + 1)));
        r.moveTop(std::clamp(r.top(), area.top(), std::max(area.top(), area.bottom() - r.height() + 1)));
    }
    m_paneType->move(r.topLeft());
    m_paneType->show();
    m_paneType->raise();
    m_paneType->activateWindow();
}

bool CMainFrame::DebugMode() const
{
    return m_app.DebugMode != 0;
}

QFont CMainFrame::TitleFont() const
{
    return m_app.Fonts().font(8);
}

QFont CMainFrame::TextFont() const
{
    return m_app.Fonts().font(18);
}

void CMainFrame::SaveZoom(int channel, const PaneZoom& zoom)
{
    if (channel < 0 || channel >= int(m_app.Settings().zoom.size()))
        return;
    m_app.Settings().zoom[std::size_t(channel)] = zoom.v;
    m_app.Settings().SaveZoom(channel);
}

void CMainFrame::SaveMirror(int channel, bool on)
{
    m_app.Settings().SaveMirror(channel, on ? 1 : 0);
}

void CMainFrame::SetMosaicSwitch(bool backup, int value)
{
    CViewerSettings& s = m_app.Settings();
    (backup ? s.mosaicBackup : s.mosaicPcSetting) = value;
    s.SaveOptions();
}

void CMainFrame::PanesRedraw(int displayMode)
{
    PostUserMessage(m_panelPane, msg::WM_USER_PANES_REDRAW, std::uintptr_t(displayMode), 0);
}

void CMainFrame::ClearRecordingLists()
{
    m_recordingList->ClearLists();
}

void CMainFrame::OpenRecordings(const QStringList& paths)
{
    m_recordingList->SetFilePaths(paths);
    if (!paths.isEmpty())
        PostUserMessage(this, msg::WM_USER_OPEN_FILE, std::uintptr_t(paths.size()), 0);
}

void CMainFrame::PictureShown()
{
    if (m_firstPictureSeen)
        return;
    m_firstPictureSeen = true;
    // The paint that drew it has ended, and with it the copy to the screen.
    QTimer::singleShot(0, this, [this] {
        m_firstPictureShown = true;
        TL_WRITE_LOG("[PictureShown()] the first picture is on the screen");
        emit firstPictureShown();
    });
}

}  // namespace tl
