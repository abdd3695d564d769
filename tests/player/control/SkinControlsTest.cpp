/*
 * Checks the skinned buttons and check boxes by sending them made-up mouse events and looking at
 * the pixels they then show. The pictures are mostly strips of plain coloured cells, so one pixel
 * near the corner tells which cell was painted. The choice of cell is tested first as plain
 * functions and then through real widgets, which are placed, shown with ShowNow, driven with Send
 * and read with Shown. The check box test also records the order of message, paint and click in
 * one shared list. The last test loads controls from the built pack and can save pictures of them.
 */
#include "SkinTestSupport.h"

#include "common/MessageBox.h"
#include "common/UserMessage.h"
#include "player/control/BmpCtrl.h"
#include "player/control/HXButton.h"
#include "player/control/HXCheckBox.h"
#include "player/control/HXCheckButton.h"
#include "player/control/SkinCells.h"
#include "player/control/SkinLoaders.h"
#include "player/core/SkinStore.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using tl::CHXButton;
using tl::CHXCheckBox;
using tl::CHXCheckButton;

// One colour per cell, in cell order, all different so that a wrong cell cannot pass. For a button
// cell 0 is normal, 1 pressed, 2 hover or selected and 3 disabled; the check button reads the same
// four in its own way, and the check box takes the first three.
const std::vector<QColor> kFour = {QColor(200, 0, 0), QColor(0, 200, 0), QColor(0, 0, 200), QColor(200, 200, 0)};

// Hands one event straight to the widget. sendEvent runs the handler before it returns, so a test
// can check the result on the next line without running the event loop.
void Send(QWidget& w, QEvent::Type type, Qt::MouseButton button = Qt::LeftButton)
{
    // Inside each control that gets events here. A button clicks only when the release falls
    // within it.
    const QPointF local(3, 3);
    if (type == QEvent::Enter) {
        QEnterEvent e(local, w.mapToGlobal(local), w.mapToGlobal(local));
        QCoreApplication::sendEvent(&w, &e);
    } else if (type == QEvent::Leave) {
        // A leave event carries no position, so the plain event class is enough.
        QEvent e(QEvent::Leave);
        QCoreApplication::sendEvent(&w, &e);
    } else {
        // Qt reports the buttons held after the event: a press includes its own button, a release
        // no longer does.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, local, w.mapToGlobal(local), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &e);
    }
}

