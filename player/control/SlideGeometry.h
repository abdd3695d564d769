// Where values sit on the two sliders, as plain functions.
#pragma once

#include <cstdint>

namespace tl {

// The skinned slide bar: the knob's centre runs from left margin + knob / 2
// over `usable` pixels. A range of one value, or a track with no room left
// for the knob to move, puts every value at the start and every pixel at the
// minimum (instead of dividing by zero).
struct SlideBarGeometry {
    int minimum = 0;
    int maximum = 0;
    int leftMargin = 0;
    int rightMargin = 0;
    int trackWidth = 0;
    int knobWidth = 0;

    int Usable() const { return trackWidth - rightMargin - leftMargin - knobWidth; }
    bool Degenerate() const { return Usable() <= 0 || maximum == minimum; }
    // The knob centre's pixel for a value.
    int PixelOf(int value) const;
    // The value at a knob-centre pixel.
    int ValueAt(int x) const;
    // The range the knob's centre may take.
    int MinX() const { return leftMargin + knobWidth / 2; }
    int MaxX() const;
    int ClampX(int x) const;
};

// The flat slider: a click at x on a channel from channelLeft to channelRight
// gives the value whose thumb centre lies nearest, within the range.
int MacSliderValueAt(int x, int channelLeft, int channelRight, int minimum, int maximum);
// The thumb centre's pixel of a value on that channel.
int MacSliderPixelOf(int value, int channelLeft, int channelRight, int minimum, int maximum);

// Shades of a COLORREF: each channel 51 lighter (unchanged when it would pass
// 255) or 51 darker (unchanged below 51).
std::uint32_t LightenColour(std::uint32_t colour);
std::uint32_t DarkenColour(std::uint32_t colour);
// Each channel the integer mean of the two.
std::uint32_t MeanColour(std::uint32_t a, std::uint32_t b);

}  // namespace tl
