/*
 * Builds the player's page description from the program folder and the tile setting, and turns
 * page files into addresses that can be compared with what a browser loaded.
 */
#include "MapPageSpec.h"

#include "common/LangText.h"
#include "player/core/Log.h"

#include <QDir>

namespace tl {

QString MapTileUrlFromSetting(const QString& setting)
{
    const QString text = setting.trimmed();
    if (text.isEmpty())
        return QString::fromLatin1(kDefaultMapTileUrl);
    // Parsing serves only to check the scheme and host; the setting's own text is what gets
    // returned.
    const QUrl url(text, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")) ||
        url.host().isEmpty()) {
        TL_WRITE_LOG("[MapTileUrlFromSetting()] not a tile-server address, using the default: %s",
                     qUtf8Printable(text));
        return QString::fromLatin1(kDefaultMapTileUrl);
    }
    return text;
}

MapPageSpec PlayerMapPageSpec(const QString& programFolder, const QString& tileUrlSetting)
{
    MapPageSpec spec;
    // Cleaning drops a trailing slash, as the icon folder requires.
    QString folder = QDir::cleanPath(programFolder);
    spec.pageFile = folder + QStringLiteral("/map/map.html");
    spec.init.iconFolder = folder;
    spec.init.tileUrl = MapTileUrlFromSetting(tileUrlSetting);
    spec.init.tileNotice = GetLangText(u"Message", u"MAPTILESFAILED", QStringLiteral("MAPTILESFAILED"));
    return spec;
}

QUrl BuildLocalUrl(const QString& pageFile)
{
    // Characters such as # in the path stay part of the file name instead of starting a fragment.
    return QUrl::fromLocalFile(pageFile);
}

bool IsMapPageAddress(const QUrl& address, const QUrl& pageUrl)
{
    // Blank and web pages fail the local-file test; "map.html?x=1#top" still matches "map.html".
    return address.isLocalFile() &&
           address.adjusted(QUrl::RemoveFragment | QUrl::RemoveQuery) ==
               pageUrl.adjusted(QUrl::RemoveFragment | QUrl::RemoveQuery);
}

}  // namespace tl
