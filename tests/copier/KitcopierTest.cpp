/*
 * Tests the copier from its command words to its exit status. Most tests write source files into
 * one temporary folder, pass the words to RunCopy with another folder as the destination, then
 * check both the reported result and what is left on disk. The words are a source, a bar and a
 * mode number, and the mode decides the copy's name. Failure cases put an old file in place first,
 * because a failed copy must leave it as it was. Tests that need a process of their own start the
 * built program instead.
 */
#include "copier/Kitcopier.h"

#include "tests/support/FullDisk.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using tl::copier::CopyResult;
using tl::test::TempDir;

// Words before the first bar are joined with one space, while spaces inside a single word are
// kept. The mode is the leading number of the word after that bar, so "-3x" gives -3 and "abc" or
// nothing gives 0. A second bar is ignored: "2 | 1" gives 2.
TEST(KitcopierArguments, SourceAndMode)
{
    const struct {
        QStringList args;
        const char* source;
        long mode;
        bool bar;
    } cases[] = {
        {{"/x/setup.exe", "|", "0"}, "/x/setup.exe", 0, true},
        {{"/My", "Tools/tool.exe", "|", "1"}, "/My Tools/tool.exe", 1, true},
        {{"/My  Tools/tool.exe", "|", " 2"}, "/My  Tools/tool.exe", 2, true},  // one quoted token
        {{"/a", "|", "abc"}, "/a", 0, true},
        {{"/a", "|", "-3x"}, "/a", -3, true},
        {{"|", "1"}, "", 1, true},
        {{"/a", "|"}, "/a", 0, true},
        {{"/a", "b"}, "/a b", 0, false},
        {{"/a", "|", "2", "|", "1"}, "/a", 2, true},
        {{}, "", 0, false},
    };
    for (const auto& c : cases) {
        const auto r = tl::copier::ParseArguments(c.args);
        EXPECT_EQ(r.source, QString::fromUtf8(c.source)) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.mode, c.mode) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.hasBar, c.bar) << c.args.join(' ').toStdString();
    }
}

// Googletest builds a new fixture object for each test, so both folders start empty and no test
// sees another's files.
class KitcopierRun : public ::testing::Test {
protected:
    TempDir src;
    TempDir dest;
};

TEST_F(KitcopierRun, DestinationByMode)
{
    const QString source = src.write("My Tools/tool-v2.bin", "payload");
    const struct {
        QString mode;
        const char* name;
    } cases[] = {{"0", "setup.exe"}, {"1", "tunekit.exe"}, {"2", "tool-v2.bin"},
                 {"abc", "setup.exe"}, {"7", "setup.exe"}};
    // The rows share one destination, so "abc" and "7" find the setup.exe that mode 0 made and
    // must still report Copied.
    for (const auto& c : cases) {
        const auto out = tl::copier::RunCopy({source, "|", c.mode}, dest.path());
        EXPECT_EQ(out.result, CopyResult::Copied) << c.mode.toStdString();
        EXPECT_EQ(out.destination, dest.file(c.name));
        EXPECT_EQ(dest.read(c.name), "payload");
    }
    // The multi-word source given as separate words.
    const auto split = tl::copier::RunCopy({src.file("My"), "Tools/tool-v2.bin", "|", "1"}, dest.path());
    EXPECT_EQ(split.result, CopyResult::Copied);
}

TEST_F(KitcopierRun, ModeTwoTakesTheLastMatchInNameOrder)
{
    // Written out of name order, so that picking the newest file, kit-2.bin, would fail the test.
    src.write("kit-1.bin", "one");
    src.write("kit-3.bin", "three");
    src.write("kit-2.bin", "two");
    EXPECT_EQ(tl::copier::LastMatchingName(src.file("kit-*.bin")), "kit-3.bin");
    // No file has this exact case, so the match falls back to ignoring case and returns the name
    // as it is on disk.
    EXPECT_EQ(tl::copier::LastMatchingName(src.file("KIT-2.BIN")), "kit-2.bin");
    EXPECT_TRUE(tl::copier::LastMatchingName(src.file("none-*")).isEmpty());
    // A pattern copies its last match under that match's name.
    const auto out = tl::copier::RunCopy({src.file("kit-*.bin"), "|", "2"}, dest.path());
    EXPECT_EQ(out.result, CopyResult::Copied);
    EXPECT_EQ(dest.read("kit-3.bin"), "three");
    EXPECT_EQ(QDir(dest.path()).entryList(QDir::Files), QStringList{"kit-3.bin"});
}

