/*
 * Checks the folder lookup on the real file system. An override holds until an empty one removes
 * it.
 */
#include "common/Folders.h"

#include "tests/support/TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(Folders, PrivateTempIsOursAndClosed)
{
    const QString temp = tl::StandardFolder(tl::Folder::Temp);
    EXPECT_TRUE(QFileInfo(temp).fileName().startsWith(QString("tracklens-%1").arg(getuid())));
    // lstat does not follow links, so a symbolic link at this path fails the directory check
    // below.
    struct stat st {};
    ASSERT_EQ(lstat(qPrintable(temp), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // 077 covers the group and other bits: 0700 leaves 0, while 0750 leaves 050 and fails.
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST(Folders, OverridesAndDefaults)
{
    tl::test::TempDir dir;
    tl::SetFolderOverride(tl::Folder::Documents, dir.file("docs/"));
    // The trailing slash is dropped, and the folder exists by now.
    EXPECT_EQ(tl::StandardFolder(tl::Folder::Documents), dir.file("docs"));
    EXPECT_TRUE(QFileInfo(dir.file("docs")).isDir());
    tl::SetFolderOverride(tl::Folder::Documents, {});
    // The test main points HOME and XDG_CONFIG_HOME at a temporary home.
    EXPECT_EQ(tl::StandardFolder(tl::Folder::UserConfig), qEnvironmentVariable("XDG_CONFIG_HOME"));
    EXPECT_EQ(tl::StandardFolder(tl::Folder::Program), QCoreApplication::applicationDirPath());
}

}  // namespace
