// Keeps a dialog's title bar on its screen. Qt centres a dialog over its
// parent before the window system has framed it, taking the frameless main
// window's lack of a frame for the dialog's too: over a main window at the
// top of the screen the dialog's title bar would lie above the screen. Once
// the decoration is known the dialog is moved down (or in) as far as needed.
// User-interface thread only.
#pragma once

class QWidget;

namespace tl {

// Watches the dialog's showings for as long as it lives.
void KeepTitleBarOnScreen(QWidget* dialog);

}  // namespace tl
