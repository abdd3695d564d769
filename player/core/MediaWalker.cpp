#include "player/core/MediaWalker.h"

#include "common/FileIo.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <memory>

namespace tl {
namespace {

// Forward reader over a file with a large buffer; reads at any offset, and
// refills only when the wanted bytes are not buffered.
class ChunkReader {
public:
    static constexpr qint64 kChunk = 4 * 1024 * 1024;

    // The buffer is never larger than the file: no read reaches past its end.
    ChunkReader(QFile& file, qint64 size, qint64 chunk)
        : m_file(file), m_size(size), m_chunk(std::clamp<qint64>(size, 1, chunk)),
          m_buf(new char[std::size_t(m_chunk)])
    {
    }

    // Copies up to n bytes at offset into out; returns how many were read.
    qint64 read(qint64 offset, void* out, qint64 n)
    {
        if (offset < 0 || offset >= m_size || n <= 0)
            return 0;
        n = std::min({n, m_size - offset, m_chunk});
        if (offset < m_bufStart || offset + n > m_bufStart + m_len) {
            if (!fill(offset))
                return 0;
        }
        const qint64 avail = std::min<qint64>(n, m_bufStart + m_len - offset);
        if (avail <= 0)
            return 0;
        std::memcpy(out, m_buf.get() + (offset - m_bufStart), std::size_t(avail));
        return avail;
    }

private:
    bool fill(qint64 offset)
    {
        const qint64 want = std::min(m_chunk, m_size - offset);
        m_bufStart = offset;
        m_len = 0;
        if (!m_file.seek(offset))
            return false;
        while (m_len < want) {
            const qint64 r = m_file.read(m_buf.get() + m_len, want - m_len);
            if (r <= 0)
                break;
            m_len += r;
        }
        return m_len > 0;
    }

    QFile& m_file;
    qint64 m_size;
    qint64 m_chunk;
    std::unique_ptr<char[]> m_buf;  // m_chunk bytes
    qint64 m_bufStart = 0;
    qint64 m_len = 0;
};

template <typename T>
bool ReadWhole(ChunkReader& reader, qint64 offset, T& out)
{
    return reader.read(offset, &out, qint64(sizeof(T))) == qint64(sizeof(T));
}

}  // namespace

WalkResult WalkMediaFile(const QString& path, const WalkOptions& options)
{
    WalkResult result;
    QFile file;
    QString reason;
    if (!OpenRegularFile(file, path, &reason, true)) {
        result.error = QStringLiteral("cannot open %1: %2").arg(path, reason);
        return result;
    }
    const qint64 fileSize = file.size();
    constexpr qint64 kHeaders = qint64(sizeof(MediaFileHeader) + sizeof(MediaStreamHeader));
    constexpr qint64 kRecord = qint64(sizeof(MediaFrameInfo));
    // The headers alone need no large buffer.
    ChunkReader reader(file, fileSize, options.maxRecords == 0 ? kHeaders : ChunkReader::kChunk);

    if (!ReadWhole(reader, 0, result.fileHeader)
        || !ReadWhole(reader, qint64(sizeof(MediaFileHeader)), result.streamHeader)) {
        result.error = QStringLiteral("file too short for its headers (%1 bytes)").arg(fileSize);
        result.damagedTail = fileSize > 0;
        return result;
    }
    if (result.fileHeader.magic != kMediaFileMagic)
        result.error = QStringLiteral("no media file header magic");
    else if (result.streamHeader.magic != kStreamHeaderMagic)
        result.error = QStringLiteral("no stream header magic");
    else
        result.usable = true;

    result.segments = 1;
    // Room for the records of a file of small frames, within the cap.
    result.records.reserve(std::min<std::size_t>(options.maxRecords,
                                                 std::size_t(fileSize / (kRecord + 256))));
    qint64 pos = kHeaders;
    while (true) {
        if (result.records.size() >= options.maxRecords) {
            result.recordLimitReached = true;
            break;
        }
        MediaFrameInfo info;
        if (!ReadWhole(reader, pos, info)) {
            // Fewer than 117 bytes left: the end, damaged when anything is left.
            result.damagedTail = pos < fileSize;
            break;
        }
        if (info.magic == kFrameInfoMagic) {
            result.records.push_back(WalkedRecord{info, std::uint64_t(pos), result.segments - 1});
            const qint64 next = pos + kRecord + qint64(info.dataSize);
            if (next > fileSize) {
                // The data was cut: the record itself is whole and taken.
                result.damagedTail = true;
                break;
            }
            pos = next;
            continue;
        }
        // Not a record: a new segment when both headers follow whole.
        MediaFileHeader fh;
        MediaStreamHeader sh;
        const bool headers = ReadWhole(reader, pos, fh)
                             && ReadWhole(reader, pos + qint64(sizeof(MediaFileHeader)), sh)
                             && fh.magic == kMediaFileMagic && sh.magic == kStreamHeaderMagic;
        if (!headers) {
            result.damagedTail = true;
            break;
        }
        if (!options.followSegments)
            break;
        ++result.segments;
        pos += kHeaders;
    }
    return result;
}

WalkResult ReadMediaFileHeaders(const QString& path)
{
    WalkOptions options;
    options.followSegments = false;
    options.maxRecords = 0;
    WalkResult result = WalkMediaFile(path, options);
    result.recordLimitReached = false;
    return result;
}

}  // namespace tl
