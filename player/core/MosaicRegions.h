// The privacy mask: for each camera channel 0 to 7, 32 rows of a 32 x 32 grid
// laid over the picture. Row r of channel i is rows[i * 32 + r]; bit c set
// masks the cell in column c (row 0 at the top, column 0 at the left).
#pragma once

#include <cstdint>

namespace tl {

struct MosaicRegions {
    static constexpr int kChannels = 8;
    static constexpr int kRows = 32;
    std::uint32_t rows[kChannels * kRows] = {};
    bool operator==(const MosaicRegions&) const = default;
};
static_assert(sizeof(MosaicRegions) == 1024);

}  // namespace tl
