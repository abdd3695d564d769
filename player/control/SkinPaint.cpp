/*
 * Paints one strip cell or one line of text, saving and restoring the painter so that the caller's
 * hint, font and pen survive.
 */
#include "SkinPaint.h"

#include "SkinCells.h"

#include <QFontMetrics>
#include <QPainter>

namespace tl {

void DrawSkinCell(QPainter& painter, const QImage& strip, int index, int cellWidth, int cellHeight,
                  const QRect& target, bool smooth)
{
    if (strip.isNull() || cellWidth <= 0 || cellHeight <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    painter.drawImage(target, strip, CellRect(index, cellWidth, cellHeight));
    painter.restore();
}

int SkinTextHeight(const QFont& font, const QString&)
{
    // Depends on the font alone, so an empty text measures the same as a long one.
    return QFontMetrics(font).height();
}

void DrawCentreBottom(QPainter& painter, const QFont& font, const QColor& colour, QPoint anchor,
                      const QString& text)
{
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(text);
    painter.save();
    painter.setFont(font);
    painter.setPen(colour);
    // drawText takes a baseline at this point, so the descent is subtracted to put the bottom of
    // the text on the anchor.
    painter.drawText(QPoint(anchor.x() - width / 2, anchor.y() - metrics.descent()), text);
    painter.restore();
}

}  // namespace tl
