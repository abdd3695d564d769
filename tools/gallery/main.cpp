// Shows each skinned control of the player in a few states in one window, so
// that a person can look at them: gallery [--shot file.png] [--quit-after ms].
// --shot saves the window (without its popups) once it is on the screen.
#include "player/control/HXButton.h"
#include "player/control/HXCheckBox.h"
#include "player/control/HXCheckButton.h"
#include "player/control/HXDropButton.h"
#include "player/control/HXImageList.h"
#include "player/control/HXInfobar.h"
#include "player/control/HXListBox.h"
#include "player/control/HXMemo.h"
#include "player/control/HXSlideBar.h"
#include "player/control/MacSliderCtrl.h"
#include "player/control/MonitorList.h"

#include "common/LangText.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace {

using namespace tl;

// A strip of `colours.size()` cells, each with its number written on it.
QImage Strip(const std::vector<QColor>& colours, int w, int h)
{
    QImage img(w * int(colours.size()), h, QImage::Format_RGB32);
    QPainter p(&img);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const QRect cell(int(i) * w, 0, w, h);
        p.fillRect(cell, colours[i]);
        p.setPen(colours[i].darker(160));
        // A one-pixel outline reaches one pixel beyond the rectangle's width and height, so the
        // rectangle is shrunk by one; otherwise each outline would run into the next cell.
        p.drawRect(cell.adjusted(0, 0, -1, -1));
    }
    return img;
}

// The speed picker's picture: eight labelled cells.
QImage SpeedPicture()
{
    const char* labels[8] = {"x32", "x16", "x8", "x4", "x2", "x1", "x0.5", "x0.1"};
    QImage img(72, 160, QImage::Format_RGB32);
    QPainter p(&img);
    for (int i = 0; i < 8; ++i) {
        // Cell i covers the rows from i * 20 to i * 20 + 19, so eight cells fill the 160 rows
        // exactly. A change to the number of labels must also reach the image height, this loop
        // and the count given to SetSource in main.
        const QRect cell(0, i * 20, 72, 20);
        p.fillRect(cell, i % 2 ? QColor(0x3A, 0x3A, 0x44) : QColor(0x44, 0x44, 0x50));
        p.setPen(Qt::white);
        p.drawText(cell, Qt::AlignCenter, labels[i]);
    }
    return img;
}

// The parent owns the label and deletes it, so callers may drop the returned pointer.
QLabel* Caption(QWidget* parent, const QString& text, int x, int y)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet("color: #e0e0e0; font-weight: bold;");
    label->move(x, y);
    return label;
}

