// The texts of the track exports on their own: the interval box's reading,
// CSV quoting, the units of the description, and XML that stays well-formed
// whatever the language texts hold.
#include "player/export/meta/MetaFormat.h"

#include "player/core/GpsHelpers.h"
#include "player/core/TimeHelpers.h"

#include <QStringList>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace {

using namespace tl;

// Feeds fixed inputs to the functions that write the CSV and KML track exports and compares the
// text that comes back. SensorRecord supplies one known sensor record, which the tests use as it
// is or change in a few fields. The CSV checks then go from single lines to a day of records,
// where AppendCsvLine must agree with the independent ReferenceCsvLine. The KML checks build
// documents with KmlDocument and either parse them or search them for exact pieces. The writers
// append to the string they are given, so the order of calls is the order of the output.
TEST(MetaFormat, IntervalTextReadsItemsAndTypedNumbers)
{
    // The number is taken as seconds unless a minute word follows, with or without a space: "7"
    // gives 7, while "3min" gives 3 * 60 = 180. Results stay within 1 to 86400, so zero, negative
    // and unreadable input all end at 1.
    const struct {
        const char* text;
        int seconds;
    } cases[] = {
        {"15 sec", 15}, {"30 sec", 30}, {"1 min", 60}, {"5 min", 300},  // the items
        {"7", 7},       {" 20 s ", 20}, {"2 min", 120}, {"3min", 180},  // typed
        {"0", 1},       {"-5", 1},      {"abc", 1},     {"", 1},        // nothing usable: 1 second
        {"99999", 86400},                                                // at most a day
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseIntervalText(QString::fromLatin1(c.text)), c.seconds) << c.text;
}

// A comma, a double quote, a line feed or a carriage return forces quotes around the field, and
// quotes inside it are doubled. Anything else, the empty field included, is written bare.
TEST(MetaFormat, CsvFieldsAreQuotedOnlyWhenTheyMustBe)
{
    const struct {
        std::string_view field;
        const char* written;
    } cases[] = {
        {"37.566305", "37.566305"}, {"", ""},           {"O", "O"},
        {"a,b", "\"a,b\""},         {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""}, {"cr\rhere", "\"cr\rhere\""},
    };
    for (const auto& c : cases) {
        std::string out;
        AppendCsvField(out, c.field);
        EXPECT_EQ(out, c.written) << c.field;
    }
}

// The second argument picks the unit: 0 keeps km/h or metres, 1 gives mph and feet, 2 gives knots
// and feet. Results go to the nearest whole number: 100 km/h is 53.996 knots and gives 54, where
// cutting off would give 53. Below zero, -10 m is -32.8 feet and gives -33.
TEST(MetaFormat, DescriptionNumbersFollowTheirUnitWords)
{
    EXPECT_EQ(SpeedInUnit(100, 0), 100);
    EXPECT_EQ(SpeedInUnit(100, 1), 62);  // mph
    EXPECT_EQ(SpeedInUnit(100, 2), 54);  // knots
    EXPECT_EQ(AltitudeInUnit(100, 0), 100);
    EXPECT_EQ(AltitudeInUnit(100, 1), 328);  // feet
    EXPECT_EQ(AltitudeInUnit(100, 2), 328);
    EXPECT_EQ(AltitudeInUnit(-10, 1), -33);
}

TEST(MetaFormat, GpsStatesWithoutAPosition)
{
    // Everything but the status stays zero, so the status alone decides: above zero is a fix, even
    // at position 0, 0, and zero or below is none.
    MediaFrameInfo info{};
    for (const int status : {-3, -2, -1, 0}) {
        info.gpsStatus = std::int8_t(status);
        EXPECT_FALSE(HasGpsFix(info)) << status;
    }
    for (const int status : {1, 2, 9}) {
        info.gpsStatus = std::int8_t(status);
        EXPECT_TRUE(HasGpsFix(info)) << status;
    }
}

