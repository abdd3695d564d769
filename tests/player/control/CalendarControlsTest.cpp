// The month calendar, the record-time bars and the record-time table: their
// rules as values, then the widgets' messages.
#include "common/UserMessage.h"
#include "player/control/CalendarRules.h"
#include "player/control/HXCalendar.h"
#include "player/control/HXDropButton.h"
#include "player/control/HXRecTimeBar.h"
#include "player/control/HXRecTimeTable.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace {

using namespace tl;

// Keeps the user messages aimed at one target, in the order they were raised. The filter compares
// the target pointer, so traffic between the widget under test and its own children stays out of
// the counts that the tests compare.
class MessageLog {
public:
    explicit MessageLog(const QObject* target) : m_target(target)
    {
        // The hook holds a pointer to this log, so it must not outlive it; the destructor takes it
        // away by setting an empty one.
        SetUserMessageHook([this](const UserMessageRecord& r) {
            if (r.target == m_target)
                records.push_back(r);
        });
    }
    ~MessageLog() { SetUserMessageHook({}); }
    // Gives copies of the records with this message number, order kept, so a test can count one
    // kind while others arrive in between.
    std::vector<UserMessageRecord> Of(unsigned message) const
    {
        std::vector<UserMessageRecord> out;
        for (const auto& r : records)
            if (r.message == message)
                out.push_back(r);
        return out;
    }
    std::vector<UserMessageRecord> records;

private:
    const QObject* m_target;
};

// Stands in for the window that owns the controls. It answers user messages as handled, whether
// sent or posted, and leaves all other events to QWidget.
class Parent : public QWidget {
protected:
    bool event(QEvent* e) override { return AsUserMessage(e) ? true : QWidget::event(e); }
};

void Mouse(QWidget* w, QPoint p, QEvent::Type type)
{
    // Qt describes the state after the event: on a release the left button is still named as the
    // cause but no longer counts as held.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::LeftButton, held, Qt::NoModifier);
    // sendEvent returns after the widget has handled the event. A message which the widget posts
    // in reply is still in the queue then, so a test that needs its effect must flush the queue.
    QCoreApplication::sendEvent(w, &e);
}

void Click(QWidget* w, QPoint p)
{
    Mouse(w, p, QEvent::MouseButtonPress);
    Mouse(w, p, QEvent::MouseButtonRelease);
}

// ---- month layout

TEST(CalendarLayout, EveryMonthOf2000To2049MatchesTheCppCalendar)
{
    using namespace std::chrono;
    CalendarGrid grid;
    for (int y = 2000; y <= 2049; ++y) {
        for (unsigned m = 1; m <= 12; ++m) {
            ASSERT_TRUE(LayOutMonth(y, int(m), grid));
            const year_month_day first{year{y} / month{m} / day{1}};
            // c_encoding counts from Sunday as 0, which makes Sunday the grid's first column.
            const unsigned firstColumn = weekday{sys_days{first}}.c_encoding();
            const unsigned days = unsigned(year_month_day_last{year{y} / month{m} / last}.day());
            for (int pos = 0; pos < 42; ++pos) {
                // Day 1 sits at the weekday's column, and cells before it or after the last day
                // hold 0. January 2000 has first column 6 and 31 days, so positions 6 to 36 hold 1
                // to 31; position 36 is row 5, column 1.
                const int expected = pos >= int(firstColumn) && pos < int(firstColumn + days) ? pos - int(firstColumn) + 1 : 0;
                ASSERT_EQ(grid[std::size_t(pos / 7)][std::size_t(pos % 7)].day, expected) << y << "-" << m << " " << pos;
            }
        }
    }
}

