// The controls as widgets: what they post, when they hide, what they paint.
#include "common/UserMessage.h"
#include "player/control/ControlBitmaps.h"
#include "player/control/HXDropButton.h"
#include "player/control/HXImageList.h"
#include "player/control/HXInfobar.h"
#include "player/control/HXListBox.h"
#include "player/control/HXMemo.h"
#include "player/control/HXSlideBar.h"
#include "player/control/MacSliderCtrl.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace tl;

// Records, in order, every message posted or sent to `target`.
class MessageLog {
public:
    // The hook captures this, so it stays tied to the address of the log that was constructed; a
    // copied log would not receive any records.
    explicit MessageLog(const QObject* target) : m_target(target)
    {
        // The tests read the log straight after a post, before the event loop runs, so a posted
        // message counts as recorded at the call, not at its delivery.
        SetUserMessageHook([this](const UserMessageRecord& r) {
            if (r.target == m_target)
                records.push_back(r);
        });
    }
    // An empty hook is installed, not an earlier one put back, so a test should have one log alive
    // at a time. Without this the hook would keep pointing at a dead object.
    ~MessageLog() { SetUserMessageHook({}); }
    std::vector<UserMessageRecord> records;

private:
    const QObject* m_target;
};

// A parent that takes the numbered messages its children give it.
class Parent : public QWidget {
protected:
    // Returning true marks a numbered message as handled. Everything else must still reach
    // QWidget, or showing and painting the parent would stop working.
    bool event(QEvent* e) override
    {
        if (AsUserMessage(e))
            return true;
        return QWidget::event(e);
    }
};

// Shows a window and runs the event loop until the platform reports it exposed. It gives up after
// 100 rounds without failing, so a later check has to notice a window that did not appear.
void ShowNow(QWidget& window)
{
    window.move(600, 400);
    window.show();
    // windowHandle() is null until the native window exists, so it is tested before isExposed().
    for (int i = 0; i < 100 && !(window.windowHandle() && window.windowHandle()->isExposed()); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
}

// Sends the event directly, so the widget's handler has finished when this returns. Messages that
// the handler posts still wait for processEvents.
void Press(QWidget* w, QPoint p, QEvent::Type type = QEvent::MouseButtonPress)
{
    // Qt leaves the released button out of the held buttons, so a release reports none held, while
    // a press or double click reports the left one.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// The default held button makes the move a drag; passing Qt::NoButton makes it a plain hover. A
// move has no causing button, hence NoButton in the other argument.
void Move(QWidget* w, QPoint p, Qt::MouseButtons held = Qt::LeftButton)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::NoButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

void Key(QWidget* w, int key)
{
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// ---- drop-down selector

struct DropFixture {
    // Members are destroyed in reverse order, so the button goes before its parent. Swapped, the
    // parent would delete a child that is itself a member.
    Parent parent;
    CHXDropButton button;
    DropFixture()
    {
        parent.resize(300, 200);
        // The id 77 comes back as wParam of the selection message, and the height 23 fixes where
        // the popup opens.
        button.Create(nullptr, 0xFFFFFFFF, "2024", &parent, 77, 0xFFFFFFFF, 0xC8C8C8, 0xFFFFFF, 0x707070,
                      QRect(10, 10, 120, 23));
        // Added out of order on purpose: the list sorts them, so row 0 is 2022, row 1 is 2023 and
        // row 2 is 2024.
        for (const char* t : {"2024", "2022", "2023"})
            button.AddString(t);
        ShowNow(parent);
    }
    // The point is in viewport coordinates, so presses that use it must be sent to the list's
    // viewport and not to the list itself.
    QPoint RowPoint(int row)
    {
        CHXDropList* list = button.List();
        return list->visualItemRect(list->item(row)).center();
    }
};

TEST(HXDropButton, AMouseChoicePostsOnceAndShowsTheEntry)
{
    DropFixture f;
    // Created after the fixture, so messages from setting up the button are not counted.
    MessageLog log(&f.parent);
    Press(&f.button, {5, 5});
    ASSERT_TRUE(f.button.PopupVisible());
    const int itemHeight = f.button.List()->ItemHeight();
    // Three rows and one extra pixel. The popup's top is the button's top plus 23 minus 1, so it
    // overlaps the button's last pixel row.
    EXPECT_EQ(f.button.PopupRect().height(), 3 * itemHeight + 1);
    EXPECT_EQ(f.button.PopupRect().top(), f.button.mapToGlobal(QPoint(0, 0)).y() + 23 - 1);

    Press(f.button.List()->viewport(), f.RowPoint(2));
    Press(f.button.List()->viewport(), f.RowPoint(2), QEvent::MouseButtonRelease);
    // Lets deferred work run first, so that a second message posted late would break the count of
    // one below.
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.button.PopupVisible());
    EXPECT_EQ(f.button.text(), "2024");  // sorted: 2022, 2023, 2024
    ASSERT_EQ(log.records.size(), 1u);
    EXPECT_EQ(log.records[0].message, msg::WM_USER_DROPLIST_SELECT);
    EXPECT_TRUE(log.records[0].posted);
    EXPECT_EQ(log.records[0].wParam, 77u);
    // lParam is the row in sorted order, 2 for "2024", although that text was added first.
    EXPECT_EQ(log.records[0].lParam, 2);
    EXPECT_EQ(f.button.List()->Model().CommittedChoice(), 2);
}

// The committed choice and the current selection are separate: the first is what a mouse choice
// stored, the second is what the button shows. Both start at row 1 here, so a revert can be told
// from a change.
TEST(HXDropButton, AKeyboardChangeRevertsAndPostsNothing)
{
    DropFixture f;
    f.button.List()->Model().SetCommittedChoice(1);
    f.button.SetCurSel(1);
    EXPECT_EQ(f.button.text(), "2023");
    MessageLog log(&f.parent);
    Press(&f.button, {5, 5});
    ASSERT_TRUE(f.button.PopupVisible());
    // Keys go to the list itself, while mouse events go to its viewport. Down would lead from row
    // 1 to row 2; instead the popup closes and the selection is back at 1.
    Key(f.button.List(), Qt::Key_Down);
    EXPECT_FALSE(f.button.PopupVisible());
    EXPECT_EQ(f.button.GetCurSel(), 1);
    EXPECT_EQ(f.button.text(), "2023");
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.records.empty());
}

TEST(HXDropButton, AHeaderIsNoChoice)
{
    DropFixture f;
    // The insert is asked for 2 and reports 3, and row 3 is then pressed as the header. The popup
    // has to stay open after that press.
    EXPECT_EQ(f.button.List()->InsertString(2, "Older", 0x808080, 0xFFFFFF), 3);
    MessageLog log(&f.parent);
    Press(&f.button, {5, 5});
    Press(f.button.List()->viewport(), f.RowPoint(3));
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.button.PopupVisible());
    EXPECT_TRUE(log.records.empty());
    // A second press on the button closes the popup.
    Press(&f.button, {5, 5});
    EXPECT_FALSE(f.button.PopupVisible());
}

