/*
 * Checks that messages from FFmpeg's av_log and lines from tl::CodecLog reach one sink, and with
 * what text. The fixture installs the log, empties g_lines and sets Capture as the sink, so each
 * fixture test compares only lines it caused itself. The viewer test stands outside the fixture:
 * it clears the sink and reads records from a Unix socket instead.
 */
#include "player/codec/CodecLog.h"

#include "player/core/Log.h"
#include "tests/support/TempDir.h"

#include <QFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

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
        // Needed before every test, since av_log's level belongs to the whole process and one test
        // lowers it.
        tl::InstallCodecLog();
        g_lines.clear();
        tl::SetCodecLogSink(&Capture);
    }
    void TearDown() override { tl::SetCodecLogSink(nullptr); }
};

// The text for a null pointer differs between C libraries, so expected lines are built with %p,
// not written out.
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
    // The expected text holds the address, so the context is freed only afterwards;
    // avcodec_free_context also sets ctx to null.
    EXPECT_EQ(g_lines[1], "[h264 @ " + Pointer(ctx) + " from the decoder\n]");
    avcodec_free_context(&ctx);

    // Every level passes: the log level is above all of them.
    av_log(nullptr, AV_LOG_TRACE, "trace\n");
    EXPECT_EQ(g_lines.size(), 3u);
}

TEST_F(CodecLogTest, TextIsLoggedAsItStands)
{
    // The percent signs arrive as an argument. If the finished text were used as a format again,
    // %s and %d would read arguments that don't exist.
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
    // The limit counts the message alone: 8191 of the 20000 characters stay, and the closing
    // bracket still follows. With a 10-character prefix the line has 8202.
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

// A log viewer started while the player runs gets the codec lines from then
// on, though nothing else is logged that would have noticed it.
TEST(CodecLogViewer, ViewerStartedMidRunGetsCodecLines)
{
    tl::InstallCodecLog();
    tl::SetCodecLogSink(nullptr);
    tl::test::TempDir dir;
    const QByteArray path = QFile::encodeName(dir.file("log.sock"));
    tl::SetLogSocketPath(dir.file("log.sock"));
    av_log(nullptr, AV_LOG_WARNING, "nobody listens yet\n");

    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // No terminator is copied; the zeroed addr supplies it, so the path must be shorter than
    // sun_path.
    std::memcpy(addr.sun_path, path.constData(), std::size_t(path.size()));
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    // Past the pause after which a missing viewer is looked for again.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    int received = 0;
    for (int i = 0; i < 3; ++i) {
        av_log(nullptr, AV_LOG_WARNING, "codec line %d\n", i);
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 2000) <= 0)
            break;
        std::vector<char> record(20000);
        // A datagram arrives whole in one recv, so an exact size match means one complete record.
        if (recv(fd, record.data(), record.size(), 0) == ssize_t(sizeof(tl::LogWndRecord)))
            ++received;
    }
    EXPECT_EQ(received, 3);
    close(fd);
    tl::SetLogSocketPath({});
}

}  // namespace
