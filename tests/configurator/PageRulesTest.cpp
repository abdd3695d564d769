// The event and system pages' rules on plain values: speed units, the
// daylight-saving text, the zone offset, identity files and zone rules.
#include "configurator/pages/PageRules.h"

#include "tests/support/FullDisk.h"
#include "tests/support/ScopedTimeZone.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using tl::DstRule;

TEST(SpeedUnits, StoredKmhShownAndReadBack)
{
    EXPECT_EQ(tl::SpeedTextForUnit(100, tl::SPEED_KMPH), QString("100"));
    EXPECT_EQ(tl::SpeedTextForUnit(100, tl::SPEED_MPH), QString("62"));
    EXPECT_EQ(tl::SpeedTextForUnit(120, tl::SPEED_MPH), QString("75"));
    EXPECT_EQ(tl::SpeedKmhFromText("62", tl::SPEED_MPH), 100);
    // Through the rounded mph figure 120 km/h comes back as 121: the page
    // keeps the stored value for an untouched limit for this reason.
    EXPECT_EQ(tl::SpeedKmhFromText("75", tl::SPEED_MPH), 121);
    EXPECT_EQ(tl::SpeedKmhFromText("", tl::SPEED_KMPH), 0);
    EXPECT_EQ(tl::SpeedKmhFromText("abc", tl::SPEED_MPH), 0);
    EXPECT_EQ(tl::ConvertShownSpeed(100, tl::SPEED_KMPH, tl::SPEED_MPH), 62);
    EXPECT_EQ(tl::ConvertShownSpeed(62, tl::SPEED_MPH, tl::SPEED_KMPH), 100);
    // Equal units must skip the conversion; going through km/h and back could shift a figure by
    // rounding.
    EXPECT_EQ(tl::ConvertShownSpeed(62, tl::SPEED_MPH, tl::SPEED_MPH), 62);
}