// Shows a window and waits until it is on the screen, so that repaints
// happen at once. Away from the pointer, which would hover a control.
void ShowNow(QWidget& window)
{
    window.move(600, 400);
    window.show();
    // The window handle is null until the native window exists, so it is tested before it is used.
    // The count bounds the wait: where a window never becomes exposed, the test goes on instead of
    // hanging.
    for (int i = 0; i < 100 && !(window.windowHandle() && window.windowHandle()->isExposed()); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // One more pass takes what the exposure has queued, so that late first paints do not mix with
    // what a test records afterwards.
    QCoreApplication::processEvents();
}

// The colour at a corner where no text is drawn.
QColor Shown(QWidget& w)
{
    // grab() paints the widget anew, so the colour follows the present state even if no repaint
    // has come yet. It also sends the widget a paint event, which an installed event filter sees.
    return w.grab().toImage().pixelColor(1, 1);
}

// Tests the three cell choices without widgets. For a button the first rule that holds wins: not
// enabled gives 3, selected 2, pressed 1, hover 2, and none of them 0.
TEST(SkinCells, FirstMatchOrder)
{
    struct B {
        bool enabled, selected, pressed, hover;
        int cell;
    };
    for (const B& c : std::vector<B>{{true, false, false, false, 0},
                                     {true, false, true, false, 1},
                                     {true, false, false, true, 2},
                                     {true, true, false, false, 2},
                                     {true, true, true, false, 2},  // selected beats pressed
                                     {true, false, true, true, 1},  // pressed beats hover
                                     {false, true, true, true, 3},
                                     {false, false, false, false, 3}})
        EXPECT_EQ(tl::ButtonCell(c.enabled, c.selected, c.pressed, c.hover), c.cell);

    // The arguments are enabled and checked. Cell 0 is checked and 1 unchecked; a disabled box
    // shows 2 in both cases, so its check mark state cannot be seen.
    EXPECT_EQ(tl::CheckBoxCell(true, true), 0);
    EXPECT_EQ(tl::CheckBoxCell(true, false), 1);
    EXPECT_EQ(tl::CheckBoxCell(false, true), 2);
    EXPECT_EQ(tl::CheckBoxCell(false, false), 2);

    // The arguments are checked and hover, and the cell is two for checked plus one for hover:
    // checked without hover gives 2, with hover 3. There is no cell for disabled.
    EXPECT_EQ(tl::CheckButtonCell(false, false), 0);
    EXPECT_EQ(tl::CheckButtonCell(false, true), 1);
    EXPECT_EQ(tl::CheckButtonCell(true, false), 2);
    EXPECT_EQ(tl::CheckButtonCell(true, true), 3);
}

// Takes one button through its states, adding them one on another, so that each check shows which
// state wins over those already set.
TEST(HXButton, ShowsTheCellOfItsState)
{
    QWidget parent;
    parent.resize(100, 60);
    CHXButton button(&parent);
    // 102 pixels: cells of 25, the two columns left over never show.
    button.SetBitmap(tl::test::SolidStrip(kFour, 25, 10, 2));
    EXPECT_EQ(button.CellWidth(), 25);
    // Larger than the 25 by 10 cell, so the cell has to be stretched to fill the button.
    button.setGeometry(0, 0, 40, 30);
    ShowNow(parent);

    const QImage normal = button.grab().toImage();
    // Looks along the whole middle row. Magenta is none of the four cell colours, so meeting it
    // would mean that something outside the cell was stretched in.
    for (int x = 0; x < 40; ++x)
        ASSERT_NE(normal.pixelColor(x, 15), QColor(Qt::magenta)) << x;
    EXPECT_EQ(Shown(button), kFour[0]);

    Send(button, QEvent::Enter);
    EXPECT_TRUE(button.IsHover());
    EXPECT_EQ(Shown(button), kFour[2]);
    Send(button, QEvent::MouseButtonPress);
    EXPECT_EQ(Shown(button), kFour[1]);  // pressed beats hover
    button.SetSelected(true);
    EXPECT_EQ(Shown(button), kFour[2]);  // selected beats pressed
    // The states are taken back one by one. If any of them stayed on, the button would not return
    // to cell 0.
    Send(button, QEvent::MouseButtonRelease);
    button.SetSelected(false);
    Send(button, QEvent::Leave);
    EXPECT_EQ(Shown(button), kFour[0]);

    // The enabled look: a disabled window shows the disabled cell (it takes
    // no clicks either); clearing the look shows the disabled cell on an
    // enabled window too, whatever else holds.
    button.setEnabled(false);
    EXPECT_EQ(Shown(button), kFour[3]);
    button.setEnabled(true);
    EXPECT_EQ(Shown(button), kFour[0]);
    button.SetEnabledLook(false);
    // Selected and hover would each give cell 2 by themselves. Both are set after the look was
    // cleared, so cell 3 must win over them.
    button.SetSelected(true);
    Send(button, QEvent::Enter);
    EXPECT_EQ(Shown(button), kFour[3]);
}

// Compares whole pictures of the button before and during a press, first with only a window text
// and then with only a caption.
TEST(HXButton, PressMovesTheWindowTextButNotTheCaption)
{
    QWidget parent;
    parent.resize(120, 60);
    CHXButton button(&parent);
    // All four cells are black, so changing from the normal to the pressed cell alters no pixel
    // and any difference comes from the text.
    button.SetBitmap(tl::test::SolidStrip({Qt::black, Qt::black, Qt::black, Qt::black}, 4, 4));
    button.setGeometry(0, 0, 90, 40);
    button.SetWindowText("WM");
    ShowNow(parent);

    const QImage up = button.grab().toImage();
    Send(button, QEvent::MouseButtonPress);
    const QImage down = button.grab().toImage();
    Send(button, QEvent::MouseButtonRelease);
    // Without this check the loop below would also pass on a button that draws no text, since an
    // even black picture equals itself when shifted.
    ASSERT_NE(up, down);
    // A pixel at (10, 10) has to turn up at (11, 11). The loops stop one short of the size because
    // the last row and column would move out of the picture.
    for (int y = 0; y + 1 < 40; ++y)
        for (int x = 0; x + 1 < 90; ++x)
            ASSERT_EQ(down.pixel(x + 1, y + 1), up.pixel(x, y)) << x << "," << y;

    // The caption stays at its anchor.
    button.SetWindowText(QString());
    button.SetText("x 1");
    const QImage captionUp = button.grab().toImage();
    Send(button, QEvent::MouseButtonPress);
    EXPECT_EQ(button.grab().toImage(), captionUp);
    Send(button, QEvent::MouseButtonRelease);
}

// The press only sets the pressed state; the signal comes with the release. No bitmap is set, so
// this also covers a button without a picture.
TEST(HXButton, ClickComesOnRelease)
{
    QWidget parent;
    CHXButton button(&parent);
    button.setGeometry(0, 0, 40, 30);
    ShowNow(parent);
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
    Send(button, QEvent::MouseButtonPress);
    EXPECT_TRUE(button.IsPressed());
    EXPECT_EQ(clicks, 0);
    Send(button, QEvent::MouseButtonRelease);
    EXPECT_FALSE(button.IsPressed());
    EXPECT_EQ(clicks, 1);
}

// The owner that records, in one list, the check box's messages, its paints
// and its clicks.
class Owner : public QWidget {
public:
    // Public so that PaintLog and the click handler can add to the same list. Only one list can
    // show the order of events from different sources.
    std::vector<std::string> log;

protected:
    // User messages are logged as their number and lParam, then reported as handled. Other events
    // go on to QWidget, which needs them for showing and painting.
    bool event(QEvent* e) override
    {
        if (auto* m = tl::AsUserMessage(e)) {
            log.push_back("message " + std::to_string(m->message) + " " + std::to_string(m->lParam));
            return true;
        }
        return QWidget::event(e);
    }
};

// An event filter that logs the paints of the widget it is installed on. It keeps a reference to
// the list, so it must not outlive the list's owner.
class PaintLog : public QObject {
public:
    explicit PaintLog(std::vector<std::string>& log) : m_log(log) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            m_log.push_back("paint");
        // False lets the event go on to the widget, which therefore still paints.
        return false;
    }

private:
    std::vector<std::string>& m_log;
};

