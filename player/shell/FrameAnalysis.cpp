#include "FrameAnalysis.h"

#include "DialogPlacement.h"
#include "MainFrame.h"

#include "player/EDR/gui/DlgManual.h"
#include "player/EDR/gui/WndList.h"
#include "player/core/ViewerSettings.h"

namespace tl {

CFrameAnalysis::CFrameAnalysis(QWidget* frame, const ViewerSettingsValues& settings, const CSkinStore* skins)
{
    m_db.SetSettings(&settings);
    m_db.SetMainFrame(frame);
    m_window = std::make_unique<CDlgManual>(m_db, &settings, skins, frame);
    m_window->hide();
    KeepTitleBarOnScreen(m_window.get());
    m_window->accelerator = AcceleratorCommand;
    if (frame)
        m_window->List().SetLoadTarget(frame);
    m_window->List().hideDailyReport = [this] {
        if (hideDailyReport)
            hideDailyReport();
    };
}

CFrameAnalysis::~CFrameAnalysis() = default;

void CFrameAnalysis::Open(const QString& root)
{
    if (root.isEmpty())
        return;
    m_window->List().SetRootFolder(root);
    m_window->List().ScanDrivingFolder();
    m_window->show();
}

void CFrameAnalysis::Load()
{
    m_window->RunLoad();
}

bool CFrameAnalysis::OnCommand(int id)
{
    std::function<void()>* hook = nullptr;
    switch (id) {
    case edacmd::ID_EDA_MAPWINDOW: hook = &showMap; break;
    case edacmd::ID_EDA_ZOOM: hook = &showZoomGraph; break;
    case edacmd::ID_EDA_PRINT: hook = &showDailyReport; break;
    default: return false;
    }
    if (*hook)
        (*hook)();
    return true;
}

}  // namespace tl
