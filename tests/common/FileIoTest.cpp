#include "common/FileIo.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

using tl::test::TempDir;

namespace {

// A process id that no process has: a child's, once it has ended.
pid_t EndedProcess()
{
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

}  // namespace

// Entries of many buffers' worth (long names, so that the listing's buffer
// is refilled many times), each once, with its type; a missing folder has
// none.
TEST(FolderListing, EveryEntryOnceWithItsType)
{
    TempDir dir;
    QSet<QString> made;
    for (int i = 0; i < 300; ++i)
        made << QFileInfo(dir.write(QStringLiteral("%1-%2.mdt").arg(i, 4, 10, QLatin1Char('0')).arg(QString(60, u'x')),
                                    "x"))
                    .fileName();
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));

    tl::FolderListing listing(dir.path());
    ASSERT_TRUE(listing.isOpen());
    QSet<QString> files;
    QSet<QString> folders;
    const char* name = nullptr;
    unsigned char type = 0;
    int entries = 0;
    while (listing.next(&name, &type)) {
        ++entries;
        (type == DT_DIR ? folders : files) << QString::fromUtf8(name);
    }
    EXPECT_EQ(entries, 303);
    EXPECT_EQ(files, made);
    EXPECT_EQ(folders, (QSet<QString>{".", "..", "sub"}));

    tl::FolderListing missing(dir.file(QStringLiteral("none")));
    EXPECT_FALSE(missing.isOpen());
    EXPECT_FALSE(missing.next(&name, &type));
}

// One search of the folder removes what ended saves of any of the targets
// left, and nothing else: not a running save's file, not another file's.
TEST(AtomicTempPaths, RemoveLeftoversOfEveryTargetAndNameNewFilesBeside)
{
    TempDir dir;
    const QString ended = QString::number(EndedProcess());
    const QString running = QString::number(getpid());
    dir.write("a.mdt." + ended + "-3.tlsave", "x");
    dir.write("b.txt." + ended + "-1.tlsave", "x");
    dir.write("a.mdt." + running + "-9.tlsave", "x");
    dir.write("c.mdt." + ended + "-1.tlsave", "x");
    dir.write("a.mdt." + ended + "-x.tlsave", "x");

    const QStringList targets{dir.file("a.mdt"), dir.file("b.txt")};
    const QStringList temps = tl::AtomicTempPaths(targets);

    const QStringList left = QDir(dir.path()).entryList(QDir::Files);
    EXPECT_EQ(QSet<QString>(left.begin(), left.end()),
              (QSet<QString>{"a.mdt." + ended + "-x.tlsave", "a.mdt." + running + "-9.tlsave",
                             "c.mdt." + ended + "-1.tlsave"}));
    ASSERT_EQ(temps.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(temps[i].startsWith(targets[i] + "." + running + "-")) << temps[i].toStdString();
        EXPECT_TRUE(temps[i].endsWith(".tlsave"));
        EXPECT_FALSE(QFileInfo::exists(temps[i]));
    }
    EXPECT_NE(temps[0], tl::AtomicTempPath(targets[0]));
}
