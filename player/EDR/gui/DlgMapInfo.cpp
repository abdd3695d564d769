#include "DlgMapInfo.h"

#include "DlgZoomGraph.h"

#include "common/LangText.h"
#include "player/EDR/EDADatabase.h"
#include "player/control/map/HXHtmlView.h"
#include "player/control/map/MapPageSetup.h"
#include "player/core/Log.h"
#include "player/core/ViewerSettings.h"

#include <QLabel>
#include <QMetaObject>
#include <QTimer>

namespace tl {

namespace {

std::unique_ptr<CHXHtmlView> makeAnalysisView(const ViewerSettingsValues& settings, QWidget* parent)
{
    return std::make_unique<CHXHtmlView>(AnalysisMapPageSetup(settings.programFolder, settings.mapTileUrl), parent);
}

}  // namespace

CDlgMapInfo::CDlgMapInfo(const ViewerSettingsValues& settings, QWidget* parent)
    : CDlgMapInfo(&settings, [&settings](QWidget* p) { return makeAnalysisView(settings, p); }, parent)
{
}

CDlgMapInfo::CDlgMapInfo(const ViewerSettingsValues* settings, ViewFactory makeView, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_makeView(std::move(makeView))
{
    setObjectName(QStringLiteral("DlgMapInfo"));
    setMinimumSize(kMinWidth, kMinHeight);
    resize(kWidth, kHeight);
    m_strip = new CWndEDRMapInfo(settings, this);
    m_strip->SetCentreHandler([this](double latitude, double longitude) {
        if (m_view)
            m_view->MoveCenter(latitude, longitude);
    });
    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("MapNotice"));
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setWordWrap(true);
    m_notice->setMargin(16);
    m_notice->hide();
    LanguageChanged();
}

void CDlgMapInfo::LanguageChanged()
{
    setWindowTitle(GetLangText(u"ToolTip", u"MAPWINDOW", QStringLiteral("MAPWINDOW")));
    m_notice->setText(GetLangText(u"Message", u"MAPENGINEFAILED", QStringLiteral("MAPENGINEFAILED")));
    layoutChildren();
}

CDlgMapInfo::~CDlgMapInfo()
{
    m_view.reset();
}

void CDlgMapInfo::RouteHandOff::ClearRoute()
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<HX_MapPath>().swap(m_points);
}

void CDlgMapInfo::RouteHandOff::AddPathPoint(SYSTEMTIME time, double latitude, double longitude)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_points.push_back(HX_MapPath{time, longitude, latitude});
}

void CDlgMapInfo::RouteHandOff::DrawRoute()
{
    std::vector<HX_MapPath> route;
    {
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
    if (m_view) {
        m_view->ReplaceRoute(std::move(points));
        return;
    }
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
    m_viewAsked = true;
    // Made from the event loop: the window appears with its strip first.
    QTimer::singleShot(0, this, [this] { makeView(); });
}

void CDlgMapInfo::makeView()
{
    if (m_makeView)
        m_view = m_makeView(this);
    if (!m_view)
        return;
    m_view->SetFailureHandler([this](bool failed) { showNotice(failed); });
    m_mapCreated = m_view->CreateView(this, QRect());
    if (!m_mapCreated) {
        m_view.reset();
        showNotice(true);
        return;
    }
    layoutChildren();
    m_view->OnInitialUpdate();
    if (m_routeWaiting) {
        m_view->ReplaceRoute(std::move(m_waitingRoute));
        m_waitingRoute.clear();
        m_routeWaiting = false;
    }
}

void CDlgMapInfo::showNotice(bool shown)
{
    if (shown && !m_notice->isVisibleTo(this))
        TL_WRITE_LOG("[CDlgMapInfo] the analysis map cannot be shown; the window says so");
    m_notice->setVisible(shown);
    layoutChildren();
}

QString CDlgMapInfo::notice() const
{
    return m_notice->isVisibleTo(this) ? m_notice->text() : QString();
}

void CDlgMapInfo::layoutChildren()
{
    const int cx = width();
    const int cy = height();
    const int mapHeight = std::max(0, cy - CWndEDRMapInfo::kHeight);
    const bool noticeShown = m_notice->isVisibleTo(this);
    if (m_view && m_mapCreated) {
        m_view->setGeometry(0, 0, cx, mapHeight);
        m_view->setVisible(!noticeShown);
        m_view->raise();
    }
    m_notice->setGeometry(0, 0, cx, mapHeight);
    m_strip->setGeometry(0, mapHeight, cx, CWndEDRMapInfo::kHeight);
    m_strip->show();
    m_strip->raise();
}

void CDlgMapInfo::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    layoutChildren();
}

void OpenAnalysisMapAt(CDlgMapInfo& dialog, CEDADatabase& db, std::int64_t seconds)
{
    SelectAnalysisSecond(db, seconds);
    dialog.Strip()->SetRecord(db.FindRecordByTime(seconds));
    dialog.ShowMap();
}

}  // namespace tl
