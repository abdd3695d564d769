/*
 * Builds the display texts for dates, clock times, weekdays and recorder events. Numbers are laid
 * out by FormatC, and words come from GetLangText under the GUI section. The AM and PM words take
 * two routes: FormatTimeText looks them up on each 12-hour call, while FormatDateTimeText takes
 * them from a shared store behind a mutex. That store remembers the language generation its words
 * belong to, so AmText and PmText repeat the lookup once the generation has moved on.
 */
#include "TextHelpers.h"

#include "common/LangText.h"
#include "common/Text.h"
#include "player/core/RecordingFiles.h"

#include <algorithm>
#include <mutex>

namespace tl {

namespace {

QString amText()
{
    return GetLangText(u"GUI", u"AM", QStringLiteral("AM"));
}

QString pmText()
{
    return GetLangText(u"GUI", u"PM", QStringLiteral("PM"));
}

struct AmPmStore {
    std::mutex lock;
    QString am = QStringLiteral("AM");
    QString pm = QStringLiteral("PM");
    // Starting at 0 keeps the two literals above in use for as long as LanguageGeneration also
    // returns 0.
    unsigned generation = 0;  // the language load the texts come from
};

// Under the store's lock: the texts of the language loaded last.
void refreshLocked(AmPmStore& store)
{
    // Read before the texts: if a language load slips in between, the store keeps the older number
    // and the next call looks the words up again.
    const unsigned generation = LanguageGeneration();
    if (generation == store.generation)
        return;
    store.am = amText();
    store.pm = pmText();
    store.generation = generation;
}

AmPmStore& amPmStore()
{
    // Built on the first call; the language guarantees that two threads arriving together still
    // construct it once.
    static AmPmStore store;
    return store;
}

// The am and pm arguments matter only on the 12-hour clock, so a caller with timeFormat 0 may pass
// empty texts.
QString timeText(int hour, int minute, int second, int hundredths, bool withHundredths,
                 int timeFormat, const QString& am, const QString& pm)
{
    if (timeFormat == 0) {
        return withHundredths ? FormatC("%.2d:%.2d:%.2d.%.2d", hour, minute, second, hundredths)
                              : FormatC("%.2d:%.2d:%.2d", hour, minute, second);
    }
    // Held in a named variable because constData points into it and must stay valid until FormatC
    // has finished.
    const QByteArray prefix = (hour >= 12 ? pm : am).toUtf8();
    // Hours 0 and 12 both show as 12, and 13 to 23 as 1 to 11: 00:05:00 becomes "AM 12:05:00" and
    // 15:04:05 becomes "PM 03:04:05" with the default words.
    int h = hour % 12;
    if (h == 0)
        h = 12;
    return withHundredths
               ? FormatC("%s %.2d:%.2d:%.2d.%.2d", prefix.constData(), h, minute, second, hundredths)
               : FormatC("%s %.2d:%.2d:%.2d", prefix.constData(), h, minute, second);
}

}  // namespace

// Uses the numbering of DayOfWeekFromDate and GetFirstWeekday, so the -1 that the latter returns
// on failure ends up as an empty text.
QString GetWeekdayText(int weekday)
{
    switch (weekday) {
    case 0: return GetLangText(u"GUI", u"SUNDAYL", QStringLiteral("SUNDAYL"));
    case 1: return GetLangText(u"GUI", u"MONDAYL", QStringLiteral("MONDAYL"));
    case 2: return GetLangText(u"GUI", u"TUESDAYL", QStringLiteral("TUESDAYL"));
    case 3: return GetLangText(u"GUI", u"WEDNESDAYL", QStringLiteral("WEDNESDAYL"));
    case 4: return GetLangText(u"GUI", u"THURSDAYL", QStringLiteral("THURSDAYL"));
    case 5: return GetLangText(u"GUI", u"FRIDAYL", QStringLiteral("FRIDAYL"));
    case 6: return GetLangText(u"GUI", u"SATURDAYL", QStringLiteral("SATURDAYL"));
    default: return {};
    }
}

// For 7 March 2024, format 1 gives "03.07.2024 ", format 2 gives "07.03.2024 " and the rest
// "2024.03.07 ". The closing blank lets a time be appended directly.
QString FormatDateText(int year, int month, int day, int dateFormat)
{
    switch (dateFormat) {
    case 1:
        return FormatC("%.2d.%.2d.%.d ", month, day, year);
    case 2:
        return FormatC("%.2d.%.2d.%d ", day, month, year);
    default:
        return FormatC("%d.%.2d.%.2d ", year, month, day);
    }
}

QString FormatTimeText(int hour, int minute, int second, int hundredths, bool withHundredths,
                       int timeFormat)
{
    // The 24-hour clock needs no words, so both language lookups are skipped.
    if (timeFormat == 0)
        return timeText(hour, minute, second, hundredths, withHundredths, 0, {}, {});
    return timeText(hour, minute, second, hundredths, withHundredths, timeFormat,
                    amText(), pmText());
}

QString FormatDateTimeText(SYSTEMTIME st, bool withHundredths, int dateFormat, int timeFormat)
{
    // Milliseconds are cut, not rounded, to hundredths: 987 shows as 98. The text becomes UTF-8
    // bytes because it is passed on to a %s below.
    const QByteArray time = timeText(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds / 10,
                                     withHundredths, timeFormat, AmText(), PmText())
                                .toUtf8();
    // By printf rules "%.d" prints nothing for a zero, so an all-zero st with both formats 0 reads
    // ".00.00 00:00:00".
    switch (dateFormat) {
    case 1:
        return FormatC("%.2d.%.2d.%.d %s", st.wMonth, st.wDay, st.wYear, time.constData());
    case 2:
        return FormatC("%.2d.%.2d.%.d %s", st.wDay, st.wMonth, st.wYear, time.constData());
    default:
        return FormatC("%.d.%.2d.%.2d %s", st.wYear, st.wMonth, st.wDay, time.constData());
    }
}

void LoadAmPmTexts()
{
    AmPmStore& store = amPmStore();
    std::lock_guard guard(store.lock);
    // Looks the words up whatever the stored generation is, then records the current one, so later
    // AmText and PmText calls reuse them until the next load.
    store.am = amText();
    store.pm = pmText();
    store.generation = LanguageGeneration();
}

QString AmText()
{
    AmPmStore& store = amPmStore();
    std::lock_guard guard(store.lock);
    refreshLocked(store);
    // The returned copy is made while the lock is still held, so a refresh on another thread
    // cannot disturb it.
    return store.am;
}

QString PmText()
{
    AmPmStore& store = amPmStore();
    std::lock_guard guard(store.lock);
    refreshLocked(store);
    return store.pm;
}

// The tests run in a fixed order and the first hit wins: a word with both the shock and the panic
// bit set yields the shock text. Reordering them changes what such events are called.
QString GetEventTypeText(int eventBits, int recorderType)
{
    if (eventBits & kEventTurnLeft) {
        return recorderType < 3 ? GetLangText(u"GUI", u"TURN", QStringLiteral("TURN"))
                                : GetLangText(u"GUI", u"TURNLEFT", QStringLiteral("TURNLEFT"));
    }
    if (eventBits & kEventTurnRight)
        return GetLangText(u"GUI", u"TURNRIGHT", QStringLiteral("TURNRIGHT"));
    if (eventBits & kEventAccel)
        return GetLangText(u"GUI", u"ACCEL", QStringLiteral("ACCEL"));
    if (eventBits & kEventBrake)
        return GetLangText(u"GUI", u"BRAKE", QStringLiteral("BRAKE"));
    if (eventBits & kEventShock)
        return GetLangText(u"GUI", u"SHOCK", QStringLiteral("SHOCK"));
    if (eventBits & kEventPanic)
        return GetLangText(u"GUI", u"PANIC", QStringLiteral("PANIC"));
    if (eventBits & kEventSpeedOver)
        return GetLangText(u"GUI", u"SPEEDOVER", QStringLiteral("SPEEDOVER"));
    // There is no key of its own for this kind; it borrows the over-speed text and adds a "2".
    if (eventBits & kEventSpeedOver2)
        return GetLangText(u"GUI", u"SPEEDOVER", QStringLiteral("SPEEDOVER")) + QLatin1Char('2');
    if (eventBits & kEventContDrv)
        return GetLangText(u"GUI", u"CONTDRV", QStringLiteral("CONTDRV"));
    return {};  // no event kind: the text of no key, which is empty
}

}  // namespace tl
