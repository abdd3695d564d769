/*
 * Tests the INI profile code at two levels: a ProfileFile that is loaded, queried, edited in
 * memory and saved, and the one-call functions that read or write one key of a file given by its
 * path. Input comes from loadBytes or from a file in a TempDir, and results are compared as exact
 * bytes as well as values, because an edit must leave the other lines alone. Failures are made for
 * real, with a file size limit, a full tmpfs, a read-only folder or a killed process, and the old
 * file must survive them. Tests whose set-up the machine does not allow are skipped.
 */
#include "common/Profile.h"

#include "common/FileIo.h"
#include "common/LangText.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TempDir.h"

#include <QDir>

#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

using tl::ProfileFile;
using tl::test::TempDir;

namespace {

// Shared by the reading and writing tests, which depend on its order. dup stands before DUP, and a
// second General, spelled in lower case, stands last, so a lookup that took the last duplicate or
// merged equal sections would give a different answer.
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
    // "<default>" here means that the lookup must find nothing and hand back the caller's default.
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
        // No line of the file holds the default's text, so a missing key can be told from
        // "Empty=", which gives an empty string.
        EXPECT_EQ(f.readString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), "<default>"),
                  QString::fromUtf8(c.expected))
            << c.section << "/" << c.key;
    }
}

TEST(ProfileRead, IntegersFromTheLeadingNumber)
{
    ProfileFile f;
    f.loadBytes(kWindowsFile);
    // The stored value is " 42 cars": the leading blank is skipped and reading stops at the first
    // character that is no digit.
    EXPECT_EQ(f.readInt(u"General", u"Count", -1), 42);
    EXPECT_EQ(f.readInt(u"General", u"Negative", 0), -17);
    // A value without a leading number gives 0, not the default of 5. An empty value, by contrast,
    // counts as missing and gives the default.
    EXPECT_EQ(f.readInt(u"General", u"Text", 5), 0);
    EXPECT_EQ(f.readInt(u"General", u"Empty", 5), 5);
    EXPECT_EQ(f.readInt(u"General", u"Missing", 5), 5);
    // 99999999999 does not fit into an int and is held at the largest one instead of wrapping
    // round.
    EXPECT_EQ(f.readInt(u"General", u"Huge", 0), 2147483647);
}

TEST(ProfileRead, SectionAndNames)
{
    ProfileFile f;
    f.loadBytes(kWindowsFile);
    // The heading is "[ Spaced Section ]": the blanks inside the brackets are no part of the name,
    // and case is ignored.
    const auto entries = f.readSection(u"spaced section");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].first, "Key With Spaces");
    EXPECT_EQ(entries[0].second, "v");
    // Name, Single, Mixed, Empty, Count, Negative, Text, Huge, dup and DUP make ten. Duplicates
    // are listed here although a lookup sees only the first, and Later belongs to the second
    // section.
    EXPECT_EQ(f.readSection(u"General").size(), 10u);  // comment line left out
    // Names come in file order and in the file's spelling, and a repeated section is listed again.
    EXPECT_EQ(f.sectionNames(), (QStringList{"General", "Spaced Section", "general"}));
    EXPECT_TRUE(f.readSection(u"nothing").empty());
}

TEST(ProfileStruct, EncodingMatchesWindows)
{
    const unsigned char bytes[] = {1, 2, 3, 4};
    // The last byte is a checksum, the sum of the others: 1 + 2 + 3 + 4 = 10, written 0A.
    EXPECT_EQ(tl::EncodeProfileStruct(bytes, 4), "010203040A");
    const unsigned char high[] = {0xFF, 0xFF};
    // Only the low byte of the sum is kept: FF + FF = 1FE, which leaves FE.
    EXPECT_EQ(tl::EncodeProfileStruct(high, 2), "FFFFFE");
}

