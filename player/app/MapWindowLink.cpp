#include "MapWindowLink.h"

#include "player/control/WindowFrame.h"
#include "player/control/map/DlgInfo.h"
#include "player/core/FeedInfoViews.h"
#include "player/shell/MainFrame.h"
#include "player/shell/TracklensApp.h"

#include <QPointer>
#include <QTimer>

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

// Owns what the window needs of the frame; goes with the window.
class MapWindow : public CDlgInfo {
public:
    MapWindow(CTracklensApp& app, std::unique_ptr<FrameOfMap> frame)
        : CDlgInfo(app.Settings(), frame.get(), app.MainFrame()), m_frame(std::move(frame))
    {
    }

private:
    std::unique_ptr<FrameOfMap> m_frame;
};

// A map shown at start-up makes its view (and starts the browser engine)
// once the first picture is on the screen, or after this long when none
// comes (nothing to open, or a recording that shows nothing).
constexpr int kStartupViewHoldMs = 3000;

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
        sinks.route = map ? &map->Route() : nullptr;
    });
    if (!frame->FirstPictureShown()) {
        window->HoldView(true);
        auto release = [map] {
            if (map)
                map->HoldView(false);
        };
        QObject::connect(frame, &CMainFrame::firstPictureShown, window, release, Qt::SingleShotConnection);
        QTimer::singleShot(kStartupViewHoldMs, window, release);
    }
    // Where and whether it was shown last time.
    const ProfileRect& r = app.Settings().mapRect;
    if (r.right > r.left && r.bottom > r.top)
        moveTo(window, r);
    if (app.Settings().mapVisible)
        window->show();
}

}  // namespace tl