TEST_F(KitcopierRun, NameRules)
{
    // Tool.exe and tool.exe must be two files, so this test needs a case-sensitive file system.
    src.write("kit[1].exe", "brackets");
    src.write("kit1.exe", "plain");
    src.write("Tool.exe", "upper");
    src.write("tool.exe", "lower");
    src.write("Only.exe", "only");
    const struct {
        const char* source;
        const char* name;     // the mode-2 copy's name
        const char* content;
    } cases[] = {
        {"kit[1].exe", "kit[1].exe", "brackets"},  // brackets are plain characters
        {"kit[1]*", "kit[1].exe", "brackets"},
        {"Tool.exe", "Tool.exe", "upper"},          // the exact case wins
        {"tool.exe", "tool.exe", "lower"},
        {"T??l.exe", "Tool.exe", "upper"},          // among matches, those in the same case
        {"only.EXE", "Only.exe", "only"},           // no exact match: any case
        {"*.exe", "tool.exe", "lower"},             // last in name order
    };
    for (const auto& c : cases) {
        TempDir out;
        const auto r = tl::copier::RunCopy({src.file(c.source), "|", "2"}, out.path());
        EXPECT_EQ(r.result, CopyResult::Copied) << c.source;
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList{c.name}) << c.source;
        EXPECT_EQ(out.read(c.name), c.content) << c.source;
    }
    EXPECT_FALSE(tl::copier::IsNamePattern("kit[1].exe"));
    EXPECT_TRUE(tl::copier::IsNamePattern("kit?.exe"));
}

TEST_F(KitcopierRun, SymbolicLinkDestinationIsReplacedNotWrittenThrough)
{
    const QString source = src.write("new.exe", "new");
    const QString elsewhere = src.write("elsewhere/important.txt", "keep me");
    // Without the link the later checks would pass for an ordinary copy and prove nothing, so a
    // failure here ends the test.
    ASSERT_TRUE(QFile::link(elsewhere, dest.file("setup.exe")));
    EXPECT_EQ(tl::copier::RunCopy({source, "|", "0"}, dest.path()).result, CopyResult::Copied);
    EXPECT_FALSE(QFileInfo(dest.file("setup.exe")).isSymLink());
    EXPECT_EQ(dest.read("setup.exe"), "new");
    EXPECT_EQ(src.read("elsewhere/important.txt"), "keep me");
}

TEST_F(KitcopierRun, FullDiskKeepsTheOldFileAndSaysWhy)
{
    QByteArray big(64 * 1024, 'k');
    const QString source = src.write("kit.exe", big);
    dest.write("setup.exe", "old setup");
    QString error;
    // The 64 KiB source cannot fit under the 16 KiB limit, so writing fails partway. The limit is
    // applied to a separate run of the program, not to the test process.
    const int status = tl::test::RunProgramWithFileSizeLimit(16 * 1024, dest.path(),
                                                             {KITCOPIER_EXE, source, "|", "0"}, &error);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(error.contains("File too large")) << error.toStdString();
    EXPECT_EQ(dest.read("setup.exe"), "old setup");
    // Hidden files are listed too, so a partly written temporary file would show up.
    EXPECT_EQ(QDir(dest.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"setup.exe"});

    // The same on a real small file system, where this machine lets us make one.
    const QString small = dest.file("small");
    QDir().mkpath(small);
    tl::test::SmallTmpfs tmpfs(small, 32 * 1024);
    // The file size limit checks above have already run, so skipping gives up only the second
    // half.
    if (!tmpfs.mounted())
        GTEST_SKIP() << "no tmpfs here";
    QFile old(small + "/setup.exe");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old setup");
    // QFile buffers its writes; closing puts the old contents in the file before the copy starts.
    old.close();
    const auto r = tl::copier::RunCopy({source, "|", "0"}, small);
    EXPECT_EQ(r.result, CopyResult::Failed);
    EXPECT_TRUE(r.error.contains("No space left")) << r.error.toStdString();
    EXPECT_EQ(dest.read("small/setup.exe"), "old setup");
    EXPECT_EQ(QDir(small).entryList(QDir::Files | QDir::Hidden), QStringList{"setup.exe"});
}

