// The rules of the zoom graph window as plain values: the window of N
// minutes around the selected second and its pixel scale, the second under
// the mouse, the minute and scale labels, the reduction of the records in
// the window to one curve point and one band tick per pixel column, the
// texts of the read-out row under the graphs and of the analysis map's GPS
// strip, and where a report dialog opens. The widgets ask these and paint.
#pragma once

#include "common/SystemTime.h"
#include "player/EDR/DayGraphRules.h"
#include "player/EDR/DrvFile.h"
#include "player/EDR/EDARules.h"
#include "player/EDR/EDRSettings.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tl {

// The zoom length N in minutes (GRID_MINVALUE): 1 to 10; anything else,
// which only a hand-edited settings file holds, stands for the default.
int ZoomMinutesOf(const EDRSettings& settings);

// The window of the zoom graphs: N whole minutes from the selected minute
// less (N - 1) / 2 minutes, over a grid `width` pixels wide.
struct ZoomWindow {
    int minutes = 2;
    std::int64_t start = 0;  // local seconds (as SystemTimeToTime counts them)
    std::int64_t end = 0;    // start + 60 N, the last second drawn
    float pixelsPerSecond = 0.0f;

    bool valid() const { return pixelsPerSecond > 0.0f; }
    bool contains(std::int64_t seconds) const { return seconds >= start && seconds <= end; }
    // The column of the line of a second (the selected one).
    int lineX(std::int64_t seconds) const;
};
ZoomWindow MakeZoomWindow(SYSTEMTIME selected, int minutes, int width);

// The second under pixel x of a grid: x / pixelsPerSecond + start,
// truncated. None while the window has not been drawn with data.
std::optional<std::int64_t> ZoomSecondAt(const ZoomWindow& window, int x);

// The minute written under the first minute line: the selected minute less
// (N - 1) / 2 (may be negative: the labels wrap), 0 without an analysis.
int ZoomFirstMinute(bool analyzed, SYSTEMTIME selected, int minutes);
// N + 1 minute labels under a grid `gridWidth` wide starting at gridLeft:
// the minute of the hour of each line, left-aligned 7 pixels left of it.
std::vector<DayLabel> ZoomMinuteLabels(int firstMinute, int minutes, int gridLeft, int gridWidth, int y);
// x of the minute line i of a grid `width` wide.
int ZoomMinuteLineX(int i, int width, int minutes);

// The speed frame's scale labels: the quarter labels over the grid's height
// less 20 pixels (no label for zero).
using ZoomSpeedAxisLabels = SpeedQuarterLabels;
ZoomSpeedAxisLabels MakeZoomSpeedAxisLabels(const DayGraphScales& scales, bool useMile, int gridLeft,
                                            int gridHeight, int frameWidth);

// One column of the zoomed speed graph that is drawn: the curves from
// prevX to x, the band ticks from prevX, `tick` pixels wide.
struct ZoomSpeedColumn {
    int prevX = 0;
    int x = 0;
    int tick = 1;
    bool speedSegment = false;  // red, (prevX, speedFrom) to (x, speedTo)
    int speedFrom = 0;
    int speedTo = 0;
    bool rpmSegment = false;  // grey, (prevX, rpmFrom) to (x, rpmTo)
    int rpmFrom = 0;
    int rpmTo = 0;
    DayColour drive = DayColour::None;   // top row: driving blue, idling grey
    DayColour over = DayColour::None;    // middle row: over speed red, economy speed green
    DayColour engine = DayColour::None;  // bottom row: over RPM red, running blue
};

struct ZoomSpeedInput {
    ZoomWindow window;
    int plotHeight = 0;  // P: the plot's bottom
    DayGraphScales scales;
    EDASpeedSource source = EDASpeedSource::Gps;
    EDRCheckGroup group;  // the first check group judges every record here
};

// Walks the records in array order; a record is drawn at the end of its
// second. Several seconds on one column give their maxima; a step of more
// than one second's width is a gap and leaves the column undrawn.
std::vector<ZoomSpeedColumn> ReduceZoomSpeed(std::span<const DB_DRV_FrameInfo> records, const ZoomSpeedInput& in);

// One column of the zoomed G graph that is drawn: Y, Z and X from prevX to
// x, and the event tick from prevX (None when the column's strongest
// derived value is the no-value 30000).
struct ZoomGColumn {
    int prevX = 0;
    int x = 0;
    int tick = 1;
    int yFrom = 0, yTo = 0;
    int zFrom = 0, zTo = 0;
    int xFrom = 0, xTo = 0;
    DayColour event = DayColour::None;
};

struct ZoomGInput {
    ZoomWindow window;
    int plotHeight = 0;  // P
    DayGraphScales scales;
    std::array<EDRCheckGroup, kEDRCheckGroups> groups{};
};

// Walks the records in array order; a record is drawn at the start of its
// second, each column with the values of largest magnitude (the earlier on
// a tie), Z without gravity.
std::vector<ZoomGColumn> ReduceZoomG(std::span<const DB_DRV_FrameInfo> records, const ZoomGInput& in);

// A text of a one-line read-out: it starts at x, or ends there.
struct ReadoutText {
    int x = 0;
    bool rightAligned = false;
    QString text;
    bool operator==(const ReadoutText&) const = default;
};

// The read-out row of the zoom window for a record: time, X, Y, Z (Z less
// the 1 g of gravity), speed and RPM. Nothing for a record that is not
// valid (zero valid mark, wrong magic, a date with a zero field). In GPS
// mode (SPEEDDISPLAY non-zero) the speed is left out without a fix. Only
// USEMILE 1 shows miles per hour.
std::vector<ReadoutText> ZoomReadoutTexts(const DB_DRV_FrameInfo& record, int speedDisplay, int useMile);

// "35˚30′30.00″ S": a position in NMEA form as the GPS strip shows it.
QString StripLatitudeText(double nmeaLatitude);
QString StripLongitudeText(double nmeaLongitude);

// The analysis map's GPS strip for a record (none: the strip before its
// first record shows only its background). USEMILE 1 gives miles per hour,
// the MPH unit and yards; any other value km/h, KMPH and metres.
std::vector<ReadoutText> MapStripTexts(const DB_DRV_FrameInfo* record, int useMile);

// Where a report dialog opens on a monitor (its left, top and bottom): 10
// pixels in from its top-left corner, 50 above its bottom, as wide as an A4
// page that high (20 x (height / 29)).
struct ReportPlacement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ReportPlacement&) const = default;
};
ReportPlacement ReportDialogPlacement(int left, int top, int bottom);

}  // namespace tl
