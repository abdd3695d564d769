// The speed picker's cells: one picture cut into cells stacked from the top.
// Cell i covers rows i * h to (i + 1) * h, h = picture height / cell count.
#pragma once

#include <QPoint>
#include <QRect>

#include <optional>

namespace tl {

struct ImageStripGeometry {
    int width = 0;        // the picture's width
    int height = 0;       // the picture's height
    unsigned cells = 1;   // how many cells it holds

    int CellHeight() const { return cells == 0 ? 0 : int(unsigned(height) / cells); }
    QRect CellRect(int i) const { return QRect(0, i * CellHeight(), width, CellHeight()); }

    // The cell a hover frame goes on: the first whose rows top to top + h
    // (both ends counted) hold y, so a y on a border belongs to the upper
    // cell; 1 when no cell does.
    int HoverCell(int y) const
    {
        const int h = CellHeight();
        for (unsigned i = 0; i < cells; ++i) {
            const int top = int(i) * h;
            if (top <= y && y <= top + h)
                return int(i);
        }
        return 1;
    }
    // The frame around a hovered cell (one row taller than the cell).
    QRect FrameRect(int cell) const { return QRect(0, cell * CellHeight(), width, CellHeight() + 1); }

    // The cell a click picks: the first whose rectangle holds the point
    // (right and bottom edges excluded); none outside every cell.
    std::optional<int> ClickCell(QPoint p) const
    {
        for (unsigned i = 0; i < cells; ++i) {
            if (CellRect(int(i)).contains(p))
                return int(i);
        }
        return std::nullopt;
    }
};

}  // namespace tl
