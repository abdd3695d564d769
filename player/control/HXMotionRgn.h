// The motion-area grid editor: 15 x 12 cells over a camera's picture, editing
// in place its owner's 12 row masks of 16 bits (bit c of row r: the cell in
// column c, row r; bit 15 has no column).
#pragma once

#include "player/control/HXRegionGrid.h"

#include <cstdint>

namespace tl {

class CHXMotionRgn final : public CHXMaskGrid<std::uint16_t, 15, 12> {
public:
    explicit CHXMotionRgn(QWidget* parent = nullptr) : CHXMaskGrid(false, QStringLiteral("HXMotionRgn"), parent) {}
};

}  // namespace tl
