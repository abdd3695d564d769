#include "player/export/Mp4Writer.h"

#include "player/codec/CodecLog.h"
#include "player/core/DrawHelpers.h"
#include "player/core/MosaicRegions.h"
#include "player/export/Mp4Stamp.h"

#include <QCoreApplication>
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

namespace tl {
namespace {

constexpr int kMaxSide = 4096;

// Fills a YUV 4:2:0 picture with black.
void FillBlack(AVFrame* f)
{
    for (int y = 0; y < f->height; ++y)
        std::memset(f->data[0] + std::ptrdiff_t(y) * f->linesize[0], 16, std::size_t(f->width));
    for (int plane = 1; plane < 3; ++plane)
        for (int y = 0; y < (f->height + 1) / 2; ++y)
            std::memset(f->data[plane] + std::ptrdiff_t(y) * f->linesize[plane], 128, std::size_t((f->width + 1) / 2));
}

// A scaler that cuts each picture into slices for all cores (the result is
// the same as one thread's).
SwsContext* NewScaler(int srcW, int srcH, AVPixelFormat srcFormat, int dstW, int dstH, AVPixelFormat dstFormat,
                      int threads = 0)
{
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
    const std::uint32_t* rows = mask ? MosaicRowsOf(*mask, channel) : nullptr;
    return rows && std::any_of(rows, rows + MosaicRegions::kRows, [](std::uint32_t r) { return r != 0; });
}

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

}  // namespace

CMp4Writer::CMp4Writer()
{
    InstallCodecLog();
}

CMp4Writer::~CMp4Writer()
{
    Close();
}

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

bool CMp4Writer::Open(const QString& fileName, int width, int height, int frameRate, bool audio)
{
    if (m_output || width < 16 || height < 16 || width > kMaxSide || height > kMaxSide || frameRate < 1 ||
        frameRate > 240)
        return false;
    m_audio = audio;
    const QByteArray name = QFile::encodeName(fileName);
    if (avformat_alloc_output_context2(&m_output, nullptr, nullptr, name.constData()) < 0 || !m_output)
        return false;
    if (!addVideoStream(width, height, frameRate))
        return false;
    if (audio && !addAudioStream())
        return false;
    if (avio_open(&m_output->pb, name.constData(), AVIO_FLAG_WRITE) < 0)
        return false;
    m_fileOpen = true;
    if (avformat_write_header(m_output, nullptr) < 0)
        return false;
    m_headerWritten = true;
    startWorker();
    startStamper();
    if (!m_fonts.created() && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        m_fonts.Create();
    return true;
}

bool CMp4Writer::addVideoStream(int width, int height, int frameRate)
{
    const AVCodec* decoder = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (!decoder || !(m_decoder = avcodec_alloc_context3(decoder)))
        return false;
    m_decoder->flags |= AV_CODEC_FLAG_LOW_DELAY;
    m_decoder->thread_count = 0;
    m_decoder->thread_type = FF_THREAD_SLICE;  // frame threads would hold pictures back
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
    FillBlack(m_yuv);
    m_toYuv = NewScaler(width, H, AV_PIX_FMT_BGRA, width, H, AV_PIX_FMT_YUV420P);
    if (!m_toYuv)
        return false;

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
    m_encoder->time_base = AVRational{1, frameRate};
    m_encoder->framerate = AVRational{frameRate, 1};
    m_encoder->profile = FF_PROFILE_H264_BASELINE;
    m_encoder->max_b_frames = 0;
    m_encoder->qmin = kQMin;
    m_encoder->qmax = kQMax;
    if (m_output->oformat->flags & AVFMT_GLOBALHEADER)
        m_encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // The encoder uses every core (frame threads: more pictures held back,
    // drained by FlushVideo; the pictures and their times stay the same).
    m_encoder->thread_count = 0;
    av_opt_set(m_encoder->priv_data, "profile", "baseline", 0);
    if (avcodec_open2(m_encoder, encoder, nullptr) < 0)
        return false;
    if (avcodec_parameters_from_context(m_videoStream->codecpar, m_encoder) < 0)
        return false;
    m_videoStream->time_base = m_encoder->time_base;
    m_videoStream->avg_frame_rate = m_encoder->framerate;
    m_width = width;
    m_height = H;
    m_frameRate = frameRate;
    return true;
}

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
    m_audioEncoder->time_base = AVRational{1, kAudioRate};
    if (m_output->oformat->flags & AVFMT_GLOBALHEADER)
        m_audioEncoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(m_audioEncoder, aac, nullptr) < 0)
        return false;
    if (avcodec_parameters_from_context(m_audioStream->codecpar, m_audioEncoder) < 0)
        return false;
    m_audioStream->time_base = m_audioEncoder->time_base;

