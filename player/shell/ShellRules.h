// The player shell's rules as plain functions: where the main frame goes at
// start-up and which default rectangles a first start writes, what the
// command line asks for, which edge band of the frame lies under a point, the
// speed texts and picks of the play-control panel, the seek target of the
// position slider and the picture-adjustment steps. The windows ask them and
// act; tests check them without a display.
#pragma once

#include "common/SystemTime.h"
#include "player/core/ViewerSettings.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace tl::shell {

// ---- First placement and default rectangles --------------------------------

enum class TaskbarEdge { Left, Top, Right, Bottom };

// The desktop's panel (taskbar) on the first monitor: the edge it sits on and
// its size. Width matters for the left and right edges, height for the others.
struct Taskbar {
    TaskbarEdge edge = TaskbarEdge::Bottom;
    int width = 0;
    int height = 0;
};

// The panel that makes the difference between a screen's full rectangle and
// its available (work) area; none when they are the same.
std::optional<Taskbar> TaskbarFromScreen(const QRect& full, const QRect& available);

// What the default layout leaves room for: the frame's minimum size, the
// sensor graph window's and the map window's minimum client sizes, the
// recording list's width, and an allowance for the window system's title
// bar and borders around the two tool windows (the frame and the lists
// have none).
inline constexpr int kFrameMinWidth = 750;
inline constexpr int kFrameMinHeight = 480;
inline constexpr int kSensorMinWidth = 306;
inline constexpr int kSensorMinHeight = 435;
inline constexpr int kSensorLegendWidth = 840;  // the whole legend of the sensor graph
inline constexpr int kMapMinWidth = 260;
inline constexpr int kMapMinHeight = 260;
inline constexpr int kListWidth = 300;
inline constexpr int kDecorationWidth = 10;
inline constexpr int kDecorationHeight = 40;

struct PlacementInput {
    int appLeft = 600;
    int appTop = 1024;
    int appWidth = 1024;
    int appHeight = 600;
    int layoutType = 0;
    ProfileRect mapRect;                       // the map window's rectangle as loaded
    std::optional<ProfileRect> defaultAppRect; // DEFAULTAPPRECT, read only for LAYOUTTYPE 1
    ProfileRect monitor;                       // monitor 0, screen coordinates
    std::optional<Taskbar> taskbar;
    int listWidth = kListWidth;                // the recording list window's width
};

struct DefaultRects {
    ProfileRect app;
    ProfileRect gsensor;
    ProfileRect map;
};

// The work area: the monitor less the panel's edge.
ProfileRect WorkArea(const ProfileRect& monitor, const std::optional<Taskbar>& taskbar);

// The default layout of a work area (window rectangles, decoration
// included): the frame at the top left, as wide as the recording list and
// the event list beside it leave room for and as high as the sensor graph
// window below it allows (at most three fifths of the height); the sensor
// graph window and the map window share the band below it, the sensor graph
// on the left half, or wider where half would cut its legend. No two of them
// overlap while the work area holds them at their minimum sizes; on a
// smaller one every rectangle still lies on it.
DefaultRects ComputeDefaultLayout(const ProfileRect& work, int listWidth = kListWidth);

struct Placement {
    QRect frame;     // x, y, width, height
    bool first = false;
    // Only on a first placement: the map and G-sensor window rectangles to
    // store, and the default layout to write.
    ProfileRect mapRect;
    ProfileRect gsensorRect;
    DefaultRects defaults;
};

// The four APP* values as a settings file without them gives.
bool IsFreshAppRect(int width, int height, int top, int left);

// The frame's place at start-up. A first placement (no stored rectangle or a
// width or height of 10 or less) takes the default layout of monitor 0's
// work area, for the frame and for the map and sensor graph windows;
// LAYOUTTYPE 1 takes DEFAULTAPPRECT; otherwise the stored rectangle with
// negative left and top moved to 0.
Placement ComputePlacement(const PlacementInput& in);

// ---- Command line ---------------------------------------------------------

struct CommandLine {
    bool debug = false;
    // The recording to open, its extension made ".mdt" (".mdd" names the same
    // recording); empty when none was given.
    QString recording;
};

// Reads the program's arguments (without the program name): "/debug" or
// "debug" in any case sets the debug mode; the first argument whose extension
// is ".mdt" or ".mdd" (any case) and that is longer than 10 characters is the
// recording. Only the extension changes; the rest keeps its case.
CommandLine ParseCommandLine(const QStringList& args);

// ---- The frame's own edges ------------------------------------------------

enum class EdgeZone { None, Left, Right, Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };

inline constexpr int kEdgeBand = 5;

// The edge band under a client point; None when maximised or inside.
EdgeZone HitTestEdge(const QRect& client, const QPoint& p, bool maximised);
// The window-system edges a zone resizes (empty for None).
Qt::Edges EdgesOf(EdgeZone zone);
Qt::CursorShape CursorOf(EdgeZone zone);

// ---- Play-control panel ---------------------------------------------------

// "x 0.5" for exactly 0.5, "x 0.1" below it, "x 2" .. "x 32" for those whole
// factors (truncated), "x 1" for every other value.
QString UpdateSpeedText(float speed);
// The factor of a speed picker cell: 0 -> 32 ... 5 -> 1, 6 -> 0.5, 7 -> 0.1,
// anything else 1.
float SpeedForPick(int cell);

// The seek target of the position slider at p seconds from rangeStartMs:
// milliseconds 0 at the slider's maximum, 999 elsewhere.
SYSTEMTIME SeekTarget(std::int64_t rangeStartMs, int position, int maximum);
// Whole seconds from the range start to the clock (truncated toward zero).
std::int64_t SliderSeconds(std::int64_t clockMs, std::int64_t rangeStartMs);
// The position slider's maximum for a range: (end - start) / 1000.
std::int64_t SliderMaximum(std::int64_t startMs, std::int64_t endMs);

// ---- Picture adjustment ---------------------------------------------------

// value + step, held within -50..50.
int AdjustPicture(int value, int step);

// ---- Time-line texts -------------------------------------------------------

struct TimeLineTexts {
    QString left;
    QString centre;
    QString right;
    bool shown = false;  // all three times known
};

// The three texts of the recording information bar.
TimeLineTexts MakeTimeLineTexts(const SYSTEMTIME& start, const SYSTEMTIME& current, const SYSTEMTIME& end,
                                std::int64_t elapsedSeconds, std::int64_t durationSeconds, int timeFormat);

// ---- Pane layout picker ----------------------------------------------------

// The cell (0..8) of a picture of w x h holding the point in picture
// coordinates, or -1 outside every cell.
int PaneTypeCellAt(int w, int h, const QPoint& picturePoint);

// The pane panel's layout type a cell of the picker chooses: cells 0 to 7
// the layouts of 2 to 9 panes (types 1 to 8), the ninth cell the single pane
// (type 0). -1 for no cell.
int LayoutTypeOfCell(int cell);
// The cell that chooses a layout type (the ninth for 0 and for types the
// picker does not know).
int CellOfLayoutType(int layoutType);

}  // namespace tl::shell
