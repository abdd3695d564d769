// Helpers shared by the skin tests: packs built in a temporary folder.
#pragma once

#include "player/core/SkinStore.h"
#include "tools/skinpack/SkinPackWriter.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <vector>

namespace tl::test {

// A picture whose every pixel differs from its neighbours, so row order, row
// padding and channel order mistakes all show.
QImage PatternImage(int width, int height);

// A strip of `cells` solid cells of the given colours, `extra` columns of
// magenta after them (a remainder no cell may show).
QImage SolidStrip(const std::vector<QColor>& colours, int cellWidth, int cellHeight, int extra = 0);

// The colour a pixel comes back as after storing at `bitsPerPixel`.
QRgb StoredColour(QRgb c, int bitsPerPixel);

// Writes the pack and returns the description's path.
QString WritePack(const QString& folder, const std::vector<skinpack::PackEntry>& entries);

skinpack::PackEntry Entry(std::uint32_t number, const QImage& image, int bitsPerPixel = 24, bool topDown = false);

}  // namespace tl::test
