#include "player/core/InfoFrameIdx.h"
#include "player/export/Mp4Export.h"
#include "player/export/Mp4Writer.h"

#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"
#include "tools/samplecard/SampleCard.h"

#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace tl::test {

// The stamp draws its texts with fonts: this program runs in a QGuiApplication.
QCoreApplication* MakeApplication(int& argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QGuiApplication(argc, argv);
}

}  // namespace tl::test

namespace tl {
namespace {

QString Tool(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

QJsonObject Probe(const QString& file)
{
    const auto r = test::RunProgram({Tool("ffprobe"), QStringLiteral("-v"), QStringLiteral("error"),
                                     QStringLiteral("-count_frames"), QStringLiteral("-show_streams"),
                                     QStringLiteral("-show_format"), QStringLiteral("-of"), QStringLiteral("json"), file},
                                    {.timeoutMs = 120000});
    if (!r.ok())
        return {};
    return QJsonDocument::fromJson(r.out).object();
}

QJsonObject StreamOf(const QJsonObject& probe, const QString& type)
{
    for (const auto v : probe[QStringLiteral("streams")].toArray())
        if (v.toObject()[QStringLiteral("codec_type")].toString() == type)
            return v.toObject();
    return {};
}

// The mean luma of the rows [fromRow, toRow) of picture n of a file.
double MeanLuma(const QString& file, int n, int width, int fromRow, int toRow)
{
    const auto r = test::RunProgram({Tool("ffmpeg"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"),
                                     file, QStringLiteral("-vf"), QStringLiteral("select=eq(n\\,%1)").arg(n),
                                     QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-f"),
                                     QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("gray"),
                                     QStringLiteral("-")},
                                    {.timeoutMs = 120000});
    if (!r.ok())
        return -1;
    const QByteArray& y = r.out;
    if (y.size() < qsizetype(width) * toRow)
        return -1;
    double sum = 0;
    for (qsizetype i = qsizetype(width) * fromRow; i < qsizetype(width) * toRow; ++i)
        sum += std::uint8_t(y[i]);
    return sum / double(width * (toRow - fromRow));
}

struct Clip {
    test::TempDir dir;
    samplecard::SampleCardResult card;
};

// One 4-second recording of one 704 x 240 channel at 10 frames a second.
const Clip& SharedClip()
{
    static const std::unique_ptr<Clip> clip = [] {
        auto c = std::make_unique<Clip>();
        samplecard::SampleCardOptions o;
        o.outDir = c->dir.file(QStringLiteral("card"));
        o.start = QStringLiteral("2024-03-15 10:00:00");
        o.durationSeconds = 4;
        o.recordingSeconds = 4;
        o.channels = 1;
        o.fps = 10;
        o.width = 704;
        o.height = 240;
        c->card = samplecard::WriteSampleCard(o);
        return c;
    }();
    return *clip;
}

class Mp4WriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (Tool("ffprobe").isEmpty() || Tool("ffmpeg").isEmpty())
            GTEST_SKIP() << "ffprobe/ffmpeg not installed";
    }
};

TEST(Mp4WriterSize, HeightDoubling)
{
    const struct {
        int w, h, out;
    } cases[] = {{704, 240, 480}, {720, 240, 480}, {720, 288, 576}, {704, 288, 576}, {640, 240, 240},
                 {720, 480, 480}, {1280, 720, 720}};
    for (const auto& c : cases)
        EXPECT_EQ(CMp4Writer::OutputHeight(c.w, c.h), c.out) << c.w << "x" << c.h;
}

TEST_F(Mp4WriterTest, ExportOf704x240ClipPlays)
{
    const Clip& clip = SharedClip();
    ASSERT_TRUE(clip.card.ok) << clip.card.error.toStdString();
    ASSERT_FALSE(clip.card.recordings.empty());
    const QString out = clip.dir.file(QStringLiteral("clip.mp4"));

    static MosaicRegions mask{};
    mask.rows[31] = 0xFFFFFFFFu;  // channel 0's bottom row of cells
    Mp4ExportOptions options;
    options.items = 0x1FFF;
    options.context.vehicleId = QStringLiteral("12GA3456");
    options.context.useMile = true;
    options.context.mask = &mask;
    const Mp4ExportResult r = ExportRecordingToMp4(clip.card.recordings[0].mdtPath, out, options);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.width, 704);
    EXPECT_EQ(r.height, 480);
    EXPECT_EQ(r.frameRate, 10);
    EXPECT_EQ(r.videoFrames, 40);
    EXPECT_EQ(r.repeatedFrames, 0);