TEST(ProfileStruct, RoundTripAndRejections)
{
    struct Rect {
        int left, top, right, bottom;
    } r{10, -20, 1024, 600};
    ProfileFile f;
    // The struct is stored as its raw memory, two hex digits a byte and two more for the checksum:
    // 16 bytes make 34 digits.
    f.writeStruct(u"GUI", u"MAPRECT", &r, sizeof r);
    Rect back{};
    ASSERT_TRUE(f.readStruct(u"gui", u"maprect", &back, sizeof back));
    EXPECT_EQ(back.left, 10);
    EXPECT_EQ(back.top, -20);
    EXPECT_EQ(back.bottom, 600);

    // Filled with 9 so that a rejected read that still wrote its output would show. Callers can
    // thus keep their defaults in the buffer when a read fails.
    unsigned char out[4] = {9, 9, 9, 9};
    const struct {
        const char* stored;
        // Four bytes need exactly ten digits, and for 1, 2, 3, 4 the last two must be 0A.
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
    // The key is found whatever its case and keeps the file's spelling, so the line becomes
    // "Name=Rear", not "NAME=Rear"; the blanks and quotes around the old value go.
    f.writeString(u"general", u"NAME", "Rear");
    f.writeString(u"General", u"NewKey", "1");
    f.writeString(u"New Section", u"A", "b");
    const QByteArray out = f.toBytes();

    QByteArray expected = kWindowsFile;
    expected.replace("Name = \"Front Camera\"  \r\n", "Name=Rear\r\n");
    // A new key goes after the section's last line that is not blank, here the comment, so the
    // blank line before the next heading stays where it was. It goes into the first General, not
    // the second.
    expected.replace(";Commented=1\r\n", ";Commented=1\r\nNewKey=1\r\n");
    // A new section is appended at the end, with no blank line put before it.
    expected += "[New Section]\r\nA=b\r\n";
    EXPECT_EQ(out, expected);

    // Undoing the edits brings back every line but Name, whose original blanks and quotes were
    // lost when it was rewritten.
    f.deleteKey(u"general", u"newkey");
    f.deleteSection(u"New Section");
    f.writeString(u"general", u"NAME", "Front Camera");
    QByteArray restored = kWindowsFile;
    restored.replace("Name = \"Front Camera\"  \r\n", "Name=Front Camera\r\n");
    EXPECT_EQ(f.toBytes(), restored);
}

// Many keys written at once give the file that writing them one by one gives.
TEST(ProfileWrite, ManyKeysAtOnceAsOneByOne)
{
    // The entries cover an existing key in another case, a key given twice, a key with blanks
    // round it, a value with blanks at its ends, a value with a line break, which is refused, and
    // an empty value. Last follows the refused one, so a refusal must not stop the entries after
    // it.
    const std::vector<std::pair<QString, QString>> entries = {
        {"NAME", "Rear"}, {"NewKey", "1"}, {" dup ", "third"}, {"Other", " edge "},
        {"NewKey", "2"},  {"Bad", "a\nb"}, {"Last", ""},
    };
    // The starts differ in where a new line has to go: a full file, an empty one, one ending in
    // blank lines, and one whose last line has no line end.
    for (const QByteArray& start : {kWindowsFile, QByteArray(), QByteArray("[Other]\nX=1\n\n\n"),
                                    QByteArray("[General]\r\nName=1\r\n\r\n[Next]\r\nY=2")}) {
        for (const auto quoting : {tl::ValueQuoting::AsGiven, tl::ValueQuoting::EdgeBlanks}) {
            // "  general " must find the same section as General, while Fresh is in none of the
            // starts and has to be created.
            for (const char16_t* section : {u"General", u"  general ", u"Fresh"}) {
                ProfileFile one(quoting), all(quoting);
                one.loadBytes(start);
                all.loadBytes(start);
                for (const auto& [key, value] : entries)
                    one.writeString(section, key, value);
                // False because of the entry with the line break, although the others have been
                // written; the result says that something was refused, not that nothing was done.
                EXPECT_FALSE(all.writeStrings(section, entries));
                EXPECT_FALSE(all.errorString().isEmpty());
                EXPECT_EQ(all.toBytes(), one.toBytes()) << start.constData() << " / " << QString::fromUtf16(section).toStdString();
                EXPECT_TRUE(all.isModified());
            }
        }
    }
}

TEST(ProfileWrite, LineEndsOfTheFileAndOfNewFiles)
{
    ProfileFile unix;
    unix.loadBytes("[A]\nx=1");  // LF file, last line unterminated
    unix.writeString(u"A", u"y", "2");
    // New lines take the line end the file already uses, and the unterminated "x=1" gets one
    // first, or "y=2" would run on in the same line.
    EXPECT_EQ(unix.toBytes(), "[A]\nx=1\ny=2\n");

    ProfileFile fresh;
    fresh.writeInt(u"RunParam", u"VENDER", 11);
    // An empty profile has no line end to copy, so CRLF is used.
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
    // The added Korean text is written as UTF-16 too, and the mark stays at the front just once.
    EXPECT_EQ(dir.read("lang.ini"), QByteArray("\xFF\xFE") + QByteArray(toUtf16(after)));
}

TEST(ProfileEncoding, EightBitFilesKeepTheirBytes)
{
    // EUC-KR bytes are no valid UTF-8: lines must come back unchanged.
    const QByteArray bytes = "[A]\r\nname=\xB0\xA1\xB3\xAA\r\nx=1\r\n";
    ProfileFile f;
    f.loadBytes(bytes);
    // Latin-1 maps each byte to one character and back, so bytes of an unknown 8-bit encoding pass
    // through unchanged even though the text may read wrongly.
    EXPECT_EQ(f.encoding(), tl::TextEncoding::Latin1);
    f.writeString(u"A", u"x", "2");
    EXPECT_EQ(f.toBytes(), "[A]\r\nname=\xB0\xA1\xB3\xAA\r\nx=2\r\n");

    ProfileFile bom;
    bom.loadBytes("\xEF\xBB\xBF[A]\nk=v\n");
    // The mark must not count as part of the first line, or "[A]" would not be seen as a heading.
    // It is kept apart and written back.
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
    // Deleting ignores case as reading does: "a" and "B" remove the key b of section A, and the
    // other key stays.
    ASSERT_TRUE(tl::DeletePrivateProfileKey(u"a", u"B", path));
    EXPECT_EQ(dir.read("settings.ini"), "[A]\r\nc=3\r\n");

    // Includes a zero byte, which hex digits carry like the others: the stored text is AB0001AC,
    // as AB + 0 + 1 = AC.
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
        // Permission bits do not hold back root, so the guard is asked whether it works before a
        // failure is expected. The block limits its life, so that the file is read back after it
        // has gone.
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
    // The edits stay in memory and only set this flag; one save writes them all and clears it.
    EXPECT_TRUE(f.isModified());
    ASSERT_TRUE(f.save());
    EXPECT_FALSE(f.isModified());
    ProfileFile back;
    ASSERT_TRUE(back.load(path));
    // Key297 is in Group3, because 297 % 7 is 3.
    EXPECT_EQ(back.readInt(u"group3", u"key297", -1), 297);
    EXPECT_EQ(back.readString(u"Keep", u"This"), "line");
    // New sections follow the existing text in the order of their first write, so Group0 with Key0
    // comes straight after Keep.
    EXPECT_TRUE(dir.read("big.ini").startsWith("[Keep]\r\nThis=line\r\n[Group0]\r\nKey0=0\r\n"));
}

// A settings file of 2,704 bytes, as the issue that found the fault had.
QByteArray SettingsOf2704Bytes()
{
    QByteArray bytes = "[GUI]\r\n";
    for (int i = 0; bytes.size() < 2704 - 20; ++i)
        bytes += "KEY" + QByteArray::number(i).rightJustified(4, '0') + "=value\r\n";
    while (bytes.size() < 2704 - 2)
        bytes += ';';
    return bytes + "\r\n";
}

// Hidden files are listed too, so a temporary file left by a save would show whatever its name.
// The order by name lets callers compare with a fixed list.
QStringList FolderEntries(const QString& path)
{
    return QDir(path).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

TEST(ProfileFullDisk, FailedSaveKeepsTheOldFileAndSaysWhy)
{
    TempDir dir;
    const QByteArray old = SettingsOf2704Bytes();
    ASSERT_EQ(old.size(), 2704);
    const QString path = dir.write("zodirovu.ini", old);
    // Room for less than the file: the save must fail, not empty the file.
    const int status = tl::test::RunWithFileSizeLimit(1000, [&] {
        // Runs under the limit and reports by its return value: 3 if the load failed, 0 if the
        // save went through, 1 if it failed for the expected reason, 2 if for another.
        ProfileFile f;
        if (!f.load(path))
            return 3;
        f.writeString(u"GUI", u"LANGUAGE", "1");
        if (f.save())
            return 0;
        return f.errorString().contains("File too large") ? 1 : 2;
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(dir.read("zodirovu.ini"), old);
    // The failed save has also removed its own temporary file.
    EXPECT_EQ(FolderEntries(dir.path()), QStringList{"zodirovu.ini"});

    // The one-call writer reports the same failure.
    const int oneCall = tl::test::RunWithFileSizeLimit(1000, [&] {
        return tl::WritePrivateProfileString(u"GUI", u"LANGUAGE", "1", path) ? 0 : 1;
    });
    EXPECT_EQ(oneCall, 1);
    EXPECT_EQ(dir.read("zodirovu.ini"), old);
}

TEST(ProfileFullDisk, FullFileSystem)
{
    TempDir dir;
    const QString small = dir.file("small");
    QDir().mkpath(small);
    // Declared after dir and so destroyed before it, while the folder it is mounted on still
    // exists.
    tl::test::SmallTmpfs tmpfs(small, 16 * 1024);
    if (!tmpfs.mounted())
        GTEST_SKIP() << "no tmpfs here";
    const QByteArray old = SettingsOf2704Bytes();
    const QString path = dir.write("small/zodirovu.ini", old);
    // Fill the rest of the file system.
    QFile filler(small + "/filler");
    // Unbuffered, so that each write reaches the file system and a full disk shows in its result;
    // a buffered write could accept the block and fail only later.
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(512, 'f');
    // Ends at the first write that fails or takes less than a whole block.
    while (filler.write(block) == block.size()) {
    }
    filler.close();
    ProfileFile f;
    // Reading needs no free space, so the load works on the full disk and only the save can fail.
    ASSERT_TRUE(f.load(path));
    f.writeString(u"GUI", u"LANGUAGE", "1");
    EXPECT_FALSE(f.save());
    EXPECT_TRUE(f.errorString().contains("No space left")) << f.errorString().toStdString();
    EXPECT_EQ(dir.read("small/zodirovu.ini"), old);
    // The filler and the old file are all that is left: no partly written copy remains to take up
    // space.
    EXPECT_EQ(FolderEntries(small), (QStringList{"filler", "zodirovu.ini"}));
}

TEST(ProfileFullDisk, KilledSaveLeavesNothingAfterTheNextSave)
{
    TempDir dir;
    const QString path = dir.write("settings.ini", "[A]\r\nb=1\r\n");
    // A save killed half-way leaves its temporary file behind...
    const int status = tl::test::RunWithFileSizeLimit(1 << 20, [&] {
        // SIGKILL cannot be caught and runs no destructors, so the file object gets no chance to
        // clean up. The limit of 1 MiB is far above the few bytes written and plays no part; 1 is
        // returned only if the open or the write fails.
        tl::AtomicFile file(path);
        if (file.open() && file.write("[A]\r\nb="))
            raise(SIGKILL);
        return 1;
    });
    // The helper gives -1 for a run ended by a signal, which tells the kill from the return value
    // 1.
    EXPECT_EQ(status, -1);
    // The settings file and the leftover. The old content is still whole, as the new text went
    // into the other file.
    EXPECT_EQ(FolderEntries(dir.path()).size(), 2);
    EXPECT_EQ(dir.read("settings.ini"), "[A]\r\nb=1\r\n");
    // ...which the next save of that file removes.
    ASSERT_TRUE(tl::WritePrivateProfileString(u"A", u"b", "2", path));
    EXPECT_EQ(FolderEntries(dir.path()), QStringList{"settings.ini"});
    EXPECT_EQ(dir.read("settings.ini"), "[A]\r\nb=2\r\n");
}

TEST(ProfileFileIo, SymbolicLinkIsWrittenThroughAndKeepsModes)
{
    TempDir dir;
    const QString real = dir.write("real.ini", "[A]\r\nb=1\r\n");
    // Sets 0600 explicitly, so that a save that made a new file with default permissions would be
    // noticed below.
    QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(QFile::link(real, dir.file("link.ini")));
    ASSERT_TRUE(tl::WritePrivateProfileString(u"A", u"b", "2", dir.file("link.ini")));
    // Renaming a new file onto the link's own path would turn the link into a plain file and leave
    // real.ini old, so the save has to work on the link's target.
    EXPECT_TRUE(QFileInfo(dir.file("link.ini")).isSymLink());
    EXPECT_EQ(dir.read("real.ini"), "[A]\r\nb=2\r\n");
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(real).constData(), &st), 0);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(ProfileFileIo, NamedPipeIsNotOpened)
{
    TempDir dir;
    const QString fifo = dir.file("pipe.ini");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ProfileFile f;
    EXPECT_FALSE(f.load(fifo));  // would block for ever if it were opened
    EXPECT_TRUE(f.errorString().contains("named pipe"));
    // The one-call reader has no way to report the refusal and gives the default, as it does for a
    // missing file.
    EXPECT_EQ(tl::GetPrivateProfileString(u"A", u"b", "def", fifo), "def");

    // Nor is a language file that is a pipe.
    ASSERT_EQ(mkfifo(QFile::encodeName(dir.file("zodirovulang_en.ini")).constData(), 0600), 0);
    tl::LoadLanguageFile(0, tl::LangProgram::Player, dir.path());
    EXPECT_EQ(tl::GetLangText(u"GUI", u"AM", "AM"), "AM");
    TempDir empty;
    // The loaded language belongs to the whole process; loading from an empty folder leaves no
    // texts for the tests that follow.
    tl::LoadLanguageFile(0, tl::LangProgram::Player, empty.path());
}

// A settings file is a few kilobytes: a huge one (a sparse 512 MiB file
// here) is refused before it is read, with the reason, and is never
// replaced by a write through the profile functions.
TEST(ProfileFileIo, AFileOverTheSizeCapIsRefusedUnread)
{
    TempDir dir;
    const QByteArray head("[A]\r\nb=1\r\n");
    struct Case {
        const char* name;
        qint64 size;
        bool loads;
    };
    // The first two sizes lie on either side of the limit, one byte apart, so the limit itself
    // must still load.
    const Case cases[] = {
        {"at-cap.ini", tl::kMaxProfileBytes, true},
        {"over-cap.ini", tl::kMaxProfileBytes + 1, false},
        {"huge.ini", 512ll << 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.write(c.name, head);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            // Blank lines after the key: still a valid profile of that size.
            if (c.size <= tl::kMaxProfileBytes + 1) {
                // Only the two sizes near the limit are filled with line ends. The huge file gets
                // its length from the resize alone, which writes no data.
                f.seek(head.size());
                f.write(QByteArray(c.size - head.size(), '\n'));
            }
            ASSERT_TRUE(f.resize(c.size));
        }
        ProfileFile p;
        EXPECT_EQ(p.load(path), c.loads);
        // A refused file leaves the profile without keys, so the lookup gives its default of -1.
        EXPECT_EQ(p.readInt(u"A", u"b", -1), c.loads ? 1 : -1);
        if (!c.loads) {
            EXPECT_TRUE(p.errorString().contains("larger than a settings file")) << p.errorString().toStdString();
            EXPECT_EQ(tl::GetPrivateProfileInt(u"A", u"b", -1, path), -1);
            EXPECT_FALSE(tl::WritePrivateProfileString(u"A", u"b", "2", path));
            // The write has to read the file first, and stops when that is refused. Going on with
            // an empty profile would have replaced the file by one key.
            EXPECT_EQ(QFileInfo(path).size(), c.size);
        }
    }
}

TEST(ProfileQuoting, OwnFilesReadValuesBackAsWritten)
{
    // Plain writing would lose several of these, because a reader strips blanks and one matching
    // pair of quotes from the ends: "'single'" would come back without its quotes. Others, such as
    // "x = y ; z" or "a[1]", check that characters with a meaning elsewhere in a line do no harm
    // here.
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"S", "k", " leading blank"},
        {"S", "k", "trailing blank "},
        {"S", "k", "\ttab\t"},
        {"S", "k", "\"quoted\""},
        {"S", "k", "'single'"},
        {"S", "k", "\""},
        {"S", "k", "'"},
        {"S", "k", "\"\""},
        {"S", "k", "a\"b"},
        {"S", "k", "\"open"},
        {"S", "k", "close'"},
        {"S", "k", " "},
        {"S", "k", ""},
        {"S", "k", "x = y ; z"},
        {"S", "k", "[not a section]"},
        {"S", "k", "C:\\Program Files\\Tool"},
        {"S", "k", "블랙박스"},
        {"S", " spaced key ", "v"},
        {"S", "a[1]", "v"},
        {"S", ";not a comment", "v"},
        {" spaced section ", "k", "v"},
        {"with [bracket", "k", "v"},
    };
    TempDir dir;
    int n = 0;
    for (const auto& c : cases) {
        const QString path = dir.file(QString("round%1.ini").arg(n++));
        const QString section = QString::fromUtf8(c.section), key = QString::fromUtf8(c.key),
                      value = QString::fromUtf8(c.value);
        ProfileFile f(tl::ValueQuoting::EdgeBlanks);
        // The file does not exist yet, since each case has its own name; the load still succeeds
        // and gives an empty profile.
        ASSERT_TRUE(f.load(path));
        ASSERT_TRUE(f.writeString(section, key, value)) << c.value;
        f.writeString(u"Other", u"after", "1");
        ASSERT_TRUE(f.save());
        ProfileFile back;
        ASSERT_TRUE(back.load(path));
        EXPECT_EQ(back.readString(section, key, "<missing>"), value) << "[" << c.section << "] " << c.key << "=" << c.value;
        EXPECT_EQ(back.readString(u"Other", u"after"), "1") << c.value;
        // Exactly the case's section and Other: no value or key, such as "[not a section]", was
        // taken for a heading.
        EXPECT_EQ(back.sectionNames().size(), 2) << c.value;
    }
}

TEST(ProfileQuoting, RecorderFilesGetValuesAsGiven)
{
    // The recorder's reader may not strip quotes: its files get each value as
    // it stands, whatever its ends, by a loaded profile and by the one-call write.
    const struct {
        const char* value;
        const char* line;
        // Differs from the value where the reader strips something: " Front" loses its blank and
        // "\"Cab\"" its quotes, while the single quote of "'Lift" has no partner and stays.
        const char* readBack;  // as our reader (and the Windows one) takes the line
    } cases[] = {
        {" Front", "k= Front\r\n", "Front"},
        {"Rear ", "k=Rear \r\n", "Rear"},
        {"\"Cab\"", "k=\"Cab\"\r\n", "Cab"},
        {"'Lift", "k='Lift\r\n", "'Lift"},
        {"\"", "k=\"\r\n", "\""},
        {"a b", "k=a b\r\n", "a b"},
    };
    TempDir dir;
    const QByteArray before = "[S]\r\nk=old\r\n[T]\r\nx=1\r\n";
    for (const auto& c : cases) {
        const QString value = QString::fromUtf8(c.value);
        const QByteArray expected = "[S]\r\n" + QByteArray(c.line) + "[T]\r\nx=1\r\n";

        ProfileFile f(tl::ValueQuoting::AsGiven);
        f.loadBytes(before);
        ASSERT_TRUE(f.writeString(u"S", u"k", value));
        EXPECT_EQ(f.toBytes(), expected) << c.value;

        // Resets the same file for each case, so that nothing written in the last round is left in
        // it.
        const QString path = dir.write("setting.ini", before);
        ASSERT_TRUE(tl::WritePrivateProfileString(u"S", u"k", value, path, tl::ValueQuoting::AsGiven));
        EXPECT_EQ(dir.read("setting.ini"), expected) << c.value;
        EXPECT_EQ(tl::GetPrivateProfileString(u"S", u"k", {}, path), QString::fromUtf8(c.readBack)) << c.value;

        // Our own files quote the same values so that they read back whole.
        ASSERT_TRUE(tl::WritePrivateProfileString(u"S", u"k", value, path, tl::ValueQuoting::EdgeBlanks));
        EXPECT_EQ(tl::GetPrivateProfileString(u"S", u"k", {}, path), value) << c.value;
    }
}

TEST(ProfileQuoting, WhatNoQuotingCanCarryIsRefused)
{
    // Each of these would be read back as something else. A line break, even a lone CR, would
    // start a new line; "a=b" would be split at its first equals sign into key a; "[k" would start
    // a heading; and "a]b" would end the section name after a.
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"S", "k", "x\n[Other]\nK=evil"},
        {"S", "k", "x\r\nK=evil"},
        {"S", "k", "cr\ronly"},
        {"S", "a=b", "v"},
        {"S", "k\nK", "v"},
        {"S", "[k", "v"},
        {"S\n[T", "k", "v"},
        {"a]b", "k", "v"},
    };
    TempDir dir;
    const QByteArray before = "[S]\r\nk=old\r\n";
    const QString path = dir.write("refuse.ini", before);
    for (const auto& c : cases) {
        const QString section = QString::fromUtf8(c.section), key = QString::fromUtf8(c.key),
                      value = QString::fromUtf8(c.value);
        ProfileFile f;
        ASSERT_TRUE(f.load(path));
        EXPECT_FALSE(f.writeString(section, key, value)) << c.key << "=" << c.value;
        EXPECT_FALSE(f.errorString().isEmpty());
        // A refusal changes nothing in memory, so the profile can still be used and saved
        // afterwards.
        EXPECT_EQ(f.toBytes(), before);
        EXPECT_FALSE(tl::WritePrivateProfileString(section, key, value, path));
        EXPECT_EQ(dir.read("refuse.ini"), before);
    }
}

