// The texts an exported MP4 picture is stamped with: a pure layout of
// positioned texts from one frame record, and the painter that draws it with
// the privacy mosaic onto a 32-bit picture.
#pragma once

#include "player/core/FrameInfoOverlay.h"

#include <QString>

#include <vector>

class QFont;
class QFontMetrics;
class QImage;
class QRect;

namespace tl {

struct StampText {
    enum class Align { Left, Right, Centre };
    int x = 0;
    int y = 0;  // top of the text
    Align align = Align::Left;
    QString text;
    bool red = false;
    bool operator==(const StampText&) const = default;
};
using StampList = std::vector<StampText>;

// The metrics of the stamp: pictures above 720 lines get the large font.
struct StampMetrics {
    bool largeFont = false;
    int s = 8;  // 12 with the large font
    int t = 0;  // 28 with the large font
};
StampMetrics StampMetricsFor(int height);

// The texts for a width x height picture.
StampList Mp4StampLayout(OverlayItems items, const MediaFrameInfo& record, int width, int height,
                         const FrameInfoContext& context);

// Where a text of the stamp lies when drawn in a font: its advance, placed by
// its alignment, one line high from its top.
QRect StampTextRect(const StampText& text, const QFontMetrics& metrics);

// Mosaic of the record's channel over the whole picture, then the texts
// (white or red, one-pixel black outline) in `font`. The texts are drawn only
// when a QGuiApplication runs (fonts need one); the mosaic always.
void DrawMp4Stamp(QImage& image, const QFont* font, OverlayItems items, const MediaFrameInfo& record,
                  const FrameInfoContext& context);

}  // namespace tl
