/*
 * Decodes recorded H.264 frames, stamps them, encodes them again and muxes them with mu-law sound
 * turned into AAC. The calling thread decodes; the stamp worker converts and stamps pictures; the
 * encode worker runs both encoders and writes all packets, so the container has a single writer
 * while they run. Pictures pass between threads as counted references. The first error is kept
 * under a lock, and m_encodeFailed tells the caller that a worker failed. Open comes first, then
 * frames, FlushVideo and Close; the output grows under a temporary name and takes its own only if
 * everything succeeded.
 */
#include "player/export/Mp4Writer.h"

#include "common/FileIo.h"
#include "player/codec/CodecLog.h"
#include "player/core/DrawHelpers.h"
#include "player/core/MosaicRegions.h"
#include "player/export/Mp4Stamp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QFontMetrics>
#include <QImage>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

#include <unistd.h>

namespace tl {
namespace {

constexpr int kMaxSide = 4096;

QString AvError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromLocal8Bit(text);
}

// Fills a YUV 4:2:0 picture with black.
void FillBlack(AVFrame* f)
{
    // In video range black is luma 16 with both chroma planes at 128; zeroed chroma would show
    // green. Rows are filled one at a time because linesize may be larger than the width.
    for (int y = 0; y < f->height; ++y)
        std::memset(f->data[0] + std::ptrdiff_t(y) * f->linesize[0], 16, std::size_t(f->width));
    // Chroma sides are rounded up, so an odd width of 719 still has 360 samples filled.
    for (int plane = 1; plane < 3; ++plane)
        for (int y = 0; y < (f->height + 1) / 2; ++y)
            std::memset(f->data[plane] + std::ptrdiff_t(y) * f->linesize[plane], 128, std::size_t((f->width + 1) / 2));
}

// A scaler that cuts each picture into slices for all cores (the result is
// the same as one thread's).
SwsContext* NewScaler(int srcW, int srcH, AVPixelFormat srcFormat, int dstW, int dstH, AVPixelFormat dstFormat,
                      int threads = 0)
{
    // The context is built through options because the thread count has to be set before
    // sws_init_context. Zero threads lets the library choose. The caller owns the result and frees
    // it with sws_freeContext; null means failure.
    SwsContext* c = sws_alloc_context();
    if (!c)
        return nullptr;
    const bool set = av_opt_set_int(c, "srcw", srcW, 0) >= 0 && av_opt_set_int(c, "srch", srcH, 0) >= 0
        && av_opt_set_int(c, "src_format", srcFormat, 0) >= 0 && av_opt_set_int(c, "dstw", dstW, 0) >= 0
        && av_opt_set_int(c, "dsth", dstH, 0) >= 0 && av_opt_set_int(c, "dst_format", dstFormat, 0) >= 0
        && av_opt_set_int(c, "sws_flags", SWS_FAST_BILINEAR, 0) >= 0 && av_opt_set_int(c, "threads", threads, 0) >= 0;
    if (!set || sws_init_context(c, nullptr, nullptr) < 0) {
        sws_freeContext(c);
        return nullptr;
    }
    return c;
}

// Whether a mask covers any cell of a channel's pictures.
bool MasksChannel(const MosaicRegions* mask, int channel)
{
    // No mask, or no rows for the channel, counts as nothing covered.
    const std::uint32_t* rows = mask ? MosaicRowsOf(*mask, channel) : nullptr;
    return rows && std::any_of(rows, rows + MosaicRegions::kRows, [](std::uint32_t r) { return r != 0; });
}

// The pixels are not initialised. When no buffer can be had, av_frame_free also sets f to null, so
// the plain return below then reports the failure.
AVFrame* NewPicture(AVPixelFormat format, int width, int height)
{
    AVFrame* f = av_frame_alloc();
    if (!f)
        return nullptr;
    f->format = format;
    f->width = width;
    f->height = height;
    if (av_frame_get_buffer(f, 0) < 0)
        av_frame_free(&f);
    return f;
}

// Lays the rows [y0, y1) (both even) of a premultiplied 32-bit layer over a
// YUV 4:2:0 picture of the same size, in the colours the scaler uses for
// 32-bit pictures (ITU-R BT.601, video range). Clear pixels change nothing;
// each chroma sample takes the mean of its four pixels.
void BlendLayerRows(const std::uint8_t* layer, int stride, AVFrame* yuv, int y0, int y1)
{
    auto clamp = [](int v) { return std::uint8_t(std::clamp(v, 0, 255)); };
    // The loop takes blocks of 2 x 2 pixels, which share one chroma sample; an odd last column is
    // left as it is.
    const int w = yuv->width & ~1;
    for (int y = y0; y < y1; y += 2) {
        const std::uint32_t* row[2] = {reinterpret_cast<const std::uint32_t*>(layer + std::ptrdiff_t(y) * stride),
                                       reinterpret_cast<const std::uint32_t*>(layer + std::ptrdiff_t(y + 1) * stride)};
        std::uint8_t* luma[2] = {yuv->data[0] + std::ptrdiff_t(y) * yuv->linesize[0],
                                 yuv->data[0] + std::ptrdiff_t(y + 1) * yuv->linesize[0]};
        std::uint8_t* u = yuv->data[1] + std::ptrdiff_t(y / 2) * yuv->linesize[1];
        std::uint8_t* v = yuv->data[2] + std::ptrdiff_t(y / 2) * yuv->linesize[2];
        for (int x = 0; x < w; x += 2) {
            // Most of a text layer is clear, so a block whose four pixels are all zero is passed
            // over before any arithmetic.
            if ((row[0][x] | row[0][x + 1] | row[1][x] | row[1][x + 1]) == 0)
                continue;
            int sa = 0, sr = 0, sg = 0, sb = 0;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    const std::uint32_t p = row[dy][x + dx];
                    const int a = int(p >> 24), r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
                    if (a == 0)
                        continue;
                    // The sum is kept in 255ths and rounded at the end. Opaque white gives 0 +
                    // 4080 + 55880 = 59960, and (59960 + 127) / 255 = 235, the video-range white;
                    // opaque black gives 4080 and so 16. The layer's colours are already
                    // multiplied by alpha, so they are not multiplied again.
                    std::uint8_t& l = luma[dy][x + dx];
                    // Y (1 - alpha) + 16 alpha + the colour's own luma (premultiplied).
                    const int n = int(l) * (255 - a) + 16 * a + (66 * r + 129 * g + 25 * b) * 255 / 256;
                    l = clamp((n + 127) / 255);
                    sa += a;
                    sr += r;
                    sg += g;
                    sb += b;
                }
            }
            // Reached when pixels have colour bits but no alpha: they count as clear.
            if (sa == 0)
                continue;
            // 1020 is four times 255, the alpha of a fully covered block. Four opaque red pixels
            // over neutral chroma give nv = 130560 + 113793 = 244353, so v becomes 240; a single
            // one of the four gives 159008 and so 156. An edge pixel thus tints the shared sample
            // only by its part.
            const int nu = int(u[x / 2]) * (1020 - sa) + 128 * sa + (-38 * sr - 74 * sg + 112 * sb) * 255 / 256;
            const int nv = int(v[x / 2]) * (1020 - sa) + 128 * sa + (112 * sr - 94 * sg - 18 * sb) * 255 / 256;
            u[x / 2] = clamp((nu + 510) / 1020);
            v[x / 2] = clamp((nv + 510) / 1020);
        }
    }
}

}  // namespace

