// The player's month calendar: a year and a month selector, a grid of six
// weeks (Sunday first) and a legend of recording kinds whose check boxes
// filter which days count as recorded. The owner tells it which days hold
// recordings and which kinds to show; it reads nothing itself and reports to
// its parent by posted messages:
//   WM_USER_CALENDAR_DAY    (0x4C8) wParam day, lParam year | month << 16
//   WM_USER_CALENDAR_MONTH  (0x4C9) wParam 0,   lParam year | month << 16
//   WM_USER_CALENDAR_FILTER (0x4CE) wParam kind mask (at creation 0xFF)
// It draws at fixed positions in a client area of at least 240 x 380.
#pragma once

#include "CalendarRules.h"

#include <QStringList>
#include <QWidget>

#include <array>
#include <cstdint>

class QCheckBox;

namespace tl {

class CHXDropButton;

class CHXCalendar : public QWidget {
    Q_OBJECT
public:
    static constexpr unsigned kMonthSelectorId = 1260;
    static constexpr unsigned kYearSelectorId = 1261;

    // Today's month (year and month 0 when the clock cannot be read), no
    // selected day, the full filter.
    explicit CHXCalendar(QWidget* parent = nullptr);
    ~CHXCalendar() override;

    // Creates the check boxes (all ticked; posts the filter 0xFF), the
    // selectors and lays out the shown month. A visible child over `rect`.
    bool Create(QWidget* parent, const QRect& rect);

    // Shows a month: clears the selection and all marks, lays the days out
    // and moves both selectors. Does not repaint. A month that cannot be laid
    // out shows an empty grid. Returns nonzero.
    int SetMonth(int year, int month);
    // One byte per day of the shown month (day 1 first); days beyond
    // `count` get no marks. Repaints.
    void SetDayMarks(const std::uint8_t* marks, int count);
    // Stores the filter mask and repaints; the check boxes do not change it.
    void SetKindFilter(std::uint8_t mask);
    // Selects a day without telling the parent (0 = none). Repaints.
    void SetSelectedDay(int day);
    // Fetches the weekday names from the language texts again.
    void ReloadTexts();

    int Year() const { return m_year; }
    int Month() const { return m_month; }
    int SelectedDay() const { return m_selectedDay; }
    std::uint8_t KindFilter() const { return m_filter; }
    const CalendarGrid& Grid() const { return m_grid; }
    const QStringList& WeekdayNames() const { return m_weekdays; }
    // The check box of a kind bit (0-7); null before creation.
    QCheckBox* KindBox(int bit) const { return m_boxes[std::size_t(bit)]; }
    CHXDropButton* YearSelector() const { return m_yearSelector; }
    CHXDropButton* MonthSelector() const { return m_monthSelector; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void OnKindBox(int bit);
    void OnSelector(unsigned id);
    void UpdateCursor(QPoint point);
    std::intptr_t MonthParam() const { return CalendarMonthParam(m_year, m_month); }

    int m_year = 0;
    int m_month = 0;
    int m_selectedDay = 0;
    std::uint8_t m_filter = 0xFF;
    CalendarGrid m_grid;
    QStringList m_weekdays;
    std::array<QCheckBox*, 8> m_boxes{};
    CHXDropButton* m_yearSelector = nullptr;
    CHXDropButton* m_monthSelector = nullptr;
};

}  // namespace tl
