// The FTP client against a real FTP server on 127.0.0.1 (pyftpdlib): files
// arrive byte-identical in every size around the chunk size, refusals and
// failures end with their own outcome (never as completed), waits time out,
// Cancel ends at once, line breaks never reach the server, and the log
// never holds the password. The reply reader is checked on its own with
// replies cut anywhere.
#include "player/export/upload/FtpUpload.h"

#include "player/export/upload/FtpReply.h"
#include "tests/player/export/upload/FtpTestServer.h"
#include "tests/support/LogCollector.h"
#include "tests/support/TempDir.h"
#include "tools/samplecard/SampleCard.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

namespace tl {
namespace {

using test::FtpTestServer;

// Each stream is cut at each offset from 0 to its full size, so one chunk can be empty and a cut
// can fall between CR and LF. The reader has to carry an unfinished line, and an unfinished
// multi-line reply, over to the next Feed.
TEST(FtpReplyReader, RepliesCutAnywhereReadAsWholeReplies)
{
    struct Case {
        const char* name;
        QByteArray stream;
        std::vector<int> codes;  // the replies in order
    };
    // A multi-line reply ends at a line with its code and then a space. The inner line " 211 not
    // the end" starts with a space, so it does not end the reply. A line without a three-digit
    // code still gives a reply, with code 0.
    const Case cases[] = {
        {"one line", "230 Login successful.\r\n", {230}},
        {"multi-line", "220-Welcome\r\n220-second\r\n220 ready\r\n", {220}},
        {"multi-line with inner code lines", "211-Features:\r\n 211 not the end\r\n211 End\r\n", {211}},
        {"two replies", "150 Opening\r\n226 Done\r\n", {150, 226}},
        {"bare LF", "331 Password\n", {331}},
        {"short line", "2\r\n", {0}},
        {"no code", "hello\r\n230 ok\r\n", {0, 230}},
    };
    for (const Case& c : cases) {
        // Every cut of the stream into two chunks gives the same replies.
        for (int cut = 0; cut <= c.stream.size(); ++cut) {
            // A fresh reader for each cut, as text left over from the last one would join the next
            // stream.
            FtpReplyReader reader;
            std::vector<int> got;
            reader.Feed(c.stream.left(cut));
            // Draining between the two feeds checks that a reply is handed out as soon as it is
            // whole. With "150 Opening\r\n226 Done\r\n" cut at 13, this loop gets 150 and the
            // second one gets 226.
            while (auto r = reader.Next())
                got.push_back(r->code);
            reader.Feed(c.stream.mid(cut));
            while (auto r = reader.Next())
                got.push_back(r->code);
            EXPECT_EQ(got, c.codes) << c.name << " cut at " << cut;
        }
    }
    // Incomplete text is not a reply; an endless line is refused, not kept.
    FtpReplyReader reader;
    // These 7 bytes have no line end, so they stay pending. The next Feed lengthens the same line
    // past kMaxLineBytes, still without a line end, which sets Overflow and gives no reply.
    reader.Feed("230 Log");
    EXPECT_FALSE(reader.Next());
    reader.Feed(QByteArray(FtpReplyReader::kMaxLineBytes + 10, 'x'));
    EXPECT_FALSE(reader.Next());
    EXPECT_TRUE(reader.Overflow());
}

TEST(FtpReplyReader, AcceptsPreliminaryCompletionAnd331And350Only)
{
    // The 3xx codes are not taken as a group: 331 and 350 pass, 332 does not. Code 0, which the
    // reader gives for a line without a code, must count as refused.
    const std::pair<int, bool> cases[] = {{150, true}, {226, true}, {230, true}, {331, true}, {350, true},
                                          {332, false}, {421, false}, {530, false}, {550, false}, {0, false}};
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    for (const auto& [code, accepted] : cases)
        EXPECT_EQ((FtpReply{code, {}}.Accepted()), accepted) << code;
}

// The same size and seed give the same bytes, so a failing run can be repeated, and different
// seeds keep the files of one test distinguishable.
QByteArray RandomBytes(qsizetype size, quint32 seed)
{
    // Leaving the buffer unfilled is fine because the loop below writes each byte; a size of 0
    // gives an empty array.
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator gen(seed);
    for (char& c : bytes)
        c = char(gen.generate());
    return bytes;
}

// The media file of a 4-second sample recording, made once, before any
// child process starts (ThreadSanitizer cannot follow the generator's
// threads in a process that has forked).
const QByteArray& SharedRecording()
{
    // The lambda runs on the first call and later calls return the same array. The bytes are held
    // in memory, so nothing needs the temporary folder once the lambda has returned.
    static const QByteArray bytes = [] {
        test::TempDir dir;
        samplecard::SampleCardOptions o;
        o.outDir = dir.file(QStringLiteral("card"));
        // Total length and recording length are equal, so the card's first recording covers all 4
        // seconds.
        o.durationSeconds = o.recordingSeconds = 4;
        o.channels = 1;
        o.fps = 10;
        o.width = 160;
        o.height = 120;
        const samplecard::SampleCardResult card = samplecard::WriteSampleCard(o);
        // A failed card gives an empty path, the open then fails and the result is an empty array.
        // The test that sends the recording asserts that it is not empty.
        QFile mdt(card.ok ? card.recordings[0].mdtPath : QString());
        return mdt.open(QIODevice::ReadOnly) ? mdt.readAll() : QByteArray();
    }();
    return bytes;
}

// Holds the two folders of a test and the helpers around one upload. Tests compare what they wrote
// to local with what the server stored in root.
struct FtpFixture : ::testing::Test {
    void SetUp() override
    {
        // Must come before MissingReason(), which starts python3 as a child process. Later tests
        // find the recording already made.
        SharedRecording();
        const QString missing = FtpTestServer::MissingReason();
        // Skipping in SetUp also keeps the test body from running, so the tests need no check of
        // their own.
        if (!missing.isEmpty())
            GTEST_SKIP() << "No FTP server to test against: " << qPrintable(missing);
    }
    FtpAccount account(int port, const QString& password = QLatin1String(FtpTestServer::kPassword)) const
    {
        return {QStringLiteral("127.0.0.1"), port, QLatin1String(FtpTestServer::kUser), password};
    }
    // Writes both files of a slot and returns their paths. The side file takes the copy's name up
    // to the last dot: "clip0_ch1.mp4" gives "clip0_ch1.txt".
    UploadSlot slot(int number, const QString& copyName, const QByteArray& copy, const QByteArray& side)
    {
        return {number, local.write(copyName, copy),
                local.write(QFileInfo(copyName).completeBaseName() + QStringLiteral(".txt"), side)};
    }
    // Runs one upload to its end.
    UploadOutcome run(CFtpUpload& client, const FtpAccount& a, const std::vector<UploadSlot>& s, int waitMs = 60000)
    {
        // The spy is attached before Start, so an outcome reported at once is not missed.
        QSignalSpy finished(&client, &CFtpUpload::finished);
        // EXPECT rather than ASSERT here and below, since ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(client.Start(a, s));
        EXPECT_TRUE(QTest::qWaitFor([&] { return finished.count() > 0; }, waitMs));
        // Events run for another 50 ms so that a second finished signal would show up in the
        // count.
        QTest::qWait(50);
        EXPECT_EQ(finished.count(), 1);  // one outcome, however it ended
        EXPECT_FALSE(client.Busy());
        // Without any signal a Canceled outcome is returned, which keeps first() off an empty
        // list; the checks above have failed the test by then.
        return finished.isEmpty() ? UploadOutcome{UploadResult::Canceled, {}}
                                  : finished.first().at(0).value<UploadOutcome>();
    }
    // The "<missing>" text tells a file that never arrived from one stored with 0 bytes, which
    // reads as an empty array.
    QByteArray stored(const QString& name) const
    {
        QFile f(QDir(root.path()).filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    test::TempDir root;   // the server's folder
    test::TempDir local;  // the files to send
};

TEST_F(FtpFixture, FilesOfEverySizeArriveByteIdentical)
{
    FtpTestServer server(root.path());
    ASSERT_NE(server.port(), 0);
    // A real recording (H.264, sound, sensors) as the first file.
    const QByteArray recording = SharedRecording();
    ASSERT_FALSE(recording.isEmpty());

    // The sizes lie just below, on and just above multiples of 4096. The last copy, 300001 bytes,
    // is 73 times 4096 plus 993, so it ends in a partial block. Empty files appear both as a copy
    // and as a side file.
    const std::vector<std::pair<QByteArray, QByteArray>> pairs = {
        {recording, "a,side,line,ch1"},
        {QByteArray(), RandomBytes(1, 2)},  // a file of 0 bytes ends too
        {RandomBytes(4095, 3), RandomBytes(4096, 4)},
        {RandomBytes(4097, 5), RandomBytes(8192, 6)},
        {RandomBytes(300001, 7), QByteArray()},
    };
    // One client serves all the runs, so state left over from a finished upload would show in the
    // next.
    CFtpUpload client;
    // Two pairs go into each run. Five pairs give runs at i = 0, 2 and 4, the last with a single
    // slot.
    for (std::size_t i = 0; i < pairs.size(); i += 2) {
        std::vector<UploadSlot> uploadSlots;
        // Slot numbers restart at 1 in each run while file names count on: k = 3 in the run at i =
        // 2 is slot 2 with "clip3_ch2.mp4".
        for (std::size_t k = i; k < std::min(i + 2, pairs.size()); ++k)
            uploadSlots.push_back(slot(int(k - i + 1), QStringLiteral("clip%1_ch%2.mp4").arg(k).arg(k - i + 1),
                                 pairs[k].first, pairs[k].second));
        QSignalSpy started(&client, &CFtpUpload::slotStarted);
        const UploadOutcome outcome = run(client, account(server.port()), uploadSlots);
        ASSERT_EQ(outcome.result, UploadResult::Completed) << "run " << i;
        // One signal for the copy and one for the side file: 4 in a run with two slots, 2 in the
        // last run. The spy is new in each run, so counts do not add up.
        EXPECT_EQ(started.count(), int(uploadSlots.size() * 2));
        for (std::size_t k = 0; k < uploadSlots.size(); ++k) {
            const QString copyName = QFileInfo(uploadSlots[k].copyPath).fileName();
            EXPECT_EQ(outcome.copyNames[k], copyName);
            EXPECT_EQ(stored(copyName), pairs[i + k].first) << qPrintable(copyName);
            EXPECT_EQ(stored(QFileInfo(uploadSlots[k].sidePath).fileName()), pairs[i + k].second);
        }
    }
}

TEST_F(FtpFixture, EmptySlotOneUploadsOnlySlotTwo)
{
    FtpTestServer server(root.path());
    ASSERT_NE(server.port(), 0);
    CFtpUpload client;
    QSignalSpy started(&client, &CFtpUpload::slotStarted);
    const QByteArray video = RandomBytes(5000, 9);
    // Slot 1 has two empty paths. It is passed over and is no missing file, so the upload still
    // completes.
    const UploadOutcome outcome =
        run(client, account(server.port()), {UploadSlot{1, {}, {}}, slot(2, QStringLiteral("b_ch2.mp4"), video, "x")});
    EXPECT_EQ(outcome.result, UploadResult::Completed);
    // ASSERT, because the next check reads the first entry. Both signals belong to slot 2, for its
    // copy and its side file.
    ASSERT_EQ(started.count(), 2);
    EXPECT_EQ(started.at(0).at(0).toInt(), 2);
    // Names stay at slot number minus one, so the skipped slot leaves an empty entry and slot 2
    // does not move up.
    EXPECT_TRUE(outcome.copyNames[0].isEmpty());
    EXPECT_EQ(outcome.copyNames[1], QStringLiteral("b_ch2.mp4"));
    EXPECT_EQ(stored(QStringLiteral("b_ch2.mp4")), video);
}

TEST_F(FtpFixture, RefusalsAndMissingFilesEndWithTheirOwnOutcome)
{
    FtpTestServer server(root.path());
    ASSERT_NE(server.port(), 0);
    CFtpUpload client;
    // A wrong password.
    EXPECT_EQ(run(client, account(server.port(), QStringLiteral("wrong")),
                  {slot(1, QStringLiteral("w_ch1.mp4"), "data", "side")})
                  .result,
              UploadResult::PasswordRefused);
    // The refusal must come before anything is stored, so the server's folder is still empty.
    EXPECT_TRUE(QDir(root.path()).entryList(QDir::Files).isEmpty());

    // A copy that is gone: the other slot is still sent, the whole is not complete.
    UploadSlot gone{1, local.file(QStringLiteral("gone_ch1.mp4")), local.file(QStringLiteral("gone_ch1.txt"))};
    const QByteArray video = RandomBytes(6000, 11);
    const UploadOutcome outcome =
        run(client, account(server.port()), {gone, slot(2, QStringLiteral("kept_ch2.mp4"), video, "s")});
    EXPECT_EQ(outcome.result, UploadResult::MissingFile);
    EXPECT_EQ(stored(QStringLiteral("kept_ch2.mp4")), video);

    // A server that refuses the file (no such folder): a transfer error.
    UploadSlot deep = slot(1, QStringLiteral("x_ch1.mp4"), "abc", "s");
    // This run shows that the slot itself can be sent, so the failure below comes from the folder
    // put in its place.
    EXPECT_EQ(run(client, account(server.port()), {deep}).result, UploadResult::Completed);
    // The stored file has to go first, as mkdir fails while a file has that name.
    QFile::remove(QDir(root.path()).filePath(QStringLiteral("x_ch1.mp4")));
    QDir(root.path()).mkdir(QStringLiteral("x_ch1.mp4"));  // a folder where the file goes
    EXPECT_EQ(run(client, account(server.port()), {deep}).result, UploadResult::TransferError);
}

TEST_F(FtpFixture, LineBreaksInNamesNeverReachTheServer)
{
    FtpTestServer server(root.path());
    ASSERT_NE(server.port(), 0);
    // This file is the witness: a DELE that got through as a command of its own would remove it.
    root.write(QStringLiteral("keep.bin"), "keep");
    CFtpUpload client;
    FtpAccount injected = account(server.port());
    injected.user = QStringLiteral("tester\r\nDELE keep.bin");
    EXPECT_EQ(run(client, injected, {slot(1, QStringLiteral("a_ch1.mp4"), "a", "s")}).result,
              UploadResult::LineBreak);
    // The file really exists under this name, so the expected outcome cannot be confused with a
    // missing file.
    const QString badName = local.write(QStringLiteral("b\r\nDELE keep.bin"), "b");
    EXPECT_EQ(run(client, account(server.port()), {UploadSlot{1, badName, badName}}).result, UploadResult::LineBreak);
    EXPECT_EQ(stored(QStringLiteral("keep.bin")), QByteArray("keep"));
}

TEST_F(FtpFixture, ServerDropMidTransferIsAnErrorNotCompletion)
{
    // The limit of 50000 bytes is far below the 3145728 bytes sent, so the drop falls inside the
    // transfer.
    FtpTestServer server(root.path(), QStringLiteral("drop"), 50000);
    ASSERT_NE(server.port(), 0);
    CFtpUpload client;
    // Shorter than the 60 seconds run() waits, so a client left without a reply ends by itself
    // first.
    client.SetReplyTimeout(5000);
    const UploadOutcome outcome =
        run(client, account(server.port()), {slot(1, QStringLiteral("big_ch1.mp4"), RandomBytes(3 << 20, 13), "s")});
    // Depending on what reaches us first: the server's "426 transfer aborted"
    // (a transfer error) or the closed control connection. Never completed.
    EXPECT_TRUE(outcome.result == UploadResult::ConnectionLost || outcome.result == UploadResult::TransferError)
        << int(outcome.result);
    // Holds for a partial file and for one that never arrived, as "<missing>" is 9 bytes long.
    EXPECT_NE(stored(QStringLiteral("big_ch1.mp4")).size(), 3 << 20);
}

TEST_F(FtpFixture, SilentServersTimeOut)
{
    for (const char* mode : {"silent", "nodata"}) {
        FtpTestServer server(root.path(), QLatin1String(mode));
        ASSERT_NE(server.port(), 0) << mode;
        CFtpUpload client;
        // The 500 ms limit is far below the 20 seconds run() waits here, so the outcome comes from
        // the client's own timeout.
        client.SetReplyTimeout(500);
        EXPECT_EQ(run(client, account(server.port()), {slot(1, QStringLiteral("t_ch1.mp4"), "abc", "s")}, 20000).result,
                  UploadResult::TimedOut)
            << mode;
    }
}

TEST_F(FtpFixture, RefusedConnectionAndCancel)
{
    const quint16 closedPort = test::ClosedLoopbackPort();
    CFtpUpload client;
    EXPECT_EQ(run(client, account(closedPort), {slot(1, QStringLiteral("r_ch1.mp4"), "a", "s")}).result,
              UploadResult::ConnectFailed);

    FtpTestServer server(root.path());
    ASSERT_NE(server.port(), 0);
    // This upload does not use run(), because Cancel has to be called in the middle of it.
    QSignalSpy finished(&client, &CFtpUpload::finished);
    // 64 MiB, so that the transfer is still going when the first progress is seen.
    ASSERT_TRUE(client.Start(account(server.port()),
                             {slot(1, QStringLiteral("c_ch1.mp4"), RandomBytes(64 << 20, 17), "s")}));
    QSignalSpy progress(&client, &CFtpUpload::progress);
    // Waiting for a progress value above 0 puts the Cancel inside the transfer and not in the
    // connect or login.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const auto& args : progress)
                if (args.at(0).toInt() > 0)
                    return true;
            return false;
        },
        30000));
    client.Cancel();
    // No events are processed after Cancel(), so the outcome must have been reported before that
    // call returned.
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.first().at(0).value<UploadOutcome>().result, UploadResult::Canceled);
    EXPECT_FALSE(client.Busy());
    // The client is ready for the next upload.
    EXPECT_EQ(run(client, account(server.port()), {slot(1, QStringLiteral("n_ch1.mp4"), "next", "s")}).result,
              UploadResult::Completed);
}

