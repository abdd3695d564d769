/*
 * Turns commands, numbered messages and key presses into calls on the panels, dialogs and engines,
 * and opens and closes recordings. Keys arrive through the application-wide event filter, are
 * mapped to command ids and end in onAccelerator; messages arrive through event and end in
 * OnMessage. An opened file runs from the recording list through OpenListedFile to the engines,
 * whose frame index calls back into the frame through the shell adapter. The viewer settings, the
 * two mask flags and the engines' source kind are the state these paths share. The engines are
 * made after the panels and released before the frame's own members go.
 */
#include "player/shell/MainFrame.h"

#include "common/LangText.h"
#include "common/MessageBox.h"
#include "common/Profile.h"
#include "common/UserMessage.h"
#include "player/control/HXImageList.h"
#include "player/control/InfobarText.h"
#include "player/control/WindowFrame.h"
#include "player/core/Log.h"
#include "player/core/PulseVolumeBackend.h"
#include "player/core/VolumeOutMaster.h"
#include "player/core/gui/PanelPane.h"
#include "player/export/upload/MailHandoff.h"
#include "player/shell/CalendarPlay.h"
#include "player/shell/DlgCalendar.h"
#include "player/shell/DlgPassword.h"
#include "player/shell/DlgPaneType.h"
#include "player/shell/DlgPlayOption.h"
#include "player/shell/FrameAnalysis.h"
#include "player/shell/FrameBackup.h"
#include "player/shell/FrameExport.h"
#include "player/shell/FramePrint.h"
#include "player/shell/PanelMain.h"
#include "player/EDR/gui/DlgManual.h"
#include "player/shell/PanelToolMenu.h"
#include "player/shell/DlgSearchLog.h"
#include "player/shell/PlayerEngines.h"
#include "player/codec/PlaybackAudioOut.h"
#include "player/shell/TracklensApp.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTimer>
#include <QWindow>