TEST(CalendarLayout, LeapFebruariesAndASixRowMonth)
{
    CalendarGrid grid;
    // Takes the highest number anywhere in the grid, so empty cells, which hold 0, don't matter.
    const auto lastDay = [&grid] {
        int last = 0;
        for (const auto& row : grid)
            for (const auto& cell : row)
                last = std::max(last, int(cell.day));
        return last;
    };
    // The years cover each branch of the leap rule: divisible by 4 (2004), by 100 but not by 400
    // (2100 has 28 days), and by 400 (2000 and 2400 have 29).
    const struct {
        int year;
        int days;
    } februaries[] = {{2000, 29}, {2004, 29}, {2048, 29}, {2001, 28}, {2100, 28}, {2400, 29}};
    for (const auto& f : februaries) {
        ASSERT_TRUE(LayOutMonth(f.year, 2, grid));
        EXPECT_EQ(lastDay(), f.days) << f.year;
    }
    // January 2000 starts on a Saturday and runs into the sixth row.
    ASSERT_TRUE(LayOutMonth(2000, 1, grid));
    EXPECT_EQ(grid[0][6].day, 1);
    EXPECT_EQ(grid[5][1].day, 31);
    EXPECT_EQ(grid[5][2].day, 0);
}

TEST(CalendarLayout, AMonthThatCannotBeLaidOutShowsNoDays)
{
    CalendarGrid grid;
    for (const auto& [year, month] : std::vector<std::pair<int, int>>{{0, 0}, {2016, 0}, {2016, 13}, {0, 3}, {-5, 3}}) {
        ASSERT_TRUE(LayOutMonth(2016, 3, grid));
        // The grid first gets a real month and a mark, so the zeros checked below prove that the
        // failed call wiped old contents and did not merely leave an empty grid alone.
        grid[1][1].marks = 0xFF;
        EXPECT_FALSE(LayOutMonth(year, month, grid)) << year << "-" << month;
        for (const auto& row : grid)
            for (const auto& cell : row) {
                EXPECT_EQ(cell.day, 0);
                EXPECT_EQ(cell.marks, 0);
            }
    }
}

TEST(CalendarRules, KindMaskAndHitTest)
{
    std::array<bool, 8> boxes{};
    EXPECT_EQ(CalendarKindMask(boxes), 0);
    boxes[0] = true;
    EXPECT_EQ(CalendarKindMask(boxes), 0x01);
    boxes.fill(true);
    EXPECT_EQ(CalendarKindMask(boxes), 0xFF);
    boxes[7] = false;
    boxes[3] = false;
    // Box i gives bit i: 0xFF without bit 7 (0x80) and bit 3 (0x08) is 0x77.
    EXPECT_EQ(CalendarKindMask(boxes), 0x77);

    CalendarGrid grid;
    // The hit test is given just the grid, the mask and a point, so each cell gets its rectangle
    // before the clicks are tried.
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 7; ++c)
            grid[std::size_t(r)][std::size_t(c)].rect = CalendarCellRect(r, c);
    LayOutMonth(2016, 3, grid);  // 1 March 2016 is a Tuesday
    // With the 1st on a Tuesday, column 2, the 3rd falls in column 4 of the first row.
    grid[0][4].marks = 0x02;     // day 3: motion only
    const QPoint day3 = CalendarCellRect(0, 4).center();
    // A day is hit when its marks and the mask share a bit: 0x02 meets 0xFF and 0x02, but not 0x01
    // or 0x00, and those two give 0 for no day.
    EXPECT_EQ(CalendarHitDay(grid, 0xFF, day3), 3);
    EXPECT_EQ(CalendarHitDay(grid, 0x02, day3), 3);
    EXPECT_EQ(CalendarHitDay(grid, 0x01, day3), 0);
    EXPECT_EQ(CalendarHitDay(grid, 0x00, day3), 0);
    EXPECT_EQ(CalendarHitDay(grid, 0xFF, CalendarCellRect(0, 3).center()), 0);  // day 2, no marks
    // Columns are 24 apart but cells are 23 wide. Column 4 covers x 123 to 145, so x 146 belongs
    // to no cell, although y 100 is inside the first row.
    EXPECT_EQ(CalendarHitDay(grid, 0xFF, {27 + 4 * 24 + 23, 100}), 0);           // the gap after day 3
    EXPECT_EQ(CalendarCellRect(5, 6), QRect(27 + 6 * 24, 94 + 5 * 24, 23, 23));
}

// ---- calendar widget