    const QJsonObject probe = Probe(out);
    const QJsonObject v = StreamOf(probe, QStringLiteral("video"));
    EXPECT_EQ(v[QStringLiteral("codec_name")].toString(), QStringLiteral("h264"));
    EXPECT_TRUE(v[QStringLiteral("profile")].toString().contains(QStringLiteral("Baseline")))
        << v[QStringLiteral("profile")].toString().toStdString();
    EXPECT_EQ(v[QStringLiteral("width")].toInt(), 704);
    EXPECT_EQ(v[QStringLiteral("height")].toInt(), 480);
    EXPECT_EQ(v[QStringLiteral("has_b_frames")].toInt(), 0);
    EXPECT_EQ(v[QStringLiteral("nb_read_frames")].toString().toInt(), r.videoFrames);
    EXPECT_NEAR(v[QStringLiteral("duration")].toString().toDouble(), r.videoFrames / 10.0, 0.1);

    const QJsonObject a = StreamOf(probe, QStringLiteral("audio"));
    EXPECT_EQ(a[QStringLiteral("codec_name")].toString(), QStringLiteral("aac"));
    EXPECT_EQ(a[QStringLiteral("profile")].toString(), QStringLiteral("LC"));
    EXPECT_EQ(a[QStringLiteral("sample_rate")].toString(), QStringLiteral("8000"));
    EXPECT_EQ(a[QStringLiteral("channels")].toInt(), 1);
    EXPECT_NEAR(a[QStringLiteral("duration")].toString().toDouble(), double(r.audioSamples) / 8000.0,
                1024.0 / 8000.0);
    EXPECT_GT(r.audioSamples, 0);

