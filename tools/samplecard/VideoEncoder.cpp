/*
 * Turns a list of wall-clock times into H.264 frames. Each time is painted as a BGR picture,
 * converted to planar YUV and sent to an encoder opened for that one chunk. A frame's position in
 * the chunk serves as its timestamp, and the packet coming back uses it to find its output slot.
 * Chunks share no state but the process-wide libav log level.
 */
#include "tools/samplecard/VideoEncoder.h"

#include <QDateTime>
#include <QPainter>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <mutex>

namespace tl::samplecard {
namespace {

// Seven-segment glyphs: bits a..g = 0..6 (a top, b upper right, c lower
// right, d bottom, e lower left, f upper left, g middle).
constexpr std::uint8_t kDigitSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66,
                                             0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// Draws text of digits, ':', '.', '-', ' ' and 'C' with seven-segment
// glyphs of height h at (x, y); returns the x after the text.
int DrawSegmentText(QPainter& p, int x, int y, int h, const QString& text, const QColor& color)
{
    // Stroke and spacing follow from the height: h = 48 gives glyphs 24 wide with strokes of 5,
    // and a digit advances x by 34.
    const int w = h / 2;
    const int t = std::max(1, h / 9);
    const int half = h / 2;
    for (const QChar ch : text) {
        // A character outside Latin-1 becomes 0 here and ends in the last branch, which leaves a
        // blank one glyph wide.
        const char c = char(ch.toLatin1());
        if (c >= '0' && c <= '9') {
            const std::uint8_t s = kDigitSegments[c - '0'];
            if (s & 0x01) p.fillRect(x, y, w, t, color);
            if (s & 0x02) p.fillRect(x + w - t, y, t, half, color);
            if (s & 0x04) p.fillRect(x + w - t, y + half, t, h - half, color);
            if (s & 0x08) p.fillRect(x, y + h - t, w, t, color);
            if (s & 0x10) p.fillRect(x, y + half, t, h - half, color);
            if (s & 0x20) p.fillRect(x, y, t, half, color);
            if (s & 0x40) p.fillRect(x, y + half - t / 2, w, t, color);
            x += w + t * 2;
        } else if (c == ':') {
            p.fillRect(x, y + h / 4, t, t, color);
            p.fillRect(x, y + 3 * h / 4 - t, t, t, color);
            x += t * 3;
        } else if (c == '.') {
            p.fillRect(x, y + h - t, t, t, color);
            x += t * 3;
        } else if (c == '-') {
            p.fillRect(x, y + half - t / 2, w / 2, t, color);
            x += w / 2 + t * 2;
        } else if (c == 'C') {
            p.fillRect(x, y, w, t, color);
            p.fillRect(x, y, t, h, color);
            p.fillRect(x, y + h - t, w, t, color);
            x += w + t * 2;
        } else {
            x += w;
        }
    }
    return x;
}

// The libav free functions take the address of a pointer and null it. Here that is the deleter's
// own parameter, so the unique_ptr is not touched.
struct CodecContextDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsDeleter {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};

QString AvError(int code)
{
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return QString::fromLatin1(buf);
}

}  // namespace

// The picture depends on the arguments alone. Its BGR888 byte order must match the
// AV_PIX_FMT_BGR24 source that EncodeChunk gives the converter, or red and blue swap.
QImage DrawTestPicture(int channel, int width, int height, std::int64_t wallMs,
                       std::int64_t frameNumber)
{
    QImage img(width, height, QImage::Format_BGR888);
    static const QColor kBack[] = {QColor(20, 40, 90), QColor(20, 80, 40), QColor(90, 40, 20),
                                   QColor(70, 20, 80)};
    img.fill(kBack[channel % 4]);
    QPainter p(&img);
    // Colour bars along the bottom.
    static const QColor kBars[] = {Qt::white, Qt::yellow, Qt::cyan, Qt::green,
                                   Qt::magenta, Qt::red, Qt::blue};
    const int barTop = height * 3 / 4;
    // Each width is the difference of two rounded edges, so the bars meet without gaps and end
    // exactly at the right border. At width 640 the edges are 0, 91, 182, 274 and so on.
    for (int i = 0; i < 7; ++i)
        p.fillRect(i * width / 7, barTop, (i + 1) * width / 7 - i * width / 7, height - barTop,
                   kBars[i]);
    // A block that sweeps across once every four seconds, and one that bounces.
    const int span = std::max(1, width - width / 8);
    // The span leaves room for the block itself. At width 640 it is 560, so 1000 ms into the cycle
    // the block stands at x = 140.
    const std::int64_t sweep = (wallMs % 4000) * span / 4000;
    p.fillRect(int(sweep), height / 2, width / 8, height / 10, QColor(240, 240, 240));
    // A triangle wave, 3 pixels per frame. At height 480 the period is 240: frame 50 gives 150,
    // which folds back to y = 90. The lower bound of 1 keeps the modulus from being zero in tiny
    // pictures.
    const int bounce = int((frameNumber * 3) % (2 * std::max(1, height / 4)));
    const int by = bounce < height / 4 ? bounce : 2 * (height / 4) - bounce;
    p.fillRect(width - width / 10, by, width / 12, height / 12, QColor(250, 200, 0));

    // Formatting as UTC prints the recorder's wall clock unchanged, whatever the time zone of the
    // machine.
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(wallMs, Qt::UTC);
    const QString date = t.toString(QStringLiteral("yyyy-MM-dd"));
    const QString time = t.toString(QStringLiteral("HH:mm:ss.zzz"));
    const int h = std::max(7, height / 10);
    const int margin = std::max(2, height / 40);
    DrawSegmentText(p, margin, margin, h, QStringLiteral("C%1").arg(channel + 1), Qt::white);
    DrawSegmentText(p, margin, margin * 2 + h, h, date, Qt::white);
    DrawSegmentText(p, margin, margin * 3 + 2 * h, h, time, QColor(255, 255, 120));
    p.end();
    return img;
}

// An empty chunk succeeds with no frames. After a failure the output may be partly filled, so it
// is valid only when the result is true.
bool EncodeChunk(const VideoChunk& chunk, std::vector<EncodedFrame>* out, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    out->clear();
    if (chunk.frameWallMs.empty())
        return true;
    // The log level is global to the process, so it is set once even when several threads encode.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_ERROR); });
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec)
        return fail(QStringLiteral("libavcodec has no libx264 encoder"));
    std::unique_ptr<AVCodecContext, CodecContextDeleter> ctx(avcodec_alloc_context3(codec));
    if (!ctx)
        return fail(QStringLiteral("out of memory"));
    ctx->width = chunk.width;
    ctx->height = chunk.height;
    ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick is one frame, which lets the loop below use the plain frame index as pts.
    ctx->time_base = AVRational{1, chunk.fps};
    ctx->framerate = AVRational{chunk.fps, 1};
    ctx->gop_size = chunk.fps;
    ctx->keyint_min = chunk.fps;
    ctx->max_b_frames = 0;
    ctx->thread_count = 1;
    av_opt_set(ctx->priv_data, "preset", "ultrafast", 0);
    av_opt_set(ctx->priv_data, "tune", "zerolatency", 0);
    av_opt_set(ctx->priv_data, "crf", "28", 0);
    // Both %1 marks take the same value, so 30 fps gives keyint=30:min-keyint=30. With scene cuts
    // off, key frames fall on indexes 0, 30, 60 and nowhere else.
    const QByteArray params =
        QStringLiteral("keyint=%1:min-keyint=%1:scenecut=0:bframes=0:repeat-headers=1")
            .arg(chunk.fps)
            .toLatin1();
    av_opt_set(ctx->priv_data, "x264-params", params.constData(), 0);
    int rc = avcodec_open2(ctx.get(), codec, nullptr);
    if (rc < 0)
        return fail(QStringLiteral("cannot open the H.264 encoder: %1").arg(AvError(rc)));