// The parent must hear of the change while the press is being handled, before the box paints its
// new cell; the click follows only on release. The owner is the box's parent, which is how the
// messages reach its log.
TEST(HXCheckBox, TellsTheParentBeforeItRepaintsAndClicksOnRelease)
{
    Owner owner;
    owner.resize(60, 40);
    CHXCheckBox box(&owner);
    box.SetBitmap(tl::test::SolidStrip({kFour[0], kFour[1], kFour[2]}, 10, 10));
    box.setGeometry(0, 0, 30, 20);
    ShowNow(owner);
    EXPECT_TRUE(box.GetCheck());
    EXPECT_EQ(Shown(box), kFour[0]);

    // Installed only after the window is shown and its first colour is read, so neither of those
    // paints is logged.
    PaintLog paints(owner.log);
    box.installEventFilter(&paints);
    QObject::connect(&box, &QAbstractButton::clicked, [&] { owner.log.push_back("clicked"); });
    owner.log.clear();

    Send(box, QEvent::MouseButtonPress);
    // The lParam is the new check state. The box starts checked, so the first press must send 0.
    const std::string unchecked = "message " + std::to_string(tl::msg::WM_USER_CHECKBOX_CHANGED) + " 0";
    // At least two, since entries 0 and 1 are read next; further paints are allowed. No event loop
    // runs between the press and this check, so the paint must happen within the press itself, and
    // for that the window has to be on screen.
    ASSERT_GE(owner.log.size(), 2u);
    EXPECT_EQ(owner.log[0], unchecked);
    EXPECT_EQ(owner.log[1], "paint");
    EXPECT_EQ(std::count(owner.log.begin(), owner.log.end(), "clicked"), 0);
    Send(box, QEvent::MouseButtonRelease);
    EXPECT_EQ(owner.log.back(), "clicked");
    EXPECT_FALSE(box.GetCheck());

    // Shown() makes the box paint, which the filter would log, so it is taken off first.
    box.removeEventFilter(&paints);
    EXPECT_EQ(Shown(box), kFour[1]);
    owner.log.clear();
    Send(box, QEvent::MouseButtonPress);
    Send(box, QEvent::MouseButtonRelease);
    ASSERT_FALSE(owner.log.empty());
    // The second press turns the box on again: lParam 1, and cell 0 afterwards.
    EXPECT_EQ(owner.log[0], "message " + std::to_string(tl::msg::WM_USER_CHECKBOX_CHANGED) + " 1");
    EXPECT_EQ(Shown(box), kFour[0]);

    // The right button does nothing.
    owner.log.clear();
    Send(box, QEvent::MouseButtonPress, Qt::RightButton);
    EXPECT_TRUE(owner.log.empty());

    box.setEnabled(false);
    EXPECT_EQ(Shown(box), kFour[2]);
}

