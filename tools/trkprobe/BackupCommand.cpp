// trkprobe backup FILE.mdt --out FOLDER [--from "YYYY-MM-DD HH:MM:SS"]
//                 [--seconds N] [--title TEXT]
// The backup as the player's dialog runs it: a set of the span that starts
// in FILE (card time; default its first second) and lasts N seconds (default
// 60, as the dialog opens; at most an hour and a second), through the
// recordings that follow FILE, written into FOLDER's category "backup"
// (FOLDER is the backup folder, made when missing). As the dialog opens on
// FILE: its vehicle and driver ids ("Vheicle ID" and "Driver ID" when it has
// none) and every camera it has; the memo title TEXT; no privacy mask; the
// recorder's own zone.
// Prints the set's four paths as JSON.
#include "tools/trkprobe/Probe.h"

#include "player/export/backup/BackupSet.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

namespace tl::trkprobe {

namespace {

constexpr std::int64_t kMaxBackupSeconds = 3601;

}  // namespace

CommandResult RunBackup(const QStringList& args)
{
    CommandResult result;
    QString file, outFolder, fromText, title;
    std::int64_t seconds = 60;
    bool fromGiven = false;
    for (int i = 0; i < args.size(); ++i) {
        bool ok = true;
        const bool hasValue = i + 1 < args.size();
        if (args[i] == QLatin1String("--from") && hasValue) {
            fromText = args[++i];
            fromGiven = true;
        } else if (args[i] == QLatin1String("--seconds") && hasValue) {
            seconds = args[++i].toLongLong(&ok);
            ok = ok && seconds >= 1 && seconds <= kMaxBackupSeconds;
        } else if (args[i] == QLatin1String("--out") && hasValue) {
            outFolder = args[++i];
        } else if (args[i] == QLatin1String("--title") && hasValue) {
            title = args[++i];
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
    if (file.isEmpty() || outFolder.isEmpty()) {
        result.exitCode = 2;
        return result;
    }
    file = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    QJsonObject& r = result.report;
    r[QStringLiteral("file")] = file;

    FrameIndexSettings settings;
    settings.recordingList = RecordingList(file);
    // Loaded as the player loads the recording it shows: its ids and cameras
    // are what the dialog is given.
    ProbeShell shell;
    CInfoFrameIdx index(&shell);
    if (index.LoadFile(file, true, false) != 1) {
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
    const SYSTEMTIME to = MsToSystemTime((SystemTimeToTime(from) + seconds - 1) * 1000 + 999);
    r[QStringLiteral("from")] = SpanTimeText(from);
    r[QStringLiteral("to")] = SpanTimeText(to);

    BackupJob job;
    job.recording = file;
    job.indexSettings = settings;
    job.spanStart = from;
    job.spanEnd = to;
    job.backupFolder = QFileInfo(outFolder).absoluteFilePath();
    // The folder named on the command line is made when missing (the dialog's
    // backup folder exists already).
    QDir().mkpath(job.backupFolder);
    job.accidentType = QStringLiteral("backup");
    job.vehicleId = index.GetVehicleId().isEmpty() ? QStringLiteral("Vheicle ID") : index.GetVehicleId();
    job.driverId = index.GetDriverId().isEmpty() ? QStringLiteral("Driver ID") : index.GetDriverId();
    job.cameraMask = BackupCameraMask(BackupCameraCount(index));
    job.memoTitle = title;
    const std::atomic<bool> cancel{false};
    QElapsedTimer timer;
    timer.start();
    const BackupOutcome o = tl::RunBackup(job, cancel);
    r[QStringLiteral("code")] = o.code;
    r[QStringLiteral("done")] = o.Done();
    if (o.Done()) {
        r[QStringLiteral("mdt")] = o.paths.mdt;
        r[QStringLiteral("mdx")] = o.paths.mdx;
        r[QStringLiteral("txt")] = o.paths.txt;
        r[QStringLiteral("ini")] = o.paths.ini;
        r[QStringLiteral("bytes")] = double(o.bytes);
    } else {
        r[QStringLiteral("error")] = o.error;
        result.exitCode = 1;
    }
    r[QStringLiteral("records")] = o.records;
    r[QStringLiteral("recordings")] = o.recordings;
    r[QStringLiteral("seconds")] = double(timer.elapsed()) / 1000.0;
    return result;
}

}  // namespace tl::trkprobe
