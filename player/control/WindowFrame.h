// Top-level windows are stored and restored by their outer rectangle, the
// window system's title bar and borders included, as the interlock rules
// compare them. Qt sets a window's client area, and learns the decoration
// only after the window system has framed the window (after its first
// show): a window placed before that takes the outer rectangle as if it had
// no decoration and is corrected once the decoration is known, so that the
// rectangle read back is the one that was given.
//
// User-interface thread only.
#pragma once

#include "player/core/ViewerSettings.h"

#include <QMargins>
#include <QRect>

#include <optional>

class QWidget;

namespace tl {

// The client rectangle that, framed by `margins`, fills `outer`; never
// smaller than 1 x 1.
QRect ClientRectForFrame(const QRect& outer, const QMargins& margins);
// The correction a placement needs once the window system reports the
// decoration: the client rectangle again when the margins differ from those
// the placement used, none when it stands.
std::optional<QRect> CorrectedClientRect(const QRect& outer, const QMargins& used, const QMargins& reported);

// Screen rectangles as the settings keep them (right and bottom one past
// the last pixel) and as Qt gives them.
QRect ToQRect(const ProfileRect& r);
ProfileRect ToProfileRect(const QRect& r);

// The decoration the window system gave the window (zero for a frameless
// window and for one not yet framed).
QMargins FrameMargins(const QWidget* window);
// The window's outer rectangle.
ProfileRect WindowFrameRect(const QWidget* window);
// Places the window so that its outer rectangle is `outer`, now or, for a
// window not yet framed, once the window system has framed it.
void PlaceWindowFrame(QWidget* window, const ProfileRect& outer);

}  // namespace tl
