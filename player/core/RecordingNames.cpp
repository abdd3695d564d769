#include "RecordingNames.h"

#include "common/Text.h"

namespace tl {

namespace {

bool allDigits(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

int digitsValue(QStringView s)
{
    int v = 0;
    for (QChar c : s)
        v = v * 10 + (c.unicode() - u'0');
    return v;
}

bool validDate(int year, int month, int day)
{
    return year >= 1 && month >= 1 && month <= 12 && day >= 1 && day <= GetDaysInMonth(year, month);
}

// Replaces a ".from" extension (any letter case) by ".to" in the same case.
QString swapExtension(const QString& path, QStringView from, QStringView to)
{
    const qsizetype n = from.size();
    if (path.size() <= n || !path.endsWith(from, Qt::CaseInsensitive))
        return {};
    const qsizetype base = path.size() - n;
    QString out = path;
    for (qsizetype i = 0; i < n; ++i) {
        if (from[i] == to[i])
            continue;  // what both extensions share stays as it is
        const QChar c = to[i];
        out[base + i] = path[base + i].isUpper() ? c.toUpper() : c.toLower();
    }
    return out;
}

}  // namespace

std::optional<RecordingTitle> ParseRecordingTitle(QStringView title)
{
    if (title.size() != kRecordingTitleLength || title[10] != u'_' || title[19] != u'_'
        || title[26] != u'_')
        return std::nullopt;
    const QStringView seq = title.mid(0, 10), date = title.mid(11, 8), time = title.mid(20, 6),
                      num = title.mid(27, 3);
    if (!allDigits(seq) || !allDigits(date) || !allDigits(time) || !allDigits(num))
        return std::nullopt;
    const int year = digitsValue(date.mid(0, 4)), month = digitsValue(date.mid(4, 2)),
              day = digitsValue(date.mid(6, 2));
    const int hour = digitsValue(time.mid(0, 2)), minute = digitsValue(time.mid(2, 2)),
              second = digitsValue(time.mid(4, 2));
    if (!validDate(year, month, day) || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    RecordingTitle r;
    for (QChar c : seq)
        r.sequence = r.sequence * 10 + (c.unicode() - u'0');
    r.start.wYear = std::uint16_t(year);
    r.start.wMonth = std::uint16_t(month);
    r.start.wDay = std::uint16_t(day);
    r.start.wHour = std::uint16_t(hour);
    r.start.wMinute = std::uint16_t(minute);
    r.start.wSecond = std::uint16_t(second);
    r.start.wDayOfWeek = std::uint16_t(DayOfWeekFromDate(year, month, day));
    r.number = digitsValue(num);
    return r;
}

QString MakeRecordingTitle(std::int64_t sequence, SYSTEMTIME start, int number)
{
    return FormatC("%010lld_%04d%02d%02d_%02d%02d%02d_%03d", static_cast<long long>(sequence),
                   start.wYear, start.wMonth, start.wDay, start.wHour, start.wMinute, start.wSecond,
                   number);
}

QStringView RecordingDateTimeText(QStringView title)
{
    if (title.size() < kTitleDateTimePos + kTitleDateTimeLength)
        return {};
    return title.mid(kTitleDateTimePos, kTitleDateTimeLength);
}

QString RecordingTitleOfPath(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const QStringView name = QStringView(path).mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return (dot < 0 ? name : name.left(dot)).toString();
}

QString DayFolderName(int year, int month, int day)
{
    return FormatC("%04d%02d%02d", year, month, day);
}

QString HourFolderName(int hour)
{
    return FormatC("%02d", hour);
}

QString HourFolderKey(QStringView dayFolder, QStringView hourFolder)
{
    return dayFolder.toString() + u'_' + hourFolder.toString();
}

QString RecordTimeTableName(int year, int month, int day, int hour)
{
    return FormatC("%04d%02d%02d_%02d.rtt", year, month, day, hour);
}

QString HourFolderPath(const QString& root, int year, int month, int day, int hour)
{
    return root + QStringLiteral("/media/") + DayFolderName(year, month, day) + u'/'
           + HourFolderName(hour);
}

QString RecordTimeTablePath(const QString& root, int year, int month, int day, int hour)
{
    return root + QStringLiteral("/media/") + DayFolderName(year, month, day) + u'/'
           + RecordTimeTableName(year, month, day, hour);
}

std::optional<DayFolderDate> ParseDayFolderName(QStringView name)
{
    if (name.size() != 8 || !allDigits(name))
        return std::nullopt;
    DayFolderDate d{digitsValue(name.mid(0, 4)), digitsValue(name.mid(4, 2)), digitsValue(name.mid(6, 2))};
    if (!validDate(d.year, d.month, d.day))
        return std::nullopt;
    return d;
}

std::optional<int> ParseHourFolderName(QStringView name)
{
    if (name.size() != 2 || !allDigits(name))
        return std::nullopt;
    const int hour = digitsValue(name);
    if (hour > 23)
        return std::nullopt;
    return hour;
}

QString MediaPathForGivenName(const QString& path)
{
    const QString mdt = swapExtension(path, u".mdd", u".mdt");
    return mdt.isEmpty() ? path : mdt;
}

QString MediaFallbackPath(const QString& path)
{
    return swapExtension(path, u".mdt", u".mdd");
}

}  // namespace tl
