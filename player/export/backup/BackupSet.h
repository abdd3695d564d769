// Backup sets: a time span of recordings copied into a category folder as
// four files sharing one base name,
//
//   base.mdt                       media data file: the source's two headers
//                                  (the file header's time set to the span's
//                                  start), then the copied frames
//   base.mdx                       frame index: the same header as an index
//                                  header, then the same frame records
//   base@vehicle@driver.txt        memo: UTF-16LE, FF FE, title CR LF memo CR LF
//   base@vehicle@driver.ini        [GUI] MOSAIC: the privacy mask of the set
//
// base is "SSSSSSSSSS_YYYYMMDD_HHMMSS_001" (the source's sequence number and
// the span's start), with "~NNNNN" when sets of that name exist already.
//
// The frame records are copied as the recorder stored them (from the source's
// index file, or one rebuilt from its media data file): every channel, the
// stored time and zone, the stored event bits. Only the data offset changes.
// The span is tested on each record's card time (its stored time moved by its
// own zone, or by the PC's with DISPLAYTIME 1), so a set plays with the same
// times as its source.
//
// The span goes on through the recordings that follow in the job's list and
// ends where the list has no next one. A set is whole or absent: a failed
// read or write (a cut source, a listed recording that cannot be read, a
// full disk, a pulled card), a set that would pass the 32-bit data offset, or
// a cancel removes every file of the set that was made.
//
// Threads: RunBackup runs on the caller's thread (the dialog's worker or a
// command) and touches only the job, its own files and the callbacks, which
// it calls on the same thread; cancel is read before each record.
#pragma once

#include "common/SystemTime.h"
#include "player/core/InfoFrameIdx.h"
#include "player/core/MosaicRegions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace tl {

// The result codes of WM_USER_BACKUP_RESULT.
enum BackupCode : int {
    kBackupError = 1,
    kBackupCancelled = 2,
    kBackupDone = 3,
};

// The four files of one set.
struct BackupSetPaths {
    QString mdt;
    QString mdx;
    QString txt;
    QString ini;

    QStringList All() const { return {mdt, mdx, txt, ini}; }
};

struct BackupJob {
    QString recording;                // the .mdt the span starts in
    FrameIndexSettings indexSettings; // DISPLAYTIME and the recording list, as a copy
    SYSTEMTIME spanStart{};           // card time; milliseconds not used
    SYSTEMTIME spanEnd{};             // card time, the whole second included
    QString backupFolder;             // BACKUPFOLDER
    QString accidentType;             // the category folder's name
    QString vehicleId;
    QString driverId;
    QString memoTitle;
    QString memo;                     // line breaks as typed ("\n" or CR LF)
    MosaicRegions mosaic{};           // the viewer's MOSAIC
    // Video channels to copy (bit c = channel c); records of other kinds are
    // copied whatever their channel.
    std::uint32_t cameraMask = 0xFF;
    // The largest media data file: its data offsets are 32 bits (lower in
    // tests, which cannot write 4 GiB).
    std::uint64_t maxSetBytes = 0xFFFFFFFFull;
};

struct BackupOutcome {
    int code = kBackupError;
    QString error;                 // why it failed
    BackupSetPaths paths;          // the set written (done only)
    bool categoryCreated = false;  // the category folder was made by this run
    int records = 0;               // frame records copied
    int recordings = 0;            // recordings read
    std::uint64_t bytes = 0;       // bytes of the media data file

    bool Done() const { return code == kBackupDone; }
};

// The cameras a backup of a loaded recording copies: those its stream header
// names (the playback index keeps one channel however many there are), at
// least those the index holds; 1 to 8.
int BackupCameraCount(const CInfoFrameIdx& index);
// The camera mask of the first `cameras` cameras.
std::uint32_t BackupCameraMask(int cameras);

// Seconds of the span as the dialog shows them: end - start + 1.
std::int64_t BackupSpanSeconds(const SYSTEMTIME& start, const SYSTEMTIME& end);

// A vehicle id, driver id or accident type made safe as part of a file name:
// "/", "\", "@" and control characters become "_". Nothing else changes.
QString BackupNamePart(const QString& text);
// Whether a (made safe) accident type can name a category folder: not empty,
// not "." or "..".
bool ValidCategoryName(const QString& name);

// "%010d_%04d%02d%02d_%02d%02d%02d_001" of a sequence number and a time.
QString BackupBaseName(std::int64_t sequence, const SYSTEMTIME& time);
// The base name the next set of base in folder gets: base when no
// base.mdt exists, else base + "~%05d" of the highest number in use + 1.
QString NextBackupBaseName(const QString& folder, const QString& base);
// The four paths of a set.
BackupSetPaths MakeBackupSetPaths(const QString& folder, const QString& base, const QString& vehicleId,
                                  const QString& driverId);

// The memo file's bytes.
QByteArray BackupMemoBytes(const QString& title, const QString& memo);

// Runs one backup. progress gets the position of the progress bar (seconds
// from the span start, 1 .. span seconds) whenever it changes; categoryMade
// is called when the category folder was created (the dialog adds it to its
// list).
BackupOutcome RunBackup(const BackupJob& job, const std::atomic<bool>& cancel,
                        const std::function<void(int position)>& progress = {},
                        const std::function<void(const QString& category)>& categoryMade = {});

// ---- Reading sets (the browser) ----

// The sub-folders of a backup folder, by name.
QStringList BackupCategories(const QString& backupFolder);

struct BackupSetRow {
    QString memoPath;    // the .txt
    QString mediaPath;   // the .mdt
    QString vehicleId;   // second "@" field of the memo name
    QString driverId;    // third "@" field, without ".txt"
    SYSTEMTIME start{};  // from the name, or the index header with DISPLAYTIME 1
    QString memoTitle;   // the memo's first line
    QString memoText;    // the whole memo
};

// The sets of a category folder: every memo file whose base (the name before
// its first "@") has a media data file beside it, in name order.
std::vector<BackupSetRow> ListBackupSets(const QString& categoryFolder, bool displayTimeInPcZone);

// "MM.DD.YYYY HH:MM:SS".
QString BackupRowTimeText(const SYSTEMTIME& t);

// The four files of a set from its two listed paths.
BackupSetPaths BackupSetFiles(const QString& mediaPath, const QString& memoPath);

// "EXPORT_YYYYMMDD_HHMMSS".
QString BackupExportFolderName(const SYSTEMTIME& now);

// Copies a set's four files into target\category (category: the name of the
// folder holding the media data file), replacing files of the same names.
// False with the reason when any file could not be copied whole.
bool CopyBackupSet(const BackupSetPaths& set, const QString& targetFolder, QString* error = nullptr);
// Deletes a set's four files; false when one that exists stays.
bool DeleteBackupSet(const BackupSetPaths& set);

}  // namespace tl
