// Names of recordings and of the recording tree on a card:
//   media/YYYYMMDD/HH/SSSSSSSSSS_YYYYMMDD_HHMMSS_NNN.mdt (+ .mdx)
//   media/YYYYMMDD/YYYYMMDD_HH.rtt (the hour's record-time table)
// A media data file may carry the extension .mdd instead of .mdt.
#pragma once

#include "TimeHelpers.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace tl {

// The parts of a recording title SSSSSSSSSS_YYYYMMDD_HHMMSS_NNN.
struct RecordingTitle {
    std::int64_t sequence = 0;  // the 10-digit sequence number
    SYSTEMTIME start;           // date and time of day; day of week filled in
    int number = 0;             // the three-digit number at the end
};

inline constexpr int kRecordingTitleLength = 30;
inline constexpr int kTitleDateTimePos = 11;  // YYYYMMDD_HHMMSS starts here
inline constexpr int kTitleDateTimeLength = 15;

// The parts of a title of exactly that form (digits where digits belong, a
// real calendar date and time of day); nullopt for anything else.
std::optional<RecordingTitle> ParseRecordingTitle(QStringView title);
// The title of a recording, "%010lld_%04d%02d%02d_%02d%02d%02d_%03d".
QString MakeRecordingTitle(std::int64_t sequence, SYSTEMTIME start, int number);
// The "YYYYMMDD_HHMMSS" part of a title (15 characters from position 11);
// empty when the title is too short to hold it.
QStringView RecordingDateTimeText(QStringView title);
// The title of a file path: the name without folder and extension.
QString RecordingTitleOfPath(const QString& path);

// "YYYYMMDD", the folder of one day.
QString DayFolderName(int year, int month, int day);
// "HH" (00-23), the folder of one hour inside its day folder.
QString HourFolderName(int hour);
// "YYYYMMDD_HH": how readers compare an hour folder with a time.
QString HourFolderKey(QStringView dayFolder, QStringView hourFolder);
// "YYYYMMDD_HH.rtt", the hour's record-time table in the day folder.
QString RecordTimeTableName(int year, int month, int day, int hour);
// <root>/media/YYYYMMDD/HH and <root>/media/YYYYMMDD/YYYYMMDD_HH.rtt.
QString HourFolderPath(const QString& root, int year, int month, int day, int hour);
QString RecordTimeTablePath(const QString& root, int year, int month, int day, int hour);

// A day folder name of eight digits that spell a real date; nullopt otherwise.
struct DayFolderDate {
    int year = 0;
    int month = 0;
    int day = 0;
};
std::optional<DayFolderDate> ParseDayFolderName(QStringView name);
// An hour folder name of two digits 00-23; nullopt otherwise.
std::optional<int> ParseHourFolderName(QStringView name);

// A recording given by name (command line, dropped file): a name ending in
// ".mdd" becomes the ".mdt" name, which the loads then fall back from.
// Other names come back unchanged. Only the extension is touched.
QString MediaPathForGivenName(const QString& path);
// The ".mdd" path to try after the ".mdt" path failed to open; empty when the
// path does not end in ".mdt". Only the extension is touched; its letter case
// follows the given one.
QString MediaFallbackPath(const QString& path);

}  // namespace tl