// Without entries the height does not follow the row formula, which would give 0 rows plus 1
// pixel. It is a fixed 101, and the width is that of the button.
TEST(HXDropButton, AnEmptyListOpensAtTheLimit)
{
    Parent parent;
    CHXDropButton button;
    button.Create(nullptr, 0xFFFFFFFF, "", &parent, 1, 0xFFFFFFFF, 0, 0, 0x707070, QRect(0, 0, 90, 23));
    ShowNow(parent);
    button.OpenPopup();
    EXPECT_EQ(button.PopupRect().height(), 101);
    EXPECT_EQ(button.PopupRect().width(), 90);
    button.ClosePopup();
}

// ---- speed picker

QImage StripPicture()
{
    // Eight cells of 20 rows fill rows 0 to 159. The picture is 164 high, so rows 160 to 163 lie
    // in the picker but in no cell.
    QImage img(40, 164, QImage::Format_RGB32);
    for (int i = 0; i < 8; ++i)
        QPainter(&img).fillRect(0, i * 20, 40, 20, QColor::fromHsv(i * 40, 200, 200));
    return img;
}

TEST(HXImageList, ClicksPickACellAndHide)
{
    // A plain QObject is enough, since the log compares only the target's address. Declared first,
    // it outlives the picker that posts to it.
    QObject target;
    CHXImageList picker;
    picker.SetSource(StripPicture(), 8);
    picker.SetTarget(&target);
    EXPECT_EQ(picker.windowType(), Qt::Tool);  // losing activation does not hide it
    EXPECT_EQ(picker.size(), QSize(40, 164));
    MessageLog log(&target);
    struct Case {
        int y, cell;
    };
    // Row 40 is the border of cells 1 and 2, and a click gives the lower one, 40 / 20 = 2. Row -3
    // guards against truncating division, which would turn it into cell 0.
    for (const Case& c : std::vector<Case>{{40, 2}, {0, 0}, {159, 7}, {160, -1}, {-3, -1}}) {
        log.records.clear();
        // Shown again for every case, because each press hides the picker, even one that picks no
        // cell.
        ShowNow(picker);
        Press(&picker, {10, c.y});
        EXPECT_FALSE(picker.isVisible()) << c.y;
        if (c.cell < 0) {
            EXPECT_TRUE(log.records.empty()) << c.y;
        } else {
            ASSERT_EQ(log.records.size(), 1u) << c.y;
            EXPECT_EQ(log.records[0].message, msg::WM_USER_SPEED_PICK);
            EXPECT_TRUE(log.records[0].posted);
            EXPECT_EQ(log.records[0].wParam, std::uintptr_t(c.cell));
        }
    }
    QCoreApplication::processEvents();
}

