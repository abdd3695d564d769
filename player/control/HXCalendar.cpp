/*
 * Shows a month grid with two selectors and a legend of check boxes, and posts the user's choices
 * to the parent. Both the owner and the selectors change the month through SetMonth, which drops
 * the marks, so SetDayMarks has to follow it. A ticked box does not touch m_filter: the mask goes
 * to the parent, and only SetKindFilter stores one. Painting and hit testing both use that stored
 * filter. The boxes and selectors exist only after Create.
 */
#include "HXCalendar.h"

#include "ControlFonts.h"
#include "HXDropButton.h"

#include "common/LangText.h"
#include "common/Text.h"
#include "common/UserMessage.h"

#include <QCheckBox>
#include <QDate>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace tl {

namespace {

const QColor kBackground(50, 50, 50);
// Sunday first, to match the grid's columns: index 0 is also the column painted red.
constexpr const char16_t* kWeekdayKeys[7] = {u"SUNDAY",   u"MONDAY", u"TUESDAY", u"WEDNESDAY",
                                            u"THURSDAY", u"FRIDAY", u"SATURDAY"};

QString GuiText(const char16_t* key)
{
    const QString k = QString::fromUtf16(key);
    return GetLangText(u"GUI", k, k);
}

}  // namespace

CHXCalendar::CHXCalendar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HXCalendar"));
    // Qt does not clear the background with this attribute, so paintEvent must fill the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, moves arrive only while a button is held, and the hand cursor would not
    // follow the pointer.
    setMouseTracking(true);
    const QDate today = QDate::currentDate();
    if (today.isValid()) {
        m_year = today.year();
        m_month = today.month();
    }
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 7; ++c)
            m_grid[std::size_t(r)][std::size_t(c)].rect = CalendarCellRect(r, c);
}

CHXCalendar::~CHXCalendar() = default;

bool CHXCalendar::Create(QWidget* parent, const QRect& rect)
{
    // Comes first because the messages go to parentWidget(). Changing the parent also hides the
    // widget, hence the show() at the end.
    setParent(parent);
    setGeometry(rect);

    for (const CalendarKindBox& kind : CalendarKindBoxes()) {
        auto* box = new QCheckBox(this);
        box->setObjectName(QString::number(kind.id));
        box->setGeometry(kind.box.x(), kind.box.y(), 13, 13);
        box->setChecked(true);
        int bit = 0;
        // Turns the mask into an index, 0x80 into 7. The loop relies on kind.bit having exactly
        // one bit set, among the lowest eight.
        while ((1 << bit) != kind.bit)
            ++bit;
        m_boxes[std::size_t(bit)] = box;
        // clicked, unlike toggled, is not emitted by setChecked, so OnKindBox can set other boxes
        // without being called again.
        connect(box, &QCheckBox::clicked, this, [this, bit] { OnKindBox(bit); });
    }
    PostUserMessage(parentWidget(), msg::WM_USER_CALENDAR_FILTER, 0xFF, 0);

    const QFont font = ControlFont(8);
    m_yearSelector = new CHXDropButton(this);
    m_monthSelector = new CHXDropButton(this);
    // A QRect made from two points includes both corners: this one is 85 x 23.
    m_yearSelector->Create(&font, 0x707070, QStringLiteral("Options"), this, kYearSelectorId, 0x646464, 0xC8C8C8,
                           0xFFFFFF, 0x707070, QRect(QPoint(48, 30), QPoint(132, 52)));
    m_monthSelector->Create(&font, 0x707070, QStringLiteral("Options"), this, kMonthSelectorId, 0x646464, 0xC8C8C8,
                            0xFFFFFF, 0x707070, QRect(QPoint(139, 30), QPoint(194, 52)));
    for (CHXDropButton* selector : {m_yearSelector, m_monthSelector}) {
        selector->List()->SetBackColour(0x838383);
        selector->List()->SetSelectionFrame();
        selector->setFont(font);
    }
    // Index and year are tied by index = year - 2000. SetMonth and OnSelector rely on it, so this
    // range and theirs must change together.
    for (int year = 2000; year <= 2049; ++year)
        m_yearSelector->AddString(FormatC("%d", year));
    // Two digits make text order equal number order, so month m stays at index m - 1 even in a
    // list sorted by text.
    for (int month = 1; month <= 12; ++month)
        m_monthSelector->AddString(FormatC("%02d", month));

    // After the lists are filled, so that the selectors have entries to select.
    SetMonth(m_year, m_month);
    ReloadTexts();
    show();
    return true;
}

