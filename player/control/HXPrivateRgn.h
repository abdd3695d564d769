// The privacy grid editor: 32 x 32 cells over a camera's picture, editing in
// place the 32 row masks of one camera in its owner's MosaicRegions record
// (bit c of row r: the cell in column c, row r; row 0 at the top).
#pragma once

#include "player/control/HXRegionGrid.h"

#include <cstdint>

namespace tl {

class CHXPrivateRgn final : public CHXRegionGrid {
public:
    static constexpr int kColumns = 32;
    static constexpr int kRows = 32;

    explicit CHXPrivateRgn(QWidget* parent = nullptr);

    // The owner's 32 rows (not owned; null edits nothing). The owner may
    // repoint it at any time, for example at another camera's rows.
    void SetMasks(std::uint32_t* rows) { m_rows = rows; }
    std::uint32_t* Masks() const { return m_rows; }

protected:
    bool HasMasks() const override { return m_rows != nullptr; }
    bool RowBit(int row, int column) const override;
    void SetRowBit(int row, int column, bool on) override;
    void FillRows(bool on) override;

private:
    std::uint32_t* m_rows = nullptr;
};

}  // namespace tl
