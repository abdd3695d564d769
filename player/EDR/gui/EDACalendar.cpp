/*
 * Draws one month as a grid of 42 cells and reports day clicks and month steps to the parent by
 * posted messages. SetMonth lays out the days and drops the selection; the marks arrive separately
 * through SetDayMarks, so they have to be given again after each change of month. Only marked days
 * answer the mouse. Changes of state end in update, and Draw then paints the whole widget from the
 * cells, the selected day and the weekday names.
 */
#include "EDACalendar.h"

#include "common/LangText.h"
#include "common/UserMessage.h"
#include "player/control/ControlFonts.h"

#include <QDate>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace tl {

namespace {

constexpr int kTitleFont = 8;  // "HCR Dotum" 18, bold
constexpr int kDayFont = 7;    // "HCR Dotum" 16, bold

// The calendar's own range: months it can lay out.
constexpr int kFirstYear = 1900;
constexpr int kLastYear = 9999;

}  // namespace

// Cells repeat every 24 pixels across and 20 down but are one pixel smaller, which leaves a gap
// between them. Row 2, column 3 starts at x = 96, y = 85 and is 23 by 19.
QRect CEDACalendar::CellRect(int row, int column)
{
    const int left = 24 * (column + 1);
    const int top = 45 + 20 * row;
    return QRect(left, top, 23, 19);
}

CEDACalendar::CEDACalendar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HXCalendar"));
    // Qt no longer clears the background, so Draw has to cover every pixel itself; its first white
    // rectangle does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, move events come only while a button is held, and the cursor would not
    // change on hovering.
    setMouseTracking(true);
    m_prev = new QPushButton(QStringLiteral("\u25C0"), this);
    m_next = new QPushButton(QStringLiteral("\u25B6"), this);
    m_prev->setObjectName(QStringLiteral("1424"));
    m_next->setObjectName(QStringLiteral("1425"));
    for (QPushButton* b : {m_prev, m_next}) {
        b->setFlat(true);
        b->setFocusPolicy(Qt::TabFocus);
    }
    connect(m_prev, &QPushButton::clicked, this, &CEDACalendar::OnPrevMonth);
    connect(m_next, &QPushButton::clicked, this, &CEDACalendar::OnNextMonth);

    // The rectangles depend on row and column alone, so they are set once here and not at each
    // change of month.
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 7; ++c)
            m_cells[std::size_t(r)][std::size_t(c)].rect = CellRect(r, c);
    const QDate today = QDate::currentDate();
    SetMonth(today.year(), today.month());
    LoadTexts();
}

