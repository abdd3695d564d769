/*
 * Decodes and encodes single MPEG-4 frames through an Xvid library that is bound at run time with
 * dlopen. Decode and Encode each create their codec on first use and again when the picture size
 * changes; both run through LoadAndInitialise and share one library handle. Decoded pixels land in
 * m_picture, encoded bytes in m_encoded, where GetEncoded fetches them. Release ends the decoder
 * and unloads the library unless an encoder is alive, so Teardown destroys the encoder first.
 * There is no lock here: callers must not use one object from two threads at once.
 */
#include "player/codec/CodecMpeg4.h"

#include "player/codec/CodecLog.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tl {

namespace {

// The parts of Xvid's interface (xvid.h, API 4) that the wrapper uses. Every
// structure is zeroed and carries the interface version before it is handed
// over.
constexpr int kGlobalInit = 0;
constexpr int kCreate = 0;
constexpr int kDestroy = 1;
constexpr int kCode = 2;  // decode or encode one frame

constexpr int kErrFail = -1;
constexpr int kErrVersion = -4;

constexpr int kLowDelay = 1 << 0;
constexpr int kDeblockLuma = 1 << 2;
constexpr int kDeblockChroma = 1 << 3;
// Unsigned, because bit 31 is the sign bit of an int; it is combined with a colour space value in
// Decode.
constexpr unsigned kVerticalFlip = 1u << 31;
constexpr int kCspI420 = 1 << 1;
constexpr int kCspYv12 = 1 << 2;
constexpr int kCspYuy2 = 1 << 3;
constexpr int kCspYvyu = 1 << 5;
constexpr int kCspBgra = 1 << 6;
constexpr int kCspRgba = 1 << 8;
constexpr int kCspBgr = 1 << 9;
constexpr int kKeyFrameOut = 1 << 1;
constexpr int kVopHalfPel = 1 << 1;
constexpr int kVopInter4V = 1 << 2;
constexpr int kTypeVol = -1;

// This and the structures below are passed to the library by address, so the order and type of
// their fields must match its own header exactly, including fields the wrapper leaves at zero.
struct XvidImage {
    int csp;
    void* plane[4];
    int stride[4];
};

struct XvidGlobalInit {
    int version;
    unsigned cpuFlags;
    int debug;
};

struct XvidDecoderCreate {
    int version;
    int width;
    int height;
    void* handle;
    int fourcc;
    int numThreads;
};

struct XvidDecoderFrame {
    int version;
    int general;
    void* bitstream;
    int length;
    XvidImage output;
    int brightness;
};

struct XvidDecoderStats {
    int version;
    int type;
    // Both members share the same memory and type tells which one is filled: vol may be read only
    // when type equals kTypeVol.
    union {
        struct {
            int general;
            int timeBase;
            int timeIncrement;
            int* qscale;
            int qscaleStride;
        } vop;
        struct {
            int general;
            int width;
            int height;
            int par;
            int parWidth;
            int parHeight;
        } vol;
    } data;
};

struct XvidEncoderCreate {
    int version;
    int profile;
    int width;
    int height;
    int numZones;
    void* zones;
    int numPlugins;
    void* plugins;
    int numThreads;
    int maxBFrames;
    int global;
    int fincr;
    int fbase;
    int maxKeyInterval;
    int frameDropRatio;
    int bquantRatio;
    int bquantOffset;
    int minQuant[3];
    int maxQuant[3];
    void* handle;
    int startFrameNum;
    int numSlices;
};

struct XvidEncoderFrame {
    int version;
    int volFlags;
    unsigned char* quantIntraMatrix;
    unsigned char* quantInterMatrix;
    int par;
    int parWidth;
    int parHeight;
    int fincr;
    int vopFlags;
    int motion;
    XvidImage input;
    int type;
    int quant;
    int bframeThreshold;
    void* bitstream;
    int length;
    int outFlags;
};

struct XvidEncoderStats {
    int version;
    int type;
    int quant;
    int volFlags;
    int vopFlags;
    int length;
    int hlength;
    int kblks;
    int mblks;
    int ublks;
    int sseY;
    int sseU;
    int sseV;
};

constexpr int kMaxMpeg4Side = 4096;
constexpr int kEncodeQuant = 4;  // fixed quality: nothing asks for a bit rate

void Log(int line, int level, const char* text)
{
    CodecLog("codec/CodecMpeg4", line, level, text);
}

int RoundUp4(int v)
{
    // Rounds up to a multiple of four: 2115 becomes 2116, 2112 stays.
    return (v + 3) & ~3;
}

// Only -4 to -1 count as failures here; zero and positive results, such as byte counts, pass.
bool IsFailure(int result)
{
    return result <= kErrFail && result >= kErrVersion;
}

// 0 marks an unknown format, which is unambiguous because every known one has a bit set.
int ColourSpace(int pixelFormat)
{
    switch (pixelFormat) {
    case kMpeg4Bgr24: return kCspBgr;
    case kMpeg4Bgra: return kCspBgra;
    case kMpeg4Rgba: return kCspRgba;
    case kMpeg4I420: return kCspI420;
    case kMpeg4Yv12: return kCspYv12;
    case kMpeg4Yuy2: return kCspYuy2;
    case kMpeg4Yvyu: return kCspYvyu;
    default: return 0;
    }
}

// Big enough for a picture in any output format with its rows padded.
std::size_t PictureBytes(int width, int height)
{
    // Four bytes per pixel is the widest output format, so switching formats between frames needs
    // no new buffer. The largest size accepted takes 4096 * 4 * 4096 = 67,108,864 bytes.
    return std::size_t(RoundUp4(width * 4)) * std::size_t(height);
}

}  // namespace

