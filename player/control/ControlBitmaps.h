// The controls' own pictures by their resource number, drawn here once and
// kept: the slide bar's track (132), knob (133) and mark (134), the drop
// button's backgrounds (174 hot, 175 normal), the info bar's signal lamps
// (181 brake, 182 left, 183 reverse, 184 right) and alarm boxes (185), and
// the grid editors' checkered overlay (188).
// Magenta (0xFF00FF) is the transparent colour of pictures copied with it.
#pragma once

#include <QImage>

namespace tl {

inline constexpr QRgb kTransparentKey = 0xFFFF00FF;

// The picture, or a null image for an unknown number.
const QImage& ControlBitmap(int number);

// The picture with its magenta pixels made transparent (ARGB), kept too.
const QImage& KeyedControlBitmap(int number);

// A copy of `image` whose magenta pixels are transparent.
QImage KeyOutMagenta(const QImage& image);

}  // namespace tl