namespace tl {

namespace {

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
        // The hooks capture the caption and this object by reference, so they are valid only until
        // RunLoad returns.
        WaitFeedback feedback;
        feedback.show = [&] { m_frame.ShowLoadingProgress(true, caption); };
        feedback.progress = [&](int percent) {
            // Without a dialog on the screen the percentage is simply dropped.
            if (CDlgProgress* dialog = m_frame.Progress().Dialog())
                dialog->SetPosition(percent);
        };
        feedback.hide = [&] { m_frame.ShowLoadingProgress(false, QString()); };
        RunWhileWaiting(work, feedback);
    }
    void SetRecorderType(std::uint8_t type) override { m_frame.SetRecorderType(type); }
    bool AskRecordingPassword(std::uint32_t expected) override
    {
        // A prompt that is set decides alone, and the code dialog is not shown.
        if (m_frame.recordingPasswordPrompt)
            return m_frame.recordingPasswordPrompt(expected);
        // The cast lets a signed entry be compared with the unsigned password by its bits: an
        // entry of -1 would equal 0xFFFFFFFF.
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
        // With no receiver registered the track is not handed out at all.
        if (parts.empty())
            return;
        TrackViewSinks sinks;
        // Every part first puts its receiver into the same sinks, so that one hand-over below
        // serves them together.
        for (const auto& part : parts)
            part(sinks, index);
        // The namespace is needed: inside this class the bare name finds the one-argument member
        // and hides the free function.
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
    // Other modifier bits, such as the keypad's, are masked off, so Alt with the keypad's Enter
    // still equals plain Alt below. The comparisons are exact: Ctrl+Shift+Right matches none of
    // the cases and gives 0.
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
    // The adapter keeps references to the frame and the application, so it must not outlive
    // either.
    m_indexShell = std::make_unique<FrameIndexShellOfFrame>(*this, app);

    // The strip, the search panel and the pane panel are made as children of this panel before
    // SetChildren receives them, so the main panel has to come first.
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

    // The analysis window asks for the screen parts through a hook, so it gets the frame's layout
    // as it is at the time of the call.
    m_analysis = std::make_unique<CFrameAnalysis>(this, app.Settings(), &app.Skins());
    m_analysis->SetSettingsStore(&app.Settings());
    m_analysis->screenParts = [this](const QWidget* placed) { return ScreenParts(placed); };
    // The analysis window's commands are posted to the frame.
    connect(&m_analysis->Window(), &CDlgManual::frameCommand, this, [this](int id) { OnCommand(id); },
            Qt::QueuedConnection);

    // This needs the search panel, which shows the level and the mute state or has its volume
    // control disabled.
    setupVolume();
    // The engines take the frame itself and the G.711 tables, so they follow the panels, the index
    // shell and the gain set above.
    m_panelSearch->SetEngines(
        std::make_unique<PlayerEngines>(*this, std::make_unique<CPlaybackAudioOut>(MakeSystemPcmSink(), m_g711)));

    // The accelerators work wherever the focus lies in the frame.
    QCoreApplication::instance()->installEventFilter(this);

    // The frame sees mouse moves over the panels for its edge cursors.
    for (QWidget* w : {static_cast<QWidget*>(m_panelMain), static_cast<QWidget*>(strip),
                       static_cast<QWidget*>(m_panelSearch)}) {
        // Without tracking, Qt reports mouse moves only while a button is held, and the edge
        // cursors would not appear on hovering.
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
    // The panels are child widgets, deleted by the QWidget base after this class's members are
    // gone. Without this step the engines would still be held when the G.711 tables are destroyed.
    m_panelSearch->SetEngines(nullptr);
    m_progress.Stop();
    m_volume.reset();
}

void CMainFrame::setupVolume()
{
    // The application's factory is preferred over the system's backend. If the chosen one gives
    // nothing, the null backend stands in, so the volume object below is made in every case.
    std::unique_ptr<VolumeBackend> backend =
        m_app.volumeBackend ? m_app.volumeBackend() : MakeSystemVolumeBackend();
    if (!backend)
        backend = std::make_unique<NullVolumeBackend>();
    m_volume = std::make_unique<CVolumeOutMaster>(
        std::move(backend),
        [this](std::function<void()> task) { QTimer::singleShot(0, this, std::move(task)); });
    // An unusable volume stays in place without callbacks, and Volume() then answers null.
    if (!m_volume->IsVolumeUsable()) {
        m_panelSearch->DisableVolume();
        return;
    }
    // Starts as not muted, which is what counts if the reading leaves the value alone.
    long muted = 0;
    m_volume->ReadMute(muted);
    if (muted)
        m_volume->SwitchLineOff();
    else
        m_volume->SwitchLineOn();
    m_volume->SetVolumeCallback(
        [](int percent, std::intptr_t) {
            // The lambda captures nothing and reaches the frame through the globals, so a call
            // while either is null does nothing. Repeats are filtered: after 40 is stored, a
            // second 40 is ignored and 55 is shown.
            if (g_pMainFrame && g_pTracklensApp && percent != g_pTracklensApp->lastMasterVolume) {
                g_pTracklensApp->lastMasterVolume = percent;
                g_pMainFrame->PanelSearch().ShowVolume(percent);
            }
        },
        0);
    m_volume->SetMuteCallback(
        [](int soundOn, std::intptr_t) {
            // The value here means sound on, the opposite sense of the muted value read above,
            // hence the negation in the direct call further down.
            if (g_pMainFrame)
                g_pMainFrame->PanelSearch().ShowSoundOn(soundOn != 0);
        },
        0);
    // The panel gets its starting state directly instead of waiting for a callback. This does not
    // set lastMasterVolume, so a first callback with the same level can still pass the filter.
    m_panelSearch->ShowVolume(m_volume->GetVolumeLevel());
    m_panelSearch->ShowSoundOn(!muted);
}

IVolume* CMainFrame::Volume()
{
    // Null means there is no usable volume, either because the backend has none or because closing
    // has already released it. Callers have to check.
    return m_volume && m_volume->IsVolumeUsable() ? m_volume.get() : nullptr;
}

void CMainFrame::SetRecordingList(std::unique_ptr<IRecordingList> list)
{
    // Null is ignored: RecordingList() dereferences the pointer without a check, so the list made
    // in the constructor stays until a real one replaces it.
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
    // Any source kind but 0 counts as loaded. OnOpenFile sets the kind before a file is opened, so
    // this can be true while the opening is still under way.
    return m_panelSearch->Engines().SourceKind() != 0;
}

// ---- commands ---------------------------------------------------------------

void CMainFrame::OnCommand(int id)
{
    // The two range tests rely on the accelerator ids lying together, 143 to 155 and 32801 to
    // 32804. A new accelerator outside these ranges would fall through to the switch.
    if (id >= ID_ACCEL_PLAY_BACKWARD && id <= ID_ACCEL_ZOOM_FRAME) {
        onAccelerator(id);
        return;
    }
    if (id >= ID_ACCEL_BRIGHTNESS_UP && id <= ID_ACCEL_CONTRAST_DOWN) {
        onAccelerator(id);
        return;
    }
    auto showAt = [this](QWidget* w, const ProfileRect& r) {
        // The pop-ups go even when the window asked for does not exist.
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
        // The card's root is empty when no card is loaded, since ClearSource clears it.
        m_analysis->Open(cardRoot);
        break;
    case edacmd::ID_EDA_MAPWINDOW:
    case edacmd::ID_EDA_ZOOM:
    case edacmd::ID_EDA_PRINT: m_analysis->OnCommand(id); break;
    case ID_MAP_WINDOW: showAt(m_tools.map, m_app.Settings().mapRect); break;
    case ID_VIEW_INFORMATION: showAt(m_tools.gsensor, m_app.Settings().gsensorRect); break;
    case cmd::ID_SAVE_META: RunExportMeta(*this, m_app); break;
    case cmd::ID_SEARCH_LOG: {
        // Playback is paused before exec, which blocks here in its own event loop until the dialog
        // is closed.
        BeforeDialog(true, true);
        CDlgSearchLog dlg(this);
        dlg.exec();
        break;
    }
    case cmd::ID_EVENT_SEARCH:
        BeforeDialog(true, true);
        showEventSearch();
        break;
    case cmd::ID_SAVE_AVI: RunSaveAvi(*this, m_app); break;
    case cmd::ID_SAVE_JPG: RunSaveJpg(*this, m_app); break;
    case cmd::ID_PRIVACY_SET: RunSetPrivacy(*this, m_app); break;
    case cmd::ID_BACKUP: RunBackup(*this, m_app); break;
    case cmd::ID_BACKUP_VIEW: RunBackupView(*this, m_app); break;
    case cmd::ID_FILE_PRINT: RunPrint(*this, m_app); break;
    default: break;
    }
}

std::intptr_t CMainFrame::OnMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                                    const QString& text)
{
    switch (message) {
    case msg::WM_USER_SET_LAYOUT:
        // The value is unsigned, so one made from a negative number is huge and fails the test
        // too. Cells 0 to 8 pass and are converted to a layout type.
        if (wParam < 9) {
            m_panelPane->SetLayout(shell::LayoutTypeOfCell(int(wParam)), 0);
            m_panelSearch->Engines().FollowCamera();
        }
        return 0;
    // The path travels as the message's text and the mask flag in lParam.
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
    // A message whose data is not a string arrives with empty text. The result is stored in the
    // event, where the sender can read it after delivery.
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
    // The application-wide filter sees keys for every object. Receivers that are not widgets, and
    // widgets in another top-level window such as a dialog, are turned away so that their keys
    // keep their usual meaning.
    if (!w || w->window() != this)
        return false;
    const int id = AcceleratorCommand(e->key(), e->modifiers());
    // False lets the key go on to the focused widget, as happens with a play key while nothing is
    // loaded.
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
    // Picture adjustment comes before the loaded test, so it also works without a recording.
    if (id >= ID_ACCEL_BRIGHTNESS_UP && id <= ID_ACCEL_CONTRAST_DOWN) {
        const bool brightness = id == ID_ACCEL_BRIGHTNESS_UP || id == ID_ACCEL_BRIGHTNESS_DOWN;
        const bool up = id == ID_ACCEL_BRIGHTNESS_UP || id == ID_ACCEL_CONTRAST_UP;
        // Alt+B gives brightness +2 and Alt+X gives contrast -2.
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
    // The modifier picks the entry, Shift 2, Ctrl 1 and Alt 0, and the left arrow negates it. If
    // entry 1 holds 10, Ctrl+Right steps 10 seconds on and Ctrl+Left 10 seconds back.
    case ID_ACCEL_JUMP_SHIFT_RIGHT: engines.StepSeconds(jumps[2]); break;
    case ID_ACCEL_JUMP_CTRL_RIGHT: engines.StepSeconds(jumps[1]); break;
    case ID_ACCEL_JUMP_ALT_RIGHT: engines.StepSeconds(jumps[0]); break;
    case ID_ACCEL_JUMP_SHIFT_LEFT: engines.StepSeconds(-jumps[2]); break;
    case ID_ACCEL_JUMP_CTRL_LEFT: engines.StepSeconds(-jumps[1]); break;
    case ID_ACCEL_JUMP_ALT_LEFT: engines.StepSeconds(-jumps[0]); break;
    case ID_ACCEL_PLAY_PAUSE:
        // Space starts forward play only from the stopped mode; in any other mode, backward play
        // included, it pauses.
        if (engines.Mode() == IPlayEngines::kStopped)
            m_panelSearch->OnPlayForward();
        else
            m_panelSearch->PausePlayback();
        break;
    default: return false;
    }
    return true;
}

void CMainFrame::runPlayOption()
{
    // Here the pop-ups stay open; only playback pauses.
    BeforeDialog(false, true);
    CDlgPlayOption dlg(this);
    dlg.exec();
}

// ---- closing and opening ------------------------------------------------------

void CMainFrame::CloseData()
{
    // The frame passes itself as the set of closing steps, which the overrides below implement.
    // The order of the steps is set there and not by the order of the methods here.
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
        // Windows that have not joined the frame, or were destroyed, read as null through their
        // QPointers and are skipped.
        if (w && w->isVisible())
            w->hide();
    }
}

void CMainFrame::ClearSearchResults()
{
    // The hook is empty until the owning part sets it, and calling an empty std::function throws.
    if (m_tools.clearSearchResults)
        m_tools.clearSearchResults();
}

void CMainFrame::HideListWindows()
{
    // The recording list may have no window of its own, so its pointer is tested like the others.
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
    // A password accepted for this source must not count for the next one.
    m_app.recordingPassword = 0;
    CloseBackupMask(m_app.Settings(), maskGiven, maskFound);
    // Kind 0 makes Loaded() false, and with that the play keys stop acting.
    m_panelSearch->Engines().SetSourceKind(0);
}

void CMainFrame::SendDataChanged(int toPanes, int toPanels)
{
    // The pane panel is told first, then the tool menu if there is one, then the search panel. The
    // two groups get separate values, so an opening can send 0 to the panes and 2 to the panels.
    SendUserMessage(m_panelPane, msg::WM_USER_DATA_CHANGED, std::uintptr_t(toPanes), 0);
    if (m_tools.toolMenu)
        SendUserMessage(m_tools.toolMenu, msg::WM_USER_DATA_CHANGED, std::uintptr_t(toPanels), 0);
    SendUserMessage(m_panelSearch, msg::WM_USER_DATA_CHANGED, std::uintptr_t(toPanels), 0);
}

void CMainFrame::SendDataClosed()
{
    SendDataChanged(0, 0);
}

void CMainFrame::OpenListedFile(const QString& path, int givenMask)
{
    // Counted before the opening is tried, so a failed attempt counts too. OnOpenFile compares
    // this number to learn whether a tab switch has already opened the file.
    ++m_listedOpens;
    // The kind of the previous recording is dropped first; the frame index reports the new one
    // through SetRecorderType.
    indexKind = 0;
    m_panelSearch->ResetPlayControls();
    m_panelSearch->Engines().Pause();
    maskGiven = givenMask;
    // The requested file has to be set before GotoVideo, which gets no path of its own. A result
    // of 0 means the opening failed, and the whole source is then closed.
    m_panelSearch->Engines().SetRequestedFile(path);
    if (m_panelSearch->Engines().GotoVideo(SYSTEMTIME{}, 0, 0) == 0) {
        CloseData();
        return;
    }
    // The files beside the recording are searched only when the caller gave no mask.
    if (maskGiven == 0)
        findPrivacyMask(path);
    // The first picture was shown before the mask was known.
    if (BackupMaskLoaded())
        RedrawPanes();
}

void CMainFrame::findPrivacyMask(const QString& path)
{
    maskFound = 0;
    const QFileInfo info(path);
    QString stem = info.fileName();
    // Only the last extension is cut: "trip.01.avi" gives the stem "trip.01", and the pattern then
    // matches "trip.01.ini" as well as "trip.01_a.ini".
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
        // Each match clears the mask before reading, so the last name decides: with "clip.ini" and
        // "clip_2.ini" the second one's mask stays, or an empty mask if it has no such entry.
        s.backupMosaic = MosaicRegions{};
        // Reading into a local copy keeps a failed read from leaving a half-filled mask in the
        // settings.
        MosaicRegions read{};
        if (GetPrivateProfileStruct(u"GUI", u"MOSAIC", &read, sizeof(read), dir.filePath(name)))
            s.backupMosaic = read;
        maskFound = 1;
    }
}

