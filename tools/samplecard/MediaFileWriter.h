// Writers of the recorder's recording files: the media data file (segments of
// headers and frame records with their data) and the frame index beside it.
#pragma once

#include "player/core/RecordingFiles.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <vector>

namespace tl::samplecard {

// A file header for a media data file (index = false) or an index file.
MediaFileHeader MakeFileHeader(std::uint32_t time, std::int16_t zoneMinutes,
                               std::uint16_t milliseconds, bool index);
// The 40-byte header that opens a video frame's data of totalSize bytes
// (header included). totalSize must be below 2^20.
VideoFrameHeader MakeVideoFrameHeader(std::uint32_t totalSize, bool keyFrame);

class MediaFileWriter {
public:
    ~MediaFileWriter();

    // Creates the file and writes the first segment's headers.
    bool open(const QString& path, const MediaFileHeader& fileHeader,
              const MediaStreamHeader& streamHeader);
    // Starts another segment with these headers.
    bool beginSegment(const MediaFileHeader& fileHeader, const MediaStreamHeader& streamHeader);
    // Writes a frame record and its data. The magic, data offset and data size
    // of info are set here; the record as written is kept for the index.
    bool writeFrame(MediaFrameInfo info, const void* data, std::uint32_t size);
    bool close();

    const std::vector<MediaFrameInfo>& records() const { return m_records; }
    // File offset of each kept record.
    const std::vector<std::uint64_t>& recordOffsets() const { return m_offsets; }
    std::uint64_t position() const { return m_pos; }
    QString error() const { return m_error; }

private:
    bool put(const void* data, qint64 size);

    QFile m_file;
    std::uint64_t m_pos = 0;
    std::vector<MediaFrameInfo> m_records;
    std::vector<std::uint64_t> m_offsets;
    QString m_error;
};

// Writes a frame index: the header (its magic and "mdx" set here) and the records.
bool WriteIndexFile(const QString& path, MediaFileHeader header,
                    const std::vector<MediaFrameInfo>& records, QString* error = nullptr);

}  // namespace tl::samplecard
