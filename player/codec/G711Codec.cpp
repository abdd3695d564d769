/*
 * Expands G.711 bytes into 16-bit samples. The constructor runs the two free functions over all
 * 256 codes, and Decode then looks bytes up in the μ-law table, applies the volume and pads with
 * silence. After construction only the atomic volume changes, so SetVolume may run beside Decode.
 */
#include "player/codec/G711Codec.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tl {

std::int16_t MuLawToLinear(std::uint8_t code)
{
    const int u = static_cast<std::uint8_t>(~code);
    const int exponent = (u >> 4) & 0x07;
    const int mantissa = u & 0x0F;
    // The bias of 132 goes in before the shift and comes off after it: code 0xFF gives 0, and code
    // 0x00 gives -((120 + 132) * 128 - 132) = -32124.
    const int magnitude = ((mantissa << 3) + 132) << exponent;
    const int value = magnitude - 132;
    return static_cast<std::int16_t>((u & 0x80) ? -value : value);
}

std::int16_t ALawToLinear(std::uint8_t code)
{
    const int a = code ^ 0x55;
    const int segment = (a >> 4) & 0x07;
    int value = ((a & 0x0F) << 4) + 8;
    if (segment >= 1)
        value += 256;
    if (segment >= 2)
        value <<= (segment - 1);
    return static_cast<std::int16_t>((a & 0x80) ? value : -value);
}

CG711Codec::CG711Codec()
{
    for (int i = 0; i < 256; ++i) {
        m_ulaw[std::size_t(i)] = MuLawToLinear(static_cast<std::uint8_t>(i));
        m_alaw[std::size_t(i)] = ALawToLinear(static_cast<std::uint8_t>(i));
    }
}

bool CG711Codec::Decode(const std::uint8_t* src, std::size_t srcLen, std::int16_t* dst, std::size_t n) const
{
    if (!dst || (!src && srcLen > 0))
        return false;
    const std::size_t coded = std::min(srcLen, n);
    // Read once, so one call uses one gain even if SetVolume runs meanwhile.
    const float volume = Volume();
    if (volume == 1.0f) {
        for (std::size_t i = 0; i < coded; ++i)
            dst[i] = m_ulaw[src[i]];
    } else {
        for (std::size_t i = 0; i < coded; ++i) {
            const float v = std::trunc(float(m_ulaw[src[i]]) * volume);
            dst[i] = static_cast<std::int16_t>(std::clamp(v, float(std::numeric_limits<std::int16_t>::min()),
                                                          float(std::numeric_limits<std::int16_t>::max())));
        }
    }
    std::fill(dst + coded, dst + n, std::int16_t{0});
    return true;
}

void CG711Codec::SetVolume(int level)
{
    // Level 10 rounds to exactly 1.0f, which selects Decode's unscaled path.
    m_volume.store(float(level) * 0.1f, std::memory_order_relaxed);
}

}  // namespace tl
