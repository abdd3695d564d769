// The main frame's part of the driving analysis: the driving database and
// the analysis window, made with the frame and kept as long as it lives.
// Command 180 scans the opened card's driving logs and shows the window;
// WM_USER_EDA_LOAD from the drive list runs the load with its progress
// window. The zoom graph window and the analysis map are made here too,
// hidden, and follow the day graph's cursor; the map takes each analysis's
// route. The window shows beside the frame the first time; the zoom and map
// buttons (commands 32786 and 228) show them at the selected second, beside
// the analysis window the first time. The print
// button (32787) shows the daily report window of the loaded day, the zoom
// window's PRINT the zoom-graph report window with its picture; a new load
// hides the daily report. The drive list's SETUP runs the analysis settings
// menu and its dialogs on the viewer settings.
// User-interface thread only.
#pragma once

#include "player/EDR/EDADatabase.h"
#include "player/EDR/gui/DlgMapInfo.h"
#include "player/shell/DialogPlacement.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace tl {

class AnalysisFollowers;
class CDlgManual;
class CDlgPrintDaily;
class CDlgPrintZoom;
class CDlgZoomGraph;
class CSkinStore;
class CViewerSettings;
struct ViewerSettingsValues;

class CFrameAnalysis {
public:
    // The window belongs to frame (it stays above it); settings and skins
    // must outlive this object.
    CFrameAnalysis(QWidget* frame, const ViewerSettingsValues& settings, const CSkinStore* skins);
    ~CFrameAnalysis();

    CEDADatabase& Database() { return m_db; }
    CDlgManual& Window() { return *m_window; }
    CDlgZoomGraph& ZoomGraph() { return *m_zoom; }
    CDlgMapInfo& Map() { return *m_map; }
    CDlgPrintDaily& DailyReport() { return *m_daily; }
    CDlgPrintZoom& ZoomReport() { return *m_zoomReport; }

    // Command 180: with a root, the drive list scans its driving folder and
    // the window shows (not activated). Without one nothing happens.
    void Open(const QString& root);
    // WM_USER_EDA_LOAD.
    void Load();
    // Commands of the analysis window: ID_EDA_MAPWINDOW, ID_EDA_ZOOM,
    // ID_EDA_PRINT. False for another command.
    bool OnCommand(int id);

    // ID_EDA_ZOOM: the zoom graph window around the selected second.
    void ShowZoomGraph();
    // ID_EDA_MAPWINDOW: the analysis map at the selected second.
    void ShowMap();

    // The viewer settings the drive list's SETUP dialogs edit and save; none
    // leaves SETUP without effect. The analysis and zoom windows are redrawn
    // after each SETUP, so new scales and thresholds show at once.
    void SetSettingsStore(CViewerSettings* settings);

    // ID_EDA_PRINT: the daily report of the database as it is now, placed
    // on the first monitor and shown.
    void ShowDailyReport();

    // The viewer's language changed: every window of the analysis, shown
    // or hidden, takes its texts from the new language file.
    void LanguageChanged();

    // The analysis window's parts as windows opened over it should keep
    // off them (none while it is hidden): its title bar, button bar and
    // status line kept clear, its drive list weighing ten times, its day
    // graphs twice.
    std::vector<ScreenPart> WindowParts() const;

    // What the windows of the analysis keep off when they are first shown,
    // (the frame's ScreenParts, which hold WindowParts); WindowParts alone
    // without it.
    std::function<std::vector<ScreenPart>(const QWidget* placed)> screenParts;

    // The print button's and the drive list's hooks; they show and hide the
    // daily report window (tests may replace them).
    std::function<void()> showDailyReport;
    std::function<void()> hideDailyReport;

private:
    // The first showing of the analysis window puts it beside the frame,
    // that of a result window beside the analysis window, where the screen
    // has room; where it has none, over the least important parts, never
    // over the frame's play controls, the analysis window's button bar or
    // its status line.
    void placeWindow();
    void placeBeside(QWidget& dialog);

    CEDADatabase m_db;
    std::unique_ptr<CDlgManual> m_window;
    std::unique_ptr<CDlgZoomGraph> m_zoom;
    std::unique_ptr<CDlgMapInfo> m_map;
    std::unique_ptr<CDlgPrintDaily> m_daily;
    std::unique_ptr<CDlgPrintZoom> m_zoomReport;
    std::unique_ptr<AnalysisFollowers> m_followers;
    QWidget* m_frame = nullptr;
    bool m_windowPlaced = false;
    bool m_zoomPlaced = false;
    bool m_mapPlaced = false;
};

}  // namespace tl