    // The picture fills all 480 lines (the decoded 240 lines are scaled, not
    // skipped): the lower half is not black.
    EXPECT_GT(MeanLuma(out, 20, 704, 240, 400), 20.0);
}

// Pictures without a mosaic of their channel get their texts on the rows
// that carry them as well as pictures converted whole for a mosaic do: the
// top rows (vehicle number, signals, rpm) look the same both ways and differ
// from the picture without texts.
TEST_F(Mp4WriterTest, TextRowsStampedWithAndWithoutMosaic)
{
    const Clip& clip = SharedClip();
    ASSERT_TRUE(clip.card.ok) << clip.card.error.toStdString();
    static MosaicRegions otherChannel{};
    otherChannel.rows[MosaicRegions::kRows + 31] = 0xFFFFFFFFu;  // channel 1 only
    static MosaicRegions bottomRow{};
    bottomRow.rows[31] = 0xFFFFFFFFu;  // channel 0's bottom row of cells
    struct Case {
        const char* name;
        OverlayItems items;
        const MosaicRegions* mask;
    };
    const Case cases[] = {{"plain.mp4", 0, nullptr},
                          {"rows.mp4", 0x1FFF, &otherChannel},
                          {"whole.mp4", 0x1FFF, &bottomRow}};
    double luma[3] = {};  // the rows of the first line of text
    double below[3] = {};  // rows without text
    for (int i = 0; i < 3; ++i) {
        const QString out = clip.dir.file(QString::fromLatin1(cases[i].name));
        Mp4ExportOptions options;
        options.items = cases[i].items;
        options.context.vehicleId = QStringLiteral("12GA3456 WWWWWWWW");
        options.context.mask = cases[i].mask;
        const Mp4ExportResult r = ExportRecordingToMp4(clip.card.recordings[0].mdtPath, out, options);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(StreamOf(Probe(out), QStringLiteral("video"))[QStringLiteral("nb_read_frames")].toString().toInt(),
                  r.videoFrames);
        luma[i] = MeanLuma(out, 15, 704, 4, 28);
        below[i] = MeanLuma(out, 15, 704, 200, 300);
        ASSERT_GE(luma[i], 0.0) << cases[i].name;
        ASSERT_GE(below[i], 0.0) << cases[i].name;
    }
    EXPECT_GT(luma[1] - luma[0], 2.0);
    // The texts add as much light either way; the rows without text keep
    // their values where the texts are laid over the picture.
    EXPECT_NEAR(luma[1] - below[1], luma[2] - below[2], 1.0);
    EXPECT_NEAR(below[1], below[0], 0.5);
}

// Ten mu-law blocks of 7200 samples with no picture data: the pictures are
// black, and the sound lasts 72000 samples, timed by samples (the short
// last piece included).
TEST_F(Mp4WriterTest, AudioTimedBySamplesAndBlackWithoutPictures)
{
    test::TempDir dir;
    const QString out = dir.file(QStringLiteral("audio.mp4"));
    CMp4Writer writer;
    ASSERT_TRUE(writer.Open(out, 320, 240, 10, true));
    MediaFrameInfo record;
    std::memset(&record, 0, sizeof record);
    std::vector<std::uint8_t> block(7200);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = std::uint8_t(i * 7);
    for (int k = 0; k < 10; ++k) {
        EXPECT_TRUE(writer.WriteAudioFrame(block.data(), block.size()));
        for (int f = 0; f < 9; ++f)
            EXPECT_TRUE(writer.WriteVideoFrame(nullptr, 0, record));
    }
    EXPECT_FALSE(writer.WriteAudioFrame(nullptr, 0));
    writer.FlushVideo();
    EXPECT_EQ(writer.AudioSamples(), 72000);
    writer.Close();

    const QJsonObject probe = Probe(out);
    const QJsonObject a = StreamOf(probe, QStringLiteral("audio"));
    EXPECT_EQ(a[QStringLiteral("codec_name")].toString(), QStringLiteral("aac"));
    EXPECT_NEAR(a[QStringLiteral("duration")].toString().toDouble(), 9.0, 1024.0 / 8000.0);
    const QJsonObject v = StreamOf(probe, QStringLiteral("video"));
    EXPECT_EQ(v[QStringLiteral("nb_read_frames")].toString().toInt(), 90);
    EXPECT_NEAR(v[QStringLiteral("duration")].toString().toDouble(), 9.0, 0.1);
    const double luma = MeanLuma(out, 0, 320, 0, 240);
    EXPECT_GE(luma, 0.0);
    EXPECT_LT(luma, 20.0);
}

TEST_F(Mp4WriterTest, BadInputIsRefused)
{
    test::TempDir dir;
    CMp4Writer writer;
    MediaFrameInfo record;
    std::memset(&record, 0, sizeof record);
    const std::uint8_t junk[64] = {0, 0, 0, 1, 0x65, 1, 2, 3};
    // Not open: nothing is accepted; Flush and Close are harmless.
    EXPECT_FALSE(writer.WriteVideoFrame(junk, sizeof junk, record));
    writer.FlushVideo();
    writer.Close();
    EXPECT_FALSE(writer.Open(dir.file(QStringLiteral("x.mp4")), 0, 240, 10, false));
    EXPECT_FALSE(writer.ErrorString().isEmpty());
    EXPECT_FALSE(writer.Open(dir.file(QStringLiteral("missing/x.mp4")), 320, 240, 10, false));
    EXPECT_TRUE(writer.ErrorString().contains("No such file or directory")) << qPrintable(writer.ErrorString());
    EXPECT_FALSE(writer.Close());

    CMp4Writer second;
    ASSERT_TRUE(second.Open(dir.file(QStringLiteral("y.mp4")), 320, 240, 10, false));
    EXPECT_FALSE(second.WriteVideoFrame(junk, sizeof junk, record));  // no picture: dropped
    EXPECT_FALSE(second.WriteAudioFrame(junk, sizeof junk));          // no audio stream
    EXPECT_TRUE(second.WriteVideoFrame(nullptr, 0, record));
    second.FlushVideo();
    EXPECT_FALSE(second.WriteVideoFrame(nullptr, 0, record));  // after the flush
    EXPECT_TRUE(second.Close()) << qPrintable(second.ErrorString());
    EXPECT_EQ(StreamOf(Probe(dir.file(QStringLiteral("y.mp4"))), QStringLiteral("video"))[QStringLiteral("nb_read_frames")]
                  .toString()
                  .toInt(),
              1);

    // A discarded export (and a writer let go without Close) leaves the
    // earlier file of its name as it was and nothing beside it.
    const QByteArray earlier = dir.read(QStringLiteral("y.mp4"));
    for (const bool discard : {true, false}) {
        CMp4Writer third;
        ASSERT_TRUE(third.Open(dir.file(QStringLiteral("y.mp4")), 320, 240, 10, true));
        EXPECT_TRUE(third.WriteVideoFrame(nullptr, 0, record));
        if (discard)
            third.Discard();
    }
    EXPECT_EQ(dir.read(QStringLiteral("y.mp4")), earlier);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name).join(' '), QStringLiteral("y.mp4"));
}

