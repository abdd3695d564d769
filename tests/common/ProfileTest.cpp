#include "common/Profile.h"

#include "tests/support/TempDir.h"

#include <QFile>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <sys/stat.h>

using tl::ProfileFile;
using tl::test::TempDir;

namespace {

const QByteArray kWindowsFile =
    "; written by hand, as a Windows tool would\r\n"
    "[General]\r\n"
    "Name = \"Front Camera\"  \r\n"
    "Single='x'\r\n"
    "Mixed=\"unbalanced\r\n"
    "Empty=\r\n"
    "Count= 42 cars\r\n"
    "Negative=-17\r\n"
    "Text=abc\r\n"
    "Huge=99999999999\r\n"
    "dup=first\r\n"
    "DUP=second\r\n"
    ";Commented=1\r\n"
    "\r\n"
    "[ Spaced Section ]\r\n"
    "  Key With Spaces  =  v  \r\n"
    "[general]\r\n"
    "Later=only in the second General\r\n";

struct ReadCase {
    const char* section;
    const char* key;
    const char* expected;
};

TEST(ProfileRead, WindowsSemantics)
{
    ProfileFile f;
    f.loadBytes(kWindowsFile);
    const ReadCase cases[] = {
        {"General", "Name", "Front Camera"},       // quotes and blanks stripped
        {"GENERAL", "name", "Front Camera"},       // names ignore case
        {"General", "Single", "x"},                // single quotes too
        {"General", "Mixed", "\"unbalanced"},      // unmatched quote kept
        {"General", "Empty", ""},                  // key= gives empty, not default
        {"General", "dup", "first"},               // first of duplicates wins
        {"General", ";Commented", "1"},            // comments are just lines
        {"Spaced Section", "Key With Spaces", "v"},
        {"General", "Later", "<default>"},         // only the first section is seen
        {"Missing", "Name", "<default>"},
        {"General", "Missing", "<default>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(f.readString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), "<default>"),
                  QString::fromUtf8(c.expected))
            << c.section << "/" << c.key;
    }
}

TEST(ProfileRead, IntegersFromTheLeadingNumber)
{
    ProfileFile f;
    f.loadBytes(kWindowsFile);
    EXPECT_EQ(f.readInt(u"General", u"Count", -1), 42);
    EXPECT_EQ(f.readInt(u"General", u"Negative", 0), -17);
    EXPECT_EQ(f.readInt(u"General", u"Text", 5), 0);
    EXPECT_EQ(f.readInt(u"General", u"Empty", 5), 5);
    EXPECT_EQ(f.readInt(u"General", u"Missing", 5), 5);
    EXPECT_EQ(f.readInt(u"General", u"Huge", 0), 2147483647);
}

TEST(ProfileRead, SectionAndNames)
{
    ProfileFile f;
    f.loadBytes(kWindowsFile);
    const auto entries = f.readSection(u"spaced section");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].first, "Key With Spaces");
    EXPECT_EQ(entries[0].second, "v");
    EXPECT_EQ(f.readSection(u"General").size(), 10u);  // comment line left out
    EXPECT_EQ(f.sectionNames(), (QStringList{"General", "Spaced Section", "general"}));
    EXPECT_TRUE(f.readSection(u"nothing").empty());
}

TEST(ProfileStruct, EncodingMatchesWindows)
{
    const unsigned char bytes[] = {1, 2, 3, 4};
    EXPECT_EQ(tl::EncodeProfileStruct(bytes, 4), "010203040A");
    const unsigned char high[] = {0xFF, 0xFF};
    EXPECT_EQ(tl::EncodeProfileStruct(high, 2), "FFFFFE");
}

