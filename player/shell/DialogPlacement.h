// Keeps a dialog's title bar on its screen. Qt centres a dialog over its
// parent before the window system has framed it, taking the frameless main
// window's lack of a frame for the dialog's too: over a main window at the
// top of the screen the dialog's title bar would lie above the screen. Once
// the decoration is known the dialog is moved down (or in) as far as needed.
// User-interface thread only.
#pragma once

#include <QMargins>
#include <QRect>

#include <vector>

class QWidget;

namespace tl {

// Watches the dialog's showings for as long as it lives.
void KeepTitleBarOnScreen(QWidget* dialog);

// A part of the screen a placed window should keep off. Each covered pixel
// counts weight times; a kept part (a status line, play controls) is covered
// only where no place on the screen keeps off every kept part.
struct ScreenPart {
    QRect rect;
    int weight = 1;
    bool keep = false;
};

// Where a window of the given outer size goes within the screen's work area
// (area), for a window that belongs to an open one (anchor, its outer
// rectangle; it counts as a part of weight 1): the place that covers the
// fewest kept parts' pixels and then the least weighted area of the anchor
// and the parts. Tried in this order, the first on a tie: against the
// anchor's right, left, bottom and top sides (each at both of its ends), the
// area's corners (right before left, top before bottom), then any place
// flush with an edge of the area, the anchor or a part, nearest the anchor
// first. The outer rectangle, within the area when it fits there.
QRect PlaceWindow(QSize size, const QRect& area, const QRect& anchor, const std::vector<ScreenPart>& parts);

// PlaceWindow for a window that may be made smaller, down to minimum: the
// largest size that covers nothing; else the size and place that cover the
// fewest kept pixels and then the least weighted area, the larger size on
// a tie.
QRect PlaceWindowFitted(QSize size, QSize minimum, const QRect& area, const QRect& anchor,
                        const std::vector<ScreenPart>& parts);

// PlaceWindow with the windows to avoid at weight 1 and the parts of the
// anchor the user works with (keepClear) at weight 10.
QRect PlaceBeside(const QRect& anchor, QSize size, const QRect& area, const std::vector<QRect>& avoid = {},
                  const std::vector<QRect>& keepClear = {});

// Moves a window that is about to be shown to PlaceWindowFitted's place on
// the work area of the anchor's screen, no smaller than least (a client
// size; by default its minimum size, or its own size when it is fixed; a
// fixed window keeps the size it is given). A window not framed yet is taken
// to have the frame of framedLike (when given); when the window system
// frames it otherwise, it is placed again.
void MoveWindowBeside(QWidget& window, const QRect& anchor, const std::vector<ScreenPart>& parts,
                      const QWidget* framedLike = nullptr, QSize least = {});

// A widget's rectangle in screen coordinates.
QRect GlobalRect(const QWidget& widget);

}  // namespace tl