int CHXCalendar::SetMonth(int year, int month)
{
    m_year = year;
    m_month = month;
    m_selectedDay = 0;
    LayOutMonth(year, month, m_grid);
    // Null before Create. A month set that early is kept in the members, and Create applies it to
    // the selectors.
    if (m_yearSelector) {
        // A year the list does not hold selects nothing and shows the number.
        if (year >= 2000 && year <= 2049) {
            // 2024 selects index 24.
            m_yearSelector->SetCurSel(year - 2000);
        } else {
            m_yearSelector->SetCurSel(-1);
            m_yearSelector->setText(year > 0 ? FormatC("%d", year) : QString());
        }
    }
    if (m_monthSelector)
        m_monthSelector->SetCurSel(month >= 1 && month <= 12 ? month - 1 : -1);
    return 1;
}

void CHXCalendar::SetDayMarks(const std::uint8_t* marks, int count)
{
    for (auto& row : m_grid)
        for (CalendarDayCell& cell : row) {
            cell.marks = 0;
            // Cells without a day have day 0 and get no marks. A null pointer clears the marks of
            // the whole grid.
            if (marks && cell.day >= 1 && cell.day <= count)
                cell.marks = marks[cell.day - 1];
        }
    update();
}

void CHXCalendar::SetKindFilter(std::uint8_t mask)
{
    m_filter = mask;
    update();
}

void CHXCalendar::SetSelectedDay(int day)
{
    m_selectedDay = day;
    update();
}

void CHXCalendar::ReloadTexts()
{
    m_weekdays.clear();
    for (const char16_t* key : kWeekdayKeys)
        m_weekdays << GuiText(key);
    update();
}

bool CHXCalendar::event(QEvent* e)
{
    if (auto* m = AsUserMessage(e)) {
        // Other user messages are also consumed here, but their result is left as it was.
        if (m->message == msg::WM_USER_DROPLIST_SELECT) {
            OnSelector(unsigned(m->wParam));
            m->result = 1;
        }
        return true;
    }
    return QWidget::event(e);
}

void CHXCalendar::OnSelector(unsigned id)
{
    // Starts from the shown month and replaces only the part whose selector changed.
    int year = m_year, month = m_month;
    if (id == kMonthSelectorId)
        month = m_monthSelector->GetCurSel() + 1;
    else if (id == kYearSelectorId)
        year = m_yearSelector->GetCurSel() + 2000;
    else
        return;
    // Before the post, because MonthParam() packs the members: March 2024 gives 2024 + 3 * 65536 =
    // 198632.
    SetMonth(year, month);
    update();
    PostUserMessage(parentWidget(), msg::WM_USER_CALENDAR_MONTH, 0, MonthParam());
}

void CHXCalendar::OnKindBox(int bit)
{
    // Switching EVENT on ticks all six again, whatever their state was before it went off. Box 0
    // is left alone.
    if (bit == 7) {
        // EVENT switches the six event kinds with it.
        const bool on = m_boxes[7]->isChecked();
        for (int k = 1; k <= 6; ++k) {
            m_boxes[std::size_t(k)]->setChecked(on);
            m_boxes[std::size_t(k)]->setEnabled(on);
        }
    }
    // Read after the switch above, so one message carries the final state of all eight boxes.
    std::array<bool, 8> checked{};
    for (int k = 0; k < 8; ++k)
        checked[std::size_t(k)] = m_boxes[std::size_t(k)]->isChecked();
    PostUserMessage(parentWidget(), msg::WM_USER_CALENDAR_FILTER, CalendarKindMask(checked), 0);
}

