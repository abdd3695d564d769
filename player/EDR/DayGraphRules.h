// The rules of the day graphs (speed and RPM, G sensor) as plain values: the
// time scale that maps the seconds of a loaded drive onto pixel columns, the
// cursor that a click selects, the axis labels, the colours of the strips,
// and the reduction of a day of records to one curve point and one strip
// tick per pixel column. The widgets ask these and paint; the zoom graphs
// share the labels and the strip colours.
#pragma once

#include "common/SystemTime.h"
#include "player/EDR/DrvFile.h"
#include "player/EDR/EDAResult.h"
#include "player/EDR/EDRSettings.h"
#include "player/EDR/EDARules.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tl {

// The colours the graphs draw their strips and curves in.
enum class DayColour : std::uint8_t {
    None,       // nothing drawn
    Blue,       // RGB(0, 0, 255): driving, engine running, the cursor, Z
    Grey,       // RGB(125, 125, 125): idling, the RPM curve
    Green,      // RGB(0, 255, 0): over the economy speed, Y
    Red,        // RGB(255, 0, 0): over speed, over RPM, a G event, speed, X
    LightGrey,  // RGB(180, 180, 180): a second without a G event
};
// 0xRRGGBB of a colour (0 for None).
std::uint32_t DayColourRgb(DayColour colour);

// The full scales of the graphs (GRID_SPEED km/h, GRID_RPM r/min,
// GRID_GVALUE g). The graphs divide by them: a value of 0 or below, which
// only a hand-edited settings file holds, stands for the default of the key
// table, so the axis and the curves agree on one scale.
struct DayGraphScales {
    int speed = 100;
    int rpm = 3000;
    int g = 1;

    static DayGraphScales From(const EDRSettings& settings);
    bool operator==(const DayGraphScales&) const = default;
};

// Miles per kilometre, for the speed scales and texts shown in miles.
inline constexpr double kKmhToMile = 0.621371192237334;

// The height of a value in a plot of height p at full scale `fullScale`
// (0 at the bottom, the full scale at the top; a scale of 0 or below
// stands for 1).
int DayValueY(int value, int plotHeight, int fullScale);

// The seconds (as SystemTimeToTime counts them) of the clock hour a time lies in.
std::int64_t DayHourStart(SYSTEMTIME firstTime);

// The time axis of a day graph: `hours` clock hours from `hourStart` over
// `width` pixels. A second's column is the pixel whose span holds it, in
// exact integer arithmetic (truncated toward zero for seconds before the
// start). An hour count below 1 stands for 24.
struct DayTimeAxis {
    std::int64_t hourStart = 0;
    int hours = 24;
    int width = 0;

    DayTimeAxis() = default;
    DayTimeAxis(std::int64_t start, int hourCount, int pixels);

    std::int64_t spanSeconds() const { return std::int64_t(hours) * 3600; }
    int column(std::int64_t seconds) const;
    // The column of an offset from the hour start.
    int offsetColumn(std::int64_t offset) const;
};

// The selected offset (seconds from the hour start) of a click at pixel x
// of a grid `gridWidth` pixels wide showing `hours` hours: the first second
// drawn in that column, so the cursor line stands where the user clicked
// (hours x 3600 x x / width when that divides evenly). Nothing for a grid
// without width, where the cursor stays as it was.
std::optional<std::int64_t> DayCursorOffset(int hours, int x, int gridWidth);

// A text at a point, as the frames draw their labels.
struct DayLabel {
    int x = 0;
    int y = 0;
    QString text;
    bool operator==(const DayLabel&) const = default;
};

// Where a frame places its grid: `left` pixels in from the left, `right` from
// the right (3 from the top and 15 from the bottom). 25 each in the fonts the
// graphs were drawn for; wider where the scale labels in the font in use need
// it: the widest left label (such as "-0.5") ends 5 pixels before the grid,
// the widest right label (such as "3000") fits between the grid and the
// frame's edge. The speed and the G frame use the same margins, so their
// grids have one width.
struct DayGraphMargins {
    int left = 25;
    int right = 25;
    bool operator==(const DayGraphMargins&) const = default;
};
DayGraphMargins DayGraphMarginsFor(int widestLeftLabel, int widestRightLabel);

// The hour labels under a grid of gridWidth pixels that starts at gridLeft:
// hours + 1 labels, the clock hour of each line ((firstHour + i) mod 24),
// left-aligned 7 pixels left of the line, at y.
std::vector<DayLabel> DayHourLabels(int firstHour, int hours, int gridLeft, int gridWidth, int y);
// x of the vertical hour line i of a grid.
int DayHourLineX(int i, int width, int hours);
// y of the horizontal line j (0..20) of a plot of height p.
int DayLevelLineY(int j, int plotHeight);

// The full speed scale in the unit shown: km/h, or mph (truncated) with useMile.
int SpeedScaleInUnit(int fullScaleKmh, bool useMile);
// The y of a scale label 5 pixels above quarter line k (1 to 3, from the
// top) of a plot of height p.
int QuarterLabelY(int quarter, int plotHeight);

// The speed frames' quarter labels over a plot of height p: the full scale
// and its 3/4, 1/2 and 1/4 (top to bottom, the top one at 0), speed (km/h,
// or mph with useMile) right-aligned 5 pixels left of the grid, RPM
// right-aligned at the frame's right edge.
struct SpeedQuarterLabels {
    std::array<DayLabel, 4> left;
    std::array<DayLabel, 4> right;  // x holds the frame width
};
SpeedQuarterLabels MakeSpeedQuarterLabels(const DayGraphScales& scales, bool useMile, int gridLeft, int plotHeight,
                                          int frameWidth);