// The values differ wherever a mix-up would matter: speed is 61 but gpsSpeed is 60, and the bit
// groups have different bits set. Tests compare whole output strings against these numbers, so
// changing one here means changing the expected texts too.
MediaFrameInfo SensorRecord()
{
    MediaFrameInfo info{};
    info.kind = kFrameSensor;
    const SYSTEMTIME t = MakeSystemTime(2024, 3, 17, 9, 5, 7);  // a Sunday
    info.time = std::uint32_t(SystemTimeToTime(t));
    info.milliseconds = 40;
    info.gpsStatus = 1;
    info.latitude = -3733.9780;   // 37 deg 33.978 min south
    info.longitude = 12658.6740;  // 126 deg 58.674 min east
    info.gpsSpeed = 60;
    info.altitude = 35;
    info.heading = 90;
    info.gX = 125;
    info.gY = -1500;
    info.gZ = 1004;
    info.signalBits = 0x05;
    info.alarmBits = 0x08;
    info.alarmOutBits = 0x02;
    info.speed = 61;
    info.rpm = 3200;
    return info;
}

// Traces one record through the line. Latitude -3733.9780 becomes -(37 + 33.978 / 60) =
// -37.566300, and gZ 1004 becomes 1.004 - 1 = 0.004, with one g taken off. Signal bits 0x05 put an
// O in fields 15 and 17, alarm bits 0x08 in field 23, and output bits 0x02 in field 26.
TEST(MetaFormat, CsvLineHasItsTwentySixFieldsInTheCLocale)
{
    // Numbers keep their decimal point in a locale that writes a comma.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // A null return means the locale is not installed and the current one stays in force, so the
    // line is still checked, only without the decimal comma. The earlier name was copied into a
    // string because a later setlocale call may overwrite the text it returned.
    const bool comma = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    std::string line;
    AppendCsvLine(line, SensorRecord());
    // The locale belongs to the whole process, so it is put back before the checks and does not
    // leak into later tests.
    std::setlocale(LC_ALL, previous.c_str());
    if (!comma)
        GTEST_LOG_(INFO) << "no de_DE.UTF-8 locale: checked in the process locale only";
    EXPECT_EQ(line, "2024.03.17 09:05:07 0040,61,3200,,0.125,-1.500,0.004,,-37.566300,126.977900,35,60,90,,"
                    "O,,O,,,,,,O,,,O\r\n");
    // 25 commas separate 26 fields. Counting them works because no field of this record contains a
    // comma.
    EXPECT_EQ(std::count(line.begin(), line.end(), ','), 25);
}

// The order of the cases matters: each one is checked against whatever the line before it left
// behind. The first two are equal, and later ones step back in time. 2106.02.07 06:28:15 is the
// largest value of the 32-bit seconds, 4294967295.
TEST(MetaFormat, CsvTimeFollowsRecordsAcrossSecondsDaysAndYears)
{
    // Lines share the text of their second and of their day: one record
    // after another must still show its own date and clock, whether the
    // second, the day or the year changed, or the time went back.
    const struct {
        int year, month, day, hour, minute, second;
        const char* text;
    } cases[] = {
        {2024, 3, 17, 9, 5, 7, "2024.03.17 09:05:07 "},   {2024, 3, 17, 9, 5, 7, "2024.03.17 09:05:07 "},
        {2024, 3, 17, 23, 59, 59, "2024.03.17 23:59:59 "}, {2024, 3, 18, 0, 0, 0, "2024.03.18 00:00:00 "},
        {2024, 3, 19, 0, 0, 0, "2024.03.19 00:00:00 "},    {2023, 12, 31, 23, 59, 59, "2023.12.31 23:59:59 "},
        {2024, 2, 29, 12, 0, 0, "2024.02.29 12:00:00 "},   {1970, 1, 1, 0, 0, 1, "1970.01.01 00:00:01 "},
        {2106, 2, 7, 6, 28, 15, "2106.02.07 06:28:15 "},   {2024, 3, 17, 9, 5, 8, "2024.03.17 09:05:08 "},
    };
    MediaFrameInfo info = SensorRecord();
    for (const auto& c : cases) {
        info.time = std::uint32_t(SystemTimeToTime(MakeSystemTime(c.year, c.month, c.day, c.hour, c.minute, c.second)));
        std::string line;
        AppendCsvLine(line, info);
        // Date, clock and their two spaces take 10 + 1 + 8 + 1 = 20 characters. The milliseconds
        // follow as four digits, so 40 reads 0040.
        EXPECT_EQ(line.substr(0, 20), c.text);
        EXPECT_EQ(line.substr(20, 5), "0040,");
    }
}

