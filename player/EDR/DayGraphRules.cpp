/*
 * Turns the records of a loaded drive into pixel positions, label texts and strip colours, and
 * leaves the painting to its callers. DayTimeAxis maps seconds to columns, and DayCursorOffset is
 * its inverse for clicks. ReduceDaySpeed and ReduceDayG walk the records once through a
 * ColumnCache, gather extremes, and emit a point when a new column follows the last one directly.
 * Heights come from DayValueY and DayGValueY, and strip colours from the thresholds of the
 * record's check group. Nothing is kept between calls except one constant set of default settings.
 */
#include "player/EDR/DayGraphRules.h"

#include "common/Text.h"
#include "player/core/TimeHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tl {
namespace {

// The columns of records in time order: the seconds of the last column found
// are kept, so that the next second there needs no division.
class ColumnCache {
public:
    // Keeps a reference, so the axis must outlive the cache and stay unchanged while it is in use.
    explicit ColumnCache(const DayTimeAxis& axis) : m_axis(axis) {}

    int column(std::int64_t seconds)
    {
        const std::int64_t offset = seconds - m_axis.hourStart;
        if (offset >= m_first && offset < m_end)
            return m_column;
        // A miss computes the column and then the range of offsets that share it. With 24 hours
        // over 1000 pixels, offset 100 gives column 1, and the range becomes 87 up to but not
        // including 173.
        m_column = m_axis.offsetColumn(offset);
        // The range formula holds only for real columns. Truncation toward zero puts some negative
        // offsets into column 0 as well, a width of 0 would divide by zero, and a clamped column
        // has no true range.
        if (offset >= 0 && m_axis.width > 0 && m_column < m_axis.width * 2) {
            // Column c holds the offsets from ceil(c x span / width) up to
            // the first of column c + 1.
            const std::int64_t span = m_axis.spanSeconds();
            m_first = (std::int64_t(m_column) * span + m_axis.width - 1) / m_axis.width;
            m_end = (std::int64_t(m_column + 1) * span + m_axis.width - 1) / m_axis.width;
        } else {
            // An empty range (first above end) makes the next call compute afresh.
            m_first = 1;
            m_end = 0;
        }
        return m_column;
    }

private:
    const DayTimeAxis& m_axis;
    std::int64_t m_first = 1;
    std::int64_t m_end = 0;
    int m_column = 0;
};

int PositiveOr(int value, int fallback)
{
    return value > 0 ? value : fallback;
}

}  // namespace

std::uint32_t DayColourRgb(DayColour colour)
{
    switch (colour) {
    case DayColour::None: return 0;
    case DayColour::Blue: return 0x0000FF;
    case DayColour::Grey: return 0x7D7D7D;
    case DayColour::Green: return 0x00FF00;
    case DayColour::Red: return 0xFF0000;
    case DayColour::LightGrey: return 0xB4B4B4;
    }
    return 0;
}

DayGraphScales DayGraphScales::From(const EDRSettings& s)
{
    // Built on the first call and reused, because only its three grid values are read here.
    static const EDRSettings defaults;
    DayGraphScales out;
    out.speed = PositiveOr(s.GRID_SPEED, defaults.GRID_SPEED);
    out.rpm = PositiveOr(s.GRID_RPM, defaults.GRID_RPM);
    out.g = PositiveOr(s.GRID_GVALUE, defaults.GRID_GVALUE);
    return out;
}

int DayValueY(int value, int plotHeight, int fullScale)
{
    if (fullScale <= 0)
        fullScale = 1;
    // The product is formed in 64 bits. Value 50 at full scale 100 in a plot of 200 gives 100. The
    // result isn't clamped, so value 120 gives -40, above the plot.
    const std::int64_t p = plotHeight;
    return int(p - std::int64_t(value) * p / fullScale);
}

std::int64_t DayHourStart(SYSTEMTIME t)
{
    t.wMinute = 0;
    t.wSecond = 0;
    t.wMilliseconds = 0;
    return SystemTimeToTime(t);
}

DayTimeAxis::DayTimeAxis(std::int64_t start, int hourCount, int pixels)
    : hourStart(start), hours(hourCount > 0 ? hourCount : 24), width(std::max(0, pixels))
{
}

int DayTimeAxis::column(std::int64_t seconds) const
{
    return offsetColumn(seconds - hourStart);
}

