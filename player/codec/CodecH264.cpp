/*
 * Turns one recorded H.264 frame at a time into a BGR picture, in two halves that meet in
 * m_decodedFrame. Decode strips an optional header, opens or reopens the decoder for the frame's
 * size and leaves the newest picture there; GetPicture converts it into m_picture, mirrors it in
 * place and may filter it into m_filteredPicture. m_hasPicture links the halves and is cleared
 * before each decode. The Locked methods, DecodePayload, PrepareConverter and the colour detail
 * helpers expect the caller to hold m_lock, which is not recursive. The filters are plain
 * functions on pixel rows and touch no members.
 */
#include "player/codec/CodecH264.h"

#include "player/codec/CodecLog.h"
#include "player/core/RecordingFiles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

namespace tl {

namespace {

constexpr std::size_t kHeaderSize = sizeof(VideoFrameHeader);

void LogLine(int line, int level, const char* text)
{
    CodecLog("CodecH264", line, level, text);
}

// With both sides capped at 4096 the largest BGR picture is 4096 x 4096 x 3 = 50,331,648 bytes, so
// row offsets and buffer sizes stay far from overflow.
bool SizeAccepted(int width, int height)
{
    return width > 0 && height > 0 && width <= kMaxVideoWidth && height <= kMaxVideoHeight;
}

}  // namespace

CCodecH264::CCodecH264() = default;

CCodecH264::~CCodecH264()
{
    Close();
}

bool CCodecH264::IsOpen() const
{
    std::lock_guard lock(m_lock);
    return IsOpenLocked();
}

int CCodecH264::Width() const
{
    std::lock_guard lock(m_lock);
    return m_width;
}

int CCodecH264::Height() const
{
    std::lock_guard lock(m_lock);
    return m_height;
}

// The converter is the last thing OpenLocked creates, so a half-finished open counts as closed.
// The packet, the received frame and the picture buffers need no test here: OpenLocked closes
// everything if one of them is missing.
bool CCodecH264::IsOpenLocked() const
{
    return m_decoder && m_decoderContext && m_decodedFrame && m_outputFrame && m_converter;
}

bool CCodecH264::Open(int width, int height)
{
    std::lock_guard lock(m_lock);
    return OpenLocked(width, height);
}

bool CCodecH264::OpenLocked(int width, int height)
{
    // Any single leftover forces a full close, because a failed avcodec_open2 leaves its context
    // behind and the assignments below would leak it.
    if (m_decoder || m_decoderContext || m_decodedFrame || m_outputFrame || m_converter)
        CloseLocked();
    if (!SizeAccepted(width, height) || av_image_check_size(unsigned(width), unsigned(height), 0, nullptr) < 0)
        return false;

    m_decoder = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (!m_decoder) {
        LogLine(__LINE__, AV_LOG_ERROR, "Codec not found");
        return false;
    }
    m_decoderContext = avcodec_alloc_context3(m_decoder);
    if (!m_decoderContext)
        return false;
    if (avcodec_open2(m_decoderContext, m_decoder, nullptr) < 0)
        return false;  // the context stays until the next Close

    m_decodedFrame = av_frame_alloc();
    m_receivedFrame = av_frame_alloc();
    m_outputFrame = av_frame_alloc();
    m_packet = av_packet_alloc();
    // Rows are packed without padding, e.g. 704 x 576 needs 1,216,512 bytes. The mirror loop and
    // the filters count on a stride of exactly width * 3.
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * 3;
    m_picture = static_cast<std::uint8_t*>(av_malloc(bytes));
    m_filteredPicture = static_cast<std::uint8_t*>(av_mallocz(bytes));
    if (!m_decodedFrame || !m_receivedFrame || !m_outputFrame || !m_packet || !m_picture ||
        !m_filteredPicture) {
        CloseLocked();
        return false;
    }
    // The output frame only points into m_picture and holds no reference to it, so sws_scale
    // writes straight into that buffer and CloseLocked has to free it separately.
    av_image_fill_arrays(m_outputFrame->data, m_outputFrame->linesize, m_picture, AV_PIX_FMT_BGR24,
                         width, height, 1);
    m_outputFrame->format = AV_PIX_FMT_BGR24;
    m_outputFrame->width = width;
    m_outputFrame->height = height;

    // The size must be stored before PrepareConverter, which reads it from the members.
    m_width = width;
    m_height = height;
    // A converter for the usual 4:2:0 layout is made before any picture exists, so IsOpenLocked
    // holds and the picture controls work from here on. DecodePayload replaces it if the stream
    // turns out to use another format.
    if (!PrepareConverter(AV_PIX_FMT_YUV420P)) {
        CloseLocked();
        return false;
    }
    m_pixelFormat = AV_PIX_FMT_BGR24;
    InstallCodecLog();
    return true;
}

// Makes m_converter fit the given source format. A matching converter is reused; otherwise the new
// one is created before the old one is freed, so a failure leaves the old converter and its format
// in place.
bool CCodecH264::PrepareConverter(int sourceFormat)
{
    if (m_converter && m_converterSource == sourceFormat)
        return true;
    const auto format = AVPixelFormat(sourceFormat);
    if (!sws_isSupportedInput(format)) {
        char text[128];
        std::snprintf(text, sizeof text, "[Decode()] unsupported picture format %s",
                      av_get_pix_fmt_name(format) ? av_get_pix_fmt_name(format) : "?");
        LogLine(__LINE__, AV_LOG_ERROR, text);
        return false;
    }
    // A converter for another source format keeps the picture controls.
    int brightness = 0, contrast = 1 << 16, saturation = 1 << 16;
    // The controls are stored only inside the converter, so they are read out before it is freed.
    // Without a converter, as during an open, nothing is carried over and the new one starts
    // neutral.
    const bool keep = m_converter && ReadColorDetails(brightness, contrast, saturation);
    // The recorder's 4:2:0 pictures take the fast converter; for other
    // layouts its chroma filtering is visibly off, so they get bicubic.
    const bool fast = format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P;
    SwsContext* converter =
        sws_getContext(m_width, m_height, format, m_width, m_height, AV_PIX_FMT_BGR24,
                       fast ? SWS_FAST_BILINEAR : SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!converter)
        return false;
    sws_freeContext(m_converter);
    m_converter = converter;
    m_converterSource = sourceFormat;
    // Must follow the assignment of m_converter, since WriteColorDetails works on that member.
    if (keep)
        WriteColorDetails(brightness, contrast, saturation);
    return true;
}

void CCodecH264::Close()
{
    // A decode or conversion running on another thread finishes first.
    std::lock_guard lock(m_lock);
    CloseLocked();
}

// An object that is not completely open is closed instead, which also clears the remains of a
// failed open.
void CCodecH264::Flush()
{
    std::lock_guard lock(m_lock);
    if (!IsOpenLocked()) {
        CloseLocked();
        return;
    }
    // Drops the decoder's reference pictures and queued output while the context stays open, which
    // is cheaper than a close and a new open.
    avcodec_flush_buffers(m_decoderContext);
    av_frame_unref(m_decodedFrame);
    av_frame_unref(m_receivedFrame);
    m_hasPicture = false;
    WriteColorDetails(0, 1 << 16, 1 << 16);
}

// Works on a partly built object and may be called twice: the FFmpeg free calls accept null and
// reset the pointers they are given. sws_freeContext takes the pointer by value, so m_converter is
// reset by hand.
void CCodecH264::CloseLocked()
{
    av_freep(&m_picture);
    av_freep(&m_filteredPicture);
    sws_freeContext(m_converter);
    m_converter = nullptr;
    m_converterSource = -1;
    av_frame_free(&m_decodedFrame);
    av_frame_free(&m_receivedFrame);
    av_frame_free(&m_outputFrame);
    av_packet_free(&m_packet);
    av_buffer_unref(&m_packetBuffer);
    avcodec_free_context(&m_decoderContext);
    m_decoder = nullptr;
    m_width = 0;
    m_height = 0;
    m_pixelFormat = -1;
    m_hasPicture = false;  // the decoded frame is gone with it
}

bool CCodecH264::Decode(int width, int height, const std::uint8_t* data, std::size_t size)
{
    // Refused before the lock is taken, so bad input neither waits for a running conversion nor
    // changes the picture already held.
    if (!data || size == 0 || size > kMaxVideoFrameData || !SizeAccepted(width, height))
        return false;

    const std::uint8_t* payload = data;
    std::size_t payloadSize = size;
    std::uint32_t marker = 0;
    // Copied rather than read through a cast because data may be unaligned. Data without the
    // marker is treated as bare payload from its first byte.
    if (size >= sizeof marker)
        std::memcpy(&marker, data, sizeof marker);
    if (marker == kVideoFrameMarker) {
        if (size < kHeaderSize)
            return false;
        VideoFrameHeader header;
        std::memcpy(&header, data, kHeaderSize);
        // The check gets the size with the header included; only afterwards is the header cut off
        // the payload.
        if (CheckVideoFrameHeader(header, std::uint32_t(size)) != VideoHeaderCheck::Valid)
            return false;
        payload += kHeaderSize;
        payloadSize -= kHeaderSize;
    }

    std::lock_guard lock(m_lock);
    // Cleared first, so that every failure below leaves GetPicture without a picture instead of
    // showing the previous one again.
    m_hasPicture = false;
    // Example: the first try gives NoPicture, the decoder is closed, and the second try opens a
    // new one and sends the same payload. From then on a failure also returns true. If the second
    // try gives NoPicture too, that decoder stays open for the next frame.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The frame was taken by the first try: what the retry makes of it
        // (a fresh decoder may lack the parameter sets) is not judged.
        const bool taken = attempt > 0;
        if (!IsOpenLocked() && !OpenLocked(width, height))
            return taken;
        // The converter and the picture buffers are made for one size, so a new frame size needs a
        // complete reopen. This also returns the picture controls to neutral.
        if (m_width != width || m_height != height) {
            CloseLocked();
            if (!OpenLocked(width, height))
                return taken;
        }
        switch (DecodePayload(payload, payloadSize)) {
        case Step::Failed:
            return taken;
        case Step::Picture:
            m_hasPicture = true;
            return true;
        case Step::NoPicture:
            // The decoder took the frame but gave nothing: start again with
            // a fresh decoder, once.
            if (attempt == 0)
                CloseLocked();
            break;
        }
    }
    return true;
}

