/*
 * Checks the configurator's rules as plain functions, with no dialog open: stored titles, the page
 * behind each tab, time texts, typed characters and ranges, passwords and the splash texts. Where
 * there are many inputs, a test walks a table of cases and prints the input with a failure, so the
 * failing row can be found. The tests share no state and can run in any order. For edit fields two
 * steps work together: characters are filtered as they are typed, and a number range is corrected
 * only on leaving.
 */
#include "configurator/HXEditMode.h"
#include "configurator/LocalTimeText.h"
#include "configurator/PasswordRules.h"
#include "configurator/TabFrame.h"
#include "configurator/VersionTexts.h"

#include "common/UnicodeText.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Reads the literals as UTF-8, so the Korean, emoji and Arabic digits in the tables need a source
// file and compiler charset of UTF-8.
QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

TEST(TitleCodec, EscapeAndUnescape)
{
    // Each UTF-16 unit is stored as a group of six characters, a backslash, "u" and four hex
    // digits. AB thus takes 12 characters, and the car, one character on screen, also takes two
    // groups.
    struct Case {
        QString plain;
        QString stored;
    } cases[] = {
        {text("AB"), text("\\u0041\\u0042")},
        {text("가나"), text("\\uAC00\\uB098")},
        {text("🚗"), text("\\uD83D\\uDE97")},  // a surrogate pair: two groups
        {QString(), QString()},
    };
    // Both directions run on the same row, so the two functions must stay exact opposites for
    // short titles.
    for (const Case& c : cases) {
        EXPECT_EQ(tl::EscapeUnicodeText(c.plain), c.stored) << qPrintable(c.stored);
        EXPECT_EQ(tl::UnescapeUnicodeText(c.stored), c.plain) << qPrintable(c.stored);
    }
    // Plain titles of other tools stay readable; decoding stops where the
    // next group does not start with a backslash.
    EXPECT_EQ(tl::UnescapeUnicodeText(text("CAM1")), text("CAM1"));
    // After the group for A comes an x and no backslash, so decoding ends and the x is dropped.
    // CAM1 has no group at its start and is returned whole.
    EXPECT_EQ(tl::UnescapeUnicodeText(text("\\u0041x")), text("A"));
    // Escaping stops at a NUL and reads at most 256 characters.
    EXPECT_EQ(tl::EscapeUnicodeText(QString::fromUtf16(u"A\0B", 3)), text("\\u0041"));
    // Of the 300 characters 256 are read, at six stored characters each: 256 * 6 = 1536.
    EXPECT_EQ(tl::EscapeUnicodeText(QString(300, u'x')).size(), 1536);
}

TEST(TitleCodec, ALongTitleDecodesToWholeCharactersOnly)
{
    // 256 stored characters hold 42 whole groups and four characters of the
    // 43rd: that half group is not turned into a wrong last character.
    const QString title = text("가") + QString(49, u'a');
    // The 50 characters become 300 stored ones, but decoding reads only 256 of them: 42 * 6 = 252
    // and four over. What comes back is the first 42 characters.
    const QString back = tl::UnescapeUnicodeText(tl::EscapeUnicodeText(title));
    EXPECT_EQ(back, title.left(42));
}

TEST(TitleCodec, HexDigitValue)
{
    EXPECT_EQ(tl::HexDigitValue(u'0'), 0);
    // A character that is no hex digit counts as 0 and is not reported, so a result of 0 does not
    // prove that a digit was there.
    EXPECT_EQ(tl::HexDigitValue(u'g'), 0);
    EXPECT_EQ(tl::HexDigitValue(u'-'), 0);
    EXPECT_EQ(tl::HexDigitValue(u'f'), 15);
    EXPECT_EQ(tl::HexDigitValue(u'A'), 10);
    EXPECT_EQ(tl::HexDigitValue(u'9'), 9);
}