TEST(MetaFormat, ImpossiblePositionsAreRefusedByBothFormats)
{
    // NMEA degrees and minutes as a glitched record may hold them: the CSV
    // line leaves the position empty exactly where the KML export gives no
    // placemark, and never writes "nan", "inf" or a 300-digit number.
    constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // A lone comma in the last column stands for two empty fields, and one bad coordinate empties
    // both. The limits are inclusive: 9000.0 is exactly 90 degrees and is kept, while 9000.01 is
    // 90 degrees 0.01 minutes, about 90.000167, and is refused.
    const struct {
        double latitude, longitude;
        const char* fields;  // CSV fields 9 and 10
    } cases[] = {
        {3733.9780, 12658.6740, "37.566300,126.977900"},
        {9000.0, 18000.0, "90.000000,180.000000"},  // the poles and the date line are on the globe
        {-9000.0, -18000.0, "-90.000000,-180.000000"},
        {0.0, 0.0, "0.000000,0.000000"},
        {kNan, 12658.6740, ","},
        {3733.9780, -kNan, ","},
        {kInf, 0.0, ","},
        {0.0, -kInf, ","},
        {1e308, 0.0, ","},
        {-1e308, -1e308, ","},
        {9000.01, 0.0, ","},   // just beyond the pole
        {0.0, -18000.01, ","},
        {9100.0, 12658.6740, ","},
        {3733.9780, 18100.0, ","},
        {std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::lowest(), ","},
    };
    for (const auto& c : cases) {
        MediaFrameInfo info = SensorRecord();
        info.latitude = c.latitude;
        info.longitude = c.longitude;
        std::string line;
        AppendCsvLine(line, info);
        // Trimming takes off the CR LF so that the last field is clean. Plain splitting is enough
        // because these lines have no quoted fields.
        const QStringList fields = QString::fromStdString(line).trimmed().split(u',');
        // An assertion, not an expectation, because the next lines index into the list.
        ASSERT_EQ(fields.size(), 26) << line;
        EXPECT_EQ(fields[8] + u',' + fields[9], QString::fromLatin1(c.fields)) << c.latitude << " " << c.longitude;
        // PossiblePosition must agree with the CSV line on each row, so the expected text serves
        // as the expected answer as well.
        const bool possible = std::string_view(c.fields) != ",";
        EXPECT_EQ(PossiblePosition(info), possible) << c.latitude << " " << c.longitude;
        // A coordinate of 1e308 written in full would alone take 309 digits, so the length limit
        // catches it.
        EXPECT_LT(line.size(), 120u) << line;
        for (const char* word : {"nan", "inf"})
            EXPECT_EQ(QString::fromStdString(line).toLower().indexOf(QLatin1String(word)), -1) << line;
        // The rest of the line stays the record's.
        EXPECT_EQ(fields.mid(10, 3).join(u','), QStringLiteral("35,60,90"));
    }
}

// Parses a document; empty when it is well-formed, else the first error.
QString XmlError(const std::string& document)
{
    QXmlStreamReader xml(QByteArray::fromStdString(document));
    // The reader also reports the end once it meets an error, so the loop stops on a broken
    // document. A document cut short counts as an error too.
    while (!xml.atEnd())
        xml.readNext();
    return xml.hasError() ? xml.errorString() : QString();
}

