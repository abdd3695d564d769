// The map window: the map page view over the GPS strip. It follows the
// navigator's current frame record while it is visible, and keeps itself
// beside the main window and the sensor graph window when the layout
// interlock is on. Owned by the main frame; user-interface thread only.
//
// The view, and with it the browser engine, is made when the window is first
// shown: a player whose map stays hidden never starts the engine. When the
// engine cannot start or cannot show the page, a notice takes the view's
// place and the rest of the window (and of the player) goes on working.
#pragma once

#include "MapPageSetup.h"
#include "MapViewArea.h"
#include "WndMapInfo.h"
#include "player/core/FeedInfoViews.h"
#include "player/core/FrameRecordStore.h"
#include "player/core/ViewerSettings.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tl {

class CHXHtmlView;

// What the map window needs of the main frame.
class MapWindowFrame {
public:
    virtual ~MapWindowFrame() = default;
    // Neither maximised nor minimised.
    virtual bool IsMainWindowNormal() const = 0;
    // Moves the main window to the rectangle (screen, right and bottom exclusive).
    virtual void MoveMainWindow(const ProfileRect& rect) = 0;
    // The sensor graph window's rectangle when it exists and is visible.
    virtual std::optional<ProfileRect> SensorWindowRect() const = 0;
    virtual void MoveSensorWindow(const ProfileRect& rect) = 0;
    // The desktop work area kept by the application.
    virtual ProfileRect WorkArea() const = 0;
};

// Where the interlock puts the main window and the sensor window.
struct MapInterlockMoves {
    std::optional<ProfileRect> mainRect;    // the kept main window rectangle, when it changes
    std::optional<ProfileRect> sensorRect;  // set when the sensor window must move
};
// The main window ends where the map window M begins; the sensor window G
// (when visible) sits directly left of M with M's top and bottom. A window
// already in place is left alone, so that moving it cannot start a chain of
// moves between the windows.
MapInterlockMoves ComputeMapInterlock(const ProfileRect& keptMain, const ProfileRect& map,
                                      const std::optional<ProfileRect>& sensor, const ProfileRect& workArea);

class CDlgInfo : public QDialog {
public:
    using ViewFactory = MapViewArea::ViewFactory;

    // Creates the window with its strip. The map view is made by the factory
    // (none when it gives null) just after the window is first shown, and
    // then loads its page. settings and frame must outlive the window.
    CDlgInfo(CViewerSettings& settings, MapWindowFrame* frame, ViewFactory makeView, QWidget* parent = nullptr);
    // The player's map window with the player's map page.
    CDlgInfo(CViewerSettings& settings, MapWindowFrame* frame, QWidget* parent = nullptr);
    ~CDlgInfo() override;

    // WM_USER_FRAME_CHANGED with a record: ignored while the window is
    // hidden; otherwise centres the map on a valid position and shows the
    // record in the strip.
    void OnFrameChanged(const FrameIndexRecord& record);
    // The record the navigator writes before it sends WM_USER_FRAME_CHANGED
    // without one.
    void SetCurrentRecord(const FrameIndexRecord& record) { m_current = record; }
    // WM_USER_LANGUAGE_CHANGED: the caption again.
    void OnLanguageChanged();
    // Stores the window rectangle (in the file only while the main window is
    // neither maximised nor minimised) and clears the strip; run when the
    // window closes, and by the main frame before it destroys the window.
    void SaveWindowRect();

    // While held, showing the window does not make the view; letting go
    // makes it when the window has been shown. The player holds it during
    // its start-up, so that the engine starts after the first picture.
    void HoldView(bool held);

    // The route hand-off's receiver: the view's page once the view exists.
    // Until then the points wait here and go to the view when it is made;
    // a clear empties them, as no page shows them yet.
    RouteSink& Route();

    CHXHtmlView* view() const { return m_area->view(); }
    bool viewCreated() const { return m_area->viewCreated(); }
    // The text that stands in the view's place when the map cannot be
    // shown; empty while it is not shown.
    QString notice() const { return m_area->notice(); }
    CWndMapInfo* strip() const { return m_strip; }
    double centreLatitude() const { return m_centreLatitude; }
    double centreLongitude() const { return m_centreLongitude; }

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    class RouteQueue : public RouteSink {
    public:
        explicit RouteQueue(CDlgInfo& window) : m_window(window) {}
        bool Ready() const override;
        void ClearRoute() override;
        void AddPathPoint(SYSTEMTIME time, double latitude, double longitude) override;
        void DrawRoute() override;
        // Hands the waiting points (and a waiting draw) to the new view.
        void PassOn();

    private:
        struct Point {
            SYSTEMTIME time;
            double latitude;
            double longitude;
        };
        CDlgInfo& m_window;
        std::vector<Point> m_points;
        bool m_drawPending = false;
    };

    void makeView();
    void interlock();
    ProfileRect screenRect() const;

    CViewerSettings& m_settings;
    MapWindowFrame* m_frame;
    double m_centreLatitude = 37.41232;
    double m_centreLongitude = 127.133799;
    // Where the ready page was last centred: the same position again asks
    // nothing of the page (each move has the engine draw a new picture).
    std::optional<std::pair<double, double>> m_movedTo;
    bool m_inInterlock = false;
    bool m_shown = false;     // the window has been shown
    bool m_viewHeld = false;
    bool m_viewAsked = false; // the view's making has begun
    FrameIndexRecord m_current{};
    CWndMapInfo* m_strip = nullptr;
    std::unique_ptr<MapViewArea> m_area;
    RouteQueue m_route{*this};
};

}  // namespace tl
