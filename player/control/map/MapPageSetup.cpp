/*
 * Works out which local page a map view loads and what its initialize call receives. The analysis
 * setup starts from the player's and changes the page file and policy, so a change to the shared
 * icons or tiles reaches both.
 */
#include "MapPageSetup.h"

#include "common/LangText.h"
#include "player/core/Log.h"

#include <QDir>

namespace tl {

QString MapTileUrlFromSetting(const QString& setting)
{
    const QString text = setting.trimmed();
    if (text.isEmpty())
        return QString::fromLatin1(kDefaultMapTileUrl);
    const QUrl url(text, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    // A host name typed without a scheme fails this test and gives the default.
    if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")) ||
        url.host().isEmpty()) {
        TL_WRITE_LOG("[MapTileUrlFromSetting()] not a tile-server address, using the default: %s",
                     qUtf8Printable(text));
        return QString::fromLatin1(kDefaultMapTileUrl);
    }
    // The trimmed text is returned, not the parsed address, so the {z}, {x} and {y} placeholders
    // reach the page as typed.
    return text;
}

MapPageSetup PlayerMapPageSetup(const QString& programFolder, const QString& tileUrlSetting)
{
    MapPageSetup setup;
    // "/opt/app/" becomes "/opt/app", which keeps the joined paths free of double slashes.
    QString folder = QDir::cleanPath(programFolder);
    setup.pageFile = folder + QStringLiteral("/map/map.html");
    setup.init.iconFolder = folder;
    setup.init.tileUrl = MapTileUrlFromSetting(tileUrlSetting);
    setup.init.tileNotice = GetLangText(u"Message", u"MAPTILESFAILED", QStringLiteral("MAPTILESFAILED"));
    return setup;
}

MapPageSetup AnalysisMapPageSetup(const QString& programFolder, const QString& tileUrlSetting)
{
    MapPageSetup setup = PlayerMapPageSetup(programFolder, tileUrlSetting);
    setup.pageFile = QDir::cleanPath(programFolder) + QStringLiteral("/map/analysis.html");
    setup.policy.drawRouteLine = true;
    setup.policy.readyLogText = QStringLiteral("GoogleMap Initialized");
    return setup;
}

QUrl BuildLocalUrl(const QString& pageFile)
{
    return QUrl::fromLocalFile(pageFile);
}

}  // namespace tl
