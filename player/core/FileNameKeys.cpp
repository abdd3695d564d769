/*
 * Turns recording file names into titles, times, sequence numbers and sort keys. Most functions
 * first search the disk for the file and then cut its title at fixed offsets, counted from an
 * underscore or from the end; GetFileTimeKey cuts the text it is given and needs no file. A cut
 * that starts outside the text gives 0 or nothing, so a malformed name still gets a value. The
 * sorts work out one key per file before they compare, while the single-step swaps work out both
 * keys on each call.
 */
#include "FileNameKeys.h"

#include "RecordingNames.h"

#include "common/Text.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

namespace tl {

namespace {

bool hasWildcards(QStringView name)
{
    return name.contains(u'*') || name.contains(u'?');
}

// The leading floating-point number of a text as the C library's wcstod reads
// it (blanks, sign, digits, fraction, exponent); 0 when there is none.
double leadingDouble(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto isDigit = [&](qsizetype k) { return k < n && text[k] >= u'0' && text[k] <= u'9'; };
    while (i < n && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
        ++i;
    const qsizetype start = i;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    bool digits = false;
    while (isDigit(i)) {
        ++i;
        digits = true;
    }
    if (i < n && text[i] == u'.') {
        ++i;
        while (isDigit(i)) {
            ++i;
            digits = true;
        }
    }
    if (!digits)
        return 0.0;
    // The exponent is taken only when a digit follows it; otherwise i stays before the "e", so
    // "12e+" reads as 12.
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype k = i + 1;
        if (k < n && (text[k] == u'+' || text[k] == u'-'))
            ++k;
        if (isDigit(k)) {
            while (isDigit(k))
                ++k;
            i = k;
        }
    }
    bool ok = false;
    // The C locale keeps the point as decimal separator whatever the system language.
    const double value = QLocale::c().toDouble(text.mid(start, i - start), &ok);
    return ok ? value : 0.0;
}

// Cuts a number out of the text and limits it to what a 16-bit SYSTEMTIME field can hold. A start
// outside the text gives 0, and a cut that runs past the end is read as far as the text goes.
int fieldValue(QStringView text, qsizetype pos, qsizetype length)
{
    if (pos < 0 || pos >= text.size())
        return 0;
    return std::clamp(WToI(text.mid(pos, std::min(length, text.size() - pos))), 0, 0xFFFF);
}

QStringView fieldText(QStringView text, qsizetype pos, qsizetype length)
{
    if (pos < 0 || pos >= text.size())
        return {};
    return text.mid(pos, std::min(length, text.size() - pos));
}

QStringView fileNameOf(QStringView path)
{
    // Without a slash lastIndexOf gives -1, so the cut starts at 0 and keeps the whole text.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// Puts files into the order of a stable sort by keys (one key per file).
template <typename Key>
void reorderByKeys(QStringList& files, const std::vector<Key>& keys)
{
    // Only positions are sorted, because keys are looked up by a file's original place; the
    // strings move once the order is settled.
    std::vector<qsizetype> order(std::size_t(files.size()));
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(),
                     [&keys](qsizetype a, qsizetype b) { return keys[std::size_t(a)] < keys[std::size_t(b)]; });
    QStringList sorted;
    sorted.reserve(files.size());
    for (qsizetype i : order)
        sorted.append(std::move(files[i]));
    files = std::move(sorted);
}

}  // namespace

QString FindFileTitle(const QString& pathOrPattern)
{
    if (pathOrPattern.isEmpty())
        return {};
    const qsizetype slash = pathOrPattern.lastIndexOf(u'/');
    // The folder keeps its trailing slash, so a file directly under the root is searched in "/"
    // and not in an empty folder name.
    const QString folder = slash < 0 ? QStringLiteral(".") : pathOrPattern.left(slash + 1);
    const QString name = pathOrPattern.mid(slash + 1);
    if (name.isEmpty())
        return {};
    QString found;
    if (hasWildcards(name)) {
        // Without QDir::Dirs in the filter a matching folder is not listed; the branch without
        // wildcards needs its own isDir check for that.
        const QStringList entries = QDir(folder).entryList(
            QStringList{name}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
        if (!entries.isEmpty())
            found = entries.last();
    } else {
        const QString path = FindFileNoCase(folder, name);
        if (!path.isEmpty() && !QFileInfo(path).isDir())
            found = path;
    }
    return found.isEmpty() ? QString() : RecordingTitleOfPath(found);
}

QString GetRecordingFileTitle(const QString& pathOrPattern)
{
    QString title = FindFileTitle(pathOrPattern);
    if (title.isEmpty()) {
        const QString mdd = MediaFallbackPath(pathOrPattern);
        if (!mdd.isEmpty())
            title = FindFileTitle(mdd);
    }
    return title;
}

SYSTEMTIME FileTimeFromTitle(QStringView title)
{
    // For 0000000012_20240305_143015_001 p is 10: the year starts at 11, the month at 15, the day
    // at 17, and the hour at 20, past the second underscore. With p at -1 the fields are read from
    // the start of the title.
    const qsizetype p = title.indexOf(u'_');  // -1 when there is none
    SYSTEMTIME st;
    st.wYear = std::uint16_t(fieldValue(title, p + 1, 4));
    st.wMonth = std::uint16_t(fieldValue(title, p + 5, 2));
    st.wDay = std::uint16_t(fieldValue(title, p + 7, 2));
    st.wHour = std::uint16_t(fieldValue(title, p + 10, 2));
    st.wMinute = std::uint16_t(fieldValue(title, p + 12, 2));
    st.wSecond = std::uint16_t(fieldValue(title, p + 14, 2));
    st.wDayOfWeek = std::uint16_t(DayOfWeekFromDate(st.wYear, st.wMonth, st.wDay));
    st.wMilliseconds = 999;
    return st;
}

SYSTEMTIME GetFileTimeFromName(const QString& path)
{
    return FileTimeFromTitle(GetRecordingFileTitle(path));
}

std::int64_t FileTitleToSeconds(QStringView title)
{
    // Counting from the end makes the length of the prefix irrelevant, but the text after the time
    // must be exactly an underscore and three characters. With 30 characters the year starts at
    // 11; in a title shorter than 19 the negative starts give 0.
    const qsizetype n = title.size();
    SYSTEMTIME st;
    st.wYear = std::uint16_t(fieldValue(title, n - 19, 4));
    st.wMonth = std::uint16_t(fieldValue(title, n - 15, 2));
    st.wDay = std::uint16_t(fieldValue(title, n - 13, 2));
    st.wHour = std::uint16_t(fieldValue(title, n - 10, 2));
    st.wMinute = std::uint16_t(fieldValue(title, n - 8, 2));
    st.wSecond = std::uint16_t(fieldValue(title, n - 6, 2));
    st.wMilliseconds = 999;
    return SystemTimeToMs(st) / 1000;
}

double FileSequenceFromTitle(QStringView title)
{
    const qsizetype p = title.indexOf(u'_');
    return p < 0 ? 0.0 : leadingDouble(title.left(p));
}

double GetFileSequenceNumber(const QString& path)
{
    return FileSequenceFromTitle(GetRecordingFileTitle(path));
}

double GetFileSequenceKey(const QString& path)
{
    const QString title = FindFileTitle(path);
    const qsizetype p = title.indexOf(u"_20");
    // A file that is not found, or has no "_20" in its title, gets 0 and so sorts ahead of the
    // positive numbers.
    return p < 0 ? 0.0 : leadingDouble(QStringView(title).left(p));
}

QString GetFileTimeKey(QStringView nameOrPath)
{
    const QStringView name = fileNameOf(nameOrPath);
    // Without "_20" p is -1 and the cuts start at the name's first character, so
    // 20240305_143015_001.mdt still gives 20240305143015. Full keys have a fixed width, which
    // makes text order the same as time order.
    const qsizetype p = name.indexOf(u"_20");
    QString key;
    key.reserve(14);
    key += fieldText(name, p + 1, 4);
    key += fieldText(name, p + 5, 2);
    key += fieldText(name, p + 7, 2);
    key += fieldText(name, p + 10, 2);
    key += fieldText(name, p + 12, 2);
    key += fieldText(name, p + 14, 2);
    return key;
}

int SwapIfLaterByFileTime(QStringList& files, qsizetype i)
{
    if (i < 0 || i + 1 >= files.size())
        return 0;
    if (GetFileTimeKey(files[i]).compare(GetFileTimeKey(files[i + 1])) <= 0)
        return 0;
    files.swapItemsAt(i, i + 1);
    return 1;
}

int SwapIfLaterBySequence(QStringList& files, qsizetype i)
{
    if (i < 0 || i + 1 >= files.size())
        return 0;
    // The strict comparison leaves equal keys in place. Each call searches the disk for both
    // files.
    if (!(GetFileSequenceKey(files[i + 1]) < GetFileSequenceKey(files[i])))
        return 0;
    files.swapItemsAt(i, i + 1);
    return 1;
}

void SortFilesByTime(QStringList& files)
{
    std::vector<QString> keys;
    keys.reserve(std::size_t(files.size()));
    for (const QString& f : files)
        keys.push_back(GetFileTimeKey(f));
    reorderByKeys(files, keys);
}

void SortFilesBySequence(QStringList& files)
{
    // Keys are collected before sorting because each one costs a file search, which a comparison
    // function would repeat many times.
    std::vector<double> keys;
    keys.reserve(std::size_t(files.size()));
    for (const QString& f : files)
        keys.push_back(GetFileSequenceKey(f));
    reorderByKeys(files, keys);
}

}  // namespace tl
