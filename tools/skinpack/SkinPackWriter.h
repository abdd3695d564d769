// Writes a skin pack: the description file (count + 48-byte records) and the
// image store (Windows bitmap files back to back) beside it.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

namespace tl::skinpack {

// A Windows bitmap file of `image` without a colour table: 16 bits (5-5-5),
// 24 or 32 bits per pixel, rows bottom-up or top-down (negative height).
QByteArray EncodeBmp(const QImage& image, int bitsPerPixel, bool topDown);

struct PackEntry {
    std::uint32_t number = 0;
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    std::uint32_t ownerValue = 0;
    bool visible = true;
    QImage image;
    int bitsPerPixel = 24;
    bool topDown = false;
};

// Writes descriptionPath and the image store beside it (".dsc" -> ".chk").
// False with a reason when a file cannot be written.
bool WriteSkinPack(const std::vector<PackEntry>& entries, const QString& descriptionPath, QString& error);

}  // namespace tl::skinpack