struct CalendarFixture {
    Parent parent;
    CHXCalendar* calendar = new CHXCalendar;
    CalendarFixture()
    {
        parent.resize(300, 420);
        calendar->Create(&parent, QRect(0, 0, 240, 420));
        // Delivers what Create posted, the initial filter message among it, so a test starts with
        // nothing waiting.
        QCoreApplication::sendPostedEvents();
        calendar->SetMonth(2016, 3);
        // Index i stands for day i + 1, and a day left at 0 has no recordings and can't be
        // clicked.
        std::uint8_t marks[31] = {};
        marks[2] = 0xFF;   // 3 March
        marks[9] = 0x01;   // 10 March: normal recording only
        marks[30] = 0xFF;  // 31 March
        calendar->SetDayMarks(marks, 31);
    }
    // Looks the day up in the grid as laid out now, so it follows a change of month. A day that
    // isn't shown gives (-1, -1), which lies outside the widget.
    QPoint DayPoint(int day) const
    {
        for (const auto& row : calendar->Grid())
            for (const auto& cell : row)
                if (cell.day == day)
                    return cell.rect.center();
        return {-1, -1};
    }
};

TEST(HXCalendar, CreationTicksEveryKindAndPostsTheFullFilter)
{
    Parent parent;
    // The log must exist before Create, because the filter message is posted during creation.
    MessageLog log(&parent);
    auto* calendar = new CHXCalendar;
    calendar->Create(&parent, QRect(0, 0, 240, 400));
    // One message covers all eight boxes; ticking them one by one at the start must not post
    // eight. No queue is flushed here, so the hook sees a message as soon as it is posted.
    ASSERT_EQ(log.records.size(), 1u);
    EXPECT_EQ(log.records[0].message, msg::WM_USER_CALENDAR_FILTER);
    EXPECT_EQ(log.records[0].wParam, 0xFFu);
    EXPECT_TRUE(log.records[0].posted);
    for (int bit = 0; bit < 8; ++bit)
        EXPECT_TRUE(calendar->KindBox(bit)->isChecked());
    EXPECT_EQ(calendar->KindBox(7)->objectName(), QStringLiteral("1425"));
    EXPECT_EQ(calendar->KindBox(7)->geometry(), QRect(30, 265, 13, 13));
    // Fifty entries from 2000 to 2049, so a list index is the year minus 2000.
    EXPECT_EQ(calendar->YearSelector()->List()->count(), 50);
    EXPECT_EQ(calendar->MonthSelector()->List()->count(), 12);
    EXPECT_EQ(calendar->WeekdayNames().size(), 7);
}

TEST(HXCalendar, EventBoxSwitchesTheEventKinds)
{
    CalendarFixture f;
    MessageLog log(&f.parent);
    f.calendar->KindBox(7)->click();  // EVENT off
    // Bits 1 to 6 are the event kinds under the box of bit 7. Switching that box off both unticks
    // and disables them.
    for (int bit = 1; bit <= 6; ++bit) {
        EXPECT_FALSE(f.calendar->KindBox(bit)->isChecked()) << bit;
        EXPECT_FALSE(f.calendar->KindBox(bit)->isEnabled()) << bit;
    }
    f.calendar->KindBox(0)->click();  // NORMAL off
    f.calendar->KindBox(7)->click();  // EVENT on again
    f.calendar->KindBox(0)->click();  // NORMAL on again
    f.calendar->KindBox(4)->click();  // G-sensor off
    const auto posted = log.Of(msg::WM_USER_CALENDAR_FILTER);
    // One message per click, even where a click changes seven boxes at once. The masks run 0x01
    // (bits 1 to 7 gone), 0x00, 0xFE (the event kinds ticked again with their box), 0xFF, and 0xEF
    // (bit 4 gone).
    ASSERT_EQ(posted.size(), 5u);
    EXPECT_EQ(posted[0].wParam, 0x01u);
    EXPECT_EQ(posted[1].wParam, 0x00u);
    EXPECT_EQ(posted[2].wParam, 0xFEu);
    EXPECT_EQ(posted[3].wParam, 0xFFu);
    EXPECT_EQ(posted[4].wParam, 0xEFu);
    EXPECT_TRUE(f.calendar->KindBox(3)->isEnabled());
    EXPECT_EQ(f.calendar->KindFilter(), 0xFF);  // the owner sets the filter, not the boxes
}