// Sends one payload and drains the decoder. Failed covers library errors and unusable pictures,
// NoPicture means the data was accepted without output, and Picture means m_decodedFrame and
// m_converter are both ready for GetPicture.
CCodecH264::Step CCodecH264::DecodePayload(const std::uint8_t* payload, std::size_t size)
{
    // The decoder reads a little past the end of the data: decode from our
    // own padded buffer, kept between frames while nobody else holds it.
    const std::size_t needed = size + AV_INPUT_BUFFER_PADDING_SIZE;
    // The decoder may still hold a reference to the last packet's data. Overwriting it would
    // change input that is in use, so a shared buffer is let go and lives on until its last holder
    // drops it.
    if (!m_packetBuffer || std::size_t(m_packetBuffer->size) < needed ||
        !av_buffer_is_writable(m_packetBuffer)) {
        av_buffer_unref(&m_packetBuffer);
        m_packetBuffer = av_buffer_alloc(needed);
        if (!m_packetBuffer)
            return Step::Failed;
    }
    std::memcpy(m_packetBuffer->data, payload, size);
    // Cleared for each frame, because a reused buffer can hold bytes of a longer earlier frame
    // where this frame's padding begins.
    std::memset(m_packetBuffer->data + size, 0, AV_INPUT_BUFFER_PADDING_SIZE);

    av_packet_unref(m_packet);
    // The packet gets its own reference, which lets the decoder keep the data without copying it.
    // The av_packet_unref after sending drops only the packet's share.
    m_packet->buf = av_buffer_ref(m_packetBuffer);
    if (!m_packet->buf)
        return Step::Failed;
    m_packet->data = m_packetBuffer->data;
    // The cast cannot truncate: Decode limits the size to 16 MiB, which is 16,777,216.
    m_packet->size = int(size);
    m_packet->pts = AV_NOPTS_VALUE;
    m_packet->dts = AV_NOPTS_VALUE;
    m_packet->stream_index = 0;
    m_packet->flags = 0;

    const int sent = avcodec_send_packet(m_decoderContext, m_packet);
    av_packet_unref(m_packet);
    if (sent < 0)
        return Step::Failed;

    bool got = false;
    // If several pictures come out, the last one wins. Receiving goes through m_receivedFrame
    // because avcodec_receive_frame clears its target even when it has nothing to give; received
    // directly, the wanted picture would be lost on the final EAGAIN.
    for (;;) {
        const int r = avcodec_receive_frame(m_decoderContext, m_receivedFrame);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            break;
        if (r < 0)
            return Step::Failed;
        // av_frame_move_ref does not release what its target holds, so the older picture is
        // dropped first.
        av_frame_unref(m_decodedFrame);
        av_frame_move_ref(m_decodedFrame, m_receivedFrame);
        got = true;
    }
    if (!got)
        return Step::NoPicture;
    // The size inside the stream can differ from the one passed to Decode. Such a picture is
    // refused, because the converter would read m_width x m_height pixels from it.
    if (m_decodedFrame->width != m_width || m_decodedFrame->height != m_height ||
        !m_decodedFrame->data[0]) {
        av_frame_unref(m_decodedFrame);
        return Step::Failed;
    }
    // Done here and not in GetPicture, so that an unsupported pixel format already makes Decode
    // report the frame as failed.
    if (!PrepareConverter(m_decodedFrame->format)) {
        av_frame_unref(m_decodedFrame);
        return Step::Failed;
    }
    return Step::Picture;
}