TEST(ProfileStruct, RoundTripAndRejections)
{
    struct Rect {
        int left, top, right, bottom;
    } r{10, -20, 1024, 600};
    ProfileFile f;
    f.writeStruct(u"GUI", u"MAPRECT", &r, sizeof r);
    Rect back{};
    ASSERT_TRUE(f.readStruct(u"gui", u"maprect", &back, sizeof back));
    EXPECT_EQ(back.left, 10);
    EXPECT_EQ(back.top, -20);
    EXPECT_EQ(back.bottom, 600);

    unsigned char out[4] = {9, 9, 9, 9};
    const struct {
        const char* stored;
        const char* why;
    } rejected[] = {
        {"0102030409", "wrong checksum"},
        {"01020304", "no checksum byte"},
        {"010203040A00", "too long"},
        {"0102030G0A", "not hex"},
        {"", "empty"},
    };
    for (const auto& c : rejected) {
        f.writeString(u"S", u"K", QString::fromLatin1(c.stored));
        EXPECT_FALSE(f.readStruct(u"S", u"K", out, 4)) << c.why;
        EXPECT_EQ(out[0], 9) << c.why << ": output touched";
    }
    f.writeString(u"S", u"K", "010203040a");  // lower case is read
    EXPECT_TRUE(f.readStruct(u"S", u"K", out, 4));
    EXPECT_EQ(out[3], 4);
}

TEST(ProfileWrite, KeepsUnrelatedLinesByteForByte)
{
    ProfileFile f;
    f.loadBytes(kWindowsFile);
    f.writeString(u"general", u"NAME", "Rear");
    f.writeString(u"General", u"NewKey", "1");
    f.writeString(u"New Section", u"A", "b");
    const QByteArray out = f.toBytes();

    QByteArray expected = kWindowsFile;
    expected.replace("Name = \"Front Camera\"  \r\n", "Name=Rear\r\n");
    expected.replace(";Commented=1\r\n", ";Commented=1\r\nNewKey=1\r\n");
    expected += "[New Section]\r\nA=b\r\n";
    EXPECT_EQ(out, expected);

    f.deleteKey(u"general", u"newkey");
    f.deleteSection(u"New Section");
    f.writeString(u"general", u"NAME", "\"Front Camera\"");
    QByteArray restored = kWindowsFile;
    restored.replace("Name = \"Front Camera\"  \r\n", "Name=\"Front Camera\"\r\n");
    EXPECT_EQ(f.toBytes(), restored);
}

TEST(ProfileWrite, LineEndsOfTheFileAndOfNewFiles)
{
    ProfileFile unix;
    unix.loadBytes("[A]\nx=1");  // LF file, last line unterminated
    unix.writeString(u"A", u"y", "2");
    EXPECT_EQ(unix.toBytes(), "[A]\nx=1\ny=2\n");

    ProfileFile fresh;
    fresh.writeInt(u"RunParam", u"VENDER", 11);
    EXPECT_EQ(fresh.toBytes(), "[RunParam]\r\nVENDER=11\r\n");
}

TEST(ProfileEncoding, Utf16WithKoreanText)
{
    TempDir dir;
    QStringEncoder toUtf16(QStringEncoder::Utf16LE);
    const QString text = QString::fromUtf8("[GUI]\r\nTITLE=블랙박스 뷰어\r\nOther=1\r\n");
    const QByteArray bytes = QByteArray("\xFF\xFE") + QByteArray(toUtf16(text));
    const QString path = dir.write("lang.ini", bytes);

    ProfileFile f;
    ASSERT_TRUE(f.load(path));
    EXPECT_EQ(f.encoding(), tl::TextEncoding::Utf16Le);
    EXPECT_EQ(f.readString(u"gui", u"title"), QString::fromUtf8("블랙박스 뷰어"));

    // A write keeps the encoding and the other lines.
    ASSERT_TRUE(tl::WritePrivateProfileString(u"GUI", u"Other", QString::fromUtf8("녹화"), path));
    const QString after = QString::fromUtf8("[GUI]\r\nTITLE=블랙박스 뷰어\r\nOther=녹화\r\n");
    EXPECT_EQ(dir.read("lang.ini"), QByteArray("\xFF\xFE") + QByteArray(toUtf16(after)));
}