int DayTimeAxis::offsetColumn(std::int64_t offset) const
{
    // Integer division truncates toward zero, as the column of a second
    // before the start does.
    const std::int64_t c = offset * width / spanSeconds();
    // Half the int range on each side keeps the difference of two columns, as the reductions take
    // it, within an int.
    return int(std::clamp<std::int64_t>(c, INT32_MIN / 2, INT32_MAX / 2));
}

std::optional<std::int64_t> DayCursorOffset(int hours, int x, int gridWidth)
{
    if (gridWidth <= 0)
        return std::nullopt;
    if (hours <= 0)
        hours = 24;
    // Rounding up makes the result map back to the clicked column: 24 hours, 1000 pixels and x = 1
    // give 87, which offsetColumn puts in column 1, while 86 would fall in column 0. An x outside
    // the grid isn't clamped.
    const std::int64_t n = std::int64_t(hours) * 3600 * x;
    // The first second whose column is x: rounded up (toward zero below 0).
    return n >= 0 ? (n + gridWidth - 1) / gridWidth : n / gridWidth;
}

DayGraphMargins DayGraphMarginsFor(int widestLeftLabel, int widestRightLabel)
{
    return {std::max(25, widestLeftLabel + 5), std::max(25, widestRightLabel + 1)};
}

std::vector<DayLabel> DayHourLabels(int firstHour, int hours, int gridLeft, int gridWidth, int y)
{
    if (hours <= 0)
        hours = 24;
    std::vector<DayLabel> out;
    out.reserve(std::size_t(hours) + 1);
    const double step = double(gridWidth) / double(hours);
    // Runs up to and including `hours`, so the closing line gets a label too; a 24-hour axis from
    // 8 starts and ends with 8.
    for (int i = 0; i <= hours; ++i) {
        // Adding 24 before the second modulo brings a negative first hour into 0 to 23: -1 becomes
        // 23.
        const int hour = ((firstHour + i) % 24 + 24) % 24;
        out.push_back({int(std::trunc(i * step + (gridLeft - 7))), y, QString::number(hour)});
    }
    return out;
}

int DayHourLineX(int i, int width, int hours)
{
    if (hours <= 0)
        hours = 24;
    return int(std::int64_t(i) * width / hours);
}

int DayLevelLineY(int j, int plotHeight)
{
    return int(std::trunc(j * plotHeight * 0.05));
}

int SpeedScaleInUnit(int fullScaleKmh, bool useMile)
{
    // A full scale of 100 km/h becomes 62 mph.
    return useMile ? int(std::trunc(fullScaleKmh * kKmhToMile)) : fullScaleKmh;
}

int QuarterLabelY(int quarter, int plotHeight)
{
    const double q = plotHeight * 0.25;
    return int(std::trunc(quarter * q - 5));
}

SpeedQuarterLabels MakeSpeedQuarterLabels(const DayGraphScales& scales, bool useMile, int gridLeft, int plotHeight,
                                          int frameWidth)
{
    const int ys[4] = {0, QuarterLabelY(1, plotHeight), QuarterLabelY(2, plotHeight), QuarterLabelY(3, plotHeight)};
    auto texts = [](int full) {
        // Dividing before multiplying keeps the upper label three times the lowest one: 62 gives
        // 62, 45, 31, 15.
        return std::array<QString, 4>{QString::number(full), QString::number((full / 4) * 3),
                                      QString::number(full / 2), QString::number(full / 4)};
    };
    const auto leftTexts = texts(SpeedScaleInUnit(scales.speed, useMile));
    const auto rightTexts = texts(scales.rpm);
    SpeedQuarterLabels out;
    for (std::size_t i = 0; i < 4; ++i) {
        out.left[i] = {gridLeft - 5, ys[i], leftTexts[i]};
        out.right[i] = {frameWidth, ys[i], rightTexts[i]};
    }
    return out;
}

DaySpeedAxisLabels MakeDaySpeedAxisLabels(const DayGraphScales& scales, bool useMile, int gridLeft, int gridHeight,
                                          int frameWidth)
{
    // The quarters over the plot above the three band rows, and "0 " at its foot.
    const SpeedQuarterLabels quarters = MakeSpeedQuarterLabels(scales, useMile, gridLeft, gridHeight - 30, frameWidth);
    DaySpeedAxisLabels out;
    std::copy(quarters.left.begin(), quarters.left.end(), out.left.begin());
    std::copy(quarters.right.begin(), quarters.right.end(), out.right.begin());
    out.left[4] = {gridLeft - 5, gridHeight - 40, QStringLiteral("0 ")};
    out.right[4] = {frameWidth, gridHeight - 40, QStringLiteral("0 ")};
    return out;
}

