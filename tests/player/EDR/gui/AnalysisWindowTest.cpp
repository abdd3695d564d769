// The analysis window on a card written by the sample-card generator: the
// calendar's months and clicks, the loading window's captions, bar, cancel
// and failure, and the whole road from a scanned card through a day click
// and LOAD to the status line and the result panel.
#include "player/EDR/gui/DlgEDALoading.h"
#include "player/EDR/gui/DlgManual.h"
#include "player/EDR/gui/DlgSearchData.h"
#include "player/EDR/gui/EDACalendar.h"
#include "player/EDR/gui/WndGraph.h"
#include "player/EDR/gui/WndList.h"
#include "player/EDR/gui/WndStatus.h"

#include "common/MessageBox.h"
#include "common/UserMessage.h"
#include "player/EDR/AnalysisTexts.h"
#include "player/EDR/EDADatabase.h"
#include "player/EDR/EDALoader.h"
#include "player/control/HXButton.h"
#include "player/core/ViewerSettings.h"
#include "tests/support/TempDir.h"
#include "tools/samplecard/DrivingLogs.h"

#include <QComboBox>
#include <QDir>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace tl {
namespace {

// A card whose driving folder holds the generator's day (2024-03-15).
struct Card {
    // The log files go into a "driving" folder inside the temporary folder, not into its top.
    // Tests therefore scan dir.path(), the parent of that folder. The constructor does not check
    // whether writing worked; AnalysisWindow::SetUp does that through day.ok.
    Card()
    {
        samplecard::DrivingDayOptions o;
        o.folder = dir.file(QStringLiteral("driving"));
        day = samplecard::WriteDrivingDay(o);
    }
    test::TempDir dir;
    samplecard::DrivingDayResult day;
};

// A static inside the function, so the day is written on the first call and then shared by the
// tests of this process. They must leave its files as they are; a test that needs other names or
// folders copies a log out first.
const Card& TheCard()
{
    static const Card card;
    return card;
}

// The messages posted to a receiver while it lives.
class PostedMessages {
public:
    // The hook captures this, so it must not outlive the object; the destructor replaces it with
    // an empty one. Messages that are sent rather than posted are dropped here, so the counts in
    // the tests cover posted ones alone.
    PostedMessages()
    {
        SetUserMessageHook([this](const UserMessageRecord& r) {
            if (r.posted)
                posted.push_back(r);
        });
    }
    ~PostedMessages() { SetUserMessageHook({}); }
    std::vector<UserMessageRecord> posted;
};

// ---- calendar --------------------------------------------------------------------

TEST(AnalysisCalendar, LaysOutMonths)
{
    CEDACalendar calendar;
    struct Case {
        int year, month, days;
    };
    // The century years test the full leap rule: 2000 and 2400 divide by 400 and have 29 days,
    // 2100 divides by 100 but not by 400 and has 28.
    for (const Case& c : {Case{2000, 2, 29}, Case{2100, 2, 28}, Case{2400, 2, 29}, Case{2024, 2, 29},
                          Case{2023, 2, 28}}) {
        calendar.SetMonth(c.year, c.month);
        // Cells outside the month hold day 0, so the largest number in the grid is the month's
        // length.
        int last = 0;
        for (const auto& row : calendar.Cells())
            for (const CalendarDayCell& cell : row)
                last = std::max(last, int(cell.day));
        EXPECT_EQ(last, c.days) << c.year;
    }
    // August 2015 starts on a Saturday: day 1 at row 0, column 6; 30 and 31
    // in the sixth row, columns 0 and 1.
    calendar.SetMonth(2015, 8);
    EXPECT_EQ(calendar.Cells()[0][6].day, 1);
    EXPECT_EQ(calendar.Cells()[0][5].day, 0);
    EXPECT_EQ(calendar.Cells()[5][0].day, 30);
    EXPECT_EQ(calendar.Cells()[5][1].day, 31);
    // Columns are 24 pixels apart and rows 20: day 1 in column 6, row 0 is at 24 + 6 * 24 = 168
    // and 45, day 31 in column 1, row 5 at 24 + 24 = 48 and 45 + 5 * 20 = 145. A cell is 23 by 19,
    // which leaves one pixel between neighbours.
    EXPECT_EQ(calendar.CellOfDay(1), QRect(168, 45, 23, 19));
    EXPECT_EQ(calendar.CellOfDay(31), QRect(48, 145, 23, 19));
    // A day that is not in the grid gives a null rectangle.
    EXPECT_TRUE(calendar.CellOfDay(0).isNull());
}

TEST(AnalysisCalendar, MonthButtonsStepAndTellTheParent)
{
    QWidget parent;
    // The parent owns the calendar and is also the target of its messages, so there is no delete
    // here.
    auto* calendar = new CEDACalendar(&parent);
    calendar->resize(220, 170);
    PostedMessages messages;
    // Setting the month from code posts nothing. Two SetMonth calls and two button clicks come
    // before the count below, and it must be 2.
    calendar->SetMonth(2014, 1);
    calendar->PrevButton()->click();
    EXPECT_EQ(calendar->Year(), 2013);
    EXPECT_EQ(calendar->Month(), 12);
    calendar->SetMonth(2014, 12);
    calendar->SetDayMarks({});
    calendar->NextButton()->click();
    EXPECT_EQ(calendar->Year(), 2015);
    EXPECT_EQ(calendar->Month(), 1);
    EXPECT_EQ(calendar->SelectedDay(), 0);
    ASSERT_EQ(messages.posted.size(), 2u);
    EXPECT_EQ(messages.posted[0].target, &parent);
    EXPECT_EQ(messages.posted[0].message, msg::WM_USER_CALENDAR_MONTH);
    EXPECT_EQ(messages.posted[0].lParam, CalendarMonthParam(2013, 12));
    EXPECT_EQ(messages.posted[1].lParam, CalendarMonthParam(2015, 1));
    // Outside the months it can lay out the calendar stays where it is.
    calendar->SetMonth(9999, 12);
    // At the last month the click must neither change the year nor post a message, so the count
    // stays at the 2 from before.
    calendar->NextButton()->click();
    EXPECT_EQ(calendar->Year(), 9999);
    EXPECT_EQ(messages.posted.size(), 2u);
}

TEST(AnalysisCalendar, OnlyMarkedDaysAnswerAClick)
{
    QWidget parent;
    auto* calendar = new CEDACalendar(&parent);
    calendar->resize(220, 170);
    calendar->SetMonth(2015, 8);
    std::array<std::uint8_t, 31> marks{};
    marks[9] = marks[30] = 0xFF;  // the 10th and the 31st
    calendar->SetDayMarks(marks);
    PostedMessages messages;
    // The 11th is right after a marked day, so a hit test that is off by one cell would answer
    // here.
    const QPoint unmarked = calendar->CellOfDay(11).center();
    QTest::mouseClick(calendar, Qt::LeftButton, {}, unmarked);
    // The first row of cells starts at y 45, so this point is above it. The next one is at the
    // height of the sixth row (145 to 163) but left of column 0, which starts at x 24.
    QTest::mouseClick(calendar, Qt::LeftButton, {}, QPoint(40, 35));  // a weekday name
    QTest::mouseClick(calendar, Qt::LeftButton, {}, QPoint(5, 160));  // beside the cells
    EXPECT_TRUE(messages.posted.empty());
    EXPECT_EQ(calendar->SelectedDay(), 0);

    QTest::mouseClick(calendar, Qt::LeftButton, {}, calendar->CellOfDay(31).center());
    ASSERT_EQ(messages.posted.size(), 1u);
    EXPECT_EQ(messages.posted[0].message, msg::WM_USER_CALENDAR_DAY);
    EXPECT_EQ(messages.posted[0].wParam, 31u);
    // The day travels in wParam and the year and month together in lParam, so the receiver need
    // not ask the calendar which month was showing.
    EXPECT_EQ(messages.posted[0].lParam, CalendarMonthParam(2015, 8));
    EXPECT_EQ(calendar->SelectedDay(), 31);
    // The chosen day is filled amber, another marked day blue.
    const QImage image = calendar->grab().toImage();
    const QRect chosen = calendar->CellOfDay(31);
    const QRect other = calendar->CellOfDay(10);
    // (beside the number, which ends 3 pixels before the cell's right edge)
    EXPECT_EQ(image.pixelColor(chosen.right() - 1, chosen.top() + 7), QColor(255, 192, 0));
    // The 10th is marked but not chosen. The 31st is marked as well, so the amber of the choice
    // has to win over the blue of the mark.
    EXPECT_EQ(image.pixelColor(other.right() - 1, other.top() + 7), QColor(0, 93, 218));
}

// ---- loading window --------------------------------------------------------------------

TEST(LoadingWindow, CaptionsAndBarFollowTheProgress)
{
    CDlgEDALoading dialog;
    dialog.total = 12;
    QString firstCaption;
    int firstBar = -1;
    // Called while the window opens, before any progress message: the caption already counts from
    // 1 while the bar is still at 0. Returning true means the load has started and keeps the
    // window open.
    dialog.startLoading = [&](CDlgEDALoading& d) {
        firstCaption = d.windowTitle();
        firstBar = d.Position();
        return true;
    };
    // open() returns at once where exec() would block, so the test can play the loader and send
    // the messages itself.
    dialog.open();
    EXPECT_EQ(firstCaption, QStringLiteral("LOADING  [ 1 / 12 ]"));
    EXPECT_EQ(firstBar, 0);
    // 12 rows: progress at 0, 5, 10 and at the end; the bar runs to 90.
    struct Step {
        int passed;
        const char* caption;
        int bar;
    };
    // The bar is passed * 90 / total, rounded down: 5 * 90 / 12 = 37.5 gives 37, 10 * 90 / 12
    // gives 75 and 12 rows give 90. The first message sets the caption back from 1 to 0.
    for (const Step& s : {Step{0, "LOADING  [ 0 / 12 ]", 0}, Step{5, "LOADING  [ 5 / 12 ]", 37},
                          Step{10, "LOADING  [ 10 / 12 ]", 75}, Step{12, "LOADING  [ 12 / 12 ]", 90}}) {
        EXPECT_EQ(SendUserMessage(&dialog, msg::WM_USER_EDA_LOAD_PROGRESS, std::uintptr_t(s.passed), 0), 0);
        EXPECT_EQ(dialog.windowTitle(), QString::fromLatin1(s.caption));
        EXPECT_EQ(dialog.Position(), s.bar);
        // Holds for the last step too: 12 of 12 rows do not close the window, only the done
        // message does.
        EXPECT_TRUE(dialog.isVisible());
    }
    SendUserMessage(&dialog, msg::WM_USER_EDA_LOAD_DONE, 0, 0);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(LoadingWindow, CancelIsOfferedAndEndsTheWindowOnlyWithTheLoad)
{
    CDlgEDALoading dialog;
    dialog.total = 3;
    bool cancelUsable = false;
    dialog.startLoading = [&](CDlgEDALoading& d) {
        cancelUsable = d.CancelButton()->isVisible() && d.CancelButton()->isEnabled();
        // The timer fires once exec() runs its event loop, so the click comes after startLoading
        // has returned, as a user's would.
        QTimer::singleShot(0, &d, [&d] {
            QTest::mouseClick(d.CancelButton(), Qt::LeftButton);
            // Still open: the load goes on.
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(d.State(), CDlgEDALoading::kCancelRequested);
            // Posted, not sent, so that the window ends after this handler has returned.
            PostUserMessage(&d, msg::WM_USER_EDA_LOAD_DONE, 0, 0);
        });
        return true;
    };
    // The same done message gives Accepted in the test above; here the cancel requested before it
    // turns the result into Rejected.
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_TRUE(cancelUsable);
}

TEST(LoadingWindow, ALoadThatCannotStartEndsWithAMessage)
{
    MessageRecorder boxes;
    CDlgEDALoading dialog;
    dialog.total = 1;
    dialog.startLoading = [](CDlgEDALoading&) { return false; };
    // No done message comes here, so the window has to end itself or exec() would never return.
    // StartFailed() tells this apart from a cancel, which also gives Rejected.
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_TRUE(dialog.StartFailed());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("EDALOADFAILED"));
}

// ---- the window ----------------------------------------------------------------------

class AnalysisWindow : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs on a card that was not
    // written.
    void SetUp() override
    {
        ASSERT_TRUE(TheCard().day.ok) << qPrintable(TheCard().day.error);
        db.SetSettings(&settings);
        window.show();
        QCoreApplication::processEvents();
    }
    // The root is the folder that holds "driving". Each scan replaces the rows of the one before,
    // and a root that does not exist gives an empty list.
    void Scan(const QString& root)
    {
        window.List().SetRootFolder(root);
        window.List().ScanDrivingFolder();
        QCoreApplication::processEvents();
    }
    // The calendar must already show the day's month, which a scan sees to. It posts its day
    // message, so the rows are checked only once the events have been processed.
    void ClickDay(int day)
    {
        CEDACalendar& calendar = window.List().Calendar();
        QTest::mouseClick(&calendar, Qt::LeftButton, {}, calendar.CellOfDay(day).center());
        QCoreApplication::processEvents();
    }
    int CheckedRows()
    {
        const auto& c = window.List().Model().Checked();
        return int(std::count(c.begin(), c.end(), true));
    }

