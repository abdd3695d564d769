#include "RebuiltIndexCache.h"

#include "common/FileIo.h"
#include "common/Folders.h"
#include "player/core/IndexFileReader.h"
#include "player/core/MediaWalker.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstring>

namespace tl {

RebuiltIndexCache::RebuiltIndexCache(QString folder, std::size_t maxRecords)
    : m_folder(std::move(folder)), m_maxRecords(maxRecords)
{
}

QString RebuiltIndexCache::Name(const QString& mediaPath)
{
    // The title alone is not enough: recordings of the same name in other
    // folders (another card, a backup set) must not share a rebuilt index.
    const QString absolute = QFileInfo(mediaPath).absoluteFilePath();
    const QByteArray tag = QCryptographicHash::hash(QFile::encodeName(absolute), QCryptographicHash::Sha1).toHex().left(12);
    return QFileInfo(mediaPath).completeBaseName() + u'-' + QString::fromLatin1(tag) + QStringLiteral(".mdx");
}

bool RebuiltIndexCache::Reusable(const QString& indexPath, const QString& mediaPath, QByteArray& bytes) const
{
    // A plain file of ours, not older than the media file, whose header
    // carries the media file's start time.
    const QFileInfo existing(indexPath);
    if (!existing.isFile() || existing.isSymLink() || existing.lastModified() < QFileInfo(mediaPath).lastModified()
        || existing.size() > IndexFileReader::kMaxFileSize)
        return false;
    QFile indexFile(indexPath);
    QFile mediaFile(mediaPath);
    MediaFileHeader mediaHeader{};
    if (!indexFile.open(QIODevice::ReadOnly) || !OpenRegularFile(mediaFile, mediaPath)
        || mediaFile.read(reinterpret_cast<char*>(&mediaHeader), sizeof mediaHeader) != qint64(sizeof mediaHeader))
        return false;
    bytes = indexFile.read(IndexFileReader::kMaxFileSize);
    if (bytes.size() < IndexFileReader::kHeaderSize)
        return false;
    MediaFileHeader indexHeader{};
    std::memcpy(&indexHeader, bytes.constData(), sizeof indexHeader);
    return indexHeader.time == mediaHeader.time && indexHeader.zoneMinutes == mediaHeader.zoneMinutes
        && indexHeader.milliseconds == mediaHeader.milliseconds;
}

RebuiltIndexCache::Entry RebuiltIndexCache::Obtain(const QString& media, const LogFn& log) const
{
    Entry entry;
    auto note = [&](const QString& text) {
        if (log)
            log(text);
    };
    const QString destination = m_folder.isEmpty() ? QString() : QDir(m_folder).filePath(Name(media));
    if (!destination.isEmpty() && Reusable(destination, media, entry.bytes)) {
        entry.path = destination;
        return entry;
    }
    entry.bytes.clear();

    if (QFileInfo(media).size() <= 0) {
        entry.error = QStringLiteral("%1 holds no data").arg(media);
        return entry;
    }
    WalkOptions options;
    options.followSegments = true;
    options.maxRecords = m_maxRecords;
    const WalkResult walk = WalkMediaFile(media, options);
    // The first headers are copied without testing their magics; only a file
    // that yields no records at all gives no index.
    if (!walk.usable && walk.records.empty()) {
        entry.error = walk.error.isEmpty() ? QStringLiteral("%1 holds no frame record").arg(media) : walk.error;
        return entry;
    }
    MediaFileHeader header = walk.fileHeader;
    header.magic = kIndexFileMagic;
    std::memcpy(header.kindLetters, "mdx", 3);
    QByteArray bytes;
    bytes.reserve(qsizetype(IndexFileReader::kHeaderSize + IndexFileReader::kRecordSize * qint64(walk.records.size())));
    bytes.append(reinterpret_cast<const char*>(&header), sizeof header);
    for (const WalkedRecord& record : walk.records)
        bytes.append(reinterpret_cast<const char*>(&record.info), sizeof record.info);
    entry.bytes = std::move(bytes);

    // An index cut at the record limit is not the recording's index: used
    // for this load, never kept as if it were complete.
    if (walk.recordLimitReached) {
        entry.complete = false;
        entry.error = QStringLiteral("rebuilt index of %1 stopped at %2 records; not kept").arg(media).arg(m_maxRecords);
        note(entry.error);
        return entry;
    }
    if (destination.isEmpty()) {
        entry.error = QStringLiteral("rebuilt index of %1 not kept: no private temporary folder").arg(media);
        note(entry.error);
        return entry;
    }

    // Written beside its final name and renamed into place, so that no
    // reader ever sees half an index. A rebuilt index is a cache: no sync.
    QDir().mkpath(m_folder);
    QTemporaryFile out(destination + QStringLiteral(".XXXXXX"));
    if (!out.open() || out.write(entry.bytes) != entry.bytes.size() || !out.flush()) {
        entry.error = QStringLiteral("rebuilt index of %1 not kept: %2").arg(media, out.errorString());
        note(entry.error);
        return entry;
    }
    QFile::remove(destination);
    if (!out.rename(destination)) {
        entry.error = QStringLiteral("rebuilt index of %1 not kept: %2").arg(media, out.errorString());
        note(entry.error);
        return entry;
    }
    out.setAutoRemove(false);
    entry.path = destination;
    return entry;
}

bool RebuiltIndexCache::Clean(const QString& folder, QString* error)
{
    if (folder.isEmpty()) {
        if (error)
            *error = QStringLiteral("no private temporary folder: rebuilt indexes not cleaned");
        return false;
    }
    const QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList({QStringLiteral("*.mdx")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries)
        QFile::remove(entry.absoluteFilePath());
    return true;
}

bool RebuiltIndexCache::CleanAtStart(QString* error)
{
    return Clean(StandardFolder(Folder::Temp), error);
}

}  // namespace tl
