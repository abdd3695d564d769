// The analysis map: the route of the loaded drive on the analysis map page,
// over the GPS strip of the second chosen on the day graph. Made hidden
// once and kept; closing hides it. The page view, and with it the browser
// engine, is made when the window is first shown; a route that arrives
// before waits for it. When the engine cannot start or cannot show the page
// a notice takes the map's place and the strip goes on working.
//
// Threads: the window belongs to the GUI thread. Route() is the one part
// another thread may use: the loader thread gathers an analysis's route
// there, and the whole route crosses to the GUI thread at its end.
#pragma once

#include "WndEDRMapInfo.h"

#include "player/control/map/MapPath.h"
#include "player/control/map/MapViewArea.h"
#include "player/core/FeedInfoViews.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tl {

class CEDADatabase;
class CHXHtmlView;

class CDlgMapInfo : public QDialog {
    Q_OBJECT
public:
    // The template's 429 x 223 dialog units in the interface font.
    static constexpr int kWidth = 644;
    static constexpr int kHeight = 362;
    static constexpr int kMinWidth = 260;
    static constexpr int kMinHeight = 220;

    using ViewFactory = MapViewArea::ViewFactory;

    // The analysis map page of the program folder with the user's tiles.
    CDlgMapInfo(const ViewerSettingsValues& settings, QWidget* parent = nullptr);
    // The view from the factory (none when it gives null).
    CDlgMapInfo(const ViewerSettingsValues* settings, ViewFactory makeView, QWidget* parent = nullptr);
    ~CDlgMapInfo() override;

    // The database's route receiver (CEDADatabase::SetRouteSink), for any
    // one thread at a time.
    RouteSink& Route() { return m_route; }
    // The whole route of an analysis (GUI thread): replaces what the page
    // shows or waits for the page.
    void ShowRoute(std::vector<HX_MapPath> points);

    // The page view's maker, for a window whose view is not made yet (it is
    // made at the first showing).
    void SetViewFactory(ViewFactory makeView) { m_area->SetViewFactory(std::move(makeView)); }

    // ID_EDA_MAPWINDOW: shows the window and makes it the active one.
    void ShowMap();
    // The language changed: the title and the notice again.
    void LanguageChanged();

    CWndEDRMapInfo* Strip() const { return m_strip; }
    CHXHtmlView* view() const { return m_area->view(); }
    bool mapCreated() const { return m_area->viewCreated(); }
    // The notice shown in the map's place; empty while none is shown.
    QString notice() const { return m_area->notice(); }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Gathers the points of one analysis on the thread that runs it.
    class RouteHandOff : public RouteSink {
    public:
        explicit RouteHandOff(CDlgMapInfo& dialog) : m_dialog(dialog) {}
        bool Ready() const override { return true; }
        void ClearRoute() override;
        void AddPathPoint(SYSTEMTIME time, double latitude, double longitude) override;
        // Hands the gathered route to the window's thread, queued.
        void DrawRoute() override;

    private:
        CDlgMapInfo& m_dialog;
        std::mutex m_lock;  // guards m_points
        std::vector<HX_MapPath> m_points;
    };

    void makeView();

    const ViewerSettingsValues* m_settings;
    bool m_viewAsked = false;
    CWndEDRMapInfo* m_strip = nullptr;
    std::unique_ptr<MapViewArea> m_area;
    // The last route handed over, kept until the view is made.
    std::vector<HX_MapPath> m_waitingRoute;
    bool m_routeWaiting = false;
    RouteHandOff m_route{*this};
};

// Opens the analysis map at a second of the loaded drive: selects it, gives
// the strip its record (none when no record has that second) and shows the
// window.
void OpenAnalysisMapAt(CDlgMapInfo& dialog, CEDADatabase& db, std::int64_t seconds);

}  // namespace tl
