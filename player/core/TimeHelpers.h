// The two time forms of the player: a wall-clock SYSTEMTIME without a zone,
// as the recorder writes it, and 64-bit milliseconds since 1970 computed from
// those fields read as UTC. Converting one way and back returns the same
// (normalised) fields; only NormalizeSystemTime and GetTimeZoneOffset involve
// the PC's time zone.
#pragma once

#include "common/SystemTime.h"

#include <QString>
#include <QStringView>

#include <cstdint>

namespace tl {

// Milliseconds since 1970 of the fields read as UTC; out-of-range fields carry
// over into the next field (month 13 is January of the next year). The day of
// week is ignored.
std::int64_t SystemTimeToMs(SYSTEMTIME st);
// The same in whole seconds (milliseconds dropped).
std::int64_t SystemTimeToTime(SYSTEMTIME st);
// The UTC fields of a millisecond time, day of week filled in. A time that
// cannot be broken into calendar fields gives an all-zero SYSTEMTIME.
SYSTEMTIME MsToSystemTime(std::int64_t ms);

// The instant of the fields read as UTC, as the PC's local wall-clock time
// (zone and daylight saving of the PC); milliseconds kept, day of week filled
// in. Falls back to the normalised UTC fields when local time cannot be made.
SYSTEMTIME NormalizeSystemTime(SYSTEMTIME st);

// Minutes between the PC's local time and UTC at the wall-clock time given by
// the fields (positive east of Greenwich). daylight, when given, is set to 1
// when daylight saving applies at that time, else 0.
std::int16_t GetTimeZoneOffset(SYSTEMTIME st, int* daylight = nullptr);

// 0 (Sunday) .. 6 (Saturday) for a Gregorian date.
int DayOfWeekFromDate(int year, int month, int day);

// The calendar questions of the month views (the driving analysis's calendar
// forwards to these). The weekday (0 = Sunday) of the first day of a month in
// local time, or -1 when local time cannot be computed; year 1900 or later.
int GetFirstWeekday(int year, int month);
// Days of a month: 28-31 by the Gregorian rule; 30 for a month outside 1-12.
int GetDaysInMonth(int year, int month);

// "YYYY.MM.DD HH:MM:SS.mmm" into fields; parts that are not numbers give 0.
// The day of week stays 0.
SYSTEMTIME ParseDateTimeText(const QString& text);

// "HH:MM:SS" of a second count (hours may exceed 99).
QString FormatSecondsText(std::int64_t seconds);

}  // namespace tl
