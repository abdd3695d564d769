// The player's main window: a frameless window covered by the main panel,
// which stacks the tool strip (76 px), the video panes and the play-control
// panel (100 px). The frame is the hub: it owns the panels, the pop-ups and
// the tool windows, the progress window and the master volume, and routes
// commands, keys and numbered messages to the object that does the work. It
// moves and sizes itself from presses in its panels (a 5-pixel band along
// the edges sizes; the top 29 rows of the tool strip move).
//
// The work behind the commands lives beside the frame: FrameExport,
// FrameBackup and FramePrint run the export, backup and print commands;
// MainFramePlacement.cpp places the tool windows, MainFramePanes.cpp answers
// the panes, MainFrameDrives.cpp follows drives that come and go and
// MainFrameSettings.cpp runs the viewer settings; PanelMain holds the
// frame's client area.
//
// Tool windows of other parts join through ToolWindows(): set the pointer
// (and the hook, where the window has one) after the frame is made.
//
// Threads: user-interface thread only.
#pragma once

#include "player/codec/G711Codec.h"
#include "player/core/FeedInfoViews.h"
#include "player/core/InfoFrameIdx.h"
#include "player/core/PaneEngine.h"
#include "player/shell/CardInfo.h"
#include "player/shell/CloseData.h"
#include "player/shell/DataWorkers.h"
#include "player/shell/DialogPlacement.h"
#include "player/shell/PanelSearch.h"
#include "player/shell/ProgressService.h"
#include "player/shell/RecordingList.h"
#include "player/shell/ShellRules.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace tl {

class CTracklensApp;
class VolumeMonitor;
class CPanelPane;
class CHXImageList;
class CDlgPaneType;
class CDlgAudioSet;
class CVolumeOutMaster;

// Command identifiers the frame answers.
enum FrameCommand : int {
    ID_CLOSE_DATA = 175,
    ID_CALENDAR = 189,
    ID_DRIVING_ANALYSIS = 180,
    ID_MAP_WINDOW = 176,
    ID_VIEW_INFORMATION = 177,
    ID_LOAD_FILE = 178,
    ID_ACCEL_PLAY_BACKWARD = 143,
    ID_ACCEL_STEP_FORWARD = 144,
    ID_ACCEL_JUMP_SHIFT_RIGHT = 145,
    ID_ACCEL_JUMP_CTRL_RIGHT = 146,
    ID_ACCEL_JUMP_ALT_RIGHT = 147,
    ID_ACCEL_PLAY = 148,
    ID_ACCEL_STEP_BACKWARD = 149,
    ID_ACCEL_JUMP_SHIFT_LEFT = 150,
    ID_ACCEL_JUMP_CTRL_LEFT = 151,
    ID_ACCEL_JUMP_ALT_LEFT = 152,
    ID_ACCEL_PLAY_PAUSE = 153,
    ID_ACCEL_SCREEN_ESC = 154,
    ID_ACCEL_ZOOM_FRAME = 155,
    ID_ACCEL_BRIGHTNESS_UP = 32801,
    ID_ACCEL_BRIGHTNESS_DOWN = 32802,
    ID_ACCEL_CONTRAST_UP = 32803,
    ID_ACCEL_CONTRAST_DOWN = 32804,
};

// The accelerator table: key and modifiers to a command, 0 for none.
int AcceleratorCommand(int key, Qt::KeyboardModifiers mods);

// Windows of other parts that the frame shows, hides and feeds. Null until
// their part sets them.
struct FrameToolWindows {
    QPointer<QWidget> map;
    QPointer<QWidget> gsensor;
    QPointer<QWidget> external;
    QPointer<QWidget> eventSearch;
    QPointer<QWidget> eventList;
    QPointer<QWidget> fileList;
    QPointer<QWidget> backupFileList;  // the latent list of backup sets
    QPointer<QWidget> calendar;
    // The tool strip; replaced by the tool menu (76 rows at the top).
    QPointer<QWidget> toolMenu;
    std::function<void()> clearSearchResults;  // results, then criteria
    std::function<void()> setSearchRange;      // the search's FROM from the opened data
    std::function<void()> clearSensorSamples;  // G-sensor samples emptied, repainted
    std::function<int()> gsensorTrackMask;     // stores GSENSORCHECK and returns it
    // The navigator's frame hand-over, throttled: sensor views every 200 ms,
    // the map every second; the external device's record of the second.
    std::function<void(const FrameIndexRecord&, std::int64_t frameTimeMs)> sensorFrameChanged;
    std::function<void(const FrameIndexRecord&)> mapFrameChanged;
    std::function<void(std::uint8_t type, const std::array<std::uint8_t, 39>& data)> externalRecordChanged;
    // A loaded recording's track: each tool window that takes part puts its
    // receiver into the sinks; the frame then hands the track over once.
    std::vector<std::function<void(TrackViewSinks&, CInfoFrameIdx&)>> trackSinks;
};

class CPanelMain;
class CFrameCalendar;
class CFrameAnalysis;