    // The order matters: the window keeps using the database and the settings, so it is declared
    // last and destroyed first. Database and window share one settings object.
    ViewerSettingsValues settings;
    CEDADatabase db;
    CDlgManual window{db, &settings, nullptr};
};

TEST_F(AnalysisWindow, LaysOutBarGraphsListAndStatusLine)
{
    CPanelManual& panel = window.Panel();
    const int w = panel.width();
    const int h = panel.height();
    EXPECT_EQ(panel.Menu().geometry(), QRect(0, 0, w, 35));
    // The 53 pixels are the menu bar's 35 and the status line's 18. List and graph share the
    // height between them, and the list keeps 220 pixels at the right.
    EXPECT_EQ(window.List().geometry(), QRect(w - 220, 35, 220, h - 53));
    EXPECT_EQ(window.Graph().geometry(), QRect(0, 35, w - 220, h - 53));
    EXPECT_EQ(window.Status().geometry(), QRect(0, h - 18, w, 18));
    CWndList& list = window.List();
    EXPECT_EQ(list.Calendar().geometry(), QRect(0, list.height() - 230, 220, 170));
    EXPECT_EQ(list.Button(CWndList::kLoadId)->geometry(), QRect(0, list.height() - 40, 220, 20));
    EXPECT_EQ(panel.Menu().Button(CPanelEDRMenu::kZoomId)->geometry(), QRect(5, 3, 40, 30));
    EXPECT_EQ(panel.Menu().Button(CPanelEDRMenu::kPrintId)->geometry(), QRect(85, 3, 40, 30));
}

