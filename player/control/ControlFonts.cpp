#include "ControlFonts.h"

#include "player/core/SharedFonts.h"

namespace tl {

namespace {
const SharedFonts* g_shared = nullptr;
}  // namespace

void SetControlFonts(const SharedFonts* fonts)
{
    g_shared = fonts;
}

QFont ControlFont(int number)
{
    if (g_shared && g_shared->created())
        return g_shared->font(number);
    // Made once, on first use (the controls paint on the GUI thread).
    static const SharedFonts fonts = [] {
        SharedFonts f;
        f.Create();
        return f;
    }();
    return fonts.font(number);
}

}  // namespace tl
