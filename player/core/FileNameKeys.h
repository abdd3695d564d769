// Times, sequence numbers and sort keys taken from recording file names, and
// the file searches behind them. Titles have the form
// SSSSSSSSSS_YYYYMMDD_HHMMSS_NNN.
#pragma once

#include "TimeHelpers.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>

namespace tl {

// The title (name without extension) of the last file a search for the path
// finds, in name order; the name may hold the wildcards * and ?, and is
// matched without regard to case. Empty when nothing is found.
QString FindFileTitle(const QString& pathOrPattern);
// The same, but a ".mdt" name that finds nothing is tried again as ".mdd".
QString GetRecordingFileTitle(const QString& pathOrPattern);

// The date and time written in the title of the file found for path (after
// its first "_"), milliseconds 999, day of week filled in. A file that is not
// found gives the fields of an empty title (all 0 but the milliseconds).
SYSTEMTIME GetFileTimeFromName(const QString& path);
// The same from a title the caller already has (no file search).
SYSTEMTIME FileTimeFromTitle(QStringView title);
// Whole seconds since 1970 of the date and time in the last 19 characters of
// a title (YYYYMMDD_HHMMSS_NNN, or any text that ends the same way).
std::int64_t FileTitleToSeconds(QStringView title);
// The number before the first "_" of the title of the file found for path
// (".mdd" tried after ".mdt"); 0 when there is none.
double GetFileSequenceNumber(const QString& path);
// The same from a title the caller already has (no file search).
double FileSequenceFromTitle(QStringView title);
// The number before the first "_20" of the title of the file found for path
// (no ".mdd" retry); 0 when there is none.
double GetFileSequenceKey(const QString& path);
// The 14 digits YYYYMMDDHHMMSS that follow the first "_20" of a file name
// (the folders of a path are not looked at).
QString GetFileTimeKey(QStringView nameOrPath);

// One step of the sorts: swaps entries i and i + 1 when they are out of order;
// 1 when they were swapped, else 0 (also for an i outside the list).
int SwapIfLaterByFileTime(QStringList& files, qsizetype i);
int SwapIfLaterBySequence(QStringList& files, qsizetype i);

// Sorts paths by GetFileTimeKey (code-unit order), earliest first; equal keys
// keep their order.
void SortFilesByTime(QStringList& files);
// Sorts paths by GetFileSequenceKey, smallest first; equal keys keep their
// order. Each file is looked up once.
void SortFilesBySequence(QStringList& files);

}  // namespace tl
