// The fonts the skinned controls draw their texts with, by their number among
// the application's shared fonts. The one place to switch to the shared font
// set once it exists.
#pragma once

#include <QFont>

namespace tl {

// 3: 13-pixel bold, 4 and 14: 14-pixel normal, 5: 14-pixel bold, 6: 16-pixel normal (the list face),
// 8: 18-pixel bold, 16: 16-pixel normal (the status face).
QFont ControlFont(int number);

}  // namespace tl