const std::uint8_t* CCodecH264::GetPicture(bool mirror, int deinterlaceSetting, bool playing)
{
    std::lock_guard lock(m_lock);
    if (!m_hasPicture)
        return nullptr;
    if (!m_converter || !m_decodedFrame || !m_decodedFrame->data[0] || !m_picture)
        return nullptr;

    // Each call converts afresh from m_decodedFrame. That is why mirroring in place is fine: a
    // second mirrored call starts from the unmirrored picture and does not flip it back.
    const int rows = sws_scale(m_converter, m_decodedFrame->data, m_decodedFrame->linesize, 0,
                               m_height, m_outputFrame->data, m_outputFrame->linesize);
    if (rows != m_height)
        return nullptr;

    if (mirror) {
        const std::size_t stride = std::size_t(m_width) * 3;
        for (int y = 0; y < m_height; ++y) {
            std::uint8_t* row = m_picture + stride * std::size_t(y);
            // Whole pixels are swapped, three bytes at once, so the BGR order survives. With width
            // 5 the pairs are 0 and 4, then 1 and 3; pixel 2 stays.
            for (int i = 0, j = m_width - 1; i < m_width / 2; ++i, --j)
                std::swap_ranges(row + 3 * i, row + 3 * i + 3, row + 3 * j);
        }
    }

    const int mode = DeinterlaceMode(deinterlaceSetting, playing);
    // Only pictures 720 wide and at least 480 high are filtered; others are returned as converted,
    // whatever the setting. The filters need a second buffer because they read source rows next to
    // the one being written.
    if (m_width == 720 && m_height >= 480 && mode != kDeinterlaceOff) {
        Deinterlace(m_picture, m_filteredPicture, m_width, m_height, mode);
        return m_filteredPicture;
    }
    return m_picture;
}