    std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketDeleter> pkt(av_packet_alloc());
    if (!frame || !pkt)
        return fail(QStringLiteral("out of memory"));
    // av_frame_get_buffer sizes the planes from these three fields, so they must be set before it.
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = chunk.width;
    frame->height = chunk.height;
    if ((rc = av_frame_get_buffer(frame.get(), 0)) < 0)
        return fail(QStringLiteral("cannot allocate a picture: %1").arg(AvError(rc)));
    std::unique_ptr<SwsContext, SwsDeleter> sws(
        sws_getContext(chunk.width, chunk.height, AV_PIX_FMT_BGR24, chunk.width, chunk.height,
                       AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!sws)
        return fail(QStringLiteral("cannot set up the colour conversion"));

    const std::size_t count = chunk.frameWallMs.size();
    // An empty data field marks a slot that has no packet yet; drain relies on this to detect
    // duplicates.
    out->resize(count);
    std::size_t received = 0;
    auto drain = [&]() -> bool {
        while (true) {
            const int r = avcodec_receive_packet(ctx.get(), pkt.get());
            // EAGAIN means the encoder wants more input, EOF that the flush is complete. Both end
            // the drain normally.
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return true;
            if (r < 0)
                return fail(QStringLiteral("H.264 encoding failed: %1").arg(AvError(r)));
            const std::int64_t index = pkt->pts;
            // This check guards the indexing below. A packet without a timestamp is caught too, as
            // AV_NOPTS_VALUE is negative.
            if (index < 0 || std::size_t(index) >= count || (*out)[std::size_t(index)].data.size()) {
                av_packet_unref(pkt.get());
                return fail(QStringLiteral("H.264 encoder returned an unexpected frame"));
            }
            EncodedFrame& f = (*out)[std::size_t(index)];
            // The bytes are copied because the packet's buffer is released a few lines below.
            f.data = QByteArray(reinterpret_cast<const char*>(pkt->data), pkt->size);
            f.key = (pkt->flags & AV_PKT_FLAG_KEY) != 0;
            ++received;
            av_packet_unref(pkt.get());
        }
    };

    for (std::size_t i = 0; i < count; ++i) {
        // The encoder may still hold a reference to the previous picture's buffer; this call then
        // supplies a fresh one instead of overwriting it.
        if ((rc = av_frame_make_writable(frame.get())) < 0)
            return fail(QStringLiteral("cannot write a picture: %1").arg(AvError(rc)));
        const QImage img = DrawTestPicture(chunk.channel, chunk.width, chunk.height,
                                           chunk.frameWallMs[i],
                                           chunk.firstFrameNumber + std::int64_t(i));
        const std::uint8_t* src[1] = {img.constBits()};
        // QImage pads rows to a multiple of 4 bytes, so the stride can exceed width * 3.
        const int srcStride[1] = {int(img.bytesPerLine())};
        sws_scale(sws.get(), src, srcStride, 0, chunk.height, frame->data, frame->linesize);
        frame->pts = std::int64_t(i);
        if ((rc = avcodec_send_frame(ctx.get(), frame.get())) < 0)
            return fail(QStringLiteral("H.264 encoding failed: %1").arg(AvError(rc)));
        if (!drain())
            return false;
    }
    // A null frame starts the flush, after which the encoder accepts no more pictures. The last
    // drain collects what it still holds.
    if ((rc = avcodec_send_frame(ctx.get(), nullptr)) < 0)
        return fail(QStringLiteral("H.264 encoding failed: %1").arg(AvError(rc)));
    if (!drain())
        return false;
    // No slot can be filled twice, so equal counts prove that every frame has its packet.
    if (received != count)
        return fail(QStringLiteral("H.264 encoder returned %1 of %2 frames").arg(received).arg(count));
    return true;
}

}  // namespace tl::samplecard