TEST(DstText, ParseAndFormat)
{
    // The rule's fields are month, week, weekday and hour. In the off-format row the hour comes
    // out as 23, the text's last two characters, although the text is two characters shorter than
    // the format. Unreadable text gives zeros, not an error.
    struct Case {
        const char* text;
        DstRule rule;
    } cases[] = {
        {"03.05.00.02", {3, 5, 0, 2}},
        {"01.01.00.00", {1, 1, 0, 0}},
        {"10.1.6.23", {10, 1, 0, 23}},  // off the format: fixed columns "1." and ".2"
        {"", {0, 0, 0, 0}},
        {"xx", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const DstRule r = tl::ParseDstText(c.text);
        EXPECT_EQ(r, c.rule) << c.text;
    }
    EXPECT_EQ(tl::FormatDstText({3, 5, 0, 2}), QString("03.05.00.02"));
    EXPECT_EQ(tl::FormatDstText(tl::ParseDstText("11.01.00.02")), QString("11.01.00.02"));
}

TEST(TimeOffset, SplitAndJoin)
{
    // The sign sits on the hours and the minutes stay positive: -210 splits into -3 and 30 and
    // joins as -(3 * 60 + 30). With 0 hours there is nowhere to keep a sign, so -30 comes back as
    // 30.
    struct Case {
        int value, hours, minutes, joined;
    } cases[] = {
        {-210, -3, 30, -210}, {345, 5, 45, 345}, {-30, 0, 30, 30},   // the lists have no -0:30
        {20, 0, 20, 20},      {840, 14, 0, 840}, {0, 0, 0, 0},        {-720, -12, 0, -720},
    };
    for (const Case& c : cases) {
        const tl::OffsetItems o = tl::SplitTimeOffset(c.value);
        EXPECT_EQ(o.hours, c.hours) << c.value;
        EXPECT_EQ(o.minutes, c.minutes) << c.value;
        EXPECT_EQ(tl::JoinTimeOffset(o.hours, o.minutes), c.joined) << c.value;
    }
}

TEST(IdentityFiles, DecodeEncodeAndFiles)
{
    // The literal is split because a hex escape takes in all hex digits that follow, and the A
    // would become part of \xFE. The lengths are given because the text holds zero bytes.
    const QByteArray withBom("\xFF\xFE" "A\0B\0", 6);
    const QByteArray without("A\0B\0", 4);
    EXPECT_EQ(tl::DecodeIdentityBytes(withBom), QString("AB"));
    EXPECT_EQ(tl::DecodeIdentityBytes(without), QString("AB"));
    EXPECT_EQ(tl::DecodeIdentityBytes(QByteArray("A\0\0\0B\0", 6)), QString("A"));  // up to the first zero
    EXPECT_EQ(tl::DecodeIdentityBytes(QByteArray("A\0B", 3)), QString("A"));        // a half character is dropped
    // Builds 802 bytes, well past the 510 that are decoded.
    QByteArray big("\xFF\xFE", 2);
    for (int i = 0; i < 400; ++i)
        big.append("x\0", 2);
    EXPECT_EQ(tl::DecodeIdentityBytes(big).size(), 254);  // 510 bytes: the mark and 254 characters

    const QString korean = QString::fromUtf8("서울 12가 3456");
    EXPECT_EQ(tl::EncodeIdentityText(korean).left(2), QByteArray("\xFF\xFE"));
    EXPECT_EQ(tl::DecodeIdentityBytes(tl::EncodeIdentityText(korean)), korean);

    tl::test::TempDir dir;
    const QString file = dir.file("vehicleid.ini");
    // A missing file and an empty identity look the same to the caller; writing an empty text
    // removes the file, so the two states agree.
    EXPECT_EQ(tl::ReadIdentityFile(file), QString());
    ASSERT_TRUE(tl::WriteIdentityFile(file, korean));
    EXPECT_EQ(tl::ReadIdentityFile(file), korean);
    ASSERT_TRUE(tl::WriteIdentityFile(file, QString()));
    EXPECT_FALSE(QFile::exists(file));

    // A full disk: the write of a few bytes fails, says why and keeps the old file.
    ASSERT_TRUE(tl::WriteIdentityFile(file, "12GA3456"));
    const QByteArray old = dir.read("vehicleid.ini");
    // The Korean text takes 24 bytes with its mark, so a limit of 10 stops the write partway. The
    // result 0 would mean the write passed, 2 that it failed with a different reason.
    const int status = tl::test::RunWithFileSizeLimit(10, [&] {
        QString error;
        if (tl::WriteIdentityFile(file, korean, &error))
            return 0;
        return error.contains("File too large") ? 1 : 2;
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(dir.read("vehicleid.ini"), old);
    // Hidden files are listed too, so a temporary file left by the failed write would be found.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString(), "vehicleid.ini");
}

TEST(ZoneRules, FromPosixTzTexts)
{
    // The bias is minutes to add to local time to get UTC, so zones west of Greenwich are
    // positive: EST5 is 300 and CET-1 is -60. A text that names a summer zone without dates gets
    // the United States rules. Dates given as day numbers are accepted, but the zone then counts
    // as having no daylight saving.
    struct Case {
        const char* name;
        const char* tz;
        int bias;
        DstRule start, end;  // month 0: no daylight saving
    } cases[] = {
        {"New York", "EST5EDT,M3.2.0,M11.1.0", 300, {3, 2, 0, 2}, {11, 1, 0, 2}},
        {"Berlin", "CET-1CEST,M3.5.0,M10.5.0/3", -60, {3, 5, 0, 2}, {10, 5, 0, 3}},
        {"Sydney", "AEST-10AEDT,M10.1.0,M4.1.0/3", -600, {10, 1, 0, 2}, {4, 1, 0, 3}},
        {"Kathmandu", "<+0545>-5:45", -345, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"St John's", "NST3:30NDT,M3.2.0,M11.1.0", 210, {3, 2, 0, 2}, {11, 1, 0, 2}},
        {"Default rules", "EST5EDT", 300, {3, 2, 0, 2}, {11, 1, 0, 2}},
        {"Day moves", "<-02>2<-01>,M3.5.0/-1,M10.5.0/0", 120, {3, 5, 6, 23}, {10, 5, 0, 0}},
        {"Julian days", "XXX3YYY,J60,J300", 180, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const std::optional<tl::ZoneRules> z = tl::ZoneRulesFromPosixTz(c.tz);
        ASSERT_TRUE(z) << c.name;
        EXPECT_EQ(z->bias, c.bias) << c.name;
        EXPECT_EQ(z->hasDst(), c.start.month != 0) << c.name;
        // Without daylight saving there are no transition dates to compare.
        if (!z->hasDst())
            continue;
        EXPECT_EQ(tl::DstRuleFromTransition(z->daylightDate), c.start) << c.name;
        EXPECT_EQ(tl::DstRuleFromTransition(z->standardDate), c.end) << c.name;
    }
    // In turn: empty, no name, no offset, a name under three letters, month 13, a start without an
    // end, and characters after the last rule. These must give no value rather than a half-read
    // zone.
    for (const char* bad : {"", "5", "EST", "E5", "EST5EDT,M13.1.0,M11.1.0", "EST5EDT,M3.2.0", "EST5EDT,M3.2.0,M11.1.0x"})
        EXPECT_FALSE(tl::ZoneRulesFromPosixTz(bad)) << bad;
}

TEST(ZoneRules, TzifFooterAndEndOfDayTransition)
{
    // A version 2 file carries its zone text between two newlines at the end; the zeros here
    // merely fill the space before it.
    QByteArray tzif("TZif2");
    tzif.append(QByteArray(40, '\0'));
    tzif.append("\nCET-1CEST,M3.5.0,M10.5.0/3\n");
    EXPECT_EQ(tl::PosixTzFromTzif(tzif), QString("CET-1CEST,M3.5.0,M10.5.0/3"));
    EXPECT_EQ(tl::PosixTzFromTzif(QByteArray("TZif\0", 5) + "\nUTC0\n"), QString());  // version 1
    EXPECT_EQ(tl::PosixTzFromTzif("garbage\nUTC0\n"), QString());

    // A transition at 23:59:59.999 moves to the next day and to hour 24,
    // which no hour item carries.
    tl::SYSTEMTIME t = tl::MakeSystemTime(0, 3, 5, 23, 59, 59, 999);
    // With the year at 0 the day field is a week number, 5 meaning the last such weekday. The
    // weekday is set by hand to Saturday, and the rounding up then wraps it from 6 to 0.
    t.wDayOfWeek = 6;
    EXPECT_EQ(tl::DstRuleFromTransition(t), (DstRule{3, 5, 0, 24}));
}

TEST(ZoneRules, CurrentZoneFollowsTz)
{
    {
        // The inner block ends this zone before the next one is set, so the two never overlap.
        tl::test::ScopedTimeZone zone("NST3:30NDT,M3.2.0,M11.1.0");
        EXPECT_EQ(tl::CurrentZoneRules().bias, 210);
    }
    tl::test::ScopedTimeZone zone(":../../etc/passwd");
    // A TZ that is neither a rule text nor a zone name gives a bias of 0.
    EXPECT_EQ(tl::CurrentZoneRules().bias, 0);
}

TEST(CompanionFiles, BesideTheSettingFile)
{
    // The companion's name replaces the last part of the path, while the card's root is two levels
    // up, above the config folder.
    EXPECT_EQ(tl::CompanionFile("/card/config/setting.ini", "time.ini"), QString("/card/config/time.ini"));
    EXPECT_EQ(tl::CardRootOf("/card/config/setting.ini"), QString("/card"));
    // The fields are padded with zeros to a fixed width; time.ini stores its LOCALTIME in this
    // form.
    EXPECT_EQ(tl::FormatLocalTimeText(tl::MakeSystemTime(2024, 3, 5, 7, 8, 9)), QString("2024.03.05;07:08:09"));
}

}  // namespace