std::array<DayLabel, 5> MakeDayGAxisLabels(const DayGraphScales& scales, int gridLeft, int gridHeight)
{
    const int plot = gridHeight - 10;
    const int v = scales.g;
    const int x = gridLeft - 5;
    return {{
        {x, 0, FormatC("%dG", v)},
        {x, QuarterLabelY(1, plot), FormatC("%.1f", v * 0.5)},
        {x, QuarterLabelY(2, plot), QStringLiteral("0 ")},
        {x, QuarterLabelY(3, plot), FormatC("-%.1f", v * 0.5)},
        {x, gridHeight - 20, FormatC("-%d", v)},
    }};
}

DayColour DriveStripColour(int speedMax, int rpmMax)
{
    // Speed is tested first, so a column that moves with zero RPM is still blue.
    if (speedMax != 0)
        return DayColour::Blue;
    return rpmMax != 0 ? DayColour::Grey : DayColour::None;
}

DayColour OverSpeedStripColour(int speedMax, const EDRCheckGroup& group)
{
    if (speedMax == 0)
        return DayColour::None;
    // SPEED itself is not yet over. With SPEED 100 and ECOSPEED 80, a maximum of 101 is red, 80 to
    // 100 green and 79 nothing.
    if (speedMax > group.SPEED)
        return DayColour::Red;
    return speedMax >= group.ECOSPEED ? DayColour::Green : DayColour::None;
}

DayColour EngineStripColour(int rpmMax, const EDRCheckGroup& group)
{
    if (rpmMax == 0)
        return DayColour::None;
    return rpmMax > group.RPM ? DayColour::Red : DayColour::Blue;
}

DayColour GEventStripColour(int derivedGX, const EDRCheckGroup& group)
{
    // Without the first test the no-value mark 30000 would count as a huge G and turn the strip
    // red.
    if (derivedGX != kDayNoGValue && std::abs(derivedGX) > group.GX)
        return DayColour::Red;
    return DayColour::LightGrey;
}

const EDRCheckGroup& DayGroupOf(std::uint8_t checkGroup, const std::array<EDRCheckGroup, kEDRCheckGroups>& groups)
{
    // Returns a reference into `groups`, so the array must outlive its use.
    return groups[checkGroup < groups.size() ? checkGroup : 0];
}

std::vector<DaySpeedColumn> ReduceDaySpeed(std::span<const DB_DRV_FrameInfo> records, const DaySpeedInput& in)
{
    std::vector<DaySpeedColumn> out;
    out.reserve(std::size_t(in.axis.width) + 1);
    const int p = in.plotHeight;
    const bool gps = in.source == EDASpeedSource::Gps;

    ColumnCache columns(in.axis);
    int lastColumn = -1;
    int prevX = 0;
    int prevSpeedY = p, prevRpmY = p;
    int speedMax = 0, rpmMax = 0, prevSpeedMax = 0, prevRpmMax = 0;
    // The record that opens a column is added to the maxima before the change is noticed, so it
    // closes the previous column's gathering. If column 5 holds 60 and 50 after its opening record
    // and column 6 opens with 55, the point at x = 6 has speed 60.
    for (const DB_DRV_FrameInfo& r : records) {
        if (!gps)
            speedMax = std::max<int>(speedMax, r.pulseSpeed());
        else if (r.gpsFix() != 0)
            speedMax = std::max<int>(speedMax, r.gpsSpeed());
        rpmMax = std::max<int>(rpmMax, r.rpm());
        const int x = columns.column(r.time());
        if (x == lastColumn)
            continue;
        lastColumn = x;
        const int speedY = DayValueY(speedMax, p, in.scales.speed);
        const int rpmY = DayValueY(rpmMax, p, in.scales.rpm);
        // After a gap only the previous values are updated, and drawing resumes one column later:
        // data in columns 5, 6, 9 and 10 gives points at 6 and 10.
        if (x - prevX == 1) {
            const EDRCheckGroup& group = DayGroupOf(r.checkGroup(), in.groups);
            DaySpeedColumn c;
            c.x = x;
            if (!gps || r.gpsFix() != 0) {
                // A segment is left out only when both its ends are zero, so the curve still rises
                // from and falls back to the foot.
                c.speedSegment = speedMax != 0 || prevSpeedMax != 0;
                c.speedFrom = prevSpeedY;
                c.speedTo = speedY;
                c.drive = DriveStripColour(speedMax, rpmMax);
                c.over = OverSpeedStripColour(speedMax, group);
            }
            c.rpmSegment = rpmMax != 0 || prevRpmMax != 0;
            c.rpmFrom = prevRpmY;
            c.rpmTo = rpmY;
            c.engine = EngineStripColour(rpmMax, group);
            out.push_back(c);
        }
        prevSpeedMax = speedMax;
        prevRpmMax = rpmMax;
        // Reset after the opening record was counted, so that record doesn't enter the next point.
        speedMax = rpmMax = 0;
        prevX = x;
        prevSpeedY = speedY;
        prevRpmY = rpmY;
    }
    return out;
}

