/*
 * Hosts the map page in a browser widget and keeps it going. CreateView makes the browser,
 * OnInitialUpdate loads the page, and the browser's callbacks then report how the load went, stop
 * the load timer and tell the failure handler whether the map can be shown. A page whose renderer
 * ends is loaded again a limited number of times. Page calls go out in batches through the runner,
 * and an event filter on the browser's widgets keeps right-button input from the page.
 */
#include "HXHtmlView.h"

#include "WebEngineStart.h"
#include "common/UserMessage.h"
#include "player/core/Log.h"

#include <QChildEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

namespace tl {

namespace {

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

// While the right button is down, all input of the listed kinds is swallowed, including the wheel,
// the keys and the left button. A right press, a move and the right release are all kept back; the
// next move passes.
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
    // Swallowed whether or not the button is held, since a context menu request can also come from
    // the keyboard.
    if (type == QEvent::ContextMenu)
        return true;
    // Events that are not input, such as painting and resizing, pass even while the button is
    // held.
    return m_held && isInputEvent(type);
}

// Runs batches of page calls in the page's main world. Outcomes that arrive
// after the view began to go away are dropped.
class CHXHtmlView::Runner : public MapScriptRunner {
public:
    explicit Runner(MapBrowser* browser) : m_browser(browser) {}
    // Callbacks hold only a weak reference to this flag, so a result that arrives later finds it
    // gone and returns without calling done.
    ~Runner() override { *m_alive = false; }

