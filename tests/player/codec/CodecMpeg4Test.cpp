/*
 * Exercises CCodecMpeg4, which loads the Xvid library at run time, in three situations: the
 * library is missing, a library lacks the entry points, and the real one is there. The tests that
 * need real encoding or decoding skip themselves when Xvid can't be loaded. SinkScope collects log
 * lines, which tell the reasons for a failure apart where the return value is just false.
 */
#include "player/codec/CodecMpeg4.h"

#include "player/codec/CodecLog.h"
#include "tests/player/codec/StreamFixture.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

using tl::CCodecMpeg4;

std::mutex g_lock;
std::vector<std::string> g_lines;

void Capture(const tl::CodecLogEntry& e)
{
    std::lock_guard lock(g_lock);
    g_lines.emplace_back(e.text);
}

// Declare it before the codec: locals are destroyed in reverse order, so the codec goes first,
// while the sink is still set. The destructor also runs when an ASSERT leaves the test early.
struct SinkScope {
    SinkScope()
    {
        g_lines.clear();
        tl::SetCodecLogSink(&Capture);
    }
    ~SinkScope() { tl::SetCodecLogSink(nullptr); }
};

bool XvidPresent()
{
    void* h = dlopen(tl::kXvidLibraryName, RTLD_NOW | RTLD_LOCAL);
    // Gives back the probe's own reference, so that it doesn't keep the library in memory during
    // the test.
    if (h)
        dlclose(h);
    return h != nullptr;
}