TEST(TabFrame, TabAndServiceTypeChooseThePage)
{
    // Rows: tab item; columns: service type 0, 1, 2, 3.
    const int pages[7][4] = {
        {0, 0, 0, 0}, {1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}, {4, 4, 4, 4}, {5, 5, 6, 8}, {6, 6, 7, 9},
    };
    // Only the last two rows depend on the service type; the first five tabs open the page of
    // their own number under each type.
    for (int tab = 0; tab < 7; ++tab) {
        for (int type = 0; type < 4; ++type) {
            EXPECT_EQ(tl::PageForTab(tab, type), pages[tab][type]) << tab << " " << type;
        }
    }
    // One key per service tab: type 2 adds two, types 1 and 3 add one. Type 0 and the unknown type
    // 7 add none.
    EXPECT_EQ(tl::ServiceTabKeys(0), QStringList());
    EXPECT_EQ(tl::ServiceTabKeys(1), QStringList{"SERVICE"});
    EXPECT_EQ(tl::ServiceTabKeys(2), (QStringList{"KVAACCOUNT", "KVAUSER"}));
    EXPECT_EQ(tl::ServiceTabKeys(3), QStringList{"FNQ4"});
    EXPECT_EQ(tl::ServiceTabKeys(7), QStringList());

    // The way back from page to tab also needs the service type. A page without a tab under that
    // type gives -1, as the server page does under type 0.
    EXPECT_EQ(tl::TabForPage(tl::PAGE_SERVERSERVICE, 3), 5);
    EXPECT_EQ(tl::TabForPage(tl::PAGE_SERVERSERVICE, 0), -1);
    EXPECT_EQ(tl::TabForPage(tl::PAGE_USER, 2), 6);
    EXPECT_EQ(tl::TabForPage(tl::PAGE_NETSERVICE, 2), -1);
    EXPECT_EQ(tl::TabForPage(tl::PAGE_CONNECTIVITY, 3), 4);
    EXPECT_EQ(tl::TabLabel(text("Device")), text("   Device    "));

    // Indexed by page; 0 means that no splash step is shown before that page.
    const int steps[tl::PAGE_COUNT] = {1, 2, 3, 4, 5, 0, 0, 6, 0};
    for (int page = 0; page < tl::PAGE_COUNT; ++page) {
        EXPECT_EQ(tl::SplashStepBeforePage(page), steps[page]);
    }
}

TEST(LocalTimeText, Table)
{
    // Fields missing at the end stay 0. Without a ";" the day's field is "05 07:08:09", whose
    // leading digits give 5, and the time stays 0. In the row out of range the year is held at
    // 65535 and the month -5 at 0. Text behind the seconds, such as .500, is ignored.
    struct Case {
        const char* text;
        int year, month, day, hour, minute, second;
    } cases[] = {
        {"2024.03.05;07:08:09", 2024, 3, 5, 7, 8, 9},
        {"2024.3.5;7:8:9", 2024, 3, 5, 7, 8, 9},
        {"2024.03", 2024, 3, 0, 0, 0, 0},
        {"", 0, 0, 0, 0, 0, 0},
        {"..2024..03.05;07::08:09", 2024, 3, 5, 7, 8, 9},      // separators in front are skipped
        {"2024.03.05 07:08:09", 2024, 3, 5, 0, 0, 0},          // no ";": the rest is the day
        {"x.y.z;a:b:c", 0, 0, 0, 0, 0, 0},                     // no digits
        {"99999999999.-5.1;1:1:1", 65535, 0, 1, 1, 1, 1},      // held within a field's range
        {"2024.03.05;07:08:09.500", 2024, 3, 5, 7, 8, 9},
    };
    for (const Case& c : cases) {
        const tl::SYSTEMTIME st = tl::ParseLocalTimeText(QString::fromUtf8(c.text));
        EXPECT_EQ(st, tl::MakeSystemTime(c.year, c.month, c.day, c.hour, c.minute, c.second)) << c.text;
    }
}

TEST(HXEditMode, TypedCharactersByMode)
{
    // Characters a mode does not accept are dropped one by one and the rest is kept: for the dial
    // mode "1*#a+ 2" loses the a, the plus and the space. The range mode lets everything through
    // here, since its check comes on leaving. The undefined mode 12 filters nothing.
    struct Case {
        int mode;
        const char* typed;
        const char* kept;
    } cases[] = {
        {tl::HXEDIT_ANY, "a b!가", "a b!가"},
        {tl::HXEDIT_DIAL, "1*#a+ 2", "1*#2"},
        {tl::HXEDIT_HOSTCHARS, "a-b.c/d:e_f g!가", "a-b.c/d:e_fg가"},
        {tl::HXEDIT_DIGITS, "12a3", "123"},
        {tl::HXEDIT_DIGITS, "٣7", "٣7"},  // digits of other scripts count
        {tl::HXEDIT_PHONE, "+82 10-1", "+82101"},
        {tl::HXEDIT_NAMECHARS, "a-b.c_d:e/f g", "a-b.c_d:efg"},
        {tl::HXEDIT_ALNUM, "a_1 b", "a1b"},
        {tl::HXEDIT_ASCII, "a~é 가", "a~ "},
        {tl::HXEDIT_NOSPACE, "a b\tc", "ab\tc"},
        {tl::HXEDIT_RANGE, "7 x", "7 x"},
        {12, "any thing", "any thing"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tl::FilterHXText(c.mode, text(c.typed)), text(c.kept)) << c.mode << " " << c.typed;
    }

    // Backspace passes everywhere; other control characters only where
    // every character does.
    for (int mode = 0; mode <= 12; ++mode) {
        EXPECT_TRUE(tl::HXEditAccepts(mode, 8)) << mode;
        // Modes 1 to 7 refuse the control character; mode 0 and those from 8 up let it in.
        const bool open = mode == 0 || mode >= 8;
        EXPECT_EQ(tl::HXEditAccepts(mode, 22), open) << mode;  // Ctrl+V as a character
    }
}

