/*
 * Checks the shared fonts, the choice of font faces, the parsing of processor information and the
 * log line made from it. The font and face checks work without a running GUI, and faces are chosen
 * from lists passed in, so installed fonts do not matter there. The last test stands in for the
 * log's receiver by binding a local datagram socket and reading back one record.
 */
#include "player/core/Log.h"
#include "player/core/SharedFonts.h"

#include "tests/support/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

TEST(SharedFonts, TableAndMadeFonts)
{
    const auto& table = tl::SharedFontTable();
    // The table counts from 0 but font() counts from 1, so entry 9 is font 10, whose height of 36
    // is checked again below.
    EXPECT_EQ(table[9].cellHeight, 36);
    EXPECT_TRUE(table[9].roman);
    EXPECT_TRUE(table[19].roman);
    int roman = 0;
    for (const auto& spec : table)
        roman += spec.roman;
    EXPECT_EQ(roman, 2);

    tl::SharedFonts fonts;
    EXPECT_FALSE(fonts.created());
    fonts.Create();
    ASSERT_TRUE(fonts.created());
    // Without a running GUI the pixel size is the cell height.
    const QFont& f10 = fonts.font(10);
    EXPECT_EQ(f10.pixelSize(), 36);
    EXPECT_EQ(f10.weight(), QFont::Bold);
    EXPECT_EQ(f10.styleHint(), QFont::Serif);
    EXPECT_EQ(fonts.font(1).weight(), QFont::Normal);
    EXPECT_EQ(fonts.font(27).pixelSize(), 60);
    EXPECT_EQ(fonts.font(21).family(), fonts.dialogFace());
    EXPECT_EQ(fonts.font(11).family(), fonts.statusFace());
    // Valid numbers are 1 to 27; those just outside give a default font.
    EXPECT_EQ(fonts.font(0), QFont());
    EXPECT_EQ(fonts.font(28), QFont());
    EXPECT_EQ(fonts.redPen().width(), 3);
    EXPECT_EQ(fonts.redPen().color(), QColor(255, 0, 0));
    EXPECT_EQ(fonts.redPen().style(), Qt::SolidLine);
}

TEST(SharedFonts, HangulFaceChoice)
{
    // Faces match regardless of case but come back in their standard spelling. The second line
    // shows that a built-in preference decides, not the order of the list.
    EXPECT_EQ(tl::HangulFace({"DejaVu Sans", "nanumgothic"}), "NanumGothic");
    EXPECT_EQ(tl::HangulFace({"UnDotum", "Noto Sans CJK KR"}), "Noto Sans CJK KR");
    EXPECT_EQ(tl::HangulFace({"DejaVu Sans"}), "HCR Dotum");
    EXPECT_EQ(tl::StatusFace({"NanumGothic", "NanumBarunGothic"}, "DejaVu Sans"), "NanumBarunGothic");
    EXPECT_EQ(tl::StatusFace({"NanumGothic"}, "DejaVu Sans"), "NanumGothic");
    EXPECT_EQ(tl::StatusFace({"DejaVu Sans"}, "DejaVu Sans"), "DejaVu Sans");
}

TEST(SharedFonts, CpuInfo)
{
    const QByteArray x86 = "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Core(TM) i5 CPU\n\n"
                           "processor\t: 1\nmodel name\t: Intel(R) Core(TM) i5 CPU\n";
    tl::SystemInfo info = tl::ParseCpuInfo(x86);
    EXPECT_EQ(info.cpuName, "Intel(R) Core(TM) i5 CPU");
    EXPECT_EQ(info.processors, 2);

    const QByteArray arm = "processor\t: 0\nBogoMIPS\t: 48.00\nCPU implementer\t: 0x41\n\nprocessor\t: 1\n"
                           "processor\t: 2\nprocessor\t: 3\n";
    info = tl::ParseCpuInfo(arm);
    EXPECT_EQ(info.cpuName, "Don't Know");
    EXPECT_EQ(info.processors, 4);

    // The capitalised Processor line is not counted, so the result is 1, and the name comes from
    // Hardware.
    info = tl::ParseCpuInfo("Processor\t: ARMv7 Processor rev 4 (v7l)\nprocessor\t: 0\nHardware\t: BCM2835\n");
    EXPECT_EQ(info.cpuName, "BCM2835");
    EXPECT_EQ(info.processors, 1);

    EXPECT_GE(tl::ReadSystemInfo().processors, 1);
}

TEST(SharedFonts, SystemLineReachesTheLog)
{
    tl::test::TempDir dir;
    const QByteArray path = QFile::encodeName(dir.file("log.sock"));
    // Bound before anything is logged, so the datagram has a receiver waiting.
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.constData(), std::size_t(path.size()));
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    tl::SetLogSocketPath(dir.file("log.sock"));

    tl::LogSystemLine();
    tl::LogWndRecord record{};
    pollfd p{fd, POLLIN, 0};
    // The two-second limit turns a missing record into a failure; recv alone would block.
    ASSERT_EQ(poll(&p, 1, 2000), 1);
    ASSERT_EQ(recv(fd, &record, sizeof record, 0), ssize_t(sizeof record));
    const tl::SystemInfo info = tl::ReadSystemInfo();
    EXPECT_EQ(QString::fromUtf16(record.message),
              QString("CPU: %1   ProcessNum: %2").arg(info.cpuName).arg(info.processors));
    close(fd);
    // The path outlives this test, so it is reset before the temporary folder goes away.
    tl::SetLogSocketPath({});
}

}  // namespace
