// The motion-area grid editor: 15 x 12 cells over a camera's picture, editing
// in place its owner's 12 row masks of 16 bits (bit c of row r: the cell in
// column c, row r; bit 15 has no column).
#pragma once

#include "player/control/HXRegionGrid.h"

#include <cstdint>

namespace tl {

class CHXMotionRgn final : public CHXRegionGrid {
public:
    static constexpr int kColumns = 15;
    static constexpr int kRows = 12;

    explicit CHXMotionRgn(QWidget* parent = nullptr);

    // The owner's 12 rows (not owned; null edits nothing).
    void SetMasks(std::uint16_t* rows) { m_rows = rows; }
    std::uint16_t* Masks() const { return m_rows; }

protected:
    bool HasMasks() const override { return m_rows != nullptr; }
    bool RowBit(int row, int column) const override;
    void SetRowBit(int row, int column, bool on) override;
    // All 16 bits of every row, bit 15 included.
    void FillRows(bool on) override;

private:
    std::uint16_t* m_rows = nullptr;
};

}  // namespace tl
