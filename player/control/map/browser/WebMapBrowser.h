// The map views' browser on Qt WebEngine: a QWebEngineView with its own
// off-the-record profile, a page that may not leave the map page, and a web
// channel that offers the page the one host call (the browser module's).
#pragma once

#include "player/control/map/MapBrowser.h"

#include <memory>

namespace tl {

std::unique_ptr<MapBrowser> MakeWebMapBrowser(QWidget* parent, const QUrl& pageAddress,
                                              const QString& userAgentSuffix, MapBrowser::Callbacks callbacks);

}  // namespace tl