TEST(MetaFormat, KmlStaysWellFormedWhateverTheTextsHold)
{
    // Each text carries characters that would break the markup if copied raw. "]]>" matters most,
    // since it would close the CDATA section that holds the description.
    MetaTexts texts;
    texts.time = "<b>Time & \"date\"</b> ]]> end";
    texts.speed = "Speed <&\">";
    texts.altitude = "Alt ' \x01 itude";  // a control character XML does not allow
    texts.carTrack = "Track <&\"> 'x'";
    texts.speedTitle = "]]>";
    texts.weekdays.fill("<Sun&day>");
    texts.courses.fill("N&E");
    KmlDocument kml(texts, 0, 0);
    std::string doc;
    const SYSTEMTIME start = MakeSystemTime(2024, 3, 17, 9, 5, 0);
    // Header, placemark and closing have to come in this order: the header leaves elements open,
    // and the document parses only after the closing has ended them.
    kml.AppendHeader(doc, start, MakeSystemTime(2024, 3, 17, 9, 5, 30, 999));
    kml.AppendPlacemark(doc, SensorRecord());
    kml.AppendClosing(doc);
    ASSERT_EQ(XmlError(doc), QString());

    // The texts come back as they were (but for the control character).
    QXmlStreamReader xml(QByteArray::fromStdString(doc));
    QStringList names;
    QString description;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // readElementText undoes the XML escaping once, so names compare equal to the original
        // texts. Inside CDATA nothing is unescaped, so the description's HTML entities are still
        // visible as entities.
        if (xml.name() == QLatin1String("name"))
            names << xml.readElementText();
        else if (xml.name() == QLatin1String("description"))
            description += xml.readElementText();
    }
    EXPECT_TRUE(names.contains(QStringLiteral("Track <&\"> 'x'"))) << names.join(u'|').toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("Track <&\"> 'x' (]]>)"))) << names.join(u'|').toStdString();
    // The description is HTML: the texts are in it as entities.
    EXPECT_NE(description.indexOf(QStringLiteral("&lt;b&gt;Time &amp; &quot;date&quot;&lt;/b&gt; ]]&gt; end")), -1)
        << description.toStdString();
    EXPECT_NE(description.indexOf(QStringLiteral("(N&amp;E)")), -1);
    // Two spaces are expected: one replaces the control character, the other was in the text
    // already.
    EXPECT_NE(description.indexOf(QStringLiteral("Alt &apos;  itude")), -1);
}

// Filler words stand in every other slot, so a wrong index shows up in the output. Weekday 0 is
// Sunday, and the course text is looked up by the heading in degrees, here 90.
TEST(MetaFormat, PlacemarkDescriptionByDateFormatAndUnits)
{
    MetaTexts texts;
    texts.time = "Time";
    texts.weekdays.fill("Other");
    texts.weekdays[0] = "Sunday";
    texts.courses.fill("?");
    texts.courses[90] = "E";
    // Format 0 puts the weekday after a year-first date; 1 and 2 put it before a month-first or
    // day-first one. The speed comes from gpsSpeed: 60 km/h is 37.28 mph, written 37, and 32.4
    // knots, written 32. An altitude of 35 m is 114.8 feet, written 115.
    const struct {
        int dateFormat;
        int useMile;
        const char* description;
    } cases[] = {
        {0, 0, "Time&nbsp;:&nbsp;2024.03.17&nbsp;(Sunday)&nbsp;09:05:07<BR>Speed&nbsp;:&nbsp;60&nbsp;km/h&nbsp;&nbsp;(E)"
               "<BR>Altitude&nbsp;:&nbsp;35&nbsp;m<BR>GSensorX&nbsp;:&nbsp;0.12<BR>GSensorY&nbsp;:&nbsp;-1.50<BR>"
               "GSensorZ&nbsp;:&nbsp;0.00"},
        {1, 1, "Time&nbsp;:&nbsp;(Sunday)&nbsp;03.17.2024&nbsp;09:05:07<BR>Speed&nbsp;:&nbsp;37&nbsp;MPH&nbsp;&nbsp;(E)"
               "<BR>Altitude&nbsp;:&nbsp;115&nbsp;ft<BR>"},
        {2, 2, "Time&nbsp;:&nbsp;(Sunday)&nbsp;17.03.2024&nbsp;09:05:07<BR>Speed&nbsp;:&nbsp;32&nbsp;kn&nbsp;&nbsp;(E)"
               "<BR>Altitude&nbsp;:&nbsp;115&nbsp;ft<BR>"},
    };
    for (const auto& c : cases) {
        KmlDocument kml(texts, c.dateFormat, c.useMile);
        std::string doc;
        kml.AppendPlacemark(doc, SensorRecord());
        EXPECT_NE(doc.find(std::string("<description><![CDATA[") + c.description), std::string::npos)
            << c.dateFormat << "/" << c.useMile << "\n"
            << doc;
        // Position, view and icon heading do not depend on the settings.
        EXPECT_NE(doc.find("<LookAt><latitude>-37.566300</latitude><longitude>126.977900</longitude><range>500"
                           "</range><heading>90</heading></LookAt>\r\n"),
                  std::string::npos);
        EXPECT_NE(doc.find("<heading>-90</heading></IconStyle></Style><Point>"), std::string::npos);
        // Coordinates put longitude before latitude, the reverse of the LookAt element. The third
        // number is the record's speed, 61, not its altitude, 35.
        EXPECT_NE(doc.find("<coordinates>126.977900,-37.566300,61</coordinates></Point>\r\n</Placemark>\r\n"),
                  std::string::npos);
    }
}

