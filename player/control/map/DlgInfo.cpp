/*
 * Runs the map window: frame records centre the map and fill the strip, route points are queued
 * until a view exists, and a resize lines up the neighbouring windows. The view is made late:
 * showing the window or lifting the hold, whichever comes last, starts a zero timer, which makes
 * the view and then hands over the queued route. The message handler, the route queue and the
 * resize handler all have to work before that moment, with no view present.
 */
#include "DlgInfo.h"

#include "HXHtmlView.h"
#include "common/UserMessage.h"
#include "player/core/GpsHelpers.h"

#include <QCloseEvent>
#include <QResizeEvent>
#include <QTimer>

namespace tl {

// Works on values alone and moves nothing. Take main (0, 0, 1000, 700), map (400, 600, 1000, 1000)
// and sensor (0, 620, 380, 1000), each as left, top, right, bottom: main gets bottom 600, and the
// sensor window goes to (0, 600, 400, 1000).
MapInterlockMoves ComputeMapInterlock(const ProfileRect& keptMain, const ProfileRect& map,
                                      const std::optional<ProfileRect>& sensor, const ProfileRect& workArea)
{
    MapInterlockMoves moves;
    ProfileRect main = keptMain;
    if (main.bottom != map.top)
        main.bottom = map.top;
    // A map starting at or above the main window's top would leave that window no height, so its
    // top goes up to the work area's. With main top 300 and map top 200 it then runs from the work
    // area's top to 200.
    if (map.top <= main.top)
        main.top = workArea.top;
    if (main != keptMain)
        moves.mainRect = main;

    if (sensor) {
        ProfileRect target;
        // The sensor window keeps its left edge unless the map begins further left, which would
        // turn its width negative; then it starts at the work area's edge.
        target.left = map.left < sensor->left ? workArea.left : sensor->left;
        target.top = map.top;
        target.right = map.left;
        target.bottom = map.bottom;
        // Compare the edges that meet: the sensor window's right edge with
        // the map window's left edge, and the shared top and bottom.
        const bool inPlace = sensor->top == map.top && sensor->right == map.left && sensor->bottom == map.bottom;
        if (!inPlace)
            moves.sensorRect = target;
    }
    return moves;
}

namespace {

std::unique_ptr<CHXHtmlView> makePlayerView(const CViewerSettings& settings, QWidget* parent)
{
    return std::make_unique<CHXHtmlView>(PlayerMapPageSetup(settings.programFolder, settings.mapTileUrl), parent);
}

}  // namespace

// The factory keeps a reference to settings and runs long after this constructor, when the view is
// made.
CDlgInfo::CDlgInfo(CViewerSettings& settings, MapWindowFrame* frame, QWidget* parent)
    : CDlgInfo(settings, frame, [&settings](QWidget* p) { return makePlayerView(settings, p); }, parent)
{
}

CDlgInfo::CDlgInfo(CViewerSettings& settings, MapWindowFrame* frame, ViewFactory makeView, QWidget* parent)
    : QDialog(parent, Qt::Tool), m_settings(settings), m_frame(frame)
{
    setObjectName(QStringLiteral("MapWindow"));
    setMinimumSize(260, 260);
    m_strip = new CWndMapInfo(this);
    m_strip->setGeometry(0, 0, width(), 240);
    m_strip->SetFormats(settings.useMile != 0, settings.dateFormat, settings.timeFormat);
    m_strip->show();
    // The area is given the strip, so the strip comes first; OnLanguageChanged and Layout use the
    // area, so they come after.
    m_area = std::make_unique<MapViewArea>(*this, *m_strip, CWndMapInfo::kHeight, std::move(makeView),
                                           "[CDlgInfo] the map cannot be shown; the map window says so");
    OnLanguageChanged();
    m_area->Layout();
}

CDlgInfo::~CDlgInfo()
{
    // Lets the area go while the strip and the route queue still exist. Left to member destruction
    // it would outlive m_route, which is declared after it.
    m_area.reset();
}

void CDlgInfo::OnLanguageChanged()
{
    m_area->LanguageChanged();
}

void CDlgInfo::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    m_shown = true;
    // Passes the present hold state on unchanged, only to have the conditions checked again now
    // that the window is shown.
    HoldView(m_viewHeld);
}

void CDlgInfo::HoldView(bool held)
{
    m_viewHeld = held;
    if (held || !m_shown || m_viewAsked)
        return;
    // Set before the timer fires, and not cleared afterwards, so that hiding and showing the
    // window again does not ask for a second view.
    m_viewAsked = true;
    // Made from the event loop: the window appears with its strip first.
    QTimer::singleShot(0, this, [this] { makeView(); });
}

void CDlgInfo::makeView()
{
    // If no view comes of it, the points stay in the queue.
    if (m_area->MakeView())
        m_route.PassOn();
}

RouteSink& CDlgInfo::Route()
{
    return m_route;
}

bool CDlgInfo::RouteQueue::Ready() const
{
    // Without a view the queue itself takes the points, so the sender need not wait.
    return m_window.view() ? m_window.view()->IsReady() : true;
}

