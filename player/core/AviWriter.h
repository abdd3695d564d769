// AVI files of already-encoded frames and optional 8 kHz mono PCM, on
// libavformat's AVI muxer.
//
// Threads: the recording thread opens, writes video, skips frames and closes;
// the sound-capture thread writes audio. m_lock serialises every one of those
// calls, so a stream write, its position and the byte count change together.
#pragma once

#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

struct AVFormatContext;
struct AVStream;

namespace tl {

// Where captured sound goes (the AVI writer; a recorder in tests).
class AudioTarget {
public:
    virtual ~AudioTarget() = default;
    virtual bool WritingAllowed() const = 0;
    virtual bool WriteAudio(const std::uint8_t* data, std::size_t size) = 0;
};

enum AviCodec : int {
    kAviCodecMjpeg = 1,
    kAviCodecDivx = 2,
    kAviCodecBgr24 = 3,  // uncompressed top-down 24-bit pictures
    kAviCodecH264 = 4,
};

class CAviWriter final : public AudioTarget {
public:
    static constexpr int kAudioRate = 8000;
    static constexpr int kAudioBytesPerSample = 2;

    CAviWriter() = default;
    ~CAviWriter() override;
    CAviWriter(const CAviWriter&) = delete;
    CAviWriter& operator=(const CAviWriter&) = delete;

    // Creates the file (an existing file is never replaced: that is a
    // failure) with one video stream and, when audio is set, a PCM stream.
    // False on failure, leaving nothing open and no file behind. The text
    // stream is not supported by the muxer: text must be false.
    bool Open(const QString& fileName, int codec, bool audio, bool text, int width, int height,
              float framesPerSecond);
    // One key frame at the video position; the position always advances by
    // one, the byte count only when the write succeeded.
    bool WriteVideoFrame(const std::uint8_t* data, std::size_t size);
    // Leaves count positions of the video stream empty.
    void SkipFrames(int count);
    // One chunk of 16-bit samples. False without an audio stream, for an
    // empty chunk, or when the write failed (audio is then off for this file).
    // Without data, 512 bytes of silence.
    bool WriteAudio(const std::uint8_t* data, std::size_t size) override;
    // Finishes the file (index and headers). Nothing when not open.
    void Close();

    bool IsOpen() const;
    bool WritingAllowed() const override { return m_writingAllowed.load(); }
    std::uint64_t BytesWritten() const;
    int Width() const;
    int Height() const;
    int VideoPosition() const;
    std::int64_t AudioPosition() const;  // in samples
    QString FileName() const;

private:
    void closeLocked(bool keepFile);

    mutable std::mutex m_lock;
    bool m_open = false;
    QString m_fileName;
    std::uint64_t m_bytes = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_audio = false;
    float m_frameRate = 0;
    int m_videoPosition = 0;
    std::int64_t m_audioPosition = 0;
    std::atomic<bool> m_writingAllowed{false};
    AVFormatContext* m_format = nullptr;
    AVStream* m_video = nullptr;
    AVStream* m_audioStream = nullptr;
};

}  // namespace tl