// The workers' callbacks own the frame of each job and free it when the job is done, whether it
// succeeded or not; the functions they call must not free it. A drain job has a null frame, which
// av_frame_free accepts. The threads themselves are started by Open.
CMp4Writer::CMp4Writer()
    : m_encodeWorker(kQueueDepth,
                     [this](EncodeJob& job) {
                         runJob(job);
                         av_frame_free(&job.frame);
                     }),
      m_stampWorker(kQueueDepth, [this](StampJob& job) {
          runStampJob(job);
          av_frame_free(&job.decoded);
      })
{
    InstallCodecLog();
}

// A writer that goes away without Close leaves no half-written file. After a good Close the
// temporary path is empty, so the finished file is not touched.
CMp4Writer::~CMp4Writer()
{
    Discard();
}

// Called from the caller's thread and from both workers, hence the lock. Only the first reason is
// kept, since later ones are often its consequences: a full disk first fails a packet and then the
// trailer, and the packet's code is the one to report.
void CMp4Writer::setError(const QString& reason, int code)
{
    std::lock_guard lock(m_errorLock);
    if (m_error.isEmpty()) {
        m_error = reason;
        m_errorCode = code;
    }
}

// Judges the first error only: no space left, file too large for the file system or limit, or
// quota used up.
bool CMp4Writer::OutOfSpace() const
{
    std::lock_guard lock(m_errorLock);
    return m_errorCode == AVERROR(ENOSPC) || m_errorCode == AVERROR(EFBIG) || m_errorCode == AVERROR(EDQUOT);
}

QString CMp4Writer::ErrorString() const
{
    std::lock_guard lock(m_errorLock);
    return m_error;
}

// Only half-height pictures of the two full widths are doubled: 720 x 288 becomes 720 x 576, while
// 352 x 288 stays as it is.
int CMp4Writer::OutputHeight(int width, int height)
{
    if (width == 720 || width == 704) {
        if (height == 240)
            return 480;
        if (height == 288)
            return 576;
    }
    return height;
}

