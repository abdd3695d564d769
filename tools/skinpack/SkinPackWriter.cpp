/*
 * Encodes each picture as a complete bitmap file, appends it to one in-memory store, and notes in
 * a fixed-size record where it begins. Both outputs are built in full before Save writes either of
 * them. The little-endian helpers Put16 and Put32 produce the header fields, the records and the
 * 16-bit pixels, so the bytes do not depend on the machine's own byte order.
 */
#include "SkinPackWriter.h"

#include "common/FileIo.h"
#include "player/core/SkinStore.h"

namespace tl::skinpack {

namespace {

// Low byte first: 40 is written as 28 00 in hex.
void Put16(QByteArray& out, std::uint16_t v)
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}
void Put32(QByteArray& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

bool Save(const QString& path, const QByteArray& data, QString& error)
{
    // Flushed and checked before it replaces the old pack (a full disk keeps it).
    QString reason;
    if (!WriteFileAtomically(path, data, &reason)) {
        error = QStringLiteral("cannot write %1: %2").arg(path, reason);
        return false;
    }
    return true;
}

}  // namespace

QByteArray EncodeBmp(const QImage& source, int bitsPerPixel, bool topDown)
{
    // RGB32 stores each pixel as one QRgb, which the cast of the scan line below relies on.
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int width = image.width();
    const int height = image.height();
    // Bitmap rows are padded to a multiple of four bytes: 5 pixels at 24 bits take 15 bytes, and
    // (120 + 31) / 32 * 4 gives 16.
    const int stride = ((width * bitsPerPixel + 31) / 32) * 4;
    const std::uint32_t bitsOffset = 14 + 40;
    const std::uint32_t bitsSize = std::uint32_t(stride) * std::uint32_t(height);

    QByteArray out;
    out.reserve(int(bitsOffset + bitsSize));
    out.append("BM", 2);
    Put32(out, bitsOffset + bitsSize);
    Put16(out, 0);
    Put16(out, 0);
    Put32(out, bitsOffset);
    Put32(out, 40);
    Put32(out, std::uint32_t(width));
    // A negative height tells readers that the first stored row is the top one, so it must agree
    // with the row order chosen in the loop below.
    Put32(out, std::uint32_t(topDown ? -height : height));
    Put16(out, 1);
    Put16(out, std::uint16_t(bitsPerPixel));
    Put32(out, 0);  // no compression
    Put32(out, bitsSize);
    Put32(out, 2835);  // 72 dots per inch
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);

    for (int row = 0; row < height; ++row) {
        const int y = topDown ? row : height - 1 - row;
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        QByteArray bytes;
        bytes.reserve(stride);
        for (int x = 0; x < width; ++x) {
            const QRgb c = line[x];
            if (bitsPerPixel == 16) {
                // Keeps the top five bits of each channel: pure red becomes 31 << 10, or 0x7C00,
                // and the highest bit stays 0.
                Put16(bytes, std::uint16_t(((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3)));
            } else {
                bytes.append(char(qBlue(c)));
                bytes.append(char(qGreen(c)));
                bytes.append(char(qRed(c)));
                if (bitsPerPixel == 32)
                    bytes.append(char(0));
            }
        }
        while (bytes.size() < stride)
            bytes.append(char(0));
        out.append(bytes);
    }
    return out;
}

bool WriteSkinPack(const std::vector<PackEntry>& entries, const QString& descriptionPath, QString& error)
{
    QByteArray description;
    QByteArray store;
    Put32(description, std::uint32_t(entries.size()));
    for (const PackEntry& e : entries) {
        // Taken before the append, so it is where this picture's file starts. After a first
        // picture of 8 x 2 pixels at 24 bits, the second starts at 54 + 2 * 24 = 102.
        const std::uint32_t offset = std::uint32_t(store.size());
        store.append(EncodeBmp(e.image, e.bitsPerPixel, e.topDown));
        // Twelve 32-bit values make one 48-byte record, and their order is the file layout.
        // Negative coordinates keep their two's complement bits.
        const std::uint32_t values[12] = {e.number,
                                          0,
                                          std::uint32_t(e.left),
                                          std::uint32_t(e.top),
                                          std::uint32_t(e.right),
                                          std::uint32_t(e.bottom),
                                          e.ownerValue,
                                          0,
                                          offset,
                                          e.visible ? 1u : 0u,
                                          0,
                                          0};
        for (std::uint32_t v : values)
            Put32(description, v);
    }
    // The store is written only after the description was saved; the first failure supplies the
    // error.
    return Save(descriptionPath, description, error) && Save(SkinImagePathFor(descriptionPath), store, error);
}

}  // namespace tl::skinpack