// Resolves only the automatic value; any other setting passes through unchanged, even one that
// names no mode.
int CCodecH264::DeinterlaceMode(int setting, bool playing)
{
    if (setting == kDeinterlaceAuto)
        return playing ? kDeinterlaceBlend : kDeinterlaceComb;
    return setting;
}

namespace {

// Keeps the even rows and rebuilds each odd row from its neighbours. With height 4, rows 0 and 2
// are copied, row 1 becomes the average of 0 and 2, and row 3 repeats row 2. Averages round down:
// 10 and 13 give 11.
void LineInterpolate(const std::uint8_t* src, std::uint8_t* dst, std::size_t stride, int height)
{
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = src + stride * std::size_t(y);
        std::uint8_t* out = dst + stride * std::size_t(y);
        if (y % 2 == 0 || y + 1 >= height) {
            // Even rows, and the last odd row with nothing below it.
            std::memcpy(out, y % 2 == 0 ? row : row - stride, stride);
            continue;
        }
        const std::uint8_t* above = row - stride;
        const std::uint8_t* below = row + stride;
        for (std::size_t i = 0; i < stride; ++i)
            out[i] = std::uint8_t((unsigned(above[i]) + unsigned(below[i])) / 2);
    }
}

// Bytes of a 64-bit word shifted each on its own.
inline std::uint64_t Half(std::uint64_t v)
{
    // The mask clears each byte's lowest bit, which would otherwise slide into the top of the byte
    // below. For 0x0301 the result is 0x0100, that is 3/2 = 1 and 1/2 = 0; an unmasked shift would
    // give 0x0180.
    return (v & 0xFEFEFEFEFEFEFEFEull) >> 1;
}
inline std::uint64_t Quarter(std::uint64_t v)
{
    // Two bits are shifted out here, so two are masked; 255 becomes 63.
    return (v & 0xFCFCFCFCFCFCFCFCull) >> 2;
}
inline std::uint64_t Load(const std::uint8_t* p)
{
    std::uint64_t v;
    // memcpy allows any alignment. Byte order does not matter, since every byte is handled alone
    // and stored back the same way.
    std::memcpy(&v, p, sizeof v);
    return v;
}