// Sets up encoders, temporary file, header and workers, in that order. A failure past the
// container's allocation leaves m_output set, and Open then refuses to run again until Close or
// Discard has released what was built.
bool CMp4Writer::Open(const QString& fileName, int width, int height, int frameRate, bool audio)
{
    if (m_output)
        return false;
    {
        // The error is cleared here and not in finish, so it can still be read after Close or
        // Discard.
        std::lock_guard lock(m_errorLock);
        m_error.clear();
        m_errorCode = 0;
    }
    if (width < 16 || height < 16 || width > kMaxSide || height > kMaxSide || frameRate < 1 || frameRate > 240) {
        setError(QStringLiteral("%1 x %2 pictures at %3 frames a second cannot be written")
                     .arg(width)
                     .arg(height)
                     .arg(frameRate));
        return false;
    }
    m_audio = audio;
    m_target = fileName;
    const QString where = QDir::toNativeSeparators(fileName);
    // The container follows the file's own name, not the temporary one.
    const QByteArray name = QFile::encodeName(fileName);
    if (avformat_alloc_output_context2(&m_output, nullptr, nullptr, name.constData()) < 0 || !m_output) {
        setError(QStringLiteral("%1: no container is known for that name").arg(where));
        return false;
    }
    // The streams must exist before the header is written. Video is added first and therefore gets
    // stream index 0.
    if (!addVideoStream(width, height, frameRate) || (audio && !addAudioStream())) {
        setError(QStringLiteral("%1: the encoders could not be set up").arg(where));
        return false;
    }
    m_tempPath = AtomicTempPath(fileName);
    const int opened = avio_open(&m_output->pb, QFile::encodeName(m_tempPath).constData(), AVIO_FLAG_WRITE);
    if (opened < 0) {
        // Nothing was opened under that name, so finish must not try to remove it.
        m_tempPath.clear();
        setError(QStringLiteral("Cannot write %1: %2").arg(where, AvError(opened)), opened);
        return false;
    }
    m_fileOpen = true;
    const int header = avformat_write_header(m_output, nullptr);
    if (header < 0) {
        setError(QStringLiteral("Cannot write %1: %2").arg(where, AvError(header)), header);
        return false;
    }
    // Frames are accepted only from here on, and finish writes a trailer only if this is set: a
    // trailer without a header is not allowed.
    m_headerWritten = true;
    startWorkers();
    // The fonts are made before Open returns and so before any picture is queued; the stamp worker
    // finds them ready. Without a GUI application there are none, and pictures go out with the
    // mosaic but no texts.
    if (!m_fonts.created() && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        m_fonts.Create();
    return true;
}

bool CMp4Writer::addVideoStream(int width, int height, int frameRate)
{
    const AVCodec* decoder = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (!decoder || !(m_decoder = avcodec_alloc_context3(decoder)))
        return false;
    // Zero lets the decoder choose its number of threads by the cores.
    m_decoder->thread_count = 0;
    if (m_pipelined) {
        // Frame threads hold pictures back; each packet carries its place.
        m_decoder->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    } else {
        // Without pipelining, decodeVideo expects a packet's picture straight after sending it.
        // Frame threads would delay it by several packets, so only slices are shared out.
        m_decoder->flags |= AV_CODEC_FLAG_LOW_DELAY;
        m_decoder->thread_type = FF_THREAD_SLICE;
    }
    if (avcodec_open2(m_decoder, decoder, nullptr) < 0)
        return false;
    const int H = OutputHeight(width, height);
    m_decoded = av_frame_alloc();
    m_bgra = NewPicture(AV_PIX_FMT_BGRA, width, H);
    m_yuv = NewPicture(AV_PIX_FMT_YUV420P, width, H);
    m_inPacket = av_packet_alloc();
    m_outPacket = av_packet_alloc();
    if (!m_decoded || !m_bgra || !m_yuv || !m_inPacket || !m_outPacket)
        return false;
    // This is the picture a repeat shows when nothing has been decoded yet.
    FillBlack(m_yuv);
    // Both sides of this scaler are known now. The two that read decoded pictures are made later,
    // when the decoder has reported a size and format.
    m_toYuv = NewScaler(width, H, AV_PIX_FMT_BGRA, width, H, AV_PIX_FMT_YUV420P);
    if (!m_toYuv)
        return false;

    // libx264 is preferred by name; if the library was built without it, its default H.264 encoder
    // serves.
    const AVCodec* encoder = avcodec_find_encoder_by_name("libx264");
    if (!encoder)
        encoder = avcodec_find_encoder(AV_CODEC_ID_H264);
    if (!encoder || !(m_videoStream = avformat_new_stream(m_output, nullptr)) ||
        !(m_encoder = avcodec_alloc_context3(encoder)))
        return false;
    m_encoder->codec_id = AV_CODEC_ID_H264;
    m_encoder->width = width;
    m_encoder->height = H;
    m_encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick is one picture, so a picture's pts is simply its place: at 25 a second, place 50 is
    // shown at 2 s.
    m_encoder->time_base = AVRational{1, frameRate};
    m_encoder->framerate = AVRational{frameRate, 1};
    m_encoder->profile = FF_PROFILE_H264_BASELINE;
    // Baseline has no B-frames; without them packets also leave the encoder in the order of their
    // pictures.
    m_encoder->max_b_frames = 0;
    m_encoder->qmin = kQMin;
    m_encoder->qmax = kQMax;
    // MP4 keeps the parameter sets in its header, not in the stream. The flag has to be set before
    // the encoder is opened, which is when they are made.
    if (m_output->oformat->flags & AVFMT_GLOBALHEADER)
        m_encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // The encoder uses every core (frame threads: more pictures held back,
    // drained by FlushVideo; the pictures and their times stay the same).
    m_encoder->thread_count = 0;
    // This option belongs to the encoder; one that does not know it returns an error, which is
    // deliberately not checked.
    av_opt_set(m_encoder->priv_data, "profile", "baseline", 0);
    if (avcodec_open2(m_encoder, encoder, nullptr) < 0)
        return false;
    // Copied only after opening, because the parameter sets do not exist before.
    if (avcodec_parameters_from_context(m_videoStream->codecpar, m_encoder) < 0)
        return false;
    // Only a wish: writing the header may choose another time base, which is why writePacket
    // converts every time stamp.
    m_videoStream->time_base = m_encoder->time_base;
    m_videoStream->avg_frame_rate = m_encoder->framerate;
    m_width = width;
    m_height = H;
    m_frameRate = frameRate;
    return true;
}

// Sets up mu-law decoding and AAC encoding at the same rate, one channel each, so the samples need
// a change of format but no resampling.
bool CMp4Writer::addAudioStream()
{
    const AVCodec* mulaw = avcodec_find_decoder(AV_CODEC_ID_PCM_MULAW);
    if (!mulaw || !(m_audioDecoder = avcodec_alloc_context3(mulaw)))
        return false;
    m_audioDecoder->sample_rate = kAudioRate;
    m_audioDecoder->sample_fmt = AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&m_audioDecoder->ch_layout, 1);
    if (avcodec_open2(m_audioDecoder, mulaw, nullptr) < 0)
        return false;

    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!aac || !(m_audioStream = avformat_new_stream(m_output, nullptr)) ||
        !(m_audioEncoder = avcodec_alloc_context3(aac)))
        return false;
    // FFmpeg's own AAC encoder takes float planar samples only.
    m_audioEncoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    m_audioEncoder->sample_rate = kAudioRate;
    const AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    av_channel_layout_copy(&m_audioEncoder->ch_layout, &mono);
    m_audioEncoder->bit_rate = kAudioBitRate;
    m_audioEncoder->profile = FF_PROFILE_AAC_LOW;
    // One tick is one sample, which lets sendAudioSamples use its running sample count as the
    // time.
    m_audioEncoder->time_base = AVRational{1, kAudioRate};
    if (m_output->oformat->flags & AVFMT_GLOBALHEADER)
        m_audioEncoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(m_audioEncoder, aac, nullptr) < 0)
        return false;
    if (avcodec_parameters_from_context(m_audioStream->codecpar, m_audioEncoder) < 0)
        return false;
    m_audioStream->time_base = m_audioEncoder->time_base;

    // The frame size is known only once the encoder is open. WriteAudioFrame cuts the samples into
    // pieces of this size, so zero is refused below.
    m_audioFrameSize = m_audioEncoder->frame_size;
    m_audioDecoded = av_frame_alloc();
    m_aacFrame = av_frame_alloc();
    m_audioInPacket = av_packet_alloc();
    m_audioOutPacket = av_packet_alloc();
    return m_audioDecoded && m_aacFrame && m_audioInPacket && m_audioOutPacket && m_audioEncoder->frame_size > 0;
}

