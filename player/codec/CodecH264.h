// H.264 decoder of one video pane: checks the recorder's video frame header,
// decodes the payload with libavcodec, converts the picture to 24-bit BGR of
// the same size with libswscale, mirrors and de-interlaces it on request, and
// offers brightness, contrast and saturation through the converter's colour
// details.
//
// Calling order: Decode, then GetPicture any number of times until the next
// Decode; Close at any time. Owned by the thread of its video pane; Close may
// come from another thread. m_lock guards the decoder context, the frames,
// the converter and the picture buffers: Decode, GetPicture, Open and Close
// hold it for their whole run, so a Close waits for a running decode or
// conversion and none starts while the buffers go away.
#pragma once

#include <atomic>
#include <mutex>
#include <cstddef>
#include <cstdint>

struct AVCodec;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct AVBufferRef;
struct SwsContext;

namespace tl {

// Values of the viewer setting DEINTERLACE as GetPicture takes them.
inline constexpr int kDeinterlaceOff = 0;
inline constexpr int kDeinterlaceLines = 1;  // line interpolation
inline constexpr int kDeinterlaceBlend = 2;
inline constexpr int kDeinterlaceComb = 3;   // comb detection
inline constexpr int kDeinterlaceAuto = 99;  // comb while paused, blend while playing

// Sizes accepted from frame records before anything is allocated.
inline constexpr int kMaxVideoWidth = 4096;
inline constexpr int kMaxVideoHeight = 4096;
inline constexpr std::size_t kMaxVideoFrameData = 16u << 20;

class CCodecH264 {
public:
    CCodecH264();
    ~CCodecH264();
    CCodecH264(const CCodecH264&) = delete;
    CCodecH264& operator=(const CCodecH264&) = delete;

    // Decodes one frame as read from the media data file; width and height
    // come from its frame record. False when the frame was refused or the
    // decode failed. True also when the decoder took the frame without
    // giving a picture (HasPicture then says false), whatever the one retry
    // with a fresh decoder makes of it.
    bool Decode(int width, int height, const std::uint8_t* data, std::size_t size);

    // Converts the last decoded picture: width x height x 3 bytes of BGR,
    // top row first, valid until the next call on this object; nullptr when
    // there is no picture. deinterlaceSetting is the DEINTERLACE value,
    // playing whether the playback clock runs (for the automatic mode).
    const std::uint8_t* GetPicture(bool mirror, int deinterlaceSetting = kDeinterlaceAuto,
                                   bool playing = false);

    bool Open(int width, int height);
    void Close();
    // Forgets the decoded frames (the next picture needs a key frame) and
    // returns brightness, contrast and saturation to neutral, as a close
    // does, but keeps the decoder and its buffers for the next frame.
    void Flush();

    bool IsOpen() const;
    bool HasPicture() const { return m_hasPicture; }
    int Width() const;
    int Height() const;

    // Picture controls in percent; they live in the converter, so a close
    // (and every re-open) returns them to neutral. Out-of-range values are
    // ignored; reads give 0 when there is no converter.
    int GetBrightness() const;
    int GetContrast() const;
    int GetSaturation() const;
    void SetBrightness(int value);
    void SetContrast(int value);
    void SetSaturation(int value);

    // The converter's 16.16 colour values and their percentages.
    static int BrightnessToFixed(int percent);
    static int ScaleToFixed(int percent);  // contrast and saturation
    static int FixedToBrightness(int fixed);
    static int FixedToScale(int fixed);

    // The filter mode a DEINTERLACE value stands for (0: none).
    static int DeinterlaceMode(int setting, bool playing);
    // Filters a width x height BGR picture into dst with mode 1, 2 or 3;
    // any other mode copies it.
    static void Deinterlace(const std::uint8_t* src, std::uint8_t* dst, int width, int height,
                            int mode);

private:
    enum class Step { Failed, Picture, NoPicture };
    bool OpenLocked(int width, int height);
    void CloseLocked();
    bool IsOpenLocked() const;
    Step DecodePayload(const std::uint8_t* payload, std::size_t size);
    bool PrepareConverter(int sourceFormat);
    bool ReadColorDetails(int& brightness, int& contrast, int& saturation) const;
    void WriteColorDetails(int brightness, int contrast, int saturation);

    std::uint8_t* m_picture = nullptr;
    std::uint8_t* m_filteredPicture = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_pixelFormat = -1;
    const AVCodec* m_decoder = nullptr;
    AVCodecContext* m_decoderContext = nullptr;
    AVFrame* m_decodedFrame = nullptr;
    AVFrame* m_receivedFrame = nullptr;
    AVFrame* m_outputFrame = nullptr;
    AVPacket* m_packet = nullptr;
    AVBufferRef* m_packetBuffer = nullptr;
    SwsContext* m_converter = nullptr;
    int m_converterSource = -1;  // source pixel format of the converter
    std::atomic<bool> m_hasPicture{false};
    mutable std::mutex m_lock;
};

}  // namespace tl
