// Joins the recording list window, the tool strip and the card choosers to
// the main frame: the list window takes the frame's plain list's place, the
// strip takes the top of the frame, and the strip's load-card and load-file
// commands run the openers. Made by the application object right after the
// frame and destroyed after it.
//
// Threads: user-interface thread only.
#pragma once

#include "player/shell/CardOpening.h"
#include "player/shell/DlgOpenSD.h"
#include "player/shell/DlgSDList.h"
#include "player/shell/PanelToolMenu.h"

#include "common/VolumeMonitor.h"
#include "common/Volumes.h"
#include "common/format/CardInit.h"
#include "common/format/FormatRunner.h"

#include <memory>

namespace tl {

class CMainFrame;
class CTracklensApp;

// The first argument that names an existing folder (a card or a copy of one
// to open at start-up); empty when there is none.
QString CardFolderArgument(const QStringList& args);

class CFileListWiring final : public RecordingListHost, public ToolMenuHost, public CardOpeningFrame {
public:
    CFileListWiring(CTracklensApp& app, CMainFrame& frame,
                    std::unique_ptr<VolumeProvider> volumes = std::make_unique<SystemVolumeProvider>());
    ~CFileListWiring() override;

    CDlgSDList& List() { return *m_list; }
    CPanelToolMenu& Strip() { return *m_strip; }
    // Runs a strip command now (the strip posts them here).
    void RunCommand(int id);
    // Opens a card or card copy as the card chooser's folder button does
    // (a folder given on the command line).
    int OpenCardFolder(const QString& folder);
    // ID_REMOVE_DRIVE: closes the data, asks for a card (CDlgDisconnect)
    // and ejects it, its file systems unmounted first.
    void OnRemoveDrive();
    // ID_INIT_SD: the player's card initialisation.
    void OnInitSD();
    VolumeMonitor& Monitor() { return *m_monitor; }

    // RecordingListHost
    void OpenListedFile(const QString& path, int memoFlag) override;
    RowOptions ListRowOptions() const override;
    void HideEventList() override;
    bool IsEventListVisible() const override;
    void ShowEventList() override;
    void SeekToRecordingEnd() override;
    void SetPlaybackMask(const MosaicRegions& mask) override;

    // ToolMenuHost
    void PostCommand(int id) override;
    void SendCommand(int id) override;
    void PostFrameMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override;
    void ShowRecordingList() override;
    void ShowAbout() override;
    bool SaveViewMode(int mode) override;
    int LayoutType() const override;
    void SaveAppRect() override;
    void ApplyDefaultRects() override;
    void MinimizeFrame() override;
    void MaximizeFrame() override;
    void RestoreFrame() override;
    void CloseFrame() override;
    void ForwardMouse(QMouseEvent* event) override;

    // CardOpeningFrame
    void CloseData() override;
    bool RunCardChooser() override;
    QString CardPath() const override;
    void SetCardRoot(const QString& root) override;
    void SetDeviceInfoRoot(const QString& root) override;
    void SetRecorderVersion(const QString& version) override;
    void SetCardTitles(const CardTitles& titles) override;
    // The card and file openers and the tool menu's data-changed handler:
    // the event search's FROM from the opened data.
    void SetEventSearchRange() override;
    void SetSourceKind(int kind) override;
    void SendDataLoaded() override;
    QStringList AskRecordingFiles() override;
    void PlaceRecordingList() override;
    QObject* MessageOwner() override;

    // Test seams: the card chooser's folder picker and the file dialog.
    FolderPicker folderPicker = PickFolderWithPathDialog;
    std::function<QStringList(QWidget*)> fileDialog;
    // The card to eject (the drive chooser when unset; empty: cancelled).
    std::function<QString()> ejectChooser;
    // The card initialisation's folder picker (CPathDialog limited to
    // removable drives when unset; empty: cancelled), format dialog runs
    // (the player's CDlgFormatSD when unset) and backup folder.
    std::function<QString(const QString& title)> initFolderPicker;
    std::function<format::FormatDialogOutcome(const format::CardVolume&)> formatDialog;
    QString initBackupDir;
    // Mounts, unmounts and ejects; formats.
    std::unique_ptr<format::ICardBackend> cardBackend = std::make_unique<format::SystemCardBackend>();
    std::unique_ptr<format::IFormatRunner> formatRunner;
    // The trkformat helper the card initialisation's runner starts (beside
    // the program when empty).
    QString formatHelper;

private:
    CTracklensApp& m_app;
    CMainFrame& m_frame;
    std::unique_ptr<VolumeProvider> m_volumes;
    std::unique_ptr<VolumeMonitor> m_monitor;
    // Both belong to the frame (the list window is its tool window, the strip
    // a child of its main panel); this object outlives the frame.
    CDlgSDList* m_list = nullptr;
    CPanelToolMenu* m_strip = nullptr;
    QString m_givenFolder;  // the folder the chooser hands over without showing
};

}  // namespace tl