TEST(ProfileEncoding, EachLineDecidesItsOwnEncoding)
{
    // A UTF-8 file with one stray byte on one line: the other lines still read as UTF-8.
    const QByteArray bytes = "[A]\r\nname=블랙박스\r\nstray=\xB0\r\ntitle=뷰어\r\n";
    ProfileFile f;
    f.loadBytes(bytes);
    EXPECT_EQ(f.readString(u"A", u"name"), QString::fromUtf8("블랙박스"));
    EXPECT_EQ(f.readString(u"A", u"title"), QString::fromUtf8("뷰어"));
    // B0 alone is not valid UTF-8, so this line is read as Latin-1, where the byte B0 is the
    // character U+00B0.
    EXPECT_EQ(f.readString(u"A", u"stray"), QString(QChar(0xB0)));
    // Removing the stray byte changes nothing else.
    f.writeString(u"A", u"stray", "fixed");
    EXPECT_EQ(f.toBytes(), "[A]\r\nname=블랙박스\r\nstray=fixed\r\ntitle=뷰어\r\n");
    ProfileFile again;
    again.loadBytes(f.toBytes());
    EXPECT_EQ(again.readString(u"A", u"name"), QString::fromUtf8("블랙박스"));
}

TEST(ProfileEncoding, SaveWithoutEditsKeepsEveryByte)
{
    // Holds zero bytes, so its length has to come from sizeof less the closing zero; a length
    // found by strlen would end at the first one. The value is the unit D800, low byte first,
    // which without its partner is no valid text and would be replaced if it were decoded and
    // encoded again.
    static const char kLoneSurrogate[] = "\xFF\xFE[\0A\0]\0\n\0k\0=\0\x00\xD8\n\0";
    QStringEncoder toUtf16(QStringEncoder::Utf16LE);
    const QByteArray utf16 = QByteArray(toUtf16(QString::fromUtf8("[GUI]\r\nTITLE=뷰어\r\n")));
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"odd-length UTF-16", QByteArray("\xFF\xFE") + utf16 + 'x'},
        {"UTF-16 starting with two marks", QByteArray("\xFF\xFE\xFF\xFE") + utf16},
        {"UTF-8 mark twice", QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF[A]\nk=v\n")},
        {"mixed 8-bit and UTF-8", QByteArray("[A]\nk=\xB0\xA1\nu=블랙\n")},
        {"bad UTF-8 after a mark", QByteArray("\xEF\xBB\xBF[A]\nk=\xFF\n")},
        {"bare CR lines", QByteArray("[A]\rk=v\r\rx=\xC0\r")},
        {"lone surrogate in UTF-16", QByteArray(kLoneSurrogate, sizeof kLoneSurrogate - 1)},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const QString path = dir.write("x.ini", c.bytes);
        ProfileFile f;
        ASSERT_TRUE(f.load(path));
        // Holds only if lines keep their original bytes, as several of these would not survive a
        // trip through decoded text.
        EXPECT_EQ(f.toBytes(), c.bytes) << c.name;
        ASSERT_TRUE(f.save());
        EXPECT_EQ(dir.read("x.ini"), c.bytes) << c.name;
        // An edit elsewhere keeps the untouched lines' bytes.
        ASSERT_TRUE(tl::WritePrivateProfileString(u"Z", u"z", "1", path));
        // The odd last byte is half a UTF-16 unit, and a section added after it would be shifted
        // by one byte, so it is left out of the comparison. The name is compared as a std::string
        // because comparing two char pointers would compare addresses.
        EXPECT_TRUE(dir.read("x.ini").startsWith(c.name == std::string("odd-length UTF-16")
                                                      ? c.bytes.chopped(1)
                                                      : c.bytes))
            << c.name;
    }
}

}  // namespace
