/*
 * Pins down the text helpers and the message function of the tl namespace: integer parsing, colour
 * conversion, formatting that ignores the locale, file lookup that ignores letter case, and the
 * answer a message gets. The tests share no data with each other. Two of them touch state of the
 * whole process, the numeric locale and the message sink, and put it back before they end.
 */
#include "common/MessageBox.h"
#include "common/Text.h"

#include "tests/support/TempDir.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cstdio>

#include <clocale>

namespace {

TEST(Text, LeadingIntegerLikeTheCRuntime)
{
    // Leading blanks and one sign are accepted and reading stops at the first non-digit, so "- 5"
    // and "0x1F" both give 0. Values beyond the int range stop at its ends: 2147483648 becomes
    // 2147483647.
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"42", 42},          {"  \t-17xyz", -17}, {"+8", 8},      {"abc", 0},
        {"", 0},             {"- 5", 0},          {"0x1F", 0},    {"2147483647", 2147483647},
        {"2147483648", 2147483647},               {"-2147483648", -2147483647 - 1},
        {"-99999999999999999999", -2147483647 - 1}, {"007", 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tl::WToI(QString::fromUtf8(c.text)), c.expected) << c.text;
    EXPECT_EQ(tl::WToI64(u"9223372036854775807"), INT64_MAX);
    EXPECT_EQ(tl::WToI64(u"99999999999999999999"), INT64_MAX);
    EXPECT_EQ(tl::WToI64(u"-9223372036854775808"), INT64_MIN);
}

TEST(Text, ColorRef)
{
    // Red sits in the lowest byte and blue in the third, so 0x6E6464 has blue 0x6E and QColor(1,
    // 2, 3) packs to 0x030201.
    const QColor c = tl::ColorRefToQColor(0x6E6464);
    EXPECT_EQ(c.red(), 0x64);
    EXPECT_EQ(c.green(), 0x64);
    EXPECT_EQ(c.blue(), 0x6E);
    EXPECT_EQ(tl::QColorToColorRef(QColor(1, 2, 3)), 0x030201u);
}

TEST(Text, FormatIsAlwaysInTheCLocale)
{
    // A locale with a decimal comma (scripts/deps makes it).
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because the next setlocale call may overwrite the string that the pointer
    // refers to.
    const std::string saved = old ? old : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no de_DE.UTF-8 locale on this machine (scripts/deps makes it)";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    EXPECT_STREQ(probe, "1,5");  // the locale really has a decimal comma
    // The %s argument is UTF-8 and must come back as one character, while %.2f must keep its point
    // although the locale has a comma.
    const QString formatted = tl::FormatC("%.2f|%d|%s", 3.14159, -5, "\xEC\x98\x81");
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(formatted, QString::fromUtf8("3.14|-5|영"));
}

TEST(Text, FormatTakesLongTexts)
{
    const std::string longText(1000, 'x');
    // 1000 characters and the exclamation mark make 1001, so nothing is cut off at a small fixed
    // buffer.
    EXPECT_EQ(tl::FormatC("%s!", longText.c_str()).size(), 1001);
}

TEST(Text, FindFileNoCase)
{
    tl::test::TempDir dir;
    // The result must carry the name as it is stored on disk, not as it was asked for; on a
    // case-sensitive file system the two are different paths.
    dir.write("Config/SETTING.INI", "x");
    dir.write("config2/setting.ini", "y");
    EXPECT_EQ(tl::FindFileNoCase(dir.path(), "config"), dir.file("Config"));
    EXPECT_EQ(tl::FindFileNoCase(dir.file("Config"), "setting.ini"), dir.file("Config/SETTING.INI"));
    EXPECT_EQ(tl::FindFileNoCase(dir.file("config2"), "setting.ini"), dir.file("config2/setting.ini"));
    EXPECT_TRUE(tl::FindFileNoCase(dir.path(), "missing").isEmpty());
    EXPECT_TRUE(tl::FindFileNoCase(dir.file("nofolder"), "x").isEmpty());
}

TEST(MessageBoxSink, RecorderAnswersAndRestores)
{
    {
        // The recorder supplies the answer only while it is in scope; the calls after this block
        // run without it.
        tl::MessageRecorder recorder(tl::IDYES);
        EXPECT_EQ(tl::ShowMessage("Delete?", "Title", tl::MB_YESNO), tl::IDYES);
        ASSERT_EQ(recorder.shown.size(), 1u);
        EXPECT_EQ(recorder.shown[0].text, "Delete?");
        EXPECT_EQ(recorder.shown[0].flags, unsigned(tl::MB_YESNO));
    }
    // Without a sink nobody is asked: the safe answer comes back.
    EXPECT_EQ(tl::ShowMessage("Delete?", "Title", tl::MB_YESNO), tl::IDNO);
    EXPECT_EQ(tl::ShowMessage("Go on?", {}, tl::MB_OKCANCEL), tl::IDCANCEL);
    EXPECT_EQ(tl::ShowMessage("Done"), tl::IDOK);
}

}  // namespace
