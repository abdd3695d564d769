// The month calendar under the drive list: six rows of seven days, Sunday
// first, the days that have driving logs filled in blue and the chosen one
// in amber. Releasing the left button over a marked day posts
// WM_USER_CALENDAR_DAY to the parent; the arrow buttons step the month and
// post WM_USER_CALENDAR_MONTH, and the parent then marks the new month's days.
// The layout of a month is the player's calendar's (CalendarRules).
// GUI thread only.
#pragma once

#include "player/control/CalendarRules.h"

#include <QStringList>
#include <QWidget>

#include <array>
#include <cstdint>

class QPushButton;

namespace tl {

class CEDACalendar : public QWidget {
    Q_OBJECT
public:
    enum : int { kPrevMonthId = 1424, kNextMonthId = 1425 };

    explicit CEDACalendar(QWidget* parent = nullptr);

    // Shows a month: no day marked, none selected. A month the calendar
    // cannot lay out (before 1900 or after 9999) shows without days.
    void SetMonth(int year, int month);
    // Byte d - 1 marks day d (non-zero: the day has logs); repaints.
    void SetDayMarks(const std::array<std::uint8_t, 31>& marks);
    // Every mark cleared (the days stay); repaints.
    void ClearMarks();
    // No selected day; repaints.
    void ClearSelection();

    void OnPrevMonth();
    void OnNextMonth();

    // The weekday names in the language loaded now; repaints.
    void LoadTexts();
    const QStringList& WeekdayNames() const { return m_weekdays; }

    int Year() const { return m_year; }
    int Month() const { return m_month; }
    int SelectedDay() const { return m_selectedDay; }
    const CalendarGrid& Cells() const { return m_cells; }
    // The day of a marked cell under the point; 0 for none.
    int HitTest(QPoint point) const;
    // The rectangle of the cell showing that day; empty when none does.
    QRect CellOfDay(int day) const;
    QPushButton* PrevButton() const { return m_prev; }
    QPushButton* NextButton() const { return m_next; }

    // The cell rectangle of row r, column c (0 = Sunday).
    static QRect CellRect(int row, int column);

    void Draw(QPainter& p);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void stepMonth(int delta);
    void updateCursor(QPoint point);

    QPushButton* m_prev;
    QPushButton* m_next;
    int m_year = 0;
    int m_month = 0;
    int m_selectedDay = 0;
    CalendarGrid m_cells{};
    QStringList m_weekdays;
};

}  // namespace tl