class CMainFrame : public QWidget,
                   public CloseDataSteps,
                   public PanelSearchHost,
                   public PaneHost {
    Q_OBJECT
public:
    explicit CMainFrame(CTracklensApp& app, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Commands (WM_COMMAND) and the frame's numbered messages.
    void OnCommand(int id);
    std::intptr_t OnMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam, const QString& text = {});

    void CloseData();
    void ShowLoadingProgress(bool show, const QString& text);
    void SetCurrentFiles(const QString& vehicleId, const QString& driverId);
    // The titles a card's (or folder's) setting.ini gives: kept in the viewer
    // settings and shown at once by the panes, the info bar and the sensor
    // window; the pre-event time when the reading took it.
    void SetCardTitles(const CardTitles& titles);
    // The info bar takes the speed settings and alarm titles again.
    void RefreshInfoBarSettings();
    // Every pane draws its picture again (masks or titles changed).
    void RedrawPanes();
    // WM_USER_DATA_CHANGED, sent: toPanes to the pane panel, toPanels to the
    // tool menu and the play-control panel.
    void SendDataChanged(int toPanes, int toPanels);
    // WM_USER_OPEN_LISTED_FILE.
    void OpenListedFile(const QString& path, int maskGiven);
    // WM_USER_OPEN_FILE: plays what the recording list's file-list paths hold.
    void OnOpenFile();
    // Hides the audio chooser and the layout picker.
    void HidePopups();
    // What the frame does before a command's dialog or tool window: hide the
    // pop-ups ("H"), then pause playback ("P").
    void BeforeDialog(bool hidePopups, bool pause);
    void Pause() { m_panelSearch->PausePlayback(); }
    bool Loaded() const;

    // The frame's edges: what a press at a client point does.
    void PressAt(const QPoint& clientPoint, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods);

    CPanelSearch& PanelSearch() { return *m_panelSearch; }
    CPanelPane& PanelPane() { return *m_panelPane; }
    CProgressService& Progress() { return m_progress; }
    CHXImageList& SpeedPicker() { return *m_speedPicker; }
    CDlgPaneType& PaneTypePicker() { return *m_paneType; }
    CDlgAudioSet& AudioChooser() { return *m_audioSet; }
    CG711Codec& G711() { return m_g711; }
    FrameToolWindows& ToolWindows() { return m_tools; }
    // The driving database and the analysis window.
    CFrameAnalysis& Analysis() { return *m_analysis; }
    IRecordingList& RecordingList() { return *m_recordingList; }
    // The recording list window takes the frame's plain list's place.
    void SetRecordingList(std::unique_ptr<IRecordingList> list);
    void SetToolMenu(QWidget* toolMenu);
    IVolume* Volume() override;

    // State other windows read. The opened backup set's privacy mask (the
    // settings' backupMosaic) is in force while either mask flag is set.
    int maskGiven = 0;
    int maskFound = 0;
    QString recorderVersion;
    QString cardPath;
    QString cardRoot;
    QString deviceInfoRoot;
    std::int64_t preEventTime = 0;
    std::uint8_t indexKind = 0;

    // The map and G-sensor windows' top edges follow the frame's bottom edge
    // (LAYOUTINTERLOCK); the recording list and event list dock at its right.
    void FollowInfoWindows();
    void DockListWindows();
    // What a window opened over the player should keep off (placed: that
    // window, left out): the play controls and the window buttons, kept
    // clear; the tool strip,
    // weighing three times (with the frame); the frame and the player's other
    // shown windows; the analysis window's parts.
    std::vector<ScreenPart> ScreenParts(const QWidget* placed) const;
    // Shows the G-sensor and map windows that exist.
    void ShowInfoWindows();
    // The present layout as the default layout (DEFAULT* keys).
    bool SaveDefaultRects();
    // Whether the recording list docks at the frame (its attach state).
    std::function<bool()> listAttached;

    // Window state for the settings (close, move, size).
    ProfileRect WindowRect() const;
    void SaveWindowState();

    // CloseDataSteps
    void ClearRecorderVersion() override { recorderVersion.clear(); }
    void PausePlayback() override { Pause(); }
    void CloseVideo() override;
    void ClearDayTables() override;
    void HideToolWindows() override;
    void ClearSearchResults() override;
    void HideListWindows() override;
    void ClearSensorSamples() override;
    void ClearSource() override;
    void SendDataClosed() override;

    // PanelSearchHost
    void ToggleSpeedPicker(const QPoint& screenTopLeft) override;
    void PaneCapture(unsigned wParam) override;
    void PanelPressed(const QPoint& framePoint, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) override;
    void HideAudioChooser() override;

    // PaneHost
    const ViewerSettingsValues& Settings() const override;
    int DisplayMode() const override;
    double PlaybackSpeed() const override;
    bool PlaybackPlaying() const override;
    std::int64_t PlaybackTimeMs() const override;
    int ChannelFrameCount(int channel) const override;
    QString CameraTitle(int channel) const override;
    int CameraCount() const override;
    void ChooseCamera(int chosen, int shown) override;
    void OpenLayoutPicker(QPoint screenPoint) override;
    bool DebugMode() const override;
    bool BackupMaskLoaded() const override { return maskGiven != 0 || maskFound != 0; }
    QFont TitleFont() const override;
    QFont TextFont() const override;
    void SaveZoom(int channel, const PaneZoom& zoom) override;
    void SaveMirror(int channel, bool on) override;
    void SetMosaicSwitch(bool backup, int value) override;
    void PanesRedraw(int displayMode) override;
    void ClearRecordingLists() override;
    void OpenRecordings(const QStringList& paths) override;
    void PictureShown() override;

    // Whether a pane has shown a recording's picture since the frame was made.
    bool FirstPictureShown() const { return m_firstPictureShown; }

    // What the navigator's frame index borrows from the shell.
    FrameIndexShell& IndexShell() { return *m_indexShell; }
    void SetRecorderType(std::uint8_t type) { indexKind = type; }

    // The password prompt for recordings (tests answer it; without it the
    // frame asks with CDlgPassword).
    std::function<bool(std::uint32_t)> recordingPasswordPrompt;

    // WM_USER_VIEWER_SETTING: the viewer settings dialog.
    void OnViewerSetting();
    // WM_USER_LANGUAGE_CHANGED to the windows that show texts, in their
    // order, and the driving analysis its windows; the frame's painted
    // texts follow.
    void SendLanguageChanged();
    // WM_USER_CONFIGURATOR: the configuration program on the loaded card or
    // a picked card folder; the player takes no input until it ends.
    void OnConfigurator();
    // Events of WM_USER_SHELL_CHANGE (its lParam); the path is the
    // message's text.
    enum ShellEvent : int {
        kShellMediaInserted = 0x20,
        kShellMediaRemoved = 0x40,
        kShellDriveRemoved = 0x80,
        kShellDriveAdded = 0x100,
    };
    // WM_USER_SHELL_CHANGE: logs insertions; a removal goes to OnDriveRemoved.
    void OnShellChange(int event, const QString& path);
    // A volume mounted at path went away: when the loaded card or folder
    // lies on it, the workers that read the data are stopped, the data is
    // closed and REMOVEOK is shown.
    void OnDriveRemoved(const QString& path);
    // The system's word that its devices changed: logged and accepted
    // (true); no change is refused.
    bool OnDeviceChange();
    // The monitor's volumes that come and go reach the frame as
    // WM_USER_SHELL_CHANGE: a card back at a mount point seen before as an
    // inserted medium, one at a new mount point as an added drive; each look
    // that found a change also as a device change (null: none).
    void SetVolumeMonitor(VolumeMonitor* monitor);
    // Dialog workers that read the loaded data.
    DataWorkers& Workers() { return m_workers; }

    // 1 when the folder holds media, media/event, media/normal, config and
    // driving (names in any case), else 0.
    static int IsCardLayout(const QString& folder);
    // Seams: the folder picker and the places the configurator is looked for.
    std::function<QString(const QString& title, QWidget* parent)> configuratorFolderPicker;
    QStringList configuratorPrograms;

signals:
    // A modal dialog is about to run (the frame has paused).
    void dialogOpening();
    // The first picture of a recording is on the screen (once per frame;
    // logged too). What start-up holds back until then may begin.
    void firstPictureShown();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    bool onAccelerator(int id);
    bool acceleratorKey(QObject* receiver, QKeyEvent* e);
    void adjustPicture(bool brightness, int step);
    void swapCameras(std::uintptr_t wParam);
    void findPrivacyMask(const QString& path);
    void runPlayOption();
    // ID_EVENT_SEARCH: shows the event search window, placed the first time.
    void showEventSearch();
    void setupVolume();
    void updateCursor(const QPoint& clientPoint);

    CTracklensApp& m_app;
    CPanelMain* m_panelMain = nullptr;
    CPanelPane* m_panelPane = nullptr;
    CPanelSearch* m_panelSearch = nullptr;
    CHXImageList* m_speedPicker = nullptr;
    CDlgPaneType* m_paneType = nullptr;
    CDlgAudioSet* m_audioSet = nullptr;
    CProgressService m_progress;
    CG711Codec m_g711;
    std::unique_ptr<CVolumeOutMaster> m_volume;
    std::unique_ptr<IRecordingList> m_recordingList;
    std::unique_ptr<FrameIndexShell> m_indexShell;
    std::unique_ptr<CFrameCalendar> m_calendar;
    std::unique_ptr<CFrameAnalysis> m_analysis;
    FrameToolWindows m_tools;
    DataWorkers m_workers;
    bool m_closing = false;
    bool m_searchPlaced = false;  // the event search window was placed once
    bool m_firstPictureSeen = false;
    bool m_firstPictureShown = false;
    // Listed recordings opened so far (OpenListedFile).
    unsigned m_listedOpens = 0;
};

}  // namespace tl
