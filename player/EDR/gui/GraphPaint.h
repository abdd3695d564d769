// Drawing helpers the analysis windows share: the fonts, the colours of the
// graph rules, texts placed by a corner as the windows place them, framed
// boxes, and the settings with their defaults when a window has none.
#pragma once

#include "player/EDR/DayGraphRules.h"
#include "player/EDR/EDRSettings.h"

#include <QColor>
#include <QFont>
#include <QPen>
#include <QRect>

class QPainter;

namespace tl {

struct ViewerSettingsValues;

namespace graphpaint {

// The 13-pixel normal and the 18-pixel bold "MS Shell Dlg" of the shared fonts.
QFont SmallFont();
QFont BoldFont();

QColor ColourOf(DayColour colour);

// A text whose top-left (or, right-aligned, top-right) corner is at (x, y).
void TextAt(QPainter& p, int x, int y, const QString& text);
void TextRightAt(QPainter& p, int x, int y, const QString& text);
// The drawn width of a text in a font.
int TextWidth(const QFont& font, const QString& text);

// The day graphs' margins for the scale labels in SmallFont, and where a
// frame of that size places its grid.
DayGraphMargins LabelMargins();
QRect GridRectIn(QSize frame);

// A white box behind texts drawn over the curves (a legend), so they read.
void ClearBehind(QPainter& p, int left, int top, int right, int bottom);

// A box with edges left..right - 1 and top..bottom - 1 outlined in the pen
// and filled white inside.
void FrameBox(QPainter& p, const QPen& pen, int left, int top, int right, int bottom);

// The analysis settings, miles and speed source of the viewer settings, or
// their defaults without them.
const EDRSettings& EdrOf(const ViewerSettingsValues* settings);
int UseMileOf(const ViewerSettingsValues* settings);
EDASpeedSource SpeedSourceOfSettings(const ViewerSettingsValues* settings);

}  // namespace graphpaint
}  // namespace tl
