#include "player/codec/CodecH264.h"

#include "player/core/RecordingFiles.h"
#include "tests/player/codec/StreamFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QFile>

#include <atomic>
#include <cstring>
#include <memory>
#include <numeric>
#include <random>
#include <thread>

namespace {

using tl::CCodecH264;
using Bytes = std::vector<std::uint8_t>;

const std::uint8_t* Data(const QByteArray& b)
{
    return reinterpret_cast<const std::uint8_t*>(b.constData());
}

struct Stream {
    QString path;
    int width = 0;
    int height = 0;
    std::vector<QByteArray> units;       // access units
    std::vector<QByteArray> reference;  // ffmpeg's BGR24 pictures
};

class CodecH264Streams : public ::testing::Test {
protected:
    static void TearDownTestSuite()
    {
        s_vga.reset();
        s_hd.reset();
        s_dir.reset();
    }

    // The streams are made when a test first asks for them, once per run.
    static const Stream& Vga()
    {
        if (!s_vga)
            s_vga = Make(640, 480, 12);
        return *s_vga;
    }
    static const Stream& Hd()
    {
        if (!s_hd)
            s_hd = Make(1280, 720, 6);
        return *s_hd;
    }

    static std::unique_ptr<Stream> Make(int width, int height, int frames,
                                        const QStringList& extra = {})
    {
        if (!s_dir)
            s_dir = std::make_unique<tl::test::TempDir>();
        auto s = std::make_unique<Stream>();
        s->width = width;
        s->height = height;
        s->path = tl::test::MakeH264Stream(s_dir->path(), width, height, frames, extra);
        if (s->path.isEmpty())
            return s;
        QFile f(s->path);
        if (f.open(QIODevice::ReadOnly))
            s->units = tl::test::SplitAccessUnits(f.readAll());
        s->reference = tl::test::ReferenceBgr(s->path, width, height);
        return s;
    }

    static void RequireStream(const Stream& s, std::size_t frames)
    {
        ASSERT_FALSE(s.path.isEmpty()) << "ffmpeg could not make the test stream";
        ASSERT_EQ(s.units.size(), frames);
        ASSERT_EQ(s.reference.size(), frames);
    }

    // Decodes every frame of the stream (wrapped in its header) and checks
    // each picture against ffmpeg's.
    static void DecodeAndCompare(CCodecH264& codec, const Stream& s)
    {
        const std::size_t bytes = std::size_t(s.width) * std::size_t(s.height) * 3;
        for (std::size_t i = 0; i < s.units.size(); ++i) {
            const QByteArray frame = tl::test::WrapVideoFrame(s.units[i]);
            ASSERT_TRUE(codec.Decode(s.width, s.height, Data(frame), std::size_t(frame.size())))
                << "frame " << i;
            ASSERT_TRUE(codec.HasPicture()) << "frame " << i;
            const std::uint8_t* picture = codec.GetPicture(false);
            ASSERT_NE(picture, nullptr) << "frame " << i;
            EXPECT_GE(tl::test::Psnr(picture, Data(s.reference[i]), bytes), 40.0) << "frame " << i;
        }
    }

