// JPEG encoding of pictures at quality 80, to a file or into memory, through
// Qt's JPEG writer. One object serves one thread at a time.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

class QImage;

namespace tl {

class CJpegImage {
public:
    static constexpr int kQuality = 80;

    // Writes the JPEG file (whole or not at all). False when the picture is
    // empty or the file could not be written.
    bool SaveBitmapToFile(const QImage& image, const QString& fileName);

    // Encodes into dest (capacity bytes) and sets length to the JPEG's
    // exact size. False, with length unchanged, when encoding failed or the
    // JPEG does not fit.
    bool EncodeToMemory(const QImage& image, std::uint8_t* dest, std::size_t capacity, std::size_t& length);
    // The same into a byte array of the JPEG's exact size (empty on failure).
    QByteArray EncodeToMemory(const QImage& image);

private:
    QByteArray m_stream;  // kept between encodings to spare allocations
};

}  // namespace tl
