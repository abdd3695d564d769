/*
 * Appends raw header and record structs to a media file and writes the matching index in one go. A
 * file starts in open with a file header and a stream header, writeFrame adds a record followed by
 * its data, and close reports late write errors. m_pos follows the file length, which gives the
 * offsets stored in the records. The records kept by writeFrame are meant to be handed to
 * WriteIndexFile, so index and media file agree.
 */
#include "tools/samplecard/MediaFileWriter.h"

#include <cstring>

namespace tl::samplecard {

MediaFileHeader MakeFileHeader(std::uint32_t time, std::int16_t zoneMinutes,
                               std::uint16_t milliseconds, bool index)
{
    MediaFileHeader h{};
    h.magic = index ? kIndexFileMagic : kMediaFileMagic;
    h.time = time;
    h.zoneMinutes = zoneMinutes;
    h.milliseconds = milliseconds;
    std::memcpy(h.kindLetters, index ? "mdx" : "mdt", 3);
    return h;
}

VideoFrameHeader MakeVideoFrameHeader(std::uint32_t totalSize, bool keyFrame)
{
    VideoFrameHeader h{};
    h.marker = kVideoFrameMarker;
    // The size lies in the upper 20 bits: 4096 bytes give 0x01000000. A size of 2^20 or more would
    // lose its top bits in the shift.
    h.sizeWord = totalSize << 12;
    h.flags = 0x200000u | (keyFrame ? 1u : 0u);
    return h;
}

MediaFileWriter::~MediaFileWriter()
{
    if (m_file.isOpen())
        m_file.close();
}

bool MediaFileWriter::put(const void* data, qint64 size)
{
    // A record without data ends here, so data may be null when size is 0.
    if (size == 0)
        return true;
    if (m_file.write(static_cast<const char*>(data), size) != size) {
        m_error = QStringLiteral("cannot write %1: %2").arg(m_file.fileName(), m_file.errorString());
        return false;
    }
    m_pos += std::uint64_t(size);
    return true;
}

bool MediaFileWriter::open(const QString& path, const MediaFileHeader& fileHeader,
                           const MediaStreamHeader& streamHeader)
{
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_error = QStringLiteral("cannot create %1: %2").arg(path, m_file.errorString());
        return false;
    }
    m_pos = 0;
    m_records.clear();
    m_offsets.clear();
    return beginSegment(fileHeader, streamHeader);
}

bool MediaFileWriter::beginSegment(const MediaFileHeader& fileHeader,
                                   const MediaStreamHeader& streamHeader)
{
    return put(&fileHeader, sizeof fileHeader) && put(&streamHeader, sizeof streamHeader);
}

bool MediaFileWriter::writeFrame(MediaFrameInfo info, const void* data, std::uint32_t size)
{
    const std::uint64_t dataOffset = m_pos + sizeof(MediaFrameInfo);
    // Offsets are 32-bit fields. The check comes before the first write, so a refused frame leaves
    // the file and the kept records unchanged.
    if (dataOffset + size > 0xFFFFFFFFull) {
        m_error = QStringLiteral("media file grows beyond 4 GiB");
        return false;
    }
    info.magic = kFrameInfoMagic;
    info.dataOffset = std::uint32_t(dataOffset);
    info.dataSize = size;
    const std::uint64_t recordOffset = m_pos;
    if (!put(&info, sizeof info) || !put(data, size))
        return false;
    // Kept only after both writes succeed, so the two lists stay equally long and describe whole
    // frames.
    m_records.push_back(info);
    m_offsets.push_back(recordOffset);
    return true;
}

bool MediaFileWriter::close()
{
    if (!m_file.isOpen())
        return true;
    // The result is taken before closing, since a failed write may show only when the buffered
    // bytes go out.
    const bool flushed = m_file.flush();
    m_file.close();
    if (!flushed || m_file.error() != QFileDevice::NoError) {
        m_error = QStringLiteral("cannot write %1: %2").arg(m_file.fileName(), m_file.errorString());
        return false;
    }
    return true;
}

bool WriteIndexFile(const QString& path, MediaFileHeader header,
                    const std::vector<MediaFrameInfo>& records, QString* error)
{
    // header is a copy, so the caller's own header keeps its magic and letters.
    header.magic = kIndexFileMagic;
    std::memcpy(header.kindLetters, "mdx", 3);
    QByteArray bytes;
    bytes.reserve(qsizetype(sizeof header + records.size() * sizeof(MediaFrameInfo)));
    bytes.append(reinterpret_cast<const char*>(&header), sizeof header);
    if (!records.empty())
        bytes.append(reinterpret_cast<const char*>(records.data()),
                     qsizetype(records.size() * sizeof(MediaFrameInfo)));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(bytes) != bytes.size() || !file.flush()) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

}  // namespace tl::samplecard