// Makes a widget react as if the pointer were at p, without moving the real one: a move event with
// no button held is sent straight to it and handled before the call returns. p is in the widget's
// own coordinates; the global position is worked out from where the widget stands, so place it
// first.
void Hover(QWidget* w, QPoint p)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption shot("shot", "Save the window to this PNG.", "file");
    QCommandLineOption quit("quit-after", "Quit after this many milliseconds.", "ms");
    parser.addOption(shot);
    parser.addOption(quit);
    // Ends the program by itself on --help or an unknown option, so nothing below runs in those
    // cases.
    parser.process(app);
    LoadLanguageFile(0, LangProgram::Player, QCoreApplication::applicationDirPath());

    QWidget window;
    window.setWindowTitle("Control gallery");
    window.setFixedSize(1000, 640);
    window.setAutoFillBackground(true);
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, QColor(0x46, 0x46, 0x50));
    window.setPalette(pal);

    // Skinned buttons.
    Caption(&window, "Buttons: normal, selected, disabled look; check box on/off; check button on/off", 10, 8);
    const std::vector<QColor> four{QColor(0x60, 0x60, 0x70), QColor(0x30, 0x30, 0x40), QColor(0x80, 0x80, 0xA0),
                                   QColor(0x50, 0x50, 0x50)};
    // One button for each state, 60 pixels apart and 54 wide: i = 0 stays normal, 1 is selected, 2
    // gets the disabled look. The window is their parent and deletes them.
    for (int i = 0; i < 3; ++i) {
        auto* b = new CHXButton(&window);
        b->SetBitmap(Strip(four, 36, 30));
        b->SetWindowText("OK");
        b->setGeometry(10 + i * 60, 30, 54, 30);
        if (i == 1)
            b->SetSelected(true);
        if (i == 2)
            b->SetEnabledLook(false);
    }
    for (int i = 0; i < 2; ++i) {
        auto* box = new CHXCheckBox(&window);
        box->SetBitmap(Strip({QColor(0x30, 0xA0, 0x50), QColor(0x70, 0x70, 0x70), QColor(0x40, 0x40, 0x40)}, 30, 20));
        box->SetWindowText("Snd");
        box->SetCheck(i == 0);
        box->setGeometry(200 + i * 40, 35, 30, 20);
    }
    for (int i = 0; i < 2; ++i) {
        auto* t = new CHXCheckButton(&window);
        t->SetBitmap(Strip({QColor(0x70, 0x70, 0x78), QColor(0x88, 0x88, 0x90), QColor(0xC0, 0x90, 0x40),
                            QColor(0xE0, 0xB0, 0x50)},
                           70, 24));
        t->SetText(i == 0 ? "Normal" : "Event");
        t->SetCheck(i == 0);
        t->setGeometry(290 + i * 80, 33, 75, 24);
    }

    // Drop-down selectors: one closed, one open with a group header.
    Caption(&window, "Drop-down selectors", 10, 72);
    QFont bold = window.font();
    bold.setPixelSize(18);
    bold.setBold(true);
    auto* year = new CHXDropButton;
    year->Create(&bold, 0x707070, "2024", &window, 1, 0x646464, 0xC8C8C8, 0xFFFFFF, 0x707070,
                 QRect(10, 95, 110, 23));
    for (int y = 2019; y <= 2024; ++y)
        year->AddString(QString::number(y));
    // Years 2019 to 2024 take the indices 0 to 5, so 5 picks 2024, the text given to Create.
    year->SetCurSel(5);
    auto* month = new CHXDropButton;
    month->Create(nullptr, 0xFFFFFFFF, "", &window, 2, 0xFFFFFFFF, 0xC8C8C8, 0xFFFFFF, 0x838383,
                  QRect(140, 95, 140, 23));
    for (const char* m : {"march", "April", "may"})
        month->AddString(m);
    month->List()->InsertString(2, "Older", 0xFFFFFF, 0xFFFFFF);
    month->List()->InsertString(2, "December", 0xE0E0E0, 0x16C0FF);
    month->List()->SetSelectionFrame();
    // Index 1 lies before the place where the two extra rows went in, so it is still April after
    // them.
    month->SetCurSel(1);

    // Info bars.
    Caption(&window, "Info bar: cleared; pulse speed in km/h; satellite speed in mph", 320, 72);
    // Zeroed first, so fields not set below are 0. The record serves both filled bars: the second
    // gets the same engine and speed values and differs only in its signal and alarm bits.
    FrameIndexRecord r{};
    auto* bar0 = new CHXInfobar(&window);
    bar0->setGeometry(320, 95, 480, 46);
    bar0->SetIdTexts("", "");
    auto* bar1 = new CHXInfobar(&window);
    bar1->setGeometry(320, 145, 480, 46);
    bar1->SetIdTexts("12GA3456-LONGER-ID", "DRIVER 07");
    r.info.rpm = 2450;
    r.info.speed = 63;
    r.info.gpsStatus = 1;
    r.info.gpsSpeed = 88;
    // 0x05 sets bits 0 and 2, and the second bar's 0x0A sets bits 1 and 3, so each of the four low
    // bits occurs both on and off. The alarms split likewise: 0x03 is bits 0 and 1, 0x0C bits 2
    // and 3.
    r.info.signalBits = 0x05;
    r.info.alarmBits = 0x03;
    InfobarSettings pulse;
    pulse.speedDisplay = 0;
    bar1->SetSettings(pulse);
    bar1->SetFrameRecord(r);
    auto* bar2 = new CHXInfobar(&window);
    bar2->setGeometry(320, 195, 480, 46);
    bar2->SetIdTexts("VAN 2", "NIGHT SHIFT");
    InfobarSettings miles;
    miles.useMile = 1;
    miles.alarmNames = {"Door", "Lift", "Pump", "Panic"};
    bar2->SetSettings(miles);
    r.info.signalBits = 0x0A;
    r.info.alarmBits = 0x0C;
    bar2->SetFrameRecord(r);

    // List box and memo.
    Caption(&window, "List box (one selected, one disabled) and memo panel", 10, 250);
    auto* list = new CHXListBox(&window);
    list->setGeometry(10, 272, 300, 170);
    list->SetColours(0xFED168);
    for (const char* t : {"08:15:02, Motion", "08:17:44, G-sensor", "09:01:10, Alarm", "backup.mdt", "Video loss"})
        list->AddItem(t, 0);
    list->setCurrentRow(1);
    list->EnableItem(2, false);
    auto* memo = new CHXMemo(&window);
    memo->setGeometry(330, 272, 300, 110);
    // The text opens with a bare line feed and goes on with pairs of carriage return and line
    // feed, so the panel meets both kinds of line end.
    memo->SetMemo(MemoText{"Delivery run",
                           "\nLeft the depot at eight.\r\nA long line that does not fit on one line of the "
                           "panel wraps onto the next one.\r\nBack by noon.\r\n"});

    // Slide bars.
    Caption(&window, "Volume bar (50 with marks, 0) and flat sliders (0, 30 pressed look off)", 10, 455);
    for (int i = 0; i < 2; ++i) {
        auto* vol = new CHXSlideBar;
        vol->Create(&window, QRect(10 + i * 80, 480, 60, 20));
        vol->SetBackground(0x6E6464);
        vol->LoadKnobBitmap();
        vol->LoadTrackBitmap();
        vol->LoadMarkBitmap();
        vol->ResetRange();
        vol->SetPos(i == 0 ? 50 : 0);
        vol->SetTrackSize({60, 13});
        vol->SetTrackPosition({0, 3});
        vol->SetMargins(3, 3);
        if (i == 0) {
            vol->AddMark(25);
            vol->AddMark(75);
        }
    }
    for (int i = 0; i < 2; ++i) {
        auto* s = new CMacSliderCtrl(&window);
        s->setGeometry(180 + i * 210, 478, 200, 24);
        s->SetFaceColour(0xD2D2D2);
        s->SetHighlightColour(0xFFD168);
        s->SetChannelColour(0xFFC4C4);
        s->setRange(0, 59);
        s->setValue(i == 0 ? 0 : 30);
    }

    // Monitors.
    CMonitorList monitors;
    QString text = QStringLiteral("Monitors: %1").arg(monitors.GetCount());
    for (int i = 0; i < monitors.GetCount(); ++i) {
        const MonitorRect m = monitors.GetMonitorRect(i);
        text += QStringLiteral("   #%1 (%2, %3)-(%4, %5)").arg(i).arg(m.left).arg(m.top).arg(m.right).arg(m.bottom);
    }
    text += QStringLiteral("   point (100, 100) on #%1").arg(monitors.FindMonitor(100, 100));
    Caption(&window, text, 10, 520);

    // The speed picker, a tool window beside the gallery.
    CHXImageList picker(&window);
    // Declared after the window, so it is destroyed first and takes itself off the window's list
    // of children; the other way round the window would delete an object on the stack.
    picker.SetSource(SpeedPicture(), 8);

    window.move(20, 20);
    window.show();
    // Waits until the event loop runs and the window has its place, because the picker is put
    // beside it. Hover comes last, as it needs the picker's final position; y = 70 falls in the
    // picture's cell 3 (rows 60 to 79), labelled x4.
    QTimer::singleShot(300, [&] {
        month->OpenPopup();
        picker.move(window.geometry().right() + 20, window.geometry().top() + 60);
        picker.show();
        Hover(&picker, {10, 70});
    });
    if (parser.isSet(shot)) {
        // Later than the 300 ms step above, so the popup and hover step comes before the picture
        // is taken.
        QTimer::singleShot(600, [&] { window.grab().save(parser.value(shot)); });
    }
    // Counted from about the same start as the other timers: a value well under 600 quits before
    // the shot is saved. Text that is not a number reads as 0 and quits at once.
    if (parser.isSet(quit))
        QTimer::singleShot(parser.value(quit).toInt(), &app, &QApplication::quit);
    return app.exec();
}
