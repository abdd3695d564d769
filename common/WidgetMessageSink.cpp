/*
 * Registers a handler that shows each message request in a modal Qt box and turns the button
 * pressed back into an ID code. The flags hold two separate fields, bits 4 to 7 for the icon and
 * bits 0 to 3 for the buttons.
 */
#include "WidgetMessageSink.h"

#include "MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

namespace tl {

void InstallWidgetMessageSink()
{
    SetMessageSink([](const MessageRequest& r) {
        // An owner that is null or no widget gives a null parent, and the box then opens without
        // one.
        QWidget* parent = qobject_cast<QWidget*>(r.owner);
        QMessageBox box(parent);
        box.setWindowTitle(r.title.isEmpty() ? QApplication::applicationDisplayName() : r.title);
        box.setText(r.text);
        switch (r.flags & 0xF0) {
        case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
        case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
        case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
        case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
        default: box.setIcon(QMessageBox::NoIcon); break;
        }
        switch (r.flags & 0xF) {
        case MB_OKCANCEL: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
        case MB_YESNOCANCEL:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        case MB_YESNO: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
        default: box.setStandardButtons(QMessageBox::Ok); break;
        }
        switch (box.exec()) {
        case QMessageBox::Ok: return IDOK;
        case QMessageBox::Yes: return IDYES;
        case QMessageBox::No: return IDNO;
        // A box with only an OK button has no cancel answer, so closing it some other way still
        // reports IDOK.
        default: return (r.flags & 0xF) == MB_OK ? IDOK : IDCANCEL;
        }
    });
}

}  // namespace tl
