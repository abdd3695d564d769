/*
 * Takes a list of monitor rectangles from a replaceable source, keeps it after the first query and
 * finds the monitor for a point in it. The queries go through EnsureListed, so callers need not
 * call Enumerate first.
 */
#include "MonitorList.h"

#include <QGuiApplication>
#include <QScreen>

namespace tl {

int FindMonitorIn(const std::vector<MonitorRect>& monitors, int x, int y)
{
    const int count = int(monitors.size());
    for (int i = 0; i < count; ++i) {
        const MonitorRect& m = monitors[std::size_t(i)];
        if (m.left <= x && x < m.right && m.top <= y && y < m.bottom)
            return i;
    }
    // Catches a point above or below a monitor, as happens beside a taller neighbour.
    for (int i = 0; i < count; ++i) {
        const MonitorRect& m = monitors[std::size_t(i)];
        if (m.left <= x && x < m.right)
            return i;
    }
    if (count == 0)
        return 0;
    if (x < monitors.front().left)
        return 0;
    if (x >= monitors.back().right)
        return count - 1;
    // Reached for an x in a gap between monitors.
    return 0;
}

std::vector<MonitorRect> ScreenRects()
{
    std::vector<MonitorRect> out;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return out;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        // QRect::right() is one less than left plus width, so the exclusive edges are added up
        // here: 1920 columns from 0 give 1920.
        out.push_back(MonitorRect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()});
    }
    return out;
}

CMonitorList::CMonitorList() : m_source(ScreenRects) {}

CMonitorList::CMonitorList(Source source) : m_source(std::move(source)) {}

void CMonitorList::Enumerate()
{
    // Cleared first: listing twice must not count a monitor twice.
    m_monitors = m_source ? m_source() : std::vector<MonitorRect>{};
    m_enumerated = true;
}

void CMonitorList::EnsureListed()
{
    // The flag is tested, not the vector, so an empty listing is not repeated.
    if (!m_enumerated)
        Enumerate();
}

int CMonitorList::GetCount()
{
    EnsureListed();
    return int(m_monitors.size());
}

MonitorRect CMonitorList::GetMonitorRect(int index)
{
    EnsureListed();
    if (index < 0 || index >= int(m_monitors.size()))
        return {};
    return m_monitors[std::size_t(index)];
}

int CMonitorList::FindMonitor(int x, int y)
{
    EnsureListed();
    return FindMonitorIn(m_monitors, x, y);
}

}  // namespace tl
