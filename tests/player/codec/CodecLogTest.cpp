#include "player/codec/CodecLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::mutex g_linesLock;
std::vector<std::string> g_lines;

void Capture(const tl::CodecLogEntry& e)
{
    std::lock_guard lock(g_linesLock);
    g_lines.emplace_back(e.text);
}

class CodecLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tl::InstallCodecLog();
        g_lines.clear();
        tl::SetCodecLogSink(&Capture);
    }
    void TearDown() override { tl::SetCodecLogSink(nullptr); }
};

std::string Pointer(const void* p)
{
    char b[64];
    std::snprintf(b, sizeof b, "%p", p);
    return b;
}

TEST_F(CodecLogTest, LibraryMessagesReachTheSink)
{
    av_log(nullptr, AV_LOG_ERROR, "bad thing %d\n", 5);
    ASSERT_EQ(g_lines.size(), 1u);
    // No context object: empty class name; the line end stays before the bracket.
    EXPECT_EQ(g_lines[0], "[ @ " + Pointer(nullptr) + " bad thing 5\n]");

    AVCodecContext* ctx = avcodec_alloc_context3(avcodec_find_decoder(AV_CODEC_ID_H264));
    ASSERT_NE(ctx, nullptr);
    av_log(ctx, AV_LOG_WARNING, "from the decoder\n");
    ASSERT_EQ(g_lines.size(), 2u);
    EXPECT_EQ(g_lines[1], "[h264 @ " + Pointer(ctx) + " from the decoder\n]");
    avcodec_free_context(&ctx);

    // Every level passes: the log level is above all of them.
    av_log(nullptr, AV_LOG_TRACE, "trace\n");
    EXPECT_EQ(g_lines.size(), 3u);
}

TEST_F(CodecLogTest, TextIsLoggedAsItStands)
{
    av_log(nullptr, AV_LOG_INFO, "%s", "100%s done %d");
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0], "[ @ " + Pointer(nullptr) + " 100%s done %d]");
}

TEST_F(CodecLogTest, LongMessagesAreCut)
{
    const std::string longText(20000, 'x');
    av_log(nullptr, AV_LOG_INFO, "%s", longText.c_str());
    ASSERT_EQ(g_lines.size(), 1u);
    const std::string prefix = "[ @ " + Pointer(nullptr) + " ";
    EXPECT_EQ(g_lines[0].size(), prefix.size() + 8191 + 1);
}

TEST_F(CodecLogTest, LevelAboveTheLibraryLevelIsIgnored)
{
    av_log_set_level(AV_LOG_WARNING);
    av_log(nullptr, AV_LOG_INFO, "quiet\n");
    av_log(nullptr, AV_LOG_ERROR, "loud\n");
    tl::InstallCodecLog();  // sets the level again, installs nothing twice
    av_log(nullptr, AV_LOG_DEBUG, "again\n");
    ASSERT_EQ(g_lines.size(), 2u);
    EXPECT_NE(g_lines[0].find("loud"), std::string::npos);
    EXPECT_NE(g_lines[1].find("again"), std::string::npos);
}

TEST_F(CodecLogTest, OwnLinesGoToTheSameSink)
{
    tl::CodecLog("CodecH264", 12, AV_LOG_ERROR, "Codec not found");
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0], "Codec not found");
}

}  // namespace