int DayGValueY(int milliG, int plotHeight, int fullScaleG)
{
    if (fullScaleG <= 0)
        fullScaleG = 1;
    const std::int64_t p = plotHeight;
    // 500 milli-g in a plot of 200 at full scale 1 gives 100 - 50 = 50, and -1000 gives 200, the
    // foot.
    return int(p / 2 - ((std::int64_t(milliG) * p) / 2 / 1000) / fullScaleG);
}

DayGHeights DayGHeightsOf(int fileGX, int gY, int gZ, int plotHeight, int fullScaleG)
{
    return {DayGValueY(fileGX, plotHeight, fullScaleG), DayGValueY(gY, plotHeight, fullScaleG),
            DayGValueY(gZ - 1000, plotHeight, fullScaleG)};
}

void KeepLargestMagnitude(int& kept, int value)
{
    if (std::abs(value) > std::abs(kept))
        kept = value;
}

std::vector<DayGColumn> ReduceDayG(std::span<const DB_DRV_FrameInfo> records, const DayGInput& in)
{
    std::vector<DayGColumn> out;
    out.reserve(std::size_t(in.axis.width) + 1);
    const int p = in.plotHeight;
    const int v = in.scales.g;

    ColumnCache columns(in.axis);
    int lastColumn = -1;
    int prevX = 0;
    const int middle = p / 2;
    int prevY = middle, prevZ = middle, prevXY = middle;
    int derived = 0, fileX = 0, gy = 0, gz = 0;
    for (const DB_DRV_FrameInfo& r : records) {
        // The mark 30000 would outweigh real values, so it is kept out before the comparison. A
        // column with no derived value at all stays at 0.
        if (r.gX() != kDayNoGValue)
            KeepLargestMagnitude(derived, r.gX());
        KeepLargestMagnitude(fileX, r.fileGX());
        KeepLargestMagnitude(gy, r.gY());
        // Compared as stored, with gravity included; DayGHeightsOf takes the 1000 off afterwards.
        KeepLargestMagnitude(gz, r.gZ());
        const int x = columns.column(r.time());
        if (x == lastColumn)
            continue;
        lastColumn = x;
        // The curve uses the file's gX, while the event strip below uses the derived one.
        const DayGHeights h = DayGHeightsOf(fileX, gy, gz, p, v);
        if (x - prevX == 1) {
            DayGColumn c;
            c.x = x;
            c.yFrom = prevY;
            c.yTo = h.y;
            c.zFrom = prevZ;
            c.zTo = h.z;
            c.xFrom = prevXY;
            c.xTo = h.x;
            c.event = GEventStripColour(derived, DayGroupOf(r.checkGroup(), in.groups));
            out.push_back(c);
        }
        derived = fileX = gy = gz = 0;
        prevX = x;
        prevY = h.y;
        prevZ = h.z;
        prevXY = h.x;
    }
    return out;
}

std::vector<DayDriverBand> MakeDayDriverBands(std::span<const EDADriverSlot> driverSlots, int driverCount,
                                              const DayTimeAxis& axis)
{
    static constexpr int kGreys[3] = {180, 160, 140};
    std::vector<DayDriverBand> out;
    // A negative count gives no bands, and a count beyond the slots stops at the last slot.
    const std::size_t n = std::min(driverSlots.size(), std::size_t(std::max(0, driverCount)));
    for (std::size_t k = 0; k < n; ++k) {
        const EDADriverSlot& slot = driverSlots[k];
        DayDriverBand band;
        // The ends aren't clipped to the grid. Bands line up with the curves only if the same axis
        // is passed here.
        band.x1 = axis.column(SystemTimeToTime(slot.firstTime));
        band.x2 = axis.column(SystemTimeToTime(slot.lastTime));
        band.grey = kGreys[k % 3];
        band.id = slot.driverIdText().left(kEDAKeptIdUnits);
        out.push_back(band);
    }
    return out;
}

}  // namespace tl