    m_audioFrameSize = m_audioEncoder->frame_size;
    m_audioDecoded = av_frame_alloc();
    m_aacFrame = av_frame_alloc();
    m_audioInPacket = av_packet_alloc();
    m_audioOutPacket = av_packet_alloc();
    return m_audioDecoded && m_aacFrame && m_audioInPacket && m_audioOutPacket && m_audioEncoder->frame_size > 0;
}

void CMp4Writer::SetOverlayInfo(OverlayItems items, const QString& vehicleId, const QString& userId)
{
    waitStampIdle();
    m_items = items;
    m_context.vehicleId = vehicleId;
    m_context.driverId = userId;
}

void CMp4Writer::SetStampContext(const FrameInfoContext& context)
{
    waitStampIdle();
    const QString vehicle = m_context.vehicleId;
    const QString user = m_context.driverId;
    m_context = context;
    m_context.vehicleId = vehicle;
    m_context.driverId = user;
}

bool CMp4Writer::decodeVideo(const std::uint8_t* data, std::size_t size)
{
    const std::uint8_t* payload = data;
    std::size_t payloadSize = size;
    if (size >= sizeof(VideoFrameHeader)) {
        VideoFrameHeader header;
        std::memcpy(&header, data, sizeof header);
        switch (CheckVideoFrameHeader(header, std::uint32_t(size))) {
        case VideoHeaderCheck::Valid:
            payload += sizeof header;
            payloadSize -= sizeof header;
            break;
        case VideoHeaderCheck::Invalid: return false;
        case VideoHeaderCheck::NoHeader: break;
        }
    }
    if (payloadSize == 0 || payloadSize > (64u << 20))
        return false;
    // The packet gets its own padded copy: the decoder may read past the end.
    if (av_new_packet(m_inPacket, int(payloadSize)) < 0)
        return false;
    std::memcpy(m_inPacket->data, payload, payloadSize);
    const int sent = avcodec_send_packet(m_decoder, m_inPacket);
    av_packet_unref(m_inPacket);
    if (sent < 0)
        return false;
    bool got = false;
    for (;;) {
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

bool CMp4Writer::WriteVideoFrame(const std::uint8_t* data, std::size_t size, const MediaFrameInfo& record)
{
    if (!m_headerWritten || m_videoFlushed)
        return false;
    AVFrame* decoded = nullptr;
    if (data && size > 0) {
        if (!decodeVideo(data, size))
            return false;
        // The stamp worker gets a reference of its own to the decoded picture.
        decoded = av_frame_clone(m_decoded);
        if (!decoded)
            return false;
    }
    const std::int64_t pts = m_videoPts++;
    return submitStamp({StampJob::Kind::Picture, decoded, record, pts}) && !m_encodeFailed;
}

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
    m_pictures.push_back(f);
    return av_frame_clone(f);
}

bool CMp4Writer::stampRows(const AVFrame* decoded, const MediaFrameInfo& record)
{
    // The picture goes to the output format once; only the strips of rows
    // that carry text make the round trip through 32-bit colour. A picture
    // that is already in the output size and format is copied as it is.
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
    std::vector<bool> strips(std::size_t(m_height / kStripRows), false);
    if (!texts.empty()) {
        const int lineHeight = QFontMetrics(*font).height();
        for (const StampText& t : texts) {
            if (t.text.isEmpty())
                continue;
            // The outline and any glyph reaching past the line get a margin.
            const int top = std::max(0, t.y - 4);
            const int bottom = std::min(m_height - 1, t.y + lineHeight + 4);
            for (int strip = top / kStripRows; strip <= bottom / kStripRows; ++strip)
                strips[std::size_t(strip)] = true;
        }
    }
    if (std::find(strips.begin(), strips.end(), true) != strips.end()) {
        if (!m_stripToBgra)
            m_stripToBgra = NewScaler(m_width, kStripRows, AV_PIX_FMT_YUV420P, m_width, kStripRows, AV_PIX_FMT_BGRA, 1);
        if (!m_stripToYuv)
            m_stripToYuv = NewScaler(m_width, kStripRows, AV_PIX_FMT_BGRA, m_width, kStripRows, AV_PIX_FMT_YUV420P, 1);
        if (!m_stripToBgra || !m_stripToYuv || av_frame_make_writable(m_bgra) < 0) {
            av_frame_free(&yuv);
            return false;
        }
        auto yuvRows = [yuv](int y, std::uint8_t* planes[4], int strides[4]) {
            for (int i = 0; i < 3; ++i) {
                planes[i] = yuv->data[i] + std::ptrdiff_t(i == 0 ? y : y / 2) * yuv->linesize[i];
                strides[i] = yuv->linesize[i];
            }
            planes[3] = nullptr;
            strides[3] = 0;
        };
        for (std::size_t s = 0; s < strips.size(); ++s) {
            if (!strips[s])
                continue;
            const int y = int(s) * kStripRows;
            std::uint8_t* planes[4];
            int strides[4];
            yuvRows(y, planes, strides);
            std::uint8_t* bgra[4] = {m_bgra->data[0] + std::ptrdiff_t(y) * m_bgra->linesize[0], nullptr, nullptr,
                                     nullptr};
            int bgraStride[4] = {m_bgra->linesize[0], 0, 0, 0};
            sws_scale(m_stripToBgra, planes, strides, 0, kStripRows, bgra, bgraStride);
        }
        QImage picture(m_bgra->data[0], m_width, m_height, m_bgra->linesize[0], QImage::Format_RGB32);
        DrawMp4Stamp(picture, font, m_items, record, m_context);
        for (std::size_t s = 0; s < strips.size(); ++s) {
            if (!strips[s])
                continue;
            const int y = int(s) * kStripRows;
            std::uint8_t* planes[4];
            int strides[4];
            yuvRows(y, planes, strides);
            const std::uint8_t* bgra[4] = {m_bgra->data[0] + std::ptrdiff_t(y) * m_bgra->linesize[0], nullptr,
                                           nullptr, nullptr};
            int bgraStride[4] = {m_bgra->linesize[0], 0, 0, 0};
            sws_scale(m_stripToYuv, bgra, bgraStride, 0, kStripRows, planes, strides);
        }
    }
    av_frame_free(&m_yuv);
    m_yuv = yuv;
    return true;
}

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

bool CMp4Writer::runStampJob(const StampJob& job)
{
    // Without a decoded picture the last one (black before the first) is
    // encoded again.
    if (job.decoded && !stampPicture(job.decoded, job.record)) {
        m_encodeFailed = true;
        return false;
    }
    AVFrame* picture = av_frame_clone(m_yuv);
    if (!picture) {
        m_encodeFailed = true;
        return false;
    }
    picture->pts = job.pts;
    return submit({Job::Kind::Video, picture});
}

void CMp4Writer::startStamper()
{
    if (!m_stamper.joinable())
        m_stamper = std::thread([this] { stamperLoop(); });
}

void CMp4Writer::stopStamper()
{
    if (!m_stamper.joinable())
        return;
    submitStamp({StampJob::Kind::Stop, nullptr, MediaFrameInfo{}, 0});
    m_stamper.join();
}

bool CMp4Writer::submitStamp(StampJob job)
{
    if (!m_stamper.joinable()) {
        const bool ok = job.kind == StampJob::Kind::Stop || runStampJob(job);
        av_frame_free(&job.decoded);
        return ok;
    }
    std::unique_lock lock(m_stampLock);
    m_stampChanged.wait(lock, [this] { return m_stampQueue.size() < kQueueDepth; });
    m_stampQueue.push_back(job);
    m_stampChanged.notify_all();
    return true;
}

void CMp4Writer::waitStampIdle()
{
    std::unique_lock lock(m_stampLock);
    m_stampChanged.wait(lock, [this] { return m_stampQueue.empty() && !m_stamperBusy; });
}

void CMp4Writer::stamperLoop()
{
    for (;;) {
        StampJob job{StampJob::Kind::Stop, nullptr, MediaFrameInfo{}, 0};
        {
            std::unique_lock lock(m_stampLock);
            m_stampChanged.wait(lock, [this] { return !m_stampQueue.empty(); });
            job = m_stampQueue.front();
            m_stampQueue.pop_front();
            m_stamperBusy = job.kind != StampJob::Kind::Stop;
            m_stampChanged.notify_all();
        }
        if (job.kind == StampJob::Kind::Stop)
            return;
        runStampJob(job);
        av_frame_free(&job.decoded);
        std::lock_guard lock(m_stampLock);
        m_stamperBusy = false;
        m_stampChanged.notify_all();
    }
}

bool CMp4Writer::writePacket(AVCodecContext* codec, AVStream* stream, AVPacket* packet)
{
    packet->stream_index = stream->index;
    av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
    return av_interleaved_write_frame(m_output, packet) >= 0;
}

bool CMp4Writer::encodeVideo(AVFrame* frame)
{
    if (avcodec_send_frame(m_encoder, frame) < 0)
        return false;
    bool ok = true;
    for (;;) {
        const int r = avcodec_receive_packet(m_encoder, m_outPacket);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            break;
        if (r < 0)
            return false;
        ++m_videoPackets;
        if (!writePacket(m_encoder, m_videoStream, m_outPacket))
            ok = false;
        av_packet_unref(m_outPacket);
    }
    return ok;
}

void CMp4Writer::FlushVideo()
{
    if (!m_headerWritten || !m_encoder || m_videoFlushed)
        return;
    m_videoFlushed = true;
    waitStampIdle();  // every picture is with the encode worker before the drain
    submit({Job::Kind::Video, nullptr});
    waitIdle();
}

void CMp4Writer::startWorker()
{
    if (!m_worker.joinable())
        m_worker = std::thread([this] { workerLoop(); });
}

void CMp4Writer::stopWorker()
{
    if (!m_worker.joinable())
        return;
    submit({Job::Kind::Stop, nullptr});
    m_worker.join();
}

bool CMp4Writer::submit(Job job)
{
    if (!m_worker.joinable()) {
        const bool ok = job.kind == Job::Kind::Stop || runJob(job);
        av_frame_free(&job.frame);
        return ok;
    }
    std::unique_lock lock(m_queueLock);
    m_queueChanged.wait(lock, [this] { return m_queue.size() < kQueueDepth; });
    m_queue.push_back(job);
    m_queueChanged.notify_all();
    return true;
}

void CMp4Writer::waitIdle()
{
    std::unique_lock lock(m_queueLock);
    m_queueChanged.wait(lock, [this] { return m_queue.empty() && !m_workerBusy; });
}

void CMp4Writer::workerLoop()
{
    for (;;) {
        Job job{Job::Kind::Stop, nullptr};
        {
            std::unique_lock lock(m_queueLock);
            m_queueChanged.wait(lock, [this] { return !m_queue.empty(); });
            job = m_queue.front();
            m_queue.pop_front();
            m_workerBusy = job.kind != Job::Kind::Stop;
            m_queueChanged.notify_all();
        }
        if (job.kind == Job::Kind::Stop)
            return;
        runJob(job);
        av_frame_free(&job.frame);
        std::lock_guard lock(m_queueLock);
        m_workerBusy = false;
        m_queueChanged.notify_all();
    }
}

bool CMp4Writer::runJob(const Job& job)
{
    bool ok = true;
    if (job.kind == Job::Kind::Video)
        ok = encodeVideo(job.frame);
    else if (job.kind == Job::Kind::Audio)
        ok = encodeAudio(job.frame);
    if (!ok)
        m_encodeFailed = true;
    return ok;
}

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
    std::memcpy(frame->data[0], m_audioFifo.data(), std::size_t(count) * sizeof(float));
    m_audioFifo.erase(m_audioFifo.begin(), m_audioFifo.begin() + count);
    // Sound is timed by its samples.
    frame->pts = m_audioPts;
    m_audioPts += count;
    return submit({Job::Kind::Audio, frame}) && !m_encodeFailed;
}

