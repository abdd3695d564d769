// The recorder's GPS values (NMEA form ddmm.mmmm, negative = south or west)
// and course, and their texts.
#pragma once

#include <QString>

namespace tl {

// Both values from ddmm.mmmm into signed decimal degrees, in place.
void NmeaToDegrees(double& latitude, double& longitude);

struct DegMinSec {
    int degrees = 0;
    int minutes = 0;
    float seconds = 0.0f;
    int hemisphere = 1;  // 1 north or east, 0 south or west
};
// Splits a ddmm.mmmm value; the value itself becomes its absolute value.
DegMinSec NmeaToDegMinSec(double& value);

// "37˚31′30.00″N": degrees, minutes, seconds with hundredths and hemisphere.
QString FormatLatitudeText(double latitude);
QString FormatLongitudeText(double longitude);

// The compass word of a heading: the GUI text COURSE_N .. COURSE_NW of the
// 45-degree sector centred on it; "X" below 0, from 360 on and for NaN.
QString GetCourseText(float heading);

// "22˚ N": whole degrees and the language text of the compass sector; a
// course below 0 or of 360 or more gives the sector text "X".
QString FormatCourseText(float course);

}  // namespace tl
