/*
 * Puts video frames that are already encoded, and 16-bit mono sound, into an AVI file through
 * libavformat. Open creates the file, describes the streams and writes the header; the write calls
 * then append packets, and Close adds the trailer and resets everything. Each stream has its own
 * running count, frames for video and samples for audio, from which the time of its packets
 * follows. The public methods take m_lock, and closeLocked expects it to be held already, because
 * the mutex cannot be locked twice by one thread.
 */
#include "player/core/AviWriter.h"

#include <QFile>

#include <cmath>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/packet.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
}

namespace tl {

namespace {

// 256 samples of 16 bits.
constexpr std::size_t kSilenceBytes = 512;

// Creates the file only when no file of that name exists yet.
bool createNewFile(const QString& fileName)
{
    const QByteArray path = QFile::encodeName(fileName);
    // O_EXCL makes the test and the creation one step, so a file that another program creates in
    // between is not overwritten. The descriptor is closed at once, and avio_open later opens the
    // file by name.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

struct VideoCodec {
    AVCodecID id;
    unsigned tag;
};

VideoCodec videoCodec(int codec)
{
    switch (codec) {
    case kAviCodecMjpeg: return {AV_CODEC_ID_MJPEG, MKTAG('M', 'J', 'P', 'G')};
    case kAviCodecDivx: return {AV_CODEC_ID_MPEG4, MKTAG('d', 'i', 'v', 'x')};
    case kAviCodecBgr24: return {AV_CODEC_ID_RAWVIDEO, 0};
    case kAviCodecH264: return {AV_CODEC_ID_H264, MKTAG('h', '2', '6', '4')};
    // Open refuses a codec number that ends up here before it touches any file.
    default: return {AV_CODEC_ID_NONE, 0};
    }
}

// The video stream's rate in frames per 100 seconds.
int rateHundredths(float framesPerSecond)
{
    // Rounding matters: 29.97 as a float times 100 is slightly under 2997, and cutting it off
    // would give 2996. A rate below 0.005 gives 0, which Open refuses.
    return int(std::lround(double(framesPerSecond) * 100.0));
}

struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using Packet = std::unique_ptr<AVPacket, PacketFree>;

// A key packet of stream over data (not copied) at pts in the stream's time
// base; null when none could be allocated.
Packet keyPacket(const AVStream* stream, const std::uint8_t* data, std::size_t size, std::int64_t pts)
{
    Packet packet(av_packet_alloc());
    if (packet) {
        // No buffer reference is set, so freeing the packet leaves the caller's bytes alone; they
        // have to stay valid until the packet is written.
        packet->data = const_cast<std::uint8_t*>(data);
        // Callers have already refused sizes above INT32_MAX, so the cast loses nothing.
        packet->size = int(size);
        packet->stream_index = stream->index;
        packet->flags = AV_PKT_FLAG_KEY;
        packet->pts = packet->dts = pts;
    }
    return packet;
}

template <typename T>
T readLocked(std::mutex& lock, const T& field)
{
    std::lock_guard guard(lock);
    // The copy is made while the guard still holds the lock; returning a reference would let the
    // field be read without it.
    return field;
}

}  // namespace

CAviWriter::~CAviWriter()
{
    Close();
}

bool CAviWriter::Open(const QString& fileName, int codec, bool audio, bool text, int width, int height,
                      float framesPerSecond)
{
    std::lock_guard lock(m_lock);
    // Written as a negated comparison so that NaN is refused too. A text stream is not supported.
    if (width <= 0 || height <= 0 || text || fileName.isEmpty() || !(framesPerSecond > 0.0f))
        return false;
    const VideoCodec vc = videoCodec(codec);
    if (vc.id == AV_CODEC_ID_NONE)
        return false;
    // The arguments are checked before this, so a refused call leaves the current recording
    // running. From here on the former file is finished and kept, even if the new one fails.
    closeLocked(true);
    m_writingAllowed = false;
    if (!createNewFile(fileName))
        return false;

    const QByteArray path = QFile::encodeName(fileName);
    if (avformat_alloc_output_context2(&m_format, nullptr, "avi", path.constData()) < 0 || !m_format) {
        // Removed by hand, because m_fileName is not set yet and closeLocked would not know the
        // file.
        QFile::remove(fileName);
        return false;
    }
    // Has to be set before the first closeLocked(false) below, which removes the file by this
    // name.
    m_fileName = fileName;
    m_width = width;
    m_height = height;
    m_audio = audio;
    m_frameRate = framesPerSecond;
    m_videoPosition = 0;
    m_audioPosition = 0;
    m_bytes = 0;

    const int rate = rateHundredths(framesPerSecond);
    m_video = avformat_new_stream(m_format, nullptr);
    if (!m_video || rate <= 0) {
        closeLocked(false);
        return false;
    }
    AVCodecParameters* vp = m_video->codecpar;
    vp->codec_type = AVMEDIA_TYPE_VIDEO;
    vp->codec_id = vc.id;
    vp->codec_tag = vc.tag;
    vp->width = width;
    vp->height = height;
    vp->bits_per_coded_sample = 24;
    if (vc.id == AV_CODEC_ID_RAWVIDEO)
        vp->format = AV_PIX_FMT_BGR24;  // written top-down: the header's height is negated
    // At 25 frames a second rate is 2500, and 100/2500 makes one unit 1/25 second, the length of
    // one frame.
    m_video->time_base = AVRational{100, rate};
    m_video->avg_frame_rate = AVRational{rate, 100};

    if (audio) {
        m_audioStream = avformat_new_stream(m_format, nullptr);
        if (!m_audioStream) {
            closeLocked(false);
            return false;
        }
        AVCodecParameters* ap = m_audioStream->codecpar;
        ap->codec_type = AVMEDIA_TYPE_AUDIO;
        ap->codec_id = AV_CODEC_ID_PCM_S16LE;
        ap->codec_tag = 1;
        ap->sample_rate = kAudioRate;
        av_channel_layout_default(&ap->ch_layout, 1);
        ap->bits_per_coded_sample = 16;
        ap->block_align = kAudioBytesPerSample;
        ap->bit_rate = kAudioRate * kAudioBytesPerSample * 8;
        m_audioStream->time_base = AVRational{1, kAudioRate};
    }

    if (avio_open(&m_format->pb, path.constData(), AVIO_FLAG_WRITE) < 0 ||
        avformat_write_header(m_format, nullptr) < 0) {
        // m_open is still false, so closeLocked writes no trailer for a header that failed, and
        // removes the file.
        closeLocked(false);
        return false;
    }
    m_open = true;
    m_writingAllowed = true;
    return true;
}

bool CAviWriter::WriteVideoFrame(const std::uint8_t* data, std::size_t size)
{
    std::lock_guard lock(m_lock);
    if (!m_open)
        return false;
    // The place is used up even when the frame turns out empty or cannot be written, so later
    // frames keep their times: at 25 frames a second, position 50 stays at 2 seconds.
    const int position = m_videoPosition++;
    if (!data || size == 0 || size > std::size_t(INT32_MAX))
        return false;
    // avformat_write_header may choose another time base for the stream, so the position is
    // converted from frames instead of being used directly.
    const int rate = rateHundredths(m_frameRate);
    const Packet packet =
        keyPacket(m_video, data, size, av_rescale_q(position, AVRational{100, rate}, m_video->time_base));
    if (!packet)
        return false;
    const bool ok = av_write_frame(m_format, packet.get()) >= 0;
    if (ok)
        m_bytes += size;
    return ok;
}

void CAviWriter::SkipFrames(int count)
{
    std::lock_guard lock(m_lock);
    // Moves the count on without writing a packet. Zero and negative counts are ignored, since
    // going back would repeat times already used.
    if (m_open && count > 0)
        m_videoPosition += count;
}

bool CAviWriter::WriteAudio(const std::uint8_t* data, std::size_t size)
{
    std::lock_guard lock(m_lock);
    if (!m_open || !m_audioStream)
        return false;
    static const std::vector<std::uint8_t> silence(kSilenceBytes, 0);
    // Null asks for silence: the given size is then ignored and one fixed block is written.
    if (!data) {
        data = silence.data();
        size = kSilenceBytes;
    }
    // Only whole samples are written: 513 bytes become 512, and a single byte leaves nothing,
    // which gives false.
    size -= size % kAudioBytesPerSample;
    if (size == 0 || size > std::size_t(INT32_MAX))
        return false;
    const Packet packet = keyPacket(m_audioStream, data, size,
                                    av_rescale_q(m_audioPosition, AVRational{1, kAudioRate}, m_audioStream->time_base));
    if (!packet)
        return false;
    packet->duration = av_rescale_q(std::int64_t(size / kAudioBytesPerSample), AVRational{1, kAudioRate},
                                    m_audioStream->time_base);
    const bool ok = av_write_frame(m_format, packet.get()) >= 0;
    // Moves on even after a failed write, so later sound stays in time. A failure also clears
    // m_writingAllowed but leaves the file open, and Close still finishes it.
    m_audioPosition += std::int64_t(size / kAudioBytesPerSample);
    if (ok)
        m_bytes += size;
    else
        m_writingAllowed = false;
    return ok;
}

void CAviWriter::Close()
{
    std::lock_guard lock(m_lock);
    closeLocked(true);
}

// Without a file this just resets the fields. Otherwise the order counts: the trailer needs the
// output still open, and the output is closed before the context that holds it is freed.
void CAviWriter::closeLocked(bool keepFile)
{
    m_writingAllowed = false;
    if (m_format) {
        // libavformat allows a trailer only after a header was written successfully, which is what
        // m_open records.
        if (m_open)
            av_write_trailer(m_format);
        if (m_format->pb)
            avio_closep(&m_format->pb);
        avformat_free_context(m_format);
        m_format = nullptr;
        // A file whose header was never written is of no use to anyone.
        if (!keepFile || !m_open)
            QFile::remove(m_fileName);
    }
    m_open = false;
    // Both streams belonged to the context and were freed with it, so the pointers are just
    // cleared.
    m_video = nullptr;
    m_audioStream = nullptr;
    // Cleared after the removal above, which still needs the name.
    m_fileName.clear();
    m_bytes = 0;
    m_width = m_height = 0;
    m_audio = false;
    m_frameRate = 0;
    m_videoPosition = 0;
    m_audioPosition = 0;
}

bool CAviWriter::IsOpen() const
{
    return readLocked(m_lock, m_open);
}

std::uint64_t CAviWriter::BytesWritten() const
{
    // Counts the bytes handed over in successful writes, not the file's headers or index. It is 0
    // again after Close, as the other values are.
    return readLocked(m_lock, m_bytes);
}

int CAviWriter::Width() const
{
    return readLocked(m_lock, m_width);
}

int CAviWriter::Height() const
{
    return readLocked(m_lock, m_height);
}

int CAviWriter::VideoPosition() const
{
    // Includes skipped frames and those that could not be written.
    return readLocked(m_lock, m_videoPosition);
}

std::int64_t CAviWriter::AudioPosition() const
{
    // Counted in samples, those of failed writes included.
    return readLocked(m_lock, m_audioPosition);
}

QString CAviWriter::FileName() const
{
    return readLocked(m_lock, m_fileName);
}

}  // namespace tl
