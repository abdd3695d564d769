// The texts of the track exports: one CSV line per GPS and sensor record, and
// the pieces of the KML file (header, one placemark per chosen record, the
// closing part with the car track and the speed line).
//
// Every number is written in the C locale (a decimal point whatever the
// process locale); every text that comes from the language file is escaped
// for XML (and for the HTML of a placemark's description), and a CSV field
// that holds a comma, a quote or a line break is quoted as RFC 4180 says.
// Lines end in CR LF.
//
// Pure functions of their arguments: safe on any thread.
#pragma once

#include "common/SystemTime.h"
#include "player/core/RecordingFiles.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tl {

// The language texts a KML file uses, as UTF-8, taken once before an export
// (the GUI texts TIME, Speed, Altitude, CARTRACK, SPEED, the weekday words
// and the compass words).
struct MetaTexts {
    QByteArray time = "TIME";
    QByteArray speed = "Speed";
    QByteArray altitude = "Altitude";
    QByteArray carTrack = "CARTRACK";
    QByteArray speedTitle = "SPEED";
    std::array<QByteArray, 7> weekdays;   // Sunday first
    std::array<QByteArray, 360> courses;  // the compass word of each whole degree
    QByteArray noCourse = "X";            // a course of 360 or more

    // The texts of the loaded language file.
    static MetaTexts FromLanguage();
    // The compass word of a recorded course.
    const QByteArray& CourseWord(unsigned course) const { return course < 360 ? courses[course] : noCourse; }
};

// A GPS status that holds a position (1 or more). 0 is an invalid fix, -1 no
// data, -2 the GPS filter and -3 an unplugged receiver: none of them has a
// position to show.
inline bool HasGpsFix(const MediaFrameInfo& info) { return info.gpsStatus >= 1; }

// Whether the record's position lies on the globe: finite degrees, latitude
// within 90 and longitude within 180 either way. A glitched record may hold
// any bits there (NaN, infinity, 1e308); both exports refuse such a
// position: the KML file gives it no placemark, the CSV line leaves its
// latitude and longitude empty.
bool PossiblePosition(const MediaFrameInfo& info);

// The placemark interval of the interval box: the item's seconds when its
// text is chosen, else the typed text read as a number of seconds (a unit
// word after it: "min" for minutes, anything else seconds). Nothing usable,
// 0 or less gives 1 second.
int ParseIntervalText(QStringView text);

// Speed and altitude in the units the description names: USEMILE 1 miles an
// hour and feet, 2 knots and feet, any other value as recorded (km/h, m).
int SpeedInUnit(int kmh, int useMile);
int AltitudeInUnit(int metres, int useMile);

// A field of a CSV line: as it is, or in double quotes (inner quotes
// doubled) when it holds a comma, a quote, CR or LF.
void AppendCsvField(std::string& out, std::string_view field);

// The CSV line of one kind-4 record, CR LF included: 26 fields (time with
// milliseconds, pulse speed, rpm, G-sensor X, Y, Z - 1, latitude, longitude
// in degrees, altitude, GPS speed, course, signals 1-4, alarm inputs 1-4,
// alarm outputs 1-2, with empty separating fields); latitude and longitude
// empty when the position is impossible (PossiblePosition).
void AppendCsvLine(std::string& out, const MediaFrameInfo& info);

// Text as XML character data: & < > " ' as entities; characters XML does
// not allow (C0 controls but tab, CR and LF) are dropped.
void AppendXmlText(std::string& out, std::string_view utf8);

// The address of the arrow icon of the placemarks and shared styles.
inline constexpr char kKmlArrowIcon[] = "http://maps.google.com/mapfiles/kml/shapes/arrow.png";
// The namespace of the kml element (KML 2.1).
inline constexpr char kKmlNamespace[] = "http://earth.google.com/kml/2.1";

// The KML file piece by piece. Keeps the car track and speed line of the
// placemarks written so far for the closing part.
class KmlDocument {
public:
    KmlDocument(const MetaTexts& texts, int dateFormat, int useMile);

    // Byte-order mark, XML declaration, the GPS-Track folder, the two shared
    // styles and the span folder named by the span's start and end.
    void AppendHeader(std::string& out, const SYSTEMTIME& spanStart, const SYSTEMTIME& spanEnd) const;
    // Room for the routes of this many placemarks, taken at once: a route
    // that grows moves, and every fresh page costs a fault.
    void ReserveRoutes(std::size_t placemarks);
    // One placemark; the record's time is card time (seconds and milliseconds).
    void AppendPlacemark(std::string& out, const MediaFrameInfo& info);
    // End of the span folder, the car track, the speed line, end of file.
    // With a flush, out is handed to it whenever it holds block bytes or
    // more (flush empties it), so that the routes do not gather in out whole.
    void AppendClosing(std::string& out, std::size_t block = 0,
                       const std::function<void(std::string&)>& flush = {}) const;

    int Placemarks() const { return m_placemarks; }

private:
    const MetaTexts& m_texts;
    // The texts of a placemark, escaped once: time, speed, altitude, the
    // weekdays and the compass words (the last one for a course of 360 or more).
    std::string m_timeXml, m_speedXml, m_altitudeXml;
    std::array<std::string, 7> m_weekdayXml;
    std::array<std::string, 361> m_courseXml;
    int m_dateFormat;
    int m_useMile;
    int m_placemarks = 0;
    // The placemarks' positions ("lon,lat" as their coordinates show them,
    // each followed by a space) and GPS speeds: the car track and the speed
    // line are made of them at the end.
    std::string m_routePoints;
    std::vector<std::uint16_t> m_routeSpeeds;
    std::vector<char> m_placemark;  // a placemark's text as it is made
};

}  // namespace tl