// The stamp worker reads the items and the context without a lock, so it has to be idle while they
// change. Pictures still waiting in the decoder get the new values, since they have not reached
// that worker.
void CMp4Writer::SetOverlayInfo(OverlayItems items, const QString& vehicleId, const QString& userId)
{
    m_stampWorker.WaitIdle();
    m_items = items;
    m_context.vehicleId = vehicleId;
    m_context.driverId = userId;
}

void CMp4Writer::SetStampContext(const FrameInfoContext& context)
{
    m_stampWorker.WaitIdle();
    // The two ids belong to SetOverlayInfo and survive the new context, so the two setters may be
    // called in either order.
    const QString vehicle = m_context.vehicleId;
    const QString user = m_context.driverId;
    m_context = context;
    m_context.vehicleId = vehicle;
    m_context.driverId = user;
}

// Moves data and size past a valid frame header. Data without a header, or shorter than one, is
// taken as bare video; a header found invalid refuses the frame. The upper limit of 64 MiB also
// keeps the size within the int that the packet calls take.
bool CMp4Writer::videoPayload(const std::uint8_t*& data, std::size_t& size)
{
    if (size >= sizeof(VideoFrameHeader)) {
        VideoFrameHeader header;
        // Copied out because data need not be aligned for the header type.
        std::memcpy(&header, data, sizeof header);
        switch (CheckVideoFrameHeader(header, std::uint32_t(size))) {
        case VideoHeaderCheck::Valid:
            data += sizeof header;
            size -= sizeof header;
            break;
        case VideoHeaderCheck::Invalid: return false;
        case VideoHeaderCheck::NoHeader: break;
        }
    }
    return size > 0 && size <= (64u << 20);
}

// The unpipelined path: sends one frame and leaves its picture in m_decoded. When several pictures
// come out, the last one wins; false means that m_decoded holds nothing to use.
bool CMp4Writer::decodeVideo(const std::uint8_t* data, std::size_t size)
{
    const std::uint8_t* payload = data;
    std::size_t payloadSize = size;
    if (!videoPayload(payload, payloadSize))
        return false;
    // The packet gets its own padded copy: the decoder may read past the end.
    if (av_new_packet(m_inPacket, int(payloadSize)) < 0)
        return false;
    std::memcpy(m_inPacket->data, payload, payloadSize);
    const int sent = avcodec_send_packet(m_decoder, m_inPacket);
    // The decoder holds its own reference to whatever it still needs.
    av_packet_unref(m_inPacket);
    if (sent < 0)
        return false;
    bool got = false;
    for (;;) {
        // avcodec_receive_frame clears the frame it is given before it does anything else, even if
        // it then has no picture. From the second round on a spare frame is passed, so that the
        // closing call does not wipe the picture already in m_decoded.
        AVFrame* next = got ? av_frame_alloc() : m_decoded;
        if (!next)
            break;
        const int r = avcodec_receive_frame(m_decoder, next);
        if (r < 0) {
            if (next != m_decoded)
                av_frame_free(&next);
            break;
        }
        if (next != m_decoded) {
            av_frame_unref(m_decoded);
            av_frame_move_ref(m_decoded, next);
            av_frame_free(&next);
        }
        got = true;
    }
    return got;
}

// Null data or size 0 asks for the previous picture again. When the frame itself is refused,
// nothing is queued and no place is used up, so the caller can ask for a repeat at the same place.
bool CMp4Writer::WriteVideoFrame(const std::uint8_t* data, std::size_t size, const MediaFrameInfo& record)
{
    if (!m_headerWritten || m_videoFlushed)
        return false;
    if (m_pipelined)
        return pipelineVideo(data, size, record);
    AVFrame* decoded = nullptr;
    if (data && size > 0) {
        if (!decodeVideo(data, size))
            return false;
        // The stamp worker gets a reference of its own to the decoded picture.
        decoded = av_frame_clone(m_decoded);
        if (!decoded)
            return false;
    }
    // The place is taken only after decoding has succeeded; taken earlier, a refused frame and its
    // repeat would use up two.
    const std::int64_t pts = m_videoPts++;
    return submitStamp({decoded, record, pts}) && !m_encodeFailed;
}

// Queues a place for the frame and sends its data to the decoder, whose picture may come out
// several calls later. A refusal before the place is taken returns false and leaves the repeat to
// the caller; trouble after that is settled by takeDecodedPictures.
bool CMp4Writer::pipelineVideo(const std::uint8_t* data, std::size_t size, const MediaFrameInfo& record)
{
    const std::uint8_t* payload = data;
    std::size_t payloadSize = size;
    const bool decoding = data && size > 0;
    if (decoding && !videoPayload(payload, payloadSize))
        return false;  // refused at once: the caller repeats the picture
    // The packet gets its own padded copy (the decoder may read past the end)
    // and carries its place to the picture.
    if (decoding && av_new_packet(m_inPacket, int(payloadSize)) < 0)
        return false;
    const std::int64_t pts = m_videoPts++;
    // Repeats are queued too, so that they keep their position between pictures still in the
    // decoder. The flag tells both kinds apart.
    m_pending.push_back({pts, record, decoding});
    if (decoding) {
        std::memcpy(m_inPacket->data, payload, payloadSize);
        m_inPacket->pts = m_inPacket->dts = pts;
        // A packet the decoder refuses gives no picture: its place gets the
        // previous picture once a later picture (or the drain) comes.
        if (avcodec_send_packet(m_decoder, m_inPacket) == AVERROR(EAGAIN)) {
            takeDecodedPictures(false);  // room for the packet
            avcodec_send_packet(m_decoder, m_inPacket);
        }
        av_packet_unref(m_inPacket);
    }
    takeDecodedPictures(false);
    return !m_encodeFailed;
}