// The encode worker writes every picture once, in order, with its own time,
// and sound between them, however far the caller runs ahead of it: the
// recording's pictures, then repeats, many more than the worker's queue holds.
TEST_F(Mp4WriterTest, PicturesKeepTheirOrderAndTimesThreaded)
{
    const Clip& clip = SharedClip();
    ASSERT_TRUE(clip.card.ok) << clip.card.error.toStdString();
    const QString out = clip.dir.file(QStringLiteral("order.mp4"));
    const Mp4ExportResult r = ExportRecordingToMp4(clip.card.recordings[0].mdtPath, out, Mp4ExportOptions{});
    ASSERT_TRUE(r.ok) << r.error.toStdString();

    test::TempDir dir;
    const QString repeats = dir.file(QStringLiteral("repeats.mp4"));
    CMp4Writer writer;
    ASSERT_TRUE(writer.Open(repeats, 320, 240, 10, true));
    MediaFrameInfo record;
    std::memset(&record, 0, sizeof record);
    const std::vector<std::uint8_t> block(800, 0x7F);
    constexpr int kPictures = int(CMp4Writer::kQueueDepth) * 8;
    for (int i = 0; i < kPictures; ++i) {
        EXPECT_TRUE(writer.WriteVideoFrame(nullptr, 0, record));
        EXPECT_TRUE(writer.WriteAudioFrame(block.data(), block.size()));
    }
    writer.FlushVideo();
    EXPECT_EQ(writer.VideoPacketCount(), kPictures);
    EXPECT_EQ(writer.DelayedFrames(), 0);
    writer.Close();

    for (const auto& [file, pictures] : {std::pair{out, r.videoFrames}, std::pair{repeats, kPictures}}) {
        const auto probe = test::RunProgram({Tool("ffprobe"), QStringLiteral("-v"), QStringLiteral("error"),
                                             QStringLiteral("-select_streams"), QStringLiteral("v"),
                                             QStringLiteral("-show_entries"), QStringLiteral("packet=pts"),
                                             QStringLiteral("-of"), QStringLiteral("csv=p=0"), file},
                                            {.timeoutMs = 120000});
        ASSERT_FALSE(probe.timedOut) << probe.describe();
        const QStringList lines = QString::fromLatin1(probe.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), pictures) << file.toStdString();
        std::vector<long long> pts;
        for (const QString& line : lines)
            pts.push_back(line.trimmed().toLongLong());
        for (std::size_t i = 1; i < pts.size(); ++i)
            EXPECT_EQ(pts[i] - pts[i - 1], pts[1] - pts[0]) << file.toStdString() << " packet " << i;
    }
}

