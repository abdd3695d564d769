#include "tools/samplecard/ToneAudio.h"

#include <cmath>
#include <numbers>

namespace tl::samplecard {

std::uint8_t LinearToMulaw(std::int16_t sample)
{
    constexpr int kBias = 0x84;
    constexpr int kClip = 32635;
    int s = sample;
    const int sign = s < 0 ? 0x80 : 0;
    if (s < 0)
        s = -s;
    if (s > kClip)
        s = kClip;
    s += kBias;
    int exponent = 7;
    for (int mask = 0x4000; (s & mask) == 0 && exponent > 0; mask >>= 1)
        --exponent;
    const int mantissa = (s >> (exponent + 3)) & 0x0F;
    return std::uint8_t(~(sign | (exponent << 4) | mantissa));
}

void MakeToneBlock(std::int64_t firstSample, std::uint8_t* out)
{
    for (int i = 0; i < kAudioBlockBytes; ++i) {
        const std::int64_t n = firstSample + i;
        const std::int64_t second = n / kAudioRate;
        const double freq = (second % 2 == 0) ? 440.0 : 660.0;
        // Phase of the current second restarts at each second boundary.
        const double t = double(n % kAudioRate) / kAudioRate;
        // Short fade at the start and end of each second avoids clicks.
        const double edge = std::fmin(1.0, std::fmin(t, 1.0 - t) * 50.0);
        const double v = 6000.0 * edge * std::sin(2 * std::numbers::pi * freq * t);
        out[i] = LinearToMulaw(std::int16_t(std::lround(v)));
    }
}

}  // namespace tl::samplecard