TEST_F(KitcopierRun, NamedPipeSourceIsRefused)
{
    const QString fifo = src.file("pipe.exe");
    // Opening a pipe for reading normally waits for a writer, and there is none here, so a copier
    // that opened it first could hang.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const auto r = tl::copier::RunCopy({fifo, "|", "0"}, dest.path());
    EXPECT_EQ(r.result, CopyResult::NoSource);
    EXPECT_TRUE(r.error.contains("named pipe")) << r.error.toStdString();
}

TEST_F(KitcopierRun, NothingToCopy)
{
    const struct {
        QStringList args;
        CopyResult result;
    } cases[] = {
        {{"|", "0"}, CopyResult::NoSource},
        {{src.file("missing.exe"), "|", "0"}, CopyResult::NoSource},
        {{src.file("missing.exe"), "|", "2"}, CopyResult::NoSource},
        {{src.path(), "|", "0"}, CopyResult::NoSource},  // a folder
        {{src.file("a.exe")}, CopyResult::BadCommandLine},
        {{}, CopyResult::BadCommandLine},
    };
    // The bar is checked before the source: a.exe does not exist either, yet its row gives
    // BadCommandLine, not NoSource.
    for (const auto& c : cases)
        EXPECT_EQ(tl::copier::RunCopy(c.args, dest.path()).result, c.result) << c.args.join(' ').toStdString();
    EXPECT_TRUE(QDir(dest.path()).isEmpty());
}

TEST_F(KitcopierRun, ReadOnlyDestinationIsReplaced)
{
    const QString source = src.write("new.exe", "new");
    const QString target = dest.write("setup.exe", "old");
    // An ordinary user cannot open this file for writing, so the copy has to replace the file
    // rather than write into it.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadGroup);
    EXPECT_EQ(tl::copier::RunCopy({source, "|", "0"}, dest.path()).result, CopyResult::Copied);
    EXPECT_EQ(dest.read("setup.exe"), "new");
}

// Mode 2 keeps the source's name, so source and destination are the same file here, and truncating
// the destination would destroy the only copy.
TEST_F(KitcopierRun, SourceAlreadyInPlaceIsKept)
{
    const QString source = dest.write("tool.bin", "precious");
    const auto out = tl::copier::RunCopy({source, "|", "2"}, dest.path());
    EXPECT_EQ(out.result, CopyResult::AlreadyInPlace);
    EXPECT_EQ(dest.read("tool.bin"), "precious");
}

TEST_F(KitcopierRun, FailedCopyLeavesTheOldDestination)
{
    const QString source = src.write("new.exe", "new");
    dest.write("setup.exe", "old");
    QDir().mkpath(dest.file("tunekit.exe"));  // a folder in the way
    EXPECT_EQ(tl::copier::RunCopy({source, "|", "1"}, dest.path()).result, CopyResult::Failed);
    {
        tl::test::ReadOnlyFolder readOnly(dest.path());
        // Folder permissions do not stop root, so the copy is expected to fail only where the
        // restriction takes effect.
        if (readOnly.effective()) {
            EXPECT_EQ(tl::copier::RunCopy({source, "|", "0"}, dest.path()).result, CopyResult::Failed);
        }
    }
    EXPECT_EQ(dest.read("setup.exe"), "old");
}

TEST_F(KitcopierRun, ProgramExitStatus)
{
    const QString source = src.write("s p a c e/kit.bin", "data");
    const struct {
        QStringList args;
        int status;
        const char* copied;
    } cases[] = {
        {{source, "|", "1"}, 0, "tunekit.exe"},
        {{src.file("s"), "p", "a", "c", "e/kit.bin", "|", "2"}, 0, "kit.bin"},
        {{src.file("missing"), "|", "0"}, 1, nullptr},
        {{source}, 2, nullptr},
    };
    for (const auto& c : cases) {
        // The program is given no destination, so the copy lands in its working directory. Exit
        // status is 0 for a copy, 1 for a missing source and 2 for a command line without a bar.
        const auto r = tl::test::RunProgram(QStringList{KITCOPIER_EXE} + c.args,
                                            {.timeoutMs = 10000, .workingDirectory = dest.path()});
        // A run that timed out has no meaningful exit code to compare.
        ASSERT_FALSE(r.timedOut) << r.describe();
        EXPECT_EQ(r.exitCode, c.status) << r.describe();
        if (c.copied) {
            EXPECT_EQ(dest.read(c.copied), "data");
        }
    }
}

}  // namespace
