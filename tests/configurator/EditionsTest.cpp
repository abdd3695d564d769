/*
 * Runs the configurator's startup against throwaway folders and checks what it returns and what it
 * leaves on disk. Places supplies the folders and turns them into the environment passed to
 * RunConfiguratorStartup, so the real home and program folders stay out of the tests. The vendor
 * code read from the current folder's App.ini picks a company and product folder, and App.ini is
 * copied there as the working copy. Later tests put files or open permissions in place before the
 * start, because the outcome depends on what startup finds.
 */
#include "configurator/Editions.h"

#include "common/Profile.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using tl::test::TempDir;

// Four separate folders, so a file read from or written to the wrong one shows up as a wrong path
// or a missing file.
struct Places {
    TempDir cwd, home, module, temp;
    tl::ConfiguratorStartupEnv env() const
    {
        tl::ConfiguratorStartupEnv e;
        e.currentDir = cwd.path();
        // This names a folder that Places does not create, so a test that needs it beforehand has
        // to make it.
        e.configBase = home.path() + "/.config";
        e.homeDir = home.path();
        e.tempDir = temp.path();
        e.moduleDir = module.path();
        return e;
    }
};

TEST(Editions, VenderChoosesTheFoldersAndTheWorkingCopyIsMade)
{
    // The code and the folders are checked apart: 5 has no folders of its own and lands in those
    // of 0, yet venderCode still reports 5. A missing Vender key and a missing App.ini both give
    // 0.
    struct Case {
        const char* appIni;  // nullptr: no App.ini in the current folder
        int vender;
        const char* company;
        const char* product;
    } cases[] = {
        {"[GUI]\r\nVender=22\r\n", 22, "Tunekit", "QM4400"},
        {"[GUI]\r\nVender=11\r\nLanguage=1\r\n", 11, "Quelvix", "Tunekit ZR5"},
        {"[GUI]\r\nVender=5\r\n", 5, "HARNOX", "Tunekit RB7700D"},
        {"[GUI]\r\nLanguage=0\r\n", 0, "HARNOX", "Tunekit RB7700D"},
        {nullptr, 0, "HARNOX", "Tunekit RB7700D"},
    };
    for (const Case& c : cases) {
        // New folders for each case, since a working copy left by an earlier case would be kept
        // rather than replaced.
        Places at;
        if (c.appIni)
            at.cwd.write("App.ini", c.appIni);
        // The program folder's own App.ini is not the one read.
        at.module.write("App.ini", "[GUI]\r\nVender=22\r\n");
        const tl::ConfiguratorStartup s = tl::RunConfiguratorStartup(at.env());
        SCOPED_TRACE(c.vender);
        EXPECT_EQ(s.venderCode, c.vender);
        const QString expected = at.home.path() + "/.config/" + c.company + "/" + c.product;
        EXPECT_EQ(s.settingsDir, expected);
        EXPECT_TRUE(QDir(expected).exists());
        // The path is filled in even when there was no App.ini to copy, so a caller can't take it
        // as proof that the file exists.
        EXPECT_EQ(s.appIniPath, expected + "/App.ini");
        EXPECT_EQ(QFile::exists(s.appIniPath), c.appIni != nullptr);
        if (c.appIni) {
            EXPECT_EQ(at.home.read(".config/" + QString(c.company) + "/" + c.product + "/App.ini"), c.appIni);
        }
    }
}

TEST(Editions, AnExistingWorkingCopyIsKept)
{
    Places at;
    at.cwd.write("App.ini", "[GUI]\r\nVender=22\r\nLanguage=0\r\n");
    const QString copy = at.home.write(".config/Tunekit/QM4400/App.ini", "[GUI]\r\nLanguage=1\r\n");
    tl::RunConfiguratorStartup(at.env());
    // The kept copy says 1 while the current folder's file and the default both say 0, so an
    // overwritten, emptied or missing copy fails here.
    EXPECT_EQ(tl::GetPrivateProfileInt(u"GUI", u"Language", 0, copy), 1);
}

TEST(Editions, WithoutAConfigurationFolderTheHomeFolderHoldsTheSettings)
{
    Places at;
    tl::ConfiguratorStartupEnv env = at.env();
    // An empty configBase makes startup fall back to homeDir, and with that empty too, to tempDir.
    // The company and product parts stay the same.
    env.configBase.clear();
    tl::ConfiguratorStartup s = tl::RunConfiguratorStartup(env);
    EXPECT_EQ(s.settingsDir, at.home.path() + "/HARNOX/Tunekit RB7700D");
    // Neither: our temporary folder, never the root of the file system.
    env.homeDir.clear();
    s = tl::RunConfiguratorStartup(env);
    EXPECT_EQ(s.settingsDir, at.temp.path() + "/HARNOX/Tunekit RB7700D");
}

// The working setting.ini holds the recorder's passwords: the company and
// product folders are the user's alone, made so and made so again when found
// open to others; the configuration folder above them is left as it is.
TEST(Editions, TheSettingsFoldersArePrivate)
{
    Places at;
    // Gives the permission bits including set-id and sticky, or -1 when stat fails, which equals
    // no expected mode.
    const auto mode = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    const QString config = at.home.path() + "/.config";
    ASSERT_TRUE(QDir().mkpath(config));
    // The mode mkpath gives depends on the process umask, so 0755 is set outright to make the
    // later check on this folder meaningful.
    ASSERT_EQ(::chmod(QFile::encodeName(config).constData(), 0755), 0);
    const QString company = config + "/HARNOX";
    const QString product = company + "/Tunekit RB7700D";
    // The first pass creates the folders; the chmod calls at its end open them, so the second pass
    // starts from folders with the wrong mode.
    for (bool again : {false, true}) {
        SCOPED_TRACE(again ? "found open to others" : "made");
        const tl::ConfiguratorStartup s = tl::RunConfiguratorStartup(at.env());
        EXPECT_EQ(s.settingsDir, product);
        EXPECT_EQ(mode(company), 0700);
        EXPECT_EQ(mode(product), 0700);
        EXPECT_EQ(mode(config), 0755);
        ::chmod(QFile::encodeName(company).constData(), 0755);
        ::chmod(QFile::encodeName(product).constData(), 0755);
    }
}

TEST(Editions, SelfAdjMakesTheFlagFileBesideTheProgramOnce)
{
    for (bool configFolder : {true, false}) {
        Places at;
        at.cwd.write("App.ini", "[GUI]\r\nVender=0\r\n");
        // SelfAdj stands in the working copy alone, so a flag file shows that startup reads the
        // flag there and not from the current folder.
        const QString copy = at.home.write(".config/HARNOX/Tunekit RB7700D/App.ini", "[GUI]\r\nSelfAdj=1\r\n");
        if (configFolder)
            QDir(at.module.path()).mkdir("config");
        const tl::ConfiguratorStartup s = tl::RunConfiguratorStartup(at.env());
        SCOPED_TRACE(configFolder);
        EXPECT_EQ(s.selfAdjFileMade, configFolder);
        EXPECT_EQ(QFile::exists(at.module.file("config/selfadj.ini")), configFolder);
        if (configFolder) {
            EXPECT_TRUE(at.module.read("config/selfadj.ini").isEmpty());
        }
        // Without the folder the flag stays set, so the next start tries again.
        EXPECT_EQ(tl::GetPrivateProfileInt(u"GUI", u"SelfAdj", 9, copy), configFolder ? 0 : 1);
    }
}

}  // namespace
