#include "player/core/PaneCompose.h"

#include "player/core/DrawHelpers.h"

#include <QFontMetrics>
#include <QPainter>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace tl {

PaneScaler::~PaneScaler()
{
    sws_freeContext(m_context);
}

bool PaneScaler::Scale(const std::uint8_t* bgr, int width, int height, QImage& into, const QRect& target, bool smooth)
{
    const QRect r = target.intersected(into.rect());
    if (!bgr || width <= 0 || height <= 0 || r != target || r.isEmpty() || into.format() != QImage::Format_RGB32)
        return false;
    m_context = sws_getCachedContext(m_context, width, height, AV_PIX_FMT_BGR24, r.width(), r.height(),
                                     AV_PIX_FMT_BGRA, smooth ? SWS_BILINEAR : SWS_FAST_BILINEAR, nullptr,
                                     nullptr, nullptr);
    if (!m_context)
        return false;
    const std::uint8_t* src[4] = {bgr, nullptr, nullptr, nullptr};
    const int srcStride[4] = {width * 3, 0, 0, 0};
    std::uint8_t* dst[4] = {into.bits() + std::size_t(r.y()) * std::size_t(into.bytesPerLine()) + std::size_t(r.x()) * 4,
                            nullptr, nullptr, nullptr};
    const int dstStride[4] = {int(into.bytesPerLine()), 0, 0, 0};
    return sws_scale(m_context, src, srcStride, 0, height, dst, dstStride) > 0;
}

namespace {

void drawStretched(QPainter& painter, const PaneComposeJob& job, const QRect& target)
{
    const QImage picture(job.picture, job.pictureWidth, job.pictureHeight, job.pictureWidth * 3,
                         QImage::Format_BGR888);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, job.imageSoften);
    painter.drawImage(target, picture);
}

}  // namespace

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
    const bool zoomed = job.zoom.factor() > 1;
    if (!hasPicture) {
        back.fill(Qt::black);
    } else if (zoomed) {
        back.fill(Qt::black);
        QPainter painter(&back);
        drawStretched(painter, job, job.zoom.rect());
        drawn = job.zoom.rect().size();
    } else if (job.displayMode == kDisplayFit) {
        drawn = back.size();
        if (!scaler.Scale(job.picture, job.pictureWidth, job.pictureHeight, back, back.rect(), job.imageSoften)) {
            QPainter painter(&back);
            drawStretched(painter, job, back.rect());
        }
    } else {
        back.fill(Qt::black);
        const QRect fit = GetFitRect(job.displayMode, job.pictureWidth, job.pictureHeight, W, H);
        drawn = fit.size();
        if (!fit.isEmpty() &&
            !scaler.Scale(job.picture, job.pictureWidth, job.pictureHeight, back, fit, job.imageSoften)) {
            QPainter painter(&back);
            drawStretched(painter, job, fit);
        }
    }

    QPainter painter(&back);
    if (hasPicture) {
        job.overlay.width = W;
        job.overlay.height = H;
        job.overlay.drawnSize = drawn;
        job.overlay.zoomFactor = job.zoom.factor();
        const DrawList texts = PaneOverlayLayout(job.overlay, job.texts);
        for (const PositionedText& t : texts) {
            const QFont& font = t.font == PositionedText::Font::Title ? job.titleFont : job.textFont;
            DrawOutlinedText(painter, t.y, t.x, t.align, font, kPaneTextColour, t.text);
        }
    }
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(0, 0, W - 1, H - 1);
    return drawn;
}

void DrawIdlePicture(QPainter& painter, const QSize& client, const QImage& skinPicture)
{
    painter.fillRect(QRect(QPoint(0, 0), client), Qt::black);
    if (!skinPicture.isNull())
        painter.drawImage((client.width() - skinPicture.width()) / 2, (client.height() - skinPicture.height()) / 2,
                          skinPicture);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(0, 0, client.width() - 1, client.height() - 1);
}

}  // namespace tl
