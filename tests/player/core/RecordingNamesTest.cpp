/*
 * Pins down the text forms that tie recordings to their place on a card: titles, day and hour
 * folders, record-time tables and media file extensions. Most checks run over tables of good and
 * bad input, and a bad name has to be refused, not repaired. Titles are also taken apart and put
 * together again, so the parser and the maker must agree on each digit. The tests share no state
 * and touch no files; the paths are plain text.
 */
#include "player/core/RecordingNames.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(RecordingNames, ParseTitleTable)
{
    // A title has 10 + 8 + 6 + 3 digits and three underscores, 30 characters in all; the short row
    // has 29 and the long one 31. The sequence needs 64 bits, as 9999999999 does not fit in 32.
    // Weekdays count from Sunday as 0, so Thursday 29 February 2024 gives 4. Rows marked false
    // leave the remaining members zero, and they are not read.
    struct Case {
        const char* title;
        bool valid;
        long long sequence;
        int year, month, day, hour, minute, second, number, weekday;
    } cases[] = {
        {"0000000123_20240229_235959_001", true, 123, 2024, 2, 29, 23, 59, 59, 1, 4},
        {"9999999999_19991231_000000_999", true, 9999999999LL, 1999, 12, 31, 0, 0, 0, 999, 5},
        {"0000000001_20240507_120000_00", false},    // short
        {"0000000001_20240507_120000_0010", false},  // long
        {"00000001a3_20240507_120000_001", false},   // letter in the sequence number
        {"0000000001_2024O507_120000_001", false},   // letter O for a zero
        {"0000000001_20240507_12 000_001", false},
        {"0000000001-20240507_120000_001", false},   // wrong separator
        {"0000000001_20240507-120000_001", false},
        {"0000000001_20241307_120000_001", false},   // month 13
        {"0000000001_20230229_120000_001", false},   // no leap day in 2023
        {"0000000001_20240507_240000_001", false},   // hour 24
        {"0000000001_20240507_126000_001", false},   // minute 60
        {"+000000001_20240507_120000_001", false},
        {"", false},
    };
    for (const Case& c : cases) {
        const std::optional<tl::RecordingTitle> t = tl::ParseRecordingTitle(QString::fromUtf8(c.title));
        // Must stop the test on a mismatch, because the lines below dereference t.
        ASSERT_EQ(t.has_value(), c.valid) << c.title;
        if (!t)
            continue;
        EXPECT_EQ(t->sequence, c.sequence);
        EXPECT_EQ(t->start.wYear, c.year);
        EXPECT_EQ(t->start.wMonth, c.month);
        EXPECT_EQ(t->start.wDay, c.day);
        EXPECT_EQ(t->start.wHour, c.hour);
        EXPECT_EQ(t->start.wMinute, c.minute);
        EXPECT_EQ(t->start.wSecond, c.second);
        EXPECT_EQ(t->start.wDayOfWeek, c.weekday);
        EXPECT_EQ(t->start.wMilliseconds, 0);
        EXPECT_EQ(t->number, c.number);
        // Writing the parts gives the same title back.
        EXPECT_EQ(tl::MakeRecordingTitle(t->sequence, t->start, t->number), QString::fromUtf8(c.title));
    }
}

TEST(RecordingNames, DateTimeTextOfATitle)
{
    EXPECT_EQ(tl::RecordingDateTimeText(u"0000000123_20240229_235959_001").toString(),
              QStringLiteral("20240229_235959"));
    // With one digit of the time cut off, the answer is empty and not a shortened text.
    EXPECT_TRUE(tl::RecordingDateTimeText(u"0000000123_20240229_23595").isEmpty());
}

TEST(RecordingNames, TitleOfAPath)
{
    EXPECT_EQ(tl::RecordingTitleOfPath(QStringLiteral("/card/media/20240507/12/0000000001_20240507_120000_001.mdt")),
              QStringLiteral("0000000001_20240507_120000_001"));
    // Only a dot in the last path component counts, and only the last one there: the dot in a.b is
    // ignored, and x.y.mdd loses just .mdd.
    EXPECT_EQ(tl::RecordingTitleOfPath(QStringLiteral("/a.b/c/noext")), QStringLiteral("noext"));
    EXPECT_EQ(tl::RecordingTitleOfPath(QStringLiteral("x.y.mdd")), QStringLiteral("x.y"));
}