// Matches the decoder's pictures to the waiting places by pts and passes them on strictly in
// order. If places 5, 6 and 7 wait and the picture of 7 comes out, 5 and 6 are sent as repeats
// first, then 7 with its own record. The queue is sorted by itself because places are given out in
// rising order.
void CMp4Writer::takeDecodedPictures(bool drain)
{
    // Places before a picture's own are frames that gave no picture or
    // repeats the caller asked for: the previous picture stands in.
    auto repeatUntil = [this](std::int64_t pts) {
        while (!m_pending.empty() && m_pending.front().pts < pts) {
            const PendingFrame& f = m_pending.front();
            // Only frames that were to be decoded count here; repeats the caller asked for are in
            // the caller's own count.
            if (f.decoding)
                ++m_repeatedPictures;
            submitStamp({nullptr, f.record, f.pts});
            m_pending.pop_front();
        }
    };
    // A null packet tells the decoder that no more will come, so it hands out every picture held
    // back. It takes no packets after that, which is why this happens only from FlushVideo.
    if (drain)
        avcodec_send_packet(m_decoder, nullptr);
    for (;;) {
        av_frame_unref(m_decoded);
        if (avcodec_receive_frame(m_decoder, m_decoded) < 0)
            break;
        const std::int64_t pts = m_decoded->pts != AV_NOPTS_VALUE ? m_decoded->pts : m_decoded->best_effort_timestamp;
        // A picture whose place is gone (or never was) is dropped.
        if (pts == AV_NOPTS_VALUE || m_pending.empty() || pts < m_pending.front().pts)
            continue;
        repeatUntil(pts);
        if (m_pending.empty() || m_pending.front().pts != pts)
            continue;
        AVFrame* decoded = av_frame_clone(m_decoded);
        submitStamp({decoded, m_pending.front().record, pts});
        m_pending.pop_front();
    }
    // Repeats the caller asked for right after the last picture out need
    // not wait for the next one.
    while (!m_pending.empty() && !m_pending.front().decoding) {
        // Stops at the first frame still being decoded: with 8 in the decoder, a repeat at 9 must
        // wait, or it would overtake 8 and show the picture before it.
        submitStamp({nullptr, m_pending.front().record, m_pending.front().pts});
        m_pending.pop_front();
    }
    // m_videoPts is one past the last place given out, so this empties the queue: whatever still
    // waits got no picture and becomes a repeat.
    if (drain)
        repeatUntil(m_videoPts);
}

// Returns a new reference to a pooled picture, to be freed by the caller. The pool's own reference
// remains, so a picture counts as free again only when the pool is its sole holder. Its pixels are
// left over from earlier use and have to be overwritten completely. Only the stamp worker comes
// here, so the pool needs no lock.
AVFrame* CMp4Writer::reusablePicture()
{
    // A picture of the pool that nobody else holds any more (the encode
    // worker lets go of its reference once the encoder has taken the
    // picture); a new one when all are in use.
    for (AVFrame* f : m_pictures)
        if (av_frame_is_writable(f))
            return av_frame_clone(f);
    AVFrame* f = NewPicture(AV_PIX_FMT_YUV420P, m_width, m_height);
    if (!f)
        return nullptr;
    // The pool keeps this reference until finish and grows only to the number of pictures in use
    // at one time.
    m_pictures.push_back(f);
    return av_frame_clone(f);
}