// The cell depends on checked and hover alone, and only SetCheck changes the check state, not a
// mouse press.
TEST(HXCheckButton, CellsFollowCheckAndHoverNotEnabling)
{
    QWidget parent;
    CHXCheckButton toggle(&parent);
    toggle.SetBitmap(tl::test::SolidStrip(kFour, 8, 8));
    toggle.setGeometry(0, 0, 59, 30);
    ShowNow(parent);
    EXPECT_FALSE(toggle.GetCheck());
    EXPECT_EQ(Shown(toggle), kFour[0]);
    Send(toggle, QEvent::Enter);
    EXPECT_EQ(Shown(toggle), kFour[1]);
    toggle.SetCheck(true);
    EXPECT_EQ(Shown(toggle), kFour[3]);
    Send(toggle, QEvent::Leave);
    EXPECT_EQ(Shown(toggle), kFour[2]);
    toggle.SetEnable(false);
    EXPECT_FALSE(toggle.isEnabled());
    EXPECT_EQ(Shown(toggle), kFour[2]);  // still the checked cell

    // A press does not toggle: the owner does on the click.
    toggle.SetEnable(true);
    // Starts unchecked, so a button that toggled itself would be found checked after the click.
    toggle.SetCheck(false);
    int clicks = 0;
    QObject::connect(&toggle, &QAbstractButton::clicked, [&] { ++clicks; });
    Send(toggle, QEvent::MouseButtonPress);
    Send(toggle, QEvent::MouseButtonRelease);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(toggle.GetCheck());
}