void CMainFrame::OnOpenFile()
{
    CloseData();
    // This must follow CloseData, whose ClearSource step sets the kind back to 0.
    m_panelSearch->Engines().SetSourceKind(2);
    SendDataChanged(0, 2);
    if (m_recordingList->AddFile() > 0) {
        // Switching to the file-list tab opens its first row; opened there,
        // it is not opened (and its first picture decoded) a second time.
        const unsigned opens = m_listedOpens;
        m_recordingList->ShowFileList();
        // If the count was 4 and the tab switch made it 5, the file is open already; if it is
        // still 4, the row has to be opened here.
        if (m_listedOpens == opens)
            m_recordingList->OpenSelectedFile();
        return;
    }
    // Closing again takes back the source kind set above, so the frame does not count as loaded
    // when the message appears.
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
        // Sent after the pause and only together with it, so listeners find playback already
        // paused.
        emit dialogOpening();
    }
}

void CMainFrame::HidePopups()
{
    // The speed picker is not among these pop-ups; HideListWindows closes it, or its own toggle.
    if (m_audioSet->isVisible())
        m_audioSet->hide();
    if (m_paneType->isVisible())
        m_paneType->hide();
}

void CMainFrame::ShowLoadingProgress(bool show, const QString& text)
{
    // While the progress service is not running, both showing and hiding are ignored.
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
    // The settings have to change first, because the info bar and the panes take their titles from
    // them in the calls that follow.
    ApplyCardTitles(m_app.Settings(), titles);
    // If the reading took no pre-event time, the earlier value stays.
    if (titles.preEventRead)
        preEventTime = titles.preEventSeconds;
    RefreshInfoBarSettings();
    RedrawPanes();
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
    // The buttons must be exactly the left one, so left and right held together do nothing. A
    // maximised frame neither moves nor sizes.
    if (IsMaximised(this) || buttons != Qt::LeftButton)
        return;
    const shell::EdgeZone zone = shell::HitTestEdge(rect(), p, false);
    // The native window handle can be null before the window is created, and then a press has no
    // effect.
    QWindow* handle = windowHandle();
    // The edge is tested before the move rows, because the two overlap at the top: away from the
    // corners, row 3 sizes, row 20 moves and row 40 does neither. Sizing ignores modifier keys,
    // while moving requires that none is held.
    if (zone != shell::EdgeZone::None) {
        if (handle)
            handle->startSystemResize(shell::EdgesOf(zone));
        return;
    }
    // Only a plain left drag on the top rows of the tool strip moves.
    if (mods == Qt::NoModifier && p.y() < kStripMoveRows && rect().contains(p) && handle)
        handle->startSystemMove();
}

