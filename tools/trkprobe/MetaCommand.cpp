// trkprobe meta FILE.mdt [--from "YYYY-MM-DD HH:MM:SS"] [--seconds N]
//                 [--interval S] [--kml OUT.kml] [--csv OUT.csv]
// The track export as the player's dialog runs it: the GPS and sensor
// records of a span that starts in FILE (card time; default its first
// frame) and lasts N seconds (default 31, as the dialog opens; at most a day
// and a second), through the recordings that follow FILE: those two folder
// levels below the folder that holds FILE's day folder (for a recording of a
// card's normal or event tree, those of both trees), in name-time order.
// Written as KML with a placemark every S seconds (default 15) and/or as
// CSV. A command-line user has no settings file: year-first dates, metric
// units, the recorder's own time zone, the English texts.
#include "tools/trkprobe/Probe.h"

#include "common/LangText.h"
#include "player/core/FileNameKeys.h"
#include "player/export/backup/BackupSet.h"
#include "player/export/meta/MetaExport.h"
#include "player/shell/RecordingRows.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>

namespace tl::trkprobe {

QString SpanTimeText(const SYSTEMTIME& t)
{
    return QString::asprintf("%.4d-%.2d-%.2d %.2d:%.2d:%.2d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                             t.wSecond);
}

// The recording list a command-line export follows: FILE's tree; for a
// recording in a card's normal or event tree, both of them (a span is not to
// lose the event recordings inside it).
QStringList RecordingList(const QString& file)
{
    // A backup set goes on only into the sets of its own folder (its
    // category), in the order of their names' times, as the backup browser
    // hands sets to the player: never into another category's sets.
    QStringList sets;
    for (const BackupSetRow& row : ListBackupSets(QFileInfo(file).absolutePath(), false))
        sets << QDir::cleanPath(QFileInfo(row.mediaPath).absoluteFilePath());
    if (sets.contains(file)) {
        SortFilesByTime(sets);
        return sets;
    }
    QDir tree = QFileInfo(file).dir();
    if (!tree.cdUp() || !tree.cdUp())
        return {file};
    QStringList list;
    const QString kind = tree.dirName().toLower();
    QDir root = tree;
    if ((kind == QLatin1String("normal") || kind == QLatin1String("event")) && root.cdUp() && root.cdUp()) {
        const CardRecordings card = BuildRecordingLists(root.path());
        list = card.normal + card.event;
    } else {
        list = ListRecordingFiles(tree.path());
    }
    for (QString& path : list)
        path = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (!list.contains(file))
        list.append(file);
    MakeRecordingRows(list, RowOptions{});
    return list;
}

namespace {

QJsonObject Report(const MetaExportOutcome& o, double seconds)
{
    QJsonObject r;
    r[QStringLiteral("code")] = o.code;
    r[QStringLiteral("done")] = o.Done();
    if (o.Done())
        r[QStringLiteral("path")] = o.path;
    else if (!o.error.isEmpty())
        r[QStringLiteral("error")] = o.error;
    if (o.noData)
        r[QStringLiteral("noData")] = true;
    r[QStringLiteral("records")] = o.records;
    r[QStringLiteral("written")] = o.written;
    r[QStringLiteral("recordings")] = o.recordings;
    r[QStringLiteral("seconds")] = seconds;
    return r;
}

}  // namespace

std::optional<SYSTEMTIME> ParseTimeArgument(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2}) (\\d{2}):(\\d{2}):(\\d{2})$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const SYSTEMTIME t = MakeSystemTime(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                                        m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // Fields out of their range would be carried into the next ones.
    SYSTEMTIME back = MsToSystemTime(SystemTimeToMs(t));
    back.wDayOfWeek = 0;
    if (back != t)
        return std::nullopt;
    return t;
}

CommandResult RunMeta(const QStringList& args)
{
    CommandResult result;
    QString file, kmlOut, csvOut, fromText;
    std::int64_t seconds = 31;
    int interval = 15;
    bool fromGiven = false;
    for (int i = 0; i < args.size(); ++i) {
        bool ok = true;
        const bool hasValue = i + 1 < args.size();
        if (args[i] == QLatin1String("--from") && hasValue) {
            fromText = args[++i];
            fromGiven = true;
        } else if (args[i] == QLatin1String("--seconds") && hasValue) {
            seconds = args[++i].toLongLong(&ok);
            ok = ok && seconds >= 1 && seconds <= kMetaMaxSpanSeconds + 1;
        } else if (args[i] == QLatin1String("--interval") && hasValue) {
            interval = ParseIntervalText(args[++i]);
        } else if (args[i] == QLatin1String("--kml") && hasValue) {
            kmlOut = args[++i];
        } else if (args[i] == QLatin1String("--csv") && hasValue) {
            csvOut = args[++i];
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
    if (file.isEmpty() || (kmlOut.isEmpty() && csvOut.isEmpty())) {
        result.exitCode = 2;
        return result;
    }
    file = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    QJsonObject& r = result.report;
    r[QStringLiteral("file")] = file;

    FrameIndexSettings settings;
    settings.recordingList = RecordingList(file);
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
        // The frame the player shows first.
        CInfoFrameIdx index(settings);
        if (!index.LoadFile(file, false, false)) {
            r[QStringLiteral("error")] = index.LastLoad().error;
            result.exitCode = 1;
            return result;
        }
        from = MsToSystemTime(index.StartMs() / 1000 * 1000);
    }
    const SYSTEMTIME to = MsToSystemTime((SystemTimeToTime(from) + seconds - 1) * 1000 + 999);
    r[QStringLiteral("from")] = SpanTimeText(from);
    r[QStringLiteral("to")] = SpanTimeText(to);
    r[QStringLiteral("spanSeconds")] = double(seconds);
    r[QStringLiteral("interval")] = interval;

    LoadLanguageFile(0, LangProgram::Player, QCoreApplication::applicationDirPath());
    MetaExportJob job;
    job.recording = file;
    job.indexSettings = settings;
    job.spanStart = from;
    job.spanEnd = to;
    job.intervalSeconds = interval;
    job.texts = MetaTexts::FromLanguage();
    const std::atomic<bool> cancel{false};
    for (const auto& [format, out, key] : {std::tuple{MetaFormatKind::Kml, kmlOut, "kml"},
                                           std::tuple{MetaFormatKind::Csv, csvOut, "csv"}}) {
        if (out.isEmpty())
            continue;
        job.format = format;
        job.outputPath = QFileInfo(out).absoluteFilePath();
        QElapsedTimer timer;
        timer.start();
        const MetaExportOutcome o = RunMetaExport(job, cancel);
        r[QLatin1String(key)] = Report(o, double(timer.elapsed()) / 1000.0);
        if (!o.Done())
            result.exitCode = 1;
    }
    return result;
}

}  // namespace tl::trkprobe
