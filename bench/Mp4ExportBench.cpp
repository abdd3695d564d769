// The MP4 export of a 60-second 720 x 480 recording at 30 frames a second
// (the writer over the recording, as `trkprobe export` runs it), and the
// video export of the same minute written as two 30-second recordings (the
// span export, on from the first into the second, as the dialog runs it),
// each against the ffmpeg command-line tool doing the same work on the same
// frames: H.264 decode, libx264 Baseline with the same preset and quantiser
// range, mu-law to AAC 16 kbit/s. Prints the times (median of RUNS) and the
// speed ratios.
//   mp4_export_bench [RUNS]
#include "player/core/MediaWalker.h"
#include "player/core/InfoFrameIdx.h"
#include "player/core/TimeHelpers.h"
#include "player/export/Mp4Export.h"
#include "player/export/VideoExport.h"
#include "tools/samplecard/SampleCard.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

namespace {

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

namespace {

// Channel 0's H.264 stream and mu-law sound of recordings, one after the
// other, as files for ffmpeg.
bool WriteStreams(const QStringList& mdts, const QString& h264, const QString& ulaw)
{
    QByteArray video, audio;
    for (const QString& mdt : mdts) {
        QFile f(mdt);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const QByteArray file = f.readAll();
        for (const tl::WalkedRecord& w : tl::WalkMediaFile(mdt).records) {
            if (w.info.kind == tl::kFrameVideo && w.info.channel == 0)
                video += file.mid(qsizetype(w.info.dataOffset) + 40, qsizetype(w.info.dataSize) - 40);
            else if (w.info.kind == tl::kFrameAudio && w.info.channel == 0)
                audio += file.mid(qsizetype(w.info.dataOffset), qsizetype(w.info.dataSize));
        }
    }
    QFile v(h264), a(ulaw);
    return v.open(QIODevice::WriteOnly) && v.write(video) == video.size() && a.open(QIODevice::WriteOnly) &&
           a.write(audio) == audio.size();
}

// The ffmpeg tool doing the same decode and encode; its time in seconds, or
// a negative value when it failed.
double TimeFfmpeg(const QString& ffmpeg, const QString& h264, const QString& ulaw, const QString& out)
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(ffmpeg, {"-v", "error", "-y", "-f", "h264", "-framerate", "30", "-i", h264, "-f", "mulaw", "-ar", "8000",
                     "-ac", "1", "-i", ulaw, "-c:v", "libx264", "-profile:v", "baseline", "-qmin", "10", "-qmax",
                     "26", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "16k", out});
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", p.readAllStandardError().constData());
        return -1;
    }
    return double(t.nsecsElapsed()) / 1e9;
}

tl::samplecard::SampleCardResult MakeCard(const QString& out, int recordingSeconds)
{
    tl::samplecard::SampleCardOptions o;
    o.outDir = out;
    o.durationSeconds = 60;
    o.recordingSeconds = recordingSeconds;
    o.channels = 1;
    o.fps = 30;
    o.width = 720;
    o.height = 480;
    return tl::samplecard::WriteSampleCard(o);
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
    // One 60-second recording, and the same minute in two recordings.
    const auto card = MakeCard(dir.filePath(QStringLiteral("card")), 60);
    const auto split = MakeCard(dir.filePath(QStringLiteral("split")), 30);
    if (!card.ok || card.recordings.empty() || !split.ok || split.recordings.size() != 2) {
        std::fprintf(stderr, "sample card: %s %s\n", qPrintable(card.error), qPrintable(split.error));
        return 1;
    }
    const QString mdt = card.recordings[0].mdtPath;
    const QStringList splitMdts{split.recordings[0].mdtPath, split.recordings[1].mdtPath};

    const QString h264 = dir.filePath(QStringLiteral("ch0.h264"));
    const QString ulaw = dir.filePath(QStringLiteral("audio.ul"));
    const QString splitH264 = dir.filePath(QStringLiteral("split.h264"));
    const QString splitUlaw = dir.filePath(QStringLiteral("split.ul"));
    if (!WriteStreams({mdt}, h264, ulaw) || !WriteStreams(splitMdts, splitH264, splitUlaw))
        return 1;

    // The span export over both recordings, as the dialog runs it.
    tl::VideoExportJob job;
    job.recording = splitMdts[0];
    job.indexSettings.recordingList = splitMdts;
    {
        tl::CInfoFrameIdx index(job.indexSettings);
        if (index.OpenIndex(job.recording) != 1)
            return 1;
        job.spanStart = tl::MsToSystemTime(index.StartMs() / 1000 * 1000);
        job.spanEnd = tl::MsToSystemTime(index.StartMs() / 1000 * 1000 + 59999);
    }
    job.audio = true;
    job.items = 0x1FFF & ~0x400u;
    job.outputPath = dir.filePath(QStringLiteral("span.mp4"));

    std::vector<double> ours, theirs, span, spanTheirs;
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
        theirs.push_back(TimeFfmpeg(ffmpeg, h264, ulaw, dir.filePath(QStringLiteral("ffmpeg.mp4"))));

        QFile::remove(job.outputPath);
        const std::atomic<bool> cancel{false};
        t.restart();
        const auto s = tl::RunVideoExport(job, cancel);
        span.push_back(double(t.nsecsElapsed()) / 1e9);
        if (!s.Done() || s.videoFrames != 1800 || s.recordings != 2) {
            std::fprintf(stderr, "span export failed: %s (%d frames, %d recordings)\n", qPrintable(s.error),
                         s.videoFrames, s.recordings);
            return 1;
        }
        spanTheirs.push_back(TimeFfmpeg(ffmpeg, splitH264, splitUlaw, dir.filePath(QStringLiteral("ffsplit.mp4"))));
        if (theirs.back() < 0 || spanTheirs.back() < 0)
            return 1;
    }
    const double us = Median(ours), them = Median(theirs);
    const double spanUs = Median(span), spanThem = Median(spanTheirs);
    std::printf("60 s of 720x480 at 30 fps, median of %d runs\n", runs);
    std::printf("  one recording, CMp4Writer export   : %7.3f s\n", us);
    std::printf("  ffmpeg CLI                         : %7.3f s\n", them);
    std::printf("  speed ratio (ffmpeg time / ours): %.2f (goal >= 0.90)\n", them / us);
    std::printf("  span over two recordings, export   : %7.3f s\n", spanUs);
    std::printf("  ffmpeg CLI on the joined streams   : %7.3f s\n", spanThem);
    std::printf("  speed ratio (ffmpeg time / ours): %.2f (goal >= 1.10)\n", spanThem / spanUs);
    return 0;
}
