/*
 * Generates test images, wraps them as pack entries and writes those to a skin pack on disk.
 * StoredColour predicts what a pixel becomes at a given depth, so a test can compare without loss
 * tolerance.
 */
#include "SkinTestSupport.h"

#include <gtest/gtest.h>

namespace tl::test {

QImage PatternImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 37 + y * 11) & 0xFF, (x * 5 + y * 71) & 0xFF, (x * 13 ^ y * 29) & 0xFF));
    return image;
}

QImage SolidStrip(const std::vector<QColor>& colours, int cellWidth, int cellHeight, int extra)
{
    QImage image(int(colours.size()) * cellWidth + extra, cellHeight, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    for (std::size_t k = 0; k < colours.size(); ++k)
        for (int y = 0; y < cellHeight; ++y)
            for (int x = 0; x < cellWidth; ++x)
                image.setPixel(int(k) * cellWidth + x, y, colours[k].rgb());
    return image;
}

QRgb StoredColour(QRgb c, int bitsPerPixel)
{
    if (bitsPerPixel != 16)
        return c | 0xFF000000u;
    // Keeps the top five bits and refills the low three from the highest of them: 200 becomes 25,
    // then 200 | 6 = 206, while 0 and 255 stay exact.
    auto five = [](int v) {
        const int q = v >> 3;
        return (q << 3) | (q >> 2);
    };
    return qRgb(five(qRed(c)), five(qGreen(c)), five(qBlue(c)));
}

QString WritePack(const QString& folder, const std::vector<skinpack::PackEntry>& entries)
{
    const QString path = folder + QStringLiteral("/Tracklens.dsc");
    QString error;
    // A failed write marks the test failed but does not stop it; the path is returned either way.
    EXPECT_TRUE(skinpack::WriteSkinPack(entries, path, error)) << qPrintable(error);
    return path;
}

skinpack::PackEntry Entry(std::uint32_t number, const QImage& image, int bitsPerPixel, bool topDown)
{
    skinpack::PackEntry e;
    e.number = number;
    e.image = image;
    e.right = image.width();
    e.bottom = image.height();
    e.bitsPerPixel = bitsPerPixel;
    e.topDown = topDown;
    return e;
}

}  // namespace tl::test