CCodecMpeg4::CCodecMpeg4(std::string libraryName) : m_libraryName(std::move(libraryName)) {}

CCodecMpeg4::~CCodecMpeg4()
{
    Teardown();
}

// Bytes from one row to the next, padded to a multiple of four: BGR at width 705 is 2115 bytes,
// stored as 2116. For the planar formats this is the stride of the first plane. Unknown formats
// give 0.
int CCodecMpeg4::RowStride(int pixelFormat, int width)
{
    switch (pixelFormat) {
    case kMpeg4Bgr24: return RoundUp4(width * 3);
    case kMpeg4Bgra:
    case kMpeg4Rgba: return width * 4;
    case kMpeg4I420:
    case kMpeg4Yv12: return RoundUp4(width);
    case kMpeg4Yuy2:
    case kMpeg4Yvyu: return RoundUp4(width * 2);
    default: return 0;
    }
}

bool CCodecMpeg4::Load()
{
    // A library that opened but lacked a function stays in m_module, so later calls fail here
    // without searching again until Release closes it. If dlopen itself failed, m_module is null
    // and the next call tries anew.
    if (m_module)
        return m_xvidGlobal && m_xvidDecore && m_xvidEncore;
    // RTLD_NOW makes unresolved symbols fail here and not in the middle of a frame; RTLD_LOCAL
    // keeps the library's symbols from being used by others.
    m_module = dlopen(m_libraryName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_module) {
        char text[300];
        std::snprintf(text, sizeof text, "%s not loaded", m_libraryName.c_str());
        Log(__LINE__, 24 /* warning */, text);
        return false;
    }
    m_xvidGlobal = reinterpret_cast<XvidFunction>(dlsym(m_module, "xvid_global"));
    if (!m_xvidGlobal) {
        Log(__LINE__, 24, "xvid_global_func error");
        return false;
    }
    m_xvidDecore = reinterpret_cast<XvidFunction>(dlsym(m_module, "xvid_decore"));
    if (!m_xvidDecore) {
        Log(__LINE__, 24, "xvid_decore_func error");
        return false;
    }
    m_xvidEncore = reinterpret_cast<XvidFunction>(dlsym(m_module, "xvid_encore"));
    if (!m_xvidEncore) {
        Log(__LINE__, 24, "xvid_encore_func error");
        return false;
    }
    return true;
}

// Binds the library (on first use) and runs its global start-up.
bool CCodecMpeg4::LoadAndInitialise()
{
    if (!Load())
        return false;
    XvidGlobalInit init{};
    init.version = kXvidInterfaceVersion;
    // Runs for every decoder or encoder created, not only when the library is first bound.
    if (IsFailure(m_xvidGlobal(nullptr, kGlobalInit, &init, nullptr)))
        return false;
    return true;
}

