/*
 * Checks the helpers that turn dates, times, weekdays and event bits into display text, and those
 * that read hexadecimal digits and escaped Unicode. Tables of inputs run through one call each,
 * and expected words such as weekday names are looked up in the language texts at run time instead
 * of being spelled out. The AM and PM words are state shared across tests: they are loaded before
 * date and time are formatted together, and the last test replaces them by loading other language
 * files.
 */
#include "player/core/TextHelpers.h"

#include "common/LangText.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// The language's text of a GUI key (the key itself when there is none), with
// "AM"/"PM" at the front of an expected text replaced by the language's words.
QString Gui(const QString& key)
{
    // The key is passed a second time as the fallback, so a missing text shows up as its own key
    // and never as an empty string.
    return tl::GetLangText(u"GUI", key, key);
}

QString Expected(const char* text)
{
    QString t = QString::fromUtf8(text);
    for (const QString& word : {QStringLiteral("AM"), QStringLiteral("PM")}) {
        const qsizetype at = t.indexOf(word + u' ');
        // The word counts only when it stands alone, at the start or after a blank, and is
        // followed by a blank. In "2024.05.07 AM 12:05:09" it is found at 11 with a blank at 10.
        // Only its first place is replaced.
        if (at >= 0 && (at == 0 || t[at - 1] == u' '))
            t.replace(at, word.size(), Gui(word));
    }
    return t;
}

tl::SYSTEMTIME At(int y, int mo, int d, int h, int mi, int s, int ms)
{
    return tl::MakeSystemTime(y, mo, d, h, mi, s, ms);
}

// Format 1 puts the month first and 2 the day first; 0 and the unlisted 7 both give the year
// first. The blank at the end belongs to the result, so a time can be appended directly.
TEST(TextHelpers, DateTexts)
{
    EXPECT_EQ(tl::FormatDateText(2024, 5, 7, 1), QStringLiteral("05.07.2024 "));
    EXPECT_EQ(tl::FormatDateText(2024, 5, 7, 2), QStringLiteral("07.05.2024 "));
    EXPECT_EQ(tl::FormatDateText(2024, 5, 7, 0), QStringLiteral("2024.05.07 "));
    EXPECT_EQ(tl::FormatDateText(2024, 12, 31, 7), QStringLiteral("2024.12.31 "));
}

// A time format of 0 means the 24-hour clock; 1, 2 and -1 all give the 12-hour one, where hour 0
// reads 12 AM, hour 12 stays 12 PM and 13 becomes 01.
TEST(TextHelpers, TimeTexts)
{
    struct Case {
        int h, m, s, hundredths;
        bool withHundredths;
        int timeFormat;
        const char* text;
    } cases[] = {
        {0, 5, 9, 0, false, 1, "AM 12:05:09"},
        {12, 0, 0, 0, false, 1, "PM 12:00:00"},
        {11, 59, 59, 99, true, 1, "AM 11:59:59.99"},
        {23, 59, 59, 7, true, 2, "PM 11:59:59.07"},
        {13, 1, 2, 0, false, -1, "PM 01:01:02"},
        {0, 5, 9, 0, false, 0, "00:05:09"},
        {9, 5, 3, 7, true, 0, "09:05:03.07"},
        {23, 59, 59, 99, true, 0, "23:59:59.99"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tl::FormatTimeText(c.h, c.m, c.s, c.hundredths, c.withHundredths, c.timeFormat),
                  Expected(c.text))
            << c.text;
    }
}