TEST_F(AnalysisWindow, ThreadedDayClickAndLoadShowTheEnginesFigures)
{
    Scan(TheCard().dir.path());
    CWndList& list = window.List();
    ASSERT_EQ(list.Model().rowCount(), 24);
    // The scan turns the calendar to the month of the logs but checks no row; that is left to the
    // click on the day.
    EXPECT_EQ(list.Calendar().Year(), 2024);
    EXPECT_EQ(list.Calendar().Month(), 3);
    EXPECT_EQ(CheckedRows(), 0);

    ClickDay(15);
    EXPECT_EQ(CheckedRows(), 24);
    EXPECT_EQ(list.List()->currentIndex().row(), 0);
    // Before LOAD: no data.
    EXPECT_EQ(MakeStatusLineTexts(db.analyzed != 0, db.selectedTime)[0].text, QStringLiteral("NODATA"));

    std::vector<int> results;
    QObject::connect(&window, &CDlgManual::loadFinished, [&](int r) { results.push_back(r); });
    // The click returns only after the load has ended, which is why the results can be read right
    // below without processing events.
    QTest::mouseClick(list.Button(CWndList::kLoadId), Qt::LeftButton);
    ASSERT_EQ(results, std::vector<int>{QDialog::Accepted});
    EXPECT_EQ(window.Loading(), nullptr);

    // The status line reads DATALOADED with the selected second.
    const std::vector<StatusLineText> status = MakeStatusLineTexts(db.analyzed != 0, db.selectedTime);
    EXPECT_EQ(status[0].text, QStringLiteral("DATALOADED"));
    const QImage line = window.Status().grab().toImage();
    // The status line is tested by its pixels: from x 200 on, a colour other than the background
    // means text. The mask removes the alpha byte before the comparison.
    bool textAfter200 = false;
    for (int x = 200; x < line.width(); ++x)
        for (int y = 0; y < line.height(); ++y)
            textAfter200 = textAfter200 || (line.pixel(x, y) & 0xFFFFFF) != 0x051223;
    EXPECT_TRUE(textAfter200);

    // The result is the engine's own on the same logs.
    CEDADatabase expected;
    expected.SetSettings(&settings);
    // Runs the load directly on the rows the window used. They must still be checked, so this has
    // to come before the window is closed, which empties the list.
    RunEDALoad(expected, list.Rows(), {});
    EXPECT_EQ(db.result.recordCount, expected.result.recordCount);
    // Compared with the generator's own count as well, since two loads that lose the same records
    // would still agree with each other.
    EXPECT_EQ(db.result.recordCount, TheCard().day.records);
    EXPECT_EQ(db.result.distance, expected.result.distance);
    EXPECT_EQ(db.result.topSpeed, expected.result.topSpeed);
    EXPECT_EQ(db.result.suddenStartCount, expected.result.suddenStartCount);
    EXPECT_EQ(db.result.idlingCount, expected.result.idlingCount);
    const auto panelTexts = MakeResultPanelTexts(db.result, settings.edr, settings.useMile);
    EXPECT_EQ(panelTexts.size(), MakeResultPanelTexts(expected.result, settings.edr, settings.useMile).size());
    EXPECT_FALSE(panelTexts.empty());
    EXPECT_EQ(window.Graph().SpeedGraph().HourCount(), 24);

    // The cursor keys of the window move the day graph's cursor.
    QTest::keyClick(&window, '.');
    EXPECT_EQ(window.Graph().CursorPixel(), 1);
    QTest::keyClick(&window, ',');
    // The first "," goes back from pixel 1 to 0, the second must stop there.
    QTest::keyClick(&window, ',');
    EXPECT_EQ(window.Graph().CursorPixel(), 0);
    const std::int64_t second = window.Graph().CursorSecond();
    // Sent to the table, not to the window: the keys have to work while the list has the focus.
    QTest::keyClick(list.List(), '>');
    EXPECT_EQ(window.Graph().CursorSecond(), second + 1);
    QTest::keyClick(list.List(), '<');
    EXPECT_EQ(window.Graph().CursorSecond(), second);

    // Closing hides the window and empties list, marks and database.
    window.close();
    EXPECT_FALSE(window.isVisible());
    // The list can still be read because closing only hides the window and does not delete it.
    EXPECT_EQ(list.Model().rowCount(), 0);
    EXPECT_EQ(db.analyzed, 0);
    EXPECT_TRUE(db.records.empty());
    for (const auto& row : list.Calendar().Cells())
        for (const CalendarDayCell& cell : row)
            EXPECT_EQ(cell.marks, 0);
}

