// The rules of the month calendar and the record-time bars as plain values:
// where days and segments lie, what a click hits, what colour a segment
// takes. The widgets ask these and paint.
#pragma once

#include <QColor>
#include <QFont>
#include <QStringList>
#include <QPoint>
#include <QRect>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace tl {

// One grid position of the month calendar.
struct CalendarDayCell {
    std::uint8_t day = 0;    // day of the month, 0 for an empty position
    std::uint8_t marks = 0;  // recording-kind bits of that day
    QRect rect;              // client coordinates
};

// Six week rows of seven days, Sunday first.
using CalendarGrid = std::array<std::array<CalendarDayCell, 7>, 6>;

// Kind bits in the order of the calendar's eight check boxes, with their
// identifiers and legend keys.
struct CalendarKindBox {
    std::uint8_t bit;
    int id;
    const char16_t* key;
    QPoint box;    // top-left corner of the 13 x 13 check box
    QPoint label;  // top-left corner of the legend text
};
const std::array<CalendarKindBox, 8>& CalendarKindBoxes();
inline constexpr std::uint8_t kCalendarEventKinds = 0x7E;  // bits 1 to 6, under EVENT

// The rectangle of grid position (row 0-5, column 0-6): 23 pixels square.
QRect CalendarCellRect(int row, int column);

// Clears every position's day and marks and lays the month out from the
// weekday of its first day. A month that cannot be laid out (year outside
// 1900-9999, month outside 1-12, or no weekday for its first day) leaves
// every position empty and gives false. Rectangles are kept.
bool LayOutMonth(int year, int month, CalendarGrid& grid);

// The day of the first position, in row order, whose rectangle holds the
// point and whose marks share a bit with the filter; 0 when none does.
int CalendarHitDay(const CalendarGrid& grid, std::uint8_t filter, QPoint point);

// The filter mask from the check states of the eight boxes (by kind bit).
std::uint8_t CalendarKindMask(const std::array<bool, 8>& checkedByBit);

// Message parameter of the calendar: year in the low 16 bits, month in the
// high 16 bits.
inline std::intptr_t CalendarMonthParam(int year, int month)
{
    return std::intptr_t((std::uint32_t(std::uint16_t(month)) << 16) | std::uint16_t(year));
}
inline int CalendarParamYear(std::intptr_t lParam) { return int(std::uint32_t(lParam) & 0xFFFF); }
inline int CalendarParamMonth(std::intptr_t lParam) { return int((std::uint32_t(lParam) >> 16) & 0xFFFF); }

// Record-time bar: one segment per hour (24) or minute (60).
struct RecBarSegment {
    std::uint8_t flag = 0;
    QRect rect;
};

// The part of a bar's client area that shows: the rightmost 5 pixels go.
QRect RecBarVisibleRect(QSize client);

// Segment rectangles over a bar of the given client size: the visible width
// W split into `count` segments of W / count pixels, the first W % count one
// pixel wider, each the full height.
std::vector<QRect> RecBarSegmentRects(QSize client, int count);

// The colour a segment is filled with, or nothing when it keeps the
// background: red for a shared minute (0xFF), else blue for event bits, else
// orange-brown for continuous recording, else grey for bit 7, all under the
// kind mask (mask 0 colours nothing).
std::optional<QColor> RecBarFillColour(std::uint8_t flag, std::uint8_t mask);

// The first segment holding the point whose flag shares a bit with the mask
// restricted to bits 0 to 6; -1 when none.
int RecBarHitTest(const std::vector<RecBarSegment>& segments, std::uint8_t mask, QPoint point);

// The font, made smaller one pixel at a time (down to 9 pixels), until every
// text is at most `width` pixels wide: the substitute faces are wider than
// the ones the fixed layouts were drawn for.
QFont FitFontToWidth(QFont font, const QStringList& texts, int width);

// COLORREF (0x00BBGGRR) to a colour.
inline QColor FromColorRef(std::uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

}  // namespace tl
