#include "RecordingPassword.h"

namespace tl {

namespace {
constexpr std::uint32_t kMultiplier = 0x6F35;  // odd, so the map can be inverted
constexpr std::uint32_t kOffset = 0xC3A5;  // decodes the stored 0 outside 1000-9999

constexpr std::uint32_t inverseMod65536(std::uint32_t a)
{
    // Newton's iteration for the inverse of an odd number modulo 2^16.
    std::uint32_t x = a;
    for (int i = 0; i < 5; ++i)
        x = (x * (2 - a * x)) & 0xFFFF;
    return x;
}
constexpr std::uint32_t kInverse = inverseMod65536(kMultiplier);
static_assert(((kMultiplier * kInverse) & 0xFFFF) == 1);
}  // namespace

int DecodeRecordingPassword(std::uint16_t encoded)
{
    if (encoded == 0)
        return 0;
    const int value = int((encoded * kMultiplier + kOffset) & 0xFFFF);
    return value >= 1000 && value <= 9999 ? value : 0;
}

std::uint16_t EncodeRecordingPassword(int password)
{
    if (password < 1000 || password > 9999)
        return 0;
    return std::uint16_t(((std::uint32_t(password) - kOffset) * kInverse) & 0xFFFF);
}

}  // namespace tl
