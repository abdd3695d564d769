/*
 * Turns the driving logs of a folder into a time-ordered list and answers questions about it.
 * ScanDrivingFolder makes one entry a file through DriveLogEntryOf, which works from the name
 * alone, then orders them with SortDriveLogs. The functions after it only read the entries and
 * keep no state. DriveListFirstMonth and CheckDriveLoad rely on the sorted order, while the
 * functions for a month or a day compare each entry's start and work in any order.
 */
#include "DriveList.h"

#include "common/Text.h"
#include "player/core/FileNameKeys.h"
#include "player/core/TimeHelpers.h"

#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

namespace tl {

DriveLogEntry DriveLogEntryOf(const QString& path)
{
    // The title: the name without its folder and its extension.
    QStringView name(path);
    // The folder is cut off before the dot is looked for, so a dot in a folder name cannot shorten
    // the title: "/a.b/0000000012_20240305_140709.drv" gives "0000000012_20240305_140709".
    const qsizetype slash = name.lastIndexOf(u'/');
    if (slash >= 0)
        name = name.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    const QStringView title = dot >= 0 ? name.left(dot) : name;

    DriveLogEntry e;
    e.path = path;
    e.sequence = FileSequenceFromTitle(title);
    e.start = FileTimeFromTitle(title);
    e.startSeconds = SystemTimeToTime(e.start);
    // Four digits of year: a log of 1999 stays in 1999.
    e.timeKey = ((((std::int64_t(e.start.wYear) * 100 + e.start.wMonth) * 100 + e.start.wDay) * 100 + e.start.wHour) *
                 100) +
                e.start.wMinute;
    return e;
}

void SortDriveLogs(std::vector<DriveLogEntry>& entries)
{
    // The key holds no seconds: 14:07:09 and 14:07:50 on 5 March 2024 both give 202403051407, so
    // only a stable sort keeps such logs in their folder order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const DriveLogEntry& a, const DriveLogEntry& b) { return a.timeKey < b.timeKey; });
}

std::vector<DriveLogEntry> ScanDrivingFolder(const QString& root)
{
    std::vector<DriveLogEntry> entries;
    if (root.isEmpty())
        return entries;
    const QString folder = FindFileNoCase(root, QStringLiteral("driving"));
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return entries;
    // Only the card's own files: no link, which could lead off the card.
    if (QFileInfo(folder).isSymLink())
        return entries;
    // Name filters match without regard to case.
    QDirIterator it(folder, {QStringLiteral("*.drv")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    while (it.hasNext())
        entries.push_back(DriveLogEntryOf(it.next()));
    SortDriveLogs(entries);
    return entries;
}

QString DriveLogNumberText(const DriveLogEntry& entry)
{
    return FormatC("%.0f", entry.sequence);
}

QString DriveLogDateText(const DriveLogEntry& entry)
{
    const SYSTEMTIME& t = entry.start;
    return FormatC("%d.%02d.%02d %02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute);
}

std::optional<YearMonth> DriveListFirstMonth(std::span<const DriveLogEntry> entries)
{
    if (entries.empty())
        return std::nullopt;
    return YearMonth{entries.front().start.wYear, entries.front().start.wMonth};
}

std::array<std::uint8_t, 31> DriveLogDayMarks(std::span<const DriveLogEntry> entries, int year, int month)
{
    std::array<std::uint8_t, 31> marks{};
    for (const DriveLogEntry& e : entries) {
        // The day comes from a file name. The range check keeps day - 1 inside the 31 bytes, as a
        // day of 0 would index before them.
        const int day = e.start.wDay;
        if (e.start.wYear == year && e.start.wMonth == month && day >= 1 && day <= 31)
            marks[std::size_t(day - 1)] = 0xFF;
    }
    return marks;
}

std::vector<bool> DriveLogsOfDay(std::span<const DriveLogEntry> entries, int year, int month, int day)
{
    std::vector<bool> of(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const SYSTEMTIME& t = entries[i].start;
        of[i] = t.wYear == year && t.wMonth == month && t.wDay == day;
    }
    return of;
}

DriveLoadCheck CheckDriveLoad(std::span<const DriveLogEntry> entries, const std::vector<bool>& checked)
{
    if (entries.empty())
        return DriveLoadCheck::NoRows;
    // An optional, since a start of 0 is a valid time and could not also mean that nothing is
    // checked yet.
    std::optional<std::int64_t> first;
    std::int64_t last = 0;
    for (std::size_t i = 0; i < entries.size() && i < checked.size(); ++i) {
        if (!checked[i])
            continue;
        // The start as the name gives it, wherever the time stands in the name.
        if (!first)
            first = entries[i].startSeconds;
        last = entries[i].startSeconds;
    }
    if (!first)
        return DriveLoadCheck::NothingChecked;
    // Starts exactly 86400 seconds apart still pass, 86401 do not. Leaving out the checked entries
    // in between rests on the list being sorted.
    return last - *first > kDriveLoadMaxSpan ? DriveLoadCheck::SpanTooLong : DriveLoadCheck::Ok;
}

}  // namespace tl
