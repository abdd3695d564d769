// trkprobe index FILE.mdt [--path index|scan|mediascan|compact|open] [--records]:
// loads a recording through one of the frame index's load paths, as the
// player does, and reports what it kept. index: the navigator's load (the
// default); scan: the index-or-scan load of the backup and the CSV and KML
// exports; mediascan: the scan of the media data file alone; compact: the
// event search's load; open: the video export's load.
#include "tools/trkprobe/Probe.h"

#include "common/FileIo.h"

#include "player/core/InfoFrameIdx.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>
#include <cstring>

namespace tl::trkprobe {
namespace {

// Compact form has no line breaks in it, so one object is exactly one output line. The line goes
// to stdout at once, while the report goes back to the caller in the CommandResult.
void PrintLine(const QJsonObject& object)
{
    std::printf("%s\n", QJsonDocument(object).toJson(QJsonDocument::Compact).constData());
}

QJsonObject FullRecord(int i, const FrameIndexRecord& r)
{
    const MediaFrameInfo info = r.info;
    QJsonObject o;
    o[QStringLiteral("index")] = i;
    o[QStringLiteral("kind")] = info.kind;
    o[QStringLiteral("channel")] = info.channel;
    // 64-bit values are stored as double, which holds whole numbers exactly up to 2^53.
    o[QStringLiteral("timeMs")] = double(CInfoFrameIdx::RecordMs(info));
    o[QStringLiteral("frameType")] = info.frameType;
    o[QStringLiteral("frameNumber")] = double(r.frameNumber);
    o[QStringLiteral("dataOffset")] = double(info.dataOffset);
    o[QStringLiteral("dataSize")] = double(info.dataSize);
    o[QStringLiteral("eventBits")] = info.eventBits;
    o[QStringLiteral("gpsStatus")] = info.gpsStatus;
    o[QStringLiteral("latitude")] = info.latitude;
    o[QStringLiteral("longitude")] = info.longitude;
    o[QStringLiteral("speed")] = info.speed;
    return o;
}

// Gives a compact record the same key names as FullRecord, so a reader can compare the two;
// frameType, frameNumber, dataOffset and dataSize are left out here.
QJsonObject CompactRecordJson(int i, const CompactFrameRecord& c)
{
    // The GPS block holds the frame record's bytes from its GPS status on.
    constexpr std::size_t kBase = offsetof(MediaFrameInfo, gpsStatus);
    std::int8_t status = 0;
    double latitude = 0;
    double longitude = 0;
    // A field's place in the block is its offset in MediaFrameInfo less kBase: were gpsStatus at
    // 40 and latitude at 48, latitude would be read from byte 8. memcpy is used because a double
    // inside a byte block need not be aligned. The sizes 1, 8 and 8 must match the local
    // variables.
    std::memcpy(&status, c.gpsBlock, 1);
    std::memcpy(&latitude, c.gpsBlock + offsetof(MediaFrameInfo, latitude) - kBase, 8);
    std::memcpy(&longitude, c.gpsBlock + offsetof(MediaFrameInfo, longitude) - kBase, 8);
    QJsonObject o;
    o[QStringLiteral("index")] = i;
    // Kind and channel are constants here, not read from the record.
    o[QStringLiteral("kind")] = int(kFrameVideo);
    o[QStringLiteral("channel")] = 0;
    o[QStringLiteral("timeMs")] = double(RecordTimeMs(c));
    o[QStringLiteral("eventBits")] = c.events;
    o[QStringLiteral("gpsStatus")] = status;
    o[QStringLiteral("latitude")] = latitude;
    o[QStringLiteral("longitude")] = longitude;
    o[QStringLiteral("speed")] = c.speed;
    return o;
}

}  // namespace

// Exit code 2 means bad arguments and leaves the report empty; 1 means the load failed, with the
// report still filled in as far as the index can tell.
CommandResult RunIndex(const QStringList& args)
{
    CommandResult result;
    QString file;
    QString path = QStringLiteral("index");
    bool records = false;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--records")) {
            records = true;
        } else if (args[i] == QLatin1String("--path") && i + 1 < args.size()) {
            // Takes the value and steps past it, so it isn't read as the file name. A trailing
            // --path with no value fails the test above and ends in the refusal below; when given
            // twice, the last one counts.
            path = args[++i];
        } else if (file.isEmpty() && !args[i].startsWith(QLatin1String("--"))) {
            file = args[i];
        } else {
            result.exitCode = 2;
            return result;
        }
    }
    static const QStringList kPaths = {QStringLiteral("index"), QStringLiteral("scan"), QStringLiteral("mediascan"),
                                       QStringLiteral("compact"), QStringLiteral("open")};
    // An unknown path must be refused before the load, since the last else of the chain below
    // takes whatever is left as "open".
    if (file.isEmpty() || !kPaths.contains(path)) {
        result.exitCode = 2;
        return result;
    }

    // Declared before the index, which is given its address, so that it is destroyed after it.
    ProbeShell shell;
    CInfoFrameIdx index(&shell);
    int loaded = 0;
    if (path == QLatin1String("index"))
        loaded = index.LoadFile(file, true, false);
    else if (path == QLatin1String("scan"))
        loaded = index.LoadFile(file, false, false);
    else if (path == QLatin1String("mediascan"))
        loaded = index.ScanMediaFile(file);
    else if (path == QLatin1String("compact"))
        loaded = index.LoadFile(file, false, true);
    else
        loaded = index.OpenIndex(file);

    QJsonObject& r = result.report;
    r[QStringLiteral("file")] = file;
    r[QStringLiteral("path")] = path;
    // Only a return of exactly 1 counts as loaded; other values are failures here and in the exit
    // code.
    r[QStringLiteral("loaded")] = loaded == 1;
    if (loaded != 1 && !index.LastLoad().error.isEmpty())
        r[QStringLiteral("error")] = index.LastLoad().error;
    r[QStringLiteral("records")] = double(index.Count());
    r[QStringLiteral("startMs")] = double(index.StartMs());
    r[QStringLiteral("endMs")] = double(index.EndMs());
    r[QStringLiteral("channelCount")] = double(index.ChannelCount());
    r[QStringLiteral("videoFrames")] = double(index.VideoFrameCount(0));
    r[QStringLiteral("vehicleId")] = index.GetVehicleId();
    r[QStringLiteral("driverId")] = index.GetDriverId();
    // Tells only whether a password is set; its value stays out of the report.
    r[QStringLiteral("passwordSet")] = index.Password() != 0;
    r[QStringLiteral("mediaPath")] = index.GetFilePath();
    if (path == QLatin1String("index")) {
        r[QStringLiteral("sensorAligned")] = index.SensorAligned();
        r[QStringLiteral("mediaOpen")] = index.MediaOpen();
    }
    // The open path is excepted, so a temporary index it leaves is not reported under this key.
    if (!index.TempIndexPath().isEmpty() && path != QLatin1String("open"))
        r[QStringLiteral("rebuiltIndex")] = index.TempIndexPath();
    if (!shell.logs.isEmpty())
        r[QStringLiteral("log")] = shell.logs;
    // Comes after the load's own error on purpose: when the file itself fails the check, that
    // message replaces the one set above. An empty text means the check found nothing to report.
    if (loaded != 1 && !CheckRegularFile(file).isEmpty())
        r[QStringLiteral("error")] = CheckRegularFile(file);
    if (loaded != 1)
        result.exitCode = 1;

    // Runs after a failed load too, over whatever records the index counts. IsCompact, not the
    // path argument, picks the accessor, so the record form follows what the index really holds.
    if (records) {
        for (int i = 0; i < int(index.Count()); ++i) {
            if (index.IsCompact())
                PrintLine(CompactRecordJson(i, *index.CompactRecord(i)));
            else
                PrintLine(FullRecord(i, *index.Record(i)));
        }
    }
    return result;
}

}  // namespace tl::trkprobe
