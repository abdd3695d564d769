// trkprobe drv [--speed-display 0|1] FILE.drv...: driving logs loaded in the
// order given and analysed as the player's loader does, with the default
// analysis settings (check group 0); the result's figures as one object.
// trkprobe drivelist CARD [--day YYYY-MM-DD]: the analysis window's drive
// list of a card, and with a day that day's logs checked as a click on the
// calendar checks them, LOAD's check of the choice and the loader's result.
#include "tools/trkprobe/Probe.h"

#include "player/EDR/DriveList.h"
#include "player/EDR/EDADatabase.h"
#include "player/EDR/EDALoader.h"
#include "player/EDR/EDAJudgement.h"
#include "player/core/ViewerSettings.h"

#include <QJsonArray>

#include <cstdio>

namespace tl::trkprobe {
namespace {

// "YYYY-MM-DD HH:MM:SS" of a local time; empty when there is none.
QString TimeText(const SYSTEMTIME& t)
{
    if (t.wYear == 0)
        return {};
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                             t.wSecond);
}

// The result's figures of an analysed database.
QJsonObject DrvReport(const CEDADatabase& db, const ViewerSettingsValues& settings)
{
    const EDAResult& r = db.result;
    QJsonObject o;
    o[QStringLiteral("recordCount")] = r.recordCount;
    o[QStringLiteral("vehicleId")] = r.vehicleIdText();
    o[QStringLiteral("driverCount")] = r.driverCount;
    QJsonArray slotList;
    // Only the first driverCount slots are reported.
    for (int i = 0; i < r.driverCount; ++i) {
        const EDADriverSlot& s = r.driverSlots[std::size_t(i)];
        QJsonObject slot;
        slot[QStringLiteral("driverId")] = s.driverIdText();
        slot[QStringLiteral("checkGroup")] = int(s.checkGroup);
        slot[QStringLiteral("firstTime")] = TimeText(s.firstTime);
        slot[QStringLiteral("lastTime")] = TimeText(s.lastTime);
        slot[QStringLiteral("firstIndex")] = s.firstIndex;
        slot[QStringLiteral("lastIndex")] = s.lastIndex;
        slot[QStringLiteral("distance")] = double(s.distance);
        slotList.append(slot);
    }
    o[QStringLiteral("driverSlots")] = slotList;
    o[QStringLiteral("firstTime")] = TimeText(r.firstTime);
    o[QStringLiteral("lastTime")] = TimeText(r.lastTime);
    o[QStringLiteral("hoursSpanned")] = db.hoursSpanned;
    o[QStringLiteral("distance")] = r.distance;
    o[QStringLiteral("topSpeed")] = r.topSpeed;
    o[QStringLiteral("averageSpeed")] = r.averageSpeed;
    o[QStringLiteral("maxExcess")] = r.maxExcess;
    o[QStringLiteral("averageExcess")] = r.averageExcess;
    o[QStringLiteral("suddenAccelCount")] = r.suddenAccelCount;
    o[QStringLiteral("suddenStartCount")] = r.suddenStartCount;
    o[QStringLiteral("idlingCount")] = r.idlingCount;
    o[QStringLiteral("suddenBrakeCount")] = r.suddenBrakeCount;
    o[QStringLiteral("overEcoCount")] = r.overEcoCount;
    o[QStringLiteral("klaxonCount")] = r.klaxonCount;
    o[QStringLiteral("overSpeedCount")] = r.overSpeedCount;
    o[QStringLiteral("overSpeedSeconds")] = r.overSpeedSeconds;
    o[QStringLiteral("overRpmCount")] = r.overRpmCount;
    o[QStringLiteral("overEcoSeconds")] = r.overEcoSeconds;
    o[QStringLiteral("overRpmSeconds")] = r.overRpmSeconds;
    o[QStringLiteral("economyScore")] = r.economyScore;
    o[QStringLiteral("safetyScore")] = r.safetyScore;
    o[QStringLiteral("totalScore")] = r.totalScore;
    o[QStringLiteral("letters")] = ScoreLetters(r, settings.edr);
    return o;
}

}  // namespace

// Grades the three scores against the same settings, so the caller should pass the ones the
// analysis ran with.
QJsonObject ScoreLetters(const EDAResult& r, const EDRSettings& settings)
{
    QJsonObject letters;
    letters[QStringLiteral("safety")] = EDAScoreLetter(r.safetyScore, settings);
    letters[QStringLiteral("economy")] = EDAScoreLetter(r.economyScore, settings);
    letters[QStringLiteral("total")] = EDAScoreLetter(r.totalScore, settings);
    return letters;
}

// Loads the files one after another into db and then analyses them together. A file that fails is
// reported on stderr and makes the result 1, but the remaining files are still loaded and
// analysed. The result is also 1 when no records came out, so 0 means that every file loaded and
// there is something to show.
int LoadDrvFiles(const QStringList& files, const ViewerSettingsValues& settings, CEDADatabase& db, const char* command)
{
    int exitCode = 0;
    // Settings are given and old data is reset before the first file is loaded.
    db.SetSettings(&settings);
    db.Reset();
    db.currentSlot = 0;
    for (const QString& file : files) {
        if (!db.LoadDrvFile(file)) {
            std::fprintf(stderr, "trkprobe %s: %s\n", command, qPrintable(db.lastError()));
            exitCode = 1;
        }
    }
    // Runs once after the last file, and before the analysis, so both steps work on the records of
    // all the files.
    db.DeriveAccel();
    db.Analyze();
    if (db.records.empty())
        exitCode = 1;
    return exitCode;
}

