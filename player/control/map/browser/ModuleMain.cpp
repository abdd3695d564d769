// Tracklens-map.so: the browser module the map views load when the first of
// them is shown.
#include "WebMapBrowser.h"

extern "C" __attribute__((visibility("default"))) tl::MapBrowser* tl_make_map_browser(
    QWidget* parent, const QUrl& pageAddress, const QString& userAgentSuffix,
    const tl::MapBrowser::Callbacks* callbacks)
{
    if (!callbacks)
        return nullptr;
    return tl::MakeWebMapBrowser(parent, pageAddress, userAgentSuffix, *callbacks).release();
}

// The module's type must match what the loader expects.
static_assert(std::is_same_v<decltype(&tl_make_map_browser), tl::MakeMapBrowserFunction>);
