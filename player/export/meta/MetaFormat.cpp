#include "player/export/meta/MetaFormat.h"

#include "common/LangText.h"
#include "player/core/GpsHelpers.h"
#include "player/core/TextHelpers.h"
#include "player/core/TimeHelpers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace tl {

namespace {

constexpr std::string_view kEol = "\r\n";

// "00" to "99": numbers are written two digits at a time.
struct DigitPairs {
    char text[200];
    constexpr DigitPairs() : text()
    {
        for (int i = 0; i < 100; ++i) {
            text[2 * i] = char('0' + i / 10);
            text[2 * i + 1] = char('0' + i % 10);
        }
    }
};
constexpr DigitPairs kDigitPairs;

void PutPair(char* p, std::uint32_t twoDigits)
{
    std::memcpy(p, kDigitPairs.text + 2 * twoDigits, 2);
}

int DigitCount(std::uint32_t value)
{
    int digits = 1;
    for (std::uint32_t limit = 10; digits < 10 && value >= limit; limit *= 10)
        ++digits;
    return digits;
}

// The digits of a value of 100 or more, written from the last pair.
char* PutLongUnsigned(char* p, std::uint32_t value)
{
    if (value < 1000) {
        *p = char('0' + value / 100);
        PutPair(p + 1, value % 100);
        return p + 3;
    }
    if (value < 10000) {
        PutPair(p, value / 100);
        PutPair(p + 2, value % 100);
        return p + 4;
    }
    char* const end = p + DigitCount(value);
    char* q = end;
    while (value >= 100) {
        q -= 2;
        PutPair(q, value % 100);
        value /= 100;
    }
    if (value >= 10)
        PutPair(q - 2, value);
    else
        q[-1] = char('0' + value);
    return end;
}

// The digits of value. The values of a line are mostly of one to four
// digits: the shortest are written here, where the caller is.
inline char* PutUnsigned(char* p, std::uint32_t value)
{
    if (value < 10) {
        *p = char('0' + value);
        return p + 1;
    }
    if (value < 100) {
        PutPair(p, value);
        return p + 2;
    }
    return PutLongUnsigned(p, value);
}

// The last `count` digits of value, leading zeros included.
// (Unrolled when compiled: a pair at a time from the last.)
template <int count>
void PutDigits(char* p, std::uint32_t value)
{
    if constexpr (count >= 2) {
        PutPair(p + count - 2, value % 100);
        PutDigits<count - 2>(p, value / 100);
    } else if constexpr (count == 1) {
        p[0] = char('0' + value % 10);
    }
}

// value with precision (0-6) decimals exactly as to_chars writes it
// (rounded to nearest from the double's exact value, a "-" for every negative
// value, -0 included), made with integers where they give the same digits:
// a scaled magnitude below 2^31, whose product is then within 2.5e-7 of the
// exact one, and a scaled fraction not within 1e-6 of one half; written into
// a buffer with room for 20 characters, returning the end. Null for the
// rest (infinities and NaN among them), which PutFixed gives to_chars.
// (A precision known when compiled: its powers of ten are constants.)
template <int precision>
char* PutFixedShort(char* out, double value)
{
    static_assert(precision >= 0 && precision <= 6);
    static constexpr double kScale[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
    static constexpr std::uint32_t kPower[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    const double scaled = std::fabs(value) * kScale[precision];
    if (!(scaled < 2147483648.0))
        return nullptr;
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    if (std::fabs(fraction - 0.5) < 1e-6)
        return nullptr;
    const std::uint64_t n = std::uint64_t(whole) + (fraction > 0.5 ? 1 : 0);
    char* p = out;
    if (std::signbit(value))
        *p++ = '-';
    p = PutUnsigned(p, std::uint32_t(n / kPower[precision]));
    if constexpr (precision > 0) {
        *p++ = '.';
        PutDigits<precision>(p, std::uint32_t(n % kPower[precision]));
        p += precision;
    }
    return p;
}

// Room for the largest double in fixed notation with six decimals.
constexpr std::size_t kFixedRoom = 400;

// "%.Nd" of a field of a date (0 and up): at least `width` digits.
void AppendPadded(std::string& out, unsigned value, int width)
{
    char buffer[32];
    char* const end = buffer + sizeof buffer;
    char* p = end;
    do {
        *--p = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (end - p < width && p > buffer)
        *--p = '0';
    out.append(p, std::size_t(end - p));
}

// Date and time pieces: "%.2d<sep>%.2d<sep>%.4d" in the order given.
void AppendDate(std::string& out, const SYSTEMTIME& t, int dateFormat)
{
    if (dateFormat == 1 || dateFormat == 2) {
        AppendPadded(out, dateFormat == 1 ? t.wMonth : t.wDay, 2);
        out += '.';
        AppendPadded(out, dateFormat == 1 ? t.wDay : t.wMonth, 2);
        out += '.';
        AppendPadded(out, t.wYear, 4);
    } else {
        AppendPadded(out, t.wYear, 4);
        out += '.';
        AppendPadded(out, t.wMonth, 2);
        out += '.';
        AppendPadded(out, t.wDay, 2);
    }
}

void AppendClock(std::string& out, const SYSTEMTIME& t)
{
    AppendPadded(out, t.wHour, 2);
    out += ':';
    AppendPadded(out, t.wMinute, 2);
    out += ':';
    AppendPadded(out, t.wSecond, 2);
}

void AppendText(std::string& out, const QByteArray& utf8)
{
    AppendXmlText(out, std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

// The record's date and time (card time) with its milliseconds.
SYSTEMTIME RecordTime(const MediaFrameInfo& info)
{
    return MsToSystemTime(std::int64_t(info.time) * 1000 + info.milliseconds);
}

// Latitude and longitude in degrees.
std::pair<double, double> Degrees(const MediaFrameInfo& info)
{
    double latitude = info.latitude;
    double longitude = info.longitude;
    NmeaToDegrees(latitude, longitude);
    return {latitude, longitude};
}

}  // namespace

bool PossiblePosition(const MediaFrameInfo& info)
{
    const auto [latitude, longitude] = Degrees(info);
    return std::isfinite(latitude) && std::isfinite(longitude) && std::fabs(latitude) <= 90.0 &&
           std::fabs(longitude) <= 180.0;
}

namespace {

// A date and time as the span folder names them.
void AppendSpanTime(std::string& out, const SYSTEMTIME& t, int dateFormat)
{
    AppendDate(out, t, dateFormat);
    out += ' ';
    AppendClock(out, t);
}

void AppendIconStyle(std::string& out, std::string_view color)
{
    out += "<IconStyle><color>";
    out += color;
    out += "</color><scale>0.7</scale><Icon><href>";
    out += kKmlArrowIcon;
    out += "</href></Icon>";
}

}  // namespace

MetaTexts MetaTexts::FromLanguage()
{
    MetaTexts t;
    auto gui = [](const char16_t* key) {
        const QString k = QString::fromUtf16(key);
        return GetLangText(u"GUI", k, k).toUtf8();
    };
    t.time = gui(u"TIME");
    t.speed = gui(u"Speed");
    t.altitude = gui(u"Altitude");
    t.carTrack = gui(u"CARTRACK");
    t.speedTitle = gui(u"SPEED");
    for (int d = 0; d < 7; ++d)
        t.weekdays[std::size_t(d)] = GetWeekdayText(d).toUtf8();
    for (int c = 0; c < 360; ++c)
        t.courses[std::size_t(c)] = GetCourseText(float(c)).toUtf8();
    t.noCourse = GetCourseText(360.0f).toUtf8();
    return t;
}

int ParseIntervalText(QStringView text)
{
    static constexpr struct {
        const char16_t* text;
        int seconds;
    } kItems[] = {{u"15 sec", 15}, {u"30 sec", 30}, {u"1 min", 60}, {u"5 min", 300}};
    const QStringView trimmed = text.trimmed();
    for (const auto& item : kItems) {
        if (trimmed.compare(QStringView(item.text), Qt::CaseInsensitive) == 0)
            return item.seconds;
    }
    qsizetype i = 0;
    long long value = 0;
    bool digits = false;
    while (i < trimmed.size() && trimmed[i].isDigit()) {
        value = std::min<long long>(value * 10 + trimmed[i].digitValue(), 86400);
        digits = true;
        ++i;
    }
    if (!digits || value <= 0)
        return 1;
    const QStringView unit = trimmed.mid(i).trimmed();
    if (unit.startsWith(u"min", Qt::CaseInsensitive) || unit.compare(u"m", Qt::CaseInsensitive) == 0)
        value *= 60;
    return int(std::min<long long>(value, 86400));
}

int SpeedInUnit(int kmh, int useMile)
{
    if (useMile == 1)
        return int(std::lround(kmh * 0.621371));
    if (useMile == 2)
        return int(std::lround(kmh * 0.539957));
    return kmh;
}

int AltitudeInUnit(int metres, int useMile)
{
    if (useMile == 1 || useMile == 2)
        return int(std::lround(metres * 3.28084));
    return metres;
}

void AppendCsvField(std::string& out, std::string_view field)
{
    const bool plain = std::none_of(field.begin(), field.end(),
                                    [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; });
    if (plain) {
        out += field;
        return;
    }
    out += '"';
    for (const char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

namespace {

// Writers into a line buffer with room for what they write; each returns
// the end of what it wrote.
char* PutInt(char* p, int value)
{
    if (value < 0) {
        *p++ = '-';
        return PutUnsigned(p, 0u - std::uint32_t(value));
    }
    return PutUnsigned(p, std::uint32_t(value));
}

// thousandths / 1000 with three decimals: the text to_chars gives
// "%.3f" of thousandths * 0.001 (and of (thousandths + 1000) * 0.001 - 1.0)
// for every 16-bit value, a "-" for the negative ones.
char* PutThousandths(char* p, int thousandths)
{
    // The sign of a G-sensor value changes from record to record: written
    // without a branch, which would be mispredicted half of the time.
    *p = '-';
    p += thousandths < 0;
    const std::uint32_t magnitude = thousandths < 0 ? 0u - std::uint32_t(thousandths) : std::uint32_t(thousandths);
    p = PutUnsigned(p, magnitude / 1000);
    p[0] = '.';
    PutDigits<3>(p + 1, magnitude % 1000);
    return p + 4;
}

// A degree on the globe (within 180 either way) with six decimals, as
// AppendFixed writes it.
char* PutDegrees(char* p, double degrees)
{
    if (char* const end = PutFixedShort<6>(p, degrees))
        return end;
    const auto r = std::to_chars(p, p + 32, degrees, std::chars_format::fixed, 6);
    return r.ec == std::errc() ? r.ptr : p;
}

// The CSV fields of 4 bits, the lowest first: "," then "O" when the bit is
// set, for each bit. The fields of fewer bits are those of 4 bits less the
// "," of each unset bit above them.
struct BitFields {
    char text[8] = {};
    std::uint8_t length = 0;
};
struct BitFieldTable {
    BitFields of[16];
    constexpr BitFieldTable() : of()
    {
        for (unsigned v = 0; v < 16; ++v) {
            std::uint8_t n = 0;
            for (unsigned bit = 0; bit < 4; ++bit) {
                of[v].text[n++] = ',';
                if (v & (1u << bit))
                    of[v].text[n++] = 'O';
            }
            of[v].length = n;
        }
    }
};
constexpr BitFieldTable kBitFields;

}  // namespace

void AppendCsvLine(std::string& out, const MediaFrameInfo& info)
{
    // The date and time text changes once a second: the records of one
    // second share it. The date part changes once a day; the clock is the
    // second of the day (the card time is read as UTC, which has no leap
    // seconds, and a 32-bit time lies well within the years a date holds).
    struct SecondText {
        bool known = false;
        std::uint32_t time = 0;
        std::uint32_t day = 0;
        std::size_t dateLength = 0;  // "YYYY.MM.DD ", the clock after it
        char text[32];               // "YYYY.MM.DD HH:MM:SS "
    };
    static thread_local SecondText second;
    if (!second.known || second.time != info.time) {
        const std::uint32_t day = info.time / 86400;
        if (!second.known || second.day != day) {
            const SYSTEMTIME t = MsToSystemTime(std::int64_t(day) * 86400 * 1000);
            std::string date;
            AppendDate(date, t, 0);
            date += ' ';
            second.dateLength = std::min(date.size(), sizeof second.text - 9);
            std::memcpy(second.text, date.data(), second.dateLength);
            second.day = day;
        }
        const std::uint32_t clock = info.time % 86400;
        char* const c = second.text + second.dateLength;
        PutPair(c, clock / 3600);
        c[2] = ':';
        PutPair(c + 3, clock / 60 % 60);
        c[5] = ':';
        PutPair(c + 6, clock % 60);
        c[8] = ' ';
        second.time = info.time;
        second.known = true;
    }
    // The longest line: a 5-digit millisecond, speed and rpm, three
    // G-sensor values of 16 bits, two degrees within 180, the altitude,
    // GPS speed and course, the bits and the separators.
    char line[256];
    char* p = line;
    // The time field never holds what needs quotes, nor does any other
    // field (numbers and "O").
    std::memcpy(p, second.text, second.dateLength + 9);
    p += second.dateLength + 9;
    if (info.milliseconds < 10000) {
        PutDigits<4>(p, info.milliseconds);
        p += 4;
    } else {
        p = PutUnsigned(p, info.milliseconds);
    }
    *p++ = ',';
    p = PutUnsigned(p, info.speed);
    *p++ = ',';
    p = PutUnsigned(p, info.rpm);
    *p++ = ',';
    *p++ = ',';
    p = PutThousandths(p, info.gX);
    *p++ = ',';
    p = PutThousandths(p, info.gY);
    *p++ = ',';
    p = PutThousandths(p, int(info.gZ) - 1000);
    *p++ = ',';
    *p++ = ',';
    double latitude = info.latitude;
    double longitude = info.longitude;
    NmeaToDegrees(latitude, longitude);
    if (std::isfinite(latitude) && std::isfinite(longitude) && std::fabs(latitude) <= 90.0 &&
        std::fabs(longitude) <= 180.0) {
        p = PutDegrees(p, latitude);
        *p++ = ',';
        p = PutDegrees(p, longitude);
    } else {
        *p++ = ',';
    }
    *p++ = ',';
    p = PutInt(p, info.altitude);
    *p++ = ',';
    p = PutUnsigned(p, info.gpsSpeed);
    *p++ = ',';
    p = PutUnsigned(p, info.heading);
    *p++ = ',';
    // The bits as fields: 4 signals, 4 alarm inputs and 2 outputs, each ","
    // then "O" when set, from a table of the fields of every 4 bits.
    const auto bits = [&p](unsigned value, unsigned count) {
        const BitFields& fields = kBitFields.of[value & ((1u << count) - 1)];
        std::memcpy(p, fields.text, sizeof fields.text);
        p += fields.length - (4 - count);  // the unset bits above count: a "," each
    };
    bits(info.signalBits, 4);
    *p++ = ',';
    bits(info.alarmBits, 4);
    *p++ = ',';
    bits(info.alarmOutBits, 2);
    *p++ = '\r';
    *p++ = '\n';
    out.append(line, std::size_t(p - line));
}

void AppendXmlText(std::string& out, std::string_view utf8)
{
    for (const char c : utf8) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r' && c != '\n')
                break;  // not allowed in XML 1.0
            out += c;
        }
    }
}

KmlDocument::KmlDocument(const MetaTexts& texts, int dateFormat, int useMile)
    : m_texts(texts), m_dateFormat(dateFormat), m_useMile(useMile)
{
    AppendText(m_timeXml, texts.time);
    AppendText(m_speedXml, texts.speed);
    AppendText(m_altitudeXml, texts.altitude);
    for (std::size_t d = 0; d < m_weekdayXml.size(); ++d)
        AppendText(m_weekdayXml[d], texts.weekdays[d]);
    for (std::size_t c = 0; c < m_courseXml.size(); ++c)
        AppendText(m_courseXml[c], texts.CourseWord(unsigned(c)));
    // A placemark: its fixed part, its texts, six numbers of any size and
    // some small ones.
    std::size_t words = m_timeXml.size() + m_speedXml.size() + m_altitudeXml.size();
    std::size_t longest = 0;
    for (const std::string& w : m_weekdayXml)
        longest = std::max(longest, w.size());
    words += longest;
    longest = 0;
    for (const std::string& c : m_courseXml)
        longest = std::max(longest, c.size());
    words += longest;
    m_placemark.resize(2048 + 8 * kFixedRoom + words);
}

void KmlDocument::AppendHeader(std::string& out, const SYSTEMTIME& spanStart, const SYSTEMTIME& spanEnd) const
{
    out += "\xEF\xBB\xBF";
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?><kml xmlns=\"";
    out += kKmlNamespace;
    out += "\">";
    out += kEol;
    out += "<Folder><name>GPS-Track</name><open>1</open><description></description>";
    out += kEol;
    for (const auto& [id, color] : {std::pair{"HX_KMLStyle1", "df00ff00"}, std::pair{"HX_KMLStyle2", "df0000ff"}}) {
        out += "<Style id=\"";
        out += id;
        out += "\">";
        out += kEol;
        AppendIconStyle(out, color);
        out += "</IconStyle></Style>";
        out += kEol;
    }
    out += "<Folder><name>";
    AppendSpanTime(out, spanStart, m_dateFormat);
    out += " - ";
    AppendSpanTime(out, spanEnd, m_dateFormat);
    out += "</name>";
    out += kEol;
}

namespace {

// A text of known length into a buffer with room for it.
template <std::size_t N>
char* PutLiteral(char* p, const char (&text)[N])
{
    std::memcpy(p, text, N - 1);
    return p + N - 1;
}

char* PutText(char* p, std::string_view text)
{
    std::memcpy(p, text.data(), text.size());
    return p + text.size();
}

// "%.Nd" of a date's field (0 and up), as AppendPadded writes it.
char* PutPadded(char* p, unsigned value, int width)
{
    for (unsigned limit = 10; width > 1; --width, limit *= 10) {
        if (value < limit)
            *p++ = '0';
    }
    return PutUnsigned(p, value);
}

char* PutTwoDigits(char* p, unsigned value)
{
    return PutPadded(p, value, 2);
}

char* PutDate(char* p, const SYSTEMTIME& t, int dateFormat)
{
    if (dateFormat == 1 || dateFormat == 2) {
        p = PutTwoDigits(p, dateFormat == 1 ? t.wMonth : t.wDay);
        *p++ = '.';
        p = PutTwoDigits(p, dateFormat == 1 ? t.wDay : t.wMonth);
        *p++ = '.';
        return PutPadded(p, t.wYear, 4);
    }
    p = PutPadded(p, t.wYear, 4);
    *p++ = '.';
    p = PutTwoDigits(p, t.wMonth);
    *p++ = '.';
    return PutTwoDigits(p, t.wDay);
}

char* PutClock(char* p, const SYSTEMTIME& t)
{
    p = PutTwoDigits(p, t.wHour);
    *p++ = ':';
    p = PutTwoDigits(p, t.wMinute);
    *p++ = ':';
    return PutTwoDigits(p, t.wSecond);
}

// value with precision decimals, as to_chars writes it; needs kFixedRoom.
template <int precision>
char* PutFixed(char* p, double value)
{
    if (char* const end = PutFixedShort<precision>(p, value))
        return end;
    const auto r = std::to_chars(p, p + kFixedRoom, value, std::chars_format::fixed, precision);
    return r.ec == std::errc() ? r.ptr : p;
}

}  // namespace

void KmlDocument::AppendPlacemark(std::string& out, const MediaFrameInfo& info)
{
    const SYSTEMTIME t = RecordTime(info);
    const auto [latitude, longitude] = Degrees(info);
    const std::string_view weekday = t.wDayOfWeek < 7 ? std::string_view(m_weekdayXml[t.wDayOfWeek]) : std::string_view();

    // The placemark is made in its buffer (room for its texts and numbers)
    // and goes into the text at once.
    char* const start = m_placemark.data();
    char* p = start;
    p = PutLiteral(p, "<Placemark><name></name>\r\n<description><![CDATA[");
    // The time line.
    p = PutText(p, m_timeXml);
    p = PutLiteral(p, "&nbsp;:&nbsp;");
    if (m_dateFormat == 1 || m_dateFormat == 2) {
        *p++ = '(';
        p = PutText(p, weekday);
        p = PutLiteral(p, ")&nbsp;");
        p = PutDate(p, t, m_dateFormat);
        p = PutLiteral(p, "&nbsp;");
    } else {
        p = PutDate(p, t, m_dateFormat);
        p = PutLiteral(p, "&nbsp;(");
        p = PutText(p, weekday);
        p = PutLiteral(p, ")&nbsp;");
    }
    p = PutClock(p, t);
    p = PutLiteral(p, "<BR>");
    // The values, in the units the words name.
    const bool imperial = m_useMile == 1 || m_useMile == 2;
    p = PutText(p, m_speedXml);
    p = PutLiteral(p, "&nbsp;:&nbsp;");
    p = PutInt(p, SpeedInUnit(info.gpsSpeed, m_useMile));
    if (m_useMile == 1)
        p = PutLiteral(p, "&nbsp;MPH");
    else if (m_useMile == 2)
        p = PutLiteral(p, "&nbsp;kn");
    else
        p = PutLiteral(p, "&nbsp;km/h");
    p = PutLiteral(p, "&nbsp;&nbsp;(");
    p = PutText(p, m_courseXml[std::min<std::size_t>(info.heading, 360)]);
    p = PutLiteral(p, ")<BR>");
    p = PutText(p, m_altitudeXml);
    p = PutLiteral(p, "&nbsp;:&nbsp;");
    p = PutInt(p, AltitudeInUnit(info.altitude, m_useMile));
    if (imperial)
        p = PutLiteral(p, "&nbsp;ft");
    else
        p = PutLiteral(p, "&nbsp;m");
    p = PutLiteral(p, "<BR>GSensorX&nbsp;:&nbsp;");
    p = PutFixed<2>(p, info.gX * 0.001);
    p = PutLiteral(p, "<BR>GSensorY&nbsp;:&nbsp;");
    p = PutFixed<2>(p, info.gY * 0.001);
    p = PutLiteral(p, "<BR>GSensorZ&nbsp;:&nbsp;");
    p = PutFixed<2>(p, info.gZ * 0.001 - 1.0);
    p = PutLiteral(p, "]]></description>\r\n");

    p = PutLiteral(p, "<LookAt><latitude>");
    p = PutFixed<6>(p, latitude);
    p = PutLiteral(p, "</latitude><longitude>");
    p = PutFixed<6>(p, longitude);
    p = PutLiteral(p, "</longitude><range>500</range><heading>");
    p = PutUnsigned(p, info.heading);
    p = PutLiteral(p, "</heading></LookAt>\r\n");

    p = PutLiteral(p, "<Style><IconStyle><color>df00ff00</color><scale>0.7</scale><Icon><href>");
    p = PutLiteral(p, kKmlArrowIcon);
    p = PutLiteral(p, "</href></Icon><heading>");
    p = PutInt(p, int(info.heading) - 180);
    p = PutLiteral(p, "</heading></IconStyle></Style>");
    p = PutLiteral(p, "<Point><extrude>1</extrude><altitudeMode>relativeToGround</altitudeMode>\r\n<coordinates>");
    const char* const coordinates = p;
    p = PutFixed<6>(p, longitude);
    *p++ = ',';
    p = PutFixed<6>(p, latitude);
    const std::string_view lonLat(coordinates, std::size_t(p - coordinates));
    *p++ = ',';
    p = PutUnsigned(p, info.speed);
    p = PutLiteral(p, "</coordinates></Point>\r\n</Placemark>\r\n");
    out.append(start, std::size_t(p - start));

    // The two routes are "lon,lat,0 " and "lon,lat,speed " of every placemark.
    m_routePoints += lonLat;
    m_routePoints += ' ';
    m_routeSpeeds.push_back(info.gpsSpeed);
    ++m_placemarks;
}

void KmlDocument::ReserveRoutes(std::size_t placemarks)
{
    // "lon,lat " of positions on the globe: at most 11 + 1 + 10 + 1 characters.
    m_routePoints.reserve(placemarks * 23);
    m_routeSpeeds.reserve(placemarks);
}

void KmlDocument::AppendClosing(std::string& out, std::size_t block,
                                const std::function<void(std::string&)>& flush) const
{
    // A route: for every placemark its position, then what speedText puts
    // after it (",0" or ",speed"), then a space.
    auto appendRoute = [&](auto&& speedText) {
        std::size_t from = 0;
        std::size_t placemark = 0;
        while (from < m_routePoints.size()) {
            std::size_t space = m_routePoints.find(' ', from);
            if (space == std::string::npos)
                space = m_routePoints.size();
            out.append(m_routePoints, from, space - from);
            char after[16];
            char* const end = speedText(after, placemark++);
            *end = ' ';
            out.append(after, std::size_t(end + 1 - after));
            from = space + 1;
            if (flush && out.size() >= block)
                flush(out);
        }
    };
    out += "</Folder>";
    out += kEol;
    out += "<Placemark><name>";
    AppendText(out, m_texts.carTrack);
    out += "</name>";
    out += kEol;
    out += "<Style><LineStyle><color>7FFF0000</color><width>5</width></LineStyle></Style>";
    out += kEol;
    out += "<LineString id=\"CarRoute\"><tessellate>1</tessellate>";
    out += kEol;
    out += "<coordinates>";
    appendRoute([](char* p, std::size_t) { return PutLiteral(p, ",0"); });
    out += "</coordinates></LineString>";
    out += kEol;
    out += "</Placemark>";
    out += kEol;
    out += "<Placemark><name>";
    AppendText(out, m_texts.carTrack);
    out += " (";
    AppendText(out, m_texts.speedTitle);
    out += ")</name>";
    out += kEol;
    out += "<Style><LineStyle><color>7F00FFFF</color><width>4</width></LineStyle></Style>";
    out += kEol;
    out += "<LineString id=\"SpeedRoute\"><tessellate>1</tessellate><altitudeMode>relativeToGround</altitudeMode>";
    out += kEol;
    out += "<coordinates>";
    appendRoute([this](char* p, std::size_t placemark) {
        *p++ = ',';
        return PutUnsigned(p, m_routeSpeeds[placemark]);
    });
    out += "</coordinates></LineString>";
    out += kEol;
    out += "</Placemark>";
    out += kEol;
    out += "</Folder>";
    out += kEol;
    out += "</kml>";
    out += kEol;
}

}  // namespace tl