// out = a/2 + b/2 (each term halved before the sum), eight bytes at a time.
void BlendTwo(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out, std::size_t n)
{
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        // The sum cannot carry into the next byte, as 127 + 127 is 254. Halving first loses the
        // low bits, so two white bytes of 255 give 254; the tail loop does the same to keep the
        // row's end identical.
        const std::uint64_t v = Half(Load(a + i)) + Half(Load(b + i));
        std::memcpy(out + i, &v, sizeof v);
    }
    for (; i < n; ++i)
        out[i] = std::uint8_t((a[i] >> 1) + (b[i] >> 1));
}

// out = a/4 + b/2 + c/4 (each term shifted before the sum).
void BlendThree(const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* c,
                std::uint8_t* out, std::size_t n)
{
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        // At most 63 + 127 + 63 = 253, so again no carry. Bytes 100, 50 and 20 give 25 + 25 + 5 =
        // 55.
        const std::uint64_t v = Quarter(Load(a + i)) + Half(Load(b + i)) + Quarter(Load(c + i));
        std::memcpy(out + i, &v, sizeof v);
    }
    for (; i < n; ++i)
        out[i] = std::uint8_t((a[i] >> 2) + (b[i] >> 1) + (c[i] >> 2));
}

// Softens every row, even and odd, with its neighbours. The first and last rows have one neighbour
// and use the two-row blend; with fewer than two rows there is nothing to mix and the picture is
// copied.
void Blend(const std::uint8_t* src, std::uint8_t* dst, std::size_t stride, int height)
{
    if (height < 2) {
        std::memcpy(dst, src, stride * std::size_t(height));
        return;
    }
    auto row = [&](int y) { return src + stride * std::size_t(y); };
    BlendTwo(row(0), row(1), dst, stride);
    for (int y = 1; y < height - 1; ++y)
        BlendThree(row(y - 1), row(y), row(y + 1), dst + stride * std::size_t(y), stride);
    BlendTwo(row(height - 2), row(height - 1), dst + stride * std::size_t(height - 1), stride);
}

