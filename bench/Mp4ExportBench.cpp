// The MP4 export of a 60-second 720 x 480 recording at 30 frames a second
// (the writer over the recording, as `trkprobe export` runs it), and the
// video export of the same minute written as two 30-second recordings (the
// span export, on from the first into the second, as the dialog runs it),
// each against the ffmpeg command-line tool doing the same work on the same
// frames: H.264 decode, libx264 Baseline with the same preset and quantiser
// range, mu-law to AAC 16 kbit/s. Prints the times (median of RUNS) and the
// speed ratios, in wall-clock time and in CPU time (every thread of the
// export, against the ffmpeg process's user and kernel time): on a machine
// shared with other work the CPU time is what that work disturbs least.
// The writer draws the stamps, which the ffmpeg command does not: the
// stamped pictures carry about twice the bits, and the encoder spends more
// on them. A third comparison gives ffmpeg those same pictures: it decodes
// the stamped MP4 and encodes it again with the same settings.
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

#include <sys/resource.h>

namespace {

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// User and kernel seconds of this process (every thread) or of its waited-for children.
double CpuSeconds(int who)
{
    rusage u{};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Run {
    double wall = -1;
    double cpu = 0;
};

// The ffmpeg tool with these arguments: its wall and CPU seconds, wall
// negative when it failed.
Run TimeFfmpegArgs(const QString& ffmpeg, const QStringList& args)
{
    QProcess p;
    QElapsedTimer t;
    const double cpu = CpuSeconds(RUSAGE_CHILDREN);
    t.start();
    p.start(ffmpeg, args);
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", p.readAllStandardError().constData());
        return {};
    }
    return {double(t.nsecsElapsed()) / 1e9, CpuSeconds(RUSAGE_CHILDREN) - cpu};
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
Run TimeFfmpeg(const QString& ffmpeg, const QString& h264, const QString& ulaw, const QString& out)
{
    return TimeFfmpegArgs(ffmpeg, {"-v", "error", "-y", "-f", "h264", "-framerate", "30", "-i", h264, "-f", "mulaw",
                                   "-ar", "8000", "-ac", "1", "-i", ulaw, "-c:v", "libx264", "-profile:v", "baseline",
                                   "-qmin", "10", "-qmax", "26", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "16k",
                                   out});
}

// The same encode of the pictures (and sound) of an MP4 file.
Run TimeFfmpegReencode(const QString& ffmpeg, const QString& mp4, const QString& out)
{
    return TimeFfmpegArgs(ffmpeg, {"-v", "error", "-y", "-i", mp4, "-c:v", "libx264", "-profile:v", "baseline", "-qmin",
                                   "10", "-qmax", "26", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "16k", out});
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

    std::vector<double> ours, theirs, span, spanTheirs, same;
    std::vector<double> oursCpu, theirsCpu, spanCpu, spanTheirsCpu, sameCpu;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        double cpu = CpuSeconds(RUSAGE_SELF);
        t.start();
        tl::Mp4ExportOptions options;
        options.items = 0x1FFF;
        const QString oursPath = dir.filePath(QStringLiteral("ours.mp4"));
        const auto r = tl::ExportRecordingToMp4(mdt, oursPath, options);
        ours.push_back(double(t.nsecsElapsed()) / 1e9);
        oursCpu.push_back(CpuSeconds(RUSAGE_SELF) - cpu);
        if (!r.ok || r.videoFrames != 1800) {
            std::fprintf(stderr, "export failed: %s (%d frames)\n", qPrintable(r.error), r.videoFrames);
            return 1;
        }
        const Run f = TimeFfmpeg(ffmpeg, h264, ulaw, dir.filePath(QStringLiteral("ffmpeg.mp4")));
        theirs.push_back(f.wall);
        theirsCpu.push_back(f.cpu);
        const Run g = TimeFfmpegReencode(ffmpeg, oursPath, dir.filePath(QStringLiteral("again.mp4")));
        same.push_back(g.wall);
        sameCpu.push_back(g.cpu);

        QFile::remove(job.outputPath);
        const std::atomic<bool> cancel{false};
        cpu = CpuSeconds(RUSAGE_SELF);
        t.restart();
        const auto s = tl::RunVideoExport(job, cancel);
        span.push_back(double(t.nsecsElapsed()) / 1e9);
        spanCpu.push_back(CpuSeconds(RUSAGE_SELF) - cpu);
        if (!s.Done() || s.videoFrames != 1800 || s.recordings != 2) {
            std::fprintf(stderr, "span export failed: %s (%d frames, %d recordings)\n", qPrintable(s.error),
                         s.videoFrames, s.recordings);
            return 1;
        }
        const Run h = TimeFfmpeg(ffmpeg, splitH264, splitUlaw, dir.filePath(QStringLiteral("ffsplit.mp4")));
        spanTheirs.push_back(h.wall);
        spanTheirsCpu.push_back(h.cpu);
        if (f.wall < 0 || g.wall < 0 || h.wall < 0)
            return 1;
    }
    std::printf("60 s of 720x480 at 30 fps, median of %d runs        wall s    CPU s\n", runs);
    auto line = [](const char* what, const std::vector<double>& wall, const std::vector<double>& cpu) {
        std::printf("  %-46s %7.3f  %7.3f\n", what, Median(wall), Median(cpu));
    };
    auto ratio = [](const char* what, const std::vector<double>& a, const std::vector<double>& aCpu,
                    const std::vector<double>& b, const std::vector<double>& bCpu) {
        std::printf("  %-46s %6.2fx  %6.2fx\n", what, Median(a) / Median(b), Median(aCpu) / Median(bCpu));
    };
    line("one recording, CMp4Writer export", ours, oursCpu);
    line("ffmpeg CLI on the recording's streams", theirs, theirsCpu);
    ratio("ours / ffmpeg (goal <= 1.0)", ours, oursCpu, theirs, theirsCpu);
    line("ffmpeg CLI encoding our stamped pictures", same, sameCpu);
    ratio("ours / ffmpeg on the stamped pictures", ours, oursCpu, same, sameCpu);
    line("span over two recordings, export", span, spanCpu);
    line("ffmpeg CLI on the joined streams", spanTheirs, spanTheirsCpu);
    ratio("span / ffmpeg", span, spanCpu, spanTheirs, spanTheirsCpu);
    return 0;
}