// The speed frame's scale labels: left (speed, km/h or mph) right-aligned
// 5 pixels left of the grid, right (RPM) right-aligned at the frame's right
// edge; V, 3/4, 1/2, 1/4 of the full scale and "0 " at the foot of the plot.
struct DaySpeedAxisLabels {
    std::array<DayLabel, 5> left;
    std::array<DayLabel, 5> right;  // x holds the frame width
};
DaySpeedAxisLabels MakeDaySpeedAxisLabels(const DayGraphScales& scales, bool useMile, int gridLeft, int gridHeight,
                                          int frameWidth);
// The G frame's five labels, right-aligned 5 pixels left of the grid, top to bottom.
std::array<DayLabel, 5> MakeDayGAxisLabels(const DayGraphScales& scales, int gridLeft, int gridHeight);

// The strip colours of one column of the speed graph by its maxima and the
// thresholds of its check group.
// Drive strip: blue while moving, grey when standing with the engine on.
DayColour DriveStripColour(int speedMax, int rpmMax);
// Over-speed strip: red above SPEED, green from ECOSPEED up, else nothing.
DayColour OverSpeedStripColour(int speedMax, const EDRCheckGroup& group);
// Engine strip: red above RPM, blue while turning, else nothing.
DayColour EngineStripColour(int rpmMax, const EDRCheckGroup& group);
// G event strip of a column by its derived G of largest magnitude: red
// when the magnitude is above GX, else light grey.
DayColour GEventStripColour(int derivedGX, const EDRCheckGroup& group);

// The thresholds of a record's group (group 0 for a byte outside the groups).
const EDRCheckGroup& DayGroupOf(std::uint8_t checkGroup, const std::array<EDRCheckGroup, kEDRCheckGroups>& groups);

// One column of the speed graph that is drawn: the curve segments end at
// x, the strip ticks stand at x - 1 (the column the maxima were gathered in).
struct DaySpeedColumn {
    int x = 0;
    bool speedSegment = false;  // red, (x - 1, speedFrom) to (x, speedTo)
    int speedFrom = 0;
    int speedTo = 0;
    bool rpmSegment = false;  // grey, (x - 1, rpmFrom) to (x, rpmTo)
    int rpmFrom = 0;
    int rpmTo = 0;
    DayColour drive = DayColour::None;
    DayColour over = DayColour::None;
    DayColour engine = DayColour::None;
};

struct DaySpeedInput {
    DayTimeAxis axis;
    int plotHeight = 0;  // P
    DayGraphScales scales;
    EDASpeedSource source = EDASpeedSource::Gps;
    std::array<EDRCheckGroup, kEDRCheckGroups> groups{};
};

// Walks the records in array order, keeping each column's speed and RPM
// maxima, and gives the columns that are drawn: those that follow the
// previous column directly (a gap in the data breaks the curves and strips).
// In GPS mode a column opened by a record without a fix has no speed
// segment and no drive or over-speed tick.
std::vector<DaySpeedColumn> ReduceDaySpeed(std::span<const DB_DRV_FrameInfo> records, const DaySpeedInput& in);

// One column of the G graph that is drawn: segments of Y, Z and X from
// x - 1 to x, and the event tick at x - 1 (red: three pixels, x - 3 to x - 1).
struct DayGColumn {
    int x = 0;
    int yFrom = 0, yTo = 0;
    int zFrom = 0, zTo = 0;
    int xFrom = 0, xTo = 0;
    DayColour event = DayColour::LightGrey;
};

struct DayGInput {
    DayTimeAxis axis;
    int plotHeight = 0;  // P
    DayGraphScales scales;
    std::array<EDRCheckGroup, kEDRCheckGroups> groups{};
};

// The height of a G value (milli-g) in a plot of height p at full scale g:
// +g on the top, -g on the bottom, 0 in the middle.
int DayGValueY(int milliG, int plotHeight, int fullScaleG);
// A derived G of 30000 is no value.
inline constexpr int kDayNoGValue = 30000;

// The heights of a column's X, Y and Z (milli-g, as the file holds them) in
// a plot of height p at full scale g; Z drawn without the 1 g of gravity.
struct DayGHeights {
    int x = 0;
    int y = 0;
    int z = 0;
};
DayGHeights DayGHeightsOf(int fileGX, int gY, int gZ, int plotHeight, int fullScaleG);

// Keeps in `kept` whichever of the two has the larger magnitude (the kept
// one on a tie), as the G columns gather their values.
void KeepLargestMagnitude(int& kept, int value);

// Walks the records in array order, keeping each column's values of
// largest magnitude (derived gX without the no-value records, the file's
// gX, gY, gZ; Z drawn without gravity), and gives the columns that are drawn.
std::vector<DayGColumn> ReduceDayG(std::span<const DB_DRV_FrameInfo> records, const DayGInput& in);

// The shaded band of one driver slot along the top of the G plot.
struct DayDriverBand {
    int x1 = 0;
    int x2 = 0;
    int grey = 180;  // the shade: RGB(grey, grey, grey), 180, 160, 140 by slot
    QString id;      // the first 12 characters
};
std::vector<DayDriverBand> MakeDayDriverBands(std::span<const EDADriverSlot> driverSlots, int driverCount,
                                              const DayTimeAxis& axis);

}  // namespace tl