TEST(TextHelpers, DateTimeFormatTable)
{
    // The 12-hour rows need the AM and PM words in place before the first format call, and they
    // have to be the same ones Expected looks up.
    tl::LoadAmPmTexts();
    // Milliseconds are cut to hundredths, not rounded: 129 gives .12, and 999 in the afternoon
    // value gives .99, so no carry into the seconds can arise.
    const tl::SYSTEMTIME morning = At(2024, 5, 7, 0, 5, 9, 129);
    const tl::SYSTEMTIME afternoon = At(2024, 12, 31, 13, 45, 0, 999);
    struct Case {
        tl::SYSTEMTIME st;
        int dateFormat;
        int timeFormat;
        bool withHundredths;
        const char* text;
    } cases[] = {
        {morning, 0, 0, false, "2024.05.07 00:05:09"},
        {morning, 0, 0, true, "2024.05.07 00:05:09.12"},
        {morning, 0, 1, false, "2024.05.07 AM 12:05:09"},
        {morning, 1, 0, false, "05.07.2024 00:05:09"},
        {morning, 1, 1, true, "05.07.2024 AM 12:05:09.12"},
        {morning, 2, 0, true, "07.05.2024 00:05:09.12"},
        {morning, 2, 1, false, "07.05.2024 AM 12:05:09"},
        {morning, 9, 1, false, "2024.05.07 AM 12:05:09"},
        {afternoon, 0, 0, true, "2024.12.31 13:45:00.99"},
        {afternoon, 0, 1, true, "2024.12.31 PM 01:45:00.99"},
        {afternoon, 1, 1, false, "12.31.2024 PM 01:45:00"},
        {afternoon, 2, 1, false, "31.12.2024 PM 01:45:00"},
        {afternoon, 2, 0, false, "31.12.2024 13:45:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tl::FormatDateTimeText(c.st, c.withHundredths, c.dateFormat, c.timeFormat),
                  Expected(c.text))
            << c.text;
    }
}

TEST(TextHelpers, WeekdayTexts)
{
    const char* keys[] = {"SUNDAYL", "MONDAYL", "TUESDAYL", "WEDNESDAYL", "THURSDAYL", "FRIDAYL", "SATURDAYL"};
    for (int d = 0; d < 7; ++d)
        EXPECT_EQ(tl::GetWeekdayText(d), Gui(QString::fromLatin1(keys[d])));
    // Days run from 0 for Sunday to 6; a number on either side gives an empty text instead of
    // reading past the names.
    EXPECT_EQ(tl::GetWeekdayText(7), QString());
    EXPECT_EQ(tl::GetWeekdayText(-1), QString());
}

// Several bits can be set at once but one text comes back, so the order of the tests decides.
// 0x2500 holds 0x2000, 0x0400 and 0x0100, and panic wins. The recorder type matters for bit
// 0x0008: type 3 names the left turn, while types 0 and 2 say just turn.
TEST(TextHelpers, EventPrecedence)
{
    struct Case {
        int bits;
        int recorderType;
        const char* text;
    } cases[] = {
        {0x0030, 3, "ACCEL"},  // key of the expected language text         // acceleration before braking
        {0x1000, 3, "SPEEDOVER2"},
        {0x1100, 3, "SPEEDOVER"},     // the first limit before the second
        {0x0008, 2, "TURN"},
        {0x0008, 3, "TURNLEFT"},
        {0x4008, 0, "TURN"},          // bit 0x0008 before turn right
        {0x4010, 3, "TURNRIGHT"},
        {0x0060, 3, "BRAKE"},
        {0x0440, 3, "SHOCK"},
        {0x2500, 3, "PANIC"},         // panic before over speed
        {0x3000, 3, "SPEEDOVER2"},
        {0x2000, 3, "CONTDRV"},
        {0x0806, 3, ""},              // alarm, signal and parking are not event kinds here
        {0, 3, ""},
    };
    for (const Case& c : cases) {
        QString expected = QString::fromUtf8(c.text);
        // SPEEDOVER2 is no language key: its text is that of SPEEDOVER with a 2 added. An empty
        // expectation skips the lookup, so the helper itself must return nothing.
        if (expected == QStringLiteral("SPEEDOVER2"))
            expected = Gui(QStringLiteral("SPEEDOVER")) + u'2';
        else if (!expected.isEmpty())
            expected = Gui(expected);
        EXPECT_EQ(tl::GetEventTypeText(c.bits, c.recorderType), expected) << c.bits;
    }
}

