/*
 * Composes a complete pane image in a fixed order: masks, picture, overlay texts, black border.
 * The masks are written into the source picture before it is scaled, so they follow it through
 * zoom and display modes. PaneScaler writes straight into the image's pixels with integer blending
 * and keeps its sampling tables between calls; QPainter draws the zoomed picture and steps in
 * where the scaler refuses. The size at which the picture was drawn is passed to the overlay
 * layout and returned.
 */
#include "player/core/PaneCompose.h"

#include "player/core/DrawHelpers.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <tuple>

namespace tl {

namespace {

// Source position of each target pixel along one side: the first source
// pixel and the weight (0..256) of the next, pixel centres aligned.
void samplePositions(int source, int target, std::vector<int>& first, std::vector<int>& weight)
{
    first.resize(std::size_t(target));
    weight.resize(std::size_t(target));
    const double step = double(source) / target;
    for (int i = 0; i < target; ++i) {
        // Enlarging 2 pixels to 4 gives a step of 0.5 and positions -0.25, 0.25, 0.75 and 1.25.
        // The first is raised to 0, the middle two give pixel 0 with weights 64 and 192, and the
        // last is held at pixel 1.
        double f = (i + 0.5) * step - 0.5;
        if (f < 0)
            f = 0;
        int s0 = int(f);
        int w = int((f - s0) * 256.0 + 0.5);
        // The last source pixel has no neighbour, so its weight is zero; Scale relies on this to
        // stay inside the picture.
        if (s0 >= source - 1) {
            s0 = source - 1;
            w = 0;
        }
        first[std::size_t(i)] = s0;
        weight[std::size_t(i)] = w;
    }
}

}  // namespace

bool PaneScaler::Scale(const std::uint8_t* bgr, int width, int height, QImage& into, const QRect& target, bool)
{
    // The target must lie wholly inside the image, as the loops below do no clipping. False means
    // nothing was drawn and the caller has to draw by other means.
    const QRect r = target.intersected(into.rect());
    if (!bgr || width <= 0 || height <= 0 || r != target || r.isEmpty() || into.format() != QImage::Format_RGB32)
        return false;
    const int tw = r.width();
    const int th = r.height();
    // The tables depend on the two sizes, not on the target's position, so frames of unchanged
    // size reuse them.
    if (m_geometry != QRect(0, 0, width, height) || m_targetSize != r.size()) {
        samplePositions(width, tw, m_xFirst, m_xWeight);
        samplePositions(height, th, m_yFirst, m_yWeight);
        m_geometry = QRect(0, 0, width, height);
        m_targetSize = r.size();
    }
    // Each target row: the two source rows blended down (contiguous, so the
    // compiler vectorises it), then that row resampled across.
    m_row.resize(std::size_t(width) * 3 + 3);
    // Source rows are packed at 3 bytes a pixel without padding, while the image's own rows may be
    // padded and use bytesPerLine.
    const std::size_t sourceStride = std::size_t(width) * 3;
    const std::size_t stride = std::size_t(into.bytesPerLine());
    std::uint8_t* base = into.bits() + std::size_t(r.y()) * stride + std::size_t(r.x()) * 4;
    const int last = width - 1;
    for (int y = 0; y < th; ++y) {
        const int s0 = m_yFirst[std::size_t(y)];
        const unsigned wy = unsigned(m_yWeight[std::size_t(y)]);
        const std::uint8_t* a = bgr + std::size_t(s0) * sourceStride;
        // With weight zero the source row is used directly, which saves the blend and avoids
        // reading below the last row.
        const std::uint8_t* row = a;
        if (wy != 0) {
            const std::uint8_t* b = a + sourceStride;  // s0 < height - 1 whenever wy != 0
            std::uint8_t* m = m_row.data();
            // Adding 128, half of 256, rounds to nearest: 10 and 20 with weight 64 give (1920 +
            // 1280 + 128) >> 8 = 13.
            for (std::size_t i = 0; i < sourceStride; ++i)
                m[i] = std::uint8_t((a[i] * (256 - wy) + b[i] * wy + 128) >> 8);
            row = m;
        }
        auto* out = reinterpret_cast<std::uint32_t*>(base + std::size_t(y) * stride);
        for (int x = 0; x < tw; ++x) {
            const int x0 = m_xFirst[std::size_t(x)];
            const unsigned w = unsigned(m_xWeight[std::size_t(x)]);
            const std::uint8_t* p = row + x0 * 3;
            // In the last column the pixel is blended with itself, as reading one further would
            // leave the row.
            const std::uint8_t* q = row + (x0 < last ? x0 + 1 : x0) * 3;
            const unsigned blue = (p[0] * (256 - w) + q[0] * w + 128) >> 8;
            const unsigned green = (p[1] * (256 - w) + q[1] * w + 128) >> 8;
            const unsigned red = (p[2] * (256 - w) + q[2] * w + 128) >> 8;
            out[x] = 0xFF000000u | (red << 16) | (green << 8) | blue;
        }
    }
    return true;
}

namespace {

void drawStretched(QPainter& painter, const PaneComposeJob& job, const QRect& target)
{
    // Wraps the buffer without copying it. The row length is given because QImage otherwise
    // expects rows aligned to 4 bytes: a width of 5 has 15 bytes here, not 16.
    const QImage picture(job.picture, job.pictureWidth, job.pictureHeight, job.pictureWidth * 3,
                         QImage::Format_BGR888);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, job.imageSoften);
    painter.drawImage(target, picture);
}

}  // namespace

