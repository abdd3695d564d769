// The privacy grid editor: 32 x 32 cells over a camera's picture, editing in
// place the 32 row masks of one camera in its owner's MosaicRegions record
// (bit c of row r: the cell in column c, row r; row 0 at the top). The owner
// may repoint the masks at any time, for example at another camera's rows.
#pragma once

#include "player/control/HXRegionGrid.h"

#include <cstdint>

namespace tl {

class CHXPrivateRgn final : public CHXMaskGrid<std::uint32_t, 32, 32> {
public:
    explicit CHXPrivateRgn(QWidget* parent = nullptr) : CHXMaskGrid(true, QStringLiteral("HXPrivateRgn"), parent) {}
};

}  // namespace tl
