/*
 * Keeps a map page and its strip in step with the loaded drive. A gathered route crosses from the
 * loading thread to the window's thread by a queued call. The page view is made one event loop
 * turn after the first showing, so a route that comes sooner is parked and handed over once the
 * view exists. The strip moves the page's centre directly, and does nothing while there is no
 * view.
 */
#include "DlgMapInfo.h"

#include "DlgZoomGraph.h"

#include "player/EDR/EDADatabase.h"
#include "player/control/map/HXHtmlView.h"
#include "player/control/map/MapPageSetup.h"
#include "player/core/ViewerSettings.h"

#include <QMetaObject>
#include <QTimer>

namespace tl {

namespace {

std::unique_ptr<CHXHtmlView> makeAnalysisView(const ViewerSettingsValues& settings, QWidget* parent)
{
    return std::make_unique<CHXHtmlView>(AnalysisMapPageSetup(settings.programFolder, settings.mapTileUrl), parent);
}

}  // namespace

// The lambda keeps a reference to settings and runs only when the view is made, so settings must
// live at least until then, and the folder and tile address used are those of that moment.
CDlgMapInfo::CDlgMapInfo(const ViewerSettingsValues& settings, QWidget* parent)
    : CDlgMapInfo(&settings, [&settings](QWidget* p) { return makeAnalysisView(settings, p); }, parent)
{
}

CDlgMapInfo::CDlgMapInfo(const ViewerSettingsValues* settings, ViewFactory makeView, QWidget* parent)
    : QDialog(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("DlgMapInfo"));
    setMinimumSize(kMinWidth, kMinHeight);
    resize(kWidth, kHeight);
    m_strip = new CWndEDRMapInfo(settings, this);
    // The handler looks the view up at each call, because neither the area nor its view exists yet
    // at this point.
    m_strip->SetCentreHandler([this](double latitude, double longitude) {
        if (CHXHtmlView* view = m_area->view())
            view->MoveCenter(latitude, longitude);
    });
    m_area = std::make_unique<MapViewArea>(*this, *m_strip, CWndEDRMapInfo::kHeight, std::move(makeView),
                                           "[CDlgMapInfo] the analysis map cannot be shown; the window says so");
    LanguageChanged();
}

void CDlgMapInfo::LanguageChanged()
{
    m_area->LanguageChanged();
    m_area->Layout();
}

CDlgMapInfo::~CDlgMapInfo()
{
    // The area was given references to the dialog and the strip. Both still exist here: child
    // widgets are deleted later, by the base class destructor.
    m_area.reset();
}

void CDlgMapInfo::RouteHandOff::ClearRoute()
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Swapping with an empty vector also frees the memory, which clear() would keep.
    std::vector<HX_MapPath>().swap(m_points);
}

void CDlgMapInfo::RouteHandOff::AddPathPoint(SYSTEMTIME time, double latitude, double longitude)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Latitude comes first in the call, but HX_MapPath takes longitude first.
    m_points.push_back(HX_MapPath{time, longitude, latitude});
}

void CDlgMapInfo::RouteHandOff::DrawRoute()
{
    std::vector<HX_MapPath> route;
    {
        // The lock covers only the swap, which also leaves m_points empty for the next route.
        std::lock_guard<std::mutex> lock(m_lock);
        route.swap(m_points);
    }
    // Queued: the window takes the route on its own thread (and never, when
    // it is gone first).
    QMetaObject::invokeMethod(
        &m_dialog, [dialog = &m_dialog, route = std::move(route)]() mutable { dialog->ShowRoute(std::move(route)); },
        Qt::QueuedConnection);
}

void CDlgMapInfo::ShowRoute(std::vector<HX_MapPath> points)
{
    if (CHXHtmlView* view = m_area->view()) {
        view->ReplaceRoute(std::move(points));
        return;
    }
    // A newer route replaces one still waiting; the flag is separate, so an empty route is
    // delivered too.
    m_waitingRoute = std::move(points);
    m_routeWaiting = true;
}

void CDlgMapInfo::ShowMap()
{
    show();
    raise();
    activateWindow();
}

void CDlgMapInfo::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_viewAsked)
        return;
    // Set before the timer fires, so a second showing cannot queue a second view.
    m_viewAsked = true;
    // Made from the event loop: the window appears with its strip first.
    QTimer::singleShot(0, this, [this] { makeView(); });
}

void CDlgMapInfo::makeView()
{
    // On failure the route stays parked, and later showings do not try again.
    if (!m_area->MakeView())
        return;
    if (m_routeWaiting) {
        m_area->view()->ReplaceRoute(std::move(m_waitingRoute));
        m_waitingRoute.clear();
        m_routeWaiting = false;
    }
}

void CDlgMapInfo::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Qt holds back the resize event of a hidden widget until it is shown, so the constructor's
    // resize() does not get here before m_area is made.
    m_area->Layout();
}

void OpenAnalysisMapAt(CDlgMapInfo& dialog, CEDADatabase& db, std::int64_t seconds)
{
    SelectAnalysisSecond(db, seconds);
    dialog.Strip()->SetRecord(db.FindRecordByTime(seconds));
    dialog.ShowMap();
}

}  // namespace tl