// Frames are 21 rows high, so neighbours share a border row. Row 40 ends the frame of cell 1 and
// starts that of cell 2; hovering takes cell 1, while a click there picks cell 2.
TEST(HXImageList, HoverFramesTheUpperCellOfABorder)
{
    CHXImageList picker;
    picker.SetSource(StripPicture(), 8);
    ShowNow(picker);
    Move(&picker, {10, 40}, Qt::NoButton);
    EXPECT_TRUE(picker.IsHover());
    const QImage shown = picker.grab().toImage();
    EXPECT_EQ(picker.FrameRect(), QRect(0, 20, 40, 21));
    EXPECT_EQ(shown.pixelColor(1, 30), QColor(0x69, 0xD2, 0xFF));   // the frame's left side
    EXPECT_NE(shown.pixelColor(20, 30), QColor(0x69, 0xD2, 0xFF));  // not inside

    // The frame follows the cursor and stays when the cursor leaves without
    // crossing another cell; a point in no cell's frame ends the hover.
    Move(&picker, {10, 70}, Qt::NoButton);
    // 70 / 20 gives cell 3, whose frame starts at row 60.
    EXPECT_EQ(picker.FrameRect(), QRect(0, 60, 40, 21));
    QElapsedTimer wait;
    wait.start();
    // Runs the event loop for 50 ms, so a timer that wrongly ended the hover would have time to
    // fire.
    while (wait.elapsed() < 50)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(picker.IsHover());
    Move(&picker, {10, 162}, Qt::NoButton);  // the rows below the last cell
    wait.restart();
    // The hover may end some time after the move, so the test polls for up to two seconds and does
    // not check at once.
    while (picker.IsHover() && wait.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_FALSE(picker.IsHover());
    picker.hide();
}

// ---- info bar

TEST(HXInfobar, LampsAndBoxesFollowTheRecordBits)
{
    Parent panel;
    panel.resize(600, 50);
    CHXInfobar bar(&panel);
    bar.setGeometry(0, 0, 600, 46);
    ShowNow(panel);

    // The braces zero the record, so bits not set below are off: lamps 1 and 3 and box 1 must show
    // their unlit pictures.
    FrameIndexRecord r{};
    r.info.signalBits = 0x05;  // left arrow and brake
    r.info.alarmBits = 0x0101; // box 0; bit 8 lights nothing
    bar.SetFrameRecord(r);
    // The record is stored first and the message follows, since the message itself carries no
    // frame data.
    SendUserMessage(&bar, msg::WM_USER_FRAME_CHANGED);
    const QImage shown = bar.grab().toImage();
    const auto lampPixel = [&](int lamp) {
        // Samples a point 9 right and 8 down inside the lamp, whose row starts at 26. Each lamp
        // bitmap holds the unlit picture at x 0 and the lit one at x 18, hence the 18 + 9 below.
        return shown.pixelColor(kInfobarLamps[std::size_t(lamp)].x + 9, 26 + 8);
    };
    const QImage& left = ControlBitmap(182);
    const QImage& brake = ControlBitmap(181);
    EXPECT_EQ(lampPixel(0), left.pixelColor(18 + 9, 8));
    EXPECT_EQ(lampPixel(1), ControlBitmap(184).pixelColor(9, 8));
    EXPECT_EQ(lampPixel(2), brake.pixelColor(18 + 9, 8));
    EXPECT_EQ(lampPixel(3), ControlBitmap(183).pixelColor(9, 8));
    // Guards the checks above: if both pictures had the same colour here, they would pass for a
    // lamp in the wrong state.
    EXPECT_NE(left.pixelColor(9, 8), left.pixelColor(18 + 9, 8));  // on and off differ

    const QImage& boxes = ControlBitmap(185);
    // The box bitmap has its lit picture at x 65 and the unlit one at x 0; row 28 on the bar is
    // row 2 of the bitmap.
    EXPECT_EQ(shown.pixelColor(InfobarAlarmBoxX(0) + 2, 28), boxes.pixelColor(65 + 2, 2));
    EXPECT_EQ(shown.pixelColor(InfobarAlarmBoxX(1) + 2, 28), boxes.pixelColor(2, 2));
    // Magenta never shows: around the lamps the background does.
    EXPECT_EQ(shown.pixelColor(kInfobarLamps[0].x, 26), QColor(0x64, 0x64, 0x6E));

    bar.Clear();
    const QImage cleared = bar.grab().toImage();
    EXPECT_EQ(cleared.pixelColor(kInfobarLamps[0].x + 9, 34), left.pixelColor(9, 8));
}

TEST(HXInfobar, ManyFramesPaintOnce)
{
    Parent panel;
    panel.resize(600, 50);
    CHXInfobar bar(&panel);
    bar.setGeometry(0, 0, 600, 46);
    ShowNow(panel);
    // Taken after the window is up, so the paints of showing it are not counted.
    const int before = bar.PaintCount();
    FrameIndexRecord r{};
    for (int i = 1; i <= 64; ++i) {
        r.info.rpm = std::uint16_t(i);
        bar.SetFrameRecord(r);
        // The event loop does not run inside this loop, so the 64 repaint requests can merge into
        // one paint afterwards. One extra paint is tolerated below.
        SendUserMessage(&bar, msg::WM_USER_FRAME_CHANGED);
    }
    QCoreApplication::processEvents();
    EXPECT_GE(bar.PaintCount(), before + 1);
    EXPECT_LE(bar.PaintCount(), before + 2);
    EXPECT_EQ(int(bar.FrameRecord().info.rpm), 64);  // a packed field: copied, not bound
}

// ---- list box

// "text:value0" of every row.
std::vector<std::string> Rows(const CHXListBox& box)
{
    // Text and value are read together, so a record left behind when its row moves shows up as a
    // wrong pair.
    std::vector<std::string> out;
    for (int i = 0; i < box.count(); ++i)
        out.push_back(box.item(i)->text().toStdString() + ":" + std::to_string(box.GetItemValue0(i)));
    return out;
}

TEST(HXListBox, RecordsFollowTheirRows)
{
    CHXListBox box;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(box.AddItem(QStringLiteral("e%1").arg(i), i), i);
        box.SetItemValue0(i, 100u + unsigned(i));
    }
    EXPECT_EQ(box.InsertItem(1, "new", 5), 1);
    box.SetItemValue0(1, 200);
    EXPECT_EQ(Rows(box), (std::vector<std::string>{"e0:100", "new:200", "e1:101", "e2:102"}));
    // The result is the number of rows left, 3, not an index. Rows are then 0 to 2, which makes
    // the next call's 3 out of range.
    EXPECT_EQ(box.DeleteItem(0), 3);
    EXPECT_EQ(box.DeleteItem(3), -1);
    // Moving row 0 to 2 puts "new" last, and the current row follows it to 2.
    EXPECT_TRUE(box.MoveItem(0, 2));
    EXPECT_EQ(box.currentRow(), 2);
    EXPECT_EQ(Rows(box), (std::vector<std::string>{"e1:101", "e2:102", "new:200"}));
    // MoveTop gives new, e1, e2, and MoveDown(0) then gives e1, new, e2. The first row cannot go
    // up nor the last one down, and those refusals change nothing.
    EXPECT_TRUE(box.MoveTop(2));
    EXPECT_TRUE(box.MoveDown(0));
    EXPECT_FALSE(box.MoveDown(2));
    EXPECT_FALSE(box.MoveUp(0));
    EXPECT_EQ(Rows(box), (std::vector<std::string>{"e1:101", "new:200", "e2:102"}));
    EXPECT_EQ(box.GetItemIcon(1), 5);
    EXPECT_EQ(box.ReplaceItem(1, "again", 7), 1);
    EXPECT_EQ(box.GetItemValue0(1), 0u);  // a new record
    EXPECT_EQ(box.GetItemIcon(1), 7);

    // A bad index gives all bits set, so a caller cannot tell it from a stored value of
    // 0xFFFFFFFF.
    EXPECT_EQ(box.GetItemValue0(9), 0xFFFFFFFFu);
    EXPECT_EQ(box.GetItemIcon(-1), -1);
    // Added through the base class, row 3 has text but no record. It reads like a bad index, yet
    // counts as enabled.
    box.QListWidget::addItem("plain");  // no record
    EXPECT_EQ(box.GetItemValue1(3), 0xFFFFFFFFu);
    EXPECT_TRUE(box.IsItemEnabled(3));
    // The first write creates the missing record, so value 0 changes from 0xFFFFFFFF to 0 as a
    // side effect.
    EXPECT_TRUE(box.SetItemValue1(3, 9));  // attaches one
    EXPECT_EQ(box.GetItemValue1(3), 9u);
    EXPECT_EQ(box.GetItemValue0(3), 0u);
    EXPECT_EQ(box.item(3)->text(), "plain");

    box.ResetContent();
    EXPECT_EQ(box.count(), 0);
}