TEST_F(AnalysisWindow, LoadRefusalsLeaveTheDatabaseEmpty)
{
    MessageRecorder boxes;
    Scan(TheCard().dir.path());
    CWndList& list = window.List();
    // Nothing checked.
    list.OnLoad();
    // More than a day: a log of the next day's 00:00 beside the day's 00:00...
    test::TempDir other;
    // QFile::copy does not create folders, so the target folder has to exist first.
    QDir().mkpath(other.file(QStringLiteral("driving")));
    for (const QString& name : {QStringLiteral("0000000001_20240315_000000.drv"),
                                QStringLiteral("0000000002_20240316_000001.drv")})
        QFile::copy(TheCard().day.files[0], other.file(QStringLiteral("driving/") + name));
    Scan(other.path());
    // Without checked rows the load would be refused with NODATA and never reach the check of the
    // time span. Both files have the same content, so only their names can put them more than a
    // day apart.
    list.OnSelectAll();
    list.OnLoad();
    // ...and an empty list.
    Scan(TheCard().dir.file(QStringLiteral("nowhere")));
    list.OnLoad();
    ASSERT_EQ(boxes.shown.size(), 3u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("NODATA"));
    EXPECT_EQ(boxes.shown[1].text, QStringLiteral("SELECTTIMEERROR"));
    EXPECT_EQ(boxes.shown[2].text, QStringLiteral("NODATA"));
    // None of the three refusals may leave anything in the database, not even a part of a load.
    EXPECT_EQ(db.analyzed, 0);
    EXPECT_TRUE(db.records.empty());
}