bool CMp4Writer::encodeAudio(AVFrame* frame)
{
    if (avcodec_send_frame(m_audioEncoder, frame) < 0)
        return false;
    bool ok = true;
    for (;;) {
        const int r = avcodec_receive_packet(m_audioEncoder, m_audioOutPacket);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            break;
        if (r < 0)
            return false;
        ++m_audioPackets;
        if (!writePacket(m_audioEncoder, m_audioStream, m_audioOutPacket))
            ok = false;
        av_packet_unref(m_audioOutPacket);
    }
    return ok;
}

void CMp4Writer::flushAudio()
{
    if (!m_audio || !m_audioEncoder || m_audioFlushed)
        return;
    m_audioFlushed = true;
    // The last short piece goes as it is (the encoder takes a short last
    // frame), then the encoder is drained.
    if (!m_audioFifo.empty())
        sendAudioSamples(int(m_audioFifo.size()));
    submit({Job::Kind::Audio, nullptr});
}

void CMp4Writer::Close()
{
    if (m_headerWritten) {
        FlushVideo();
        flushAudio();
        stopStamper();
        stopWorker();  // everything handed in is written first
        av_write_trailer(m_output);
        m_headerWritten = false;
    }
    stopStamper();
    stopWorker();
    sws_freeContext(m_toBgra);
    sws_freeContext(m_toYuv);
    sws_freeContext(m_toYuvDirect);
    sws_freeContext(m_stripToBgra);
    sws_freeContext(m_stripToYuv);
    m_toBgra = m_toYuv = m_toYuvDirect = m_stripToBgra = m_stripToYuv = nullptr;
    av_packet_free(&m_inPacket);
    av_packet_free(&m_outPacket);
    av_packet_free(&m_audioInPacket);
    av_packet_free(&m_audioOutPacket);
    av_frame_free(&m_decoded);
    av_frame_free(&m_bgra);
    av_frame_free(&m_yuv);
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
        if (m_fileOpen)
            avio_closep(&m_output->pb);
        avformat_free_context(m_output);
        m_output = nullptr;
    }
    m_fileOpen = false;
    m_videoStream = m_audioStream = nullptr;
    m_audioFifo.clear();
    m_encodeFailed = false;
}

}  // namespace tl