// Both rows get the same press, release and double click. The total of 1 shows that the disabled
// row does not emit itemDoubleClicked.
TEST(HXListBox, DisabledEntriesKeepTheirDoubleClick)
{
    Parent parent;
    parent.resize(300, 200);
    CHXListBox box(&parent);
    box.setGeometry(0, 0, 300, 200);
    box.AddItem("12:00:01, Motion", 0);
    box.AddItem("12:00:02, Alarm", 0);
    box.EnableItem(1, false);
    EXPECT_FALSE(box.IsItemEnabled(1));
    ShowNow(parent);
    int doubleClicks = 0;
    QObject::connect(&box, &QListWidget::itemDoubleClicked, [&] { ++doubleClicks; });
    for (int row : {0, 1}) {
        const QPoint p = box.visualItemRect(box.item(row)).center();
        Press(box.viewport(), p);
        Press(box.viewport(), p, QEvent::MouseButtonRelease);
        // Qt makes double clicks out of native input, so two hand-sent presses would not become
        // one; the event is built here.
        QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(p), box.viewport()->mapToGlobal(QPointF(p)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(box.viewport(), &e);
    }
    EXPECT_EQ(doubleClicks, 1);
    // Below the last entry the background colour shows.
    const QImage shown = box.viewport()->grab().toImage();
    EXPECT_EQ(shown.pixelColor(150, 190), QColor(0xEF, 0xEF, 0xEF));
}

// ---- memo

TEST(HXMemo, LoadsWhatItCanAndKeepsItsMemoOtherwise)
{
    test::TempDir dir;
    // A byte order mark followed by UTF-16 with the low byte first: "T" becomes 54 00. The length
    // is given because text data like this contains zero bytes.
    QByteArray good("\xFF\xFE", 2);
    for (QChar c : QStringLiteral("Trip\r\nTo the depot\r\n"))
        good.append(char(c.unicode())).append('\0');
    CHXMemo memo;
    ASSERT_TRUE(memo.LoadMemoFile(dir.write("good.txt", good)));
    EXPECT_EQ(memo.Memo().title, "Trip");
    // The title ends before the carriage return and the body starts right after it, so the body
    // keeps the leading line feed.
    EXPECT_EQ(memo.Memo().body, "\nTo the depot\r\n");

    EXPECT_FALSE(memo.LoadMemoFile(dir.file("missing.txt")));
    EXPECT_EQ(memo.Memo().title, "Trip");

    // No bytes, half a byte order mark, and half a character after the mark. All three load as an
    // empty memo and replace the old one, unlike the missing file, which leaves it.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("\xFF", 1), QByteArray("\xFF\xFE\x41", 3)}) {
        ASSERT_TRUE(memo.LoadMemoFile(dir.write("short.txt", bytes)));
        EXPECT_TRUE(memo.Memo().title.isEmpty()) << bytes.toHex().toStdString();
        EXPECT_TRUE(memo.Memo().body.isEmpty());
    }
    memo.resize(200, 100);
    memo.SetMemo(MemoText{"t", "\nline"});
    const QImage shown = memo.grab().toImage();
    EXPECT_EQ(shown.pixelColor(199, 99), QColor(0x32, 0x32, 0x32));
}