// The comb measure of one pixel of row k: P, C, N are the pixels above, at
// and below it (BGR order).
inline std::int32_t CombMeasure(const std::uint8_t* p, const std::uint8_t* c, const std::uint8_t* n)
{
    // Positive when the pixel is brighter or darker than both neighbours, reduced by how much
    // those differ from each other. P = N = 100 with C = 140 gives 40 * 40 = 1600; an even slope
    // 100, 120, 140 gives -400 - 244 = -644. The largest product, 625 * 255 * 255, fits 32 bits.
    auto d = [&](int ch) {
        const std::int32_t P = p[ch], C = c[ch], N = n[ch];
        return (P - C) * (N - C) - (625 * (P - N) * (P - N)) / 4096;
    };
    // Red counts 3, green 6 and blue 1, so a grey pixel scores ten times its channel value.
    return 3 * d(2) + 6 * d(1) + d(0);
}

// Copies even rows and decides pixel by pixel in odd rows: where the surroundings look combed, the
// pixel is replaced by the average of the rows above and below, elsewhere it is kept. Still areas
// thus keep full vertical detail.
void CombFilter(const std::uint8_t* src, std::uint8_t* dst, int width, int height)
{
    const std::size_t stride = std::size_t(width) * 3;
    // Row -1 is read as row 1 and row `height` as row height - 2.
    auto row = [&](int y) {
        if (y < 0)
            y = 1;
        else if (y >= height)
            y = height - 2;
        return src + stride * std::size_t(std::max(y, 0));
    };
    // The measure of row k at byte offset x; row `height` measures 0.
    auto measure = [&](int k, std::size_t x) -> std::int32_t {
        if (k >= height)
            return 0;
        return CombMeasure(row(k - 1) + x, row(k) + x, row(k + 1) + x);
    };
    for (int y = 0; y < height; ++y) {
        std::uint8_t* out = dst + stride * std::size_t(y);
        if (y % 2 == 0) {
            std::memcpy(out, src + stride * std::size_t(y), stride);
            continue;
        }
        const std::uint8_t* cur = src + stride * std::size_t(y);
        const std::uint8_t* above = row(y - 1);
        const std::uint8_t* below = row(y + 1);
        for (std::size_t x = 0; x < stride; x += 3) {
            // Example in grey: rows alternating between 100 and 110 measure 1000 each, so the sum
            // is 4000 and the pixel is averaged. Alternating between 100 and 108 they measure 640,
            // the sum is 2560 and the pixel stays.
            const std::int32_t sum = measure(y - 1, x) + 2 * measure(y, x) + measure(y + 1, x);
            if (sum > 2916) {
                for (int ch = 0; ch < 3; ++ch)
                    out[x + ch] = std::uint8_t((above[x + ch] + below[x + ch]) >> 1);
            } else {
                std::memcpy(out + x, cur + x, 3);
            }
        }
    }
}

}  // namespace

// src and dst must be separate buffers of width * height * 3 bytes with unpadded rows. The
// automatic setting is not resolved here: passed unchanged it falls to the default branch and only
// copies, so call DeinterlaceMode first.
void CCodecH264::Deinterlace(const std::uint8_t* src, std::uint8_t* dst, int width, int height,
                             int mode)
{
    if (!src || !dst || width <= 0 || height <= 0)
        return;
    const std::size_t stride = std::size_t(width) * 3;
    switch (mode) {
    case kDeinterlaceLines:
        LineInterpolate(src, dst, stride, height);
        break;
    case kDeinterlaceBlend:
        Blend(src, dst, stride, height);
        break;
    case kDeinterlaceComb:
        CombFilter(src, dst, width, height);
        break;
    default:
        std::memcpy(dst, src, stride * std::size_t(height));
        break;
    }
}

// Picture controls ---------------------------------------------------------