// Wrong usage returns code 2 with an empty report. Otherwise the report is filled even when the
// code is 1, so the figures of the files that did load still reach the caller.
CommandResult RunDrv(const QStringList& args)
{
    CommandResult out;
    ViewerSettingsValues settings;  // a command-line user has no settings file
    QStringList files;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--speed-display")) {
            // A missing value becomes an empty string, which fails the test below just as a wrong
            // one does.
            const QString v = i + 1 < args.size() ? args[++i] : QString();
            if (v != QLatin1String("0") && v != QLatin1String("1")) {
                out.exitCode = 2;
                return out;
            }
            settings.speedDisplay = v.toInt();
        } else if (args[i].startsWith(QLatin1String("--"))) {
            out.exitCode = 2;
            return out;
        } else {
            files << args[i];
        }
    }
    if (files.isEmpty()) {
        out.exitCode = 2;
        return out;
    }

    CEDADatabase db;
    out.exitCode = LoadDrvFiles(files, settings, db, "drv");
    out.report = DrvReport(db, settings);
    return out;
}

// Builds its report in stages: the rows and calendar of the card come first, and then, if a day
// was given, the load check and the analysed result. Each early return after the scan keeps what
// was gathered up to that point. Code 2 means wrong usage; code 1 means that the check refused the
// choice or that the load gave no records.
CommandResult RunDriveList(const QStringList& args)
{
    CommandResult out;
    QString card, day;
    for (int i = 0; i < args.size(); ++i) {
        // A --day with nothing after it falls through to the last branch, because the second one
        // refuses names that start with "--". A second card ends there too.
        if (args[i] == QLatin1String("--day") && i + 1 < args.size())
            day = args[++i];
        else if (!args[i].startsWith(QLatin1String("--")) && card.isEmpty())
            card = args[i];
        else
            out.exitCode = 2;
    }
    // Splitting an empty day still gives one empty part, which is why the test below asks for
    // three parts only when a day was given. "2024-05-17" gives 2024, 05 and 17.
    const QStringList ymd = day.split(QLatin1Char('-'));
    if (card.isEmpty() || out.exitCode == 2 || (!day.isEmpty() && ymd.size() != 3)) {
        out.exitCode = 2;
        return out;
    }
    const std::vector<DriveLogEntry> entries = ScanDrivingFolder(card);
    // Runs parallel to entries: checked[i] belongs to entries[i], here, in the rows and in the
    // load list below. Without a day nothing is checked.
    std::vector<bool> checked(entries.size(), false);
    if (!day.isEmpty())
        checked = DriveLogsOfDay(entries, ymd[0].toInt(), ymd[1].toInt(), ymd[2].toInt());
    QJsonArray rows;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        QJsonObject row;
        row[QStringLiteral("no")] = DriveLogNumberText(entries[i]);
        row[QStringLiteral("dateTime")] = DriveLogDateText(entries[i]);
        row[QStringLiteral("path")] = entries[i].path;
        // Indexing a vector<bool> gives a proxy object, so it is turned into a plain bool for the
        // JSON value.
        row[QStringLiteral("checked")] = bool(checked[i]);
        rows.append(row);
    }
    out.report[QStringLiteral("rows")] = rows;
    // A list with no first month gets no calendar in the report.
    if (const auto first = DriveListFirstMonth(entries)) {
        QJsonObject month;
        month[QStringLiteral("year")] = first->year;
        month[QStringLiteral("month")] = first->month;
        QJsonArray marked;
        const auto marks = DriveLogDayMarks(entries, first->year, first->month);
        // Marks count from 0 and days from 1, so a mark at index 16 is reported as day 17.
        for (int d = 1; d <= 31; ++d)
            if (marks[std::size_t(d - 1)])
                marked.append(d);
        month[QStringLiteral("markedDays")] = marked;
        out.report[QStringLiteral("calendar")] = month;
    }
    // Without a day this is the whole report, and the exit code stays 0 even for an empty list.
    if (day.isEmpty())
        return out;
    // Indexed by the numeric value of DriveLoadCheck, so the texts must keep the order of that
    // enum. Values 1 and 2 share one text.
    static const char* const kChecks[] = {"ok", "NODATA", "NODATA", "SELECTTIMEERROR"};
    const DriveLoadCheck check = CheckDriveLoad(entries, checked);
    out.report[QStringLiteral("load")] = QString::fromLatin1(kChecks[int(check)]);
    if (check != DriveLoadCheck::Ok) {
        out.exitCode = 1;
        return out;
    }
    // Declared before db, which is handed its address, so that it is destroyed after db.
    ViewerSettingsValues settings;  // a command-line user has no settings file
    CEDADatabase db;
    db.SetSettings(&settings);
    // Every entry is passed on with its check flag, the unchecked ones included, so the loader
    // sees the list in the same order as the rows above.
    std::vector<EDALoadRow> loadRows;
    for (std::size_t i = 0; i < entries.size(); ++i)
        loadRows.push_back({checked[i], entries[i].path});
    RunEDALoad(db, loadRows, {});
    out.report[QStringLiteral("result")] = DrvReport(db, settings);
    // The result object is in the report either way; only the exit code tells that the load left
    // no records.
    if (db.records.empty())
        out.exitCode = 1;
    return out;
}

}  // namespace tl::trkprobe