// Alters the job as well as the image: the masks change its picture buffer and the overlay's
// measurements are filled in. Without a picture, or with an empty image, the returned size is
// invalid.
QSize ComposePane(QImage& back, PaneComposeJob& job, PaneScaler& scaler)
{
    const int W = back.width();
    const int H = back.height();
    if (W <= 0 || H <= 0)
        return {};
    const bool hasPicture = job.picture && job.pictureWidth > 0 && job.pictureHeight > 0;
    if (hasPicture) {
        if (job.applyMask)
            ApplyMosaicToBuffer(job.picture, job.pictureWidth, job.pictureHeight, job.mask.data());
        if (job.applyBackupMask)
            ApplyMosaicToBuffer(job.picture, job.pictureWidth, job.pictureHeight, job.backupMask.data());
    }

    QSize drawn;
    // Zoom takes precedence over the display mode. Its rectangle may reach beyond the pane, where
    // QPainter clips and the scaler would refuse.
    const bool zoomed = job.zoom.factor() > 1;
    if (!hasPicture) {
        back.fill(Qt::black);
    } else if (zoomed) {
        back.fill(Qt::black);
        QPainter painter(&back);
        drawStretched(painter, job, job.zoom.rect());
        drawn = job.zoom.rect().size();
    } else if (job.displayMode == kDisplayFit) {
        // This mode stretches the picture over the whole image, whatever its proportions, so no
        // black fill is needed first.
        drawn = back.size();
        if (!scaler.Scale(job.picture, job.pictureWidth, job.pictureHeight, back, back.rect(), job.imageSoften)) {
            QPainter painter(&back);
            drawStretched(painter, job, back.rect());
        }
    } else {
        back.fill(Qt::black);
        // The picture may leave bars uncovered, hence the fill before it; an empty rectangle
        // leaves the pane black.
        const QRect fit = GetFitRect(job.displayMode, job.pictureWidth, job.pictureHeight, W, H);
        drawn = fit.size();
        if (!fit.isEmpty() &&
            !scaler.Scale(job.picture, job.pictureWidth, job.pictureHeight, back, fit, job.imageSoften)) {
            QPainter painter(&back);
            drawStretched(painter, job, fit);
        }
    }

    // Opened after the picture is done, because an image takes one active painter at a time and
    // the scaler writes to the pixels directly.
    QPainter painter(&back);
    if (hasPicture) {
        job.overlay.width = W;
        job.overlay.height = H;
        job.overlay.drawnSize = drawn;
        job.overlay.zoomFactor = job.zoom.factor();
        std::tie(job.overlay.valueColumn, job.overlay.secondValueColumn) = GValueColumns(job.textFont);
        const DrawList texts = PaneOverlayLayout(job.overlay, job.texts);
        for (const PositionedText& t : texts) {
            const QFont& font = t.font == PositionedText::Font::Title ? job.titleFont : job.textFont;
            DrawOutlinedText(painter, t.y, t.x, t.align, font, kPaneTextColour, t.text);
        }
    }
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    // Qt's outline extends one pixel past the given width and height, so W - 1 and H - 1 put it on
    // the outermost pixels. Drawn last, it lies over picture and texts.
    painter.drawRect(0, 0, W - 1, H - 1);
    return drawn;
}

std::pair<int, int> GValueColumns(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int value = metrics.horizontalAdvance(QStringLiteral("-0.000"));
    // Columns widen with the font but keep a minimum. If the label takes 20 pixels, a value 36 and
    // a space 4, the first is 5 + 20 + 36 = 61 and the second max(104, 61 + 4 + 36) = 104.
    const int first = std::max(60, 5 + metrics.horizontalAdvance(QStringLiteral("X : ")) + value);
    const int second = std::max(104, first + metrics.horizontalAdvance(QLatin1Char(' ')) + value);
    return {first, second};
}

void DrawIdlePicture(QPainter& painter, const QSize& client, const QImage& skinPicture)
{
    painter.fillRect(QRect(QPoint(0, 0), client), Qt::black);
    // The picture is centred at its own size; one larger than the client area gets a negative
    // offset, such as -40 for 400 pixels in 320, and shows its middle.
    if (!skinPicture.isNull())
        painter.drawImage((client.width() - skinPicture.width()) / 2, (client.height() - skinPicture.height()) / 2,
                          skinPicture);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(0, 0, client.width() - 1, client.height() - 1);
}

}  // namespace tl