TEST(TextHelpers, HexDigits)
{
    const QString digits = QStringLiteral("0123456789abcdefABCDEF");
    const int values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 10, 11, 12, 13, 14, 15};
    for (qsizetype i = 0; i < digits.size(); ++i)
        EXPECT_EQ(tl::HexDigitValue(digits[i]), values[i]);
    // These are the neighbours of the valid ranges, such as / and : around the digits and @ before
    // A. They yield 0, the same as a real zero digit, so a caller cannot tell the two apart.
    for (QChar c : QStringLiteral("gG/:@`x \x00e9"))
        EXPECT_EQ(tl::HexDigitValue(c), 0);
}

// Escaped text is read in groups of six characters, and whatever does not fill a group is dropped,
// as the x after two whole groups is. Text without escapes passes through. A non-digit counts as
// 0, so zz41 becomes 0x0041, and two surrogate groups join into one character.
TEST(TextHelpers, UnescapeUnicodeText)
{
    struct Case {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral("\\u0041\\u0042x"), QStringLiteral("AB")},
        {QStringLiteral("plain title"), QStringLiteral("plain title")},
        {QString(), QString()},
        {QStringLiteral("\\u0041\\u00"), QStringLiteral("A")},  // a group cut short
        {QStringLiteral("\\u0041\\"), QStringLiteral("A")},
        {QStringLiteral("\\u"), QString()},
        {QStringLiteral("\\uAC00\\uac01"), QString::fromUtf8("가각")},
        {QStringLiteral("\\uD83D\\uDE97"), QString::fromUtf8("🚗")},
        {QStringLiteral("\\u0041\\u0000\\u0042"), QStringLiteral("A")},  // code 0 ends the text
        {QStringLiteral("\\u0043\\uzz41"), QStringLiteral("C") + QChar(0x0041)},  // non-digits count 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(tl::UnescapeUnicodeText(c.in), c.out) << qPrintable(c.in);

    // Only the first 256 characters are read: 42 whole groups, the 43rd cut.
    QString long_;
    // Fifty groups make 300 characters. The limit of 256 holds 42 groups, or 252 characters, and
    // the 4 left over are no whole group.
    for (int i = 0; i < 50; ++i)
        long_ += QStringLiteral("\\u0061");
    EXPECT_EQ(tl::UnescapeUnicodeText(long_), QString(42, QChar(u'a')));
    const QString plain(300, QChar(u'p'));
    EXPECT_EQ(tl::UnescapeUnicodeText(plain), QString(256, QChar(u'p')));
}

TEST(TextHelpers, LanguageLoadBringsItsAmPmTexts)
{
    // Puts the current words in place first, so the test proves that loading a language file
    // replaces them without another call to LoadAmPmTexts.
    tl::LoadAmPmTexts();
    tl::test::TempDir dir;
    dir.write("zodirovulang_en.ini", "[GUI]\r\nAM=오전\r\nPM=오후\r\n");
    tl::LoadLanguageFile(0, tl::LangProgram::Player, dir.path());
    const tl::SYSTEMTIME afternoon = At(2024, 12, 31, 13, 45, 0, 0);
    EXPECT_EQ(tl::FormatDateTimeText(afternoon, false, 0, 1), QString::fromUtf8("2024.12.31 오후 01:45:00"));
    EXPECT_EQ(tl::AmText(), QString::fromUtf8("오전"));

    // A folder without a language file brings back the built-in PM, so words from the earlier file
    // do not linger.
    tl::test::TempDir none;
    tl::LoadLanguageFile(0, tl::LangProgram::Player, none.path());
    EXPECT_EQ(tl::PmText(), "PM");
}

}  // namespace
