// trkprobe export FILE.mdt --mp4 OUT.mp4 [--channel N] [--audio-channel N]:
// one recording through the MP4 writer as the video export runs it: every
// text of the stamp in the language of the viewer settings, their privacy
// mosaic and formats, the sound of channel 0 (or of --audio-channel; -1
// none).
//
// trkprobe export FILE.mdt --mp4 OUT.mp4 [--from "YYYY-MM-DD HH:MM:SS"]
//                 [--seconds N] [--no-audio] [--audio-channel N]:
// the player's video export of a span (card time; default FILE's first
// frame and 30 seconds, no further than FILE's last frame when --seconds is
// not given) of camera 1 through the recordings that follow FILE, as the
// export dialog runs it. A command-line user has no settings file: the
// sound of channel 0 when the recording has some, every overlay text,
// year-first dates, metric units, English texts, no privacy mask. OUT is
// not replaced: an existing file gives a free "-N" name, which the report
// names.
//
// Both forms stamp the texts of the language file beside the program, as the
// player loads it; the report names the file ("languageFile").
#include "tools/trkprobe/Probe.h"

#include "common/LangText.h"
#include "player/core/ViewerSettings.h"
#include "player/export/Mp4Export.h"
#include "player/export/VideoExport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

namespace tl::trkprobe {

namespace {

CommandResult RunSpanExport(const QString& fileArg, const QString& out, const QString& fromText, bool fromGiven,
                            std::int64_t seconds, int audioChannel)
{
    CommandResult result;
    const QString file = QDir::cleanPath(QFileInfo(fileArg).absoluteFilePath());
    QJsonObject& r = result.report;
    r[QStringLiteral("file")] = file;

    // The stamp's words (directions, units, captions): English without settings.
    r[QStringLiteral("languageFile")] =
        LoadLanguageFile(0, LangProgram::Player, QCoreApplication::applicationDirPath());

    VideoExportJob job;
    job.recording = file;
    job.indexSettings.recordingList = RecordingList(file);
    CInfoFrameIdx index(job.indexSettings);
    if (index.OpenIndex(file) != 1) {
        r[QStringLiteral("error")] = index.LastLoad().error;
        result.exitCode = 1;
        return result;
    }
    SYSTEMTIME from;
    if (fromGiven) {
        const auto parsed = ParseTimeArgument(fromText);
        if (!parsed) {
            r[QStringLiteral("error")] = QStringLiteral("--from must be \"YYYY-MM-DD HH:MM:SS\"");
            result.exitCode = 2;
            return result;
        }
        from = *parsed;
    } else {
        from = MsToSystemTime(index.StartMs() / 1000 * 1000);
    }
    std::int64_t to = SystemTimeToTime(from) + (seconds > 0 ? seconds : 30) - 1;
    if (seconds <= 0)  // as the dialog opens: no further than the last frame
        to = std::max(SystemTimeToTime(from), std::min(to, index.EndMs() / 1000));
    job.spanStart = from;
    job.spanEnd = MsToSystemTime(to * 1000 + 999);
    job.audio = audioChannel >= 0;
    job.audioChannel = std::max(0, audioChannel);
    job.items = kOverlayVehicleId | kOverlayUserId | kOverlayDateTime | kOverlayPosition | kOverlayGpsSpeed |
                kOverlayHeading | kOverlayGsensor | kOverlayPulseSpeed | kOverlaySignal | kOverlayAlarm |
                kOverlayRpm;
    job.outputPath = QFileInfo(out).absoluteFilePath();
    r[QStringLiteral("from")] = SpanTimeText(job.spanStart);
    r[QStringLiteral("to")] = SpanTimeText(job.spanEnd);
    r[QStringLiteral("spanSeconds")] = double(VideoSpanSeconds(job.spanStart, job.spanEnd));
    r[QStringLiteral("audioChannel")] = audioChannel;

    const std::atomic<bool> cancel{false};
    QElapsedTimer timer;
    timer.start();
    const VideoExportOutcome o = RunVideoExport(job, cancel);
    r[QStringLiteral("seconds")] = double(timer.elapsed()) / 1000.0;
    r[QStringLiteral("code")] = o.code;
    r[QStringLiteral("recordings")] = o.recordings;
    if (!o.Done()) {
        r[QStringLiteral("error")] = o.error;
        if (o.code == kAviOutOfSpace)
            r[QStringLiteral("outOfSpace")] = true;
        result.exitCode = 1;
        return result;
    }
    r[QStringLiteral("out")] = o.path;
    r[QStringLiteral("width")] = o.width;
    r[QStringLiteral("height")] = o.height;
    r[QStringLiteral("frameRate")] = o.frameRate;
    r[QStringLiteral("videoFrames")] = o.videoFrames;
    r[QStringLiteral("pacingRepeats")] = o.pacingRepeats;
    r[QStringLiteral("droppedFrames")] = o.droppedFrames;
    r[QStringLiteral("audioBlocks")] = o.audioBlocks;
    r[QStringLiteral("audioBytes")] = double(o.audioBytes);
    r[QStringLiteral("firstFrame")] = SpanTimeText(MsToSystemTime(o.firstFrameMs));
    return result;
}

}  // namespace

CommandResult RunExport(const QStringList& args)
{
    CommandResult result;
    QString file;
    QString out;
    QString fromText;
    bool fromGiven = false;
    std::int64_t seconds = 0;
    bool noAudio = false;
    int channel = 0;
    bool audioGiven = false;
    int audioChannel = -1;
    for (int i = 0; i < args.size(); ++i) {
        bool ok = true;
        if (args[i] == QLatin1String("--from") && i + 1 < args.size()) {
            fromText = args[++i];
            fromGiven = true;
        } else if (args[i] == QLatin1String("--seconds") && i + 1 < args.size()) {
            seconds = args[++i].toLongLong(&ok);
            ok = ok && seconds >= 1 && seconds <= 86400;
        } else if (args[i] == QLatin1String("--no-audio")) {
            noAudio = true;
        } else if (args[i] == QLatin1String("--mp4") && i + 1 < args.size()) {
            out = args[++i];
        } else if (args[i] == QLatin1String("--channel") && i + 1 < args.size()) {
            channel = args[++i].toInt(&ok);
            ok = ok && channel >= 0 && channel < 8;
        } else if (args[i] == QLatin1String("--audio-channel") && i + 1 < args.size()) {
            audioChannel = args[++i].toInt(&ok);
            ok = ok && audioChannel >= -1 && audioChannel < 8;
            audioGiven = true;
        } else if (file.isEmpty() && !args[i].startsWith(QLatin1String("--"))) {
            file = args[i];
        } else {
            ok = false;
        }
        if (!ok) {
            result.exitCode = 2;
            return result;
        }
    }
    if (file.isEmpty() || out.isEmpty()) {
        result.exitCode = 2;
        return result;
    }
    if (fromGiven || seconds > 0) {
        // The span export takes camera 1 only.
        if (channel != 0) {
            result.exitCode = 2;
            return result;
        }
        return RunSpanExport(file, out, fromText, fromGiven, seconds,
                             noAudio ? -1 : (audioGiven ? audioChannel : 0));
    }
    if (noAudio) {
        audioGiven = true;
        audioChannel = -1;
    }

    CViewerSettings settings;
    settings.Load();
    const QString languageFile =
        LoadLanguageFile(settings.language, LangProgram::Player, QCoreApplication::applicationDirPath());
    Mp4ExportOptions options;
    options.channel = channel;
    // Channel 0's sound unless told otherwise, as the span form.
    options.audioChannel = audioGiven ? audioChannel : 0;
    options.items = kOverlayVehicleId | kOverlayUserId | kOverlayDateTime | kOverlayPosition | kOverlayGpsSpeed |
                    kOverlayHeading | kOverlayGsensor | kOverlayPulseSpeed | kOverlaySignal | kOverlayMosaic |
                    kOverlayAlarm | kOverlayRpm;
    options.context.useMile = settings.useMile == 1;
    options.context.dateFormat = settings.dateFormat;
    options.context.timeFormat = settings.timeFormat;
    options.context.mask = &settings.mosaic;

    QJsonObject& r = result.report;
    r[QStringLiteral("file")] = file;
    r[QStringLiteral("out")] = out;
    r[QStringLiteral("channel")] = channel;
    r[QStringLiteral("audioChannel")] = options.audioChannel;
    r[QStringLiteral("languageFile")] = languageFile;
    ProbeShell shell;
    QElapsedTimer timer;
    timer.start();
    const Mp4ExportResult e = ExportRecordingToMp4(file, out, options, &shell);
    r[QStringLiteral("seconds")] = double(timer.elapsed()) / 1000.0;
    if (!e.ok) {
        r[QStringLiteral("error")] = e.error;
        result.exitCode = 1;
        return result;
    }
    r[QStringLiteral("width")] = e.width;
    r[QStringLiteral("height")] = e.height;
    r[QStringLiteral("frameRate")] = e.frameRate;
    r[QStringLiteral("videoFrames")] = e.videoFrames;
    r[QStringLiteral("repeatedFrames")] = e.repeatedFrames;
    r[QStringLiteral("audioBlocks")] = e.audioBlocks;
    r[QStringLiteral("audioSamples")] = double(e.audioSamples);
    return result;
}

}  // namespace tl::trkprobe
