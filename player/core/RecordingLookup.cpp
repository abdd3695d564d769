#include "RecordingLookup.h"

#include "common/FileIo.h"
#include "common/Text.h"
#include "player/core/RecordingFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

namespace tl {

QString ReplaceMediaExtension(const QString& path, const QString& ext)
{
    const QString suffix = path.right(4);
    if (suffix.compare(QLatin1String(".mdt"), Qt::CaseInsensitive) == 0
        || suffix.compare(QLatin1String(".mdd"), Qt::CaseInsensitive) == 0
        || suffix.compare(QLatin1String(".mdx"), Qt::CaseInsensitive) == 0)
        return path.left(path.size() - 4) + ext;
    return path + ext;
}

QString ExistingFileNoCase(const QString& path)
{
    const QFileInfo info(path);
    if (info.isFile())
        return path;
    const QString found = FindFileNoCase(info.absolutePath(), info.fileName());
    if (!found.isEmpty() && QFileInfo(found).isFile())
        return found;
    return {};
}

QString GetTimeTextFromFileName(const QString& path)
{
    return QFileInfo(path).completeBaseName().mid(11, 15);
}

namespace {

// Read straight from the descriptor: the header is all that is wanted.
std::optional<MediaFileHeader> ReadFirstHeader(const QString& path)
{
    qint64 size = 0;
    const int fd = OpenRegularFileForReading(path, nullptr, &size);
    if (fd < 0)
        return std::nullopt;
    MediaFileHeader header;
    char* to = reinterpret_cast<char*>(&header);
    std::size_t got = 0;
    while (size > 0 && got < sizeof header) {
        const ssize_t n = ::read(fd, to + got, sizeof header - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += std::size_t(n);
    }
    ::close(fd);
    if (got != sizeof header)
        return std::nullopt;
    return header;
}

}  // namespace

std::optional<std::int64_t> ReadIndexStartMs(const QString& path)
{
    const auto header = ReadFirstHeader(path);
    if (!header)
        return std::nullopt;
    return std::int64_t(header->time) * 1000;
}

std::optional<std::int64_t> ReadIndexZonedStartMs(const QString& path)
{
    const auto header = ReadFirstHeader(path);
    if (!header)
        return std::nullopt;
    return ZonedTimeMs(*header);
}

SYSTEMTIME ReadIndexStartTime(const QString& path)
{
    const auto ms = ReadIndexStartMs(path);
    return ms ? MsToSystemTime(*ms) : SYSTEMTIME{};
}

SYSTEMTIME ReadIndexZonedStartTime(const QString& path)
{
    const auto ms = ReadIndexZonedStartMs(path);
    return ms ? MsToSystemTime(*ms) : SYSTEMTIME{};
}

int DeleteTempIndexes(const QString& folder)
{
    if (folder.isEmpty())
        return 1;
    QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList({QStringLiteral("*.mdx")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries)
        QFile::remove(entry.absoluteFilePath());
    return 1;
}

}  // namespace tl