// The largest memo read, a megabyte on one line, is drawn like any other.
TEST(HXMemo, AMegabyteMemoOnOneLineIsDrawn)
{
    test::TempDir dir;
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar c : QStringLiteral("Trip\r\n"))
        bytes.append(char(c.unicode())).append('\0');
    // The mark and "Trip\r\n" take 14 bytes, so 524281 letters bring the size to exactly 1048576.
    // The body has one more character, its leading line feed: 524282.
    while (bytes.size() < (1 << 20))
        bytes.append("w\0", 2);
    CHXMemo memo;
    ASSERT_TRUE(memo.LoadMemoFile(dir.write("big.txt", bytes)));
    EXPECT_EQ(memo.Memo().body.size(), (bytes.size() - 14) / 2 + 1);
    memo.resize(300, 120);
    const QImage shown = memo.grab().toImage();
    EXPECT_EQ(shown.pixelColor(299, 119), QColor(0x32, 0x32, 0x32));
}

// ---- slide bars

struct VolumeBar {
    Parent panel;
    CHXSlideBar bar;
    VolumeBar()
    {
        panel.resize(200, 100);
        bar.Create(&panel, QRect(50, 64, 60, 20));
        bar.SetBackground(0x6E6464);
        bar.LoadKnobBitmap();
        bar.LoadTrackBitmap();
        bar.LoadMarkBitmap();
        bar.RemoveAllMarks();
        bar.ResetRange();
        // SetPos clamps to the range, so the range has to be set before it.
        bar.SetPos(50);
        bar.SetTrackSize({60, 13});
        bar.SetTrackPosition({0, 3});
        bar.SetMargins(3, 3);
        ShowNow(panel);
    }
};

