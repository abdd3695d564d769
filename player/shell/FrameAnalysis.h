// The main frame's part of the driving analysis: the driving database and
// the analysis window, made with the frame and kept as long as it lives.
// Command 180 scans the opened card's driving logs and shows the window;
// WM_USER_EDA_LOAD from the drive list runs the load with its progress
// window. The analysis window's zoom, map and print buttons (commands 32786,
// 228 and 32787) reach the windows that set the hooks below; a hook not set
// leaves its button without effect.
// User-interface thread only.
#pragma once

#include "player/EDR/EDADatabase.h"

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace tl {

class CDlgManual;
class CSkinStore;
struct ViewerSettingsValues;

class CFrameAnalysis {
public:
    // The window belongs to frame (it stays above it); settings and skins
    // must outlive this object.
    CFrameAnalysis(QWidget* frame, const ViewerSettingsValues& settings, const CSkinStore* skins);
    ~CFrameAnalysis();

    CEDADatabase& Database() { return m_db; }
    CDlgManual& Window() { return *m_window; }

    // Command 180: with a root, the drive list scans its driving folder and
    // the window shows (not activated). Without one nothing happens.
    void Open(const QString& root);
    // WM_USER_EDA_LOAD.
    void Load();
    // Commands of the analysis window: ID_EDA_MAPWINDOW, ID_EDA_ZOOM,
    // ID_EDA_PRINT. False for another command.
    bool OnCommand(int id);

    // The analysis result windows (the zoom graph, the analysis map, the
    // daily report) join here.
    std::function<void()> showZoomGraph;
    std::function<void()> showMap;
    std::function<void()> showDailyReport;
    std::function<void()> hideDailyReport;

private:
    CEDADatabase m_db;
    std::unique_ptr<CDlgManual> m_window;
};

}  // namespace tl