void CDlgInfo::RouteQueue::ClearRoute()
{
    if (CHXHtmlView* view = m_window.view()) {
        view->CallScript0(QStringLiteral("clearRoute"));
        return;
    }
    // Swapping with an empty vector also frees the memory, which clear() would keep. A waiting
    // draw is dropped along with the points it was meant for.
    std::vector<Point>().swap(m_points);
    m_drawPending = false;
}

void CDlgInfo::RouteQueue::AddPathPoint(SYSTEMTIME time, double latitude, double longitude)
{
    if (CHXHtmlView* view = m_window.view())
        view->AddPathPoint(time, latitude, longitude);
    else
        m_points.push_back({time, latitude, longitude});
}

void CDlgInfo::RouteQueue::DrawRoute()
{
    if (CHXHtmlView* view = m_window.view())
        PostUserMessage(view, msg::WM_USER_MAP_DRAW_ROUTE);
    else
        m_drawPending = true;
}

void CDlgInfo::RouteQueue::PassOn()
{
    // The points go over in the order they arrived and before the draw request, so that the
    // drawing finds the full route.
    CHXHtmlView* view = m_window.view();
    for (const Point& p : m_points)
        view->AddPathPoint(p.time, p.latitude, p.longitude);
    std::vector<Point>().swap(m_points);
    if (m_drawPending)
        PostUserMessage(view, msg::WM_USER_MAP_DRAW_ROUTE);
    m_drawPending = false;
}

void CDlgInfo::OnFrameChanged(const FrameIndexRecord& record)
{
    if (!isVisible())
        return;
    const MediaFrameInfo& r = record.info;
    // Without a usable position the map keeps its last centre, but the strip below still shows the
    // record.
    if (r.gpsStatus == 1 && r.latitude != 0.0 && r.longitude != 0.0) {
        m_centreLatitude = r.latitude;
        m_centreLongitude = r.longitude;
        // Converts both values in place; from here on the members hold degrees.
        NmeaToDegrees(m_centreLatitude, m_centreLongitude);
        const std::pair<double, double> position{m_centreLatitude, m_centreLongitude};
        CHXHtmlView* view = m_area->view();
        // A position counts as moved to only once the page is ready. Until then each record sends
        // its position again, even an unchanged one.
        if (view && !(view->IsReady() && m_movedTo == position)) {
            view->MoveCenter(m_centreLatitude, m_centreLongitude);
            if (view->IsReady())
                m_movedTo = position;
        }
    }
    // Read again for every record, so changed units or formats show with the next frame.
    m_strip->SetFormats(m_settings.useMile != 0, m_settings.dateFormat, m_settings.timeFormat);
    m_strip->SetRecord(record);
}

bool CDlgInfo::event(QEvent* e)
{
    if (auto* m = AsUserMessage(e)) {
        if (m->message == msg::WM_USER_FRAME_CHANGED) {
            const FrameIndexRecord* record = m->Data<FrameIndexRecord>();
            // A message without a record means the one stored earlier through SetCurrentRecord.
            OnFrameChanged(record ? *record : m_current);
            m->result = 0;
            return true;
        }
        if (m->message == msg::WM_USER_LANGUAGE_CHANGED) {
            OnLanguageChanged();
            m_strip->update();
            m->result = 0;
            return true;
        }
    }
    return QDialog::event(e);
}

void CDlgInfo::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    m_area->Layout();
    interlock();
}

ProfileRect CDlgInfo::screenRect() const
{
    const QRect g = frameGeometry();
    // QRect::right() is the last pixel inside, while ProfileRect excludes its right and bottom
    // edges. With left 100 and width 300, right() gives 399 but 400 is needed. The frame geometry
    // includes the title bar and borders.
    return ProfileRect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

void CDlgInfo::interlock()
{
    if (m_settings.layoutInterlock == 0 || !m_frame || !isVisible() || m_inInterlock)
        return;
    // Moving the other windows may lead back to a resize of this one; the flag makes such a nested
    // call return at once.
    m_inInterlock = true;
    const MapInterlockMoves moves =
        ComputeMapInterlock(m_settings.appRect, screenRect(), m_frame->SensorWindowRect(), m_frame->WorkArea());
    if (moves.mainRect) {
        // The kept rectangle is updated before the move, so that code run by the move already
        // finds the new one.
        m_settings.appRect = *moves.mainRect;
        m_frame->MoveMainWindow(*moves.mainRect);
    }
    if (moves.sensorRect)
        m_frame->MoveSensorWindow(*moves.sensorRect);
    m_inInterlock = false;
}

void CDlgInfo::SaveWindowRect()
{
    m_settings.mapRect = screenRect();
    // Without a frame the main window counts as normal.
    m_settings.SaveMapRect(m_frame ? m_frame->IsMainWindowNormal() : true);
    m_strip->ClearRecord();
}

void CDlgInfo::closeEvent(QCloseEvent* e)
{
    SaveWindowRect();
    QDialog::closeEvent(e);
}

}  // namespace tl
