/*
 * Turns a client size, an event mask and the scale maxima into pixel positions for the graph, and
 * works out where two neighbouring windows belong. The plot area comes first, because the event
 * rows, grid lines, samples and values are measured from its edges. Nothing is kept between calls,
 * so the plot area and the rows fit together only when both are given the same mask.
 */
#include "SensorGraphGeometry.h"

#include "common/Text.h"

#include <algorithm>
#include <bit>

namespace tl {

GraphScales GraphScales::From(int maxSpeed, int maxG, int maxRpm)
{
    // Starts from the defaults and replaces each maximum on its own: (0, 2, -1) gives 100, 2 and
    // 4000. The value functions divide by these numbers.
    GraphScales s;
    if (maxSpeed > 0)
        s.speed = maxSpeed;
    if (maxG > 0)
        s.g = maxG;
    if (maxRpm > 0)
        s.rpm = maxRpm;
    return s;
}

int CountRows(int eventMask)
{
    // std::popcount accepts unsigned types only, hence the cast.
    return std::popcount(unsigned(eventMask & kEventMaskBits));
}

PlotArea GraphPlotArea(int clientWidth, int clientHeight, int eventMask)
{
    PlotArea p{60, 20, clientWidth - 60, clientHeight - 10};
    const int rows = CountRows(eventMask);
    // Room for the rows: a 7 pixel gap, then 13 per row. In a client height of 400, three rows
    // move the bottom from 390 to 344, and the last row ends at 387.
    if (rows > 0)
        p.bottom -= 7 + 13 * rows;
    return p;
}

std::vector<EventRow> GraphEventRows(const PlotArea& plot, int eventMask)
{
    std::vector<EventRow> rows;
    for (int bit = 0; bit < 12; ++bit) {
        if (!(eventMask & (1 << bit)))
            continue;
        // Counts the rows made so far, not the bit, so unset bits leave no gap and the shading
        // still alternates.
        const int k = int(rows.size());
        const int top = plot.bottom + 7 + 13 * k;
        rows.push_back({bit, top, top + 10, top + 5, (k % 2) == 1});
    }
    return rows;
}

int GridLineX(const PlotArea& plot, int i)
{
    return plot.left + int(i * plot.width() * 0.05);
}

int GridLineY(const PlotArea& plot, int i)
{
    return plot.top + int(i * plot.height() * 0.05);
}

int CurveStart(int current)
{
    return current >= kSamplesBefore ? current - kSamplesBefore : 0;
}

int SampleX(const PlotArea& plot, int j, int current)
{
    const double step = plot.width() * 0.01;
    // Near the start of the data fewer than 75 samples lie before the current one, so the curve is
    // shifted right by the shortfall. With current 30 the shift is 45, and sample 30 still lands
    // on step 75.
    const int offset = j - CurveStart(current) + std::max(0, kSamplesBefore - current);
    return plot.left + int(offset * step);
}

int GValueY(const PlotArea& plot, int thousandths, const GraphScales& scales)
{
    const int half = plot.height() / 2;
    // Zero lies at mid-height and positive values go up. Values beyond the scale are not clamped
    // and fall outside the plot.
    return int(plot.top + half - thousandths * 0.001 * half / scales.g);
}

int SpeedValueY(const PlotArea& plot, int kmh, bool useMile, const GraphScales& scales)
{
    const double v = useMile ? kmh * kKmhToMph : double(kmh);
    return int(plot.bottom - v * plot.height() / scales.speed);
}

int RpmValueY(const PlotArea& plot, int rpm, const GraphScales& scales)
{
    return int(plot.bottom - double(rpm) * plot.height() / scales.rpm);
}

QString LeftScaleText(int i, const GraphScales& s)
{
    switch (i) {
    case 0: return FormatC("%d", s.speed);
    case 5: return FormatC("%d", s.speed * 3 / 4);
    case 10: return FormatC("%d", s.speed / 2);
    case 15: return FormatC("%d", s.speed / 4);
    case 20: return QStringLiteral("0");
    default: return {};
    }
}

QString RightScaleText(int i, const GraphScales& s)
{
    switch (i) {
    case 0: return FormatC("+%d   %d", s.g, s.rpm);
    // The engine speed is divided before it is multiplied, unlike the speed label: 4002 gives
    // 3000, not 3001.
    case 5: return FormatC("+%.01f %d", s.g * 0.5, s.rpm / 4 * 3);
    case 10: return FormatC("0     %d", s.rpm / 2);
    case 15: return FormatC("-%.01f %d", s.g * 0.5, s.rpm / 4);
    case 20: return FormatC("-%d       0", s.g);
    default: return {};
    }
}

InterlockPlan PlanInterlock(const PlotArea& s, const PlotArea& mainKept, int workTop, int workRight,
                            const std::optional<PlotArea>& visibleMap)
{
    InterlockPlan plan;
    PlotArea main = mainKept;
    bool moved = false;
    if (main.bottom != s.top) {
        main.bottom = s.top;
        moved = true;
    }
    // With S's top at or above the main window's top, the new bottom would leave the main window
    // no height, so its top goes to the work area's top.
    if (s.top <= main.top && main.top != workTop) {
        main.top = workTop;
        moved = true;
    }
    if (moved)
        plan.main = main;
    if (visibleMap) {
        const PlotArea& m = *visibleMap;
        // In place when the map's left edge meets S's right edge with the same top and bottom.
        if (!(m.left == s.right && m.top == s.top && m.bottom == s.bottom)) {
            // The map keeps its right edge unless that lies left of S's right edge; then it
            // reaches to workRight.
            PlotArea to{s.right, s.top, m.right < s.right ? workRight : m.right, s.bottom};
            plan.map = to;
        }
    }
    return plan;
}

}  // namespace tl
