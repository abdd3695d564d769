// MPEG-4 video codec through the Xvid library, which is loaded by name at
// run time (libxvidcore.so.4) only when a decoder or encoder is first made.
// Nothing in the player decodes or encodes through it; the video export
// dialog holds one and tears it down. Failures are return values with at
// most one log line.
#pragma once

#include <cstdint>
#include <string>

namespace tl {

inline constexpr const char* kXvidLibraryName = "libxvidcore.so.4";
inline constexpr int kXvidInterfaceVersion = 0x10202;
inline constexpr int kMpeg4EncodedBufferSize = 500000;

// Output pixel formats of CCodecMpeg4::Decode, by number.
enum Mpeg4PixelFormat {
    kMpeg4Bgr24 = 1,
    kMpeg4Bgra = 2,
    kMpeg4Rgba = 3,
    kMpeg4I420 = 4,
    kMpeg4Yv12 = 5,
    kMpeg4Yuy2 = 6,
    kMpeg4Yvyu = 7,
};

// What the decoder says about the data it took (Xvid's decoder statistics).
struct Mpeg4DecodeStats {
    int type = 0;  // -1 stream header, 0 nothing, 1 I, 2 P, 3 B, 4 S picture
    int width = 0;
    int height = 0;
};

class CCodecMpeg4 {
public:
    // libraryName: the file loaded on first use (tests give another one).
    explicit CCodecMpeg4(std::string libraryName = kXvidLibraryName);
    ~CCodecMpeg4();
    CCodecMpeg4(const CCodecMpeg4&) = delete;
    CCodecMpeg4& operator=(const CCodecMpeg4&) = delete;

    bool InitDecoder(int width, int height);
    // Decodes one frame into the decoded-picture buffer in the format with
    // the given number; flip turns the picture upside down. stats may be null.
    bool Decode(int width, int height, const std::uint8_t* data, int length, int pixelFormat,
                bool flip, bool deblock, Mpeg4DecodeStats* stats);
    const std::uint8_t* GetPicture() const { return m_picture; }

    // Encodes a BGR picture whose rows are padded to multiples of 4 bytes.
    bool Encode(int width, int height, const std::uint8_t* bgr);
    const std::uint8_t* GetEncoded(int* length, bool* keyFrame) const;

    // Destroys the decoder, unloads the library, frees the picture buffers.
    void Release();
    // Destroys the encoder and frees its buffer, then Release.
    void Teardown();

    bool IsLoaded() const { return m_module != nullptr; }
    bool HasDecoder() const { return m_decoder != nullptr; }
    bool HasEncoder() const { return m_encoder != nullptr; }

    // Bytes per row of the decoded picture for a format number; 0 if unknown.
    static int RowStride(int pixelFormat, int width);

private:
    using XvidFunction = int (*)(void* handle, int operation, void* param1, void* param2);
    bool Load();
    bool LoadAndInitialise();
    bool CreateEncoder(int width, int height);
    void DestroyEncoder();

    std::string m_libraryName;
    void* m_module = nullptr;
    int m_decoderWidth = 0;
    int m_decoderHeight = 0;
    void* m_decoder = nullptr;
    std::uint8_t* m_picture = nullptr;
    std::uint8_t* m_secondPicture = nullptr;
    int m_encoderWidth = 0;
    int m_encoderHeight = 0;
    void* m_encoder = nullptr;
    std::uint8_t* m_encoded = nullptr;
    int m_encodedLength = 0;
    bool m_encodedKey = false;
    XvidFunction m_xvidGlobal = nullptr;
    XvidFunction m_xvidDecore = nullptr;
    XvidFunction m_xvidEncore = nullptr;
};

}  // namespace tl