TEST(ProfileEncoding, EightBitFilesKeepTheirBytes)
{
    // EUC-KR bytes are no valid UTF-8: lines must come back unchanged.
    const QByteArray bytes = "[A]\r\nname=\xB0\xA1\xB3\xAA\r\nx=1\r\n";
    ProfileFile f;
    f.loadBytes(bytes);
    EXPECT_EQ(f.encoding(), tl::TextEncoding::Latin1);
    f.writeString(u"A", u"x", "2");
    EXPECT_EQ(f.toBytes(), "[A]\r\nname=\xB0\xA1\xB3\xAA\r\nx=2\r\n");

    ProfileFile bom;
    bom.loadBytes("\xEF\xBB\xBF[A]\nk=v\n");
    EXPECT_EQ(bom.readString(u"A", u"k"), "v");
    EXPECT_EQ(bom.toBytes(), "\xEF\xBB\xBF[A]\nk=v\n");
}

TEST(ProfileFileIo, MissingFileGivesDefaultsAndIsCreatedOnWrite)
{
    TempDir dir;
    const QString path = dir.file("settings.ini");
    EXPECT_EQ(tl::GetPrivateProfileString(u"A", u"b", "def", path), "def");
    EXPECT_EQ(tl::GetPrivateProfileInt(u"A", u"b", 7, path), 7);
    ASSERT_TRUE(tl::WritePrivateProfileString(u"A", u"b", "x", path));
    ASSERT_TRUE(tl::WritePrivateProfileString(u"A", u"c", "3", path));
    EXPECT_EQ(dir.read("settings.ini"), "[A]\r\nb=x\r\nc=3\r\n");
    ASSERT_TRUE(tl::DeletePrivateProfileKey(u"a", u"B", path));
    EXPECT_EQ(dir.read("settings.ini"), "[A]\r\nc=3\r\n");

    const unsigned char mask[3] = {0xAB, 0, 1};
    ASSERT_TRUE(tl::WritePrivateProfileStruct(u"A", u"M", mask, 3, path));
    unsigned char back[3] = {};
    ASSERT_TRUE(tl::GetPrivateProfileStruct(u"A", u"M", back, 3, path));
    EXPECT_EQ(back[0], 0xAB);
}

TEST(ProfileFileIo, FailedWritesAreReported)
{
    TempDir dir;
    // A path below a plain file cannot be written, whoever we are.
    dir.write("plain", "x");
    EXPECT_FALSE(tl::WritePrivateProfileString(u"A", u"b", "c", dir.file("plain/settings.ini")));
    // Nor can a folder be written as a file.
    QDir().mkpath(dir.file("folder.ini"));
    EXPECT_FALSE(tl::WritePrivateProfileString(u"A", u"b", "c", dir.file("folder.ini")));

    const QString path = dir.write("ro/settings.ini", "[A]\r\nb=old\r\n");
    {
        tl::test::ReadOnlyFolder readOnly(dir.file("ro"));
        if (!readOnly.effective())
            GTEST_SKIP() << "this machine lets us write into a read-only folder";
        EXPECT_FALSE(tl::WritePrivateProfileString(u"A", u"b", "new", path));
    }
    EXPECT_EQ(dir.read("ro/settings.ini"), "[A]\r\nb=old\r\n");
}

TEST(ProfileFileIo, ManyKeysAreOneSave)
{
    TempDir dir;
    const QString path = dir.write("big.ini", "[Keep]\r\nThis=line\r\n");
    ProfileFile f;
    ASSERT_TRUE(f.load(path));
    for (int i = 0; i < 300; ++i)
        f.writeInt(QString("Group%1").arg(i % 7), QString("Key%1").arg(i), i);
    EXPECT_TRUE(f.isModified());
    ASSERT_TRUE(f.save());
    EXPECT_FALSE(f.isModified());
    ProfileFile back;
    ASSERT_TRUE(back.load(path));
    EXPECT_EQ(back.readInt(u"group3", u"key297", -1), 297);
    EXPECT_EQ(back.readString(u"Keep", u"This"), "line");
    EXPECT_TRUE(dir.read("big.ini").startsWith("[Keep]\r\nThis=line\r\n[Group0]\r\nKey0=0\r\n"));
}

}  // namespace
