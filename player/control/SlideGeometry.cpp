/*
 * Converts between values and pixels for two sliders and shades packed colours one channel at a
 * time. The skinned bar truncates its results, while the flat slider rounds to the nearest step or
 * pixel in integer arithmetic.
 */
#include "SlideGeometry.h"

#include <algorithm>
#include <cmath>

namespace tl {

int SlideBarGeometry::PixelOf(int value) const
{
    if (Degenerate())
        return MinX();
    const double share = double(value - minimum) / double(maximum - minimum) * Usable();
    // With margins of 10, a track of 220, a knob of 20 and a range of 0 to 100, value 33 gives
    // 59.4, cut to 59, so pixel 79. ValueAt(79) then gives 32: a round trip can lose a step.
    return int(std::trunc(share)) + leftMargin + knobWidth / 2;
}

int SlideBarGeometry::ValueAt(int x) const
{
    if (Degenerate())
        return minimum;
    // x is not clamped here: a pixel left of MinX() can give a value below the minimum. ClampX()
    // keeps it in range beforehand.
    const double v = double(x - knobWidth / 2 - leftMargin) / Usable() * double(maximum - minimum) + minimum;
    return int(std::trunc(v));
}

int SlideBarGeometry::MaxX() const
{
    // Never below MinX(), since std::clamp needs its bounds in order.
    return std::max(MinX(), trackWidth - rightMargin - knobWidth / 2);
}

int SlideBarGeometry::ClampX(int x) const
{
    return std::clamp(x, MinX(), MaxX());
}

int MacSliderValueAt(int x, int channelLeft, int channelRight, int minimum, int maximum)
{
    const int span = channelRight - channelLeft;
    if (span <= 0 || maximum <= minimum)
        return minimum;
    const long long offset = std::clamp(x - channelLeft, 0, span);
    // 64-bit, so that the products below do not overflow for a wide range. On a channel of 200
    // pixels with values 0 to 10, offset 109 gives 5 and offset 110 gives 6.
    const long long range = static_cast<long long>(maximum) - minimum;
    // Rounded to the nearest step.
    return minimum + int((offset * range * 2 + span) / (2LL * span));
}

int MacSliderPixelOf(int value, int channelLeft, int channelRight, int minimum, int maximum)
{
    const int span = channelRight - channelLeft;
    if (span <= 0 || maximum <= minimum)
        return channelLeft;
    const long long v = std::clamp(value, minimum, maximum) - static_cast<long long>(minimum);
    const long long range = static_cast<long long>(maximum) - minimum;
    return channelLeft + int((v * span * 2 + range) / (2 * range));
}

namespace {
// Takes the lowest three bytes apart and drops the top one. f must stay within 0 to 255, or its
// result would spill into the next channel.
std::uint32_t MapChannels(std::uint32_t c, int (*f)(int))
{
    const int r = f(int(c & 0xFF));
    const int g = f(int((c >> 8) & 0xFF));
    const int b = f(int((c >> 16) & 0xFF));
    return std::uint32_t(r) | (std::uint32_t(g) << 8) | (std::uint32_t(b) << 16);
}
}  // namespace

std::uint32_t LightenColour(std::uint32_t colour)
{
    // 204 becomes 255, while 205 stays 205.
    return MapChannels(colour, [](int v) { return v + 51 <= 255 ? v + 51 : v; });
}

std::uint32_t DarkenColour(std::uint32_t colour)
{
    return MapChannels(colour, [](int v) { return v >= 51 ? v - 51 : v; });
}

std::uint32_t MeanColour(std::uint32_t a, std::uint32_t b)
{
    std::uint32_t out = 0;
    // Each channel is added and halved on its own before it is shifted back, so no carry reaches
    // its neighbour: 255 and 0 give 127.
    for (int shift = 0; shift <= 16; shift += 8)
        out |= ((((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) / 2) << shift;
    return out;
}

}  // namespace tl
