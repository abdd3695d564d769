// The record page's rules on plain values: the data-usage calculator, the
// frame-rate list, the share texts, the record-type enables and the
// configuration password text.
#include "configurator/pages/RecordRules.h"

#include <gtest/gtest.h>

namespace {

// The first and last rows differ only in the frame rate: a tenth of the frames gives 32.9 hours
// instead of 16.1, about twice and not ten times as long. The hours are thus not simply inverse to
// the rate.
TEST(RecordRules, DataUsageCalculator)
{
    struct Case {
        int resolutionPos, qualityPos, fps;
        bool audio;
        int diskGb;
        const char* shown;
    } cases[] = {
        {0, 0, 10, false, 4, "16.1"},   // VGA, standard
        {2, 2, 15, true, 64, "31.2"},   // FHD, best
        {1, 1, 30, true, 32, "15.9"},   // HD, high
        {0, 0, 1, false, 4, "32.9"},    // VGA at one frame
    };
    for (const Case& c : cases) {
        const float h = tl::DataUsageHours(c.resolutionPos, c.qualityPos, c.fps, c.audio, c.diskGb);
        // Compared as text with one decimal, the form the page shows, so small float differences
        // beyond that digit do not matter.
        EXPECT_EQ(QString::asprintf("%0.1f", double(h)), QString::fromLatin1(c.shown)) << c.shown;
    }
    // Out-of-range positions and rates give 0 rather than reading past the table.
    EXPECT_EQ(tl::DataUsageHours(3, 0, 10, false, 4), 0.0f);
    // -1 is what a QComboBox reports as its index when nothing is selected, so this input can come
    // from an empty selection.
    EXPECT_EQ(tl::DataUsageHours(0, -1, 10, false, 4), 0.0f);
    EXPECT_EQ(tl::DataUsageHours(0, 0, 0, false, 4), 0.0f);
}

// The argument is the stored resolution value (0, 1 or 6), not the list position DataUsageHours
// takes. List and clamp must agree: a clamped rate missing from the list could not be shown after
// loading.
TEST(RecordRules, FpsListAndClamp)
{
    EXPECT_EQ(tl::FpsItemsFor(1), (std::vector<int>{1, 2, 3, 4, 5, 10, 15, 30}));
    EXPECT_EQ(tl::FpsItemsFor(0), (std::vector<int>{1, 2, 3, 4, 5, 10, 15, 30}));
    EXPECT_EQ(tl::FpsItemsFor(6), (std::vector<int>{1, 2, 3, 4, 5, 10, 15}));
    // 30 is lowered to 15, the last rate in the list for 6. Rates the list does offer, such as 10
    // below, pass unchanged.
    EXPECT_EQ(tl::ClampedFps(30, 6), 15);
    EXPECT_EQ(tl::ClampedFps(30, 1), 30);
    EXPECT_EQ(tl::ClampedFps(10, 6), 10);
}

TEST(RecordRules, ShareTextsAndRecordTypeEnables)
{
    // The argument is the slider position in tenths. 7 gives 70 % normal and 100 - 70 = 30 %
    // event, so both texts add up to 100.
    EXPECT_EQ(tl::NormalShareText(5), QString("50 %"));
    EXPECT_EQ(tl::EventShareText(5), QString("50 %"));
    EXPECT_EQ(tl::NormalShareText(7), QString("70 %"));
    EXPECT_EQ(tl::EventShareText(7), QString("30 %"));
    // As the page test shows, the three flags stand for the share slider, the parking box and the
    // event times, in that order. The unknown type 0 gets the same flags as type 2.
    struct Case {
        int type;
        tl::RecordTypeEnables e;
    } cases[] = {{1, {false, true, false}}, {2, {false, false, true}}, {3, {true, false, true}}, {0, {false, false, true}}};
    for (const Case& c : cases)
        EXPECT_EQ(tl::EnablesForRecordType(c.type), c.e) << c.type;
}

TEST(RecordRules, ConfigPasswordText)
{
    // Empty text is valid and means no password; otherwise 1000 and 9999 are the accepted ends.
    for (const char* ok : {"", "1000", "9999", "4321"})
        EXPECT_TRUE(tl::ConfigPasswordTextValid(QString::fromLatin1(ok))) << ok;
    // 0123 has four digits but counts as 123, so a leading zero does not help a short number
    // through.
    for (const char* bad : {"999", "0", "0123", "abc"})
        EXPECT_FALSE(tl::ConfigPasswordTextValid(QString::fromLatin1(bad))) << bad;
}

}  // namespace

