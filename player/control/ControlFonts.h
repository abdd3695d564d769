// The fonts the skinned controls draw their texts with, by their number among
// the application's shared fonts (3: 13-pixel bold, 4: 14-pixel, 5: 14-pixel
// bold, 6: 16-pixel, 8: 18-pixel bold, all the display face; 14: 14-pixel and
// 16: 16-pixel status face). Sizes are cell heights.
#pragma once

#include <QFont>

namespace tl {

class SharedFonts;

// An empty font for a number outside 1 to 27.
QFont ControlFont(int number);

// Makes the controls draw with the application's shared fonts (which must
// outlive every control); null goes back to the controls' own set.
void SetControlFonts(const SharedFonts* fonts);

}  // namespace tl
