#include "RecordingRows.h"

#include "common/FileIo.h"
#include "common/Text.h"
#include "player/core/FileNameKeys.h"
#include "player/core/Log.h"
#include "player/core/RecordingLookup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>

namespace tl {

namespace {

bool isDotName(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

bool hasRecordingExtension(const char* name)
{
    const std::size_t n = std::strlen(name);
    return n > 4 && strncasecmp(name + n - 4, ".mdt", 4) == 0;
}

// The real path of a path, empty when it does not resolve.
std::string realPath(const std::string& path)
{
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return {};
    std::string out(real);
    std::free(real);
    return out;
}

// Whether real (a resolved path) is the folder within or below it.
bool isWithin(const std::string& real, const std::string& within)
{
    if (within == "/")
        return true;
    return real.size() >= within.size() && real.compare(0, within.size(), within) == 0 &&
           (real.size() == within.size() || real[within.size()] == '/');
}

// Whether an entry is a folder (or, with wantFolder false, a regular file),
// following links as the card's file search does, but only links that stay
// within `within` (the card's real path): a link to "/" would list files
// from anywhere. path holds the entry's full path. Named pipes, sockets and
// devices are neither: a reader would wait on them for ever.
bool entryIs(const std::string& path, const dirent* e, bool wantFolder, const std::string& within)
{
    if (e->d_type == DT_DIR)
        return wantFolder;
    if (e->d_type == DT_REG)
        return !wantFolder;
    if (e->d_type != DT_LNK && e->d_type != DT_UNKNOWN)
        return false;
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0)
        return false;
    if (S_ISLNK(st.st_mode) && (!isWithin(realPath(path), within) || ::stat(path.c_str(), &st) != 0))
        return false;
    return wantFolder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
}

// Calls visit(path) for every entry of the folder in path that is a folder
// (wantFolder) or a file, in the order readdir gives them. path is extended
// with "/name" during each call and restored afterwards.
template <typename Visit>
void forEachEntry(std::string& path, bool wantFolder, const std::string& within, Visit visit)
{
    DIR* dir = ::opendir(path.c_str());
    if (!dir)
        return;
    const std::size_t base = path.size();
    while (const dirent* e = ::readdir(dir)) {
        if (isDotName(e->d_name))
            continue;
        path.resize(base);
        path += '/';
        path += e->d_name;
        if (entryIs(path, e, wantFolder, within))
            visit(path, e->d_name);
    }
    path.resize(base);
    ::closedir(dir);
}

// Calls take(path) (the path as text: a QLatin1StringView or a QString) for
// every recording two folder levels below folder whose
// name the rest of the program can open, and skip(path) for those it cannot:
// Qt's file names are text, and a name that is not valid UTF-8 loses its
// bytes on the way (the file would be listed but never open). Nothing is
// visited outside `within` (folder when empty).
template <typename Take, typename Skip>
void walkTwoLevels(const QString& folder, const QString& within, Take take, Skip skip)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    std::string path = QFile::encodeName(QDir::cleanPath(folder)).toStdString();
    const std::string card = realPath(within.isEmpty() ? path : QFile::encodeName(within).toStdString());
    if (card.empty() || !isWithin(realPath(path), card))
        return;
    path.reserve(path.size() + 512);
    forEachEntry(path, true, card, [&](std::string& level1, const char*) {
        forEachEntry(level1, true, card, [&](std::string& level2, const char*) {
            forEachEntry(level2, false, card, [&](const std::string& file, const char* name) {
                if (!hasRecordingExtension(name))
                    return;
                // An ASCII path (nearly every one) is its own text.
                const bool ascii = std::all_of(file.begin(), file.end(), [](char c) { return (c & 0x80) == 0; });
                if (ascii) {
                    take(QLatin1StringView(file.data(), qsizetype(file.size())));
                    return;
                }
                const QByteArray bytes(file.data(), qsizetype(file.size()));
                if (QFile::encodeName(QFile::decodeName(bytes)) == bytes)
                    take(QFile::decodeName(bytes));
                else
                    skip(bytes);
            });
        });
    });
}

QStringList listRecordings(const QString& folder, const QString& within, QStringList* leftOut)
{
    QStringList files;
    walkTwoLevels(
        folder, within, [&files](const auto& path) { files.append(QString(path)); },
        [leftOut](const QByteArray& path) {
            TL_WRITE_LOG("[ListRecordingFiles] left out %s: its name is not valid UTF-8",
                         qUtf8Printable(QFile::decodeName(path)));
            if (leftOut)
                leftOut->append(QFile::decodeName(path));
        });
    return files;
}

// The leading number of a text as the C library reads it, in the C locale.
double leadingNumber(QStringView text)
{
    char buf[64];
    qsizetype n = 0;
    for (QChar c : text.trimmed()) {
        if (n + 1 >= qsizetype(sizeof buf) || c.unicode() > 0x7F)
            break;
        buf[n++] = char(c.unicode());
    }
    const char* begin = buf;
    const char* end = buf + n;
    if (begin != end && *begin == '+')
        ++begin;
    double value = 0;
    const auto r = std::from_chars(begin, end, value);
    return r.ec == std::errc() ? value : 0.0;
}

int fieldAt(QStringView text, qsizetype pos, qsizetype length)
{
    if (pos < 0 || pos >= text.size())
        return 0;
    return std::clamp(WToI(text.mid(pos, std::min(length, text.size() - pos))), 0, 0xFFFF);
}

QStringView titleOf(QStringView path)
{
    QStringView name = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

// The time written in a title after its first "_", milliseconds 999.
SYSTEMTIME nameTime(QStringView title)
{
    const qsizetype p = title.indexOf(u'_');
    SYSTEMTIME st;
    st.wYear = std::uint16_t(fieldAt(title, p + 1, 4));
    st.wMonth = std::uint16_t(fieldAt(title, p + 5, 2));
    st.wDay = std::uint16_t(fieldAt(title, p + 7, 2));
    st.wHour = std::uint16_t(fieldAt(title, p + 10, 2));
    st.wMinute = std::uint16_t(fieldAt(title, p + 12, 2));
    st.wSecond = std::uint16_t(fieldAt(title, p + 14, 2));
    st.wDayOfWeek = std::uint16_t(DayOfWeekFromDate(st.wYear, st.wMonth, st.wDay));
    st.wMilliseconds = 999;
    return st;
}

double nameNumber(QStringView title)
{
    const qsizetype p = title.indexOf(u'_');
    return p < 0 ? 0.0 : leadingNumber(title.left(p));
}

QString childNoCase(const QString& folder, const QString& name)
{
    const QString found = FindFileNoCase(folder, name);
    return found.isEmpty() ? folder + u'/' + name : found;
}

}  // namespace

QStringList ListRecordingFiles(const QString& folder, QStringList* leftOut)
{
    return listRecordings(folder, {}, leftOut);
}

int CountRecordingFiles(const QString& folder)
{
    int n = 0;
    walkTwoLevels(folder, {}, [&n](const auto&) { ++n; }, [](const QByteArray&) {});
    return n;
}

CardRecordings BuildRecordingLists(const QString& root)
{
    CardRecordings lists;
    if (root.isEmpty())
        return lists;
    const QString card = QDir::cleanPath(root);
    const QString media = childNoCase(card, QStringLiteral("media"));
    lists.normal = listRecordings(childNoCase(media, QStringLiteral("normal")), card, &lists.leftOut);
    lists.event = listRecordings(childNoCase(media, QStringLiteral("event")), card, &lists.leftOut);
    return lists;
}

SYSTEMTIME ReadIndexEndTime(const QString& path)
{
    QFile file;
    if (!OpenRegularFile(file, path))
        return SYSTEMTIME{};
    const QByteArray h = file.read(36);
    if (h.size() < 36)
        return SYSTEMTIME{};
    const auto u8 = [&h](int i) { return std::uint32_t(std::uint8_t(h[i])); };
    const std::uint32_t seconds = u8(8) | u8(9) << 8 | u8(10) << 16 | u8(11) << 24;
    const auto zone = std::int16_t(std::uint16_t(u8(12) | u8(13) << 8));
    const auto ms = std::uint16_t(u8(20) | u8(21) << 8);
    SYSTEMTIME st = MsToSystemTime((std::int64_t(seconds) + std::int64_t(zone) * 60) * 1000);
    st.wMilliseconds = ms;
    return st;
}

bool IsValidNameTime(const SYSTEMTIME& t)
{
    return t.wDay >= 1 && t.wDay <= 31 && t.wMonth >= 1 && t.wMonth <= 12 && t.wYear >= 1501 && t.wYear <= 2100
           && t.wHour < 24 && t.wMinute < 60 && t.wSecond < 60 && t.wMilliseconds < 1000;
}

namespace {

// "%d" (width 0) or "%.2d" (width 2) of a date field, written before end.
char* PutField(char* end, unsigned value, int width)
{
    char* p = end;
    do {
        *--p = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (end - p < width)
        *--p = '0';
    return p;
}

// The row text through integers: a whole number of at most 15 digits, the
// only kind a recording's name gives. Empty for any other.
QString ShortRowText(double number, const SYSTEMTIME& t, int dateFormat)
{
    if (!(number >= 0 && number < 1e15) || std::signbit(number) || number != std::floor(number))
        return {};
    // Written from the end: " N,  " then the date and the clock.
    char buf[64];
    char* const end = buf + sizeof buf;
    char* p = end;
    auto field = [&p](unsigned value, int width) { p = PutField(p, value, width); };
    field(t.wSecond, 2);
    *--p = ':';
    field(t.wMinute, 2);
    *--p = ':';
    field(t.wHour, 2);
    *--p = ' ';
    if (dateFormat == 1 || dateFormat == 2) {
        field(t.wYear, 0);
        *--p = '.';
        field(dateFormat == 1 ? t.wDay : t.wMonth, 2);
        *--p = '.';
        field(dateFormat == 1 ? t.wMonth : t.wDay, 2);
    } else {
        field(t.wDay, 2);
        *--p = '.';
        field(t.wMonth, 2);
        *--p = '.';
        field(t.wYear, 0);
    }
    for (const char c : {' ', ' ', ','})
        *--p = c;
    std::uint64_t n = std::uint64_t(number);
    do {
        *--p = char('0' + n % 10);
        n /= 10;
    } while (n != 0);
    *--p = ' ';
    return QString::fromLatin1(p, end - p);
}

}  // namespace

QString RecordingRowText(double number, const SYSTEMTIME& t, int dateFormat)
{
    if (QString text = ShortRowText(number, t, dateFormat); !text.isEmpty())
        return text;
    // No decimal point is printed, so the C library's locale plays no part.
    char buf[128];
    int n = 0;
    switch (dateFormat) {
    case 1:
        n = std::snprintf(buf, sizeof buf, " %.0f,  %.2d.%.2d.%d %.2d:%.2d:%.2d", number, t.wMonth, t.wDay, t.wYear,
                          t.wHour, t.wMinute, t.wSecond);
        break;
    case 2:
        n = std::snprintf(buf, sizeof buf, " %.0f,  %.2d.%.2d.%d %.2d:%.2d:%.2d", number, t.wDay, t.wMonth, t.wYear,
                          t.wHour, t.wMinute, t.wSecond);
        break;
    default:
        n = std::snprintf(buf, sizeof buf, " %.0f,  %d.%.2d.%.2d %.2d:%.2d:%.2d", number, t.wYear, t.wMonth, t.wDay,
                          t.wHour, t.wMinute, t.wSecond);
        break;
    }
    if (n < 0)
        return {};
    if (n >= int(sizeof buf))
        return FormatC(" %.0f", number);  // a number too long to show with its date
    return QString::fromLatin1(buf, n);
}

std::vector<RecordingRow> MakeRecordingRows(QStringList& paths, const RowOptions& options)
{
    const qsizetype n = paths.size();
    std::vector<QString> keys;
    keys.reserve(std::size_t(n));
    for (const QString& p : paths)
        keys.push_back(GetFileTimeKey(p));
    std::vector<qsizetype> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(),
                     [&keys](qsizetype a, qsizetype b) { return keys[std::size_t(a)] < keys[std::size_t(b)]; });

    std::vector<RecordingRow> rows(static_cast<std::size_t>(n));
    QStringList sorted;
    sorted.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype from = order[std::size_t(i)];
        RecordingRow& row = rows[std::size_t(i)];
        row.path = std::move(paths[from]);
        row.sortKey = std::move(keys[std::size_t(from)]);
        const QStringView title = titleOf(row.path);
        row.number = nameNumber(title);
        row.time = nameTime(title);
        if (!IsValidNameTime(row.time)) {
            row.time = ReadIndexEndTime(row.path);
            row.number = row.time.wMilliseconds;
            row.headerTime = true;
        }
        if (options.displayTime == 1)
            row.time = NormalizeSystemTime(ReadIndexStartTime(row.path));
        row.text = RecordingRowText(row.number, row.time, options.dateFormat);
        sorted.append(row.path);
    }
    paths = std::move(sorted);
    return rows;
}

}  // namespace tl