#include "configurator/pages/LatentRules.h"

namespace {

// The cases fit one rule: the first "@" needs at least one character on each side. So "a@@" and
// "x@y@" pass, while "x@" and "@x" fail. Empty text passes, as the address may be left out.
TEST(LatentRules, EmailAddress)
{
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {{"", true},     {"a@b", true},   {"a@@", true}, {"a@@b", true}, {"me@example.com", true},
                 {"x@", false},  {"@x", false},   {"@", false},  {"abc", false}, {"x@y@", true}};
    for (const Case& c : cases)
        EXPECT_EQ(tl::EmailAddressAccepted(QString::fromLatin1(c.text)), c.ok) << c.text;
}

TEST(LatentRules, Passwords)
{
    // One table type serves both passwords: the administrator's runs from 100000 to 999999, the
    // user's from 1000 to 9999, and either may be empty.
    struct Case {
        const char* text;
        bool ok;
    } admin[] = {{"", true}, {"100000", true}, {"999999", true}, {"99999", false}, {"012345", false}, {"abc", false}};
    for (const Case& c : admin)
        EXPECT_EQ(tl::AdminPasswordAccepted(QString::fromLatin1(c.text)), c.ok) << c.text;
    // 12 is out of range and passes only because it equals the stored password given as the second
    // argument.
    Case user[] = {{"", true}, {"1000", true}, {"9999", true}, {"999", false}, {"0999", false}, {"12", true}};
    // "12" is the stored password of the shown user.
    for (const Case& c : user)
        EXPECT_EQ(tl::UserPasswordAccepted(QString::fromLatin1(c.text), QStringLiteral("12")), c.ok) << c.text;
}

TEST(LatentRules, NetworkRanges)
{
    // Typing 61 rejects at the second digit; 60 stays.
    EXPECT_FALSE(tl::NetValueRejectedOnChange("6", tl::kNetIntervalRange));
    // Two checks share each range: the one on change tests only the upper limit, the one on
    // leaving the lower limit as well.
    EXPECT_TRUE(tl::NetValueRejectedOnChange("61", tl::kNetIntervalRange));
    EXPECT_FALSE(tl::NetValueRejectedOnChange("60", tl::kNetIntervalRange));
    // Empty text has to pass while typing, so that an edit can be cleared and filled again; only
    // leaving the interval empty is refused.
    EXPECT_FALSE(tl::NetValueRejectedOnChange("", tl::kNetIntervalRange));
    EXPECT_TRUE(tl::NetValueRejectedOnLeave("", tl::kNetIntervalRange));
    EXPECT_TRUE(tl::NetValueRejectedOnLeave("0", tl::kNetIntervalRange));
    EXPECT_FALSE(tl::NetValueRejectedOnLeave("1", tl::kNetIntervalRange));
    EXPECT_FALSE(tl::NetValueRejectedOnChange("120", tl::kNetHealthRetryRange));
    EXPECT_TRUE(tl::NetValueRejectedOnChange("1201", tl::kNetHealthRetryRange));
    EXPECT_TRUE(tl::NetValueRejectedOnLeave("99", tl::kNetHealthRetryRange));
    EXPECT_FALSE(tl::NetValueRejectedOnLeave("100", tl::kNetHealthRetryRange));
    EXPECT_TRUE(tl::NetValueRejectedOnChange("65536", tl::kNetPortRange));
    // A port, unlike the interval, may be left empty. 65536 above is one more than a 16-bit port
    // can hold.
    EXPECT_FALSE(tl::NetValueRejectedOnLeave("", tl::kNetPortRange));
    // The text is the index less 9, with a plus sign above zero: 0 gives -9, 9 gives 0 and 19
    // gives +10.
    EXPECT_EQ(tl::ImageOffsetText(0), QString("-9"));
    EXPECT_EQ(tl::ImageOffsetText(9), QString("0"));
    EXPECT_EQ(tl::ImageOffsetText(19), QString("+10"));
}

}  // namespace
