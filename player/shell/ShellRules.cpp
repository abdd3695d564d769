/*
 * Works out the main window's start-up placement, command line, resize edges, speed labels, slider
 * times and layout picker cells as plain functions of their arguments, with no window touched and
 * no state kept. For the placement, the taskbar found from the screen rectangles cuts the work
 * area, the work area gives the default layout, and ComputePlacement chooses between that layout
 * and the stored rectangles. HitTestEdge turns a mouse position into a zone, which EdgesOf and
 * CursorOf translate for Qt. The slider functions all count in whole seconds from the start of the
 * range.
 */
#include "player/shell/ShellRules.h"

#include "player/core/TextHelpers.h"
#include "player/core/TimeHelpers.h"

#include <QFileInfo>

#include <cmath>

namespace tl::shell {

namespace {

// Left and top belong to the band, right and bottom do not, so bands that touch never share a
// pixel.
bool InBand(const QPoint& p, int left, int top, int right, int bottom)
{
    return p.x() >= left && p.x() < right && p.y() >= top && p.y() < bottom;
}

}  // namespace

// Finds the taskbar from the side on which the available area falls short of the full one. With
// 1920x1080 full and 1920x1040 available, both at 0,0, the bottoms are 1080 and 1040, which gives
// a bottom bar 1920 wide and 40 high. Only one side is reported; if several fall short, the first
// in the order left, top, right, bottom wins.
std::optional<Taskbar> TaskbarFromScreen(const QRect& full, const QRect& available)
{
    if (!full.isValid() || !available.isValid() || full == available)
        return std::nullopt;
    Taskbar bar;
    // QRect::right() and bottom() lie one pixel inside the edge, so the outer edges are computed
    // from position and size.
    const int fullRight = full.x() + full.width();
    const int fullBottom = full.y() + full.height();
    const int availRight = available.x() + available.width();
    const int availBottom = available.y() + available.height();
    if (available.x() > full.x()) {
        bar.edge = TaskbarEdge::Left;
        bar.width = available.x() - full.x();
        bar.height = full.height();
    } else if (available.y() > full.y()) {
        bar.edge = TaskbarEdge::Top;
        bar.width = full.width();
        bar.height = available.y() - full.y();
    } else if (availRight < fullRight) {
        bar.edge = TaskbarEdge::Right;
        bar.width = fullRight - availRight;
        bar.height = full.height();
    } else if (availBottom < fullBottom) {
        bar.edge = TaskbarEdge::Bottom;
        bar.width = full.width();
        bar.height = fullBottom - availBottom;
    } else {
        return std::nullopt;
    }
    return bar;
}

// All four values must match exactly; top comes before left in the parameters, so a swapped call
// would miss the match.
bool IsFreshAppRect(int width, int height, int top, int left)
{
    return width == 1024 && height == 600 && top == 1024 && left == 600;
}

ProfileRect WorkArea(const ProfileRect& monitor, const std::optional<Taskbar>& taskbar)
{
    ProfileRect work = monitor;
    if (taskbar) {
        switch (taskbar->edge) {
        case TaskbarEdge::Left: work.left += taskbar->width; break;
        case TaskbarEdge::Right: work.right -= taskbar->width; break;
        case TaskbarEdge::Top: work.top += taskbar->height; break;
        case TaskbarEdge::Bottom: work.bottom -= taskbar->height; break;
        }
    }
    return work;
}

// The frame goes to the top left, and the sensor graph and map share a band below it that reaches
// the bottom of the work area.
DefaultRects ComputeDefaultLayout(const ProfileRect& work, int listWidth)
{
    const int w = work.right - work.left;
    const int h = work.bottom - work.top;
    const int toolHeight = kSensorMinHeight + kDecorationHeight;
    // Leaves room for two list widths: 1920 with lists of 300 gives 1320, unless the minimum is
    // larger. The outer min comes last, so the frame never gets wider than the work area even when
    // that is below the minimum.
    const int frameWidth = std::min(std::max(w - 2 * std::max(listWidth, 0), kFrameMinWidth), w);
    // Three fifths of the height in whole fifths (1040 gives 3 * 208 = 624), or less if the tool
    // windows need the room; the frame's minimum height overrides both, and the work area's height
    // overrides the minimum.
    const int frameHeight = std::min(std::max(std::min(3 * (h / 5), h - toolHeight), kFrameMinHeight), h);
    DefaultRects out;
    out.app = ProfileRect{work.left, work.top, work.left + frameWidth, work.top + frameHeight};
    // A work area too low for both reaches up over the frame rather than
    // below the screen.
    int bandTop = out.app.bottom;
    if (work.bottom - bandTop < toolHeight)
        bandTop = std::max(work.top, work.bottom - toolHeight);
    // One pixel more than half, so a width of 1920 gives the sensor graph 961 and the map 959,
    // before the minimum widths apply.
    int sensorWidth = std::max(w + 1 - w / 2, kSensorLegendWidth + kDecorationWidth);
    // Applied after the sensor graph's minimum, so the map's minimum width wins when the two do
    // not fit side by side.
    sensorWidth = std::min(sensorWidth, w - (kMapMinWidth + kDecorationWidth));
    const int middle = work.left + sensorWidth;
    out.gsensor = ProfileRect{work.left, bandTop, middle, work.bottom};
    out.map = ProfileRect{middle, bandTop, work.right, work.bottom};
    return out;
}

// Tries three cases in order: a fresh or unusably small stored size takes the computed layout,
// layout type 1 takes the saved default rectangle, and the rest take the stored rectangle. Only
// the first case fills the defaults and the map and sensor rectangles.
Placement ComputePlacement(const PlacementInput& in)
{
    Placement out;
    // Used only by the last case; the fresh test below must see the raw position.
    const int appLeft = std::max(in.appLeft, 0);
    const int appTop = std::max(in.appTop, 0);
    const bool first = IsFreshAppRect(in.appWidth, in.appHeight, in.appTop, in.appLeft) || in.appWidth <= 10 ||
                       in.appHeight <= 10;
    if (first) {
        // The layout that leaves the play controls, the lists and the tool
        // windows each their own place, also as the default layout.
        out.first = true;
        out.defaults = ComputeDefaultLayout(WorkArea(in.monitor, in.taskbar), in.listWidth);
        const ProfileRect& a = out.defaults.app;
        out.frame = QRect(a.left, a.top, a.right - a.left, a.bottom - a.top);
        out.mapRect = out.defaults.map;
        out.gsensorRect = out.defaults.gsensor;
        return out;
    }
    // Without a saved default rectangle, layout type 1 falls through to the stored one.
    if (in.layoutType == 1 && in.defaultAppRect) {
        const ProfileRect& r = *in.defaultAppRect;
        out.frame = QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
        return out;
    }
    out.frame = QRect(appLeft, appTop, in.appWidth, in.appHeight);
    return out;
}

// The first argument that qualifies becomes the recording and later ones are ignored, while the
// debug switch counts at any position.
CommandLine ParseCommandLine(const QStringList& args)
{
    CommandLine cl;
    for (QString arg : args) {
        // Quotes go first, or they would spoil the length and extension tests.
        arg.remove(QLatin1Char('"'));
        const QString lower = arg.toLower();
        if (lower == QLatin1String("/debug") || lower == QLatin1String("debug")) {
            cl.debug = true;
            continue;
        }
        if (!cl.recording.isEmpty() || arg.size() <= 10)
            continue;
        const QString ext = lower.right(4);
        if (ext != QLatin1String(".mdt") && ext != QLatin1String(".mdd") && ext != QLatin1String(".mdx"))
            continue;
        // The data file of the recording; its name keeps its case.
        QChar& last = arg[arg.size() - 1];
        QChar& middle = arg[arg.size() - 2];
        // Read before the letter is overwritten, because it decides the case of both new letters:
        // "trip_0001.mdx" becomes "trip_0001.mdt" and "TRIP_0001.MDD" becomes "TRIP_0001.MDT".
        const bool upper = last.isUpper();
        if (ext != QLatin1String(".mdt")) {
            middle = upper ? QLatin1Char('D') : QLatin1Char('d');
            last = upper ? QLatin1Char('T') : QLatin1Char('t');
        }
        cl.recording = arg;
    }
    return cl;
}

// The side bands leave out the corners, which are tested afterwards. If the rectangle is narrower
// or lower than two bands, opposite bands overlap and the earlier test wins.
EdgeZone HitTestEdge(const QRect& c, const QPoint& p, bool maximised)
{
    if (maximised)
        return EdgeZone::None;
    const int l = c.x(), t = c.y(), r = c.x() + c.width(), b = c.y() + c.height();
    const int k = kEdgeBand;
    if (InBand(p, l, t + k, l + k, b - k))
        return EdgeZone::Left;
    if (InBand(p, r - k, t + k, r, b - k))
        return EdgeZone::Right;
    if (InBand(p, l + k, t, r - k, t + k))
        return EdgeZone::Top;
    if (InBand(p, l + k, b - k, r - k, b))
        return EdgeZone::Bottom;
    if (InBand(p, l, t, l + k, t + k))
        return EdgeZone::TopLeft;
    if (InBand(p, r - k, t, r, t + k))
        return EdgeZone::TopRight;
    if (InBand(p, l, b - k, l + k, b))
        return EdgeZone::BottomLeft;
    if (InBand(p, r - k, b - k, r, b))
        return EdgeZone::BottomRight;
    return EdgeZone::None;
}

Qt::Edges EdgesOf(EdgeZone zone)
{
    switch (zone) {
    case EdgeZone::Left: return Qt::LeftEdge;
    case EdgeZone::Right: return Qt::RightEdge;
    case EdgeZone::Top: return Qt::TopEdge;
    case EdgeZone::Bottom: return Qt::BottomEdge;
    case EdgeZone::TopLeft: return Qt::TopEdge | Qt::LeftEdge;
    case EdgeZone::TopRight: return Qt::TopEdge | Qt::RightEdge;
    case EdgeZone::BottomLeft: return Qt::BottomEdge | Qt::LeftEdge;
    case EdgeZone::BottomRight: return Qt::BottomEdge | Qt::RightEdge;
    case EdgeZone::None: break;
    }
    return {};
}

Qt::CursorShape CursorOf(EdgeZone zone)
{
    switch (zone) {
    case EdgeZone::Left:
    case EdgeZone::Right: return Qt::SizeHorCursor;
    case EdgeZone::Top:
    case EdgeZone::Bottom: return Qt::SizeVerCursor;
    case EdgeZone::TopLeft:
    case EdgeZone::BottomRight: return Qt::SizeFDiagCursor;
    case EdgeZone::TopRight:
    case EdgeZone::BottomLeft: return Qt::SizeBDiagCursor;
    case EdgeZone::None: break;
    }
    return Qt::ArrowCursor;
}

QString UpdateSpeedText(float speed)
{
    if (speed == 0.5f)
        return QStringLiteral("x 0.5");
    if (speed < 0.5f)
        return QStringLiteral("x 0.1");
    // Must come before the conversion to int, which is undefined for NaN and for values too large
    // for an int.
    if (std::isnan(speed) || speed >= 64.0f)
        return QStringLiteral("x 1");
    // The fraction is cut off: 2.9 shows "x 2", while 0.7 becomes 0 and 3 has no label, so both
    // show "x 1".
    switch (int(speed)) {
    case 2: return QStringLiteral("x 2");
    case 4: return QStringLiteral("x 4");
    case 8: return QStringLiteral("x 8");
    case 16: return QStringLiteral("x 16");
    case 32: return QStringLiteral("x 32");
    default: return QStringLiteral("x 1");
    }
}

// Cells run from fastest to slowest, and UpdateSpeedText gives the matching label for each result;
// a cell outside 0 to 7 means normal speed.
float SpeedForPick(int cell)
{
    switch (cell) {
    case 0: return 32.0f;
    case 1: return 16.0f;
    case 2: return 8.0f;
    case 3: return 4.0f;
    case 4: return 2.0f;
    case 5: return 1.0f;
    case 6: return 0.5f;
    case 7: return 0.1f;
    default: return 1.0f;
    }
}

SYSTEMTIME SeekTarget(std::int64_t rangeStartMs, int position, int maximum)
{
    // Widened to 64 bits before multiplying, as an int would overflow beyond 2147483 seconds.
    SYSTEMTIME st = MsToSystemTime(rangeStartMs + std::int64_t(position) * 1000);
    // Aims at the end of the chosen second, except at the slider's end: from 08:00:00, position 5
    // of 60 gives 08:00:05.999 and position 60 gives 08:01:00.000.
    st.wMilliseconds = position == maximum ? 0 : 999;
    return st;
}

// Part seconds are dropped toward zero, so 5999 ms after the start is 5 and 500 ms before it is 0.
std::int64_t SliderSeconds(std::int64_t clockMs, std::int64_t rangeStartMs)
{
    return (clockMs - rangeStartMs) / 1000;
}

std::int64_t SliderMaximum(std::int64_t startMs, std::int64_t endMs)
{
    return (endMs - startMs) / 1000;
}

int AdjustPicture(int value, int step)
{
    return std::clamp(value + step, -50, 50);
}

TimeLineTexts MakeTimeLineTexts(const SYSTEMTIME& start, const SYSTEMTIME& current, const SYSTEMTIME& end,
                                std::int64_t elapsedSeconds, std::int64_t durationSeconds, int timeFormat)
{
    auto clock = [timeFormat](const SYSTEMTIME& t) {
        return FormatTimeText(t.wHour, t.wMinute, t.wSecond, t.wMilliseconds / 10, false, timeFormat);
    };
    // Minutes are not carried into hours: 3725 seconds give " (62:05)".
    auto count = [](std::int64_t seconds) {
        return QString::asprintf(" (%.2d:%.2d)", std::int32_t(seconds / 60), std::int32_t(seconds % 60));
    };
    TimeLineTexts t;
    t.left = clock(start) + QStringLiteral(" (00:00)");
    t.right = clock(end) + count(durationSeconds);
    t.centre = clock(current) + count(elapsedSeconds);
    // The texts are built in any case; one time with year 0 is enough to mark them as not to be
    // shown.
    t.shown = start.wYear != 0 && end.wYear != 0 && current.wYear != 0;
    return t;
}

// Cells are numbered row by row. At 100x100 each is 33 pixels, so point 40,70 lies in column 1,
// row 2, which is cell 7; pixel 99, left over by the division, belongs to no cell and gives -1.
int PaneTypeCellAt(int w, int h, const QPoint& p)
{
    const int cw = w / 3;
    const int ch = h / 3;
    for (int i = 0; i < 9; ++i) {
        const int left = (i % 3) * cw;
        const int top = (i / 3) * ch;
        if (p.x() >= left && p.x() < left + cw && p.y() >= top && p.y() < top + ch)
            return i;
    }
    return -1;
}

// Cells 0 to 7 give types 1 to 8, and the last cell, 8, wraps round to type 0.
int LayoutTypeOfCell(int cell)
{
    return cell >= 0 && cell < 9 ? (cell + 1) % 9 : -1;
}

// Reverses LayoutTypeOfCell for types 0 to 8; an unknown type also lands on cell 8.
int CellOfLayoutType(int layoutType)
{
    return layoutType >= 1 && layoutType <= 8 ? layoutType - 1 : 8;
}

}  // namespace tl::shell
