// The trkprobe program as a user runs it: the commands that read recordings
// start without FFmpeg, frame and export get it from the media module beside
// the program, and a missing module is a clear error, not a crash.
#include "tests/tools/SampleCardSupport.h"

#include "tests/support/RunProgram.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

using tl::test::RunProgram;

QString Trkprobe()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/trkprobe");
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

TEST(TrkprobeProgram, WithoutTheModuleOnlyFrameAndExportFail)
{
    const auto& card = tl::test::SharedTinyCard().result;
    ASSERT_TRUE(card.ok) << qPrintable(card.error);
    tl::test::TempDir tmp;
    const QString lone = tmp.file(QStringLiteral("trkprobe"));
    ASSERT_TRUE(QFile::copy(Trkprobe(), lone));

    for (const char* command : {"frame", "export"}) {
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