void CMainFrame::updateCursor(const QPoint& p)
{
    const shell::EdgeZone zone = shell::HitTestEdge(rect(), p, IsMaximised(this));
    setCursor(shell::CursorOf(zone));
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* e)
{
    // True swallows the key, so the focused widget does not also act on it.
    if (e->type() == QEvent::KeyPress && acceleratorKey(watched, static_cast<QKeyEvent*>(e)))
        return true;
    const bool panel = watched == m_panelMain || watched == m_panelSearch ||
                       (m_tools.toolMenu && watched == m_tools.toolMenu.data());
    if (e->type() == QEvent::MouseMove && panel) {
        auto* w = qobject_cast<QWidget*>(watched);
        auto* me = static_cast<QMouseEvent*>(e);
        // The position is relative to the panel and has to be mapped to the frame, whose edges are
        // tested.
        if (w)
            updateCursor(w->mapTo(this, me->position().toPoint()));
    }
    return QWidget::eventFilter(watched, e);
}

void CMainFrame::resizeEvent(QResizeEvent* e)
{
    // A change of size ends a running screen recording, so the start button takes the stop
    // button's place again.
    if (m_panelPane->Recording()) {
        m_panelSearch->Button(CPanelSearch::kRecordStart).show();
        m_panelSearch->Button(CPanelSearch::kRecordStop).hide();
        m_panelPane->OnPaneCapture(1);
    }
    QWidget::resizeEvent(e);
    m_panelMain->setGeometry(0, 0, width(), height());
    // The rectangle is kept only in the normal state. Otherwise the maximised size would overwrite
    // the one the window should return to.
    if (!isMaximized() && !isMinimized())
        m_app.Settings().appRect = WindowRect();
    if (m_app.Settings().layoutInterlock)
        FollowInfoWindows();
    // The hook may be unset, so it is tested before it is called; the lists dock only while it
    // reports them attached.
    if (listAttached && listAttached())
        DockListWindows();
}

