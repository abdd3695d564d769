#include "MapWindowLink.h"

#include "common/UserMessage.h"
#include "player/control/WindowFrame.h"
#include "player/control/map/DlgInfo.h"
#include "player/control/map/HXHtmlView.h"
#include "player/core/FeedInfoViews.h"
#include "player/shell/MainFrame.h"
#include "player/shell/TracklensApp.h"

#include <QPointer>

namespace tl {

namespace {

ProfileRect rectOf(const QWidget* w)
{
    const QRect g = w->frameGeometry();
    return {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

void moveTo(QWidget* w, const ProfileRect& r)
{
    // The window's outer rectangle, also before the window system framed it.
    PlaceWindowFrame(w, r);
}

class FrameOfMap : public MapWindowFrame {
public:
    explicit FrameOfMap(CTracklensApp& app) : m_app(app) {}
    bool IsMainWindowNormal() const override
    {
        const CMainFrame* f = m_app.MainFrame();
        return f && !f->isMaximized() && !f->isMinimized();
    }
    void MoveMainWindow(const ProfileRect& rect) override
    {
        if (CMainFrame* f = m_app.MainFrame())
            moveTo(f, rect);
    }
    std::optional<ProfileRect> SensorWindowRect() const override
    {
        const CMainFrame* f = m_app.MainFrame();
        QWidget* g = f ? const_cast<CMainFrame*>(f)->ToolWindows().gsensor.data() : nullptr;
        if (!g || !g->isVisible())
            return std::nullopt;
        return rectOf(g);
    }
    void MoveSensorWindow(const ProfileRect& rect) override
    {
        CMainFrame* f = m_app.MainFrame();
        if (QWidget* g = f ? f->ToolWindows().gsensor.data() : nullptr)
            moveTo(g, rect);
    }
    ProfileRect WorkArea() const override { return m_app.workArea; }

private:
    CTracklensApp& m_app;
};

class RouteOfMap : public RouteSink {
public:
    explicit RouteOfMap(CHXHtmlView* view) : m_view(view) {}
    bool Ready() const override { return m_view && m_view->IsReady(); }
    void ClearRoute() override
    {
        if (m_view)
            m_view->CallScript0(QStringLiteral("clearRoute"));
    }
    void AddPathPoint(SYSTEMTIME time, double latitude, double longitude) override
    {
        if (m_view)
            m_view->AddPathPoint(time, latitude, longitude);
    }
    void DrawRoute() override { PostUserMessage(m_view.data(), msg::WM_USER_MAP_DRAW_ROUTE); }

private:
    QPointer<CHXHtmlView> m_view;
};

// Owns what the window needs of the frame; goes with the window.
class MapWindow : public CDlgInfo {
public:
    MapWindow(CTracklensApp& app, std::unique_ptr<FrameOfMap> frame)
        : CDlgInfo(app.Settings(), frame.get(), app.MainFrame()), m_frame(std::move(frame)), m_route(view())
    {
    }
    RouteSink* route() { return viewCreated() ? &m_route : nullptr; }

private:
    std::unique_ptr<FrameOfMap> m_frame;
    RouteOfMap m_route;
};

}  // namespace

void AttachMapWindow(CTracklensApp& app)
{
    CMainFrame* frame = app.MainFrame();
    if (!frame)
        return;
    auto* window = new MapWindow(app, std::make_unique<FrameOfMap>(app));  // a child of the frame
    FrameToolWindows& tools = frame->ToolWindows();
    tools.map = window;
    QPointer<MapWindow> map = window;
    tools.mapFrameChanged = [map](const FrameIndexRecord& rec) {
        if (map)
            map->OnFrameChanged(rec);
    };
    tools.trackSinks.push_back([map](TrackViewSinks& sinks, CInfoFrameIdx&) {
        sinks.route = map ? map->route() : nullptr;
    });
    // Where and whether it was shown last time.
    const ProfileRect& r = app.Settings().mapRect;
    if (r.right > r.left && r.bottom > r.top)
        moveTo(window, r);
    if (app.Settings().mapVisible)
        window->show();
}

}  // namespace tl
