// Which page a map view shows and how: the page file stored with the program,
// the arguments of its initialize call and its policy. The player's map
// window and the analysis map each make their own.
#pragma once

#include "MapBrowser.h"
#include "MapPageHost.h"

#include <QString>
#include <QUrl>

namespace tl {

// OpenStreetMap's standard tiles.
inline constexpr char kDefaultMapTileUrl[] = "https://tile.openstreetmap.org/{z}/{x}/{y}.png";

struct MapPageSetup {
    QString pageFile;  // full path of the HTML page
    MapPageInit init;
    MapPagePolicy policy;
};

// The tile-server address to use for a setting: an http or https address with
// a host; anything else (empty included) gives the default.
QString MapTileUrlFromSetting(const QString& setting);

// The player's map page: "map/map.html" in the program folder, the program
// folder as the icon folder, the tile address from the setting and the
// language's notice for tiles that cannot be loaded.
MapPageSetup PlayerMapPageSetup(const QString& programFolder, const QString& tileUrlSetting);

// The analysis map's page: "map/analysis.html" beside the player's, with
// the same icons and tiles; it draws the route as a line and logs when it is
// ready.
MapPageSetup AnalysisMapPageSetup(const QString& programFolder, const QString& tileUrlSetting);

// The address the view navigates to for a page file.
QUrl BuildLocalUrl(const QString& pageFile);

}  // namespace tl
