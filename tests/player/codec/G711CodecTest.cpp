#include "player/codec/G711Codec.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

#include <memory>
#include <vector>

namespace tl {
namespace {

// Every code byte decoded by FFmpeg's G.711 decoder, as an outside reference.
std::vector<std::int16_t> DecodeWithFfmpeg(AVCodecID id)
{
    const AVCodec* codec = avcodec_find_decoder(id);
    if (!codec)
        return {};
    std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> ctx(avcodec_alloc_context3(codec),
                                                                   [](AVCodecContext* c) { avcodec_free_context(&c); });
    ctx->sample_rate = 8000;
    av_channel_layout_default(&ctx->ch_layout, 1);
    if (avcodec_open2(ctx.get(), codec, nullptr) < 0)
        return {};
    std::unique_ptr<AVPacket, void (*)(AVPacket*)> pkt(av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
    std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
    if (av_new_packet(pkt.get(), 256) < 0)
        return {};
    for (int i = 0; i < 256; ++i)
        pkt->data[i] = std::uint8_t(i);
    if (avcodec_send_packet(ctx.get(), pkt.get()) < 0 || avcodec_receive_frame(ctx.get(), frame.get()) < 0)
        return {};
    if (frame->format != AV_SAMPLE_FMT_S16 || frame->nb_samples != 256)
        return {};
    const auto* s = reinterpret_cast<const std::int16_t*>(frame->data[0]);
    return {s, s + 256};
}

TEST(G711Codec, MuLawTableMatchesFfmpegAndKnownValues)
{
    CG711Codec codec;
    const auto reference = DecodeWithFfmpeg(AV_CODEC_ID_PCM_MULAW);
    ASSERT_EQ(reference.size(), 256u);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(codec.MuLawTable()[std::size_t(i)], reference[std::size_t(i)]) << "code " << i;

    struct Case { std::uint8_t code; std::int16_t value; };
    for (const Case c : {Case{0xFF, 0}, Case{0x7F, 0}, Case{0x00, -32124}, Case{0x80, 32124}})
        EXPECT_EQ(MuLawToLinear(c.code), c.value) << int(c.code);
}

TEST(G711Codec, ALawTableMatchesFfmpeg)
{
    CG711Codec codec;
    const auto reference = DecodeWithFfmpeg(AV_CODEC_ID_PCM_ALAW);
    ASSERT_EQ(reference.size(), 256u);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(codec.ALawTable()[std::size_t(i)], reference[std::size_t(i)]) << "code " << i;
}

TEST(G711Codec, ShortRecordIsPaddedWithSilence)
{
    CG711Codec codec;
    // A record of 3 bytes decoded into an 8-sample block that held old sound:
    // only the delivered bytes are expanded, the rest is silence (a zeroed
    // μ-law byte would be -32124, a full-scale buzz).
    const std::uint8_t src[3] = {0x80, 0x00, 0xFF};
    std::vector<std::int16_t> dst(8, 1234);
    ASSERT_TRUE(codec.Decode(src, 3, dst.data(), dst.size()));
    EXPECT_EQ(dst, (std::vector<std::int16_t>{32124, -32124, 0, 0, 0, 0, 0, 0}));

    // Longer than the block: cut at the block, nothing written past it.
    std::vector<std::uint8_t> longRecord(12, 0x80);
    std::vector<std::int16_t> guarded(10, 7);
    ASSERT_TRUE(codec.Decode(longRecord.data(), longRecord.size(), guarded.data(), 8));
    EXPECT_EQ(guarded[7], 32124);
    EXPECT_EQ(guarded[8], 7);
    EXPECT_EQ(guarded[9], 7);

    // Nothing delivered: all silence; bad pointers refused.
    ASSERT_TRUE(codec.Decode(nullptr, 0, dst.data(), dst.size()));
    EXPECT_EQ(dst, std::vector<std::int16_t>(8, 0));
    EXPECT_FALSE(codec.Decode(src, 3, nullptr, 8));
    EXPECT_FALSE(codec.Decode(nullptr, 3, dst.data(), 8));
}

TEST(G711Codec, VolumeFactorTruncatesAndSaturates)
{
    CG711Codec codec;
    EXPECT_FLOAT_EQ(codec.Volume(), 1.0f);
    const std::uint8_t src[2] = {0x80, 0x00};
    std::int16_t out[2] = {};
    codec.SetVolume(5);
    ASSERT_TRUE(codec.Decode(src, 2, out, 2));
    EXPECT_EQ(out[0], 16062);
    EXPECT_EQ(out[1], -16062);
    codec.SetVolume(20);  // twice full scale: clipped, never wrapped
    ASSERT_TRUE(codec.Decode(src, 2, out, 2));
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[1], -32768);
}

}  // namespace
}  // namespace tl