TEST(HXCalendar, DayClicksPostOnlyForANewMarkedDay)
{
    CalendarFixture f;
    MessageLog log(&f.parent);
    Click(f.calendar, f.DayPoint(3));
    Click(f.calendar, f.DayPoint(3));  // already selected
    Click(f.calendar, f.DayPoint(4));  // no marks
    // 0x7E is bits 1 to 6. The 10th carries 0x01, which shares no bit with it, while the 31st
    // carries 0xFF and still answers.
    f.calendar->SetKindFilter(0x7E);   // events only: 10 March (normal) is out
    Click(f.calendar, f.DayPoint(10));
    Click(f.calendar, f.DayPoint(31));  // row 4, the last day
    // With an empty filter even a fully marked day is dead, so the last click posts nothing and
    // the 31st stays selected.
    f.calendar->SetKindFilter(0);
    Click(f.calendar, f.DayPoint(3));
    const auto posted = log.Of(msg::WM_USER_CALENDAR_DAY);
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].wParam, 3u);
    // wParam is the day; lParam packs the year into the low 16 bits and the month above them.
    EXPECT_EQ(posted[0].lParam, std::intptr_t(2016 | (3 << 16)));
    EXPECT_EQ(posted[1].wParam, 31u);
    EXPECT_EQ(f.calendar->SelectedDay(), 31);
}

TEST(HXCalendar, ChangingTheMonthClearsSelectionAndMarks)
{
    CalendarFixture f;
    Click(f.calendar, f.DayPoint(3));
    ASSERT_EQ(f.calendar->SelectedDay(), 3);
    MessageLog log(&f.parent);
    // List index 4 is May, as the months start at index 0. The selector's message is then sent by
    // hand, and it is this message that the calendar acts on.
    f.calendar->MonthSelector()->SetCurSel(4);
    SendUserMessage(f.calendar, msg::WM_USER_DROPLIST_SELECT, CHXCalendar::kMonthSelectorId, 4);
    f.calendar->YearSelector()->SetCurSel(17);
    SendUserMessage(f.calendar, msg::WM_USER_DROPLIST_SELECT, CHXCalendar::kYearSelectorId, 17);
    // An unknown selector id must change nothing and post nothing, which the count of two below
    // confirms.
    SendUserMessage(f.calendar, msg::WM_USER_DROPLIST_SELECT, 999, 0);  // not a selector of ours
    EXPECT_EQ(f.calendar->Year(), 2017);
    EXPECT_EQ(f.calendar->Month(), 5);
    EXPECT_EQ(f.calendar->SelectedDay(), 0);
    for (const auto& row : f.calendar->Grid())
        for (const auto& cell : row)
            EXPECT_EQ(cell.marks, 0);
    const auto posted = log.Of(msg::WM_USER_CALENDAR_MONTH);
    ASSERT_EQ(posted.size(), 2u);
    // The month changes first, so this message still names 2016; the second carries the new year
    // together with the month already chosen.
    EXPECT_EQ(posted[0].lParam, std::intptr_t(2016 | (5 << 16)));
    EXPECT_EQ(posted[1].lParam, std::intptr_t(2017 | (5 << 16)));
    // SetMonth moves both selectors.
    f.calendar->SetMonth(2049, 12);
    EXPECT_EQ(f.calendar->YearSelector()->text(), QStringLiteral("2049"));
    EXPECT_EQ(f.calendar->MonthSelector()->text(), QStringLiteral("12"));
    f.calendar->SetMonth(2051, 1);  // beyond the list: shows the year itself
    EXPECT_EQ(f.calendar->YearSelector()->text(), QStringLiteral("2051"));
    // A year without a list entry is shown as text only, with no entry selected.
    EXPECT_EQ(f.calendar->YearSelector()->GetCurSel(), -1);
}

// ---- record-time bar

TEST(RecBarRules, SegmentWidthsTakeTheExtraPixelsFirst)
{
    // Five pixels of the width are cut off before dividing. 295 over 24 gives 12 with 7 left over,
    // so the first seven segments get one pixel more: 7 * 13 + 17 * 12 = 295. The segments leave
    // no gap, and the last ends at pixel 294.
    const auto hours = RecBarSegmentRects({300, 20}, 24);  // 295 visible
    ASSERT_EQ(hours.size(), 24u);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(hours[std::size_t(i)].width(), i < 7 ? 13 : 12) << i;
    EXPECT_EQ(hours.front().left(), 0);
    EXPECT_EQ(hours.back().right(), 294);
    EXPECT_EQ(hours[5].height(), 20);
    const auto minutes = RecBarSegmentRects({605, 20}, 60);  // 600 visible
    for (const QRect& r : minutes)
        EXPECT_EQ(r.width(), 10);
    EXPECT_EQ(RecBarSegmentRects({3, 20}, 24).back().width(), 0);  // narrower than the cut: nothing shows
}

