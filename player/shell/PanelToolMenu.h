// The tool strip along the top of the main window: picture buttons for the
// player's commands, the window buttons at its right end, their enabling by
// the loaded data, tool tips in the user's language and the pane-layout
// picker's choice turned into the stored view mode. User-interface thread only.
#pragma once

#include "player/core/BmpCtrl.h"

#include <QWidget>

#include <cstdint>
#include <vector>

class QMouseEvent;

namespace tl {

class CHXButton;
class CSkinStore;

// Command identifiers the strip sends to the main frame.
namespace cmd {
inline constexpr int ID_BACKUP = 165;
inline constexpr int ID_BACKUP_VIEW = 166;
inline constexpr int ID_CLOSE_DATA = 175;
inline constexpr int ID_MAP_WINDOW = 176;
inline constexpr int ID_VIEW_INFORMATION = 177;
inline constexpr int ID_LOAD_FILE = 178;
inline constexpr int ID_DRIVING_ANALYSIS = 180;
inline constexpr int ID_SAVE_AVI = 187;
inline constexpr int ID_SAVE_JPG = 188;
inline constexpr int ID_EVENT_SEARCH = 190;
inline constexpr int ID_SEARCH_LOG = 191;  // no control sends it
inline constexpr int ID_PRIVACY_SET = 192;
inline constexpr int ID_REMOVE_DRIVE = 202;
inline constexpr int ID_SAVE_META = 203;
inline constexpr int ID_LOAD_SD = 206;
inline constexpr int ID_INIT_SD = 212;
inline constexpr int ID_FILE_PRINT = 57607;
}  // namespace cmd

// What the strip needs of the main frame.
class ToolMenuHost {
public:
    virtual ~ToolMenuHost() = default;
    // A WM_COMMAND queued to the frame (lParam 0).
    virtual void PostCommand(int id) = 0;
    // A WM_COMMAND handled before this returns (ID_CLOSE_DATA).
    virtual void SendCommand(int id) = 0;
    // A numbered message queued to the frame.
    virtual void PostFrameMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) = 0;
    // Shows the recording list window.
    virtual void ShowRecordingList() {}
    // Copies the recorder version into the application and shows the About box.
    virtual void ShowAbout() {}
    // The event search window takes its range from the loaded data.
    virtual void SetEventSearchRange() {}
    // The viewer settings: VIEWMODE written (false when it could not be) and LAYOUTTYPE.
    virtual bool SaveViewMode(int mode) = 0;
    virtual int LayoutType() const { return 0; }
    // Window buttons.
    virtual void SaveAppRect() {}
    virtual void ApplyDefaultRects() {}
    virtual void MinimizeFrame() {}
    virtual void MaximizeFrame() {}
    virtual void RestoreFrame() {}
    // Stops the progress thread when it runs (and deletes it).
    virtual void StopProgressThread() {}
    virtual void CloseFrame() {}
    // The frame's handling of its borderless window, for presses and moves
    // over the strip (point in the frame's client, which the strip starts).
    virtual void ForwardMouse(QMouseEvent* /*event*/) {}
};

class CPanelToolMenu : public QWidget {
    Q_OBJECT
public:
    // Button identifiers.
    enum : int {
        kLoadSd = 1380,
        kLoadFile = 1053,
        kCloseData = 1049,
        kRemoveDrive = 1352,
        kFileList = 1397,
        kViewInformation = 1051,
        kMapWindow = 1316,
        kEventSearch = 1050,
        kPrivacySet = 1059,
        kSaveJpg = 1052,
        kSaveAvi = 1045,
        kPrintImage = 1058,
        kSaveMeta = 1359,
        kBackup = 1046,
        kBackupView = 1047,
        kInitSd = 1048,
        kViewerSetting = 1060,
        kConfigurator = 1400,
        kDrivingAnalysis = 1055,
        kAbout = 1044,
        kDefaultFrame = 1350,
        kMinimize = 101,
        kMaximize = 193,
        kRestore = 194,
        kExit = 103,
    };

    CPanelToolMenu(ToolMenuHost& host, const CSkinStore& skins, QWidget* parent = nullptr);
    ~CPanelToolMenu() override;

    // WM_USER_DATA_CHANGED: 2 enables the data buttons, anything else disables them.
    void OnDataChanged(int state);
    // WM_USER_SET_LAYOUT from the layout picker: a cell 0-8 stores its
    // layout type as VIEWMODE (cells 0-7 types 1-8, the ninth cell the
    // single pane, 0) and forwards the pick; anything else does nothing.
    void OnSetLayout(int index);
    // WM_USER_LANGUAGE_CHANGED: the tool tips of the command buttons.
    void ReloadToolTips();
    // DEFAULTFRAME follows LAYOUTTYPE (the settings dialog calls this after saving).
    void UpdateDefaultFrameButton();
    // The window buttons follow the frame's state: Restore while it is
    // maximised, Maximize otherwise (whatever maximised or restored it).
    void ShowFrameMaximised(bool maximised);

    // The button with that identifier; null for an unknown one.
    CHXButton* Button(int id) const;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void onClicked(int id);
    void placeWindowButtons();

    ToolMenuHost& m_host;
    struct Entry {
        int id;
        CHXButton* button;
    };
    std::vector<Entry> m_buttons;
    CBmpCtrl m_barPicture;
    CBmpCtrl m_titlePicture;
    CBmpCtrl m_rowPicture;
};

}  // namespace tl
