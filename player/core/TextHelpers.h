// Weekday, date, time and event texts that follow the viewer settings and the
// loaded language, and the decoding of "\uXXXX" escaped titles.
#pragma once

#include "TimeHelpers.h"
#include "common/UnicodeText.h"

#include <QChar>
#include <QString>

namespace tl {

// The language text of weekday 0 (Sunday) .. 6; empty for any other value.
QString GetWeekdayText(int weekday);

// The date by the DATEFORMAT setting, followed by one blank: 1 month.day.year,
// 2 day.month.year, any other value year.month.day.
QString FormatDateText(int year, int month, int day, int dateFormat);

// The time by the TIMEFORMAT setting: 0 a 24-hour clock, any other value a
// 12-hour clock prefixed by the language's AM or PM text (looked up now).
QString FormatTimeText(int hour, int minute, int second, int hundredths, bool withHundredths,
                       int timeFormat);

// Date and time of st (hundredths from its milliseconds), by DATEFORMAT and
// TIMEFORMAT; the AM and PM texts are those kept by LoadAmPmTexts.
QString FormatDateTimeText(SYSTEMTIME st, bool withHundredths, int dateFormat, int timeFormat);

// Keeps the language's AM and PM texts for FormatDateTimeText. They are also
// looked up again by themselves after every language load. Before the first
// load the texts are "AM" and "PM".
void LoadAmPmTexts();
QString AmText();
QString PmText();

// The language text of the first event kind set in an event word, in the
// order turn (left), turn right, acceleration, braking, shock, panic, over
// speed, second over speed, continuous driving. recorderType is that of the
// loaded recording: below 3 bit 0x0008 is a turn of either side. Empty when
// none of these bits is set.
QString GetEventTypeText(int eventBits, int recorderType);

}  // namespace tl
