/*
 * Both the file path and the caller-memory path go through the byte-array encoder, which reuses
 * one member buffer, so calls on one object must not overlap.
 */
#include "player/core/JpegImage.h"

#include "common/FileIo.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <cstring>

namespace tl {

bool CJpegImage::SaveBitmapToFile(const QImage& image, const QString& fileName)
{
    if (image.isNull() || fileName.isEmpty())
        return false;
    // Encoded whole first, then written as a complete file or not at all.
    const QByteArray jpeg = EncodeToMemory(image);
    return !jpeg.isEmpty() && WriteFileAtomically(fileName, jpeg);
}

QByteArray CJpegImage::EncodeToMemory(const QImage& image)
{
    if (image.isNull())
        return {};
    // A QBuffer opened WriteOnly doesn't clear its array: without this, a 40 KB JPEG after a 60 KB
    // one would keep 20 KB of old tail.
    m_stream.truncate(0);
    QBuffer buffer(&m_stream);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(kQuality);
    if (!writer.write(image))
        return {};
    buffer.close();
    // Shares the bytes; the next encoding's truncate detaches if the caller still holds them.
    return m_stream;
}

bool CJpegImage::EncodeToMemory(const QImage& image, std::uint8_t* dest, std::size_t capacity, std::size_t& length)
{
    const QByteArray jpeg = EncodeToMemory(image);
    // An exact fit passes: 5000 bytes into capacity 5000.
    if (jpeg.isEmpty() || !dest || std::size_t(jpeg.size()) > capacity)
        return false;
    std::memcpy(dest, jpeg.constData(), std::size_t(jpeg.size()));
    length = std::size_t(jpeg.size());
    return true;
}

}  // namespace tl
