// Keeps a dialog's title bar on its screen. Qt centres a dialog over its
// parent before the window system has framed it, taking the frameless main
// window's lack of a frame for the dialog's too: over a main window at the
// top of the screen the dialog's title bar would lie above the screen. Once
// the decoration is known the dialog is moved down (or in) as far as needed.
// User-interface thread only.
#pragma once

#include <QRect>

#include <vector>

class QWidget;

namespace tl {

// Watches the dialog's showings for as long as it lives.
void KeepTitleBarOnScreen(QWidget* dialog);

// Where a window of the given outer size goes beside an open window (anchor,
// its outer rectangle) within the screen's work area: against one of the
// anchor's sides or in a corner of the area, wherever it covers least of
// the anchor and of the windows to avoid (the first such place on a tie:
// right, left, below, above, then the corners). Parts of the anchor the user
// works with (keepClear) weigh ten times as much when covered. The outer
// rectangle, within the area when it fits there.
QRect PlaceBeside(const QRect& anchor, QSize size, const QRect& area, const std::vector<QRect>& avoid = {},
                  const std::vector<QRect>& keepClear = {});

}  // namespace tl