// The short route, without a detour through a 32-bit picture. It relies on what stampPicture has
// checked: no mosaic on this channel, an even width, and a height that is a whole number of
// strips.
bool CMp4Writer::stampRows(const AVFrame* decoded, const MediaFrameInfo& record)
{
    // The picture goes to the output format once (a picture already in the
    // output size and format is copied as it is); the texts are laid over it.
    AVFrame* yuv = reusablePicture();
    if (!yuv)
        return false;
    const bool sameShape =
        decoded->width == m_width && decoded->height == m_height && decoded->format == AV_PIX_FMT_YUV420P;
    if (sameShape) {
        if (av_frame_copy(yuv, decoded) < 0) {
            av_frame_free(&yuv);
            return false;
        }
    } else {
        // The scaler is kept from picture to picture and rebuilt only when the decoder reports
        // another size or format, as can happen in the middle of a recording.
        if (!m_toYuvDirect || m_directSource[0] != decoded->width || m_directSource[1] != decoded->height
            || m_directSource[2] != decoded->format) {
            sws_freeContext(m_toYuvDirect);
            m_toYuvDirect = NewScaler(decoded->width, decoded->height, AVPixelFormat(decoded->format), m_width,
                                      m_height, AV_PIX_FMT_YUV420P);
            m_directSource[0] = decoded->width;
            m_directSource[1] = decoded->height;
            m_directSource[2] = decoded->format;
        }
        if (!m_toYuvDirect || sws_scale_frame(m_toYuvDirect, yuv, decoded) < 0) {
            av_frame_free(&yuv);
            return false;
        }
    }
    const QFont* font =
        m_fonts.created() ? &m_fonts.font(StampMetricsFor(m_height).largeFont ? 19 : 17) : nullptr;
    const StampList texts = font && qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        ? Mp4StampLayout(m_items, record, m_width, m_height, m_context)
        : StampList{};
    // One flag for each band of kStripRows rows. Only bands that carry text are cleared, drawn and
    // blended, which spares most of the picture.
    std::vector<bool> strips(std::size_t(m_height / kStripRows), false);
    if (!texts.empty()) {
        const int lineHeight = QFontMetrics(*font).height();
        for (const StampText& t : texts) {
            if (t.text.isEmpty())
                continue;
            // The outline and any glyph reaching past the line get a margin.
            const int top = std::max(0, t.y - 4);
            // Kept to the last row, so the strip number below stays inside the vector.
            const int bottom = std::min(m_height - 1, t.y + lineHeight + 4);
            for (int strip = top / kStripRows; strip <= bottom / kStripRows; ++strip)
                strips[std::size_t(strip)] = true;
        }
    }
    if (std::find(strips.begin(), strips.end(), true) != strips.end()) {
        // The texts are drawn on a clear layer over the rows that carry them
        // and laid over the picture: the pixels around the letters keep
        // their values.
        if (av_frame_make_writable(m_bgra) < 0) {
            av_frame_free(&yuv);
            return false;
        }
        const int stride = m_bgra->linesize[0];
        // The other bands keep whatever an earlier picture left there. They are not blended, so it
        // does not show, but a text reaching outside the marked bands would be lost.
        for (std::size_t s = 0; s < strips.size(); ++s)
            if (strips[s])
                std::memset(m_bgra->data[0] + std::ptrdiff_t(s) * kStripRows * stride, 0,
                            std::size_t(kStripRows) * std::size_t(stride));
        // The image only wraps the frame's buffer: drawing writes straight into m_bgra, which must
        // outlive it.
        QImage layer(m_bgra->data[0], m_width, m_height, stride, QImage::Format_ARGB32_Premultiplied);
        // The mosaic step finds no covered cell on this route, so only the texts reach the layer.
        DrawMp4Stamp(layer, font, m_items, record, m_context);
        for (std::size_t s = 0; s < strips.size(); ++s)
            if (strips[s])
                BlendLayerRows(m_bgra->data[0], stride, yuv, int(s) * kStripRows, int(s + 1) * kStripRows);
    }
    // The last picture is replaced only when the new one is complete. The encode worker may still
    // hold the old one through its own reference.
    av_frame_free(&m_yuv);
    m_yuv = yuv;
    return true;
}

// Chooses between two routes that both end with the new picture in m_yuv. A mosaic changes the
// recorded pixels themselves and cannot be laid over as a layer, so it goes through a full 32-bit
// picture, as do sizes that do not fit the strips.
bool CMp4Writer::stampPicture(const AVFrame* decoded, const MediaFrameInfo& record)
{
    const bool mosaic = ((m_items & kOverlayMosaic) && MasksChannel(m_context.mask, record.channel))
        || ((m_items & kOverlayBackupMosaic) && MasksChannel(m_context.backupMask, record.channel));
    if (!mosaic && m_height % kStripRows == 0 && m_width % 2 == 0)
        return stampRows(decoded, record);
    // Whatever size the decoder reports, the picture is scaled to the output
    // size (doubling the height of 240- and 288-line recordings).
    if (!m_toBgra || m_bgraSource[0] != decoded->width || m_bgraSource[1] != decoded->height
        || m_bgraSource[2] != decoded->format) {
        sws_freeContext(m_toBgra);
        m_toBgra = NewScaler(decoded->width, decoded->height, AVPixelFormat(decoded->format), m_width, m_height,
                             AV_PIX_FMT_BGRA);
        m_bgraSource[0] = decoded->width;
        m_bgraSource[1] = decoded->height;
        m_bgraSource[2] = decoded->format;
    }
    if (!m_toBgra || av_frame_make_writable(m_bgra) < 0)
        return false;
    if (sws_scale_frame(m_toBgra, m_bgra, decoded) < 0)
        return false;
    // Here the layer is the picture itself, opaque, so mosaic and texts are drawn right into the
    // converted pixels.
    QImage picture(m_bgra->data[0], m_width, m_height, m_bgra->linesize[0], QImage::Format_RGB32);
    DrawMp4Stamp(picture,
                 m_fonts.created() ? &m_fonts.font(StampMetricsFor(m_height).largeFont ? 19 : 17) : nullptr,
                 m_items, record, m_context);
    // A new buffer for every picture: the encode worker may still read the
    // last one (buffers are shared by reference, never written once made).
    AVFrame* yuv = reusablePicture();
    if (!yuv || sws_scale_frame(m_toYuv, yuv, m_bgra) < 0) {
        av_frame_free(&yuv);
        return false;
    }
    av_frame_free(&m_yuv);
    m_yuv = yuv;
    return true;
}

// Runs on the stamp worker, which alone changes m_yuv once the workers run. A picture that cannot
// be converted ends the export; it is not turned into a repeat, because the decoder had already
// delivered it.
bool CMp4Writer::runStampJob(const StampJob& job)
{
    // Without a decoded picture the last one (black before the first) is
    // encoded again.
    if (job.decoded && !stampPicture(job.decoded, job.record)) {
        setError(QStringLiteral("A picture could not be converted for %1").arg(QDir::toNativeSeparators(m_target)));
        m_encodeFailed = true;
        return false;
    }
    // The clone shares the pixels but has its own pts, so one picture can be queued for several
    // places without being copied.
    AVFrame* picture = av_frame_clone(m_yuv);
    if (!picture) {
        setError(QStringLiteral("Out of memory while writing %1").arg(QDir::toNativeSeparators(m_target)));
        m_encodeFailed = true;
        return false;
    }
    picture->pts = job.pts;
    return submit({EncodeJob::Kind::Video, picture});
}