TEST(MetaFormat, SpanFolderNameByDateFormat)
{
    // Day and month differ, so a swapped order cannot pass unnoticed. The 999 milliseconds of the
    // end must not appear in the name.
    const SYSTEMTIME start = MakeSystemTime(2024, 3, 7, 9, 5, 0);
    const SYSTEMTIME end = MakeSystemTime(2024, 3, 8, 9, 5, 0, 999);
    const MetaTexts texts;
    const char* expected[] = {"<Folder><name>2024.03.07 09:05:00 - 2024.03.08 09:05:00</name>\r\n",
                              "<Folder><name>03.07.2024 09:05:00 - 03.08.2024 09:05:00</name>\r\n",
                              "<Folder><name>07.03.2024 09:05:00 - 08.03.2024 09:05:00</name>\r\n"};
    for (int format = 0; format < 3; ++format) {
        std::string doc;
        KmlDocument(texts, format, 0).AppendHeader(doc, start, end);
        EXPECT_TRUE(doc.starts_with("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><kml xmlns=\""));
        // The header ends with the folder's name and leaves the folder open for the placemarks.
        EXPECT_TRUE(doc.ends_with(expected[format])) << doc;
    }
}

}  // namespace

// ---- the CSV line against a plain formatter ----------------------------------

namespace {

using namespace tl;


// The CSV line written the plain way, one field at a time through printf and
// to_chars (the form the line writer must keep byte for byte).
std::string ReferenceCsvLine(const MediaFrameInfo& info)
{
    auto fixed = [](double value, int precision) {
        // The widest double in fixed form has 309 digits before the point; with sign, point and
        // six decimals it still fits in 400. to_chars ignores the locale.
        char buffer[400];
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
        return std::string(buffer, r.ptr);
    };
    // The time is widened to 64 bits before multiplying, because seconds times 1000 does not fit
    // in 32 bits.
    const SYSTEMTIME t = MsToSystemTime(std::int64_t(info.time) * 1000);
    char time[64];
    std::snprintf(time, sizeof time, "%.4d.%.2d.%.2d %.2d:%.2d:%.2d %.4d", t.wYear, t.wMonth, t.wDay, t.wHour,
                  t.wMinute, t.wSecond, int(info.milliseconds));
    std::string line = time;
    line += ',' + std::to_string(info.speed) + ',' + std::to_string(info.rpm) + ",,";
    line += fixed(info.gX * 0.001, 3) + ',' + fixed(info.gY * 0.001, 3) + ',' + fixed(info.gZ * 0.001 - 1.0, 3);
    line += ",,";
    double latitude = info.latitude;
    double longitude = info.longitude;
    NmeaToDegrees(latitude, longitude);
    if (std::isfinite(latitude) && std::isfinite(longitude) && std::fabs(latitude) <= 90 && std::fabs(longitude) <= 180)
        line += fixed(latitude, 6) + ',' + fixed(longitude, 6);
    else
        line += ',';
    line += ',' + std::to_string(info.altitude) + ',' + std::to_string(info.gpsSpeed) + ',' +
            std::to_string(info.heading) + ',';
    // Each bit, lowest first, writes its own leading comma, followed by O when set. The two groups
    // of four add one more comma, which leaves an empty field before the next group; the last
    // group ends the line.
    for (const auto& [value, count] : {std::pair{unsigned(info.signalBits), 4}, std::pair{unsigned(info.alarmBits), 4},
                                       std::pair{unsigned(info.alarmOutBits), 2}}) {
        for (int bit = 0; bit < count; ++bit)
            line += (value & (1u << bit)) ? ",O" : ",";
        if (count == 4)
            line += ',';
    }
    return line + "\r\n";
}

TEST(MetaFormat, CsvLinesOfADayAreThoseOfThePlainFormatter)
{
    // Every 16-bit G-sensor value.
    MediaFrameInfo info{};
    info.kind = kFrameSensor;
    info.time = 1710460800;  // 2024-03-15 00:00:00
    // The counter is an int because a 16-bit one could never pass 32767 and end the loop. gY runs
    // the other way: -v - 1 maps -32768 to 32767 and back, so it stays in range where plain -v
    // would not.
    for (int v = -32768; v <= 32767; ++v) {
        info.gX = std::int16_t(v);
        info.gY = std::int16_t(-v - 1);
        info.gZ = std::int16_t(v);
        std::string line;
        AppendCsvLine(line, info);
        ASSERT_EQ(line, ReferenceCsvLine(info)) << v;
    }
    // A day of records every 100 ms, with fields of every size, positions on
    // and off the globe (NaN, infinity, out of range, halfway decimals) and
    // every bit pattern.
    std::uint64_t seed = 88172645463325252ull;
    auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    // Some of these sit at rounding edges. 5959.99999999 is just under 60 degrees and must carry
    // over to 60.000000. 9000.00000001 would also round to 90.000000 but lies beyond the pole, so
    // the position stays empty.
    const double odd[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(), 1e308, -0.0, 0.0, 9000.0, -18000.0,
                          9000.00000001, 3733.00003, -12659.000015, 5959.99999999};
    std::string written, expected;
    // 864000 records are 86400 seconds with ten records each.
    for (std::uint32_t k = 0; k < 864000; ++k) {
        info.time = 1710460800 + k / 10;
        // Mostly a value within the record's own tenth of a second, 0 to 999. Each 97th record
        // takes any 16-bit value, so the field may also grow to five digits.
        info.milliseconds = std::uint16_t(k % 97 == 0 ? next() : (k % 10) * 100 + next() % 100);
        const std::uint64_t r = next();
        info.speed = std::uint16_t(k % 50 == 0 ? r : r % 200);
        info.rpm = std::uint16_t(r >> 16);
        info.gX = std::int16_t(r >> 8);
        info.gY = std::int16_t(r % 2001) - 1000;
        // Keeps gZ between 951 and 1049, so that after one g is taken off the field hovers around
        // zero with both signs.
        info.gZ = std::int16_t(1000 + std::int16_t(r >> 24) % 50);
        const std::uint64_t q = next();
        // The remainder becomes a double before the subtraction, as unsigned arithmetic would wrap
        // below zero. The minutes can reach 99.999, so some ordinary values also fall off the
        // globe: 8999.999 is 89 + 99.999 / 60, about 90.67 degrees.
        info.latitude = k % 31 == 0 ? odd[q % std::size(odd)] : (double(q % 18000000) - 9000000) / 1000.0;
        info.longitude = k % 37 == 0 ? odd[(q >> 8) % std::size(odd)] : (double((q >> 24) % 36000000) - 18000000) / 1000.0;
        info.altitude = std::int16_t(next());
        info.gpsSpeed = std::uint16_t(q >> 40);
        info.heading = std::uint16_t(q >> 48) % 400;
        info.signalBits = std::uint8_t(r >> 32);
        info.alarmBits = std::uint16_t(r >> 40);
        info.alarmOutBits = std::uint16_t(r >> 56);
        // All lines go into one string without clearing it, so this also checks that the writer
        // leaves earlier text alone.
        AppendCsvLine(written, info);
        expected += ReferenceCsvLine(info);
    }
    // Equal sizes are required first, because the mismatch search below runs over the length of
    // the first string only and would read past a shorter second one.
    ASSERT_EQ(written.size(), expected.size());
    // Compared inside EXPECT_TRUE so that a failure does not print two strings of tens of
    // megabytes; the block below shows just the differing line.
    EXPECT_TRUE(written == expected);
    const auto differ = std::mismatch(written.begin(), written.end(), expected.begin());
    if (differ.first != written.end()) {
        const std::size_t at = std::size_t(differ.first - written.begin());
        // Steps back to the start of the line. In the first line there is no newline to find, and
        // npos + 1 wraps to 0, the start of the text. The same offset suits both strings, as they
        // are equal up to that point.
        const std::size_t from = written.rfind('\n', at) + 1;
        ADD_FAILURE() << written.substr(from, 200) << "\n" << expected.substr(from, 200);
    }
}

}  // namespace
