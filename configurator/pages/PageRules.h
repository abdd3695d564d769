// Rules of the event and system pages on plain values: speed units, the
// daylight-saving text, the zone offset lists, the identity files, the time
// file text and the PC's zone rules. No widgets.
#pragma once

#include "common/SystemTime.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tl {

// Speed limits are stored in km/h and shown in the system page's unit.
constexpr double kKmPerMile = 1.60933;
enum SpeedUnit : int { SPEED_KMPH = 0, SPEED_MPH = 1 };

// What a speed edit shows for a stored km/h value in a unit: the value
// itself, or "%.0f" of value / 1.60933 for mph.
QString SpeedTextForUnit(int kmh, int unit);
// The km/h value a speed edit's text means in a unit: the text's integer
// value, or the integer part of (decimal value x 1.60933 + 0.5) for mph.
int SpeedKmhFromText(const QString& text, int unit);
// A shown value converted between units as the unit list does: the integer
// part of (v / 1.60933 + 0.5) or (v x 1.60933 + 0.5); the same unit keeps v.
int ConvertShownSpeed(int value, int fromUnit, int toUnit);

// DST_START / DST_END: two-digit month, week, day of week and hour joined by
// dots ("03.05.00.02").
struct DstRule {
    int month = 1;      // 1..12
    int week = 1;       // 1..6, 5 being the last of the month
    int dayOfWeek = 0;  // 0 Sunday .. 6
    int hour = 0;       // 0..23
    friend bool operator==(const DstRule&, const DstRule&) = default;
};
// Characters 0-1, 3-4 and 6-7 and the last two characters, each read as a
// leading decimal number (missing characters read 0).
DstRule ParseDstText(const QString& text);
QString FormatDstText(const DstRule& rule);

// TIME_OFFSET in minutes east of UTC against the hour list (-12..13) and
// the minute list (0, 30, 45).
struct OffsetItems {
    int hours = 0;    // truncated toward zero
    int minutes = 0;  // the absolute remainder
};
OffsetItems SplitTimeOffset(int minutesEast);
// hours x 60 + minutes for hours >= 0, hours x 60 - minutes below.
int JoinTimeOffset(int hours, int minutes);

// The identity files vehicleid.ini and sdid.ini: UTF-16LE text. Reading takes
// at most 510 bytes, skips a leading byte-order mark and stops at the first
// zero; writing gives FF FE and the text.
QString DecodeIdentityBytes(const QByteArray& bytes);
QByteArray EncodeIdentityText(const QString& text);
// The text of an identity file, "" when it cannot be read.
QString ReadIdentityFile(const QString& path);
// Removes a file beside setting.ini (a link itself, never what it leads to);
// true when it is gone or never was, else false with the reason in *error.
bool RemoveFileIfThere(const QString& path, QString* error = nullptr);
// Writes the file (replacing it by a complete new one) or, for an empty text,
// deletes it. False when that failed, with the reason in *error (when given);
// the old file is then kept.
bool WriteIdentityFile(const QString& path, const QString& text, QString* error = nullptr);

// time.ini's LOCALTIME text: "%.4d.%.2d.%.2d;%.2d:%.2d:%.2d".
QString FormatLocalTimeText(const SYSTEMTIME& st);

// The folder of a setting file and a companion file in it; the card root is
// the folder above it.
QString SettingFolder(const QString& settingPath);
QString CompanionFile(const QString& settingPath, const QString& name);
QString CardRootOf(const QString& settingPath);

// A zone's rules in the shape of the Windows zone information: the bias in
// minutes west of UTC and the two transitions of the year, each given as
// month, week of the month (5 = last), day of week and local time. A month
// of 0 in standardDate means no daylight saving.
struct ZoneRules {
    int bias = 0;
    SYSTEMTIME standardDate;  // the end of daylight saving, in daylight time
    SYSTEMTIME daylightDate;  // its start, in standard time
    bool hasDst() const { return standardDate.wMonth != 0; }
};
// The rules of a POSIX TZ text ("EST5EDT,M3.2.0,M11.1.0"); nullopt when the
// text cannot be read. A daylight zone without rules takes the
// M3.2.0,M11.1.0 default of the C library; rules in Julian-day form give a
// zone without daylight saving (the lists cannot show them).
std::optional<ZoneRules> ZoneRulesFromPosixTz(const QString& tz);
// The POSIX TZ text at the end of a TZif (version 2 or later) file, "" when
// there is none.
QString PosixTzFromTzif(const QByteArray& file);
// The PC's zone: $TZ when it is a POSIX text, else the TZif file it names
// (or /etc/localtime), read through its POSIX footer. UTC when nothing can be
// read.
ZoneRules CurrentZoneRules();

// The list values a transition puts into the month, week, day and hour lists
// when the PC's zone is taken: a transition at 23:59:59.999 moves to the
// next day (day of week + 1, 6 wrapping to 0) and to hour 24, which no item
// carries.
DstRule DstRuleFromTransition(const SYSTEMTIME& t);

}  // namespace tl
