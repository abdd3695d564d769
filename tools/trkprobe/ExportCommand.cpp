// trkprobe export FILE.mdt --mp4 OUT.mp4 [--channel N] [--audio-channel N]:
// one recording through the MP4 writer as the video export runs it: every
// text of the stamp, the privacy mosaic and the formats of the viewer
// settings, the sound of AUDIOCH (or of --audio-channel; -1 none).
#include "tools/trkprobe/Probe.h"

#include "player/core/ViewerSettings.h"
#include "player/export/Mp4Export.h"

#include <QElapsedTimer>

namespace tl::trkprobe {

CommandResult RunExport(const QStringList& args)
{
    CommandResult result;
    QString file;
    QString out;
    int channel = 0;
    bool audioGiven = false;
    int audioChannel = -1;
    for (int i = 0; i < args.size(); ++i) {
        bool ok = true;
        if (args[i] == QLatin1String("--mp4") && i + 1 < args.size()) {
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

    CViewerSettings settings;
    settings.Load();
    Mp4ExportOptions options;
    options.channel = channel;
    options.audioChannel = audioGiven ? audioChannel : settings.audioChannel;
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