int CCodecH264::BrightnessToFixed(int percent)
{
    // Adding 50 before dividing by 100 rounds positive values to the nearest: 33 percent becomes
    // 21627. The setters keep percent within 100 either way, far from overflow.
    return (percent * 65536 + 50) / 100;
}

int CCodecH264::ScaleToFixed(int percent)
{
    // Contrast and saturation are factors around 1.0: 0 percent gives 65536, 100 gives 131072 and
    // -100 gives 0.
    return ((percent + 100) * 65536 + 50) / 100;
}

int CCodecH264::FixedToBrightness(int fixed)
{
    // The added 32768 is half of 65536, so the shift rounds to the nearest percent and a value
    // that was set reads back unchanged: 21627 gives 33 again. The 64-bit product keeps large
    // inputs from overflowing.
    return int((std::int64_t(fixed) * 100 + 32768) >> 16);
}

int CCodecH264::FixedToScale(int fixed)
{
    return int((std::int64_t(fixed) * 100 + 32768) >> 16) - 100;
}

bool CCodecH264::ReadColorDetails(int& brightness, int& contrast, int& saturation) const
{
    if (!m_converter)
        return false;
    int* invTable = nullptr;
    int* table = nullptr;
    int srcRange = 0, dstRange = 0;
    return sws_getColorspaceDetails(m_converter, &invTable, &srcRange, &table, &dstRange,
                                    &brightness, &contrast, &saturation) >= 0;
}

// libswscale takes all colour details in one call. The present tables and ranges are therefore
// read first and passed back as they are, so only the three controls change. The tables belong to
// the library and are not freed.
void CCodecH264::WriteColorDetails(int brightness, int contrast, int saturation)
{
    if (!m_converter)
        return;
    int* invTable = nullptr;
    int* table = nullptr;
    int srcRange = 0, dstRange = 0, b = 0, c = 0, s = 0;
    if (sws_getColorspaceDetails(m_converter, &invTable, &srcRange, &table, &dstRange, &b, &c, &s) < 0)
        return;
    sws_setColorspaceDetails(m_converter, invTable, srcRange, table, dstRange, brightness, contrast,
                             saturation);
}

int CCodecH264::GetBrightness() const
{
    std::lock_guard lock(m_lock);
    int b = 0, c = 0, s = 0;
    return ReadColorDetails(b, c, s) ? FixedToBrightness(b) : 0;
}

int CCodecH264::GetContrast() const
{
    std::lock_guard lock(m_lock);
    int b = 0, c = 0, s = 0;
    return ReadColorDetails(b, c, s) ? FixedToScale(c) : 0;
}

int CCodecH264::GetSaturation() const
{
    std::lock_guard lock(m_lock);
    int b = 0, c = 0, s = 0;
    return ReadColorDetails(b, c, s) ? FixedToScale(s) : 0;
}

// Reads all three values first, because writing one control means writing the others back with it.
void CCodecH264::SetBrightness(int value)
{
    std::lock_guard lock(m_lock);
    int b = 0, c = 0, s = 0;
    if (value < -100 || value > 100 || !ReadColorDetails(b, c, s))
        return;
    WriteColorDetails(BrightnessToFixed(value), c, s);
}

void CCodecH264::SetContrast(int value)
{
    std::lock_guard lock(m_lock);
    int b = 0, c = 0, s = 0;
    // The lower limit is -99 here, unlike the other two controls: -99 gives a factor of 655/65536,
    // while -100 would give 0 and flatten the picture. Saturation may reach 0, which leaves a grey
    // picture.
    if (value < -99 || value > 100 || !ReadColorDetails(b, c, s))
        return;
    WriteColorDetails(b, ScaleToFixed(value), s);
}

void CCodecH264::SetSaturation(int value)
{
    std::lock_guard lock(m_lock);
    int b = 0, c = 0, s = 0;
    if (value < -100 || value > 100 || !ReadColorDetails(b, c, s))
        return;
    WriteColorDetails(b, c, ScaleToFixed(value));
}

}  // namespace tl
