/*
 * Reads the recorder's hourly files into minute flags and spans, and answers two questions from
 * them. For a day, ReadRttDay takes the hour files through ReadRttHourFile, CountSpanMinutes and
 * MarkSharedMinutes and copies the resulting rows into the table. For a moment, LoadHourTable
 * reads just the file of that hour and returns the spans that contain it. Sizes are tested before
 * a section is copied, and a file that is too short for its layout gives no data. Times are
 * wall-clock seconds read as UTC, so the PC's time zone plays no part.
 */
#include "RecordTimeTableReader.h"

#include "common/FileIo.h"
#include "common/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>

namespace tl {

namespace {

constexpr qint64 kFileHeader = sizeof(RttFileHeader);
constexpr qint64 kDataHeader = sizeof(RttDataHeader);
constexpr qint64 kRowBytes = 60;
constexpr qint64 kSpanBytes = sizeof(RttSpan);
// The longest file worth reading: two sections of the most rows a header can
// declare, and the spans we consider.
constexpr qint64 kMaxFileBytes = 2 * (kFileHeader + kDataHeader + 255 * kRowBytes) + kRttMaxSpans * kSpanBytes;

void Log(const RttLog& log, const QString& text)
{
    if (log)
        log(text);
}

// Calendar fields of a span time (seconds read as UTC); empty when out of range.
std::optional<struct tm> Fields(std::uint64_t seconds)
{
    if (seconds > std::uint64_t(253402300799))  // after the year 9999
        return std::nullopt;
    const time_t t = time_t(seconds);
    struct tm out {};
    if (!gmtime_r(&t, &out))
        return std::nullopt;
    return out;
}

QString DayFolder(const QString& root, int year, int month, int day)
{
    const QString media = FindFileNoCase(root, QStringLiteral("media"));
    if (media.isEmpty())
        return {};
    return FindFileNoCase(media, FormatC("%04d%02d%02d", year, month, day));
}

// Bytes of the file, at most kMaxFileBytes of them.
std::optional<QByteArray> ReadCapped(const QString& path)
{
    QFile file;
    if (!OpenRegularFile(file, path))
        return std::nullopt;
    return file.read(kMaxFileBytes);
}

void ReadSpans(const QByteArray& bytes, qint64 offset, qint64 count, std::vector<RttSpan>& spans)
{
    // An incomplete last span is dropped: 60 bytes left hold two spans of 24. The count is held to
    // the bytes present, and a negative one reads nothing.
    const qint64 available = offset <= bytes.size() ? (bytes.size() - offset) / kSpanBytes : 0;
    count = std::min({count, available, qint64(kRttMaxSpans)});
    for (qint64 i = 0; i < count; ++i) {
        RttSpan span;
        std::memcpy(&span, bytes.constData() + offset + i * kSpanBytes, sizeof span);
        spans.push_back(span);
    }
}

}  // namespace

// A path comes back even when the file does not exist: parts not found on disk get the standard
// spelling, and the reader then returns no data.
QString RttHourFilePath(const QString& root, int year, int month, int day, int hour)
{
    const QString name = FormatC("%04d%02d%02d_%02d.rtt", year, month, day, hour);
    const QString folder = DayFolder(root, year, month, day);
    if (folder.isEmpty())
        return QDir(root).filePath(QStringLiteral("media/") + FormatC("%04d%02d%02d/", year, month, day) + name);
    const QString found = FindFileNoCase(folder, name);
    return found.isEmpty() ? QDir(folder).filePath(name) : found;
}

std::optional<RttHourData> ReadRttHourFile(const QString& path, const RttLog& log)
{
    const auto read = ReadCapped(path);
    if (!read || read->isEmpty() || read->size() < kFileHeader)
        return std::nullopt;
    const QByteArray& bytes = *read;
    const QString native = QDir::toNativeSeparators(path);
    RttHourData data;
    RttFileHeader fileHeader;
    std::memcpy(&fileHeader, bytes.constData(), sizeof fileHeader);
    qint64 pos = kFileHeader;
    auto readRows = [&](int rowCount, auto& rows) {
        for (int r = 0; r < rowCount; ++r) {
            // Rows past the eighth are stepped over, not stored, so that pos still ends where the
            // spans begin: ten rows store 480 bytes but move pos by 600. The caller must have
            // checked that the bytes are there.
            if (r < kRttMaxCameraRows)
                std::memcpy(rows[std::size_t(r)].data(), bytes.constData() + pos, kRowBytes);
            pos += kRowBytes;
        }
    };
    if (fileHeader.magic == kRttFileMagic) {
        if (bytes.size() < pos + kDataHeader)
            return std::nullopt;
        RttDataHeader dataHeader;
        std::memcpy(&dataHeader, bytes.constData() + pos, sizeof dataHeader);
        pos += kDataHeader;
        if (dataHeader.magic != kRttDataMagic) {
            Log(log, QStringLiteral("RTT - Invalid RTT Data Header %1").arg(native));
            return std::nullopt;
        }
        // This can be as high as 255 while rows holds eight, so code that walks rows by it must
        // limit it.
        data.rowCount = dataHeader.cameraRows;
        if (bytes.size() < pos + data.rowCount * kRowBytes)
            return std::nullopt;
        readRows(data.rowCount, data.rows);
        ReadSpans(bytes, pos, (bytes.size() - pos) / kSpanBytes, data.spans);
        return data;
    }

    // Two sections: a first one of eight rows, then a complete second one.
    Log(log, QStringLiteral("RTT - Invalid RTT File Header %1").arg(native));
    data.twoSections = true;
    // The first section's data header is skipped unread and its row count taken as eight. With the
    // second section's headers the file needs at least 48 + 480 + 48 = 576 bytes.
    pos += kDataHeader;
    if (bytes.size() < pos + kRttMaxCameraRows * kRowBytes + kFileHeader + kDataHeader)
        return std::nullopt;
    std::array<std::array<std::uint8_t, 60>, kRttMaxCameraRows> first{};
    readRows(kRttMaxCameraRows, first);
    RttFileHeader secondFile;
    RttDataHeader secondData;
    std::memcpy(&secondFile, bytes.constData() + pos, sizeof secondFile);
    std::memcpy(&secondData, bytes.constData() + pos + kFileHeader, sizeof secondData);
    pos += kFileHeader + kDataHeader;
    if (secondFile.magic != kRttFileMagic || secondData.magic != kRttDataMagic)
        return std::nullopt;
    data.rowCount = secondData.cameraRows;
    if (bytes.size() < pos + data.rowCount * kRowBytes)
        return std::nullopt;
    readRows(data.rowCount, data.rows);
    // A minute flagged in either section stays flagged, with the kinds of both.
    for (int r = 0; r < kRttMaxCameraRows; ++r)
        for (int m = 0; m < 60; ++m)
            data.rows[std::size_t(r)][std::size_t(m)] |= first[std::size_t(r)][std::size_t(m)];
    // The recorder's count assumes eight rows; never more than the file holds.
    const qint64 declared = (bytes.size() - 2 * data.rowCount * kRowBytes - 96) / kSpanBytes;
    // With four rows and two spans the file has 96 + 480 + 240 + 48 = 864 bytes and declared is
    // (864 - 480 - 96) / 24 = 12, which ReadSpans cuts to the two present. With ten rows and two
    // spans declared is -3, hence the max.
    ReadSpans(bytes, pos, std::max<qint64>(declared, 0), data.spans);
    return data;
}

// Gives, for each minute of the hour, the number of spans counted in it. The moving first minute
// keeps a hand-over from looking like an overlap: if one span ends at 10:15:20 and the next starts
// at 10:15:40, the next counts from minute 16. Had the first ended at 10:15:50, minute 15 would
// count twice.
std::array<int, 60> CountSpanMinutes(const RttHourData& data, const RttLog& log)
{
    // Every time is turned into its minute and second once. A span's first
    // minute moves on past each other span (in file order) whose end falls
    // in the first minute as it stands then, not after the span's start
    // second. Instead of walking all other spans for every span, the spans
    // are listed by end minute, for each start second in use only those
    // ending no later in their minute; each step of the walk is then one
    // search for the next such span after the last one.
    std::array<int, 60> counter{};
    const std::vector<RttSpan>& spans = data.spans;
    const std::size_t n = spans.size();
    constexpr std::uint64_t kLastSecond = 253402300799;  // the end of the year 9999
    const auto minuteOf = [](std::uint64_t t) { return int((t / 60) % 60); };
    const auto secondOf = [](std::uint64_t t) { return int(t % 60); };

    // An end after the year 9999 keeps -1, and such a span enters no list.
    std::vector<std::int8_t> endMinute(n, -1), endSecond(n, -1);
    for (std::size_t j = 0; j < n; ++j) {
        if (spans[j].end <= kLastSecond) {
            endMinute[j] = std::int8_t(minuteOf(spans[j].end));
            endSecond[j] = std::int8_t(secondOf(spans[j].end));
        }
    }
    // byEnd[s][m]: the spans (in file order) that end in minute m at a second <= s.
    using MinuteLists = std::array<std::vector<std::uint32_t>, 60>;
    std::array<std::unique_ptr<MinuteLists>, 60> byEnd;
    const auto listsFor = [&](int second) -> const MinuteLists& {
        std::unique_ptr<MinuteLists>& lists = byEnd[std::size_t(second)];
        if (!lists) {
            lists = std::make_unique<MinuteLists>();
            // Rising j keeps each list sorted, which lower_bound relies on. Spans too short to be
            // counted themselves are listed too and can still move another span's first minute.
            for (std::size_t j = 0; j < n; ++j)
                if (endMinute[j] >= 0 && endSecond[j] <= second)
                    (*lists)[std::size_t(endMinute[j])].push_back(std::uint32_t(j));
        }
        return *lists;
    };

    for (std::size_t i = 0; i < n; ++i) {
        const RttSpan& span = spans[i];
        if (span.start == span.end) {
            if (!data.twoSections) {
                const auto s = Fields(span.start);
                Log(log, FormatC("[RTT]START and END Time is Same :%.2d.,%.2d.%.2d %.2d:%.2d:%.2d ",
                                 s ? s->tm_year + 1900 : 0, s ? s->tm_mon + 1 : 0, s ? s->tm_mday : 0,
                                 s ? s->tm_hour : 0, s ? s->tm_min : 0, s ? s->tm_sec : 0));
            }
            continue;
        }
        // As a signed number, an end just before the start is negative, so this drops reversed
        // spans along with those under a minute.
        if (std::int64_t(span.end - span.start) < 60)
            continue;
        if (span.start > kLastSecond || span.end > kLastSecond)
            continue;
        const MinuteLists& lists = listsFor(secondOf(span.start));
        int firstMinute = minuteOf(span.start);
        std::uint32_t from = 0;
        while (firstMinute < 60) {
            const std::vector<std::uint32_t>& list = lists[std::size_t(firstMinute)];
            auto next = std::lower_bound(list.begin(), list.end(), from);
            // A span can end in its own first minute, as 10:15:40 to 11:15:20 does, and must not
            // push itself on.
            if (next != list.end() && *next == i)
                ++next;
            if (next == list.end())
                break;
            ++firstMinute;
            // The walk never goes back in file order: after span 2 has moved the minute from 15 to
            // 16, only spans 3 and up can move it to 17.
            from = *next + 1;
        }
        const int lastMinute = minuteOf(span.end);
        for (int m = firstMinute; m <= lastMinute && m < 60; ++m)
            ++counter[std::size_t(m)];
    }
    return counter;
}

// Spans carry no camera number, so the counts are for all cameras together. A camera's minute is
// marked when its own flag is set and at least two spans count in that minute; a minute without a
// flag stays 0.
std::array<std::array<std::uint8_t, 60>, kRttMaxCameraRows> MarkSharedMinutes(const RttHourData& data,
                                                                               const std::array<int, 60>& counts)
{
    auto rows = data.rows;
    for (auto& row : rows)
        for (int m = 0; m < 60; ++m)
            if (counts[std::size_t(m)] > 1 && row[std::size_t(m)] != 0)
                row[std::size_t(m)] = kRecShared;
    return rows;
}

void ReadRttDay(const QString& root, int year, int month, int day, RttDayTable& table, const RttLog& log)
{
    // Cleared first, so that a missing folder or an hour without a readable file leaves zeros.
    std::memset(&table, 0, sizeof table);
    const QString folder = DayFolder(root, year, month, day);
    if (folder.isEmpty())
        return;
    const QString prefix = FormatC("%04d%02d%02d_", year, month, day);
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        const QString name = file.fileName();
        if (!name.startsWith(prefix, Qt::CaseInsensitive) || !name.endsWith(QLatin1String(".rtt"), Qt::CaseInsensitive))
            continue;
        // The date's eight digits and the underscore take positions 0 to 8, so the hour starts at
        // 9.
        const QString hourText = file.completeBaseName().mid(9, 2);
        bool numeric = false;
        const int hour = hourText.toInt(&numeric);
        if (!numeric || hour < 0 || hour > 23)
            continue;
        const auto data = ReadRttHourFile(file.absoluteFilePath(), log);
        if (!data)
            continue;
        const auto rows = MarkSharedMinutes(*data, CountSpanMinutes(*data, log));
        for (int r = 0; r < std::min(data->rowCount, kRttMaxCameraRows); ++r)
            for (int m = 0; m < 60; ++m)
                table.flags[r][hour][m] = rows[std::size_t(r)][std::size_t(m)];
    }
}

int LoadHourTable(const QString& root, std::int64_t timeMs, RttSpan* out, int capacity)
{
    if (!out || capacity <= 0)
        return 0;
    // Rounds down for negative times too: -1 ms gives -1, where plain division would give 0 and
    // pass for the first second of 1970.
    const std::int64_t t = timeMs >= 0 ? timeMs / 1000 : -((-timeMs + 999) / 1000);
    const auto when = t >= 0 ? Fields(std::uint64_t(t)) : std::nullopt;
    if (!when)
        return 0;
    // The same reader as the calendar: magics checked, both layouts.
    const auto data = ReadRttHourFile(RttHourFilePath(root, when->tm_year + 1900, when->tm_mon + 1, when->tm_mday, when->tm_hour));
    if (!data)
        return 0;
    const std::vector<RttSpan>& spans = data->spans;
    int copied = 0;
    for (const RttSpan& span : spans) {
        // Both ends are included, so at a second where one span ends and the next begins, both
        // match. Matches keep the file's order, and those beyond capacity are left out.
        if (span.start <= std::uint64_t(t) && span.end >= std::uint64_t(t)) {
            out[copied++] = span;
            if (copied == capacity)
                break;
        }
    }
    return copied;
}

}  // namespace tl
