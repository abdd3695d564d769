/*
 * Checks the log records that arrive as datagrams at a local viewer socket. The fixture points the
 * log writer at a socket path in a new temporary directory; a test binds a Listener there, logs an
 * entry and receives it, and textAt and zeroTail then read the fields at fixed byte offsets. The
 * Listener has to be bound before the entry is written, because an entry without a viewer is
 * dropped. Further tests cover long and ready-made texts, a viewer that appears late or restarts,
 * and eight threads writing at once.
 */
#include "player/core/Log.h"

#include "tests/support/TempDir.h"

#include <QFile>
#include <QSet>
#include <QString>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A stand-in for the log viewer: a datagram socket bound at a path.
class Listener {
public:
    // Failures are not reported here, so each test asserts bound() before it logs. The address is
    // zeroed before the copy, which terminates a path shorter than sun_path. The unlink comes
    // before bind because bind fails when the name already exists.
    explicit Listener(const QString& path) : m_path(QFile::encodeName(path))
    {
        m_fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, m_path.constData(), std::size_t(m_path.size()));
        unlink(m_path.constData());
        m_bound = bind(m_fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~Listener() { close(); }
    // Can be called repeatedly: once m_fd is -1, a further call, such as the destructor's, neither
    // closes a descriptor nor removes a socket that another Listener has since bound at the same
    // path.
    void close()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
            unlink(m_path.constData());
        }
        m_fd = -1;
    }
    bool bound() const { return m_bound; }
    // The next datagram, or an empty array when none comes within timeoutMs.
    QByteArray receive(int timeoutMs = 2000)
    {
        pollfd p{m_fd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0)
            return {};
        // The buffer is larger than the expected 12292 bytes, so a record that is too long shows
        // up as a wrong size instead of being cut to fit.
        QByteArray bytes(20000, '\0');
        const ssize_t n = recv(m_fd, bytes.data(), std::size_t(bytes.size()), 0);
        bytes.resize(n < 0 ? 0 : qsizetype(n));
        return bytes;
    }

private:
    QByteArray m_path;
    int m_fd = -1;
    bool m_bound = false;
};

// Offset and bytes both count bytes, while the text is made of two-byte units. Reading ends at the
// first zero unit or at the end of the field, so a field without a terminator does not run into
// the next one.
QString textAt(const QByteArray& record, int offset, int bytes)
{
    const auto* p = reinterpret_cast<const char16_t*>(record.constData() + offset);
    qsizetype n = 0;
    while (n < bytes / 2 && p[n])
        ++n;
    return QString::fromUtf16(p, n);
}

// True when every byte of the field after the text's terminator is zero.
bool zeroTail(const QByteArray& record, int offset, int bytes)
{
    const QString text = textAt(record, offset, bytes);
    // The loop starts at the terminator itself. For 1023 characters in the field at 4100 it checks
    // bytes 6146 to 8195; a text that fills the field leaves nothing to check.
    for (int i = offset + int(text.size()) * 2; i < offset + bytes; ++i)
        if (record[i] != 0)
            return false;
    return true;
}

// Every test gets its own directory and thus its own socket name. TearDown replaces the path while
// m_dir still exists, so the writer does not keep a name from a finished test.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = m_dir.file("log.sock");
        tl::SetLogSocketPath(m_path);
    }
    void TearDown() override { tl::SetLogSocketPath({}); }

    tl::test::TempDir m_dir;
    QString m_path;
};

TEST_F(LogTest, RecordLayoutAsTheViewerReadsIt)
{
    Listener viewer(m_path);
    ASSERT_TRUE(viewer.bound());
    // The log macro has to stay on the line directly below, since the expected location text is
    // built from this number.
    const int line = __LINE__ + 1;
    TL_WRITE_LOG("[NextVideo()] file %d of %s", 3, "한글 name");
    const QByteArray record = viewer.receive();
    // A four-byte level is followed by fields of 2048, 2048, 4096 and 4096 bytes: 4 + 2048 + 2048
    // + 4096 + 4096 = 12292. The fields therefore start at 4, 2052, 4100 and 8196.
    ASSERT_EQ(record.size(), 12292);

    // Starts at 1 so that the comparison with 0 can only pass on the value copied from the record.
    std::uint32_t level = 1;
    std::memcpy(&level, record.constData(), 4);
    EXPECT_EQ(level, 0u);
    EXPECT_EQ(textAt(record, 4, 2048), "Tracklens");
    EXPECT_EQ(textAt(record, 2052, 2048), QString("%1 line in ./tests/player/core/LogTest.cpp").arg(line));
    EXPECT_EQ(textAt(record, 4100, 4096), QString::fromUtf8("[NextVideo()] file 3 of 한글 name"));
    EXPECT_EQ(textAt(record, 8196, 4096), QString());
    for (auto [offset, bytes] : {std::pair{4, 2048}, {2052, 2048}, {4100, 4096}, {8196, 4096}})
        EXPECT_TRUE(zeroTail(record, offset, bytes)) << offset;
}

