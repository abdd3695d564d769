// The map page view: a browser (QWebEngineView) showing a map page stored with
// the program, driven through the page protocol of MapPageHost. The page
// calls back through a web channel object that offers only CallHostFunc.
// Used as a child control of the map window (and of the analysis map with
// its own page and policy). User-interface thread only.
#pragma once

#include "MapPageHost.h"
#include "MapPageSetup.h"

#include <QEvent>
#include <QUrl>
#include <QWidget>

#include <memory>

class QWebChannel;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;

namespace tl {

class MapHostBridge;

// The right button never reaches the page: a press holds it, a release ends
// it, a double-click is swallowed, and everything the view gets while it is
// held is swallowed too (the press included).
class RightButtonGate {
public:
    // True when an event of this type (with this button, for mouse events)
    // must not reach the page.
    bool Swallow(QEvent::Type type, Qt::MouseButton button);
    bool held() const { return m_held; }

private:
    bool m_held = false;
};

class CHXHtmlView : public QWidget, public MapPageHost {
public:
    static constexpr int kControlId = 1412;

    explicit CHXHtmlView(MapPageSetup setup, QWidget* parent = nullptr);
    ~CHXHtmlView() override;

    // Makes the view a visible child of parent in rect and enables the page.
    bool CreateView(QWidget* parent, const QRect& rect);
    // Navigates to the local page when the page is enabled.
    void OnInitialUpdate();

    const QUrl& address() const { return m_address; }
    QWebEnginePage* page() const;
    QWebEngineView* browser() const { return m_view; }

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    class Runner;
    void makeBrowser();
    void watch(QObject* child);

    MapPageSetup m_setup;
    QUrl m_address;
    QWebEngineProfile* m_profile = nullptr;
    QWebEngineView* m_view = nullptr;
    QWebChannel* m_channel = nullptr;
    MapHostBridge* m_bridge = nullptr;
    std::unique_ptr<Runner> m_runner;
    RightButtonGate m_gate;
};

}  // namespace tl
