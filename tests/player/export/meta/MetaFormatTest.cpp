// The texts of the track exports on their own: the interval box's reading,
// CSV quoting, the units of the description, and XML that stays well-formed
// whatever the language texts hold.
#include "player/export/meta/MetaFormat.h"

#include "player/core/TimeHelpers.h"

#include <QStringList>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <clocale>
#include <limits>

namespace {

using namespace tl;

TEST(MetaFormat, IntervalTextReadsItemsAndTypedNumbers)
{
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

TEST(MetaFormat, CsvLineHasItsTwentySixFieldsInTheCLocale)
{
    // Numbers keep their decimal point in a locale that writes a comma.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    const bool comma = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    std::string line;
    AppendCsvLine(line, SensorRecord());
    std::setlocale(LC_ALL, previous.c_str());
    if (!comma)
        GTEST_LOG_(INFO) << "no de_DE.UTF-8 locale: checked in the process locale only";
    EXPECT_EQ(line, "2024.03.17 09:05:07 0040,61,3200,,0.125,-1.500,0.004,,-37.566300,126.977900,35,60,90,,"
                    "O,,O,,,,,,O,,,O\r\n");
    EXPECT_EQ(std::count(line.begin(), line.end(), ','), 25);
}

TEST(MetaFormat, ImpossiblePositionsAreRefusedByBothFormats)
{
    // NMEA degrees and minutes as a glitched record may hold them: the CSV
    // line leaves the position empty exactly where the KML export gives no
    // placemark, and never writes "nan", "inf" or a 300-digit number.
    constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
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
        const QStringList fields = QString::fromStdString(line).trimmed().split(u',');
        ASSERT_EQ(fields.size(), 26) << line;
        EXPECT_EQ(fields[8] + u',' + fields[9], QString::fromLatin1(c.fields)) << c.latitude << " " << c.longitude;
        const bool possible = std::string_view(c.fields) != ",";
        EXPECT_EQ(PossiblePosition(info), possible) << c.latitude << " " << c.longitude;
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
    while (!xml.atEnd())
        xml.readNext();
    return xml.hasError() ? xml.errorString() : QString();
}

TEST(MetaFormat, KmlStaysWellFormedWhateverTheTextsHold)
{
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
    EXPECT_NE(description.indexOf(QStringLiteral("Alt &apos;  itude")), -1);
}

TEST(MetaFormat, PlacemarkDescriptionByDateFormatAndUnits)
{
    MetaTexts texts;
    texts.time = "Time";
    texts.weekdays.fill("Other");
    texts.weekdays[0] = "Sunday";
    texts.courses.fill("?");
    texts.courses[90] = "E";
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
        EXPECT_NE(doc.find("<coordinates>126.977900,-37.566300,61</coordinates></Point>\r\n</Placemark>\r\n"),
                  std::string::npos);
    }
}

TEST(MetaFormat, SpanFolderNameByDateFormat)
{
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
        EXPECT_TRUE(doc.ends_with(expected[format])) << doc;
    }
}

}  // namespace
