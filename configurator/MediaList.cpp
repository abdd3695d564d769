/*
 * Turns the mounted volumes into the entries of the save chooser. ListRecorderCards filters the
 * volumes, asks a callback whether a card is a master and has MediaButtonText compose the caption;
 * HasMasterIni is the default callback. Card roots and picked folders both leave with a trailing
 * slash.
 */
#include "MediaList.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace tl {

namespace {

// The entry of a folder whose name matches without regard to case.
QString findEntry(const QString& folder, const QString& name, QDir::Filters filter)
{
    // The exact spelling is tried first: it saves listing the folder and wins when several entries
    // differ only in case.
    const QString exact = QDir(folder).filePath(name);
    if (QFileInfo::exists(exact))
        return exact;
    const QStringList names = QDir(folder).entryList(filter | QDir::Hidden);
    for (const QString& entry : names) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return QDir(folder).filePath(entry);
    }
    return {};
}

QString withSeparator(const QString& path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

}  // namespace

float FlooredGB(qint64 bytes)
{
    if (bytes <= 0)
        return 0.0f;
    // Flooring whole hundredths keeps the figure from overstating the space: 1.999 becomes 199
    // hundredths and shows as 1.99, not 2.00.
    const double hundredths = std::floor(double(bytes) / double(1LL << 30) * 100.0);
    return float(hundredths / 100.0);
}

bool HasMasterIni(const QString& root)
{
    const QString config = findEntry(root, QStringLiteral("config"), QDir::Dirs | QDir::NoDotAndDotDot);
    if (config.isEmpty())
        return false;
    const QString master = findEntry(config, QStringLiteral("master.ini"), QDir::Files);
    // An exact hit in findEntry bypasses the filter, so a folder named master.ini has to be ruled
    // out here.
    return !master.isEmpty() && QFileInfo(master).isFile();
}

QString MediaButtonText(const VolumeInfo& volume, bool master)
{
    // Numbers in the C locale whatever the program's locale.
    const QString text = QString::asprintf("%s  %s (%2.2fGB/%2.2fGB) ", volume.mountPoint.toUtf8().constData(),
                                           volume.label.toUtf8().constData(), double(FlooredGB(volume.bytesFree)),
                                           double(FlooredGB(volume.bytesTotal)));
    return text + QChar(master ? 0x2605 : 0x3164);
}

std::vector<MediaEntry> ListRecorderCards(const std::vector<VolumeInfo>& volumes,
                                          const std::function<bool(const QString& root)>& hasMaster)
{
    std::vector<MediaEntry> cards;
    for (const VolumeInfo& volume : volumes) {
        if (int(cards.size()) >= kMaxListedCards)
            break;
        if (volume.kind != VolumeKind::Removable || !volume.ready)
            continue;
        if (volume.label != QLatin1String("TRKVL"))
            continue;
        const QString root = withSeparator(volume.mountPoint);
        // Calling an empty std::function would throw, so a caller that passes none simply gets no
        // stars.
        cards.push_back({root, MediaButtonText(volume, hasMaster && hasMaster(root))});
    }
    return cards;
}

QString FolderSelection(const QString& picked)
{
    // An empty path must stop here, since withSeparator would turn it into "/", the root of the
    // file system.
    if (picked.isEmpty())
        return {};
    return withSeparator(QDir::cleanPath(picked));
}

}  // namespace tl
