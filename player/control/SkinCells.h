// Which cell of a skin strip a control shows for its state. Each strip holds
// its cells side by side, cell k starting at x = k * cell width.
#pragma once

#include <QRect>

namespace tl {

inline constexpr int kButtonCells = 4;       // normal, pressed, hover or selected, disabled
inline constexpr int kCheckBoxCells = 3;     // checked, unchecked, disabled
inline constexpr int kCheckButtonCells = 4;  // off, off with hover, on, on with hover

// First match wins: not enabled, selected, pressed, hover, otherwise normal.
constexpr int ButtonCell(bool enabled, bool selected, bool pressed, bool hover)
{
    if (!enabled)
        return 3;
    if (selected)
        return 2;
    if (pressed)
        return 1;
    if (hover)
        return 2;
    return 0;
}

constexpr int CheckBoxCell(bool enabled, bool checked)
{
    if (!enabled)
        return 2;
    return checked ? 0 : 1;
}

// The enabled state does not change a check button's cell.
constexpr int CheckButtonCell(bool checked, bool hover)
{
    if (checked)
        return hover ? 3 : 2;
    return hover ? 1 : 0;
}

// The source rectangle of cell `index` in a strip of cells of the given size.
constexpr QRect CellRect(int index, int cellWidth, int cellHeight)
{
    return QRect(index * cellWidth, 0, cellWidth, cellHeight);
}

}  // namespace tl
