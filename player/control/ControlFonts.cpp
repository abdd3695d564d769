#include "ControlFonts.h"

#include "player/core/SharedFonts.h"

namespace tl {

QFont ControlFont(int number)
{
    // Made once, on first use (the controls paint on the GUI thread).
    static const SharedFonts fonts = [] {
        SharedFonts f;
        f.Create();
        return f;
    }();
    return fonts.font(number);
}

}  // namespace tl