// Sunday must stay first, because Draw uses a name's index as its column. The list is cleared so
// that a second call replaces the names instead of adding seven more.
void CEDACalendar::LoadTexts()
{
    m_weekdays.clear();
    for (const char* key : {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"})
        m_weekdays << GetLangText(QStringLiteral("GUI"), QString::fromLatin1(key), QString::fromLatin1(key));
    update();
}

// Posts no message, so the parent can call it without being told of its own change. The selection
// is dropped because it is only a day number and would otherwise show on the same day of the new
// month.
void CEDACalendar::SetMonth(int year, int month)
{
    m_year = year;
    m_month = month;
    m_selectedDay = 0;
    LayOutMonth(year, month, m_cells);
    update();
}

void CEDACalendar::SetDayMarks(const std::array<std::uint8_t, 31>& marks)
{
    // Every cell is written, so marks from an earlier call do not survive. The range test keeps
    // blank cells, whose day is 0, from reading before the start of the array.
    for (auto& row : m_cells)
        for (CalendarDayCell& cell : row)
            cell.marks = cell.day >= 1 && cell.day <= 31 ? marks[std::size_t(cell.day - 1)] : 0;
    update();
}

void CEDACalendar::ClearMarks()
{
    for (auto& row : m_cells)
        for (CalendarDayCell& cell : row)
            cell.marks = 0;
    update();
}

void CEDACalendar::ClearSelection()
{
    m_selectedDay = 0;
    update();
}

// The wrap handles a single step only, so delta must be -1 or 1. From month 12 of 2023, a step of
// 1 gives 13, which becomes month 1 of 2024. The sums are done in local variables, so a refused
// step leaves the shown month untouched.
void CEDACalendar::stepMonth(int delta)
{
    int year = m_year;
    int month = m_month + delta;
    if (month < 1) {
        month = 12;
        --year;
    } else if (month > 12) {
        month = 1;
        ++year;
    }
    // Beyond the months the calendar can lay out the buttons do nothing.
    if (year < kFirstYear || year > kLastYear)
        return;
    // The new month is set before the parent is told, so marks given in answer land on the new
    // month's cells.
    SetMonth(year, month);
    PostUserMessage(parentWidget(), msg::WM_USER_CALENDAR_MONTH, 0, CalendarMonthParam(year, month));
}

void CEDACalendar::OnPrevMonth()
{
    stepMonth(-1);
}

void CEDACalendar::OnNextMonth()
{
    stepMonth(1);
}

int CEDACalendar::HitTest(QPoint point) const
{
    return CalendarHitDay(m_cells, 0xFF, point);
}

QRect CEDACalendar::CellOfDay(int day) const
{
    // Blank cells hold day 0, so without this test a request for day 0 would return the first
    // blank cell.
    if (day < 1)
        return {};
    for (const auto& row : m_cells)
        for (const CalendarDayCell& cell : row)
            if (cell.day == day)
                return cell.rect;
    return {};
}

void CEDACalendar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_prev->setGeometry(40, 4, 18, 18);
    m_next->setGeometry(162, 4, 18, 18);
}

void CEDACalendar::updateCursor(QPoint point)
{
    if (HitTest(point) != 0)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void CEDACalendar::mouseMoveEvent(QMouseEvent* event)
{
    updateCursor(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void CEDACalendar::mousePressEvent(QMouseEvent* event)
{
    updateCursor(event->position().toPoint());
    QWidget::mousePressEvent(event);
}

void CEDACalendar::mouseReleaseEvent(QMouseEvent* event)
{
    // Only the point of release counts: pressing on one marked day and releasing on another picks
    // the second. Other buttons give 0 and pick nothing.
    const int day = event->button() == Qt::LeftButton ? HitTest(event->position().toPoint()) : 0;
    if (day != 0) {
        setCursor(Qt::PointingHandCursor);
        m_selectedDay = day;
        update();
        PostUserMessage(parentWidget(), msg::WM_USER_CALENDAR_DAY, std::uintptr_t(day),
                        CalendarMonthParam(m_year, m_month));
    }
    QWidget::mouseReleaseEvent(event);
}

void CEDACalendar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    Draw(p);
}

// Saves and restores the painter's state, so a caller's own pen, brush and font survive.
void CEDACalendar::Draw(QPainter& p)
{
    p.save();
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    // The outline adds one pixel to the width and height, so the rectangle is given one less to
    // end on the widget's last pixels.
    p.drawRect(QRect(0, 0, width() - 1, height() - 1));
    p.setPen(QColor(64, 64, 64));
    p.drawLine(20, 23, 200, 23);

    QFont title = ControlFont(kTitleFont);
    p.setFont(title);
    p.setPen(QColor(28, 28, 28));
    const QFontMetrics tm(title);
    p.drawText(85, 5 + tm.ascent(), QString::asprintf("%d. %d", m_year, m_month));

    const QFont dayFont = ControlFont(kDayFont);
    p.setFont(dayFont);
    const QFontMetrics dm(dayFont);
    // The fills go first so that the numbers drawn below lie on top of them. A selected day
    // without a mark gets no fill.
    for (const auto& row : m_cells)
        for (const CalendarDayCell& cell : row) {
            if (cell.marks == 0)
                continue;
            const QRect& r = cell.rect;
            const QColor fill = cell.day == m_selectedDay ? QColor(255, 192, 0) : QColor(0, 93, 218);
            // The fill leaves out 3 pixels at the left and 6 at the top: the first cell, at 24,
            // 45, is filled from 27, 51 to 46, 63.
            p.fillRect(QRect(QPoint(r.left() + 3, r.top() + 6), QPoint(r.right(), r.bottom())), fill);
        }
    for (int rowIndex = 0; rowIndex < 6; ++rowIndex)
        for (int c = 0; c < 7; ++c) {
            const CalendarDayCell& cell = m_cells[std::size_t(rowIndex)][std::size_t(c)];
            if (cell.day == 0)
                continue;
            // The selected day's dark ink wins over Sunday red, and red wins over the white of
            // marked days.
            QColor ink = c == 0 ? QColor(255, 0, 0) : cell.marks ? QColor(255, 255, 255) : QColor(0, 0, 0);
            if (cell.day == m_selectedDay)
                ink = QColor(28, 28, 28);
            p.setPen(ink);
            const QString text = QString::number(cell.day);
            // One past the cell's last pixel. In the first column this is 47, so a number 12
            // pixels wide starts at 32 and ends 3 pixels short of the edge.
            const int right = cell.rect.left() + cell.rect.width();
            p.drawText(right - dm.horizontalAdvance(text) - 3, cell.rect.top() + 4 + dm.ascent(), text);
        }
    // The names in a smaller size where the substitute face makes them
    // wider than a column.
    const QFont nameFont = FitFontToWidth(dayFont, m_weekdays, 22);
    p.setFont(nameFont);
    const QFontMetrics nm(nameFont);
    for (int i = 0; i < 7 && i < m_weekdays.size(); ++i) {
        p.setPen(i == 0 ? QColor(255, 0, 0) : QColor(0, 0, 0));
        // The same right edge as the day numbers, so names and numbers line up.
        const int right = CellRect(0, i).left() + 23;
        const QString& name = m_weekdays[i];
        p.drawText(right - nm.horizontalAdvance(name) - 3, 32 + nm.ascent(), name);
    }
    p.restore();
}

}  // namespace tl
