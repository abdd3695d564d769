/*
 * Runs the trkprobe commands inside the test process and checks their exit codes and JSON reports.
 * The expected values come from the shared generated card, whose result lists what was written
 * into each recording, and from a reference decode of the same video stream. Commands return a
 * CommandResult, while RunTrkprobe, which picks the command, gives the bare exit code. Code 1
 * stands for a file or frame that cannot be had and code 2 for a wrong call. The last test runs
 * commands on another thread, because one that waits on a named pipe would otherwise hang the
 * whole run.
 */
#include "tests/player/codec/StreamFixture.h"
#include "tests/tools/SampleCardSupport.h"

#include "tools/trkprobe/Probe.h"
#include "tests/support/TempDir.h"

#include <QFileInfo>
#include <QImage>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace tl;

TEST(Trkprobe, WalkReportsCountsTimesAndDamage)
{
    const auto& card = tl::test::SharedTinyCard().result;
    ASSERT_TRUE(card.ok) << qPrintable(card.error);
    for (const auto& rec : card.recordings) {
        SCOPED_TRACE(rec.title.toStdString());
        const auto r = trkprobe::RunWalk({rec.mdtPath});
        EXPECT_EQ(r.exitCode, 0);
        const QJsonObject j = r.report;
        EXPECT_TRUE(j["usable"].toBool());
        EXPECT_EQ(j["segments"].toInt(), rec.segments);
        EXPECT_EQ(j["recordsPerSegment"].toArray().size(), rec.segments);
        // Only a recording that was cut inside a frame may report a damaged tail, so this also
        // guards against false alarms on whole ones.
        EXPECT_EQ(j["damagedTail"].toBool(), rec.cutMidFrame);
        EXPECT_EQ(j["records"].toInt(), rec.counts.total());
        const QJsonObject kinds = j["byKind"].toObject();
        EXPECT_EQ(kinds["video"]["channels"]["0"].toInt(), rec.counts.videoPerChannel[0]);
        EXPECT_EQ(kinds["video"]["channels"]["1"].toInt(), rec.counts.videoPerChannel[1]);
        // The report counts the key frames of both channels together, while the card counts
        // channel 0 only. Doubling is right as long as both channels have equally many key frames.
        EXPECT_EQ(kinds["video"]["keyFrames"].toInt(), rec.counts.keyFramesChannel0 * 2);
        EXPECT_EQ(kinds["audio"]["total"].toInt(), rec.counts.audio);
        EXPECT_EQ(kinds["sensor"]["total"].toInt(), rec.counts.sensor);
        // The card counts two external kinds separately; the report joins them under one name.
        EXPECT_EQ(kinds["external"]["total"].toInt(), rec.counts.external3 + rec.counts.external4);
        // Milliseconds since 1970 do not fit an int, and toInt would give 0 for them. A double
        // holds them exactly.
        EXPECT_EQ(j["first"]["ms"].toDouble(), double(rec.startWallSeconds * 1000));
        EXPECT_TRUE(j["password"].toBool());
    }
    const auto first = trkprobe::RunWalk({card.recordings[0].mdtPath}).report;
    EXPECT_EQ(first["first"]["text"].toString(), QStringLiteral("2024-03-15 09:59:50.000"));
    // This fits 50 frames at 10 a second: the last one comes 49 steps of 100 ms, or 4.9 s, after
    // the first.
    EXPECT_EQ(first["last"]["text"].toString(), QStringLiteral("2024-03-15 09:59:54.900"));
}

TEST(Trkprobe, FrameMatchesFfmpegsDecode)
{
    const auto& card = tl::test::SharedTinyCard().result;
    ASSERT_TRUE(card.ok) << qPrintable(card.error);
    const auto& rec = card.recordings[0];
    tl::test::TempDir tmp;
    const QString stream = tmp.write(QStringLiteral("ch0.h264"), tl::test::Channel0Stream(rec.mdtPath));
    const auto reference = tl::test::ReferenceBgr(stream, 160, 120);
    // Index 17 is read from the reference below, so a decode that stopped early must end the test
    // here.
    ASSERT_GE(reference.size(), 20u);

    // Frame 17 needs the key frame at 10 and the seven after it.
    for (int n : {0, 17}) {
        SCOPED_TRACE(n);
        const QString png = tmp.file(QStringLiteral("frame%1.png").arg(n));
        const auto r = trkprobe::RunFrame({rec.mdtPath, "--index", QString::number(n), "--out", png});
        ASSERT_EQ(r.exitCode, 0) << qPrintable(r.report["error"].toString());
        // Key frames come every ten frames, and the integer division finds the one at or before n:
        // 17 / 10 * 10 is 10, and 0 stays 0.
        EXPECT_EQ(r.report["keyFrame"].toInt(), n / 10 * 10);
        // The index counts from 0 but the reported frame number from 1, so index 17 is frame 18.
        EXPECT_EQ(r.report["frameNumber"].toInt(), n + 1);
        // The reference holds blue, green, red bytes; the PNG has to be brought to that order
        // before the bytes are compared.
        const QImage picture = QImage(png).convertToFormat(QImage::Format_BGR888);
        ASSERT_EQ(picture.size(), QSize(160, 120));
        QByteArray bgr;
        // QImage pads scan lines to a multiple of four bytes, so rows are copied one by one
        // without relying on there being no padding. A row here has 160 * 3 = 480 bytes.
        for (int y = 0; y < picture.height(); ++y)
            bgr.append(reinterpret_cast<const char*>(picture.constScanLine(y)), 160 * 3);
        // The pictures need not match byte for byte, as colour conversions may round differently.
        // By the usual formula for 8-bit samples, 40 dB allows a mean squared error of about 6.5.
        EXPECT_GE(tl::test::Psnr(reinterpret_cast<const std::uint8_t*>(bgr.constData()),
                                 reinterpret_cast<const std::uint8_t*>(reference[std::size_t(n)].constData()),
                                 std::size_t(bgr.size())),
                  40.0);
    }
    const QString png = tmp.file(QStringLiteral("x.png"));
    EXPECT_EQ(trkprobe::RunFrame({rec.mdtPath, "--index", "100000", "--out", png}).exitCode, 1);
    EXPECT_EQ(trkprobe::RunFrame({"/nonexistent.mdt", "--index", "0", "--out", png}).exitCode, 1);
    // A negative index and a missing one are faults of the call, so they give 2 although the
    // recording itself is good.
    EXPECT_EQ(trkprobe::RunFrame({rec.mdtPath, "--index", "-1", "--out", png}).exitCode, 2);
    EXPECT_EQ(trkprobe::RunFrame({rec.mdtPath, "--out", png}).exitCode, 2);
}

