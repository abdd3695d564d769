/*
 * Reads and writes the grid's cells as bits of 32-bit row masks; columns must stay within 0 to 31,
 * since shifting by 32 or more is undefined.
 */
#include "HXPrivateRgn.h"

namespace tl {

CHXPrivateRgn::CHXPrivateRgn(QWidget* parent) : CHXRegionGrid(kColumns, kRows, true, parent)
{
    setObjectName(QStringLiteral("HXPrivateRgn"));
}

bool CHXPrivateRgn::RowBit(int row, int column) const
{
    return (m_rows[row] >> column) & 1u;
}

void CHXPrivateRgn::SetRowBit(int row, int column, bool on)
{
    const std::uint32_t bit = 1u << column;
    m_rows[row] = on ? (m_rows[row] | bit) : (m_rows[row] & ~bit);
}

void CHXPrivateRgn::FillRows(bool on)
{
    for (int r = 0; r < kRows; ++r)
        m_rows[r] = on ? 0xFFFFFFFFu : 0u;
}

}  // namespace tl
