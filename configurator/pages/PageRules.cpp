/*
 * Converts setting values to and from the texts and list values the pages show, and works out the
 * PC's time zone. CurrentZoneRules picks a TZ text or a zone file; PosixTzFromTzif cuts the TZ
 * text out of such a file, and ZoneRulesFromPosixTz parses it with a TzReader whose position moves
 * on through name, offset and transitions. DstRuleFromTransition turns a transition into list
 * values. Identity texts pass through EncodeIdentityText on writing and DecodeIdentityBytes on
 * reading, so the two must agree on the byte order.
 */
#include "PageRules.h"

#include "common/FileIo.h"
#include "common/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstdlib>

namespace tl {

QString SpeedTextForUnit(int kmh, int unit)
{
    if (unit == SPEED_MPH)
        return FormatC("%.0f", double(kmh) / kKmPerMile);
    return FormatC("%d", kmh);
}

int SpeedKmhFromText(const QString& text, int unit)
{
    if (unit != SPEED_MPH)
        return WToI(text);
    // The decimal value of the text (leading number; none reads 0).
    const QByteArray latin = text.trimmed().toLatin1();
    const double value = std::strtod(latin.constData(), nullptr);
    // Adding 0.5 before the cut rounds a positive value to the nearest km/h: "62" gives 99.78 +
    // 0.5, cut to 100, which SpeedTextForUnit shows as 62 again.
    return int(value * kKmPerMile + 0.5);
}

int ConvertShownSpeed(int value, int fromUnit, int toUnit)
{
    if (fromUnit == SPEED_KMPH && toUnit == SPEED_MPH)
        return int(double(value) / kKmPerMile + 0.5);
    if (fromUnit == SPEED_MPH && toUnit == SPEED_KMPH)
        return int(double(value) * kKmPerMile + 0.5);
    return value;
}

DstRule ParseDstText(const QString& text)
{
    DstRule r;
    r.month = WToI(text.mid(0, 2));
    r.week = WToI(text.mid(3, 2));
    r.dayOfWeek = WToI(text.mid(6, 2));
    // The hour is taken from the end of the text and the other fields from its start, so the
    // one-character text "7" gives both month 7 and hour 7.
    r.hour = text.size() >= 2 ? WToI(text.right(2)) : WToI(text);
    return r;
}

QString FormatDstText(const DstRule& r)
{
    return FormatC("%02d.%02d.%02d.%02d", r.month, r.week, r.dayOfWeek, r.hour);
}

OffsetItems SplitTimeOffset(int minutesEast)
{
    OffsetItems o;
    o.hours = minutesEast / 60;
    // -210 minutes split into -3 hours and 30 minutes; the minutes lose their sign here, and
    // JoinTimeOffset subtracts them again for negative hours: -180 - 30.
    o.minutes = std::abs(minutesEast - o.hours * 60);
    return o;
}

int JoinTimeOffset(int hours, int minutes)
{
    return hours >= 0 ? hours * 60 + minutes : hours * 60 - minutes;
}

QString DecodeIdentityBytes(const QByteArray& bytes)
{
    const QByteArray head = bytes.left(510);
    QString text;
    // Takes whole pairs, low byte first, so an odd last byte is dropped; 510 bytes make at most
    // 255 units.
    for (qsizetype i = 0; i + 1 < head.size(); i += 2) {
        const char16_t c = char16_t(std::uint8_t(head[i]) | (std::uint8_t(head[i + 1]) << 8));
        if (c == 0)
            break;
        if (i == 0 && c == 0xFEFF)
            continue;
        text.append(QChar(c));
    }
    return text;
}

QByteArray EncodeIdentityText(const QString& text)
{
    QByteArray out("\xFF\xFE", 2);
    for (QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

QString ReadIdentityFile(const QString& path)
{
    QFile f;
    if (!OpenRegularFile(f, path))
        return {};
    return DecodeIdentityBytes(f.read(510));
}

bool RemoveFileIfThere(const QString& path, QString* error)
{
    QFile f(path);
    // QFile::exists follows links and is false for a link whose target is gone, so links are asked
    // about separately and such a link still gets removed.
    if (!QFileInfo(path).isSymLink() && !f.exists())
        return true;
    if (f.remove())
        return true;
    if (error)
        *error = QStringLiteral("Cannot remove %1: %2").arg(QDir::toNativeSeparators(path), f.errorString());
    return false;
}

bool WriteIdentityFile(const QString& path, const QString& text, QString* error)
{
    // Encoding an empty text would leave a file holding just the two mark bytes.
    if (text.isEmpty())
        return RemoveFileIfThere(path, error);
    return WriteFileAtomically(path, EncodeIdentityText(text), error);
}

QString FormatLocalTimeText(const SYSTEMTIME& st)
{
    return FormatC("%.4d.%.2d.%.2d;%.2d:%.2d:%.2d", int(st.wYear), int(st.wMonth), int(st.wDay), int(st.wHour),
                   int(st.wMinute), int(st.wSecond));
}

QString SettingFolder(const QString& settingPath)
{
    return QFileInfo(settingPath).absolutePath();
}

QString CompanionFile(const QString& settingPath, const QString& name)
{
    return SettingFolder(settingPath) + QLatin1Char('/') + name;
}

QString CardRootOf(const QString& settingPath)
{
    return QDir::cleanPath(SettingFolder(settingPath) + QStringLiteral("/.."));
}

namespace {

// A small reader over a POSIX TZ text.
class TzReader {
public:
    explicit TzReader(const QString& text) : m_s(text) {}
    bool atEnd() const { return m_i >= m_s.size(); }
    // At the end this is a null character, which equals none of the characters asked for, so take
    // fails there without a check of its own.
    QChar peek() const { return atEnd() ? QChar() : m_s[m_i]; }
    bool take(QChar c)
    {
        if (peek() != c)
            return false;
        ++m_i;
        return true;
    }
    // A zone name: three or more letters, or anything between < and >.
    bool name()
    {
        if (take(QLatin1Char('<'))) {
            const qsizetype end = m_s.indexOf(QLatin1Char('>'), m_i);
            // m_i is already past the "<", so this counts the characters between the brackets;
            // "<+03>" has just the three needed.
            if (end < 0 || end - m_i < 3)
                return false;
            m_i = end + 1;
            return true;
        }
        qsizetype n = 0;
        while (!atEnd() && peek().isLetter()) {
            ++m_i;
            ++n;
        }
        return n >= 3;
    }
    // [+-]hh[:mm[:ss]] as seconds; nullopt without a number.
    std::optional<int> time(int maxHours)
    {
        int sign = 1;
        if (take(QLatin1Char('-')))
            sign = -1;
        else
            take(QLatin1Char('+'));
        std::optional<int> h = number(maxHours);
        if (!h)
            return std::nullopt;
        int seconds = *h * 3600;
        if (take(QLatin1Char(':'))) {
            const std::optional<int> m = number(59);
            if (!m)
                return std::nullopt;
            seconds += *m * 60;
            if (take(QLatin1Char(':'))) {
                const std::optional<int> s = number(59);
                if (!s)
                    return std::nullopt;
                seconds += *s;
            }
        }
        // The sign covers the whole time: "-3:30" is -(10800 + 1800) = -12600.
        return sign * seconds;
    }
    std::optional<int> number(int max)
    {
        qsizetype n = 0;
        int v = 0;
        // isDigit also accepts digits of other scripts, for which subtracting '0' gives no digit
        // value, hence the ASCII test.
        while (!atEnd() && peek().isDigit() && peek().unicode() < 128) {
            v = v * 10 + (peek().unicode() - '0');
            // Stopping at the first value above max also keeps v from overflowing on a long run of
            // digits.
            if (v > max)
                return std::nullopt;
            ++m_i;
            ++n;
        }
        if (n == 0)
            return std::nullopt;
        return v;
    }

private:
    QString m_s;
    // The next character to read. A failed take leaves it alone, but a failed name, time or number
    // may have moved it, so the callers give up after such a failure.
    qsizetype m_i = 0;
};

// One transition "Mm.w.d[/time]" as a Windows transition date; the time
// is local and may lie outside 0..24 hours (the day then moves).
std::optional<SYSTEMTIME> transition(TzReader& r, bool* julian)
{
    if (!r.take(QLatin1Char('M'))) {
        // "Jn" or "n": a fixed day of the year.
        r.take(QLatin1Char('J'));
        if (!r.number(365))
            return std::nullopt;
        if (r.take(QLatin1Char('/')) && !r.time(167))
            return std::nullopt;
        *julian = true;
        // The day was checked but is not kept; the caller must look at *julian before using this
        // value.
        return SYSTEMTIME{};
    }
    const std::optional<int> month = r.number(12);
    if (!month || *month < 1 || !r.take(QLatin1Char('.')))
        return std::nullopt;
    const std::optional<int> week = r.number(5);
    if (!week || *week < 1 || !r.take(QLatin1Char('.')))
        return std::nullopt;
    const std::optional<int> day = r.number(6);
    if (!day)
        return std::nullopt;
    int seconds = 2 * 3600;
    if (r.take(QLatin1Char('/'))) {
        const std::optional<int> t = r.time(167);
        if (!t)
            return std::nullopt;
        seconds = *t;
    }
    int dow = *day;
    // Brings the time into one day and moves the weekday with it: "M3.5.0/-1" becomes 23:00 on day
    // 6, and "/26" on day 0 becomes 02:00 on day 1. Adding 6 instead of subtracting 1 keeps the
    // remainder from going negative.
    while (seconds < 0) {
        seconds += 24 * 3600;
        dow = (dow + 6) % 7;
    }
    while (seconds >= 24 * 3600) {
        seconds -= 24 * 3600;
        dow = (dow + 1) % 7;
    }
    SYSTEMTIME t;
    t.wMonth = std::uint16_t(*month);
    t.wDay = std::uint16_t(*week);
    t.wDayOfWeek = std::uint16_t(dow);
    t.wHour = std::uint16_t(seconds / 3600);
    t.wMinute = std::uint16_t(seconds / 60 % 60);
    t.wSecond = std::uint16_t(seconds % 60);
    return t;
}

}  // namespace

std::optional<ZoneRules> ZoneRulesFromPosixTz(const QString& tz)
{
    TzReader r(tz.trimmed());
    ZoneRules z;
    if (!r.name())
        return std::nullopt;
    const std::optional<int> offset = r.time(24);
    if (!offset)
        return std::nullopt;
    // Both forms count west as positive, so the sign stays: "EST5EDT" gives 18000 / 60 = 300.
    z.bias = *offset / 60;
    if (r.atEnd())
        return z;
    if (!r.name())
        return std::nullopt;
    // A daylight offset must be readable when given, but its value is dropped, as ZoneRules has no
    // field for it.
    if (!r.atEnd() && r.peek() != QLatin1Char(',') && !r.time(24))
        return std::nullopt;
    TzReader defaults(QStringLiteral("M3.2.0,M11.1.0"));
    // After a comma the rules are read on from the same text, otherwise from the default. The last
    // check below wants both readers at their end, so "EST5EDT4x" fails although the default rules
    // parse.
    TzReader& rules = r.take(QLatin1Char(',')) ? r : defaults;
    bool julian = false;
    const std::optional<SYSTEMTIME> start = transition(rules, &julian);
    if (!start || !rules.take(QLatin1Char(',')))
        return std::nullopt;
    const std::optional<SYSTEMTIME> end = transition(rules, &julian);
    if (!end || !rules.atEnd() || !r.atEnd())
        return std::nullopt;
    // One fixed-day transition is enough to leave both dates out, and hasDst is then false.
    if (!julian) {
        z.daylightDate = *start;
        z.standardDate = *end;
    }
    return z;
}

QString PosixTzFromTzif(const QByteArray& file)
{
    if (!file.startsWith("TZif") || file.size() < 5 || file[4] < '2')
        return {};
    if (!file.endsWith('\n'))
        return {};
    // The footer stands between the last two newlines, and starting at size - 2 skips the closing
    // one. In a 100-byte file ending in newline, "UTC0", newline, start is 94 and the length 100 -
    // 94 - 2 = 4.
    const qsizetype start = file.lastIndexOf('\n', file.size() - 2);
    if (start < 0)
        return {};
    const QByteArray footer = file.mid(start + 1, file.size() - start - 2);
    for (char c : footer) {
        // A newline byte can also turn up in binary data, so anything but printable ASCII counts
        // as no footer.
        if (c < 0x20 || c > 0x7E)
            return {};
    }
    return QString::fromLatin1(footer);
}

ZoneRules CurrentZoneRules()
{
    QString tz = qEnvironmentVariable("TZ");
    if (!tz.isEmpty() && !tz.startsWith(QLatin1Char(':'))) {
        // A zone name gets here too: "Europe/Paris" starts like a name but has no offset, so the
        // parse fails and the text serves as a file name below.
        if (std::optional<ZoneRules> z = ZoneRulesFromPosixTz(tz))
            return *z;
    }
    if (tz.startsWith(QLatin1Char(':')))
        tz.remove(0, 1);
    QString file = QStringLiteral("/etc/localtime");
    if (!tz.isEmpty())
        file = tz.startsWith(QLatin1Char('/')) ? tz : QStringLiteral("/usr/share/zoneinfo/") + tz;
    // Zone names never climb out of the zone folder.
    if (tz.contains(QStringLiteral("..")))
        return {};
    QFile f(file);
    // A file reporting more than 1 MiB is refused before readAll loads it.
    if (!f.open(QIODevice::ReadOnly) || f.size() > (1 << 20))
        return {};
    const QString posix = PosixTzFromTzif(f.readAll());
    if (std::optional<ZoneRules> z = ZoneRulesFromPosixTz(posix))
        return *z;
    return {};
}

DstRule DstRuleFromTransition(const SYSTEMTIME& t)
{
    DstRule r;
    r.month = t.wMonth;
    r.week = t.wDay;
    r.dayOfWeek = t.wDayOfWeek;
    r.hour = t.wHour;
    if (t.wSecond == 59 && t.wMinute == 59 && t.wMilliseconds == 999) {
        r.dayOfWeek = (r.dayOfWeek + 1) % 7;
        r.hour += 1;
    }
    return r;
}

}  // namespace tl