TEST(HXSlideBar, ClicksJumpAndClampAtTheEnds)
{
    VolumeBar v;
    EXPECT_EQ(v.bar.Geometry().PixelOf(v.bar.GetPos()), 29);
    MessageLog log(&v.panel);
    // Left of the knob, so the knob jumps and stops at 0. MOVE is logged before DOWN, but it is
    // posted while DOWN is sent, so the panel handles DOWN first.
    Press(&v.bar, {5, 10});
    EXPECT_EQ(v.bar.GetPos(), 0);
    Press(&v.bar, {5, 10}, QEvent::MouseButtonRelease);
    ASSERT_EQ(log.records.size(), 3u);
    EXPECT_EQ(log.records[0].message, msg::WM_USER_SLIDEBAR_MOVE);
    EXPECT_TRUE(log.records[0].posted);
    EXPECT_EQ(log.records[1].message, msg::WM_USER_SLIDEBAR_DOWN);
    EXPECT_FALSE(log.records[1].posted);
    EXPECT_EQ(log.records[2].message, msg::WM_USER_SLIDEBAR_UP);
    for (const auto& r : log.records)
        EXPECT_EQ(r.lParam, 0);

    log.records.clear();
    Press(&v.bar, {58, 10});
    EXPECT_EQ(v.bar.GetPos(), 100);
    // A drag that keeps the knob's pixel posts nothing.
    log.records.clear();
    // Position 100 is already the end, so one more pixel to the right changes nothing. The move to
    // 30 then posts a single MOVE.
    Move(&v.bar, {59, 10});
    EXPECT_TRUE(log.records.empty());
    Move(&v.bar, {30, 10});
    ASSERT_EQ(log.records.size(), 1u);
    EXPECT_EQ(log.records[0].message, msg::WM_USER_SLIDEBAR_MOVE);
    Press(&v.bar, {30, 10}, QEvent::MouseButtonRelease);
    QCoreApplication::processEvents();

    v.bar.AddMark(30);
    v.bar.AddMark(30);
    // Adding the same mark twice keeps one.
    EXPECT_EQ(v.bar.Marks().size(), 1u);

    v.bar.Enable(false);
    const int pos = v.bar.GetPos();
    Press(&v.bar, {6, 10});
    EXPECT_EQ(v.bar.GetPos(), pos);
}

