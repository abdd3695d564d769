/*
 * Reads and writes the grid's cells as bits of 16-bit row masks, where column 3 is mask 0x0008;
 * FillRows writes whole words, so bit 15 changes too although it has no column.
 */
#include "HXMotionRgn.h"

namespace tl {

CHXMotionRgn::CHXMotionRgn(QWidget* parent) : CHXRegionGrid(kColumns, kRows, false, parent)
{
    setObjectName(QStringLiteral("HXMotionRgn"));
}

bool CHXMotionRgn::RowBit(int row, int column) const
{
    return (m_rows[row] >> column) & 1u;
}

void CHXMotionRgn::SetRowBit(int row, int column, bool on)
{
    const auto bit = std::uint16_t(1u << column);
    m_rows[row] = on ? std::uint16_t(m_rows[row] | bit) : std::uint16_t(m_rows[row] & ~bit);
}

void CHXMotionRgn::FillRows(bool on)
{
    for (int r = 0; r < kRows; ++r)
        m_rows[r] = on ? std::uint16_t(0xFFFF) : std::uint16_t(0);
}

}  // namespace tl