bool CCodecMpeg4::InitDecoder(int width, int height)
{
    // Release may unload the library as well, which is why loading comes after it. The old decoder
    // is gone even if the new size is then refused.
    if (m_decoder)
        Release();
    if (width <= 0 || height <= 0 || width > kMaxMpeg4Side || height > kMaxMpeg4Side)
        return false;
    if (!LoadAndInitialise())
        return false;

    XvidDecoderCreate create{};
    create.version = kXvidInterfaceVersion;
    create.width = width;
    create.height = height;
    if (IsFailure(m_xvidDecore(nullptr, kCreate, &create, nullptr)) || !create.handle)
        return false;
    // Stored before the buffers are allocated, so that Release can destroy the decoder if an
    // allocation fails.
    m_decoder = create.handle;
    m_decoderWidth = width;
    m_decoderHeight = height;
    char text[80];
    std::snprintf(text, sizeof text, "Init Mpeg4 Decoder: w:%d, h:%d", width, height);
    Log(__LINE__, 32 /* info */, text);

    std::free(m_picture);
    std::free(m_secondPicture);
    m_picture = static_cast<std::uint8_t*>(std::calloc(PictureBytes(width, height), 1));
    m_secondPicture = static_cast<std::uint8_t*>(std::calloc(PictureBytes(width, height), 1));
    if (!m_picture || !m_secondPicture) {
        Release();
        return false;
    }
    return true;
}

bool CCodecMpeg4::Decode(int width, int height, const std::uint8_t* data, int length,
                         int pixelFormat, bool flip, bool deblock, Mpeg4DecodeStats* stats)
{
    if (!m_decoder || width != m_decoderWidth || height != m_decoderHeight) {
        if (!InitDecoder(width, height))
            return false;
    }
    // Bytes 2 to 4 must be the MPEG-4 start code prefix 00 00 01; the two bytes before it are not
    // examined but are passed on with the rest. The minimum length of 5 makes data[4] readable.
    if (!data || length < 5 || data[2] != 0x00 || data[3] != 0x00 || data[4] != 0x01) {
        Log(__LINE__, 24, "Bad mpeg4 stream");
        return false;
    }
    const int csp = ColourSpace(pixelFormat);
    if (csp == 0)
        return false;

    XvidDecoderFrame frame{};
    frame.version = kXvidInterfaceVersion;
    frame.general = kLowDelay | (deblock ? kDeblockLuma | kDeblockChroma : 0);
    frame.bitstream = const_cast<std::uint8_t*>(data);
    frame.length = length;
    // Combined as unsigned and then converted, since the flip bit does not fit a positive int.
    frame.output.csp = int(unsigned(csp) | (flip ? kVerticalFlip : 0u));
    frame.output.plane[0] = m_picture;
    frame.output.stride[0] = RowStride(pixelFormat, width);

    XvidDecoderStats xstats{};
    xstats.version = kXvidInterfaceVersion;
    const int result = m_xvidDecore(m_decoder, kCode, &frame, stats ? &xstats : nullptr);
    if (stats) {
        // Filled in before the result is judged, so the caller gets values for a failed frame too.
        // The size is reported only for a vol; otherwise that memory holds other fields and 0 is
        // given.
        stats->type = xstats.type;
        stats->width = xstats.type == kTypeVol ? xstats.data.vol.width : 0;
        stats->height = xstats.type == kTypeVol ? xstats.data.vol.height : 0;
    }
    return !IsFailure(result);
}