// A window with the real skin: a tool button in each state, the speed button
// with its caption, a tab, both check-box kinds. Saved as a PNG when
// TL_SKIN_PREVIEW names a file, for a person to look at.
TEST(SkinPreview, ControlsOnTheBuiltPack)
{
    // Set up before the store and the loaders, so the check for an empty list further down covers
    // all the loads above it.
    tl::MessageRecorder boxes;
    tl::CSkinStore store;
    store.LoadDescription(TL_BIN_DIR "/Tracklens.dsc");
    QWidget window;
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(80, 80, 90));
    window.setPalette(palette);
    window.resize(460, 200);

    // The controls become children of the window but are owned here. They are declared after the
    // window and so are destroyed before it; the other way round the window would delete them
    // first and they would be freed twice.
    std::vector<std::unique_ptr<CHXButton>> buttons;
    for (int state = 0; state < 4; ++state) {
        auto b = std::make_unique<CHXButton>();
        // The same picture four times, 50 pixels apart: at 10, 60, 110 and 160. With a width of 40
        // that leaves gaps of 10.
        ASSERT_TRUE(tl::LoadButtonImage(store, 16, *b, 1052, std::uint16_t(10 + state * 50), 10, 40, 30, &window));
        buttons.push_back(std::move(b));
    }
    ShowNow(window);
    // Button 0 is left alone as the normal state; 1 is pressed, 2 hovered and 3 given the disabled
    // look.
    Send(*buttons[1], QEvent::MouseButtonPress);
    Send(*buttons[2], QEvent::Enter);
    buttons[3]->SetEnabledLook(false);

    CHXButton play, speed, tabA, tabB;
    ASSERT_TRUE(tl::LoadButtonImage(store, 26, play, 1026, 220, 10, 36, 30, &window));
    ASSERT_TRUE(tl::LoadButtonImage(store, 31, speed, 1262, 270, 14, 72, 22, &window));
    speed.SetText("x 1");
    ASSERT_TRUE(tl::LoadButtonImage(store, 43, tabA, 1388, 10, 60, 74, 19, &window));
    ASSERT_TRUE(tl::LoadButtonImage(store, 43, tabB, 1387, 84, 60, 74, 19, &window));
    tabA.SetWindowText("NORMAL");
    tabA.SetSelected(true);
    tabB.SetWindowText("EVENT");

    CHXCheckBox sound, mute;
    ASSERT_TRUE(tl::LoadCheckBoxImage(store, sound, 180, 60, &window));
    ASSERT_TRUE(tl::LoadCheckBoxImage(store, mute, 220, 60, &window));
    // A check box starts checked, so changing only this one puts both cells in the picture.
    mute.SetCheck(false);
    CHXCheckButton contOff, contOn, contHover;
    ASSERT_TRUE(tl::LoadCheckButtonImage(store, 58, contOff, 1540, 10, 100, 59, 30, &window));
    ASSERT_TRUE(tl::LoadCheckButtonImage(store, 58, contOn, 1540, 80, 100, 59, 30, &window));
    ASSERT_TRUE(tl::LoadCheckButtonImage(store, 58, contHover, 1540, 150, 100, 59, 30, &window));
    for (auto* c : {&contOff, &contOn, &contHover})
        c->SetText("AUTO");
    contOn.SetCheck(true);
    Send(contHover, QEvent::Enter);

    // These two pictures belong to no control here, so they are loaded into plain holders and
    // painted onto the grabbed window below.
    tl::CBmpCtrl speeds, layouts;
    store.LoadBitmap(32, speeds);
    store.LoadBitmap(41, layouts);
    EXPECT_TRUE(boxes.shown.empty());

    QImage shot = window.grab().toImage();
    {
        // The inner block ends the painter before the image is used again.
        QPainter p(&shot);
        p.drawImage(380, 10, speeds.bitmap);
        p.drawImage(240, 100, layouts.bitmap.scaled(layouts.width / 2, layouts.height / 2, Qt::IgnoreAspectRatio,
                                                    Qt::SmoothTransformation));
    }
    // Each tool button state shows its own picture.
    const QImage strip = buttons[0]->grab().toImage();
    EXPECT_NE(strip, buttons[2]->grab().toImage());
    EXPECT_NE(strip, buttons[3]->grab().toImage());
    // Without the variable nothing is written, so an ordinary run leaves no files behind.
    if (const char* path = std::getenv("TL_SKIN_PREVIEW")) {
        EXPECT_TRUE(shot.save(QString::fromLocal8Bit(path)));
        // And every picture of the pack, reports at a quarter, on one sheet.
        QImage sheet(900, 1500, QImage::Format_RGB32);
        sheet.fill(QColor(80, 80, 90));
        QPainter p(&sheet);
        // The place for the next picture and the tallest height in the current row, which decides
        // where the next row starts.
        int x = 4, y = 4, rowHeight = 0;
        for (int number = 0; number < 64; ++number) {
            if (!store.Find(number))
                continue;
            tl::CBmpCtrl picture;
            store.LoadBitmap(number, picture);
            QImage image = picture.bitmap;
            // Widths above 400 shrink to a quarter; otherwise heights up to 30 are doubled, so a
            // 160 by 30 strip is drawn at 320 by 60.
            if (image.width() > 400)
                image = image.scaled(image.width() / 4, image.height() / 4, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            else if (image.height() <= 30)
                image = image.scaled(image.width() * 2, image.height() * 2);
            // A picture that would pass the right edge starts a new row, 6 pixels below the
            // tallest one of the row before.
            if (x + image.width() > sheet.width()) {
                x = 4;
                y += rowHeight + 6;
                rowHeight = 0;
            }
            p.drawImage(x, y, image);
            x += image.width() + 6;
            rowHeight = std::max(rowHeight, image.height());
        }
        // The painter has to finish before the sheet it draws on is saved.
        p.end();
        EXPECT_TRUE(sheet.save(QString::fromLocal8Bit(path) + ".all.png"));
    }
}

}  // namespace
