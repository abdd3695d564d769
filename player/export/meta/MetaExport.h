// The track export's work: the GPS and sensor records (kind 4) of a time
// span, from the recording on screen and the recordings that follow it in
// the recording list, written as a KML file (one placemark per chosen
// interval with a valid fix, the car track and the speed line) or as a CSV
// file (one line per record).
//
// Every recording of the span is read the same way (the index-or-scan load
// with the viewer settings the job was given), so all records carry the same
// card time. The file is written beside its name and takes it only when
// whole: a cancelled or failed export leaves no file, and a file that exists
// keeps its name (the new one gets "-1", "-2", ...). The span ends where
// the recording list has no next recording; a listed recording that cannot
// be read fails the export.
//
// Threads: RunMetaExport runs on the caller's thread (the dialog's worker or
// a command) and touches nothing but the job, its own frame index and the
// files; cancel is read before each record and before each further
// recording; progress is called on the same thread.
#pragma once

#include "player/core/InfoFrameIdx.h"
#include "player/export/meta/MetaFormat.h"

#include <QString>

#include <atomic>
#include <functional>

namespace tl {

enum class MetaFormatKind { Kml, Csv };

// The result codes of WM_USER_EXPORTMETA_RESULT.
enum MetaExportCode : int {
    kMetaKmlDone = 1,
    kMetaKmlCancelled = 2,
    kMetaKmlFailed = 3,
    kMetaCsvDone = 4,
    kMetaCsvCancelled = 5,
    kMetaCsvFailed = 6,
};

struct MetaExportJob {
    MetaFormatKind format = MetaFormatKind::Kml;
    QString recording;                 // the .mdt of the recording the span starts in
    FrameIndexSettings indexSettings;  // the viewer settings and recording list, as a copy
    SYSTEMTIME spanStart{};            // card time; its milliseconds are not used
    SYSTEMTIME spanEnd{};              // card time, the whole second included
    int intervalSeconds = 15;          // KML: a placemark only at times that are multiples of it
    int dateFormat = 0;                // DATEFORMAT
    int useMile = 0;                   // USEMILE
    QString outputPath;                // the file wanted; a free "-N" name when it exists
    MetaTexts texts;
};

struct MetaExportOutcome {
    int code = 0;        // MetaExportCode
    QString path;        // the file written (complete exports only)
    QString error;       // why it failed (failed exports)
    QString unreadRecording;  // a recording of the span that could not be read (the export failed)
    bool noData = false; // failed because the span holds nothing to write
    int records = 0;     // kind-4 records inside the span
    int written = 0;     // CSV lines or KML placemarks
    int recordings = 0;  // recordings read

    bool Done() const { return code == kMetaKmlDone || code == kMetaCsvDone; }
};

// Seconds of the span, as the dialog's seconds field shows it: end second -
// start second + 1.
std::int64_t MetaSpanSeconds(const SYSTEMTIME& start, const SYSTEMTIME& end);
// The longest span: a day after the start second.
inline constexpr std::int64_t kMetaMaxSpanSeconds = 86400;

// Runs one export. progress gets the seconds from the span start of the
// records walked (0 .. span seconds), now and then.
MetaExportOutcome RunMetaExport(const MetaExportJob& job, const std::atomic<bool>& cancel,
                                const std::function<void(int seconds)>& progress = {});

}  // namespace tl
