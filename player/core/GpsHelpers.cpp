/*
 * Converts coordinates in ddmm.mmmm form to signed decimal degrees, to degree, minute and second
 * parts or to display text, and a course to a compass word. The coordinate paths split the
 * absolute value and bring the sign back at the end, as a minus or as the hemisphere.
 * FormatCourseText sorts out courses beyond the circle itself and leaves the choice of sector to
 * GetCourseText. No state is kept between calls.
 */
#include "GpsHelpers.h"

#include "common/LangText.h"
#include "common/Text.h"

#include <cmath>

namespace tl {

namespace {

// Splitting |v| treats both signs alike: -3730.5 gives 37 whole degrees and 30.5 / 60, so 37.5083,
// and the minus returns last.
double nmeaToDegrees(double v)
{
    const double a = std::fabs(v);
    const double d = std::trunc(a * 0.01);
    const double result = d + (a - 100.0 * d) / 60.0;
    return v < 0 ? -result : result;
}

// |v| in ddmm.mmmm as degrees, minutes, seconds and hundredths of a second,
// each truncated.
struct PositionParts {
    long long degrees = 0;
    long long minutes = 0;
    long long seconds = 0;
    long long hundredths = 0;
};

PositionParts splitPosition(double v)
{
    PositionParts p;
    const double a = std::fabs(v);
    // NaN and infinity have no integer value; they and values from 1e15 on give all-zero parts.
    if (!std::isfinite(a) || a >= 1e15)
        return p;
    // 3731.505 splits into 37 degrees, 31 minutes and a fraction of 0.505, which makes 3030
    // hundredths, shown as 30.30 seconds.
    const double d = std::trunc(a * 0.01);
    const double m = std::trunc(a - 100.0 * d);
    const double fraction = a - 100.0 * d - m;  // of a minute
    // Truncate in hundredths of a second; the small allowance keeps a value
    // such as 0.01 minute (written as 0.00999... in binary) at 0.60 seconds.
    long long total = static_cast<long long>(fraction * 6000.0 + 1e-6);
    // The allowance could lift a fraction just under a whole minute to 60.00 seconds.
    if (total > 5999)
        total = 5999;
    if (total < 0)
        total = 0;
    p.degrees = static_cast<long long>(d);
    p.minutes = static_cast<long long>(m);
    p.seconds = total / 100;
    p.hundredths = total % 100;
    return p;
}

QString positionText(double v, const char* positive, const char* negative)
{
    const PositionParts p = splitPosition(v);
    return FormatC("%lld\u02DA%02lld\u2032%02lld.%02lld\u2033%s", p.degrees, p.minutes, p.seconds,
                   p.hundredths, v < 0 ? negative : positive);
}

}  // namespace

void NmeaToDegrees(double& latitude, double& longitude)
{
    latitude = nmeaToDegrees(latitude);
    longitude = nmeaToDegrees(longitude);
}

DegMinSec NmeaToDegMinSec(double& value)
{
    DegMinSec r;
    if (value < 0) {
        r.hemisphere = 0;
        value = std::fabs(value);
    }
    const double a = value;
    // The limit keeps d within int. Beyond it the parts stay zero, though hemisphere and value
    // have already been set.
    if (!std::isfinite(a) || a >= 1e9)
        return r;
    const double d = std::trunc(a * 0.01);
    const double m = std::trunc(a - 100.0 * d);
    r.degrees = int(d);
    r.minutes = int(m);
    r.seconds = float((a - (100.0 * d + m)) * 60.0);
    return r;
}

QString FormatLatitudeText(double latitude)
{
    return positionText(latitude, "N", "S");
}

QString FormatLongitudeText(double longitude)
{
    return positionText(longitude, "E", "W");
}

QString FormatCourseText(float course)
{
    if (!std::isfinite(course) || course < 0.0f || course >= 360.0f) {
        // Whole degrees of what is there; a value beyond any course shows X alone.
        if (!std::isfinite(course) || std::fabs(course) > 1e6f)
            return QStringLiteral("X");
        // The 1e6 limit above keeps this conversion within int; a course of 360 shows as 360 with
        // X.
        return FormatC("%d\u02DA X", int(course));
    }
    return FormatC("%d\u02DA %s", int(course), qUtf8Printable(GetCourseText(course)));
}

QString GetCourseText(float heading)
{
    if (!(heading >= 0.0f && heading < 360.0f))  // also NaN
        return QStringLiteral("X");
    // Each bound opens the next sector: 100 passes 22.5 and 67.5 and stops at 112.5, so sector 2,
    // east. 350 passes all eight, and 8 % 8 gives north.
    static constexpr float kBounds[] = {22.5f, 67.5f, 112.5f, 157.5f, 202.5f, 247.5f, 292.5f, 337.5f};
    int sector = 0;
    while (sector < 8 && heading >= kBounds[sector])
        ++sector;
    switch (sector % 8) {  // from 337.5 on it is north again
    case 1: return GetLangText(u"GUI", u"COURSE_NE", QStringLiteral("COURSE_NE"));
    case 2: return GetLangText(u"GUI", u"COURSE_E", QStringLiteral("COURSE_E"));
    case 3: return GetLangText(u"GUI", u"COURSE_SE", QStringLiteral("COURSE_SE"));
    case 4: return GetLangText(u"GUI", u"COURSE_S", QStringLiteral("COURSE_S"));
    case 5: return GetLangText(u"GUI", u"COURSE_SW", QStringLiteral("COURSE_SW"));
    case 6: return GetLangText(u"GUI", u"COURSE_W", QStringLiteral("COURSE_W"));
    case 7: return GetLangText(u"GUI", u"COURSE_NW", QStringLiteral("COURSE_NW"));
    default: return GetLangText(u"GUI", u"COURSE_N", QStringLiteral("COURSE_N"));
    }
}

}  // namespace tl