TEST(HXSlideBar, GrabbingTheKnobKeepsTheGrabPoint)
{
    VolumeBar v;
    // The knob's centre is at 29; grabbed 2 pixels right of it.
    Press(&v.bar, {31, 10});
    // A press on the knob does not move it. The 2 pixel offset is kept for the drag, so the cursor
    // at 41 means a centre of 39.
    EXPECT_EQ(v.bar.GetPos(), 50);
    Move(&v.bar, {41, 10});
    // The centre goes to 39: value 70, whose own pixel is 38.
    EXPECT_EQ(v.bar.GetPos(), 70);
    Press(&v.bar, {41, 10}, QEvent::MouseButtonRelease);
}

TEST(HXSlideBar, OneValueRangeOrNoRoomIsSafe)
{
    VolumeBar v;
    // With minimum equal to maximum the range has no width to divide by. SetPos(7) is clamped to
    // 5, and clicks and drags at any pixel must give 5 too.
    v.bar.SetRangeMin(5);
    v.bar.SetRangeMax(5);
    v.bar.SetPos(7);
    EXPECT_EQ(v.bar.GetPos(), 5);
    Press(&v.bar, {40, 10});
    Move(&v.bar, {10, 10});
    Press(&v.bar, {10, 10}, QEvent::MouseButtonRelease);
    EXPECT_EQ(v.bar.GetPos(), 5);
    v.bar.ResetRange();
    // Margins of 3 on both sides leave 2 of the 8 pixels. A click then keeps the position, which
    // is still 5 after ResetRange.
    v.bar.SetTrackSize({8, 13});  // no room for the knob to move
    Press(&v.bar, {40, 10});
    Press(&v.bar, {40, 10}, QEvent::MouseButtonRelease);
    EXPECT_EQ(v.bar.GetPos(), 5);
    (void)v.bar.grab();
    QCoreApplication::processEvents();
}

TEST(CMacSliderCtrl, ClicksKeysAndShades)
{
    Parent panel;
    panel.resize(250, 40);
    CMacSliderCtrl slider(&panel);
    slider.setGeometry(0, 0, 200, 24);
    slider.SetFaceColour(0xD2D2D2);
    slider.SetHighlightColour(0xFFD168);
    slider.SetChannelColour(0xFFC4C4);
    slider.setRange(0, 59);
    slider.setValue(0);
    ShowNow(panel);
    EXPECT_EQ(slider.ChannelLeft(), 8);
    EXPECT_EQ(slider.ChannelRight(), 192);
    EXPECT_EQ(slider.shades().light, 0xD2D2D2u);  // every channel above 204 stays
    // Dark is 51 below the face colour, 210 - 51 = 159. The same step up would give 261, past 255,
    // so light keeps 210.
    EXPECT_EQ(slider.shades().dark, 0x9F9F9Fu);

    MessageLog log(&panel);
    Press(&slider, {100, 12});
    // The channel runs from 8 to 192, so 100 is halfway: 92 / 184 * 59 = 29.5, rounded up to 30.
    EXPECT_EQ(slider.value(), 30);
    Move(&slider, {192, 12});
    EXPECT_EQ(slider.value(), 59);
    Press(&slider, {192, 12}, QEvent::MouseButtonRelease);
    // Two records after press, drag and release: the release adds none for the panel.
    ASSERT_EQ(log.records.size(), 2u);
    EXPECT_EQ(log.records[0].message, msg::WM_USER_SLIDER_DOWN);
    EXPECT_EQ(log.records[1].message, msg::WM_USER_SLIDER_MOVE);

    log.records.clear();
    // A key that does not move the slider posts nothing, while Left goes from 59 to 58 and posts
    // one message.
    Key(&slider, Qt::Key_A);
    EXPECT_EQ(slider.value(), 59);
    EXPECT_TRUE(log.records.empty());
    Key(&slider, Qt::Key_Left);
    EXPECT_EQ(slider.value(), 58);
    ASSERT_EQ(log.records.size(), 1u);
    EXPECT_EQ(log.records[0].message, msg::WM_USER_SLIDER_KEY);
    EXPECT_TRUE(log.records[0].posted);

    // The thumb's centre sits where a click on it gives its value.
    const QImage shown = slider.grab().toImage();
    EXPECT_EQ(shown.pixelColor(slider.ThumbRect().center()), QColor(0xD2, 0xD2, 0xD2));
    QCoreApplication::processEvents();
}

}  // namespace
