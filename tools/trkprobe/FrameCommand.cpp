// trkprobe frame FILE.mdt --index N --out PICTURE.png [--still FOLDER]:
// decodes channel 0's video frame N of a recording with the player's
// decoder, starting from the key frame before it, and writes the picture as
// PNG; with --still also as the still export saves it into FOLDER as
// "<YYYYMMDD_HHMMSS of the frame>_1.jpg": every overlay text, the identity
// lines with the recording's vehicle and driver ids, the words of the
// language file beside the program as the player loads it (English: a
// command-line user has no settings file, so no privacy mask either). The
// report names the language file ("languageFile") and gives the stamp's
// lines ("stamp").
#include "tools/trkprobe/Probe.h"

#include "common/LangText.h"
#include "player/codec/CodecH264.h"
#include "player/export/StillExport.h"

#include <QCoreApplication>
#include <QImage>

#include <vector>

namespace tl::trkprobe {

bool DecodeChannel0Frame(const QString& file, int wanted, StillExportSource& frame, QJsonObject& r)
{
    ProbeShell shell;
    CInfoFrameIdx index(&shell);
    if (index.LoadFile(file, true, false) != 1) {
        r[QStringLiteral("error")] = QStringLiteral("the recording could not be loaded");
        return false;
    }
    std::vector<int> video;  // record numbers of channel 0's video frames
    for (int i = 0; i < int(index.Count()); ++i) {
        const MediaFrameInfo& info = index.Record(i)->info;
        if (info.kind == kFrameVideo && info.channel == 0)
            video.push_back(i);
    }
    r[QStringLiteral("videoFrames")] = double(video.size());
    if (wanted < 0 || std::size_t(wanted) >= video.size()) {
        r[QStringLiteral("error")] = QStringLiteral("no such video frame");
        return false;
    }
    std::size_t first = std::size_t(wanted);
    while (first > 0 && index.Record(video[first])->info.frameType != 2)
        --first;

    CCodecH264 decoder;
    for (std::size_t k = first; k <= std::size_t(wanted); ++k) {
        const MediaFrameInfo info = index.Record(video[k])->info;
        const std::uint8_t* data = index.ReadFrameData(video[k], 0);
        if (!data || !decoder.Decode(info.width, info.height, data, info.dataSize)) {
            r[QStringLiteral("error")] = QStringLiteral("frame %1 could not be decoded").arg(k);
            return false;
        }
    }
    const std::uint8_t* bgr = decoder.GetPicture(false);
    if (!bgr) {
        r[QStringLiteral("error")] = QStringLiteral("the decoder gave no picture");
        return false;
    }
    const FrameIndexRecord& target = *index.Record(video[std::size_t(wanted)]);
    const int width = decoder.Width();
    const int height = decoder.Height();
    frame.picture = QImage(bgr, width, height, width * 3, QImage::Format_BGR888).copy();
    frame.record = target.info;
    frame.time = MsToSystemTime(CInfoFrameIdx::RecordMs(target.info));
    // The identity lines' values, as the main frame takes them.
    frame.vehicleId = index.GetVehicleId();
    frame.driverId = index.GetDriverId();
    r[QStringLiteral("record")] = video[std::size_t(wanted)];
    r[QStringLiteral("frameNumber")] = double(target.frameNumber);
    r[QStringLiteral("keyFrame")] = int(first);
    r[QStringLiteral("timeMs")] = double(CInfoFrameIdx::RecordMs(target.info));
    r[QStringLiteral("width")] = width;
    r[QStringLiteral("height")] = height;
    return true;
}

CommandResult RunFrame(const QStringList& args)
{
    CommandResult result;
    QString file;
    QString out;
    QString stillFolder;
    int wanted = -1;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--index") && i + 1 < args.size()) {
            bool ok = false;
            wanted = args[++i].toInt(&ok);
            if (!ok || wanted < 0) {
                result.exitCode = 2;
                return result;
            }
        } else if (args[i] == QLatin1String("--out") && i + 1 < args.size()) {
            out = args[++i];
        } else if (args[i] == QLatin1String("--still") && i + 1 < args.size()) {
            stillFolder = args[++i];
        } else if (file.isEmpty() && !args[i].startsWith(QLatin1String("--"))) {
            file = args[i];
        } else {
            result.exitCode = 2;
            return result;
        }
    }
    if (file.isEmpty() || out.isEmpty() || wanted < 0) {
        result.exitCode = 2;
        return result;
    }

    QJsonObject& r = result.report;
    r[QStringLiteral("file")] = file;
    r[QStringLiteral("index")] = wanted;
    result.exitCode = 1;
    StillExportSource frame;
    if (!DecodeChannel0Frame(file, wanted, frame, r))
        return result;
    if (!frame.picture.save(out, "PNG")) {
        r[QStringLiteral("error")] = QStringLiteral("cannot write %1").arg(out);
        return result;
    }
    r[QStringLiteral("out")] = out;
    if (!stillFolder.isEmpty()) {
        r[QStringLiteral("languageFile")] =
            LoadLanguageFile(0, LangProgram::Player, QCoreApplication::applicationDirPath());
        StillExportJob still;
        still.picture = frame.picture;
        still.record = frame.record;
        still.items = kOverlayVehicleId | kOverlayUserId | kOverlayDateTime | kOverlayPosition | kOverlayGpsSpeed |
                      kOverlayHeading | kOverlayGsensor | kOverlayPulseSpeed | kOverlaySignal | kOverlayAlarm |
                      kOverlayRpm;
        still.context.vehicleId = frame.vehicleId;
        still.context.driverId = frame.driverId;
        const SYSTEMTIME& t = frame.time;
        still.folder = stillFolder;
        still.name = QString::asprintf("%d%.2d%.2d_%.2d%.2d%.2d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                                       t.wSecond);
        QJsonArray stamp;
        for (const PositionedText& line :
             FrameInfoLayout(still.items, still.record, still.picture.width(), still.picture.height(), still.context))
            stamp.append(line.text);
        r[QStringLiteral("stamp")] = stamp;
        const StillExportOutcome saved = SaveStill(still);
        if (!saved.ok) {
            r[QStringLiteral("error")] = saved.error;
            return result;
        }
        r[QStringLiteral("still")] = saved.path;
    }
    result.exitCode = 0;
    return result;
}

}  // namespace tl::trkprobe