// Replaces any encoder already present. The members are set only after both the handle and the
// output buffer exist, so a failure leaves the object without an encoder.
bool CCodecMpeg4::CreateEncoder(int width, int height)
{
    DestroyEncoder();
    if (width <= 0 || height <= 0 || width > kMaxMpeg4Side || height > kMaxMpeg4Side)
        return false;
    if (!LoadAndInitialise())
        return false;

    XvidEncoderCreate create{};
    create.version = kXvidInterfaceVersion;
    create.width = width;
    create.height = height;
    // Each frame lasts 1/30 second, so a limit of 300 frames between key frames means at least one
    // every 10 seconds of video.
    create.fincr = 1;
    create.fbase = 30;
    create.maxKeyInterval = 300;
    if (IsFailure(m_xvidEncore(nullptr, kCreate, &create, nullptr)) || !create.handle)
        return false;
    m_encoded = static_cast<std::uint8_t*>(std::malloc(kMpeg4EncodedBufferSize));
    if (!m_encoded) {
        // The handle is not in m_encoder yet, so DestroyEncoder could not find it; it has to be
        // destroyed here.
        m_xvidEncore(create.handle, kDestroy, nullptr, nullptr);
        return false;
    }
    m_encoder = create.handle;
    m_encoderWidth = width;
    m_encoderHeight = height;
    return true;
}

bool CCodecMpeg4::Encode(int width, int height, const std::uint8_t* bgr)
{
    if (!bgr)
        return false;
    if (!m_encoder || width != m_encoderWidth || height != m_encoderHeight) {
        if (!CreateEncoder(width, height))
            return false;
    }
    XvidEncoderFrame frame{};
    frame.version = kXvidInterfaceVersion;
    frame.vopFlags = kVopHalfPel | kVopInter4V;
    frame.input.csp = kCspBgr;
    frame.input.plane[0] = const_cast<std::uint8_t*>(bgr);
    // The input rows must be padded to four bytes. A tightly packed picture matches only when its
    // width is a multiple of four: at 704 both layouts use 2112 bytes, at 705 they differ by one
    // per row.
    frame.input.stride[0] = RowStride(kMpeg4Bgr24, width);
    frame.quant = kEncodeQuant;
    frame.bitstream = m_encoded;
    // On input this is the room in m_encoded; the number of bytes produced comes back as the
    // call's result.
    frame.length = kMpeg4EncodedBufferSize;

    XvidEncoderStats stats{};
    stats.version = kXvidInterfaceVersion;
    const int result = m_xvidEncore(m_encoder, kCode, &frame, &stats);
    // The second test catches negative results outside the range IsFailure knows, which would
    // otherwise be stored as a length.
    if (IsFailure(result) || result < 0)
        return false;
    m_encodedLength = result;
    m_encodedKey = (frame.outFlags & kKeyFrameOut) != 0;
    return true;
}

// The bytes stay owned by this object and last until the next Encode or until the encoder is
// destroyed. Before the first encoder the pointer is null and the length 0. Either output pointer
// may be null.
const std::uint8_t* CCodecMpeg4::GetEncoded(int* length, bool* keyFrame) const
{
    if (length)
        *length = m_encodedLength;
    if (keyFrame)
        *keyFrame = m_encodedKey;
    return m_encoded;
}

// May be called without an encoder, as CreateEncoder does. It leaves the library loaded; unloading
// is up to Release.
void CCodecMpeg4::DestroyEncoder()
{
    if (m_encoder && m_xvidEncore)
        m_xvidEncore(m_encoder, kDestroy, nullptr, nullptr);
    m_encoder = nullptr;
    m_encoderWidth = 0;
    m_encoderHeight = 0;
    std::free(m_encoded);
    m_encoded = nullptr;
    m_encodedLength = 0;
    m_encodedKey = false;
}

void CCodecMpeg4::Release()
{
    // Must come before dlclose, because the function that destroys the decoder lives in the
    // library.
    if (m_decoder && m_xvidDecore)
        m_xvidDecore(m_decoder, kDestroy, nullptr, nullptr);
    m_decoder = nullptr;
    m_decoderWidth = 0;
    m_decoderHeight = 0;
    // A live encoder still runs on the library's code: unload only without one.
    if (m_module && !m_encoder) {
        dlclose(m_module);
        m_module = nullptr;
        // Cleared together with the handle, as the addresses are invalid after unloading; the next
        // Load looks them up again.
        m_xvidGlobal = m_xvidDecore = m_xvidEncore = nullptr;
    }
    std::free(m_picture);
    std::free(m_secondPicture);
    m_picture = nullptr;
    m_secondPicture = nullptr;
}

void CCodecMpeg4::Teardown()
{
    // The order matters: with m_encoder still set, Release would keep the library loaded.
    DestroyEncoder();
    Release();
}

}  // namespace tl
