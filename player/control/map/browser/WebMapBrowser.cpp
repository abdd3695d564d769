/*
 * Builds a map browser from a profile, a view, a page and a web channel, and reports what the page
 * does through the caller's callbacks. Load and RunScript carry requests in; load events, host
 * calls, console lines and the end of the renderer come out. The view owns the page and the
 * channel, and the channel owns the bridge, so deleting the view takes them all along. The parent
 * widget may delete the view first, which is why view and page are held in guarded pointers and
 * checked before use. The profile has no owner but the browser.
 */
#include "WebMapBrowser.h"

#include "MapHostBridge.h"

#include <QPointer>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace tl {

namespace {

// The map page: it may navigate only to itself; new windows are refused (the
// base class makes none); its console lines go to the log.
class MapWebPage : public QWebEnginePage {
public:
    MapWebPage(QWebEngineProfile* profile, QUrl address, std::function<void(const QString&)> log, QObject* parent)
        : QWebEnginePage(profile, parent), m_address(std::move(address)), m_log(std::move(log))
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        // Frames inside the page are refused whatever their address, and without a log line. The
        // main frame may load the map page, and its other targets are logged and refused.
        if (!isMainFrame)
            return false;
        if (IsMapPageAddress(url, m_address))
            return true;
        if (m_log)
            m_log(QStringLiteral("[acceptNavigationRequest()] the map page may not leave for %1")
                      .arg(url.toDisplayString()));
        return false;
    }

    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override
    {
        // The message is filled in last: a "%1" inside it would otherwise be taken as the place
        // for a later argument.
        if (m_log)
            m_log(QStringLiteral("[javaScriptConsoleMessage()] %1 %2:%3 %4")
                      .arg(int(level))
                      .arg(QUrl(source).fileName())
                      .arg(line)
                      .arg(message));
    }

private:
    QUrl m_address;
    std::function<void(const QString&)> m_log;
};

class WebMapBrowser : public MapBrowser {
public:
    WebMapBrowser(QWidget* parent, const QUrl& pageAddress, const QString& userAgentSuffix,
                  MapBrowser::Callbacks callbacks)
        : m_callbacks(std::move(callbacks))
    {
        // An off-the-record profile: the map keeps no cache or cookies on disk.
        m_profile = new QWebEngineProfile();
        // The suffix is joined on as it stands, so a blank between the two has to come with it.
        m_profile->setHttpUserAgent(m_profile->httpUserAgent() + userAgentSuffix);

        m_view = new QWebEngineView(parent);
        m_view->setContextMenuPolicy(Qt::NoContextMenu);
        // The page is made with the private profile and replaces the view's own before anything is
        // loaded, so no request goes through the default profile.
        auto* page = new MapWebPage(m_profile, pageAddress, m_callbacks.log, m_view);
        QWebEngineSettings* s = page->settings();
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);  // the icons and the library
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);  // the tiles
        s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        m_view->setPage(page);
        m_page = page;

        auto* channel = new QWebChannel(m_view);
        // The handler uses this object, which is sound because the bridge is gone with the view
        // before the callbacks are destroyed.
        auto* bridge = new MapHostBridge([this](const QString& name) {
            if (m_callbacks.hostCall)
                m_callbacks.hostCall(name);
        });
        channel->registerObject(QStringLiteral("host"), bridge);
        bridge->setParent(channel);
        // The channel lives in the main world, where the page's own scripts run and where
        // RunScript runs its scripts too.
        page->setWebChannel(channel, QWebEngineScript::MainWorld);

        // The view is the context of these connections, so they end with it and cannot call into a
        // browser that has been destroyed.
        QObject::connect(page, &QWebEnginePage::loadStarted, m_view, [this] {
            if (m_callbacks.loadStarted)
                m_callbacks.loadStarted();
        });
        // The address reported is the view's at that moment, which need not be the one given to
        // Load.
        QObject::connect(page, &QWebEnginePage::loadFinished, m_view, [this](bool ok) {
            if (m_callbacks.loadFinished)
                m_callbacks.loadFinished(ok, m_view->url());
        });
        QObject::connect(page, &QWebEnginePage::renderProcessTerminated, m_view,
                         [this](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
                             if (m_callbacks.rendererEnded)
                                 m_callbacks.rendererEnded(int(status), code);
                         });
    }

    ~WebMapBrowser() override
    {
        // Outcomes still on their way are dropped, then the page goes before
        // the profile it was made with.
        *m_alive = false;
        // Null when the parent widget has already deleted the view; the delete then does nothing
        // and just the profile is left to free.
        delete m_view.data();
        delete m_profile;
    }

    QWidget* Widget() override { return m_view; }
    void Load(const QUrl& address) override
    {
        // Once the view is gone a load request is dropped, and Address gives an empty URL.
        if (m_view)
            m_view->load(address);
    }
    QUrl Address() const override { return m_view ? m_view->url() : QUrl(); }
    // The result arrives later, after this call has returned. When the page is already gone the
    // script is not run and done is not called.
    void RunScript(const QString& script, std::function<void(const QVariant&)> done) override
    {
        if (!m_page)
            return;
        std::weak_ptr<bool> alive = m_alive;
        m_page->runJavaScript(script, QWebEngineScript::MainWorld,
                              [alive, done = std::move(done)](const QVariant& result) {
                                  const auto flag = alive.lock();
                                  // The lock fails once the browser is freed. While its destructor
                                  // is still running the lock succeeds, and the flag set to false
                                  // there is what stops an outcome delivered as the page goes
                                  // down.
                                  if (flag && *flag && done)
                                      done(result);
                              });
    }

private:
    MapBrowser::Callbacks m_callbacks;
    QWebEngineProfile* m_profile = nullptr;
    QPointer<QWebEngineView> m_view;
    QPointer<QWebEnginePage> m_page;
    // Shared with outcomes still waiting, which hold it weakly and so do not prolong its life.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace

std::unique_ptr<MapBrowser> MakeWebMapBrowser(QWidget* parent, const QUrl& pageAddress,
                                              const QString& userAgentSuffix, MapBrowser::Callbacks callbacks)
{
    return std::make_unique<WebMapBrowser>(parent, pageAddress, userAgentSuffix, std::move(callbacks));
}

}  // namespace tl
