// Where the main frame puts the windows around it: the map and G-sensor
// windows follow its bottom edge, the recording list and event list dock at
// its right, the event search goes beside it the first time, and a placed
// window learns what it should keep off. The window layout is saved from
// here too.
#include "player/shell/MainFrame.h"

#include "common/Profile.h"
#include "player/shell/FrameAnalysis.h"
#include "player/shell/PanelToolMenu.h"
#include "player/shell/TracklensApp.h"

#include <QApplication>

#include <algorithm>

namespace tl {

namespace {

// The event search window's least height: its criteria and a page of results.
constexpr int kLeastSearchHeight = 464;

}  // namespace

ProfileRect CMainFrame::WindowRect() const
{
    const QRect g = frameGeometry();
    return ProfileRect{g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
}

void CMainFrame::FollowInfoWindows()
{
    const int bottom = m_app.Settings().appRect.bottom;
    for (QWidget* w : {m_tools.gsensor.data(), m_tools.map.data()}) {
        if (!w || !w->isVisible())
            continue;
        const QRect r = w->frameGeometry();
        const int rBottom = r.y() + r.height();
        if (rBottom > bottom - 30 && r.y() != bottom) {
            // Only the top edge moves: the window's outer bottom stays.
            const int decoration = r.height() - w->height();
            w->move(r.x(), bottom);
            w->resize(w->width(), std::max(0, rBottom - bottom - decoration));
        }
    }
}

void CMainFrame::DockListWindows()
{
    QWidget* list = m_recordingList->Window();
    if (!list)
        return;
    const QRect a = frameGeometry();
    const int w = list->width();
    const int h = a.height();
    const MonitorRect m = m_app.Monitors().GetMonitorRect(
        m_app.Monitors().FindMonitor(a.x() + a.width() / 2, a.y() + a.height() / 2));
    int x1 = a.x() + a.width();
    if (x1 + w > m.right)
        x1 = m.right - w;
    list->setGeometry(x1, a.y(), w, h);
    if (QWidget* events = m_tools.eventList.data()) {
        int x2 = x1 + w;
        if (x2 + w > m.right)
            x2 = m.right - w;
        events->setGeometry(x2, a.y(), w, h);
    }
}

std::vector<ScreenPart> CMainFrame::ScreenParts(const QWidget* placed) const
{
    std::vector<ScreenPart> parts;
    if (isVisible()) {
        // The play controls; the gauge bar among them shows, it is no control.
        for (QWidget* control : m_panelSearch->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (control->isVisible() && control != &m_panelSearch->InfoBar())
                parts.push_back({GlobalRect(*control), 1, true});
        }
        parts.push_back({GlobalRect(*m_panelSearch), 2, false});
        // The frame's window buttons.
        if (auto* menu = qobject_cast<CPanelToolMenu*>(m_tools.toolMenu.data())) {
            for (int id : {CPanelToolMenu::kDefaultFrame, CPanelToolMenu::kMinimize, CPanelToolMenu::kMaximize,
                           CPanelToolMenu::kRestore, CPanelToolMenu::kExit}) {
                if (const QWidget* button = menu->Button(id); button && button->isVisible())
                    parts.push_back({GlobalRect(*button), 1, true});
            }
        }
        if (m_tools.toolMenu && m_tools.toolMenu->isVisible())
            parts.push_back({GlobalRect(*m_tools.toolMenu), 2, false});
        parts.push_back({frameGeometry(), 1, false});
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == this || w == placed || !w->isVisible())
            continue;
        if (w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)
            continue;
        parts.push_back({w->frameGeometry(), 1, false});
    }
    if (m_analysis) {
        for (const ScreenPart& part : m_analysis->WindowParts())
            parts.push_back(part);
    }
    return parts;
}

void CMainFrame::ShowInfoWindows()
{
    for (QWidget* w : {m_tools.gsensor.data(), m_tools.map.data()}) {
        if (w)
            w->show();
    }
}

bool CMainFrame::SaveDefaultRects()
{
    auto rectOf = [](const QWidget* w) {
        if (!w)
            return ProfileRect{};
        const QRect g = w->frameGeometry();
        return ProfileRect{g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
    };
    const bool mapShown = m_tools.map && m_tools.map->isVisible();
    const bool gsensorShown = m_tools.gsensor && m_tools.gsensor->isVisible();
    return m_app.Settings().SaveDefaultRects(WindowRect(), mapShown, rectOf(m_tools.map), gsensorShown,
                                             rectOf(m_tools.gsensor));
}

void CMainFrame::SaveWindowState()
{
    if (isMaximized() || isMinimized())
        return;
    CViewerSettings& s = m_app.Settings();
    const bool mapShown = m_tools.map && m_tools.map->isVisible();
    const bool gsensorShown = m_tools.gsensor && m_tools.gsensor->isVisible();
    auto rectOf = [](const QWidget* w) {
        const QRect g = w->frameGeometry();
        return ProfileRect{g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
    };
    if (mapShown) {
        s.mapRect = rectOf(m_tools.map);
        s.SaveMapRect(true);
    }
    if (gsensorShown) {
        if (m_tools.gsensorTrackMask)
            m_tools.gsensorTrackMask();
        s.gsensorRect = rectOf(m_tools.gsensor);
        s.SaveGsensorWindow(true);
    }
    // Windows that do not exist keep the visibility they had.
    s.SaveWindowVisibility(m_tools.map ? mapShown : s.mapVisible != 0,
                           m_tools.gsensor ? gsensorShown : s.gsensorVisible != 0);
    s.appRect = WindowRect();
    s.SaveAppRect();
}

void CMainFrame::showEventSearch()
{
    QWidget* w = m_tools.eventSearch;
    if (!w)
        return;
    // Beside the frame the first time, off its play controls; lower where
    // the screen has no room, with still a page of results.
    if (!m_searchPlaced && !w->isVisible()) {
        MoveWindowBeside(*w, frameGeometry(), ScreenParts(w), nullptr,
                         QSize(w->width(), std::min(w->height(), kLeastSearchHeight)));
        m_searchPlaced = true;
    }
    w->show();
    w->raise();
    w->activateWindow();
}

}  // namespace tl