TEST(RecBarRules, ColourAndHitTable)
{
    const QColor red(255, 0, 0), blue(83, 141, 213), orange(194, 107, 21), grey(89, 89, 89);
    // The colour looks at the whole flag first: 0xFF is red under any mask but 0. Otherwise flag
    // and mask are combined, and bits 1 to 6 give blue, bit 0 alone orange and bit 7 alone grey.
    // So 0x83 is blue under 0xFF, yet 0x03 is orange under 0x01. A hit needs a common bit among 0
    // to 6, which is why a segment can be coloured and still not be clickable.
    const struct {
        std::uint8_t flag, mask;
        std::optional<QColor> colour;
        bool hit;
    } cases[] = {
        {0xFF, 0xFF, red, true},      {0xFF, 0x01, red, true},   {0xFF, 0x80, red, false},
        {0xFF, 0x00, {}, false},      {0x80, 0xFF, grey, false}, {0x81, 0xFF, orange, true},
        {0x83, 0xFF, blue, true},     {0x03, 0x01, orange, true}, {0x02, 0x01, {}, false},
        {0x00, 0xFF, {}, false},      {0x40, 0x40, blue, true},  {0x01, 0x00, {}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RecBarFillColour(c.flag, c.mask), c.colour) << int(c.flag) << "/" << int(c.mask);
        // With a single segment a hit can only be index 0, and -1 means none.
        const std::vector<RecBarSegment> segments{{c.flag, QRect(0, 0, 10, 10)}};
        EXPECT_EQ(RecBarHitTest(segments, c.mask, {5, 5}), c.hit ? 0 : -1) << int(c.flag) << "/" << int(c.mask);
        EXPECT_EQ(RecBarHitTest(segments, c.mask, {15, 5}), -1);
    }
}

TEST(HXRecTimeBar, ClicksPostTheFlagAndIndexAndDoubleClicksReachOnlyATarget)
{
    Parent parent;
    UserMessageRecorder target;
    CHXRecTimeBar* hours = new CHXRecTimeBar(24);
    CHXRecTimeBar* minutes = new CHXRecTimeBar(60);
    hours->Create(&parent, QRect(0, 0, 300, 20));
    minutes->Create(&parent, QRect(0, 30, 605, 20));
    // One flag per segment, so the arrays are as long as the bars' segment counts.
    std::uint8_t hourFlags[24] = {}, minuteFlags[60] = {};
    hourFlags[10] = 0x81;
    hourFlags[11] = 0x80;
    minuteFlags[5] = 0xFF;
    hours->SetFlags(hourFlags);
    minutes->SetFlags(minuteFlags);
    EXPECT_EQ(hours->GetFlag(10), 0x81);
    // An index outside the bar, on either side, reads as 0 instead of touching the flags.
    EXPECT_EQ(hours->GetFlag(24), 0);
    EXPECT_EQ(hours->GetFlag(-1), 0);

    MessageLog log(&parent);
    Click(hours, hours->GetSegmentRect(10).center());
    Click(hours, hours->GetSegmentRect(11).center());  // bit 7 only
    Click(hours, hours->GetSegmentRect(12).center());  // nothing recorded
    Click(minutes, minutes->GetSegmentRect(5).center());
    // Of four clicks two count: bit 7 alone and an empty segment post nothing. The segment count
    // of the bar decides between the hour and the minute message.
    ASSERT_EQ(log.records.size(), 2u);
    EXPECT_EQ(log.records[0].message, msg::WM_USER_RECBAR_HOUR);
    EXPECT_EQ(log.records[0].wParam, 0x81u);
    EXPECT_EQ(log.records[0].lParam, 10);
    EXPECT_EQ(log.records[1].message, msg::WM_USER_RECBAR_MINUTE);
    EXPECT_EQ(log.records[1].wParam, 0xFFu);
    EXPECT_EQ(log.records[1].lParam, 5);
    EXPECT_EQ(hours->Selection(), -1);  // the bar does not select itself

    const auto doubleClick = [](CHXRecTimeBar* bar, QPoint p) { Mouse(bar, p, QEvent::MouseButtonDblClick); };
    doubleClick(minutes, minutes->GetSegmentRect(5).center());  // no target yet
    hours->SetDoubleClickTarget(&target);
    doubleClick(hours, hours->GetSegmentRect(10).center());  // an hour bar never tells
    minutes->SetDoubleClickTarget(&target);
    doubleClick(minutes, minutes->GetSegmentRect(5).center());
    // Three double clicks, one message: it takes both a minute bar and a target.
    ASSERT_EQ(target.received.size(), 1u);
    EXPECT_EQ(target.received[0].message, msg::WM_USER_TIMEBAR_DBLCLK);
    // The message is sent, not posted, so the target has handled it before the double click
    // returns.
    EXPECT_FALSE(target.received[0].posted);

    hours->SetSelection(3);
    EXPECT_EQ(hours->Selection(), 3);
    // 30 is past the last of 24 segments, so the selection is cleared and not kept at 3.
    hours->SetSelection(30);
    EXPECT_EQ(hours->Selection(), -1);
}