    void Run(const std::vector<MapScriptCall>& calls, Done done) override
    {
        // For an empty batch, or without a browser, done is not called at all, so a caller must
        // not wait for it.
        if (!m_browser || calls.empty())
            return;
        // Taken now because the callback runs later and does not keep the calls; the parser needs
        // to know how many outcomes belong to the batch.
        const std::size_t count = calls.size();
        std::weak_ptr<bool> alive = m_alive;
        m_browser->RunScript(BuildBatchScript(calls), [alive, count, done = std::move(done)](const QVariant& result) {
            const auto flag = alive.lock();
            if (!flag || !*flag || !done)
                return;
            done(ParseBatchResult(result, count));
        });
    }

private:
    MapBrowser* m_browser;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The base class is initialised before the members, so it reads the policy while setup is still
// whole; only then is setup moved into m_setup.
CHXHtmlView::CHXHtmlView(MapPageSetup setup, QWidget* parent, BrowserMaker makeBrowser)
    : QWidget(parent), MapPageHost(setup.policy), m_setup(std::move(setup)), m_makeBrowser(std::move(makeBrowser))
{
    if (!m_makeBrowser)
        m_makeBrowser = MakeModuleMapBrowser;
    SetPageInit(m_setup.init);
    SetMessageOwner(this);
}

CHXHtmlView::~CHXHtmlView()
{
    // Outcomes still on their way are dropped, then the browser goes.
    SetScriptRunner(nullptr);
    // The runner points to the browser without owning it, so it has to go first.
    m_runner.reset();
    m_browser.reset();
}

// The widget is placed and shown even when no browser could be made; the return value tells the
// caller which case it is.
bool CHXHtmlView::CreateView(QWidget* parent, const QRect& rect)
{
    SetPageEnabled(true);
    setParent(parent);
    setObjectName(QStringLiteral("HXHtmlView"));
    setProperty("controlId", kControlId);
    setGeometry(rect);
    // Comes after setGeometry, because the browser's widget takes its size from this one's
    // rectangle.
    makeBrowser();
    show();
    return m_browser != nullptr;
}

void CHXHtmlView::makeBrowser()
{
    // A second call with a browser in place changes nothing. If the engine cannot be prepared,
    // m_browser stays null, and the other methods test for that.
    if (m_browser || !PrepareWebEngine())
        return;
    // Kept as a member because the same address is loaded by OnInitialUpdate and compared with
    // whatever page later finishes.
    m_address = BuildLocalUrl(m_setup.pageFile);

    MapBrowser::Callbacks callbacks;
    callbacks.loadStarted = [this] { m_loadWatch->start(); };
    callbacks.loadFinished = [this](bool ok, const QUrl& url) { onLoadFinished(ok, url); };
    callbacks.rendererEnded = [this](int status, int code) { onRendererEnded(status, code); };
    callbacks.hostCall = [this](const QString& name) { CallHostFunc(name); };
    callbacks.log = [](const QString& line) { TL_WRITE_LOG("%s", qUtf8Printable(line)); };

    // The callbacks above use this timer through the member, so it must exist before the browser
    // is made and can report a load. Each new load starts the full waiting time afresh.
    m_loadWatch = new QTimer(this);
    m_loadWatch->setSingleShot(true);
    m_loadWatch->setInterval(kLoadTimeoutMs);
    // A load that ends badly while the map page stays shown (a navigation
    // the page may not make) is no failure of the map.
    QObject::connect(m_loadWatch, &QTimer::timeout, this, [this] {
        if (hasDocument())
            return;
        TL_WRITE_LOG("[OnDocumentComplete()] the map page has not loaded in %d s", kLoadTimeoutMs / 1000);
        reportFailure(true);
    });

    m_browser = m_makeBrowser(this, m_address, QStringLiteral(" Tracklens/") + QStringLiteral(TL_MAP_VERSION),
                              std::move(callbacks));
    if (!m_browser)
        return;
    // The host gets a runner only once there is a browser to run scripts in.
    m_runner = std::make_unique<Runner>(m_browser.get());
    SetScriptRunner(m_runner.get());

    QWidget* widget = m_browser->Widget();
    widget->installEventFilter(this);
    // Qt delivers input to the innermost widget, so a filter on the browser's widget alone would
    // miss events meant for its children. Those present now are watched here, and later ones as
    // they are added.
    for (QObject* child : widget->children())
        watch(child);
    widget->setGeometry(rect());
}

void CHXHtmlView::onLoadFinished(bool ok, const QUrl& url)
{
    // Any end of the load, good or bad, ends the waiting, so the timeout cannot report the same
    // load a second time.
    m_loadWatch->stop();
    if (!ok) {
        TL_WRITE_LOG("[OnDocumentComplete()] the map page did not load: %s", qUtf8Printable(url.toDisplayString()));
        // A failed load counts as a failure of the map only when no page is shown.
        if (!hasDocument())
            reportFailure(true);
        return;
    }
    const bool isMapPage = IsMapPageAddress(url, m_address);
    if (isMapPage) {
        // Only a successful load of the map page clears the count, so it measures renderer ends in
        // a row.
        m_rendererEnds = 0;
        reportFailure(false);
    }
    OnDocumentComplete(isMapPage);
}

void CHXHtmlView::onRendererEnded(int status, int code)
{
    OnPageLost();
    m_loadWatch->stop();
    // Counts this end before comparing. If kRendererStarts were 3, the first and second ends would
    // each load the page again and the third would give up.
    if (++m_rendererEnds >= kRendererStarts) {
        // Given up: a load already on its way may end the same way once more.
        if (m_rendererEnds == kRendererStarts) {
            TL_WRITE_LOG("[renderProcessTerminated()] the map page ended (%d, %d) %d times in a row; the map is "
                         "not shown",
                         status, code, m_rendererEnds);
        }
        reportFailure(true);
        return;
    }
    TL_WRITE_LOG("[renderProcessTerminated()] the map page ended (%d, %d); loading it again", status, code);
    // The pause of one second keeps a page that ends at once from being restarted in a tight loop.
    // With this view as the timer's context, the reload is dropped if the view is destroyed
    // meanwhile.
    QTimer::singleShot(1000, this, [this] { OnInitialUpdate(); });
}

void CHXHtmlView::reportFailure(bool failed)
{
    if (m_onFailure)
        m_onFailure(failed);
}

void CHXHtmlView::watch(QObject* child)
{
    // A child announced by ChildAdded may not be fully constructed yet. Its widget flag can
    // already be relied on, so nothing more specific is asked of it.
    if (child && child->isWidgetType())
        child->installEventFilter(this);
}

void CHXHtmlView::OnInitialUpdate()
{
    if (!pageEnabled() || !m_browser)
        return;
    m_browser->Load(m_address);
}

bool CHXHtmlView::event(QEvent* e)
{
    if (auto* m = AsUserMessage(e)) {
        if (m->message == msg::WM_USER_MAP_DRAW_ROUTE) {
            // The outcome travels back in the message's result field, and returning true keeps the
            // base class from handling the event.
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
    // Catches widgets the browser adds after makeBrowser ran, so that they are filtered like the
    // earlier ones.
    if (m_browser && watched == m_browser->Widget() && e->type() == QEvent::ChildAdded)
        watch(static_cast<QChildEvent*>(e)->child());
    // Only the three button events are cast to a mouse event; the others go to the gate with no
    // button, where their type alone decides.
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
    // Returning true stops the event here, before the browser's widget sees it.
    if (m_gate.Swallow(e->type(), button))
        return true;
    return QWidget::eventFilter(watched, e);
}

void CHXHtmlView::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // No layout manages the browser's widget, so its size has to follow by hand.
    if (m_browser)
        m_browser->Widget()->setGeometry(rect());
}

}  // namespace tl
