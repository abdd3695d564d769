// Where the sensor graph draws: the plot area, its grid, the event rows and
// the positions of the samples and their values, as functions of plain
// values (integer divisions truncate, as the graph's pixels do). Also the
// placement rule that keeps the main window and the map window beside the
// sensor window.
#pragma once

#include "SensorGraphData.h"

#include <QRect>

#include <optional>
#include <vector>

namespace tl {

// Scale maxima of the graph (GRAPHMAXSPEED, GRAPHMAXG, GRAPHMAXRPM). A value
// of 0 or below would divide by zero: it stands for the default.
struct GraphScales {
    int speed = 100;
    int g = 1;
    int rpm = 4000;

    static GraphScales From(int maxSpeed, int maxG, int maxRpm);
};

// The plot rectangle P in client pixels (edges as given, not Qt's
// width-minus-one right edge).
struct PlotArea {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

int CountRows(int eventMask);
PlotArea GraphPlotArea(int clientWidth, int clientHeight, int eventMask);

struct EventRow {
    int bit = 0;     // mask bit 0-11
    int top = 0;
    int bottom = 0;  // top + 10
    int centre = 0;  // top + 5
    bool dark = false;
};
// One row per set bit of the mask, lowest bit first.
std::vector<EventRow> GraphEventRows(const PlotArea& plot, int eventMask);

// Grid line i (0..20) positions.
int GridLineX(const PlotArea& plot, int i);
int GridLineY(const PlotArea& plot, int i);

// The samples drawn around the current one (index current): up to 75 before
// it and 24 segments after it.
inline constexpr int kSamplesBefore = 75;
inline constexpr int kSegmentsAfter = 24;
int CurveStart(int current);
// x of sample j; the current sample sits on the axis line (75 steps in).
int SampleX(const PlotArea& plot, int j, int current);

// y of a value on each scale.
int GValueY(const PlotArea& plot, int thousandths, const GraphScales& scales);
int SpeedValueY(const PlotArea& plot, int kmh, bool useMile, const GraphScales& scales);
int RpmValueY(const PlotArea& plot, int rpm, const GraphScales& scales);

// The scale labels at grid line i = 0, 5, 10, 15, 20: left of the plot
// (speed) and right of it (G and engine speed).
QString LeftScaleText(int i, const GraphScales& scales);
QString RightScaleText(int i, const GraphScales& scales);

// Where the main window and the map window go when the sensor window (S, in
// screen pixels, edges as in PlotArea) changes: the main window's bottom on
// S's top, the map window right of S with S's top and bottom. A window that
// is already in place is left alone, so that moving it again cannot start a
// chain of moves.
struct InterlockPlan {
    std::optional<PlotArea> main;
    std::optional<PlotArea> map;
};
InterlockPlan PlanInterlock(const PlotArea& sensor, const PlotArea& mainKept, int workTop, int workRight,
                            const std::optional<PlotArea>& visibleMap);

}  // namespace tl