// ---- record-time table

class FakeOwner : public RecTimeTableOwner {
public:
    SYSTEMTIME ShownDate() const override { return MakeSystemTime(2024, 3, 15); }
    int LoadHourSpans(SYSTEMTIME time, RttSpan* out, int capacity) override
    {
        asked.push_back(time);
        // Copies no more than the caller's array can hold and returns the number written, not the
        // number available.
        const int n = std::min(int(spans.size()), capacity);
        for (int i = 0; i < n; ++i)
            out[i] = spans[std::size_t(i)];
        return n;
    }
    int ChooseRecording(const RttSpan*, int count) override
    {
        offered.push_back(count);
        return choice;
    }
    void SetRecordingKey(std::uint64_t k) override { key = k; }

    std::vector<RttSpan> spans;
    std::vector<SYSTEMTIME> asked;
    std::vector<int> offered;
    // -1 stands for no recording chosen.
    int choice = -1;
    // Starts at a value that no test expects, so a key of 0 proves that the table really reported
    // one.
    std::uint64_t key = 12345;
};

struct TableFixture {
    Parent parent;
    CHXRecTimeTable* table = new CHXRecTimeTable;
    FakeOwner owner;
    TableFixture()
    {
        parent.resize(700, 400);
        table->Create(&parent, QRect(0, 0, 658, 362));
        table->SetOwner(&owner);
        // The flags are written straight into the table's own data, indexed by row, hour and
        // minute. The bars learn of them through BuildHourFlags, which therefore has to come last.
        RttDayTable& day = table->DayTable();
        day.flags[0][10][4] = 0x01;
        day.flags[0][10][5] = kRecShared;
        day.flags[1][10][30] = 0x90;
        day.flags[7][23][59] = 0x80;
        table->BuildHourFlags();
    }
};

TEST(HXRecTimeTable, LayoutAndHourFlags)
{
    TableFixture f;
    EXPECT_EQ(f.table->HourBar(0).geometry(), QRect(50, 24, 658 - 60, 20));
    EXPECT_EQ(f.table->HourBar(7).geometry().top(), 24 + 19 * 7);
    EXPECT_EQ(f.table->MinuteBar(0).geometry().top(), 201);
    // QRect's bottom is the last row inside: the top is 201 + 133 = 334 and the height 20, so it
    // is 353.
    EXPECT_EQ(f.table->MinuteBar(7).geometry().bottom(), 221 + 19 * 7 - 1);
    // An hour sums up its minutes: 0x01 and kRecShared in row 0 come out as 0xFF, while row 1
    // passes on its single 0x90.
    EXPECT_EQ(f.table->HourBar(0).GetFlag(10), 0xFF);
    EXPECT_EQ(f.table->HourBar(1).GetFlag(10), 0x90);
    EXPECT_EQ(f.table->HourBar(7).GetFlag(23), 0x80);
    EXPECT_EQ(f.table->HourBar(2).GetFlag(10), 0);
    EXPECT_EQ(f.table->MinuteBar(0).GetFlag(5), 0);  // minutes come with an hour
    f.table->SetKindMask(0x7E);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(f.table->HourBar(i).KindMask(), 0x7E);
        EXPECT_EQ(f.table->MinuteBar(i).KindMask(), 0x7E);
    }
}