TEST(CodecMpeg4, ReleaseAndTeardownWithoutInitialising)
{
    CCodecMpeg4 codec;
    codec.Release();
    codec.Release();
    codec.Teardown();
    codec.Teardown();
    EXPECT_FALSE(codec.IsLoaded());
    EXPECT_EQ(codec.GetPicture(), nullptr);
    // Starting values that differ from the expected ones prove that GetEncoded writes both outputs
    // even when it returns null.
    int length = -1;
    bool key = true;
    EXPECT_EQ(codec.GetEncoded(&length, &key), nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_FALSE(key);
}

TEST(CodecMpeg4, MissingLibraryFailsCleanly)
{
    SinkScope sink;
    CCodecMpeg4 codec("libtracklens-no-such-codec.so.4");
    EXPECT_FALSE(codec.InitDecoder(64, 48));
    EXPECT_FALSE(codec.IsLoaded());
    // The start code 0 0 1 begins at offset 2, where the decoder looks for it, so the frame is not
    // refused for lacking one.
    const std::uint8_t frame[] = {0, 0, 0, 0, 1, 0xB0, 1};
    EXPECT_FALSE(codec.Decode(64, 48, frame, int(sizeof frame), tl::kMpeg4Bgr24, false, false, nullptr));
    std::vector<std::uint8_t> picture(64 * 48 * 3);
    EXPECT_FALSE(codec.Encode(64, 48, picture.data()));
    ASSERT_FALSE(g_lines.empty());
    EXPECT_EQ(g_lines[0], "libtracklens-no-such-codec.so.4 not loaded");
    codec.Teardown();
    codec.Teardown();
}

TEST(CodecMpeg4, LibraryWithoutTheEntryPoints)
{
    SinkScope sink;
    // The C maths library can be loaded but exports no xvid_global_func, so loading succeeds and
    // the symbol lookup fails.
    CCodecMpeg4 codec("libm.so.6");
    EXPECT_FALSE(codec.InitDecoder(64, 48));
    EXPECT_TRUE(codec.IsLoaded());  // the module stays loaded
    ASSERT_FALSE(g_lines.empty());
    EXPECT_EQ(g_lines.back(), "xvid_global_func error");
    codec.Release();
    EXPECT_FALSE(codec.IsLoaded());
}

TEST(CodecMpeg4, RowStrides)
{
    // Rows are rounded up to a multiple of four bytes: 5 pixels of 3 bytes make 15, hence 16,
    // while 4 pixels make 12 and stay. Two-byte formats go from 10 to 12 in the same way. An
    // unknown format gives 0.
    EXPECT_EQ(CCodecMpeg4::RowStride(tl::kMpeg4Bgr24, 5), 16);
    EXPECT_EQ(CCodecMpeg4::RowStride(tl::kMpeg4Bgr24, 4), 12);
    EXPECT_EQ(CCodecMpeg4::RowStride(tl::kMpeg4Bgra, 5), 20);
    EXPECT_EQ(CCodecMpeg4::RowStride(tl::kMpeg4Rgba, 5), 20);
    EXPECT_EQ(CCodecMpeg4::RowStride(tl::kMpeg4I420, 5), 8);
    EXPECT_EQ(CCodecMpeg4::RowStride(tl::kMpeg4Yv12, 8), 8);
    EXPECT_EQ(CCodecMpeg4::RowStride(tl::kMpeg4Yuy2, 5), 12);
    EXPECT_EQ(CCodecMpeg4::RowStride(tl::kMpeg4Yvyu, 6), 12);
    EXPECT_EQ(CCodecMpeg4::RowStride(0, 6), 0);
    EXPECT_EQ(CCodecMpeg4::RowStride(8, 6), 0);
}

// The wrapper against the real Xvid library: a picture encoded and decoded
// back comes out close to what went in.
TEST(CodecMpeg4, EncodesAndDecodesWithXvid)
{
    if (!XvidPresent())
        GTEST_SKIP() << tl::kXvidLibraryName << " is not installed";
    // A row of 176 pixels takes 528 bytes in BGR24, already a multiple of four. The decoded
    // picture therefore has no row padding and can be compared byte by byte with ffmpeg's packed
    // output.
    const int width = 176, height = 144;
    QByteArray source;
    ASSERT_TRUE(tl::test::RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=176x144:rate=30",
                                     "-frames:v", "1", "-pix_fmt", "bgr24", "-f", "rawvideo", "-"},
                                    &source));
    ASSERT_EQ(source.size(), width * height * 3);
    const auto* bgr = reinterpret_cast<const std::uint8_t*>(source.constData());

    SinkScope sink;
    CCodecMpeg4 codec;
    ASSERT_TRUE(codec.Encode(width, height, bgr));
    EXPECT_TRUE(codec.HasEncoder());
    int length = 0;
    bool key = false;
    const std::uint8_t* encoded = codec.GetEncoded(&length, &key);
    ASSERT_NE(encoded, nullptr);
    ASSERT_GT(length, 0);
    EXPECT_TRUE(key);

    // The stream starts with a start code; the decoder looks for one two
    // bytes in.
    std::vector<std::uint8_t> frame = {0, 0};
    // The two bytes in front move the start code from offset 0 to offset 2. The unshifted stream
    // is tried first and must be refused.
    frame.insert(frame.end(), encoded, encoded + length);
    EXPECT_FALSE(codec.Decode(width, height, encoded, length, tl::kMpeg4Bgr24, false, false, nullptr));
    EXPECT_EQ(g_lines.back(), "Bad mpeg4 stream");

    ASSERT_TRUE(codec.Decode(width, height, frame.data(), int(frame.size()), tl::kMpeg4Bgr24, false,
                             true, nullptr));
    EXPECT_TRUE(codec.HasDecoder());
    const std::uint8_t* picture = codec.GetPicture();
    ASSERT_NE(picture, nullptr);
    // Xvid is lossy, so closeness is tested, not equality. 30 dB allows a mean squared error of
    // about 65, roughly 8 steps of 255 per byte.
    EXPECT_GT(tl::test::Psnr(picture, bgr, source.size()), 30.0);

    // 32-bit output into the same buffer: four bytes a pixel, no overrun.
    ASSERT_TRUE(codec.Decode(width, height, frame.data(), int(frame.size()), tl::kMpeg4Bgra, false,
                             false, nullptr));
    picture = codec.GetPicture();
    std::vector<std::uint8_t> asBgr;
    // Drops the fourth byte of each pixel to get back to the source's three-byte layout. Decoding
    // the same frame twice is fine because it is a key frame and needs no earlier picture.
    for (int i = 0; i < width * height; ++i)
        asBgr.insert(asBgr.end(), picture + 4 * i, picture + 4 * i + 3);
    EXPECT_GT(tl::test::Psnr(asBgr.data(), bgr, source.size()), 30.0);

    EXPECT_FALSE(codec.Decode(width, height, frame.data(), int(frame.size()), 8, false, false, nullptr));

    // Releasing the decoder keeps the library while the encoder lives.
    codec.Release();
    EXPECT_FALSE(codec.HasDecoder());
    EXPECT_TRUE(codec.IsLoaded());
    // Encoding again shows that the library is still usable, not merely reported as loaded.
    // Teardown then ends the encoder too, and the library goes with it.
    ASSERT_TRUE(codec.Encode(width, height, bgr));
    codec.Teardown();
    EXPECT_FALSE(codec.IsLoaded());
    EXPECT_FALSE(codec.HasEncoder());
    codec.Teardown();
}

TEST(CodecMpeg4, DecoderOfAnotherSizeIsMadeAgain)
{
    if (!XvidPresent())
        GTEST_SKIP() << tl::kXvidLibraryName << " is not installed";
    SinkScope sink;
    CCodecMpeg4 codec;
    ASSERT_TRUE(codec.InitDecoder(64, 48));
    EXPECT_EQ(g_lines.back(), "Init Mpeg4 Decoder: w:64, h:48");
    const std::uint8_t junk[] = {1, 2, 0, 0, 1, 0xB6, 0, 0};
    // The result is ignored, as the junk holds no real picture. It does have 0 0 1 at offset 2,
    // and what counts is the log line showing a decoder made for the new size.
    codec.Decode(128, 96, junk, int(sizeof junk), tl::kMpeg4Bgr24, false, false, nullptr);
    EXPECT_EQ(g_lines.back(), "Init Mpeg4 Decoder: w:128, h:96");
    EXPECT_FALSE(codec.InitDecoder(0, 48));
    codec.Release();
    codec.Release();
}

}  // namespace