    static std::unique_ptr<tl::test::TempDir> s_dir;
    static std::unique_ptr<Stream> s_vga;
    static std::unique_ptr<Stream> s_hd;
};

std::unique_ptr<tl::test::TempDir> CodecH264Streams::s_dir;
std::unique_ptr<Stream> CodecH264Streams::s_vga;
std::unique_ptr<Stream> CodecH264Streams::s_hd;

TEST_F(CodecH264Streams, DecodesLikeFfmpegAndReopensForAnotherSize)
{
    RequireStream(Vga(), 12);
    RequireStream(Hd(), 6);
    CCodecH264 codec;
    EXPECT_FALSE(codec.IsOpen());
    DecodeAndCompare(codec, Vga());
    EXPECT_EQ(codec.Width(), 640);
    EXPECT_EQ(codec.Height(), 480);

    codec.SetBrightness(20);
    codec.SetContrast(10);
    codec.SetSaturation(-30);
    EXPECT_EQ(codec.GetBrightness(), 20);
    EXPECT_EQ(codec.GetContrast(), 10);
    EXPECT_EQ(codec.GetSaturation(), -30);

    // A frame of another size re-creates the decoder; the controls are back
    // to neutral, so the pictures match ffmpeg's again.
    DecodeAndCompare(codec, Hd());
    EXPECT_EQ(codec.Width(), 1280);
    EXPECT_EQ(codec.Height(), 720);
    EXPECT_EQ(codec.GetBrightness(), 0);
    EXPECT_EQ(codec.GetContrast(), 0);
    EXPECT_EQ(codec.GetSaturation(), 0);
}

TEST_F(CodecH264Streams, HeaderCheckDecidesWhatIsDecoded)
{
    RequireStream(Vga(), 12);
    const QByteArray unit = Vga().units[0];
    const QByteArray good = tl::test::WrapVideoFrame(unit);
    auto withHeader = [&](auto change) {
        QByteArray b = good;
        tl::VideoFrameHeader h;
        std::memcpy(&h, b.constData(), sizeof h);
        change(h);
        std::memcpy(b.data(), &h, sizeof h);
        return b;
    };
    struct Case {
        const char* name;
        QByteArray data;
        bool decoded;
    };
    const Case cases[] = {
        {"valid header", good, true},
        {"no marker: passed whole", unit, true},
        {"size word one byte short",
         withHeader([&](tl::VideoFrameHeader& h) { h.sizeWord -= 1u << 12; }), false},
        {"size word one byte long",
         withHeader([&](tl::VideoFrameHeader& h) { h.sizeWord += 1u << 12; }), false},
        {"flags bit 22 set", withHeader([](tl::VideoFrameHeader& h) { h.flags |= 0x400000; }), false},
        {"flags bit 21 clear", withHeader([](tl::VideoFrameHeader& h) { h.flags &= ~0x200000u; }),
         false},
        {"marker and too short for a header", good.left(20), false},
        {"marker only", good.left(4), false},
    };
    for (const Case& c : cases) {
        CCodecH264 codec;
        const bool ok = codec.Decode(640, 480, Data(c.data), std::size_t(c.data.size()));
        EXPECT_EQ(ok, c.decoded) << c.name;
        EXPECT_EQ(codec.HasPicture(), c.decoded) << c.name;
        EXPECT_EQ(codec.GetPicture(false) != nullptr, c.decoded) << c.name;
        if (!c.decoded) {
            EXPECT_FALSE(codec.IsOpen()) << c.name << ": a refused frame does not even open";
            EXPECT_EQ(codec.Width(), 0) << c.name;
        }
    }

    // A refused frame leaves the decoder and its picture as they were.
    CCodecH264 codec;
    ASSERT_TRUE(codec.Decode(640, 480, Data(good), std::size_t(good.size())));
    const QByteArray bad = cases[2].data;
    EXPECT_FALSE(codec.Decode(640, 480, Data(bad), std::size_t(bad.size())));
    EXPECT_TRUE(codec.IsOpen());
    EXPECT_TRUE(codec.HasPicture());
    EXPECT_NE(codec.GetPicture(false), nullptr);
}

TEST_F(CodecH264Streams, UntrustedSizesAreRefusedBeforeAnything)
{
    RequireStream(Vga(), 12);
    const QByteArray frame = tl::test::WrapVideoFrame(Vga().units[0]);
    const struct {
        int width, height;
    } sizes[] = {{0, 480}, {640, 0}, {-640, 480}, {640, -480}, {65535, 480}, {640, 65535},
                 {tl::kMaxVideoWidth + 1, 480}};
    for (const auto& s : sizes) {
        CCodecH264 codec;
        EXPECT_FALSE(codec.Decode(s.width, s.height, Data(frame), std::size_t(frame.size())))
            << s.width << "x" << s.height;
        EXPECT_FALSE(codec.IsOpen());
        EXPECT_FALSE(codec.Open(s.width, s.height));
    }
    CCodecH264 codec;
    EXPECT_FALSE(codec.Decode(640, 480, nullptr, 100));
    EXPECT_FALSE(codec.Decode(640, 480, Data(frame), 0));
    EXPECT_FALSE(codec.Decode(640, 480, Data(frame), tl::kMaxVideoFrameData + 1));
    EXPECT_FALSE(codec.IsOpen());
}

TEST_F(CodecH264Streams, FrameOfAnotherSizeThanItsRecordGivesNoPicture)
{
    RequireStream(Vga(), 12);
    CCodecH264 codec;
    const QByteArray frame = tl::test::WrapVideoFrame(Vga().units[0]);
    EXPECT_FALSE(codec.Decode(320, 240, Data(frame), std::size_t(frame.size())));
    EXPECT_FALSE(codec.HasPicture());
    EXPECT_EQ(codec.GetPicture(false), nullptr);
}

// A frame the decoder takes without giving a picture makes it start again
// once; the picture from before is not handed out, and no empty picture is
// ever converted.
TEST_F(CodecH264Streams, NoPictureNeverHandsOutAPicture)
{
    RequireStream(Vga(), 12);
    // With B frames the decoder holds every picture back for reordering: a
    // fresh decoder takes the key frame and gives nothing; the decoder made
    // again after it has lost the parameter sets the other frames need.
    auto reordered = Make(320, 240, 8, {"-bf", "2"});
    RequireStream(*reordered, 8);
    {
        CCodecH264 codec;
        for (const QByteArray& unit : reordered->units) {
            const QByteArray frame = tl::test::WrapVideoFrame(unit);
            const bool taken = codec.Decode(320, 240, Data(frame), std::size_t(frame.size()));
            // The second frame is taken by the decoder that has the
            // parameter sets; that the retry's fresh decoder cannot use it
            // must not make the pane fall back to idle.
            if (&unit - &reordered->units[0] < 2) {
                EXPECT_TRUE(taken) << "frame " << (&unit - &reordered->units[0]);
            }
            EXPECT_FALSE(codec.HasPicture());
            EXPECT_EQ(codec.GetPicture(false), nullptr);
            EXPECT_EQ(codec.GetPicture(true, tl::kDeinterlaceAuto), nullptr);
        }
    }
    {
        // After a picture: the next frame gives none, and the old picture
        // is not handed out again; the decoder starts afresh.
        CCodecH264 codec;
        const QByteArray key = Vga().units[0];
        ASSERT_TRUE(codec.Decode(640, 480, Data(key), std::size_t(key.size())));
        ASSERT_NE(codec.GetPicture(false), nullptr);
        const QByteArray held = reordered->units[0];
        EXPECT_TRUE(codec.Decode(320, 240, Data(held), std::size_t(held.size())));
        EXPECT_FALSE(codec.HasPicture());
        EXPECT_EQ(codec.GetPicture(false), nullptr);
        ASSERT_TRUE(codec.Decode(640, 480, Data(key), std::size_t(key.size())));
        EXPECT_NE(codec.GetPicture(false), nullptr);
    }
    {
        // Parameter sets alone, a P frame with nothing to predict from:
        // refused by the decoder, no picture.
        const QByteArray key = Vga().units[0];
        const qsizetype slice = key.indexOf(QByteArray("\x00\x00\x01\x65", 4));
        ASSERT_GT(slice, 0);
        const QByteArray headersOnly = key.left(slice);
        const QByteArray predicted = Vga().units[3];
        ASSERT_EQ(tl::test::NalTypes(predicted).back(), 1);
        for (const QByteArray& data : {headersOnly, predicted}) {
            CCodecH264 codec;
            codec.Decode(640, 480, Data(data), std::size_t(data.size()));
            EXPECT_FALSE(codec.HasPicture());
            EXPECT_EQ(codec.GetPicture(false), nullptr);
        }
    }
    {
        // Noise: whatever the decoder makes of it, no empty picture.
        std::mt19937 rng(7);
        CCodecH264 codec;
        for (int n = 0; n < 20; ++n) {
            QByteArray noise(200 + n * 37, '\0');
            for (auto& c : noise)
                c = char(rng());
            codec.Decode(640, 480, Data(noise), std::size_t(noise.size()));
            const std::uint8_t* p = codec.GetPicture(false);
            EXPECT_EQ(p != nullptr, codec.HasPicture());
        }
    }
}

TEST_F(CodecH264Streams, CloseForgetsThePictureAndIsSafeTwice)
{
    RequireStream(Vga(), 12);
    const QByteArray frame = tl::test::WrapVideoFrame(Vga().units[0]);
    CCodecH264 codec;
    codec.Close();  // never opened
    ASSERT_TRUE(codec.Decode(640, 480, Data(frame), std::size_t(frame.size())));
    codec.Close();
    codec.Close();
    EXPECT_FALSE(codec.IsOpen());
    EXPECT_FALSE(codec.HasPicture());
    EXPECT_EQ(codec.GetPicture(false), nullptr);
    EXPECT_EQ(codec.Width(), 0);
    EXPECT_EQ(codec.GetBrightness(), 0);
}

// A jump flushes the decoder instead of closing it: the picture and the
// picture controls go as with a close, the decoder stays, and the key frame
// jumped to decodes as ffmpeg decodes it.
TEST_F(CodecH264Streams, FlushKeepsTheDecoderForTheNextKeyFrame)
{
    RequireStream(Vga(), 12);
    const std::size_t bytes = 640u * 480u * 3u;
    CCodecH264 codec;
    codec.Flush();  // never opened
    EXPECT_FALSE(codec.IsOpen());
    for (int i = 0; i < 5; ++i) {
        const QByteArray frame = tl::test::WrapVideoFrame(Vga().units[std::size_t(i)]);
        ASSERT_TRUE(codec.Decode(640, 480, Data(frame), std::size_t(frame.size())));
    }
    codec.SetBrightness(25);
    codec.SetContrast(-10);
    codec.Flush();
    EXPECT_TRUE(codec.IsOpen());
    EXPECT_FALSE(codec.HasPicture());
    EXPECT_EQ(codec.GetPicture(false), nullptr);
    EXPECT_EQ(codec.GetBrightness(), 0);
    EXPECT_EQ(codec.GetContrast(), 0);
    EXPECT_EQ(codec.Width(), 640);

    const QByteArray key = tl::test::WrapVideoFrame(Vga().units[0]);
    ASSERT_TRUE(codec.Decode(640, 480, Data(key), std::size_t(key.size())));
    ASSERT_TRUE(codec.HasPicture());
    const std::uint8_t* picture = codec.GetPicture(false);
    ASSERT_NE(picture, nullptr);
    EXPECT_GE(tl::test::Psnr(picture, Data(Vga().reference[0]), bytes), 40.0);
    const QByteArray next = tl::test::WrapVideoFrame(Vga().units[1]);
    ASSERT_TRUE(codec.Decode(640, 480, Data(next), std::size_t(next.size())));
    picture = codec.GetPicture(false);
    ASSERT_NE(picture, nullptr);
    EXPECT_GE(tl::test::Psnr(picture, Data(Vga().reference[1]), bytes), 40.0);
}

// Close from another thread waits for a running conversion; a conversion
// asked for while the close runs gives nothing.
TEST_F(CodecH264Streams, CloseFromAnotherThreadWaitsForTheConversion)
{
    RequireStream(Vga(), 12);
    const QByteArray frame = tl::test::WrapVideoFrame(Vga().units[0]);
    for (int round = 0; round < 5; ++round) {
        CCodecH264 codec;
        ASSERT_TRUE(codec.Decode(640, 480, Data(frame), std::size_t(frame.size())));
        std::atomic<bool> started{false};
        std::thread reader([&] {
            for (int i = 0; i < 20; ++i) {
                started = true;
                // The picture is valid only until the next call, and the
                // close is one: the conversion itself is what is exercised.
                codec.GetPicture(i % 2 == 0);
            }
        });
        while (!started)
            std::this_thread::yield();
        codec.Close();
        reader.join();
        EXPECT_EQ(codec.GetPicture(false), nullptr);
    }
}

// Close from another thread while frames are decoded: the context is never
// freed under a running decode (asan watches this one). Both threads start
// together, so the first close may come before the first decode.
TEST_F(CodecH264Streams, CloseDuringDecodeFromAnotherThreadThreaded)
{
    RequireStream(Vga(), 12);
    CCodecH264 codec;
    std::atomic<bool> done{false};
    std::atomic<bool> started{false};
    std::thread player([&] {
        started = true;
        for (int round = 0; round < 3; ++round) {
            for (const QByteArray& unit : Vga().units) {
                const QByteArray frame = tl::test::WrapVideoFrame(unit);
                codec.Decode(640, 480, Data(frame), std::size_t(frame.size()));
                // The picture is valid only until the next call, and the
                // close is one: only the conversion itself is exercised.
                codec.GetPicture(false);
            }
        }
        done = true;
    });
    while (!started)
        std::this_thread::yield();
    while (!done) {
        codec.Close();
        std::this_thread::yield();
    }
    player.join();
    codec.Close();
    EXPECT_FALSE(codec.IsOpen());
}

TEST_F(CodecH264Streams, MirrorReversesEveryRow)
{
    RequireStream(Vga(), 12);
    const QByteArray frame = tl::test::WrapVideoFrame(Vga().units[0]);
    CCodecH264 codec;
    ASSERT_TRUE(codec.Decode(640, 480, Data(frame), std::size_t(frame.size())));
    const std::uint8_t* p = codec.GetPicture(false);
    ASSERT_NE(p, nullptr);
    const Bytes plain(p, p + 640 * 480 * 3);
    const std::uint8_t* m = codec.GetPicture(true);
    ASSERT_NE(m, nullptr);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(m[(y * 640 + x) * 3 + c], plain[std::size_t((y * 640 + 639 - x) * 3 + c)])
                    << x << "," << y;
    // Fetching again converts afresh: not mirrored twice.
    const std::uint8_t* again = codec.GetPicture(false);
    EXPECT_EQ(0, std::memcmp(again, plain.data(), plain.size()));
}

TEST_F(CodecH264Streams, PictureControlsRoundTripAndChangeThePicture)
{
    RequireStream(Vga(), 12);
    CCodecH264 codec;
    // Without a converter: reads 0, writes change nothing.
    codec.SetBrightness(50);
    EXPECT_EQ(codec.GetBrightness(), 0);
    EXPECT_EQ(codec.GetContrast(), 0);
    EXPECT_EQ(codec.GetSaturation(), 0);

    const QByteArray frame = tl::test::WrapVideoFrame(Vga().units[0]);
    ASSERT_TRUE(codec.Decode(640, 480, Data(frame), std::size_t(frame.size())));
    EXPECT_EQ(codec.GetBrightness(), 0);
    EXPECT_EQ(codec.GetContrast(), 0);
    EXPECT_EQ(codec.GetSaturation(), 0);
    for (int v = -100; v <= 100; ++v) {
        codec.SetBrightness(v);
        ASSERT_EQ(codec.GetBrightness(), v);
        codec.SetSaturation(v);
        ASSERT_EQ(codec.GetSaturation(), v);
        if (v >= -99) {
            codec.SetContrast(v);
            ASSERT_EQ(codec.GetContrast(), v);
        }
    }
    // Out of range: ignored.
    codec.SetBrightness(7);
    codec.SetContrast(8);
    codec.SetSaturation(9);
    codec.SetBrightness(101);
    codec.SetBrightness(-101);
    codec.SetContrast(-100);
    codec.SetContrast(101);
    codec.SetSaturation(101);
    codec.SetSaturation(-101);
    EXPECT_EQ(codec.GetBrightness(), 7);
    EXPECT_EQ(codec.GetContrast(), 8);
    EXPECT_EQ(codec.GetSaturation(), 9);
    codec.SetContrast(-99);
    EXPECT_EQ(codec.GetContrast(), -99);

    // Brightness acts on the picture.
    codec.SetContrast(0);
    codec.SetSaturation(0);
    codec.SetBrightness(0);
    const std::uint8_t* p = codec.GetPicture(false);
    ASSERT_NE(p, nullptr);
    const double plain = std::accumulate(p, p + 640 * 480 * 3, 0.0);
    codec.SetBrightness(30);
    p = codec.GetPicture(false);
    ASSERT_NE(p, nullptr);
    EXPECT_GT(std::accumulate(p, p + 640 * 480 * 3, 0.0), plain * 1.05);
}

TEST(CodecH264Controls, FixedPointValues)
{
    EXPECT_EQ(CCodecH264::BrightnessToFixed(2), 1311);
    EXPECT_EQ(CCodecH264::BrightnessToFixed(-2), -1310);
    EXPECT_EQ(CCodecH264::BrightnessToFixed(0), 0);
    EXPECT_EQ(CCodecH264::ScaleToFixed(0), 65536);
    EXPECT_EQ(CCodecH264::ScaleToFixed(2), 66847);
    EXPECT_EQ(CCodecH264::FixedToBrightness(0), 0);
    EXPECT_EQ(CCodecH264::FixedToScale(65536), 0);
    for (int v = -100; v <= 100; ++v) {
        ASSERT_EQ(CCodecH264::FixedToBrightness(CCodecH264::BrightnessToFixed(v)), v);
        ASSERT_EQ(CCodecH264::FixedToScale(CCodecH264::ScaleToFixed(v)), v);
    }
}

// Only a 720-wide picture of at least 480 rows is de-interlaced.
TEST_F(CodecH264Streams, DeinterlacesOnly720By480AndTaller)
{
    const struct {
        int width, height;
        bool filtered;
    } cases[] = {{720, 480, true}, {720, 576, true}, {704, 480, false}, {720, 240, false}};
    for (const auto& c : cases) {
        auto s = Make(c.width, c.height, 1);
        RequireStream(*s, 1);
        CCodecH264 codec;
        ASSERT_TRUE(codec.Decode(c.width, c.height, Data(s->units[0]), std::size_t(s->units[0].size())));
        const std::size_t bytes = std::size_t(c.width) * std::size_t(c.height) * 3;
        const std::uint8_t* p = codec.GetPicture(false, tl::kDeinterlaceOff);
        ASSERT_NE(p, nullptr);
        const Bytes plain(p, p + bytes);
        for (int setting : {1, 2, 3, 99}) {
            for (bool playing : {false, true}) {
                const std::uint8_t* f = codec.GetPicture(false, setting, playing);
                ASSERT_NE(f, nullptr);
                Bytes expected(bytes);
                if (c.filtered)
                    CCodecH264::Deinterlace(plain.data(), expected.data(), c.width, c.height,
                                            CCodecH264::DeinterlaceMode(setting, playing));
                else
                    expected = plain;
                EXPECT_EQ(0, std::memcmp(f, expected.data(), bytes))
                    << c.width << "x" << c.height << " setting " << setting;
            }
        }
        // Without a setting the picture is filtered as the setting's default
        // (automatic, paused) says.
        const std::uint8_t* byDefault = codec.GetPicture(false);
        ASSERT_NE(byDefault, nullptr);
        const Bytes defaulted(byDefault, byDefault + bytes);
        const std::uint8_t* automatic = codec.GetPicture(false, tl::kDeinterlaceAuto, false);
        EXPECT_EQ(0, std::memcmp(defaulted.data(), automatic, bytes)) << c.width << "x" << c.height;
    }
}

TEST_F(CodecH264Streams, ConvertsAnotherDecoderPixelFormat)
{
    // A 4:4:4 stream: the converter is made again for that format.
    auto s = Make(320, 240, 4, {"-pix_fmt", "yuv444p"});
    RequireStream(*s, 4);
    CCodecH264 codec;
    DecodeAndCompare(codec, *s);
}

// De-interlacing filters on tiny pictures --------------------------------

// A picture one pixel wide of grey rows (all three bytes the same).
Bytes GreyColumn(std::initializer_list<int> rows)
{
    Bytes b;
    for (int v : rows)
        b.insert(b.end(), 3, std::uint8_t(v));
    return b;
}

Bytes Filter(const Bytes& src, int width, int mode)
{
    Bytes dst(src.size(), 0xEE);
    CCodecH264::Deinterlace(src.data(), dst.data(), width, int(src.size() / (3 * std::size_t(width))),
                            mode);
    return dst;
}

TEST(CodecH264Deinterlace, Modes)
{
    EXPECT_EQ(CCodecH264::DeinterlaceMode(99, false), 3);
    EXPECT_EQ(CCodecH264::DeinterlaceMode(99, true), 2);
    EXPECT_EQ(CCodecH264::DeinterlaceMode(1, true), 1);
    EXPECT_EQ(CCodecH264::DeinterlaceMode(3, true), 3);
    EXPECT_EQ(CCodecH264::DeinterlaceMode(0, false), 0);
    const Bytes src = GreyColumn({1, 2, 3, 4});
    EXPECT_EQ(Filter(src, 1, 7), src);  // unknown modes copy
}

TEST(CodecH264Deinterlace, LineInterpolation)
{
    // Odd rows are the average of their neighbours, rounded down; the last
    // odd row copies the row above it.
    EXPECT_EQ(Filter(GreyColumn({10, 99, 31, 99, 51, 99}), 1, 1),
              GreyColumn({10, 20, 31, 41, 51, 51}));
    EXPECT_EQ(Filter(GreyColumn({10, 99, 30, 0, 255}), 1, 1), GreyColumn({10, 20, 30, 142, 255}));
}

TEST(CodecH264Deinterlace, BlendShiftsEachTermFirst)
{
    // All 255: first and last rows 127 + 127, inner rows 63 + 127 + 63.
    const int width = 5, height = 4;
    const Bytes white(std::size_t(width * height * 3), 255);
    const Bytes out = Filter(white, width, 2);
    for (int y = 0; y < height; ++y)
        for (int i = 0; i < width * 3; ++i)
            ASSERT_EQ(out[std::size_t(y * width * 3 + i)], (y == 0 || y == height - 1) ? 254 : 253)
                << y << "," << i;

    // Mixed bytes, rows of 9 bytes (one 8-byte word and a tail).
    const Bytes src = {
        0,   1,   2,   3,   4,   5,   6,   7,   8,    //
        255, 254, 253, 128, 127, 3,   2,   1,   200,  //
        17,  33,  65,  129, 255, 0,   77,  250, 9,    //
    };
    const Bytes expected = {
        127, 127, 127, 65,  65,  3,   4,   3,   104,  // a/2 + b/2
        131, 135, 142, 96,  127, 2,   21,  63,  104,  // a/4 + b/2 + c/4
        135, 143, 158, 128, 190, 1,   39,  125, 104,  // a/2 + b/2
    };
    EXPECT_EQ(Filter(src, 3, 2), expected);
    // One row: nothing to blend with.
    EXPECT_EQ(Filter(Bytes{9, 8, 7}, 1, 2), (Bytes{9, 8, 7}));
}

TEST(CodecH264Deinterlace, CombDetection)
{
    // One uniform colour: unchanged.
    Bytes uniform;
    for (int i = 0; i < 4 * 6; ++i)
        uniform.insert(uniform.end(), {40, 90, 200});
    EXPECT_EQ(Filter(uniform, 4, 3), uniform);

    // White even rows, black odd rows: all white (the last row, odd, takes
    // the row above it as the row below too).
    {
        const int width = 3, height = 6;
        Bytes combed;
        for (int y = 0; y < height; ++y)
            combed.insert(combed.end(), std::size_t(width * 3), y % 2 ? 0 : 255);
        EXPECT_EQ(Filter(combed, width, 3), Bytes(combed.size(), 255));
    }

    // A weak comb stays, a strong one goes.
    EXPECT_EQ(Filter(GreyColumn({100, 104, 100, 104}), 1, 3), GreyColumn({100, 104, 100, 104}));
    EXPECT_EQ(Filter(GreyColumn({100, 120, 100, 120}), 1, 3), GreyColumn({100, 100, 100, 100}));

    // A smooth ramp keeps row 1 (negative measure); the last row sees row 2
    // mirrored below the picture and is replaced by it.
    EXPECT_EQ(Filter(GreyColumn({0, 60, 120, 180}), 1, 3), GreyColumn({0, 60, 120, 120}));

    // Weights 3 red, 6 green, 1 blue, threshold 2916: in row 1 a green comb
    // of 11 gives 4 x 6 x 121 = 2904 and stays, 12 gives 3456 and goes; the
    // last row measures 0 below the picture, so 12 (3 x 864) stays there.
    auto greenComb = [](int row1, int row3) {
        return Bytes{50, 100, 50, 50, std::uint8_t(100 + row1), 50,
                     50, 100, 50, 50, std::uint8_t(100 + row3), 50};
    };
    EXPECT_EQ(Filter(greenComb(11, 11), 1, 3), greenComb(11, 11));
    EXPECT_EQ(Filter(greenComb(12, 12), 1, 3), greenComb(0, 12));
    // The same 12 in blue only (weight 1) stays.
    const Bytes blue = {50, 50, 50, 62, 50, 50, 50, 50, 50, 62, 50, 50};
    EXPECT_EQ(Filter(blue, 1, 3), blue);

    // Only the pixel whose column combs is replaced.
    const Bytes mixed = {
        10, 10, 10, 200, 200, 200,  //
        10, 10, 10, 0,   0,   0,    //
        10, 10, 10, 200, 200, 200,  //
        10, 10, 10, 200, 200, 200,  //
    };
    const Bytes mixedOut = {
        10, 10, 10, 200, 200, 200,  //
        10, 10, 10, 200, 200, 200,  //
        10, 10, 10, 200, 200, 200,  //
        10, 10, 10, 200, 200, 200,  //
    };
    EXPECT_EQ(Filter(mixed, 2, 3), mixedOut);
}

}  // namespace