void CMainFrame::moveEvent(QMoveEvent* e)
{
    QWidget::moveEvent(e);
    if (!isMaximized() && !isMinimized())
        m_app.Settings().appRect = WindowRect();
    // The pop-ups are hidden rather than moved along with the frame.
    HidePopups();
    if (listAttached && listAttached())
        DockListWindows();
}

void CMainFrame::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Alt+Enter, the window buttons and the window system all end here.
    if (e->type() == QEvent::WindowStateChange) {
        // The cast gives null for a tool menu of another class, which is then not told about the
        // change.
        if (auto* menu = qobject_cast<CPanelToolMenu*>(m_tools.toolMenu.data()))
            menu->ShowFrameMaximised(isMaximized());
    }
}

void CMainFrame::closeEvent(QCloseEvent* e)
{
    // The flag makes this run once: a second close event, or one after destruction has begun, goes
    // straight to the base class.
    if (!m_closing) {
        m_closing = true;
        SaveWindowState();
        // Nothing plays into a closed window.
        m_panelSearch->Engines().Pause();
        // From here on Volume() answers null.
        m_volume.reset();
        // The sibling mail program ends with the player.
        NotifyMailProgram(kMailNoticeClose);
    }
    QWidget::closeEvent(e);
}

}  // namespace tl