using test::LogCollector;

TEST_F(FtpFixture, TheLogNeverHoldsThePassword)
{
    FtpTestServer server(root.path());
    ASSERT_NE(server.port(), 0);
    // Created before the client, so that the lines of both logins below are collected.
    LogCollector log(local.file(QStringLiteral("log.sock")));
    CFtpUpload client;
    EXPECT_EQ(run(client, account(server.port()), {slot(1, QStringLiteral("l_ch1.mp4"), "abc", "s")}).result,
              UploadResult::Completed);
    EXPECT_EQ(run(client, account(server.port(), QStringLiteral("Wrong-Pw-77")),
                  {slot(1, QStringLiteral("l_ch1.mp4"), "abc", "s")})
                  .result,
              UploadResult::PasswordRefused);
    // Gives log messages still on their way time to arrive before they are drained.
    QTest::qWait(100);
    log.drain();
    // With an empty log the two checks for absent passwords would pass without proving anything.
    ASSERT_FALSE(log.messages.isEmpty()) << "nothing was logged";
    const QString all = log.messages.join(QLatin1Char('\n'));
    // The masked line shows that the PASS command was logged and that its argument was replaced.
    EXPECT_TRUE(all.contains(QStringLiteral("PASS ********")));
    EXPECT_TRUE(all.contains(QStringLiteral("STOR l_ch1.mp4")));
    EXPECT_FALSE(all.contains(QLatin1String(FtpTestServer::kPassword)));
    EXPECT_FALSE(all.contains(QStringLiteral("Wrong-Pw-77")));
}

}  // namespace
}  // namespace tl