TEST(RecordingNames, CardTreeNames)
{
    EXPECT_EQ(tl::DayFolderName(2024, 5, 7), QStringLiteral("20240507"));
    EXPECT_EQ(tl::HourFolderName(0), QStringLiteral("00"));
    EXPECT_EQ(tl::HourFolderName(9), QStringLiteral("09"));
    EXPECT_EQ(tl::HourFolderName(23), QStringLiteral("23"));
    EXPECT_EQ(tl::RecordTimeTableName(2024, 5, 7, 9), QStringLiteral("20240507_09.rtt"));
    EXPECT_EQ(tl::HourFolderKey(u"20240507", u"09"), QStringLiteral("20240507_09"));
    // The hour folder key is the name of the hour's record-time table without extension.
    EXPECT_TRUE(tl::RecordTimeTableName(2024, 5, 7, 9).startsWith(tl::HourFolderKey(u"20240507", u"09")));
    // The hour's recordings go in a folder below the day, while its table lies in the day folder
    // itself, next to that hour folder.
    EXPECT_EQ(tl::HourFolderPath(QStringLiteral("/mnt/card"), 2024, 5, 7, 9),
              QStringLiteral("/mnt/card/media/20240507/09"));
    EXPECT_EQ(tl::RecordTimeTablePath(QStringLiteral("/mnt/card"), 2024, 5, 7, 9),
              QStringLiteral("/mnt/card/media/20240507/20240507_09.rtt"));
}

TEST(RecordingNames, FolderNameParsing)
{
    const auto day = tl::ParseDayFolderName(u"20240229");
    ASSERT_TRUE(day);
    EXPECT_EQ(day->year, 2024);
    EXPECT_EQ(day->month, 2);
    EXPECT_EQ(day->day, 29);
    // Eight characters are not enough: 2024-2-9 has eight but contains dashes, and 20230229 is all
    // digits but no real date.
    for (const char16_t* bad : {u"20230229", u"2024022", u"202402290", u"2024-2-9", u"normal", u"20241301", u""})
        EXPECT_FALSE(tl::ParseDayFolderName(bad)) << QString::fromUtf16(bad).toStdString();
    EXPECT_EQ(tl::ParseHourFolderName(u"00"), 0);
    EXPECT_EQ(tl::ParseHourFolderName(u"23"), 23);
    // Exactly two digits up to 23 are accepted, so 7 and 007 fail on length and 24 on range.
    for (const char16_t* bad : {u"24", u"7", u"007", u"a1", u""})
        EXPECT_FALSE(tl::ParseHourFolderName(bad)) << QString::fromUtf16(bad).toStdString();
}

TEST(RecordingNames, MediaExtensionSwaps)
{
    // Loading turns mdd into mdt, and the fallback goes the other way, only from mdt to mdd; an
    // empty fallback means there is no second name to try. Just the last letter changes and keeps
    // its case, so x.Mdt becomes x.Mdd. A bare .mdt has no name before the dot and is left alone.
    struct Case {
        const char* path;
        const char* forLoad;   // MediaPathForGivenName
        const char* fallback;  // MediaFallbackPath
    } cases[] = {
        {"/card/x.mdd", "/card/x.mdt", ""},
        {"/card/x.mdt", "/card/x.mdt", "/card/x.mdd"},
        {"/card/X.MDT", "/card/X.MDT", "/card/X.MDD"},
        {"/card/X.MDD", "/card/X.MDT", ""},
        {"/card/x.Mdt", "/card/x.Mdt", "/card/x.Mdd"},
        // Folders and the rest of the name are never touched.
        {"/media/a.mdt/b.mdd", "/media/a.mdt/b.mdt", ""},
        {"/media/a.mdd/b.mdt", "/media/a.mdd/b.mdt", "/media/a.mdd/b.mdd"},
        {"/card/x.mdtx", "/card/x.mdtx", ""},
        {"/card/x.mdx", "/card/x.mdx", ""},
        {"/card/*.mdt", "/card/*.mdt", "/card/*.mdd"},
        {".mdt", ".mdt", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const QString path = QString::fromUtf8(c.path);
        EXPECT_EQ(tl::MediaPathForGivenName(path), QString::fromUtf8(c.forLoad)) << c.path;
        EXPECT_EQ(tl::MediaFallbackPath(path), QString::fromUtf8(c.fallback)) << c.path;
    }
}

}  // namespace
