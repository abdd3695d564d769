/*
 * Checks how NMEA positions (degrees times 100 plus minutes) become plain degrees, degree, minute
 * and second parts, and display texts, and how a course becomes whole degrees with a sector name.
 * The conversions are plain functions without shared state; two of them write back into the
 * caller's variables, which the tests check beside the results. Expected sector names go through
 * the language lookup, so the course test does not depend on the wording of a language.
 */
#include "player/core/GpsHelpers.h"

#include "common/LangText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(GpsHelpers, NmeaToDegrees)
{
    // 3731.5 is 37 degrees and 31.5 minutes: 37 + 31.5 / 60 = 37.525. Both arguments are converted
    // in place, and the sign covers degrees and minutes together.
    double lat = 3731.5, lon = -12700.0;
    tl::NmeaToDegrees(lat, lon);
    EXPECT_DOUBLE_EQ(lat, 37.525);
    EXPECT_DOUBLE_EQ(lon, -127.0);
    lat = -3330.0;
    lon = 15112.3456;
    tl::NmeaToDegrees(lat, lon);
    EXPECT_DOUBLE_EQ(lat, -33.5);
    EXPECT_NEAR(lon, 151.0 + 12.3456 / 60.0, 1e-12);
    lat = 0.0;
    lon = 59.9999;
    tl::NmeaToDegrees(lat, lon);
    EXPECT_EQ(lat, 0.0);
    EXPECT_NEAR(lon, 59.9999 / 60.0, 1e-12);
}

TEST(GpsHelpers, NmeaToDegMinSec)
{
    double v = 3731.5;
    tl::DegMinSec r = tl::NmeaToDegMinSec(v);
    EXPECT_EQ(r.degrees, 37);
    EXPECT_EQ(r.minutes, 31);
    EXPECT_FLOAT_EQ(r.seconds, 30.0f);
    EXPECT_EQ(r.hemisphere, 1);
    EXPECT_EQ(v, 3731.5);

    v = -12659.75;
    r = tl::NmeaToDegMinSec(v);
    EXPECT_EQ(v, 12659.75);  // the caller's value becomes its absolute value
    EXPECT_EQ(r.degrees, 126);
    EXPECT_EQ(r.minutes, 59);
    EXPECT_FLOAT_EQ(r.seconds, 45.0f);
    EXPECT_EQ(r.hemisphere, 0);
}

TEST(GpsHelpers, PositionTexts)
{
    EXPECT_EQ(tl::FormatLatitudeText(3731.5), QString::fromUtf8("37˚31′30.00″N"));
    EXPECT_EQ(tl::FormatLatitudeText(-3731.5), QString::fromUtf8("37˚31′30.00″S"));
    EXPECT_EQ(tl::FormatLongitudeText(12700.0), QString::fromUtf8("127˚00′00.00″E"));
    EXPECT_EQ(tl::FormatLongitudeText(-12659.99), QString::fromUtf8("126˚59′59.40″W"));
    EXPECT_EQ(tl::FormatLongitudeText(0.0), QString::fromUtf8("0˚00′00.00″E"));
    // 0.01 minute is 0.60 seconds, although 0.01 is a little less in binary.
    EXPECT_EQ(tl::FormatLatitudeText(3700.01), QString::fromUtf8("37˚00′00.60″N"));
    // 59.99999 minutes are 59 minutes and 59.9994 seconds. Rounding would show 60.00 seconds, so
    // the text cuts after two decimals.
    EXPECT_EQ(tl::FormatLatitudeText(3759.99999), QString::fromUtf8("37˚59′59.99″N"));
}

QString Sector(const char* key)
{
    const QString k = QString::fromLatin1(key);
    return tl::GetLangText(u"GUI", k, k);
}

TEST(GpsHelpers, CourseTexts)
{
    // Sectors are 45 degrees wide around their direction and own their lower bound: 22.4 is still
    // north, 22.5 already north-east. Degrees are cut towards zero, so -0.5 shows 0 but gets no
    // sector.
    struct Case {
        float course;
        const char* degrees;
        const char* sector;  // nullptr: the literal X
    } cases[] = {
        {0.0f, "0", "COURSE_N"},       {22.4f, "22", "COURSE_N"},     {22.5f, "22", "COURSE_NE"},
        {67.4f, "67", "COURSE_NE"},    {67.5f, "67", "COURSE_E"},     {112.5f, "112", "COURSE_SE"},
        {157.5f, "157", "COURSE_S"},   {202.49f, "202", "COURSE_S"},  {202.5f, "202", "COURSE_SW"},
        {247.5f, "247", "COURSE_W"},   {292.5f, "292", "COURSE_NW"},  {337.4f, "337", "COURSE_NW"},
        {337.5f, "337", "COURSE_N"},   {359.99f, "359", "COURSE_N"},  {360.0f, "360", nullptr},
        {720.5f, "720", nullptr},      {-0.5f, "0", nullptr},         {-22.5f, "-22", nullptr},
    };
    for (const Case& c : cases) {
        const QString expected = QString::fromUtf8(c.degrees) + QString::fromUtf8("˚ ")
                                 + (c.sector ? Sector(c.sector) : QStringLiteral("X"));
        EXPECT_EQ(tl::FormatCourseText(c.course), expected) << c.course;
    }
    // A course that is not finite has no whole degrees to show, so the X stands alone.
    EXPECT_EQ(tl::FormatCourseText(std::numeric_limits<float>::quiet_NaN()), QStringLiteral("X"));
    EXPECT_EQ(tl::FormatCourseText(std::numeric_limits<float>::infinity()), QStringLiteral("X"));
}

}  // namespace
