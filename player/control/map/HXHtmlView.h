// The map page view: a browser showing a map page stored with the program,
// driven through the page protocol of MapPageHost. The page calls back
// through a web channel object that offers only CallHostFunc.
// Used as a child control of the map window (and of the analysis map with
// its own page and policy). User-interface thread only.
//
// The browser itself (MapBrowser) is made when the view is created: by the
// browser module unless the view was given another maker. The browser engine
// starts with the first one (PrepareWebEngine decides how).
#pragma once

#include "MapBrowser.h"
#include "MapPageHost.h"
#include "MapPageSetup.h"

#include <QEvent>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class QTimer;

namespace tl {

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
    // A renderer that ends is replaced and the page loaded again, this many
    // times in a row at most before the view gives up.
    static constexpr int kRendererStarts = 3;
    // A page load that has not finished after this long counts as failed.
    static constexpr int kLoadTimeoutMs = 30000;

    using BrowserMaker = std::function<std::unique_ptr<MapBrowser>(
        QWidget* parent, const QUrl& pageAddress, const QString& userAgentSuffix, MapBrowser::Callbacks callbacks)>;

    // makeBrowser: none gives the browser module's.
    explicit CHXHtmlView(MapPageSetup setup, QWidget* parent = nullptr, BrowserMaker makeBrowser = {});
    ~CHXHtmlView() override;

    // Makes the view a visible child of parent in rect and enables the page.
    // The browser engine starts with the first view's browser; false when it
    // cannot start here, and the view stays without a browser.
    bool CreateView(QWidget* parent, const QRect& rect);
    // Navigates to the local page when the page is enabled.
    void OnInitialUpdate();

    // Told true when the page cannot be shown: its renderer could not be
    // started again, or the page failed to load or took too long; and false
    // when the page has loaded after all.
    void SetFailureHandler(std::function<void(bool failed)> handler) { m_onFailure = std::move(handler); }

    const QUrl& address() const { return m_address; }
    MapBrowser* browser() const { return m_browser.get(); }

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    class Runner;
    void makeBrowser();
    void watch(QObject* child);
    void onLoadFinished(bool ok, const QUrl& url);
    void onRendererEnded(int status, int code);
    void reportFailure(bool failed);

    MapPageSetup m_setup;
    BrowserMaker m_makeBrowser;
    QUrl m_address;
    std::unique_ptr<MapBrowser> m_browser;
    std::unique_ptr<Runner> m_runner;
    RightButtonGate m_gate;
    QTimer* m_loadWatch = nullptr;
    int m_rendererEnds = 0;  // in a row, without a page loaded in between
    std::function<void(bool)> m_onFailure;
};

}  // namespace tl
