/*
 * Picks a subcommand by its first argument from a fixed table, runs it and turns its result into
 * output and an exit code. The commands' JSON reports go to standard output, while usage and
 * dispatch errors go to standard error, so a script can read the former undisturbed. Table entries
 * without a function are filled from the MediaCommands the caller passes, which lets the same
 * dispatcher serve a program with or without the media functions. Commands signal a bad call by
 * returning 2, and the usage text is then printed here in one place.
 */
#include "tools/trkprobe/Probe.h"

#include <QJsonDocument>

#include <cstdio>

namespace tl::trkprobe {
namespace {

// One row of the command table. A usage text may span several lines, and its later lines carry
// their own indentation, because PrintUsage indents only the first.
struct Command {
    const char* name;
    const char* usage;
    CommandFn run;  // nullptr: one of the media commands
};

// The usage text lists the commands in this order. Names are compared in turn and the first match
// wins, so each must be unique. A new entry with a null function also needs its own branch in
// RunTrkprobe, or it would run the report command.
constexpr Command kCommands[] = {
    {"walk", "walk FILE.mdt     segments and records of a media data file", &RunWalk},
    {"index", "index FILE.mdt [--path index|scan|mediascan|compact|open] [--records]\n"
              "                    a recording through a frame index load path; --records prints\n"
              "                    one JSON line per record before the summary", &RunIndex},
    {"rtt", "rtt FILE.rtt       minute table and spans of an hour's record-time table", &RunRtt},
    {"frame", "frame FILE.mdt --index N --out PICTURE.png [--still FOLDER]\n"
              "                    channel 0's video frame N (0-based) decoded and written as PNG;\n"
              "                    --still also saves it as the still export does", nullptr},
    {"export", "export FILE.mdt --mp4 OUT.mp4 [--channel N] [--audio-channel N]\n"
               "                    one channel stamped and encoded as the video export writes it\n"
               "                    (H.264 Baseline, AAC of AUDIOCH or --audio-channel, -1 none)\n"
               "       export FILE.mdt --mp4 OUT.mp4 [--from \"YYYY-MM-DD HH:MM:SS\"] [--seconds N]\n"
               "                    [--no-audio] [--audio-channel N]\n"
               "                    the video export of a span of camera 1 from FILE on, through the\n"
               "                    recordings after it (default: 30 s from FILE's first frame, sound\n"
               "                    of channel 0 when there is some)", nullptr},
    {"report", "report FILE.mdt --index N --pdf OUT.pdf [--title TEXT] [--comment TEXT]\n"
               "                    the event report of channel 0's frame N printed to a PDF file (one A4\n"
               "                    page: title, comment, the picture with the viewer's privacy mask)", nullptr},
    {"dayreport", "dayreport [--speed-display 0|1] FILE.drv... --pdf OUT.pdf\n"
                  "                    the daily report of driving logs loaded in the order given and analysed\n"
                  "                    with the default settings, printed to a PDF file (one A4 page)", nullptr},
    {"list", "list FOLDER | FILE.mdt... [--date-format N] [--display-time N]\n"
             "                    the recording list's rows (tab, name, row text, sort key) of a card\n"
             "                    or card copy, or of single recordings, one JSON line a row", &RunList},
    {"drv", "drv [--speed-display 0|1] FILE.drv...\n"
            "                    driving logs loaded in the order given and analysed with the default\n"
            "                    settings (GPS speed unless --speed-display 0): counts, speeds, scores", &RunDrv},
    {"drivelist", "drivelist CARD [--day YYYY-MM-DD]\n"
                  "                    the driving analysis's drive list of a card (rows oldest first, the\n"
                  "                    calendar's month and marked days); with --day that day's logs are\n"
                  "                    checked and loaded as LOAD does: the check and the figures", &RunDriveList},
    {"judgment", "judgment FILE [--write]\n"
                 "                    a judgment file read as the judgement settings' IMPORT reads it over\n"
                 "                    the default settings: its 152 values, or the first test that refuses\n"
                 "                    it; --write writes the default judgement configuration into FILE", &RunJudgment},
    {"events", "events CARD | FILE.mdt... [--from \"YYYY-MM-DD HH:MM:SS\"] [--to \"YYYY-MM-DD HH:MM:SS\"]\n"
               "                    [--driving MASK] [--recording MASK] [--alarm MASK] [--signal MASK]\n"
               "                    the event search's rows (rises of the chosen bits), one JSON line a\n"
               "                    row; every criterion and the whole range unless told", &RunEvents},
    {"meta", "meta FILE.mdt [--from \"YYYY-MM-DD HH:MM:SS\"] [--seconds N] [--interval S]\n"
             "                    [--kml OUT.kml] [--csv OUT.csv]\n"
             "                    the GPS and sensor records of a span from FILE on, through the\n"
             "                    recordings after it, as the track export writes them", &RunMeta},
    {"backup", "backup FILE.mdt --out FOLDER [--from \"YYYY-MM-DD HH:MM:SS\"] [--seconds N] [--title TEXT]\n"
               "                    a backup set of a span from FILE on, through the recordings after it,\n"
               "                    into FOLDER/backup; prints the set's paths", &RunBackup},
};

void PrintUsage()
{
    std::fprintf(stderr, "usage: trkprobe COMMAND ARGS\n");
    for (const Command& c : kCommands)
        std::fprintf(stderr, "  %s\n", c.usage);
}

}  // namespace

// args starts with the command's name, without the program's. The name must match exactly, case
// included. The result is the command's own exit code, 2 for a missing or unknown name, or 1 when
// a media command has no function to run.
int RunTrkprobe(const QStringList& args, const MediaCommands* media)
{
    if (args.isEmpty()) {
        PrintUsage();
        return 2;
    }
    for (const Command& c : kCommands) {
        if (args[0] == QLatin1String(c.name)) {
            CommandFn run = c.run;
            // media is looked at only for entries without a function, so passing it changes
            // nothing for the others. The last branch takes whatever name is left, which with the
            // present table can only be "report".
            if (!run && media)
                run = args[0] == QLatin1String("frame")       ? media->frame
                      : args[0] == QLatin1String("export")    ? media->exportRecording
                      : args[0] == QLatin1String("dayreport") ? media->dayReport
                                                              : media->report;
            // Reached when no media was given, or when the member chosen from it is null. This
            // returns 1 and not 2, since the call itself may be well formed and the usage text
            // would not help.
            if (!run) {
                std::fprintf(stderr, "trkprobe %s: needs the media module\n", c.name);
                return 1;
            }
            // The command sees only what follows its name: for "rtt A.rtt" it gets the single
            // argument "A.rtt", which is the count RunRtt insists on.
            const CommandResult r = run(args.mid(1));
            // An empty report prints nothing, which suits commands that fail on their arguments
            // before filling one in, and RunList, which has no report object.
            if (!r.report.isEmpty())
                std::printf("%s", QJsonDocument(r.report).toJson(QJsonDocument::Indented).constData());
            // A report and the usage text can both appear: meta with a malformed --from returns 2
            // with "file" and "error" set, so the JSON is printed first and the usage follows on
            // standard error.
            if (r.exitCode == 2)
                PrintUsage();
            return r.exitCode;
        }
    }
    PrintUsage();
    return 2;
}

}  // namespace tl::trkprobe
