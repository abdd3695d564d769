// The trkprobe program as a user runs it: the commands that read recordings
// start without FFmpeg, frame, export and report get it from the media module beside
// the program, and a missing module is a clear error, not a crash.
#include "tests/tools/SampleCardSupport.h"

#include "tests/support/FullDisk.h"
#include "tests/support/RunProgram.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using tl::test::RunProgram;

QString Trkprobe()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/trkprobe");
}

QStringList ExportCommand(const QString& mdt, const QString& mp4)
{
    return {Trkprobe(), QStringLiteral("export"), mdt, QStringLiteral("--mp4"), mp4};
}

// What ffprobe finds in a file: "codec,pictures" of its video ("" when the
// file does not play).
QString VideoOf(const QString& file)
{
    const QString ffprobe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    const auto r = RunProgram({ffprobe, "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                               "stream=codec_name,nb_read_frames", "-of", "csv=p=0", file});
    return r.ok() ? QString::fromUtf8(r.out).trimmed() : QString();
}

QString Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name).join(' ');
}

QByteArray Bytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class TrkprobeExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty())
            GTEST_SKIP() << "ffprobe not installed";
        ASSERT_TRUE(tl::test::SharedTinyCard().result.ok);
        mdt = tl::test::SharedTinyCard().result.recordings[0].mdtPath;
        // An earlier export of the recording, good and playable.
        mp4 = tmp.file(QStringLiteral("r.mp4"));
        const auto first = RunProgram(ExportCommand(mdt, mp4));
        ASSERT_EQ(first.exitCode, 0) << first.describe();
        ASSERT_EQ(VideoOf(mp4), QStringLiteral("h264,50"));
        earlier = Bytes(mp4);
    }
    tl::test::TempDir tmp;
    QString mdt, mp4;
    QByteArray earlier;
};

// The disk fills up half-way through the file: the export fails with the
// system's reason and the earlier file is left whole, with nothing beside it.
TEST_F(TrkprobeExport, OntoAFullDiskFailsAndKeepsTheEarlierFile)
{
    QString output;
    const int status = tl::test::RunProgramWithFileSizeLimit(std::size_t(earlier.size() / 2), tmp.path(),
                                                             ExportCommand(mdt, mp4), &output, true);
    EXPECT_EQ(status, 1) << qPrintable(output);
    EXPECT_TRUE(output.contains("File too large")) << qPrintable(output);
    EXPECT_EQ(Bytes(mp4), earlier);
    EXPECT_EQ(Entries(tmp.path()), QStringLiteral("r.mp4"));

    // A real full file system, with an earlier file and without one.
    const QString small = tmp.file(QStringLiteral("small"));
    QDir().mkpath(small);
    tl::test::SmallTmpfs tmpfs(small, 256 * 1024);
    if (!tmpfs.mounted())
        GTEST_SKIP() << "cannot mount a small file system here";
    tmp.write(QStringLiteral("small/r.mp4"), earlier);
    ASSERT_TRUE(tl::test::FillFileSystem(small));
    for (const char* name : {"r.mp4", "new.mp4"}) {
        const auto r = RunProgram(ExportCommand(mdt, small + u'/' + QLatin1String(name)));
        EXPECT_EQ(r.exitCode, 1) << name;
        const QString error = QJsonDocument::fromJson(r.out).object()[QStringLiteral("error")].toString();
        EXPECT_TRUE(error.contains("No space left")) << name << ": " << qPrintable(error);
        EXPECT_EQ(Bytes(small + "/r.mp4"), earlier);
        EXPECT_EQ(Entries(small), QStringLiteral("filler r.mp4"));
    }
}

// Killed at any moment, an export leaves the earlier file as it was; the
// next export of that name removes what the killed ones left.
TEST_F(TrkprobeExport, AKilledExportKeepsTheEarlierFile)
{
    for (const int ms : {5, 20, 40, 80, 120, 200}) {
        {
            tl::test::SpawnedProgram run(ExportCommand(mdt, mp4), {.stopMs = 0});
            ASSERT_TRUE(run.Started()) << qPrintable(run.StartError());
            usleep(useconds_t(ms) * 1000);
        }
        EXPECT_EQ(VideoOf(mp4), QStringLiteral("h264,50")) << "killed after " << ms << " ms";
    }
    const auto again = RunProgram(ExportCommand(mdt, mp4));
    ASSERT_EQ(again.exitCode, 0) << again.describe();
    EXPECT_EQ(VideoOf(mp4), QStringLiteral("h264,50"));
    EXPECT_EQ(Entries(tmp.path()), QStringLiteral("r.mp4"));
}

