#include "HXHtmlView.h"

#include "MapHostBridge.h"
#include "common/UserMessage.h"
#include "player/core/Log.h"

#include <QChildEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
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
    MapWebPage(QWebEngineProfile* profile, QUrl address, QObject* parent)
        : QWebEnginePage(profile, parent), m_address(std::move(address))
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        if (!isMainFrame)
            return false;
        if (IsMapPageAddress(url, m_address))
            return true;
        TL_WRITE_LOG("[acceptNavigationRequest()] the map page may not leave for %s",
                     qUtf8Printable(url.toDisplayString()));
        return false;
    }

    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override
    {
        TL_WRITE_LOG("[javaScriptConsoleMessage()] %d %s:%d %s", int(level),
                     qUtf8Printable(QUrl(source).fileName()), line, qUtf8Printable(message));
    }

private:
    QUrl m_address;
};

bool isInputEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

}  // namespace

bool RightButtonGate::Swallow(QEvent::Type type, Qt::MouseButton button)
{
    const bool right = button == Qt::RightButton;
    if (type == QEvent::MouseButtonDblClick && right)
        return true;
    if (type == QEvent::MouseButtonPress && right) {
        m_held = true;
        return true;
    }
    if (type == QEvent::MouseButtonRelease && right) {
        m_held = false;
        return true;
    }
    if (type == QEvent::ContextMenu)
        return true;
    return m_held && isInputEvent(type);
}

// Runs batches of page calls in the page's main world. Outcomes that arrive
// after the view began to go away are dropped.
class CHXHtmlView::Runner : public MapScriptRunner {
public:
    explicit Runner(QWebEnginePage* page) : m_page(page) {}
    ~Runner() override { *m_alive = false; }

    void Run(const std::vector<MapScriptCall>& calls, Done done) override
    {
        if (!m_page || calls.empty())
            return;
        const std::size_t count = calls.size();
        std::weak_ptr<bool> alive = m_alive;
        m_page->runJavaScript(BuildBatchScript(calls), QWebEngineScript::MainWorld,
                              [alive, count, done = std::move(done)](const QVariant& result) {
                                  const auto flag = alive.lock();
                                  if (!flag || !*flag || !done)
                                      return;
                                  done(ParseBatchResult(result, count));
                              });
    }

private:
    QPointer<QWebEnginePage> m_page;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

CHXHtmlView::CHXHtmlView(MapPageSetup setup, QWidget* parent)
    : QWidget(parent), MapPageHost(setup.policy), m_setup(std::move(setup))
{
    SetPageInit(m_setup.init);
    SetMessageOwner(this);
}

CHXHtmlView::~CHXHtmlView()
{
    // Outcomes still on their way are dropped, then the page goes before
    // the profile it was made with.
    SetScriptRunner(nullptr);
    m_runner.reset();
    delete m_view;
    m_view = nullptr;
    delete m_channel;
    delete m_profile;
}

QWebEnginePage* CHXHtmlView::page() const
{
    return m_view ? m_view->page() : nullptr;
}

bool CHXHtmlView::CreateView(QWidget* parent, const QRect& rect)
{
    SetPageEnabled(true);
    setParent(parent);
    setObjectName(QStringLiteral("HXHtmlView"));
    setProperty("controlId", kControlId);
    setGeometry(rect);
    makeBrowser();
    show();
    return true;
}

void CHXHtmlView::makeBrowser()
{
    if (m_view)
        return;
    m_address = BuildLocalUrl(m_setup.pageFile);

    // An off-the-record profile: the map keeps no cache or cookies on disk.
    m_profile = new QWebEngineProfile();
    m_profile->setHttpUserAgent(m_profile->httpUserAgent() + QStringLiteral(" Tracklens/") +
                                QStringLiteral(TL_MAP_VERSION));

    m_view = new QWebEngineView(this);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    auto* page = new MapWebPage(m_profile, m_address, m_view);
    QWebEngineSettings* s = page->settings();
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);  // the icons and the library
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);  // the tiles
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    m_view->setPage(page);

    m_bridge = new MapHostBridge([this](const QString& name) { CallHostFunc(name); });
    m_channel = new QWebChannel(this);
    m_channel->registerObject(QStringLiteral("host"), m_bridge);
    m_bridge->setParent(m_channel);
    page->setWebChannel(m_channel, QWebEngineScript::MainWorld);

    m_runner = std::make_unique<Runner>(page);
    SetScriptRunner(m_runner.get());

    QObject::connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        const QUrl url = m_view ? m_view->url() : QUrl();
        if (!ok) {
            TL_WRITE_LOG("[OnDocumentComplete()] the map page did not load: %s",
                         qUtf8Printable(url.toDisplayString()));
            return;
        }
        OnDocumentComplete(IsMapPageAddress(url, m_address));
    });

    QObject::connect(page, &QWebEnginePage::renderProcessTerminated, this,
                     [this](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
                         TL_WRITE_LOG("[renderProcessTerminated()] the map page ended (%d, %d); loading it again",
                                      int(status), code);
                         OnPageLost();
                         QTimer::singleShot(1000, this, [this] { OnInitialUpdate(); });
                     });

    m_view->installEventFilter(this);
    for (QObject* child : m_view->children())
        watch(child);
    m_view->setGeometry(rect());
}

void CHXHtmlView::watch(QObject* child)
{
    if (child && child->isWidgetType())
        child->installEventFilter(this);
}

void CHXHtmlView::OnInitialUpdate()
{
    if (!pageEnabled() || !m_view)
        return;
    m_view->load(m_address);
}

bool CHXHtmlView::event(QEvent* e)
{
    if (auto* m = AsUserMessage(e)) {
        if (m->message == msg::WM_USER_MAP_DRAW_ROUTE) {
            m->result = OnDrawRoute();
            return true;
        }
        if (m->message == msg::WM_USER_MAP_CLEAR_ROUTE) {
            m->result = OnClearRoute();
            return true;
        }
    }
    return QWidget::event(e);
}

bool CHXHtmlView::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_view && e->type() == QEvent::ChildAdded)
        watch(static_cast<QChildEvent*>(e)->child());
    Qt::MouseButton button = Qt::NoButton;
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        button = static_cast<QMouseEvent*>(e)->button();
        break;
    default:
        break;
    }
    if (m_gate.Swallow(e->type(), button))
        return true;
    return QWidget::eventFilter(watched, e);
}

void CHXHtmlView::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (m_view)
        m_view->setGeometry(rect());
}

}  // namespace tl