TEST_F(LogTest, ReadyMadeTextsAndLongMessages)
{
    Listener viewer(m_path);
    ASSERT_TRUE(viewer.bound());
    tl::WriteLogText(TL_LOG_SITE, "100% done, see %s and %d");
    EXPECT_EQ(textAt(viewer.receive(), 4100, 4096), "100% done, see %s and %d");

    // The formatter keeps 1023 characters; the rest of the field stays zero.
    const std::string longText(3000, 'x');
    TL_WRITE_LOG("%s", longText.c_str());
    const QByteArray record = viewer.receive();
    ASSERT_EQ(record.size(), 12292);
    EXPECT_EQ(textAt(record, 4100, 4096), QString(1023, 'x'));
    EXPECT_TRUE(zeroTail(record, 4100, 4096));

    // Korean text near the cut is not split into half a character.
    std::string korean;
    // Each syllable takes three bytes in UTF-8, 3300 in all. The limit counts characters, so 1023
    // whole syllables are expected; a cut at 1023 bytes would leave only 341.
    for (int i = 0; i < 1100; ++i)
        korean += "가";
    TL_WRITE_LOG("%s", korean.c_str());
    EXPECT_EQ(textAt(viewer.receive(), 4100, 4096), QString(1023, QChar(0xAC00)));
}

TEST_F(LogTest, LocationTextAndExtraField)
{
    EXPECT_EQ(tl::LogLocationText(203, "control/HXHtmlView.cpp"), "203 line in ./control/HXHtmlView.cpp");
    EXPECT_EQ(tl::LogLocationText(7, nullptr), "7 line in ");
    const std::string longPath(700, 'p');
    // Of the 700 path characters 509 are kept. The prefix adds 12, which makes 521 in total.
    EXPECT_EQ(tl::LogLocationText(1, longPath.c_str()).size(), qsizetype(QString("1 line in ./").size() + 509));

    tl::LogWndRecord record;
    const tl::LogCallSite site{0, 12, "x.cpp", u"extra text"};
    tl::FillLogRecord(record, site, "message");
    EXPECT_EQ(QString::fromUtf16(record.extra), "extra text");
    EXPECT_EQ(QString::fromUtf16(record.location), "12 line in ./x.cpp");
}

TEST_F(LogTest, NoViewerDropsTheEntryAndALaterViewerGetsTheNextOnes)
{
    TL_WRITE_LOG("nobody hears this %d", 1);
    EXPECT_FALSE(tl::LogViewerListening());

    Listener viewer(m_path);
    ASSERT_TRUE(viewer.bound());
    // The missing viewer is looked for again after a short pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    TL_WRITE_LOG("now heard %d", 2);
    EXPECT_EQ(textAt(viewer.receive(), 4100, 4096), "now heard 2");
    EXPECT_TRUE(tl::LogViewerListening());

    // A restarted viewer (new socket at the same name) gets the next entry.
    viewer.close();
    Listener again(m_path);
    ASSERT_TRUE(again.bound());
    TL_WRITE_LOG("after restart");
    EXPECT_EQ(textAt(again.receive(), 4100, 4096), "after restart");
    // After close() the descriptor is -1, which poll ignores; the call waits 50 ms and returns an
    // empty array.
    EXPECT_TRUE(viewer.receive(50).isEmpty());
}

TEST_F(LogTest, EightThreadsLoseAndTearNothing)
{
    Listener viewer(m_path);
    ASSERT_TRUE(viewer.bound());
    constexpr int kThreads = 8;
    constexpr int kEach = 150;

    std::vector<QByteArray> received;
    // Reading runs alongside the writers because a datagram socket queues only a limited number of
    // records. If entries are lost, the 5 second timeout ends the loop and the count check fails
    // instead of the test hanging. The vector is read elsewhere only after the join.
    std::thread reader([&] {
        while (int(received.size()) < kThreads * kEach) {
            QByteArray r = viewer.receive(5000);
            if (r.isEmpty())
                break;
            received.push_back(std::move(r));
        }
    });
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([t] {
            // Each thread pads with its own letter, 'a' to 'h', so a record mixed from two threads
            // would not match its thread number.
            const std::string pad(300, char('a' + t));
            for (int i = 0; i < kEach; ++i)
                TL_WRITE_LOG("thread %d entry %d %s", t, i, pad.c_str());
        });
    for (auto& w : writers)
        w.join();
    reader.join();

    ASSERT_EQ(int(received.size()), kThreads * kEach);
    QSet<QString> seen;
    for (const QByteArray& r : received) {
        ASSERT_EQ(r.size(), 12292);
        const QString message = textAt(r, 4100, 4096);
        // A message such as "thread 3 entry 17 ddd..." gives five parts: the thread number in
        // parts[1], the entry number in parts[3] and the padding in parts[4].
        const QStringList parts = message.split(' ');
        ASSERT_EQ(parts.size(), 5) << qPrintable(message);
        const int t = parts[1].toInt();
        EXPECT_EQ(parts[4], QString(300, QChar('a' + t)));
        EXPECT_TRUE(zeroTail(r, 4100, 4096));
        seen.insert(parts[1] + ' ' + parts[3]);
    }
    // Records are keyed by thread and entry, for example "3 17". Together with the total count,
    // 1200 distinct keys rule out an entry that arrived twice in place of a lost one.
    EXPECT_EQ(seen.size(), kThreads * kEach);
}

}  // namespace
