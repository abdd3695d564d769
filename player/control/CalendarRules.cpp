/*
 * Works out the geometry, hit tests and colours of the month calendar and the record-time bars
 * without painting or keeping state. For the calendar, a grid is laid out by LayOutMonth, given
 * its rectangles and marks by the caller, and then searched by CalendarHitDay with a mask from
 * CalendarKindMask. For a bar, RecBarSegmentRects places the segments, while RecBarFillColour and
 * RecBarHitTest judge their flags under the same kind of mask.
 */
#include "CalendarRules.h"

#include "player/core/TimeHelpers.h"

#include <QFontMetrics>

#include <algorithm>

namespace tl {

const std::array<CalendarKindBox, 8>& CalendarKindBoxes()
{
    static const std::array<CalendarKindBox, 8> boxes{{
        {0x01, 1424, u"NORMAL", {30, 240}, {47, 239}},
        {0x02, 1426, u"MOTION", {40, 285}, {57, 284}},
        {0x04, 1427, u"ALARM", {40, 300}, {57, 299}},
        {0x08, 1428, u"SIGNAL", {40, 315}, {57, 314}},
        {0x10, 1429, u"GSENSOR", {40, 330}, {57, 329}},
        {0x20, 1430, u"SPEED", {40, 345}, {57, 344}},
        {0x40, 1431, u"VIDEOLOSS", {40, 360}, {57, 359}},
        {0x80, 1425, u"EVENT", {30, 265}, {47, 264}},
    }};
    return boxes;
}

QRect CalendarCellRect(int row, int column)
{
    // Cells repeat every 24 pixels but are 23 wide, so a click on the one-pixel gap hits no day.
    return QRect(27 + 24 * column, 94 + 24 * row, 23, 23);
}

bool LayOutMonth(int year, int month, CalendarGrid& grid)
{
    for (auto& row : grid)
        for (CalendarDayCell& cell : row) {
            cell.day = 0;
            cell.marks = 0;
        }
    if (year < 1900 || year > 9999 || month < 1 || month > 12)
        return false;
    const int first = GetFirstWeekday(year, month);
    if (first < 0 || first > 6)
        return false;
    const int days = GetDaysInMonth(year, month);
    // Six rows are enough: a 31-day month starting in column 6 ends at position 36 of 0 to 41.
    int position = first;
    for (int day = 1; day <= days && position < 42; ++day, ++position)
        grid[std::size_t(position / 7)][std::size_t(position % 7)].day = std::uint8_t(day);
    return true;
}

int CalendarHitDay(const CalendarGrid& grid, std::uint8_t filter, QPoint point)
{
    for (const auto& row : grid)
        for (const CalendarDayCell& cell : row)
            if (cell.rect.contains(point) && (cell.marks & filter) != 0)
                return cell.day;
    return 0;
}

std::uint8_t CalendarKindMask(const std::array<bool, 8>& checkedByBit)
{
    std::uint8_t mask = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (checkedByBit[std::size_t(bit)])
            mask |= std::uint8_t(1u << bit);
    return mask;
}

QFont FitFontToWidth(QFont font, const QStringList& texts, int width)
{
    // A font sized in points reports -1 here and is returned unchanged.
    if (font.pixelSize() <= 0)
        return font;
    for (int size = font.pixelSize(); size > 9; --size) {
        font.setPixelSize(size);
        const QFontMetrics metrics(font);
        bool fits = true;
        for (const QString& text : texts)
            fits = fits && metrics.horizontalAdvance(text) <= width;
        if (fits)
            return font;
    }
    // The floor of 9 is taken without measuring, so a long text may still be wider than the width.
    font.setPixelSize(9);
    return font;
}

QRect RecBarVisibleRect(QSize client)
{
    return QRect(0, 0, std::max(0, client.width() - 5), std::max(0, client.height()));
}

std::vector<QRect> RecBarSegmentRects(QSize client, int count)
{
    std::vector<QRect> rects;
    if (count <= 0)
        return rects;
    const QRect visible = RecBarVisibleRect(client);
    const int width = visible.width();
    const int each = width / count;
    // The remainder goes to the leftmost segments so that no gap is left at the right. A client
    // width of 105 shows 100 pixels; for 24 hours that is 4 each with 4 over, so four segments of
    // 5 and twenty of 4.
    const int wider = width % count;
    int x = 0;
    for (int i = 0; i < count; ++i) {
        const int w = each + (i < wider ? 1 : 0);
        rects.emplace_back(x, 0, w, visible.height());
        x += w;
    }
    return rects;
}

std::optional<QColor> RecBarFillColour(std::uint8_t flag, std::uint8_t mask)
{
    const std::uint8_t shared = flag & mask;
    if (mask == 0 || shared == 0)
        return std::nullopt;
    QColor colour;
    // Later tests overwrite earlier ones, so their order is the precedence: shared bits 0x83 pass
    // through grey and orange-brown and end blue.
    if (shared & 0x80)
        colour = QColor(89, 89, 89);
    if (shared & 0x01)
        colour = QColor(194, 107, 21);
    if (shared & 0x7E)
        colour = QColor(83, 141, 213);
    // Tests the whole flag, not the shared bits, so 0xFF is red even under a mask of 0x01.
    if (flag == 0xFF)
        colour = QColor(255, 0, 0);
    return colour;
}

// Bit 7 is masked out, so a segment that is grey for that bit alone shows a colour but cannot be
// hit.
int RecBarHitTest(const std::vector<RecBarSegment>& segments, std::uint8_t mask, QPoint point)
{
    for (std::size_t i = 0; i < segments.size(); ++i)
        if (segments[i].rect.contains(point) && (segments[i].flag & mask & 0x7F) != 0)
            return int(i);
    return -1;
}

}  // namespace tl
