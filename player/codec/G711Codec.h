// G.711 expansion to 16-bit linear samples. The recorder stores its sound as
// μ-law bytes at 8000 samples a second; only the μ-law table decodes, the
// A-law table is kept beside it for completeness.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tl {

// ITU-T G.711 expansions of one code byte (formula form; the tables are
// built from these).
std::int16_t MuLawToLinear(std::uint8_t code);
std::int16_t ALawToLinear(std::uint8_t code);

class CG711Codec {
public:
    CG711Codec();

    // Writes n samples to dst. The first min(srcLen, n) come from the μ-law
    // bytes of src; the rest are silence (0), so a short record never plays
    // stale bytes or the full-scale value of a zeroed μ-law byte.
    // Returns true after writing n samples; false when dst is null (or src
    // is null while srcLen > 0).
    bool Decode(const std::uint8_t* src, std::size_t srcLen, std::int16_t* dst, std::size_t n) const;

    // factor = level × 0.1; 10 is unity. Set on the user-interface thread
    // (the viewer settings' audio gain) while the sound feeder may decode.
    void SetVolume(int level);
    float Volume() const { return m_volume.load(std::memory_order_relaxed); }

    const std::array<std::int16_t, 256>& MuLawTable() const { return m_ulaw; }
    const std::array<std::int16_t, 256>& ALawTable() const { return m_alaw; }

private:
    std::array<std::int16_t, 256> m_ulaw{};
    std::array<std::int16_t, 256> m_alaw{};
    std::atomic<float> m_volume{1.0f};
};

}  // namespace tl
