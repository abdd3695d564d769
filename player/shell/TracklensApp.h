// The player's application object: the home of the process-wide state (the
// viewer settings, the skin pack, the shared fonts, the monitor list, the
// mail program's paths and a few values several windows read) and the
// start-up that brings the player up in its fixed order:
//   settings -> start-up file check -> "/debug" -> skin pack and its pictures
//   -> main frame -> placement -> viewer password -> command line.
// One object per program; g_pTracklensApp and g_pMainFrame point to it and
// its frame from start-up to the end.
//
// Threads: user-interface thread only.
#pragma once

#include "player/control/MonitorList.h"
#include "player/core/BmpCtrl.h"
#include "player/core/SharedFonts.h"
#include "player/core/SkinStore.h"
#include "player/core/ViewerSettings.h"
#include "player/shell/ShellRules.h"

#include "common/Volumes.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QScreen;

namespace tl {

class CFileListWiring;
class CMainFrame;
class VolumeBackend;

class CTracklensApp {
public:
    CTracklensApp();
    ~CTracklensApp();
    CTracklensApp(const CTracklensApp&) = delete;
    CTracklensApp& operator=(const CTracklensApp&) = delete;

    // Brings the player up; false ends the program. args are the program's
    // arguments without its name.
    bool InitInstance(const QStringList& args);
    int ExitInstance();
    // The About box with the recorder version text set here.
    void OnAppAbout();

    // Opens Tracklens.chk of the program folder; when it cannot, shows
    // "CHECKFILE : Tracklens.chk" and skips the language file and the mail
    // paths. Loads the settings again and the language file otherwise.
    bool CheckStartupFiles();

    CViewerSettings& Settings() { return *m_settings; }
    const CViewerSettings& Settings() const { return *m_settings; }
    CSkinStore& Skins() { return m_skins; }
    const SharedFonts& Fonts() const { return m_fonts; }
    CMonitorList& Monitors() { return m_monitors; }
    CMainFrame* MainFrame() const { return m_frame.get(); }
    // The recording list window, the tool strip and the card openers.
    CFileListWiring* FileLists() const { return m_fileLists.get(); }

    int DebugMode = 0;
    QString currentDirectory;
    QString mailProgramPath;
    QString mailFolder;
    std::uint32_t recordingPassword = 0;
    QString m_strRecorderVersion;
    int lastMasterVolume = -1;
    ProfileRect firstMonitorRect;
    ProfileRect workArea;
    CBmpCtrl speedPickerImage;  // skin 32
    CBmpCtrl paneTypeImage;     // skin 41
    CBmpCtrl paneIdleImage;     // skin 0, the picture of an idle pane

    // The recording that start-up handed to the frame (empty when none).
    const QString& StartupRecording() const { return m_startupRecording; }

    // Test seams: the viewer password prompt (true when confirmed) and the
    // screen placement works on (monitor 0's full and available area).
    std::function<bool()> viewerPasswordPrompt;
    std::function<std::pair<QRect, QRect>()> screenAreas;
    // The master volume's backend (default: the sound server's, or none).
    std::function<std::unique_ptr<VolumeBackend>()> volumeBackend;
    // The mounted volumes the card choosers list and the monitor watches
    // (default: the machine's).
    std::function<std::unique_ptr<VolumeProvider>()> volumeProvider;

private:
    void placeFrame();
    void restoreSensorWindow();

    std::unique_ptr<CViewerSettings> m_settings;
    CSkinStore m_skins;
    SharedFonts m_fonts;
    CMonitorList m_monitors;
    // The recording list, tool strip and card openers; outlives the frame.
    std::unique_ptr<CFileListWiring> m_fileLists;
    std::unique_ptr<CMainFrame> m_frame;
    QString m_startupRecording;
};

extern CTracklensApp* g_pTracklensApp;
extern CMainFrame* g_pMainFrame;

}  // namespace tl
