#include "player/export/meta/MetaFormat.h"

#include "common/LangText.h"
#include "player/core/GpsHelpers.h"
#include "player/core/TextHelpers.h"
#include "player/core/TimeHelpers.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tl {

namespace {

constexpr std::string_view kEol = "\r\n";

// Numbers through std::to_chars: the C locale's form whatever the process
// locale is (to_chars does not read the locale).
void AppendInt(std::string& out, long long value)
{
    char buffer[24];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, std::size_t(r.ptr - buffer));
}

// value with precision (0-6) decimals exactly as to_chars writes it below
// (rounded to nearest from the double's exact value, a "-" for every negative
// value, -0 included), made with integers where they give the same digits:
// a scaled magnitude below 2^31, whose product is then within 2.5e-7 of the
// exact one, and a scaled fraction not within 1e-6 of one half. False for
// the rest (infinities and NaN among them).
bool AppendFixedShort(std::string& out, double value, int precision)
{
    static constexpr double kScale[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
    static constexpr std::uint32_t kPower[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    if (precision < 0 || precision > 6)
        return false;
    const double scaled = std::fabs(value) * kScale[precision];
    if (!(scaled < 2147483648.0))
        return false;
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    if (std::fabs(fraction - 0.5) < 1e-6)
        return false;
    const std::uint64_t n = std::uint64_t(whole) + (fraction > 0.5 ? 1 : 0);
    char buffer[24];
    char* const end = buffer + sizeof buffer;
    char* p = end;
    std::uint64_t integer = n / kPower[precision];
    std::uint32_t decimals = std::uint32_t(n % kPower[precision]);
    for (int d = 0; d < precision; ++d) {
        *--p = char('0' + decimals % 10);
        decimals /= 10;
    }
    if (precision > 0)
        *--p = '.';
    do {
        *--p = char('0' + integer % 10);
        integer /= 10;
    } while (integer != 0);
    if (std::signbit(value))
        *--p = '-';
    out.append(p, std::size_t(end - p));
    return true;
}

void AppendFixed(std::string& out, double value, int precision)
{
    if (AppendFixedShort(out, value, precision))
        return;
    // Room for the largest double in fixed notation.
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    if (r.ec == std::errc())
        out.append(buffer, std::size_t(r.ptr - buffer));
}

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

void AppendCsvLine(std::string& out, const MediaFrameInfo& info)
{
    // The date and time text changes once a second: the records of one
    // second share it.
    struct SecondText {
        bool known = false;
        std::uint32_t time = 0;
        std::string text;  // "YYYY.MM.DD HH:MM:SS "
    };
    static thread_local SecondText second;
    if (!second.known || second.time != info.time) {
        const SYSTEMTIME t = MsToSystemTime(std::int64_t(info.time) * 1000);
        second.text.clear();
        AppendDate(second.text, t, 0);
        second.text += ' ';
        AppendClock(second.text, t);
        second.text += ' ';
        second.time = info.time;
        second.known = true;
    }
    std::string& time = second.text;
    const std::size_t secondLength = time.size();
    AppendPadded(time, info.milliseconds, 4);
    AppendCsvField(out, time);
    time.resize(secondLength);
    // The other fields are numbers and "O", which never need quotes.
    out += ',';
    AppendInt(out, info.speed);
    out += ',';
    AppendInt(out, info.rpm);
    out += ",,";
    AppendFixed(out, info.gX * 0.001, 3);
    out += ',';
    AppendFixed(out, info.gY * 0.001, 3);
    out += ',';
    AppendFixed(out, info.gZ * 0.001 - 1.0, 3);
    out += ",,";
    if (PossiblePosition(info)) {
        const auto [latitude, longitude] = Degrees(info);
        AppendFixed(out, latitude, 6);
        out += ',';
        AppendFixed(out, longitude, 6);
    } else {
        out += ',';
    }
    out += ',';
    AppendInt(out, info.altitude);
    out += ',';
    AppendInt(out, info.gpsSpeed);
    out += ',';
    AppendInt(out, info.heading);
    out += ',';
    auto bits = [&out](unsigned value, int count) {
        for (int bit = 0; bit < count; ++bit) {
            out += ',';
            if (value & (1u << bit))
                out += 'O';
        }
    };
    bits(info.signalBits, 4);
    out += ',';
    bits(info.alarmBits, 4);
    out += ',';
    bits(info.alarmOutBits, 2);
    out += kEol;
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
    // Room for the routes of a few hours of placemarks: memory not written
    // to costs nothing, and a day's routes move only a few times as they grow.
    m_carList.reserve(std::size_t(1) << 20);
    m_speedList.reserve(std::size_t(1) << 20);
    AppendText(m_timeXml, texts.time);
    AppendText(m_speedXml, texts.speed);
    AppendText(m_altitudeXml, texts.altitude);
    for (std::size_t d = 0; d < m_weekdayXml.size(); ++d)
        AppendText(m_weekdayXml[d], texts.weekdays[d]);
    for (std::size_t c = 0; c < m_courseXml.size(); ++c)
        AppendText(m_courseXml[c], texts.CourseWord(unsigned(c)));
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

void KmlDocument::AppendPlacemark(std::string& out, const MediaFrameInfo& info)
{
    const SYSTEMTIME t = RecordTime(info);
    const auto [latitude, longitude] = Degrees(info);
    const std::string_view weekday = t.wDayOfWeek < 7 ? std::string_view(m_weekdayXml[t.wDayOfWeek]) : std::string_view();

    out += "<Placemark><name></name>";
    out += kEol;
    out += "<description><![CDATA[";
    // The time line.
    out += m_timeXml;
    out += "&nbsp;:&nbsp;";
    if (m_dateFormat == 1 || m_dateFormat == 2) {
        out += '(';
        out += weekday;
        out += ")&nbsp;";
        AppendDate(out, t, m_dateFormat);
        out += "&nbsp;";
    } else {
        AppendDate(out, t, m_dateFormat);
        out += "&nbsp;(";
        out += weekday;
        out += ")&nbsp;";
    }
    AppendClock(out, t);
    out += "<BR>";
    // The values, in the units the words name.
    const bool imperial = m_useMile == 1 || m_useMile == 2;
    out += m_speedXml;
    out += "&nbsp;:&nbsp;";
    AppendInt(out, SpeedInUnit(info.gpsSpeed, m_useMile));
    out += m_useMile == 1 ? "&nbsp;MPH" : m_useMile == 2 ? "&nbsp;kn" : "&nbsp;km/h";
    out += "&nbsp;&nbsp;(";
    out += m_courseXml[std::min<std::size_t>(info.heading, 360)];
    out += ")<BR>";
    out += m_altitudeXml;
    out += "&nbsp;:&nbsp;";
    AppendInt(out, AltitudeInUnit(info.altitude, m_useMile));
    out += imperial ? "&nbsp;ft" : "&nbsp;m";
    out += "<BR>GSensorX&nbsp;:&nbsp;";
    AppendFixed(out, info.gX * 0.001, 2);
    out += "<BR>GSensorY&nbsp;:&nbsp;";
    AppendFixed(out, info.gY * 0.001, 2);
    out += "<BR>GSensorZ&nbsp;:&nbsp;";
    AppendFixed(out, info.gZ * 0.001 - 1.0, 2);
    out += "]]></description>";
    out += kEol;

    out += "<LookAt><latitude>";
    AppendFixed(out, latitude, 6);
    out += "</latitude><longitude>";
    AppendFixed(out, longitude, 6);
    out += "</longitude><range>500</range><heading>";
    AppendInt(out, info.heading);
    out += "</heading></LookAt>";
    out += kEol;

    out += "<Style>";
    AppendIconStyle(out, "df00ff00");
    out += "<heading>";
    AppendInt(out, int(info.heading) - 180);
    out += "</heading></IconStyle></Style>";
    out += "<Point><extrude>1</extrude><altitudeMode>relativeToGround</altitudeMode>";
    out += kEol;
    out += "<coordinates>";
    const std::size_t coordinates = out.size();
    AppendFixed(out, longitude, 6);
    out += ',';
    AppendFixed(out, latitude, 6);
    const std::size_t position = out.size();
    out += ',';
    AppendInt(out, info.speed);
    out += "</coordinates></Point>";
    out += kEol;
    out += "</Placemark>";
    out += kEol;

    // The two routes: "lon,lat,0 " and "lon,lat,speed ".
    const std::string_view lonLat(out.data() + coordinates, position - coordinates);
    m_carList += lonLat;
    m_carList += ",0 ";
    m_speedList += lonLat;
    m_speedList += ',';
    AppendInt(m_speedList, info.gpsSpeed);
    m_speedList += ' ';
    ++m_placemarks;
}

void KmlDocument::AppendClosing(std::string& out) const
{
    out.reserve(out.size() + m_carList.size() + m_speedList.size() + 2048);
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
    out += m_carList;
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
    out += m_speedList;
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