TEST_F(AnalysisWindow, ThreadedCancelledLoadLeavesTheDatabaseEmpty)
{
    Scan(TheCard().dir.path());
    ClickDay(15);
    // Cancel is pressed before the loader runs: the load ends all the same
    // and is thrown away.
    window.startLoader = [this](CEDALoaderThread& loader, std::vector<EDALoadRow> rows, CDlgEDALoading& d) {
        // The window is already showing when the loader is about to start, so Cancel can be
        // pressed before the first row is read. Start() still runs, because the window ends only
        // with the load.
        QTest::mouseClick(d.CancelButton(), Qt::LeftButton);
        return loader.Start(std::move(rows), settings, &d);
    };
    EXPECT_EQ(window.RunLoad(), QDialog::Rejected);
    EXPECT_EQ(db.analyzed, 0);
    EXPECT_TRUE(db.records.empty());
    EXPECT_EQ(db.result.recordCount, 0);
    // Without a loader thread the window ends too, with nothing loaded.
    MessageRecorder boxes;
    // The recorder above is created after the cancelled load, so the one message counted below
    // belongs to the loader that did not start.
    window.startLoader = [](CEDALoaderThread&, std::vector<EDALoadRow>, CDlgEDALoading&) { return false; };
    EXPECT_EQ(window.RunLoad(), QDialog::Rejected);
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(db.records.empty());
}