void CHXCalendar::UpdateCursor(QPoint point)
{
    // The same hit test as in mouseReleaseEvent, so the hand shows where a click can find a day.
    if (CalendarHitDay(m_grid, m_filter, point) != 0)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void CHXCalendar::mouseMoveEvent(QMouseEvent* event)
{
    UpdateCursor(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void CHXCalendar::mousePressEvent(QMouseEvent* event)
{
    UpdateCursor(event->position().toPoint());
    QWidget::mousePressEvent(event);
}

void CHXCalendar::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    UpdateCursor(point);
    if (event->button() != Qt::LeftButton)
        return;
    const int day = CalendarHitDay(m_grid, m_filter, point);
    // A click on the day already selected posts nothing.
    if (day == 0 || day == m_selectedDay)
        return;
    m_selectedDay = day;
    update();
    PostUserMessage(parentWidget(), msg::WM_USER_CALENDAR_DAY, std::uintptr_t(day), MonthParam());
}

void CHXCalendar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), kBackground);
    p.setPen(QColor(64, 64, 64));
    p.drawLine(30, 68, 210, 68);
    p.setPen(QColor(92, 92, 92));
    p.drawLine(30, 69, 210, 69);

    // Frame around the event kinds, open where EVENT and its label stand.
    const QString eventText = GuiText(u"EVENT");
    QPainterPath frame;
    frame.moveTo(25, 270);
    frame.lineTo(20, 270);
    frame.lineTo(20, 380);
    frame.lineTo(215, 380);
    frame.lineTo(215, 270);
    // With five letters the top edge ends at 7 * 5 + 50 = 85, leaving the gap from 25 to 85 for
    // the box and label.
    frame.lineTo(7 * eventText.size() + 50, 270);
    p.setPen(QColor(134, 134, 134));
    p.setBrush(Qt::NoBrush);
    p.drawPath(frame);

    p.setFont(ControlFont(6));
    p.setPen(Qt::white);
    for (const CalendarKindBox& kind : CalendarKindBoxes())
        p.drawText(QRect(kind.label, QSize(160, 16)), Qt::AlignLeft | Qt::AlignTop, GuiText(kind.key));

    // All fills come before the numbers, since a number's rectangle starts 10 pixels left of its
    // cell and a fill must not cover it.
    for (const auto& row : m_grid)
        for (const CalendarDayCell& cell : row) {
            // One shared bit is enough: marks 0x06 with filter 0x04 are filled, with filter 0x01
            // they are not.
            if ((cell.marks & m_filter) == 0)
                continue;
            const QRect fill(QPoint(cell.rect.left() + 3, cell.rect.top() + 6), cell.rect.bottomRight());
            p.fillRect(fill, cell.day == m_selectedDay ? QColor(255, 192, 0) : QColor(0, 93, 218));
        }
    for (const auto& row : m_grid)
        for (std::size_t c = 0; c < row.size(); ++c) {
            const CalendarDayCell& cell = row[c];
            if (cell.day == 0)
                continue;
            QColor colour = c == 0 ? QColor(255, 0, 0) : QColor(Qt::white);
            if (cell.day == m_selectedDay)
                colour = QColor(28, 28, 28);
            p.setPen(colour);
            // Starts further left but ends 3 pixels short of the cell's right edge, where the
            // number is aligned.
            const QRect text(cell.rect.left() - 10, cell.rect.top() + 6, cell.rect.width() + 10 - 3, 20);
            p.drawText(text, Qt::AlignRight | Qt::AlignTop, FormatC("%d", int(cell.day)));
        }
    // One font for all seven names, fitted to 23 pixels, so that they share a size.
    p.setFont(FitFontToWidth(ControlFont(6), m_weekdays, 23));
    for (int c = 0; c < 7 && c < m_weekdays.size(); ++c) {
        const QRect cell = CalendarCellRect(0, c);
        p.setPen(c == 0 ? QColor(255, 0, 0) : QColor(Qt::white));
        const QRect text(cell.left() - 20, cell.top() - 13, cell.width() + 20 - 3, 16);
        p.drawText(text, Qt::AlignRight | Qt::AlignTop, m_weekdays[c]);
    }
}

}  // namespace tl