// The decoded pictures of a file's video, one checksum line each.
QStringList PictureSums(const QString& file)
{
    QProcess p;
    p.start(Tool("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), file,
                             QStringLiteral("-map"), QStringLiteral("0:v"), QStringLiteral("-f"),
                             QStringLiteral("framemd5"), QStringLiteral("-")});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {};
    QStringList sums;
    for (const QString& line : QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (!line.startsWith(QLatin1Char('#')) && !line.trimmed().isEmpty())
            sums << line.trimmed();
    return sums;
}

// Frame-threaded decoding hands pictures out some frames late: each must still
// land in its own place with its own record, a frame that gives no picture
// must get the previous picture in its place (as the caller's repeat does
// without pipelining), and the drain at the end must lose no picture. The
// same frames through both ways make the same pictures at the same times
// (the encoder gives the same output for the same input).
TEST_F(Mp4WriterTest, PipelinedDecodeKeepsEveryPictureInPlaceThreaded)
{
    const Clip& clip = SharedClip();
    ASSERT_TRUE(clip.card.ok) << clip.card.error.toStdString();
    CInfoFrameIdx index;
    ASSERT_EQ(index.OpenIndex(clip.card.recordings[0].mdtPath), 1);
    std::vector<std::pair<std::vector<std::uint8_t>, MediaFrameInfo>> frames;
    for (int i = 0; i < int(index.Count()); ++i) {
        const MediaFrameInfo info = index.Record(i)->info;
        if (info.kind != kFrameVideo || info.channel != 0)
            continue;
        const std::uint8_t* data = index.ReadFrameData(i, 0);
        ASSERT_NE(data, nullptr);
        frames.emplace_back(std::vector<std::uint8_t>(data, data + info.dataSize), info);
    }
    ASSERT_EQ(frames.size(), 40u);
    // Frame 5 gives no picture (a filler unit only); frame 9 is a repeat the
    // caller asks for, as for a frame it cannot read; the last frame too.
    frames[5].first = {0x00, 0x00, 0x00, 0x01, 0x0C, 0xFF, 0xFF, 0x80};
    frames[9].first.clear();
    frames.back().first.clear();

    test::TempDir dir;
    QString files[2];
    int refused[2] = {0, 0};
    for (int pipelined = 0; pipelined < 2; ++pipelined) {
        files[pipelined] = dir.file(pipelined ? QStringLiteral("pipelined.mp4") : QStringLiteral("direct.mp4"));
        CMp4Writer writer;
        writer.SetPipelinedDecode(pipelined != 0);
        ASSERT_TRUE(writer.Open(files[pipelined], 704, 240, 10, false));
        writer.SetOverlayInfo(kOverlayDateTime, QString(), QString());
        for (const auto& [data, info] : frames) {
            if (!writer.WriteVideoFrame(data.empty() ? nullptr : data.data(), data.size(), info)) {
                ++refused[pipelined];
                EXPECT_TRUE(writer.WriteVideoFrame(nullptr, 0, info));
            }
        }
        writer.FlushVideo();
        EXPECT_EQ(writer.VideoPacketCount(), 40);
        EXPECT_EQ(writer.RepeatedPictures(), pipelined ? 1 : 0);
        writer.Close();
    }
    EXPECT_EQ(refused[0], 1);  // without pipelining the caller repeats frame 5
    EXPECT_EQ(refused[1], 0);  // with it the writer does

    const QStringList direct = PictureSums(files[0]);
    const QStringList pipelined = PictureSums(files[1]);
    ASSERT_EQ(direct.size(), 40);
    EXPECT_EQ(direct, pipelined);  // times and pictures alike
}

}  // namespace
}  // namespace tl