TEST_F(AnalysisWindow, ButtonsAndKeysReachTheFrameAsCommands)
{
    std::vector<int> commands;
    QObject::connect(&window, &CDlgManual::frameCommand, [&](int id) { commands.push_back(id); });
    CPanelEDRMenu& menu = window.Panel().Menu();
    QTest::mouseClick(menu.Button(CPanelEDRMenu::kZoomId), Qt::LeftButton);
    QTest::mouseClick(menu.Button(CPanelEDRMenu::kMapId), Qt::LeftButton);
    // Print only with an analysed drive.
    QTest::mouseClick(menu.Button(CPanelEDRMenu::kPrintId), Qt::LeftButton);
    EXPECT_EQ(commands, (std::vector<int>{edacmd::ID_EDA_ZOOM, edacmd::ID_EDA_MAPWINDOW}));
    // Set by hand to spare a whole load; the print button asks for no more than this flag. It is
    // reset below so that the rest of the test runs without an analysed drive.
    db.analyzed = 1;
    QTest::mouseClick(menu.Button(CPanelEDRMenu::kPrintId), Qt::LeftButton);
    EXPECT_EQ(commands.back(), edacmd::ID_EDA_PRINT);
    db.analyzed = 0;

    // The frame's shortcuts: its own commands go to it, its play keys and
    // Escape are swallowed here.
    commands.clear();
    // Stands in for the frame's shortcut table: it returns a command id, or 0 for a key without
    // one. Of the ids returned here 32801 is passed on, while 150, given for the play keys and
    // Escape, is not.
    window.accelerator = [](int key, Qt::KeyboardModifiers mods) {
        if (key == Qt::Key_B && mods == Qt::AltModifier)
            return 32801;
        if (key == Qt::Key_Space || key == Qt::Key_Escape || key == Qt::Key_Left)
            return 150;
        return 0;
    };
    QTest::keyClick(window.List().List(), Qt::Key_B, Qt::AltModifier);
    QTest::keyClick(&window, Qt::Key_Space);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(commands, std::vector<int>{32801});
    // Escape must not close the window either.
    EXPECT_TRUE(window.isVisible());
}

