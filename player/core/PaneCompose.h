// One composition of a video pane: the privacy mosaic applied to the picture
// in place, the picture scaled into the pane by the display mode or the zoom,
// the information texts and the 1-pixel black frame. A pure function of its
// job, run by the pane's render thread (or a benchmark).
#pragma once

#include "player/core/PaneLayout.h"

#include <QFont>
#include <QImage>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace tl {

// Scales 24-bit BGR pictures into 32-bit pane pictures with linear
// interpolation (fixed point: rows blended down, then resampled across). Keeps its
// tables between pictures of the same sizes; owned by one thread.
class PaneScaler {
public:
    // Scales the whole picture into `target` of `into` (RGB32); false when
    // the target does not lie inside `into` or there is no picture.
    bool Scale(const std::uint8_t* bgr, int width, int height, QImage& into, const QRect& target, bool smooth);

private:
    QRect m_geometry;
    QSize m_targetSize;
    std::vector<int> m_xFirst, m_xWeight, m_yFirst, m_yWeight;
    std::vector<std::uint8_t> m_row;
};

struct PaneComposeJob {
    std::uint8_t* picture = nullptr;  // width x height x 3 bytes of BGR, mosaicked in place
    int pictureWidth = 0;
    int pictureHeight = 0;
    int displayMode = kDisplayOwnAspect;
    PaneZoom zoom;
    bool imageSoften = false;
    // The privacy masks of the pane's channel (32 rows each) and whether
    // each applies.
    bool applyMask = false;
    std::array<std::uint32_t, 32> mask{};
    bool applyBackupMask = false;
    std::array<std::uint32_t, 32> backupMask{};
    PaneOverlayInput overlay;  // width, height and drawnSize are set by the composition
    PaneTexts texts;
    QFont titleFont;
    QFont textFont;
};

// Composes the pane into `back` (RGB32, the client size). Returns the size
// the picture was drawn at (the fit rectangle in display modes 0 and 1, the
// client in mode 2, the zoom rectangle while zoomed).
QSize ComposePane(QImage& back, PaneComposeJob& job, PaneScaler& scaler);

// The G-sensor value columns' right edges for a text font: 60 and 104 as
// laid out, or further right when the font's "X : " and "-0.000" need it.
std::pair<int, int> GValueColumns(const QFont& font);

// The colour of the pane's texts.
inline const QColor kPaneTextColour{105, 210, 255};

// The idle picture: black, the skin picture centred at its own size, the
// black frame.
void DrawIdlePicture(QPainter& painter, const QSize& client, const QImage& skinPicture);

}  // namespace tl