// A recording none of whose pictures can be decoded gives no file, not a
// minute of black: the export fails and the earlier file stays.
TEST_F(TrkprobeExport, NoReadablePictureIsAFailure)
{
    const auto& rec = tl::test::SharedTinyCard().result.recordings[0];
    const QString broken = tmp.file(QFileInfo(rec.mdtPath).fileName());
    ASSERT_TRUE(QFile::copy(rec.mdtPath, broken));
    ASSERT_TRUE(QFile::copy(rec.mdxPath, tmp.file(QFileInfo(rec.mdxPath).fileName())));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    int spoilt = 0;
    for (const tl::WalkedRecord& w : tl::WalkMediaFile(rec.mdtPath).records) {
        if (w.info.kind != tl::kFrameVideo || w.info.channel != 0)
            continue;
        file.seek(w.info.dataOffset);
        file.write(QByteArray(qsizetype(w.info.dataSize), '\xFF'));
        ++spoilt;
    }
    file.close();
    ASSERT_EQ(spoilt, 50);
    const auto r = RunProgram(ExportCommand(broken, mp4));
    EXPECT_EQ(r.exitCode, 1) << r.describe();
    EXPECT_TRUE(QJsonDocument::fromJson(r.out).object()[QStringLiteral("error")].toString().contains("no picture"))
        << r.out.constData();
    EXPECT_EQ(Bytes(mp4), earlier);
}

TEST(TrkprobeProgram, ReadingCommandsNeedNoCodecLibraries)
{
    const QString readelf = QStandardPaths::findExecutable(QStringLiteral("readelf"));
    if (readelf.isEmpty())
        GTEST_SKIP() << "readelf not installed";
    const auto r = RunProgram({readelf, QStringLiteral("-d"), Trkprobe()});
    ASSERT_EQ(r.exitCode, 0) << r.describe();
    ASSERT_TRUE(r.out.contains("NEEDED")) << r.out.constData();
    for (const char* lib : {"libavcodec", "libavformat", "libavutil", "libswscale", "libQt6Multimedia", "libpulse"})
        EXPECT_FALSE(r.out.contains(lib)) << lib;
}

TEST(TrkprobeProgram, FrameAndExportRunThroughTheMediaModule)
{
    const auto& card = tl::test::SharedTinyCard().result;
    ASSERT_TRUE(card.ok) << qPrintable(card.error);
    const QString mdt = card.recordings[0].mdtPath;
    tl::test::TempDir tmp;

    const QString png = tmp.file(QStringLiteral("f.png"));
    const auto frame = RunProgram({Trkprobe(), QStringLiteral("frame"), mdt, QStringLiteral("--index"), QStringLiteral("12"),
                                              QStringLiteral("--out"), png});
    ASSERT_EQ(frame.exitCode, 0) << frame.describe();
    const QJsonObject f = QJsonDocument::fromJson(frame.out).object();
    EXPECT_EQ(f[QStringLiteral("keyFrame")].toInt(), 10);
    EXPECT_EQ(f[QStringLiteral("width")].toInt(), 160);
    EXPECT_TRUE(QFileInfo(png).size() > 0);

    const QString mp4 = tmp.file(QStringLiteral("r.mp4"));
    const auto exp = RunProgram({Trkprobe(), QStringLiteral("export"), mdt, QStringLiteral("--mp4"), mp4});
    ASSERT_EQ(exp.exitCode, 0) << exp.describe();
    EXPECT_EQ(QJsonDocument::fromJson(exp.out).object()[QStringLiteral("videoFrames")].toInt(), 50);
    EXPECT_GT(QFileInfo(mp4).size(), 1000);

    // A bad call still prints the usage, from the module.
    const auto bad = RunProgram({Trkprobe(), QStringLiteral("frame"), mdt});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.err.contains("usage: trkprobe")) << bad.describe();
}

TEST(TrkprobeProgram, WithoutTheModuleOnlyTheMediaCommandsFail)
{
    const auto& card = tl::test::SharedTinyCard().result;
    ASSERT_TRUE(card.ok) << qPrintable(card.error);
    tl::test::TempDir tmp;
    const QString lone = tmp.file(QStringLiteral("trkprobe"));
    ASSERT_TRUE(QFile::copy(Trkprobe(), lone));

    for (const char* command : {"frame", "export", "report"}) {
        SCOPED_TRACE(command);
        const auto r = RunProgram({lone, QString::fromLatin1(command), card.recordings[0].mdtPath, QStringLiteral("--out"),
                                        tmp.file(QStringLiteral("x"))});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains("cannot load the media module")) << r.describe();
    }
    const auto list = RunProgram({lone, QStringLiteral("list"), tl::test::SharedTinyCard().dir.file(QStringLiteral("card"))});
    EXPECT_EQ(list.exitCode, 0) << list.describe();
    EXPECT_TRUE(list.out.startsWith("{\"tab\":\"NORMAL\"")) << list.out.left(200).constData();
}

}  // namespace
