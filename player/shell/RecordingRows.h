// The recording list's logic without a window: finding the recordings of a
// card or folder, sorting a tab's paths by the times in their names and
// making the row texts. The list window and `trkprobe list` both use it.
#pragma once

#include "player/core/TimeHelpers.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace tl {

// The tabs of the recording list window; 0 is "none".
enum RecordingTab : int { kTabNone = 0, kTabNormal = 1, kTabEvent = 2, kTabFileList = 3 };

// Every recording (a regular file whose name ends in ".mdt", any case) exactly
// two folder levels below folder, in the order the file system gives them;
// the paths keep their case. Nothing when folder is not a folder. Links are
// followed only when they lead to a place within folder. A recording whose
// path is not valid UTF-8 cannot be opened through Qt: it is left out, and
// its name (with the bad bytes replaced) goes to leftOut and the log.
QStringList ListRecordingFiles(const QString& folder, QStringList* leftOut = nullptr);
int CountRecordingFiles(const QString& folder);

// The normal and event recordings of a card root or of a folder holding a
// copy of a card (its media/normal and media/event folders; the folder names
// are found in any case). Links are followed only within the card.
struct CardRecordings {
    QStringList normal;
    QStringList event;
    QStringList leftOut;  // recordings whose names cannot be opened (see ListRecordingFiles)
};
CardRecordings BuildRecordingLists(const QString& root);

// The recording's start time as its first 36 bytes hold it: the recorder's
// seconds plus its zone, with the milliseconds field set to the 16-bit value
// at offset 20. All fields 0 when the file cannot be read.
SYSTEMTIME ReadIndexEndTime(const QString& path);

// A name time the list accepts: day 1-31, month 1-12, year 1501-2100, hour,
// minute and second in range, milliseconds below 1000.
bool IsValidNameTime(const SYSTEMTIME& t);

// The row text by DATEFORMAT: 1 month first, 2 day first, else year first,
// e.g. " 12,  19.09.2017 08:55:06".
QString RecordingRowText(double number, const SYSTEMTIME& t, int dateFormat);

// What decides a row's text.
struct RowOptions {
    int dateFormat = 0;   // DATEFORMAT
    int displayTime = 0;  // DISPLAYTIME: 1 takes the time from the file header
};

struct RecordingRow {
    QString path;
    QString sortKey;        // the 14 digits of the name time the tab is sorted by
    double number = 0;      // the sequence number shown
    SYSTEMTIME time;        // the time shown
    bool headerTime = false;  // the name time was not valid: number and time from the file header
    QString text;
};

// Sorts paths in place by the times in their names (stable, so equal times
// keep their order) and returns one row per path in that order; row i shows
// path i.
std::vector<RecordingRow> MakeRecordingRows(QStringList& paths, const RowOptions& options);

}  // namespace tl