TEST(HXEditMode, RangeCorrectionOnLeaving)
{
    // nullopt means the text is left as it is. The leading number decides: "7x" reads as 7 and
    // keeps its x, and empty text reads as 0, which 1 to 20 raises to 1. "abc" also reads as 0,
    // but 0 lies within 0 to 4000, so it stays. Other modes are not corrected.
    struct Case {
        int mode, min, max;
        const char* textIn;
        std::optional<const char*> fixed;
    } cases[] = {
        {tl::HXEDIT_RANGE, 1, 20, "35", "20"},
        {tl::HXEDIT_RANGE, 1, 20, "0", "1"},
        {tl::HXEDIT_RANGE, 1, 20, "", "1"},
        {tl::HXEDIT_RANGE, 1, 20, "7x", std::nullopt},
        {tl::HXEDIT_RANGE, 1, 20, "-5", "1"},
        {tl::HXEDIT_RANGE, 1, 20, "99999999999", "20"},  // saturates, never wraps
        {tl::HXEDIT_RANGE, 0, 4000, "abc", std::nullopt},
        {tl::HXEDIT_RANGE, 0, 4000, "4000", std::nullopt},
        {tl::HXEDIT_DIGITS, 1, 20, "", std::nullopt},
        {12, 1, 20, "35", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto fixed = tl::HXEditRangeFix(c.mode, c.min, c.max, text(c.textIn));
        // Must stop the test on a mismatch: past this line both values are present or both absent,
        // so reading c.fixed below is valid whenever fixed holds a value.
        ASSERT_EQ(fixed.has_value(), c.fixed.has_value()) << c.textIn;
        if (fixed) {
            EXPECT_EQ(*fixed, text(*c.fixed)) << c.textIn;
        }
    }
}

TEST(Password, EntryAgainstTheStoredNumber)
{
    using E = tl::PasswordEntry;
    // The entry is compared as a number, so 01234 and 1234x both equal 1234. The range 1000 to
    // 9999 comes first: 999 or 10000 is Invalid, not NotEqual.
    struct Case {
        const char* entry;
        E result;
    } cases[] = {
        {"1234", E::Equal},     {"01234", E::Equal},   {"1235", E::NotEqual}, {"999", E::Invalid},
        {"10000", E::Invalid},  {"", E::Invalid},      {"abc", E::Invalid},   {"99999999999", E::Invalid},
        {"1234x", E::Equal},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tl::CheckPasswordEntry(text(c.entry), 1234), c.result) << c.entry;
    }

    using S = tl::SavePassword;
    // Only a number from 1000 to 9999 leads to Ask. Empty text is None, which differs from a typed
    // 0, although both give the number 0.
    struct SaveCase {
        const char* password;
        S result;
        int number;
    } saves[] = {
        {"", S::None, 0}, {"0123", S::Invalid, 123}, {"123", S::Invalid, 123}, {"1234", S::Ask, 1234},
        {"12345", S::Invalid, 12345}, {"0", S::Invalid, 0},
    };
    for (const SaveCase& c : saves) {
        // Starts at a value no row expects, so a call that fails to set the number is noticed. It
        // must be set for None and Invalid too.
        int n = -1;
        EXPECT_EQ(tl::CheckSavePassword(text(c.password), &n), c.result) << c.password;
        EXPECT_EQ(n, c.number) << c.password;
    }
}

TEST(Splash, StepTextsAndBar)
{
    EXPECT_EQ(tl::SplashStepText(0), text("Starting Configuration Tool..."));
    EXPECT_EQ(tl::SplashStepText(7), text("Default Setting Value Calling.."));
    EXPECT_EQ(tl::SplashStepText(8), text("Opening Program.."));
    // Texts exist for steps 0 to 8; a step outside gives an empty text, although the bar below
    // still grows at step 9.
    EXPECT_EQ(tl::SplashStepText(9), QString());
    EXPECT_EQ(tl::SplashStepText(-1), QString());
    EXPECT_TRUE(tl::SplashBarRect(0).isEmpty());
    // The bar grows by 39 pixels a step from a fixed corner: 8 * 39 = 312 and 9 * 39 = 351. Step 0
    // has no width and is empty.
    EXPECT_EQ(tl::SplashBarRect(8), QRect(36, 184, 312, 6));
    EXPECT_EQ(tl::SplashBarRect(9), QRect(36, 184, 351, 6));
    EXPECT_EQ(tl::ConfiguratorVersionLine(), text("FW1.7.0_PC1.0.7.0_V1"));
    // Edition 11 puts its own product name in front; 22 and 0 share the plain title.
    EXPECT_EQ(tl::AboutTitleLine(11), text("ZR5 Configuration Tool"));
    EXPECT_EQ(tl::AboutTitleLine(22), text("Configuration Tool"));
    EXPECT_EQ(tl::AboutTitleLine(0), text("Configuration Tool"));
}

}  // namespace
