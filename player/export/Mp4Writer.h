// MP4 files of the video export: every H.264 frame of the recorder is
// decoded, scaled to the output size (720/704 x 240/288 recordings get their
// height doubled), stamped with its frame record's texts and privacy mosaic,
// and encoded again as H.264 Baseline; G.711 mu-law sound becomes AAC-LC.
//
// Calling order: Open, SetOverlayInfo, WriteVideoFrame / WriteAudioFrame,
// FlushVideo, Close. Close (and FlushVideo) may be called after a failed
// Open: they act only on what exists. One thread uses a writer at a time.
//
// The file is written under a temporary name beside it and takes its name
// only when Close has written it whole: an earlier file of that name stays
// as it was until then, and for good when the export fails, is discarded
// or is killed. The first failure (a full disk, say) is kept with the
// system's reason for ErrorString.
//
// Threads: the calling thread decodes each picture (with pipelined decode, on
// the decoder's frame threads, the pictures then matched to their frames on
// the calling thread) and cuts the sound into AAC frames; a stamp worker
// scales, stamps and converts the decoded pictures;
// an encode worker encodes pictures and sound and writes the packets. The
// three stages overlap. Decoded pictures reach the stamp worker in call order
// through a short queue; the scalers, the stamp buffers and the last picture
// belong to it while it runs. Pictures and sound frames reach the encode
// worker through another short queue; the encoders, the muxer and the packet
// counts belong to it while it runs.
// The texts and masks to stamp are set while the stamp worker is idle.
// FlushVideo and Close wait until everything handed in is written.
#pragma once

#include "player/core/FrameInfoOverlay.h"
#include "player/core/RecordingFiles.h"
#include "player/core/SharedFonts.h"
#include "player/export/QueueWorker.h"

#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwsContext;

namespace tl {

class CMp4Writer {
public:
    static constexpr int kAudioRate = 8000;
    static constexpr int kAudioBitRate = 16000;
    static constexpr int kQMin = 10;
    static constexpr int kQMax = 26;

    CMp4Writer();
    ~CMp4Writer();
    CMp4Writer(const CMp4Writer&) = delete;
    CMp4Writer& operator=(const CMp4Writer&) = delete;

    // The height of the encoded pictures for a recorded width x height.
    static int OutputHeight(int width, int height);

    // Before Open: decode on frame threads of every core (the video export).
    // A frame's picture then comes out a few frames after the frame went in:
    // the writer keeps each frame's record and place until its picture comes,
    // and a frame that gives no picture gets the previous picture in its place
    // (counted by RepeatedPictures) instead of a false result, so the caller
    // does not repeat it. Off (the default), each frame is decoded before
    // WriteVideoFrame returns, with no delay.
    void SetPipelinedDecode(bool on) { m_pipelined = on; }
    // Pipelined decode: frames that gave no picture and were repeated.
    int RepeatedPictures() const { return m_repeatedPictures; }

    // Creates the file (container chosen from the name), its streams and
    // header. False on any failure (the reason in ErrorString); what was made
    // is freed by Close.
    bool Open(const QString& fileName, int width, int height, int frameRate, bool audio);
    // The texts and masks to stamp and the identities of bits 0x1 and 0x2.
    void SetOverlayInfo(OverlayItems items, const QString& vehicleId, const QString& userId);
    // Titles, masks and formats of the stamp (the viewer settings). The
    // identities of SetOverlayInfo are kept.
    void SetStampContext(const FrameInfoContext& context);

    // One video frame as read from the media data file (the 40-byte frame
    // header is optional). Without data (nullptr or size 0) the previous
    // picture is encoded again (black before the first picture). False when
    // the frame gave no picture (it is dropped) or encoding or writing failed;
    // with pipelined decode only a frame refused before decoding (a bad
    // header, no payload) gives false.
    bool WriteVideoFrame(const std::uint8_t* data, std::size_t size, const MediaFrameInfo& record);
    // One block of mu-law sound. False without audio or when nothing decoded.
    bool WriteAudioFrame(const std::uint8_t* data, std::size_t size);
    // Drains the video encoder: every picture handed in reaches the file once.
    void FlushVideo();
    // Writes the rest of the sound and the trailer (when the header was
    // written), frees everything and puts the file in place of any earlier
    // one of its name. True when this call did so: the whole file was
    // written; otherwise what was written is removed and the reason is in
    // ErrorString. Safe to call more than once.
    bool Close();
    // Frees everything and removes what was written: an earlier file of the
    // name stays as it was. The destructor discards an open writer.
    void Discard();

