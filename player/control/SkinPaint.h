// Drawing steps the skinned controls share.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

class QPainter;

namespace tl {

// Stretches cell `index` of `strip` over `target`. Smooth scaling for the
// check box, nearest-pixel for the buttons. Nothing when the strip is empty.
void DrawSkinCell(QPainter& painter, const QImage& strip, int index, int cellWidth, int cellHeight,
                  const QRect& target, bool smooth);

// The height a text of this font measures.
int SkinTextHeight(const QFont& font, const QString& text);

// Draws `text` with its bottom centre at `anchor`, over a transparent background.
void DrawCentreBottom(QPainter& painter, const QFont& font, const QColor& colour, QPoint anchor,
                      const QString& text);

}  // namespace tl