// The decoded frame belongs to the worker from here on. The result says whether any job has failed
// so far, not how this one went, which is known only later.
bool CMp4Writer::submitStamp(StampJob job)
{
    m_stampWorker.Submit(job);
    return !m_encodeFailed;
}

// Called only on the encode worker, so the container needs no lock. Times go from the encoder's
// ticks to the stream's: place 50 at 1/25 s becomes 25600 if the container chose 1/12800 s.
bool CMp4Writer::writePacket(AVCodecContext* codec, AVStream* stream, AVPacket* packet)
{
    packet->stream_index = stream->index;
    av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
    // The muxer takes over the packet's data, on failure too, and holds packets back until sound
    // and pictures can be written in time order.
    const int written = av_interleaved_write_frame(m_output, packet);
    if (written >= 0)
        return true;
    setError(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(m_target), AvError(written)), written);
    return false;
}

// Sends one picture, or null to drain, and writes whatever packets are ready. One picture may
// yield none and a drain many, so the loop runs until the encoder wants more input or has reached
// its end.
bool CMp4Writer::encodeVideo(AVFrame* frame)
{
    const int sent = avcodec_send_frame(m_encoder, frame);
    if (sent < 0) {
        setError(QStringLiteral("The video could not be encoded: %1").arg(AvError(sent)), sent);
        return false;
    }
    bool ok = true;
    for (;;) {
        const int r = avcodec_receive_packet(m_encoder, m_outPacket);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            break;
        if (r < 0) {
            setError(QStringLiteral("The video could not be encoded: %1").arg(AvError(r)), r);
            return false;
        }
        ++m_videoPackets;
        // After a failed write the loop still empties the encoder; the failure is returned at the
        // end.
        if (!writePacket(m_encoder, m_videoStream, m_outPacket))
            ok = false;
        av_packet_unref(m_outPacket);
    }
    return ok;
}

// Drains the three stages in the order of the data: decoder, stamp worker, encoder. When it
// returns, every picture has been encoded and the counts and errors of the video are settled. A
// second call does nothing, and frames offered afterwards are refused.
void CMp4Writer::FlushVideo()
{
    if (!m_headerWritten || !m_encoder || m_videoFlushed)
        return;
    m_videoFlushed = true;
    if (m_pipelined && m_decoder)
        takeDecodedPictures(true);  // no picture of the decoder is lost
    m_stampWorker.WaitIdle();  // every picture is with the encode worker before the drain
    // The null frame is queued like a picture, so it reaches the encoder behind all of them.
    submit({EncodeJob::Kind::Video, nullptr});
    m_encodeWorker.WaitIdle();
}

void CMp4Writer::startWorkers()
{
    // The encode worker starts first because the stamp worker hands its pictures to it.
    m_encodeWorker.Start();
    m_stampWorker.Start();
}

void CMp4Writer::stopWorkers()
{
    // The stamp worker first: its last pictures go to the encode worker.
    m_stampWorker.Stop();
    m_encodeWorker.Stop();
}

// Jobs arrive from two threads: pictures from the stamp worker, sound from the caller. The frame
// passes to the encode worker, and the result again tells only of failures so far.
bool CMp4Writer::submit(EncodeJob job)
{
    m_encodeWorker.Submit(job);
    return !m_encodeFailed;
}

bool CMp4Writer::runJob(const EncodeJob& job)
{
    bool ok = true;
    if (job.kind == EncodeJob::Kind::Video)
        ok = encodeVideo(job.frame);
    else if (job.kind == EncodeJob::Kind::Audio)
        ok = encodeAudio(job.frame);
    // The flag is how a failure on this thread reaches the caller, whose next call returns false.
    if (!ok)
        m_encodeFailed = true;
    return ok;
}

// Decodes a block on the caller's thread and collects its samples until they fill an encoder
// frame. Mu-law has one byte for each sample, so with a frame size of 1024 four blocks of 320
// bytes make 1280 samples: one frame goes out and 256 wait for the next block.
bool CMp4Writer::WriteAudioFrame(const std::uint8_t* data, std::size_t size)
{
    if (!m_audio || !m_headerWritten || !m_audioDecoder || m_audioFlushed || !data || size == 0 ||
        size > (16u << 20))
        return false;
    if (av_new_packet(m_audioInPacket, int(size)) < 0)
        return false;
    std::memcpy(m_audioInPacket->data, data, size);
    const int sent = avcodec_send_packet(m_audioDecoder, m_audioInPacket);
    av_packet_unref(m_audioInPacket);
    if (sent < 0)
        return false;
    bool got = false;
    while (avcodec_receive_frame(m_audioDecoder, m_audioDecoded) >= 0) {
        const auto* samples = reinterpret_cast<const std::int16_t*>(m_audioDecoded->data[0]);
        // Scales 16-bit samples to the range the encoder expects: -32768 becomes -1.0 and 16384
        // becomes 0.5.
        for (int i = 0; i < m_audioDecoded->nb_samples; ++i)
            m_audioFifo.push_back(float(samples[i]) / 32768.0f);
        got = m_audioDecoded->nb_samples > 0 || got;
        av_frame_unref(m_audioDecoded);
    }
    if (!got)
        return false;
    const int frameSize = m_audioFrameSize;
    while (int(m_audioFifo.size()) >= frameSize) {
        if (!sendAudioSamples(frameSize))
            break;
    }
    return true;
}