TEST(Trkprobe, ExportWritesEveryFrameOfTheChannel)
{
    const auto& card = tl::test::SharedTinyCard().result;
    tl::test::TempDir tmp;
    const QString out = tmp.file(QStringLiteral("r0.mp4"));
    const auto r = trkprobe::RunExport({card.recordings[0].mdtPath, "--mp4", out, "--channel", "1",
                                        "--audio-channel", "0"});
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.report["error"].toString());
    // Channel 1 must arrive whole: 50 frames, none of them a repeat put in to fill a gap.
    EXPECT_EQ(r.report["videoFrames"].toInt(), 50);
    EXPECT_EQ(r.report["repeatedFrames"].toInt(), 0);
    EXPECT_EQ(r.report["width"].toInt(), 160);
    EXPECT_EQ(r.report["height"].toInt(), 120);
    EXPECT_EQ(r.report["frameRate"].toInt(), 10);
    EXPECT_GT(r.report["audioSamples"].toDouble(), 0.0);
    EXPECT_GT(QFileInfo(out).size(), 1000);

    // The recording cut inside a frame still gives a file.
    const auto cut = trkprobe::RunExport({card.recordings.back().mdtPath, "--mp4", tmp.file(QStringLiteral("cut.mp4"))});
    EXPECT_EQ(cut.exitCode, 0) << qPrintable(cut.report["error"].toString());
    EXPECT_EQ(trkprobe::RunExport({"/nonexistent.mdt", "--mp4", tmp.file(QStringLiteral("x.mp4"))}).exitCode, 1);
    EXPECT_EQ(trkprobe::RunExport({card.recordings[0].mdtPath}).exitCode, 2);
    // The file and the output path are good here, so the channel number alone makes this a wrong
    // call.
    EXPECT_EQ(trkprobe::RunExport({card.recordings[0].mdtPath, "--mp4", out, "--channel", "9"}).exitCode, 2);
}

TEST(Trkprobe, BadCalls)
{
    EXPECT_EQ(trkprobe::RunTrkprobe({}), 2);
    EXPECT_EQ(trkprobe::RunTrkprobe({"nosuchcommand"}), 2);
    EXPECT_EQ(trkprobe::RunWalk({}).exitCode, 2);
    const auto missing = trkprobe::RunWalk({"/nonexistent/file.mdt"});
    EXPECT_EQ(missing.exitCode, 1);
    // A walk that cannot open its file still fills in the report, with usable false and a reason.
    EXPECT_FALSE(missing.report["usable"].toBool());
    EXPECT_FALSE(missing.report["error"].toString().isEmpty());
}

// Runs a probe on a named pipe. Should the probe block in opening it, a writer
// opens and closes the pipe after a while so the test ends (and fails).
tl::trkprobe::CommandResult ProbePipe(const std::function<tl::trkprobe::CommandResult(const QStringList&)>& run,
                                      const QStringList& args, const QString& fifo, bool* blocked)
{
    // The async policy is needed: with a deferred launch wait_for would return at once without
    // "ready", and the probe would seem blocked without having run.
    auto result = std::async(std::launch::async, run, args);
    *blocked = result.wait_for(std::chrono::seconds(10)) != std::future_status::ready;
    if (*blocked) {
        // Opening the write end lets a reader stuck in its own open go on, and closing it then
        // gives that reader the end of the file.
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY);
        if (fd >= 0)
            ::close(fd);
    }
    // This waits for the probe to finish, so the pipe must have been released first.
    return result.get();
}

TEST(Trkprobe, NamedPipesAreRefusedNotWaitedOn)
{
    tl::test::TempDir dir;
    const QString fifo = dir.file("20250101_120000_0000000001_1.mdt");
    // The owner may read and write the pipe, so a refusal cannot come from missing permissions.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The index command is run three times, with each of the two --path values and without the
    // option, since every way in must refuse the pipe.
    const struct {
        const char* what;
        std::function<tl::trkprobe::CommandResult(const QStringList&)> run;
        QStringList args;
    } cases[] = {
        {"walk", trkprobe::RunWalk, {fifo}},
        {"index scan", trkprobe::RunIndex, {fifo, "--path", "scan"}},
        {"index", trkprobe::RunIndex, {fifo}},
        {"index open", trkprobe::RunIndex, {fifo, "--path", "open"}},
        {"rtt", trkprobe::RunRtt, {fifo}},
    };
    for (const auto& c : cases) {
        bool blocked = false;
        const auto r = ProbePipe(c.run, c.args, fifo, &blocked);
        EXPECT_FALSE(blocked) << c.what;
        EXPECT_EQ(r.exitCode, 1) << c.what;
        // The error has to name the pipe; a failure for some other reason does not pass.
        EXPECT_TRUE(r.report["error"].toString().contains("named pipe")) << c.what;
    }
}

}  // namespace