    bool IsOpen() const { return m_headerWritten; }
    // An encode or write has failed: nothing more reaches the file.
    bool HasFailed() const { return m_encodeFailed; }
    // The first failure, with the system's reason where there is one.
    QString ErrorString() const;
    // The first failure was a full disk (or the file-size limit).
    bool OutOfSpace() const;
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int FrameRate() const { return m_frameRate; }
    std::int64_t VideoPictures() const { return m_videoPts; }
    int VideoPacketCount() const { return m_videoPackets; }
    int AudioPacketCount() const { return m_audioPackets; }
    std::int64_t AudioSamples() const { return m_audioPts + std::int64_t(m_audioFifo.size()); }
    // Pictures handed in that have not reached the file yet.
    int DelayedFrames() const { return int(m_videoPts) - m_videoPackets; }
    // The pictures and sound frames the encode worker may hold in its queue.
    static constexpr std::size_t kQueueDepth = 8;

private:
    // One piece of work for the encode worker: a picture or a sound frame
    // (null: drain that encoder).
    struct EncodeJob {
        enum class Kind { Video, Audio } kind = Kind::Video;
        AVFrame* frame = nullptr;
    };
    // Hands a job to the encode worker (waiting while its queue is full).
    // False when an encode or write has failed.
    bool submit(EncodeJob job);
    bool runJob(const EncodeJob& job);
    // One picture for the stamp worker: a decoded picture with its record, or
    // (null) a repeat of the last one; pts is its time in frames.
    struct StampJob {
        AVFrame* decoded = nullptr;
        MediaFrameInfo record{};
        std::int64_t pts = 0;
    };
    bool submitStamp(StampJob job);
    bool runStampJob(const StampJob& job);
    bool stampPicture(const AVFrame* decoded, const MediaFrameInfo& record);
    // A new reference to an output picture that only this reference uses.
    AVFrame* reusablePicture();
    // Without a mosaic: the picture converted once, the texts drawn on a
    // clear layer over the rows that carry them and laid over it.
    bool stampRows(const AVFrame* decoded, const MediaFrameInfo& record);
    static constexpr int kStripRows = 8;  // rows stamped together
    void startWorkers();
    void stopWorkers();

    bool addVideoStream(int width, int height, int frameRate);
    bool addAudioStream();
    // The H.264 payload of a frame (the 40-byte header taken off when it is
    // there); false for a frame that cannot be decoded.
    static bool videoPayload(const std::uint8_t*& data, std::size_t& size);
    bool decodeVideo(const std::uint8_t* data, std::size_t size);
    // Pipelined decode: hands a frame (or, without data, a repeat) to the
    // decoder with its place, and the pictures that came out to the stamp
    // worker; drain also takes the decoder's last pictures.
    bool pipelineVideo(const std::uint8_t* data, std::size_t size, const MediaFrameInfo& record);
    void takeDecodedPictures(bool drain);
    // Frames handed to the decoder whose picture has not come out yet, in
    // their order (repeats asked for by the caller among them).
    struct PendingFrame {
        std::int64_t pts;
        MediaFrameInfo record;
        bool decoding;  // false: a repeat the caller asked for
    };
    std::deque<PendingFrame> m_pending;
    bool m_pipelined = false;
    int m_repeatedPictures = 0;
    bool encodeVideo(AVFrame* frame);
    bool encodeAudio(AVFrame* frame);
    bool writePacket(AVCodecContext* codec, AVStream* stream, AVPacket* packet);
    // Keeps the first failure's reason (any thread).
    void setError(const QString& reason, int code = 0);
    bool finish(bool keep);
    bool sendAudioSamples(int count);
    void flushAudio();

    bool m_audio = false;
    OverlayItems m_items = 0;
    int m_width = 0;
    int m_height = 0;
    int m_frameRate = 0;
    FrameInfoContext m_context;
    SharedFonts m_fonts;

    QString m_target;    // the file Close puts in place
    QString m_tempPath;  // where it is written until then
    mutable std::mutex m_errorLock;
    QString m_error;
    int m_errorCode = 0;  // the AVERROR of the first failure, 0 when it had none

    AVFormatContext* m_output = nullptr;
    AVStream* m_videoStream = nullptr;
    AVStream* m_audioStream = nullptr;
    bool m_fileOpen = false;
    bool m_headerWritten = false;

    AVCodecContext* m_decoder = nullptr;
    AVCodecContext* m_encoder = nullptr;
    AVFrame* m_decoded = nullptr;
    AVFrame* m_bgra = nullptr;
    AVFrame* m_yuv = nullptr;  // the last picture (black before the first); never written once made
    AVPacket* m_inPacket = nullptr;
    AVPacket* m_outPacket = nullptr;
    SwsContext* m_toBgra = nullptr;
    SwsContext* m_toYuv = nullptr;
    int m_bgraSource[3] = {0, 0, -1};  // width, height and format m_toBgra takes
    std::vector<AVFrame*> m_pictures;  // output pictures of the stamp worker, reused once let go
    SwsContext* m_toYuvDirect = nullptr;  // decoded picture to the output picture
    int m_directSource[3] = {0, 0, -1};
    std::int64_t m_videoPts = 0;
    bool m_videoFlushed = false;

    AVCodecContext* m_audioDecoder = nullptr;
    AVCodecContext* m_audioEncoder = nullptr;
    AVFrame* m_audioDecoded = nullptr;
    AVFrame* m_aacFrame = nullptr;
    AVPacket* m_audioInPacket = nullptr;
    AVPacket* m_audioOutPacket = nullptr;
    int m_audioFrameSize = 0;        // samples per AAC frame
    std::vector<float> m_audioFifo;  // decoded samples not yet encoded
    std::int64_t m_audioPts = 0;     // samples handed to the encoder
    bool m_audioFlushed = false;

    std::atomic<int> m_audioPackets{0};
    std::atomic<int> m_videoPackets{0};

    // Each worker frees the frames of the jobs it is handed.
    QueueWorker<EncodeJob> m_encodeWorker;
    QueueWorker<StampJob> m_stampWorker;
    std::atomic<bool> m_encodeFailed{false};  // an encode or write of the worker failed
};

}  // namespace tl