TEST(HXRecTimeTable, HourThenMinuteClicksSelectEveryRow)
{
    TableFixture f;
    CHXRecTimeBar& hourBar = f.table->HourBar(1);
    Click(&hourBar, hourBar.GetSegmentRect(10).center());
    // The click just posted a message to the table; the selection moves when the queue is
    // delivered.
    QCoreApplication::sendPostedEvents(f.table);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(f.table->HourBar(i).Selection(), 10) << i;
        // Choosing an hour loads the minute flags of all rows but selects no minute yet.
        EXPECT_EQ(f.table->MinuteBar(i).Selection(), -1) << i;
    }
    EXPECT_EQ(f.table->SelectedHour(), 10);
    EXPECT_EQ(f.table->MinuteBar(0).GetFlag(4), 0x01);
    EXPECT_EQ(f.table->MinuteBar(1).GetFlag(30), 0x90);

    CHXRecTimeBar& minuteBar = f.table->MinuteBar(0);
    Click(&minuteBar, minuteBar.GetSegmentRect(4).center());
    QCoreApplication::sendPostedEvents(f.table);
    // -2 differs from the -1 that means no selection, so a result that was never written would
    // show.
    int hour = -2, minute = -2;
    f.table->GetSelection(hour, minute);
    EXPECT_EQ(hour, 10);
    EXPECT_EQ(minute, 4);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(f.table->MinuteBar(i).Selection(), 4);
    EXPECT_TRUE(f.owner.offered.empty());  // no overlap, nothing to choose
    EXPECT_EQ(f.owner.key, 0u);

    // Another hour clears the minute selections; rebuilding clears all.
    f.table->OnRecBarHour(23);
    EXPECT_EQ(f.table->MinuteBar(3).Selection(), -1);
    // Hour 23 has now replaced hour 10 in the minute bars.
    EXPECT_EQ(f.table->MinuteBar(7).GetFlag(59), 0x80);
    f.table->BuildHourFlags();
    f.table->GetSelection(hour, minute);
    EXPECT_EQ(hour, -1);
    EXPECT_EQ(minute, -1);
    EXPECT_EQ(f.table->MinuteBar(7).GetFlag(59), 0);
    f.table->ResetFlags();
    // BuildHourFlags keeps the day's data and fills the hour bars from it; ResetFlags empties both
    // the bars and the data.
    EXPECT_EQ(f.table->HourBar(0).GetFlag(10), 0);
    EXPECT_EQ(f.table->DayTable().flags[0][10][5], 0);
}

TEST(HXRecTimeTable, ASharedMinuteAsksWhichRecordingAndUsesOnlyAReportedChoice)
{
    // With two recordings offered, 0 and 1 are valid. -1 is a cancelled choice, 2 is one past the
    // end and 10 far past it; these give key 0 instead of reading beyond the list.
    const struct {
        int choice;
        std::uint64_t key;
    } cases[] = {{1, 702}, {0, 701}, {-1, 0}, {2, 0}, {10, 0}};
    for (const auto& c : cases) {
        TableFixture f;
        f.owner.spans = {{701, 0, 0}, {702, 0, 0}};
        f.owner.choice = c.choice;
        // The handlers are called directly, so no queue needs flushing. The hour goes first
        // because a minute has a time only within a selected hour, and minute 5 of hour 10 is the
        // shared one.
        f.table->OnRecBarHour(10);
        f.table->OnRecBarMinute(5);
        ASSERT_EQ(f.owner.asked.size(), 1u);
        // The owner is asked with its own shown date plus the selected hour and minute, at second
        // 0 and millisecond 999.
        EXPECT_EQ(f.owner.asked[0], MakeSystemTime(2024, 3, 15, 10, 5, 0, 999));
        ASSERT_EQ(f.owner.offered.size(), 1u);
        EXPECT_EQ(f.owner.offered[0], 2);
        EXPECT_EQ(f.owner.key, c.key) << c.choice;
    }
}

}  // namespace
