// The MP4 export of a 60-second 720 x 480 recording at 30 frames a second
// (the writer over the recording, as `trkprobe export` runs it) against the
// ffmpeg command-line tool doing the same work on the same frames: H.264
// decode, libx264 Baseline with the same preset and quantiser range, mu-law
// to AAC 16 kbit/s. Prints both times (median of RUNS) and the speed ratio.
//   mp4_export_bench [RUNS]
#include "player/core/MediaWalker.h"
#include "player/export/Mp4Export.h"
#include "tools/samplecard/SampleCard.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) {
        std::fprintf(stderr, "ffmpeg is needed\n");
        return 1;
    }
    QTemporaryDir dir;
    tl::samplecard::SampleCardOptions o;
    o.outDir = dir.filePath(QStringLiteral("card"));
    o.durationSeconds = 60;
    o.recordingSeconds = 60;
    o.channels = 1;
    o.fps = 30;
    o.width = 720;
    o.height = 480;
    const auto card = tl::samplecard::WriteSampleCard(o);
    if (!card.ok || card.recordings.empty()) {
        std::fprintf(stderr, "sample card: %s\n", qPrintable(card.error));
        return 1;
    }
    const QString mdt = card.recordings[0].mdtPath;

    // The same frames for ffmpeg: channel 0's H.264 stream and the mu-law sound.
    QFile f(mdt);
    if (!f.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray file = f.readAll();
    QByteArray video, audio;
    for (const tl::WalkedRecord& w : tl::WalkMediaFile(mdt).records) {
        if (w.info.kind == tl::kFrameVideo && w.info.channel == 0)
            video += file.mid(qsizetype(w.info.dataOffset) + 40, qsizetype(w.info.dataSize) - 40);
        else if (w.info.kind == tl::kFrameAudio && w.info.channel == 0)
            audio += file.mid(qsizetype(w.info.dataOffset), qsizetype(w.info.dataSize));
    }
    const QString h264 = dir.filePath(QStringLiteral("ch0.h264"));
    const QString ulaw = dir.filePath(QStringLiteral("audio.ul"));
    QFile v(h264), a(ulaw);
    if (!v.open(QIODevice::WriteOnly) || v.write(video) != video.size() || !a.open(QIODevice::WriteOnly) ||
        a.write(audio) != audio.size())
        return 1;
    v.close();
    a.close();

    std::vector<double> ours, theirs;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        tl::Mp4ExportOptions options;
        options.items = 0x1FFF;
        const auto r = tl::ExportRecordingToMp4(mdt, dir.filePath(QStringLiteral("ours.mp4")), options);
        ours.push_back(double(t.nsecsElapsed()) / 1e9);
        if (!r.ok || r.videoFrames != 1800) {
            std::fprintf(stderr, "export failed: %s (%d frames)\n", qPrintable(r.error), r.videoFrames);
            return 1;
        }

        QProcess p;
        t.restart();
        p.start(ffmpeg, {"-v", "error", "-y", "-f", "h264", "-framerate", "30", "-i", h264, "-f", "mulaw", "-ar",
                         "8000", "-ac", "1", "-i", ulaw, "-c:v", "libx264", "-profile:v", "baseline", "-qmin", "10",
                         "-qmax", "26", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "16k",
                         dir.filePath(QStringLiteral("ffmpeg.mp4"))});
        if (!p.waitForFinished(600000) || p.exitCode() != 0) {
            std::fprintf(stderr, "ffmpeg failed: %s\n", p.readAllStandardError().constData());
            return 1;
        }
        theirs.push_back(double(t.nsecsElapsed()) / 1e9);
    }
    const double us = Median(ours), them = Median(theirs);
    std::printf("60 s of 720x480 at 30 fps, median of %d runs\n", runs);
    std::printf("  CMp4Writer export : %7.3f s\n", us);
    std::printf("  ffmpeg CLI        : %7.3f s\n", them);
    std::printf("  speed ratio (ffmpeg time / ours): %.2f (goal >= 0.90)\n", them / us);
    return 0;
}
