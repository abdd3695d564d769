// The common part of the skinned buttons: a strip of equal cells side by side,
// the cell size it gives, and the hover look. A subclass says how many cells
// its strip holds and whether it follows the cursor; it picks the cell for
// its state and paints it with PaintCell.
#pragma once

#include <QAbstractButton>
#include <QImage>

class QPainter;

namespace tl {

class CHXSkinButton : public QAbstractButton {
    Q_OBJECT
public:
    // The identifier the skin loader gave the control.
    int ControlId() const { return m_controlId; }
    void SetControlId(int id) { m_controlId = id; }

    int CellWidth() const { return m_cellWidth; }
    int CellHeight() const { return m_cellHeight; }
    bool IsHover() const { return m_hover; }

protected:
    // cells: the strip's cell count; tracksHover: the cursor over the control
    // shows a hover look.
    CHXSkinButton(QWidget* parent, int cells, bool tracksHover);

    // Takes the strip; cells are width / cell count wide (the remainder never
    // shows). Clears hover; does not repaint.
    void TakeStrip(const QImage& strip);

    // Stretches cell `index` over the whole client area; smooth scaling when
    // asked, nearest-pixel otherwise. Without a strip, a plain box that
    // shows the on state.
    void PaintCell(QPainter& painter, int index, bool smooth) const;
    // Whether the control shows itself on (pressed, or checked).
    virtual bool ShowsOn() const { return isDown(); }

    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void StartHover();

    QImage m_strip;
    int m_cells;
    bool m_tracksHover;
    int m_cellWidth = 0;
    int m_cellHeight = 0;
    bool m_hover = false;
    int m_controlId = 0;
};

}  // namespace tl