// Moves the first count samples of the queue into a frame and submits it; the queue must hold at
// least that many. If no frame can be allocated, the samples stay in the queue.
bool CMp4Writer::sendAudioSamples(int count)
{
    // A frame of its own for the worker: nothing of it stays with this thread.
    AVFrame* frame = av_frame_alloc();
    if (!frame)
        return false;
    frame->format = AV_SAMPLE_FMT_FLTP;
    frame->sample_rate = kAudioRate;
    const AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    av_channel_layout_copy(&frame->ch_layout, &mono);
    frame->nb_samples = count;
    if (av_frame_get_buffer(frame, 0) < 0) {
        av_frame_free(&frame);
        return false;
    }
    // Planar sound with one channel has a single plane, so one copy fills the frame.
    std::memcpy(frame->data[0], m_audioFifo.data(), std::size_t(count) * sizeof(float));
    m_audioFifo.erase(m_audioFifo.begin(), m_audioFifo.begin() + count);
    // Sound is timed by its samples.
    frame->pts = m_audioPts;
    // Frames of 1024 samples get the times 0, 1024, 2048 and so on, whatever times the recorded
    // blocks had.
    m_audioPts += count;
    return submit({EncodeJob::Kind::Audio, frame}) && !m_encodeFailed;
}

// The counterpart of encodeVideo for sound, on the same thread, so packets of both streams never
// reach the muxer at once.
bool CMp4Writer::encodeAudio(AVFrame* frame)
{
    const int sent = avcodec_send_frame(m_audioEncoder, frame);
    if (sent < 0) {
        setError(QStringLiteral("The sound could not be encoded: %1").arg(AvError(sent)), sent);
        return false;
    }
    bool ok = true;
    for (;;) {
        const int r = avcodec_receive_packet(m_audioEncoder, m_audioOutPacket);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            break;
        if (r < 0) {
            setError(QStringLiteral("The sound could not be encoded: %1").arg(AvError(r)), r);
            return false;
        }
        ++m_audioPackets;
        if (!writePacket(m_audioEncoder, m_audioStream, m_audioOutPacket))
            ok = false;
        av_packet_unref(m_audioOutPacket);
    }
    return ok;
}

// Runs once, from finish. The null frame must follow the short piece, as the encoder accepts
// nothing after it.
void CMp4Writer::flushAudio()
{
    if (!m_audio || !m_audioEncoder || m_audioFlushed)
        return;
    m_audioFlushed = true;
    // The last short piece goes as it is (the encoder takes a short last
    // frame), then the encoder is drained.
    if (!m_audioFifo.empty())
        sendAudioSamples(int(m_audioFifo.size()));
    submit({EncodeJob::Kind::Audio, nullptr});
}

bool CMp4Writer::Close()
{
    return finish(true);
}

void CMp4Writer::Discard()
{
    finish(false);
}

// The common end of Close and Discard, which also clears up after an Open that failed halfway. The
// order matters: encoders drained, workers stopped, trailer written, codecs freed, file closed,
// and only then the name taken. The FFmpeg calls used for freeing accept null, so parts that were
// never made need no checks.
bool CMp4Writer::finish(bool keep)
{
    const QString where = QDir::toNativeSeparators(m_target);
    bool ok = keep && m_headerWritten;
    if (m_headerWritten) {
        if (keep) {
            FlushVideo();
            flushAudio();
        }
        // The trailer is written on this thread, so the encode worker must have finished with the
        // container before.
        stopWorkers();  // everything handed in is written first
        if (keep) {
            const int trailer = av_write_trailer(m_output);
            if (trailer < 0)
                setError(QStringLiteral("Cannot write %1: %2").arg(where, AvError(trailer)), trailer);
        }
        m_headerWritten = false;
    }
    // Also covers an Open that failed before the header; after the call above it finds nothing
    // left to stop.
    stopWorkers();
    sws_freeContext(m_toBgra);
    sws_freeContext(m_toYuv);
    sws_freeContext(m_toYuvDirect);
    m_toBgra = m_toYuv = m_toYuvDirect = nullptr;
    av_packet_free(&m_inPacket);
    av_packet_free(&m_outPacket);
    av_packet_free(&m_audioInPacket);
    av_packet_free(&m_audioOutPacket);
    av_frame_free(&m_decoded);
    av_frame_free(&m_bgra);
    av_frame_free(&m_yuv);
    // Freed after the workers have stopped, when no job holds a picture any more.
    for (AVFrame*& f : m_pictures)
        av_frame_free(&f);
    m_pictures.clear();
    av_frame_free(&m_audioDecoded);
    av_frame_free(&m_aacFrame);
    avcodec_free_context(&m_decoder);
    avcodec_free_context(&m_encoder);
    avcodec_free_context(&m_audioDecoder);
    avcodec_free_context(&m_audioEncoder);
    if (m_output) {
        if (m_fileOpen) {
            // Output is buffered, so a failed write may show up only in this field and not in the
            // result of the call that caused it.
            if (keep && m_output->pb && m_output->pb->error < 0)
                setError(QStringLiteral("Cannot write %1: %2").arg(where, AvError(m_output->pb->error)),
                         m_output->pb->error);
            // Closing writes out the rest of the buffer and can therefore be the first to meet a
            // full disk; its result counts like any other write.
            const int closed = avio_closep(&m_output->pb);
            if (keep && closed < 0)
                setError(QStringLiteral("Cannot write %1: %2").arg(where, AvError(closed)), closed);
        }
        avformat_free_context(m_output);
        m_output = nullptr;
    }
    // Judged only now, when the trailer and the close have had their chance to report an error.
    ok = ok && !m_encodeFailed && ErrorString().isEmpty();
    // Only a whole file takes the name; anything less goes.
    if (!m_tempPath.isEmpty()) {
        QString error;
        if (ok && !CommitAtomicTemp(m_tempPath, m_target, &error)) {
            setError(error);
            ok = false;
        } else if (!ok) {
            ::unlink(QFile::encodeName(m_tempPath).constData());
        }
        m_tempPath.clear();
    }
    m_fileOpen = false;
    m_videoStream = m_audioStream = nullptr;
    m_audioFifo.clear();
    m_pending.clear();
    // Reset only after ok has been worked out from it.
    m_encodeFailed = false;
    return ok;
}

}  // namespace tl
