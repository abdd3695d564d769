#include "MediaWalker.h"

#include <QFile>

#include <cstring>

namespace tl {

WalkResult WalkMediaFile(const QString& path, const WalkOptions& options)
{
    WalkResult result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("cannot open %1").arg(path);
        return result;
    }
    const qint64 size = file.size();
    if (file.read(reinterpret_cast<char*>(&result.fileHeader), sizeof(MediaFileHeader)) != qint64(sizeof(MediaFileHeader))
        || file.read(reinterpret_cast<char*>(&result.streamHeader), sizeof(MediaStreamHeader))
               != qint64(sizeof(MediaStreamHeader))) {
        result.error = QStringLiteral("short headers");
        return result;
    }
    if (result.fileHeader.magic != kMediaFileMagic || result.streamHeader.magic != kStreamHeaderMagic) {
        result.error = QStringLiteral("bad header magic");
        return result;
    }
    result.usable = true;
    result.segments = 1;
    qint64 pos = sizeof(MediaFileHeader) + sizeof(MediaStreamHeader);
    while (result.records.size() < options.maxRecords) {
        if (pos >= size)
            return result;
        MediaFrameInfo info;
        if (!file.seek(pos) || file.read(reinterpret_cast<char*>(&info), sizeof info) != qint64(sizeof info)) {
            result.damagedTail = true;
            return result;
        }
        if (info.magic == kFrameInfoMagic) {
            result.records.push_back({info, std::uint64_t(pos), result.segments - 1});
            pos += qint64(sizeof info) + qint64(info.dataSize);
            if (pos > size)
                result.damagedTail = true;
            continue;
        }
        MediaFileHeader fh;
        MediaStreamHeader sh;
        if (!options.followSegments || !file.seek(pos)
            || file.read(reinterpret_cast<char*>(&fh), sizeof fh) != qint64(sizeof fh)
            || file.read(reinterpret_cast<char*>(&sh), sizeof sh) != qint64(sizeof sh)
            || fh.magic != kMediaFileMagic || sh.magic != kStreamHeaderMagic) {
            result.damagedTail = true;
            return result;
        }
        ++result.segments;
        pos += qint64(sizeof fh + sizeof sh);
    }
    return result;
}

}  // namespace tl
