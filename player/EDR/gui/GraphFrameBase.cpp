/*
 * Paints the background and labels around a graph's grid child and keeps that child at the
 * rectangle GridRect yields. Painting and resizing both go through GridRect, so the labels stay
 * aligned with the grid, while subclasses supply the grid and their own label drawing.
 */
#include "GraphFrameBase.h"

#include "GraphPaint.h"

#include "player/EDR/DayGraphRules.h"

#include <QPainter>

namespace tl {

using namespace graphpaint;

GraphFrameBase::GraphFrameBase(CEDADatabase& db, const ViewerSettingsValues* settings, QWidget* parent)
    : QWidget(parent), m_db(db), m_settings(settings)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QRect GraphFrameBase::GridRect(QSize frame)
{
    return GridRectIn(frame);
}

void GraphFrameBase::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    GridWidget().setGeometry(GridRect(size()));
}

void GraphFrameBase::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    DrawAxes(p, size());
}

void GraphFrameBase::DrawAxes(QPainter& p, QSize size)
{
    const QRect grid = GridRect(size);
    p.save();
    // The widget is marked opaque, so Qt erases nothing beforehand; this fill must cover the whole
    // frame or old pixels stay.
    p.fillRect(QRect(QPoint(0, 0), size), QColor(255, 255, 250));
    p.setFont(SmallFont());
    p.setPen(Qt::black);
    DrawTimeLabels(p, grid, size);
    DrawScale(p, grid, size);
    p.restore();
}

void GraphFrameBase::DrawGScale(QPainter& p, QRect grid) const
{
    LabelsRightAt(p, MakeDayGAxisLabels(DayGraphScales::From(EdrOf(m_settings)), grid.left(), grid.height()));
}

}  // namespace tl
