#include "FrameAnalysis.h"

#include "DialogPlacement.h"
#include "MainFrame.h"

#include "player/EDR/gui/AnalysisFollowers.h"
#include "player/EDR/gui/DlgManual.h"
#include "player/EDR/gui/DlgPrintDaily.h"
#include "player/EDR/gui/DlgPrintZoom.h"
#include "player/EDR/gui/DlgSetup.h"
#include "player/EDR/gui/DlgZoomGraph.h"
#include "player/EDR/gui/WndGraph.h"
#include "player/EDR/gui/WndList.h"
#include "player/EDR/gui/WndStatus.h"
#include "player/core/TimeHelpers.h"
#include "player/core/ViewerSettings.h"

#include <QGuiApplication>
#include <QScreen>

namespace tl {
namespace {

// The analysis window's least height: its day graphs, drive list, calendar
// and buttons still whole.
constexpr int kLeastWindowHeight = 440;
// The zoom window's least width: its read-out line still whole.
constexpr int kLeastZoomWidth = 560;

// The reports are placed on the first monitor's work area.
QRect ReportMonitor()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// A window and all its parts painted again: its graphs, frames and status
// line are opaque children, which an update of the window alone leaves.
void RepaintAll(QWidget* window)
{
    window->update();
    for (QWidget* w : window->findChildren<QWidget*>())
        w->update();
}

}  // namespace

CFrameAnalysis::CFrameAnalysis(QWidget* frame, const ViewerSettingsValues& settings, const CSkinStore* skins)
    : m_frame(frame)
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

    // The result windows, hidden until their buttons ask for them; they
    // follow the day graph's cursor and the map takes each analysis's route.
    m_zoom = std::make_unique<CDlgZoomGraph>(m_db, &settings, frame);
    m_zoom->hide();
    KeepTitleBarOnScreen(m_zoom.get());
    m_map = std::make_unique<CDlgMapInfo>(settings, frame);
    m_map->hide();
    KeepTitleBarOnScreen(m_map.get());
    m_db.SetRouteSink(&m_map->Route());
    m_followers = std::make_unique<AnalysisFollowers>(m_zoom.get(), m_map.get());
    m_window->Graph().SetFollowers(m_followers.get());

    // The two reports, on the forms the button bar keeps.
    CPanelEDRMenu& menu = m_window->Panel().Menu();
    m_daily = std::make_unique<CDlgPrintDaily>(&settings, &menu.DailyReportForm(), frame);
    m_daily->hide();
    KeepTitleBarOnScreen(m_daily.get());
    m_zoomReport = std::make_unique<CDlgPrintZoom>(m_db, &settings, &menu.ZoomReportForm(), frame);
    m_zoomReport->hide();
    KeepTitleBarOnScreen(m_zoomReport.get());
    showDailyReport = [this] { ShowDailyReport(); };
    hideDailyReport = [this] { m_daily->hide(); };
    QObject::connect(&m_zoom->Graph(), &CWndZoomGraph::PrintCaptured, m_zoomReport.get(), [this](const QImage& capture) {
        m_zoomReport->ShowReport(capture, ReportMonitor());
    });
}

CFrameAnalysis::~CFrameAnalysis()
{
    // The page lets go of its followers and the database of the map first.
    m_window->Graph().SetFollowers(nullptr);
    m_db.SetRouteSink(nullptr);
}

void CFrameAnalysis::SetSettingsStore(CViewerSettings* settings)
{
    if (!settings) {
        m_window->List().runSetup = nullptr;
        return;
    }
    m_window->List().runSetup = [this, settings] {
        RunAnalysisSetup(*settings, &m_window->List());
        // The graphs, the status line and the zoom window draw from the
        // settings: what an OK stored shows at once.
        RepaintAll(m_window.get());
        RepaintAll(m_zoom.get());
    };
}

void CFrameAnalysis::Open(const QString& root)
{
    if (root.isEmpty())
        return;
    m_window->List().SetRootFolder(root);
    m_window->List().ScanDrivingFolder();
    if (!m_windowPlaced && !m_window->isVisible() && m_frame && m_frame->isVisible()) {
        placeWindow();
        m_windowPlaced = true;
    }
    m_window->show();
}

void CFrameAnalysis::Load()
{
    m_window->RunLoad();
}

bool CFrameAnalysis::OnCommand(int id)
{
    switch (id) {
    case edacmd::ID_EDA_MAPWINDOW: ShowMap(); break;
    case edacmd::ID_EDA_ZOOM: ShowZoomGraph(); break;
    case edacmd::ID_EDA_PRINT:
        if (showDailyReport)
            showDailyReport();
        break;
    default: return false;
    }
    return true;
}

void CFrameAnalysis::LanguageChanged()
{
    m_window->LanguageChanged();
    m_zoom->LanguageChanged();
    m_map->LanguageChanged();
    m_daily->LanguageChanged();
    m_zoomReport->LanguageChanged();
}

void CFrameAnalysis::ShowDailyReport()
{
    m_daily->SetAnalysisResult(m_db);
    m_daily->ShowReport(ReportMonitor());
}

void CFrameAnalysis::ShowZoomGraph()
{
    if (!m_zoomPlaced && !m_zoom->isVisible())
        placeBeside(*m_zoom);
    m_zoomPlaced = true;
    // Hidden, the window has not followed the cursor: it takes the selected
    // second's record now.
    if (m_db.result.recordCount > 0)
        OpenZoomGraphAt(*m_zoom, m_db, SystemTimeToTime(m_db.selectedTime));
    else
        m_zoom->ShowZoom();
}

void CFrameAnalysis::ShowMap()
{
    if (!m_mapPlaced && !m_map->isVisible())
        placeBeside(*m_map);
    m_mapPlaced = true;
    if (m_db.result.recordCount > 0)
        OpenAnalysisMapAt(*m_map, m_db, SystemTimeToTime(m_db.selectedTime));
    else
        m_map->ShowMap();
}

void CFrameAnalysis::placeWindow()
{
    // Where the screen has no room for it beside the player, the window may
    // be lower, down to what keeps its graphs, drive list and calendar whole.
    MoveWindowBeside(*m_window, m_frame->frameGeometry(),
                     screenParts ? screenParts(m_window.get()) : std::vector<ScreenPart>{}, nullptr,
                     QSize(m_window->width(), kLeastWindowHeight));
}

std::vector<ScreenPart> CFrameAnalysis::WindowParts() const
{
    if (!m_window->isVisible())
        return {};
    CPanelManual& panel = m_window->Panel();
    std::vector<ScreenPart> parts{
        {GlobalRect(panel.Menu()), 1, true},
        {GlobalRect(m_window->Status()), 1, true},
        {GlobalRect(m_window->List()), 9, false},
        {GlobalRect(m_window->Graph()), 1, false},
    };
    // Its title bar too, where the window system gave it one.
    const QRect outer = m_window->frameGeometry();
    if (const int title = m_window->geometry().top() - outer.top(); title > 0)
        parts.push_back({QRect(outer.left(), outer.top(), outer.width(), title), 1, true});
    return parts;
}

void CFrameAnalysis::placeBeside(QWidget& dialog)
{
    if (!m_window->isVisible())
        return;  // left where the window system puts it
    // The zoom graphs may be narrower where the screen has no room for them.
    const QSize least = &dialog == m_zoom.get() ? QSize(kLeastZoomWidth, dialog.height()) : QSize();
    MoveWindowBeside(dialog, m_window->frameGeometry(), screenParts ? screenParts(&dialog) : WindowParts(),
                     m_window.get(), least);
}

}  // namespace tl
