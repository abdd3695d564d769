// The desktop's monitors as rectangles in virtual-screen coordinates, and
// which monitor a point lies on. Listed once, on first use; not refreshed.
#pragma once

#include <functional>
#include <vector>

namespace tl {

// Right and bottom are one past the last pixel, as window rectangles are.
struct MonitorRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const MonitorRect&, const MonitorRect&) = default;
};

// The monitor for (x, y) among `monitors`: the first that holds the point;
// else the first whose columns hold x; else 0 left of the first monitor, the
// last index right of the last one, 0 otherwise (and with none at all).
int FindMonitorIn(const std::vector<MonitorRect>& monitors, int x, int y);

class CMonitorList {
public:
    using Source = std::function<std::vector<MonitorRect>()>;

    // Lists the screens of the running application.
    CMonitorList();
    // Lists what the source gives (tests, and callers with their own list).
    explicit CMonitorList(Source source);

    int GetCount();
    // The empty rectangle for an index out of range.
    MonitorRect GetMonitorRect(int index);
    int FindMonitor(int x, int y);
    // Lists the monitors afresh (replacing any earlier list).
    void Enumerate();

private:
    void EnsureListed();

    Source m_source;
    bool m_enumerated = false;
    std::vector<MonitorRect> m_monitors;
};

// The full rectangles of QGuiApplication::screens(), in their order; empty
// without a running QGuiApplication.
std::vector<MonitorRect> ScreenRects();

}  // namespace tl
