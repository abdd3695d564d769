// trkprobe's subcommands: each turns what the project's readers see in a
// recording file into a JSON report. New subcommands get their own source
// file and an entry in the command table (TrkprobeMain.cpp).
#pragma once

#include "player/core/InfoFrameIdx.h"
#include "player/core/MediaWalker.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>

namespace tl {
class CEDADatabase;
struct EDAResult;
struct EDRSettings;
struct PrintDocument;
struct StillExportSource;
struct ViewerSettingsValues;
}  // namespace tl

namespace tl::trkprobe {

struct CommandResult {
    int exitCode = 0;  // 0 ok, 1 the file could not be read as asked, 2 usage
    QJsonObject report;
};

// walk FILE.mdt: segments and records of a media data file.
CommandResult RunWalk(const QStringList& args);
// The report of a finished walk (counts by kind and channel, first and last time).
QJsonObject WalkReport(const QString& path, const WalkResult& walk);

// index FILE.mdt [--path index|scan|mediascan|compact|open] [--records]: a recording
// loaded through one of the frame index's load paths.
CommandResult RunIndex(const QStringList& args);
// rtt FILE.rtt: minute table and spans of an hour's record-time table.
CommandResult RunRtt(const QStringList& args);

// frame FILE.mdt --index N --out PICTURE.png: channel 0's video frame N
// (0-based, in index order) decoded from the key frame before it.
CommandResult RunFrame(const QStringList& args);
// Channel 0's video frame `wanted` of a recording, decoded from the key frame
// before it; false with "error" in the report when it cannot be had. The
// report gets the frame's record, number, time and size; `frame` the picture,
// its record information and time, and the recording's vehicle and driver
// ids, as the main frame hands them to the still export.
bool DecodeChannel0Frame(const QString& file, int wanted, StillExportSource& frame, QJsonObject& report);

// report FILE.mdt --index N --pdf OUT.pdf [--title TEXT] [--comment TEXT]: the
// event report of channel 0's frame N printed to a PDF file as the player
// prints it.
CommandResult RunReport(const QStringList& args);

// export FILE.mdt --mp4 OUT.mp4 [--channel N] [--audio-channel N]: one recording
// through the MP4 writer; with --from or --seconds, the video export of a
// span of channel 0 through the recordings after FILE, as the dialog runs it.
CommandResult RunExport(const QStringList& args);

// drv [--speed-display 0|1] FILE.drv...: driving logs loaded in order and
// analysed with the default settings; the result's figures.
CommandResult RunDrv(const QStringList& args);
// judgment FILE [--write]: a judgment file imported over the default
// analysis settings (or refused), or the defaults exported into it.
CommandResult RunJudgment(const QStringList& args);
// The driving logs loaded in the order given into db and analysed with
// settings (which db keeps using); 1 when one could not be read or none
// holds a record, else 0. Failures are told on stderr under the command's name.
int LoadDrvFiles(const QStringList& files, const ViewerSettingsValues& settings, CEDADatabase& db,
                 const char* command);
// The letters of a result's safety, economy and total scores.
QJsonObject ScoreLetters(const EDAResult& result, const EDRSettings& settings);
// The document printed to a PDF file at out (written whole or not at all);
// false with "error" in the report when it could not be.
bool PrintToPdfFile(const PrintDocument& document, const QString& out, QJsonObject& report);
// dayreport [--speed-display 0|1] FILE.drv... --pdf OUT.pdf: the daily
// report of those logs printed to a PDF file as the player prints it.
CommandResult RunDayReport(const QStringList& args);
// drivelist CARD [--day YYYY-MM-DD]: the drive list of a card; with a day,
// its logs checked, LOAD's check and the loaded day's figures.
CommandResult RunDriveList(const QStringList& args);

// list FOLDER | FILE.mdt...: the recording list's rows as JSON lines (no
// report object); exit code 1 when there is no recording.
CommandResult RunList(const QStringList& args);
// The lines RunList prints; exitCode as RunList returns it.
std::string ListOutput(const QStringList& args, int* exitCode);

// A time given as "YYYY-MM-DD HH:MM:SS" (fields in range); none otherwise.
std::optional<SYSTEMTIME> ParseTimeArgument(const QString& text);

// A JSON string of text (quotes and escapes) appended to out.
void AppendJsonString(std::string& out, QStringView text);

// events CARD-OR-FILE... [--from T] [--to T] [--driving M] [--recording M]
// [--alarm M] [--signal M]: the event search's rows as JSON lines.
CommandResult RunEvents(const QStringList& args);
// The lines RunEvents prints; exitCode as RunEvents returns it, error the
// message of a failed call.
std::string EventsOutput(const QStringList& args, int* exitCode, QString* error = nullptr);

// meta FILE.mdt [--from TIME] [--seconds N] [--interval S] [--kml OUT] [--csv OUT]:
// the track export (KML and CSV) of a span through the recordings after FILE.
CommandResult RunMeta(const QStringList& args);

// The span commands (meta, export) share these.
// "YYYY-MM-DD HH:MM:SS" as printed (and read by ParseTimeArgument).
QString SpanTimeText(const SYSTEMTIME& t);
// The recording list a command-line export follows: FILE's tree; for a
// recording in a card's normal or event tree, both of them (a span is not to
// lose the event recordings inside it); for a backup set, the sets of its own
// folder.
QStringList RecordingList(const QString& file);
// backup FILE.mdt --out FOLDER [--from TIME] [--seconds N] [--title TEXT]: a
// backup set of a span through the recordings after FILE; the set's paths.
CommandResult RunBackup(const QStringList& args);

// The frame index's shell in a probe: a recording password is reported,
// never asked for; log lines are kept for the report.
class ProbeShell : public FrameIndexShell {
public:
    bool AskRecordingPassword(std::uint32_t) override { return true; }
    void WriteLog(const QString& text) override { logs.append(text); }
    QJsonArray logs;
};

using CommandFn = CommandResult (*)(const QStringList& args);

// The commands that need FFmpeg; the program gets them from its media module.
struct MediaCommands {
    CommandFn frame = nullptr;
    CommandFn exportRecording = nullptr;
    CommandFn report = nullptr;
    CommandFn dayReport = nullptr;
};

// Runs the subcommand named by args[0]; prints usage on a bad call. frame,
// export and report run only with media given (the media module does so).
int RunTrkprobe(const QStringList& args, const MediaCommands* media = nullptr);

// Whether the command named is one of the media module's.
bool IsMediaCommand(const char* name);
// Loads trkprobe-media.so from the program's folder and runs the whole call
// (argv[1] the command) there; 1 with a message if it cannot be loaded.
int RunMediaModule(int argc, char** argv);

}  // namespace tl::trkprobe
