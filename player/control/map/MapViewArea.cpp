/*
 * Fills a window with a map view above a fixed-height strip, and puts a notice in the map's place
 * when the map cannot be shown. MakeView creates the view and starts its page load; the view's
 * failure handler then switches between map and notice through showNotice, and Layout places
 * everything from the current state.
 */
#include "MapViewArea.h"

#include "HXHtmlView.h"
#include "common/LangText.h"
#include "player/core/Log.h"

#include <QLabel>

#include <algorithm>

namespace tl {

MapViewArea::MapViewArea(QWidget& window, QWidget& strip, int stripHeight, ViewFactory makeView,
                         const char* logLine)
    : m_window(window), m_strip(strip), m_stripHeight(stripHeight), m_makeView(std::move(makeView)),
      m_logLine(logLine)
{
    m_notice = new QLabel(&window);
    m_notice->setObjectName(QStringLiteral("MapNotice"));
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setWordWrap(true);
    m_notice->setMargin(16);
    m_notice->hide();
}

MapViewArea::~MapViewArea()
{
    // The view goes first, while the notice and the other members its failure handler uses still
    // exist.
    m_view.reset();
}

bool MapViewArea::MakeView()
{
    if (m_makeView)
        m_view = m_makeView(&m_window);
    if (!m_view)
        return false;
    m_view->SetFailureHandler([this](bool failed) { showNotice(failed); });
    // The empty rectangle is only a start: Layout sets the real size, and it skips the view until
    // this flag is true.
    m_viewCreated = m_view->CreateView(&m_window, QRect());
    if (!m_viewCreated) {
        // The engine cannot start here: no browser, and no page to wait for.
        m_view.reset();
        showNotice(true);
        return false;
    }
    Layout();
    m_view->OnInitialUpdate();
    return true;
}

void MapViewArea::LanguageChanged()
{
    m_window.setWindowTitle(GetLangText(u"ToolTip", u"MAPWINDOW", QStringLiteral("MAPWINDOW")));
    m_notice->setText(GetLangText(u"Message", u"MAPENGINEFAILED", QStringLiteral("MAPENGINEFAILED")));
}

void MapViewArea::showNotice(bool shown)
{
    // Logs only on the change from hidden to shown, so repeated failures give one line.
    // isVisibleTo also works while the window itself is hidden.
    if (shown && !m_notice->isVisibleTo(&m_window))
        TL_WRITE_LOG("%s", m_logLine);
    m_notice->setVisible(shown);
    Layout();
}

QString MapViewArea::notice() const
{
    return m_notice->isVisibleTo(&m_window) ? m_notice->text() : QString();
}

void MapViewArea::Layout()
{
    const int cx = m_window.width();
    // A window 20 high with a strip of 32 gives the map height 0, not -12.
    const int mapHeight = std::max(0, m_window.height() - m_stripHeight);
    const bool noticeShown = m_notice->isVisibleTo(&m_window);
    if (m_view && m_viewCreated) {
        m_view->setGeometry(0, 0, cx, mapHeight);
        m_view->setVisible(!noticeShown);
        m_view->raise();
    }
    m_notice->setGeometry(0, 0, cx, mapHeight);
    m_strip.setGeometry(0, mapHeight, cx, m_stripHeight);
    m_strip.show();
    // Raised last, so the strip stays above the view raised earlier.
    m_strip.raise();
}

}  // namespace tl