TEST_F(AnalysisWindow, PressesInTheWindowStayThere)
{
    // A press on the panel is not handed to the window's owner: the frame
    // behind it does not move.
    QWidget frame;
    frame.setGeometry(100, 100, 400, 300);
    frame.show();
    CDlgManual owned(db, &settings, nullptr, &frame);
    owned.show();
    QCoreApplication::processEvents();
    // Taken after the events have been processed, so that placing the frame on the screen does not
    // count as a move.
    const QRect before = frame.geometry();
    bool frameSawPress = false;
    class PressWatch : public QObject {
    public:
        explicit PressWatch(bool& s) : saw(s) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::MouseButtonPress)
                saw = true;
            // False lets the event go on to the frame, so watching does not change what is tested.
            return false;
        }
        bool& saw;
    } watch(frameSawPress);
    frame.installEventFilter(&watch);
    // Handed to the panel itself, although the list covers this spot. If the panel ignored the
    // press, Qt could offer it to the parent widgets.
    QTest::mousePress(&owned.Panel(), Qt::LeftButton, {}, QPoint(owned.Panel().width() - 1, 100));
    QTest::mouseRelease(&owned.Panel(), Qt::LeftButton, {}, QPoint(owned.Panel().width() - 1, 100));
    QCoreApplication::processEvents();
    EXPECT_FALSE(frameSawPress);
    EXPECT_EQ(frame.geometry(), before);
}

// ---- driving data search ---------------------------------------------------------------

TEST(DrivingDataSearch, AsksForAnIdAndLooksForLogs)
{
    MessageRecorder boxes;
    test::TempDir folder;
    CDlgSearchData search(folder.path());
    search.show();
    // The driver box is still empty, so the id is asked for before the folder is searched. The
    // second search has an id but finds no logs, and the window stays open for another try.
    search.OnSearch();
    search.DriverBox()->setEditText(QStringLiteral("D-0002"));
    search.OnSearch();
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("NOID"));
    EXPECT_EQ(boxes.shown[1].text, QStringLiteral("CANTFINDANYDATA"));
    EXPECT_TRUE(search.isVisible());
    // The log goes straight into the folder given to the search, without the "driving" folder that
    // the list's scan expects.
    QFile::copy(TheCard().day.files[0], folder.file(QStringLiteral("0000000001_20240315_000000.drv")));
    search.OnSearch();
    EXPECT_EQ(search.result(), QDialog::Accepted);
    // The successful search adds no message to the two from before.
    EXPECT_EQ(boxes.shown.size(), 2u);
}

}  // namespace
}  // namespace tl
