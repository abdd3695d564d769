/*
 * Google Test cases that save settings to the config folder of a recorder's card and check what
 * stands there afterwards, followed by cases for listing cards and choosing folders.
 * SaveConfigFolder stages the card's settings files in a temporary folder, hands the path of the
 * staged setting.ini to a callback, and brings the changes to the card if the callback returns an
 * empty string; other text fails the save. The failure cases break one chosen step of that path,
 * then compare the card's bytes and its folder listing. They use real links, child processes and
 * mounts, so some skip where the machine does not allow the setup.
 */
#include "configurator/ConfigSave.h"
#include "configurator/MediaList.h"

#include "common/Folders.h"
#include "common/Profile.h"
#include "tests/support/FullDisk.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

namespace {

using tl::test::TempDir;

// A setting.ini of 561 bytes, as a card the recorder wrote holds.
QByteArray SmallSettings()
{
    QByteArray text = "[DEVICE]\r\nCH0_TITLE=FRONT\r\nCH1_TITLE=REAR\r\nPOWERTYPE=0\r\n[EVENT]\r\n";
    // Only the size test ends this loop. The head is 65 bytes, SIGNAL0 to SIGNAL9 add 24 each and
    // SIGNAL10 to SIGNAL16 add 26 each, which makes 487; the next line would give 513.
    for (int i = 0;; ++i) {
        const QByteArray line = "SIGNAL" + QByteArray::number(i) + "_TITLE=Signal " + QByteArray::number(i) + "\r\n";
        if (text.size() + line.size() > 500)
            break;
        text += line;
    }
    text += "[RECORD]\r\nEVTREC_PRE=10\r\n";
    // The [RECORD] part brings 487 to 512, so 47 semicolons and a line end make 561. The count
    // cannot go negative, because the loop stops at 500 or below and that part adds 25. A
    // semicolon starts a comment in an ini file, so the filler adds no key.
    return text + QByteArray(561 - 2 - text.size(), ';') + "\r\n";
}

// Savers that write one key each and a file beside the setting.ini, as the
// device and system pages do, and say when a file could not be written.
QString writeKeys(const QString& path)
{
    tl::ProfileFile ini;
    // The chain stops at the first step that fails, so errorString() belongs to that step. load()
    // has to accept a path with no file behind it, since some cases start with no setting.ini
    // staged.
    if (!ini.load(path) || !ini.writeString(u"DEVICE", u"MODEL", "A") || !ini.writeString(u"SYSTEM", u"UNIT", "1")
        || !ini.saveAs(path))
        return ini.errorString();
    // Built from bytes instead of loaded, so vehicle.ini ends up with exactly these 18 bytes
    // whatever stood there before.
    tl::ProfileFile side;
    side.loadBytes("[VEHICLE]\r\nNO=12\r\n");
    return side.saveAs(QFileInfo(path).dir().filePath("vehicle.ini")) ? QString() : side.errorString();
}

// Joins the sorted names with spaces, so one comparison catches a missing file as well as an extra
// one. Hidden entries count too, because a temporary file left behind by a failed save must show
// up.
QString Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)
        .join(' ');
}

// Our private temporary folder points into a test's own folder while it lives.
class PrivateTemp {
public:
    // Declare it after the TempDir or mount that holds the path: locals are destroyed in reverse
    // order, so the override ends while that folder still stands. The result of mkpath() is not
    // used, which lets one case pass the path of a plain file to get a temporary folder that
    // cannot be made.
    explicit PrivateTemp(const QString& path) : m_path(path)
    {
        QDir().mkpath(path);
        tl::SetFolderOverride(tl::Folder::Temp, path);
    }
    ~PrivateTemp() { tl::SetFolderOverride(tl::Folder::Temp, QString()); }
    QString path() const { return m_path; }

private:
    QString m_path;
};

void LimitFileSize(rlim_t bytes)
{
    // The hard limit drops along with the soft one, and an unprivileged process cannot raise it
    // again, so call this only inside RunWithFileSizeLimit. A write past the limit gives the "File
    // too large" error only while SIGXFSZ is ignored or handled; by default that signal ends the
    // process.
    rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
}

TEST(ConfigSave, KeepsOtherKeysUnlessReplacingAndWritesWhatTheSaversChanged)
{
    struct Case {
        bool replace;
        bool oldKeyKept;
        bool masterKept;
    };
    // Without replace, the savers' keys are merged into the old setting.ini and master.ini stays.
    // With replace, OLD is lost and master.ini leaves the card.
    for (const Case c : {Case{false, true, true}, Case{true, false, false}}) {
        TempDir card;
        card.write("config/setting.ini", "[DEVICE]\r\nOLD=1\r\nMODEL=Z\r\n");
        card.write("config/master.ini", "[MASTER]\r\n");
        card.write("config/selfadj.ini", "x");
        QString given;
        const auto result = tl::SaveConfigFolder(card.path() + "/", c.replace, [&](const QString& path) {
            given = path;
            // A file the savers delete in the staging folder must also vanish from the card, which
            // the last check of the loop looks for.
            QFile::remove(QFileInfo(path).dir().filePath("selfadj.ini"));
            return writeKeys(path);
        });
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        EXPECT_TRUE(given.endsWith("/setting.ini"));
        EXPECT_FALSE(given.startsWith(card.path()));  // staged, never the card's file itself
        const QString setting = card.file("config/setting.ini");
        EXPECT_EQ(tl::GetPrivateProfileString(u"DEVICE", u"MODEL", {}, setting), "A");
        EXPECT_EQ(tl::GetPrivateProfileString(u"SYSTEM", u"UNIT", {}, setting), "1");
        // A missing key reads back as the empty default, so an empty OLD means that the old
        // contents were dropped.
        EXPECT_EQ(tl::GetPrivateProfileString(u"DEVICE", u"OLD", {}, setting).isEmpty(), !c.oldKeyKept);
        EXPECT_EQ(QFileInfo::exists(card.file("config/master.ini")), c.masterKept);
        EXPECT_EQ(card.read("config/vehicle.ini"), QByteArray("[VEHICLE]\r\nNO=12\r\n"));
        EXPECT_FALSE(QFileInfo::exists(card.file("config/selfadj.ini")));
    }
}

TEST(ConfigSave, MakesTheConfigFolderAndTouchesNothingTheSaversLeft)
{
    TempDir root;
    // The root has no config folder yet, so the save must create it and the savers begin without a
    // setting.ini.
    const auto result = tl::SaveConfigFolder(root.path(), false, writeKeys);
    ASSERT_TRUE(result.ok);
    EXPECT_TRUE(QFileInfo(root.file("config/setting.ini")).isFile());

    // A file the savers do not change keeps its time stamp (it is not rewritten).
    root.write("config/time.ini", "[TIME]\r\n");
    const QFileInfo before(root.file("config/time.ini"));
    const auto again = tl::SaveConfigFolder(root.path(), false, writeKeys);
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(QFileInfo(root.file("config/time.ini")).lastModified(), before.lastModified());
    EXPECT_EQ(root.read("config/time.ini"), QByteArray("[TIME]\r\n"));
}

// The savers see only the files they use; every other file of the config
// folder (firmware, logs, however large or many) is neither copied nor
// touched. A file of theirs too large for a settings file stops the save.
TEST(ConfigSave, OnlyTheSaversFilesAreStagedAndAHugeOneStopsTheSave)
{
    TempDir root;
    // At 5 MiB each, these files are also over the size that stops a save further down, so the
    // first save can succeed only if they are passed over.
    const QByteArray big(5 * 1024 * 1024, 'b');
    for (int i = 0; i < 3; ++i)
        root.write(QString("config/firmware%1.bin").arg(i), big);
    root.write("config/setting.ini", SmallSettings());
    // The literal is split because a hex escape takes every hex digit that follows, and the 1
    // would become part of \xFE. The length of 4 keeps the final zero byte, which a plain C string
    // would lose.
    root.write("config/sdid.ini", QByteArray("\xFF\xFE" "1\0", 4));
    const QDateTime stamp = QFileInfo(root.file("config/firmware0.bin")).lastModified();
    QString seen;
    const auto result = tl::SaveConfigFolder(root.path(), false, [&](const QString& path) {
        // Listed inside the callback, because the staging folder is sure to exist only while the
        // savers run.
        seen = Entries(QFileInfo(path).path());
        return writeKeys(path);
    });
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(seen.toStdString(), "sdid.ini setting.ini");
    EXPECT_EQ(root.read("config/firmware1.bin"), big);
    EXPECT_EQ(QFileInfo(root.file("config/firmware0.bin")).lastModified(), stamp);

    const QByteArray huge = "[DEVICE]\r\n" + QByteArray(5 * 1024 * 1024, ';');
    root.write("config/setting.ini", huge);
    bool ran = false;
    // The size is checked before the savers are called: ran must stay false, and the huge file
    // must keep its bytes.
    const auto refused = tl::SaveConfigFolder(root.path(), false, [&](const QString& path) {
        ran = true;
        return writeKeys(path);
    });
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(refused.error.contains("larger than a settings file")) << refused.error.toStdString();
    EXPECT_EQ(root.read("config/setting.ini"), huge);
}

TEST(ConfigSave, AFailedWriteIsReportedAndLeavesTheOldFile)
{
    {
        // config is a file: no folder can be made there.
        TempDir root;
        root.write("config", "not a folder");
        // Replacing must not clear the way by deleting the plain file that has the folder's name.
        const auto result = tl::SaveConfigFolder(root.path(), true, writeKeys);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.error.isEmpty());
        EXPECT_EQ(root.read("config"), QByteArray("not a folder"));
    }
    {
        // A card that takes no more writes (read-only mount, full, removed).
        TempDir root;
        const QByteArray old = "[DEVICE]\r\nMODEL=Z\r\n";
        root.write("config/setting.ini", old);
        root.write("config/master.ini", "[MASTER]\r\n");
        tl::test::ReadOnlyFolder lock(root.file("config"));
        // Root is not bound by permission bits, so the lock may have no effect there and the save
        // would succeed.
        if (!lock.effective())
            GTEST_SKIP() << "this machine cannot make a folder unwritable";
        const auto result = tl::SaveConfigFolder(root.path(), true, writeKeys);
        EXPECT_FALSE(result.ok);
        // The error has to name the file that could not be written, not just the cause.
        EXPECT_TRUE(result.error.contains("setting.ini")) << result.error.toStdString();
        EXPECT_EQ(root.read("config/setting.ini"), old);
        EXPECT_TRUE(QFileInfo::exists(root.file("config/master.ini")));
    }
}

// A small setting.ini fits a file's write buffer, so a full card shows only
// when the buffer goes out: the save must still fail and keep the old file.
TEST(ConfigSave, AFullCardKeepsItsOldFileHoweverSmallTheNewOne)
{
    TempDir root;
    const QByteArray old = SmallSettings();
    ASSERT_EQ(old.size(), 561);
    root.write("config/setting.ini", old);
    // The starting limit of 1 GiB does not hinder staging or the savers. The number returned by
    // the lambda comes back as status: 0 for a save that wrongly succeeded, 1 for the expected
    // error, 2 for some other error.
    const int status = tl::test::RunWithFileSizeLimit(1 << 30, [&] {
        const auto result = tl::SaveConfigFolder(root.path(), false, [](const QString& path) {
            const QString error = writeKeys(path);
            // Lowered only after writeKeys has finished, so the staged files are complete and the
            // first write to fail is the 561 byte setting.ini on its way to the card.
            LimitFileSize(100);  // the card fills up once the savers are done
            return error;
        });
        if (result.ok)
            return 0;
        return result.error.contains("File too large") ? 1 : 2;
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(root.read("config/setting.ini"), old);
    // No half-written temporary file may remain. vehicle.ini must be missing as well: its 18 bytes
    // would fit under the limit of 100, so its absence shows that the failure stopped the rest of
    // the save.
    EXPECT_EQ(Entries(root.file("config")).toStdString(), "setting.ini");

    // A small file system of its own stands for the card (needs the right to mount).
    TempDir mount;
    const QString point = mount.path();
    tl::test::SmallTmpfs tmpfs(point, 64 * 1024);
    if (!tmpfs.mounted())
        GTEST_SKIP() << "cannot mount a small file system here";
    QDir().mkpath(point + "/config");
    // Written after mounting, since a mount hides what the folder held before, and ahead of the
    // filling, which leaves no room for it.
    mount.write("config/setting.ini", old);
    ASSERT_TRUE(tl::test::FillFileSystem(point));
    // Ten characters fit a write buffer, so the error comes when the buffer is flushed. 100000 are
    // more than the whole 64 KiB file system, so the error can come while writing.
    for (const int size : {10, 100000}) {
        const auto result = tl::SaveConfigFolder(point, false, [size](const QString& path) {
            return tl::WritePrivateProfileString(u"DEVICE", u"MODEL", QString(size, QLatin1Char('y')), path)
                ? QString()
                : QString("the savers failed");
        });
        EXPECT_FALSE(result.ok) << size;
        EXPECT_TRUE(result.error.contains("No space left")) << result.error.toStdString();
        EXPECT_EQ(mount.read("config/setting.ini"), old) << size;
        EXPECT_EQ(Entries(point + "/config").toStdString(), "setting.ini");
    }
}

// Whatever goes wrong before the card is written (the temporary folder is
// full or missing, the savers fail) stops the save with the reason and
// leaves every file of the card as it was.
TEST(ConfigSave, AStagingFailureLeavesTheCardUntouched)
{
    TempDir root;
    const QByteArray old = SmallSettings();
    // Run before each case, so that damage done by one case cannot hide or cause a failure in the
    // next.
    auto prepare = [&] {
        root.write("config/setting.ini", old);
        root.write("config/master.ini", "[MASTER]\r\n");
        root.write("config/time.ini", "[SET]\r\nLOCALTIME=2024.01.02;03:04:05\r\n");
    };
    // The listing also proves that nothing was added: neither the vehicle.ini of writeKeys nor a
    // leftover temporary file may appear.
    auto untouched = [&](const char* what) {
        EXPECT_EQ(root.read("config/setting.ini"), old) << what;
        EXPECT_EQ(root.read("config/master.ini"), QByteArray("[MASTER]\r\n")) << what;
        EXPECT_EQ(Entries(root.file("config")).toStdString(), "master.ini setting.ini time.ini") << what;
    };
    // The savers' own writes reach the file-size limit (replace or not);
    // or the copy of the card's file already does.
    struct Limited {
        const char* what;
        bool replace;
        rlim_t limit;
    };
    // The key adds 108 bytes. With 600, the copy of 561 fits but the saver's 669 do not. When
    // replacing, the saver writes only 10 + 108 = 118 bytes, so the limit is 50. With 300, the
    // copy of 561 already fails.
    for (const Limited c : {Limited{"savers", false, 600}, Limited{"savers replacing", true, 50},
                            Limited{"copy", false, 300}}) {
        prepare();
        const int status = tl::test::RunWithFileSizeLimit(c.limit, [&] {
            const auto result = tl::SaveConfigFolder(root.path(), c.replace, [](const QString& path) {
                tl::ProfileFile ini;
                ini.load(path);
                ini.writeString(u"DEVICE", u"MODEL", QString(100, QLatin1Char('m')));
                // The results of load() and writeString() are passed over here, so the saver's
                // verdict rests on saveAs(), the step that meets the limit.
                return ini.saveAs(path) ? QString() : ini.errorString();
            });
            if (result.ok)
                return 0;
            return result.error.contains("File too large") ? 1 : 2;
        });
        EXPECT_EQ(status, 1) << c.what;
        untouched(c.what);
    }
    {
        // The savers say they failed.
        prepare();
        const auto result =
            tl::SaveConfigFolder(root.path(), true, [](const QString&) { return QString("time.ini: disk full"); });
        EXPECT_FALSE(result.ok);
        // The savers' text must come back unchanged, with nothing put before or after it.
        EXPECT_EQ(result.error, "time.ini: disk full");
        untouched("savers' failure");
    }
    {
        // No temporary folder can be made.
        prepare();
        TempDir other;
        // The override points at a plain file, so no folder can be made at or below it, and the
        // error must name that path.
        PrivateTemp temp(other.write("blocked", "a file"));
        const auto result = tl::SaveConfigFolder(root.path(), true, writeKeys);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.error.contains("blocked")) << result.error.toStdString();
        untouched("no temporary folder");
    }
    // A full file system holds our temporary folder.
    TempDir other;
    tl::test::SmallTmpfs tmpfs(other.path(), 64 * 1024);
    if (!tmpfs.mounted())
        GTEST_SKIP() << "cannot mount a small file system here";
    // The order matters: mount first so that this folder lies on the small file system, then
    // create it while there is still room, and fill the rest last.
    PrivateTemp temp(other.file("private"));
    ASSERT_TRUE(tl::test::FillFileSystem(other.path()));
    for (const bool replace : {false, true}) {
        prepare();
        const auto result = tl::SaveConfigFolder(root.path(), replace, writeKeys);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.error.contains("No space left")) << result.error.toStdString();
        untouched(replace ? "full temporary folder, replacing" : "full temporary folder");
    }
}

// A link on the card is replaced, never written or read through: what it
// leads to (a file of the user's home) keeps its bytes and never reaches
// the card. A config folder that is a link is refused.
TEST(ConfigSave, LinksOnTheCardAreReplacedNeverFollowed)
{
    for (const bool replace : {false, true}) {
        TempDir home, card;
        const QByteArray secret = "[ACCOUNT]\r\nPASSWORD=hunter2\r\n";
        const QString bashrc = home.write(".bashrc", secret);
        const QString sdid = home.write("sdid", QByteArray("\xFF\xFE" "9\0", 4));
        QDir().mkpath(card.file("config"));
        // Both setting.ini and master.ini lead to the same private file, so a save that followed
        // either link would change it or copy its text to the card.
        ASSERT_TRUE(QFile::link(bashrc, card.file("config/setting.ini")));
        ASSERT_TRUE(QFile::link(sdid, card.file("config/sdid.ini")));
        ASSERT_TRUE(QFile::link(bashrc, card.file("config/master.ini")));
        QString seen;
        const auto result = tl::SaveConfigFolder(card.path(), replace, [&](const QString& path) {
            seen = Entries(QFileInfo(path).path());
            const QString error = writeKeys(path);
            // A successful run returns error, which is empty at that point. Writing sdid.ini in
            // the staging folder makes the save put a new file where the card has a link.
            return error.isEmpty() && tl::WritePrivateProfileString(u"X", u"Y", "1",
                                                                    QFileInfo(path).dir().filePath("sdid.ini"))
                ? error
                : QString("the savers failed");
        });
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        // An empty listing is expected with and without replace: a link is not staged, so the
        // savers start from nothing.
        EXPECT_EQ(seen.toStdString(), "") << "nothing read through the links";
        EXPECT_EQ(home.read(".bashrc"), secret);
        EXPECT_EQ(home.read("sdid"), QByteArray("\xFF\xFE" "9\0", 4));
        for (const char* name : {"config/setting.ini", "config/sdid.ini"}) {
            EXPECT_FALSE(QFileInfo(card.file(name)).isSymLink()) << name;
            EXPECT_FALSE(card.read(name).contains("hunter2")) << name;
        }
        EXPECT_EQ(tl::GetPrivateProfileString(u"DEVICE", u"MODEL", {}, card.file("config/setting.ini")), "A");
        // Removing master.ini removes the link alone.
        EXPECT_EQ(QFileInfo(card.file("config/master.ini")).isSymLink(), !replace);
    }

    TempDir home, card;
    const QByteArray mine = "[MINE]\r\nA=1\r\n";
    home.write("elsewhere/setting.ini", mine);
    ASSERT_TRUE(QFile::link(home.file("elsewhere"), card.file("config")));
    // Here the folder itself is the link, so even plain file names below it would land in the
    // other folder. The whole save must be refused, and replacing must delete nothing there.
    const auto refused = tl::SaveConfigFolder(card.path(), true, writeKeys);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.error.contains("symbolic link")) << refused.error.toStdString();
    EXPECT_EQ(home.read("elsewhere/setting.ini"), mine);
    EXPECT_EQ(Entries(home.file("elsewhere")).toStdString(), "setting.ini");
}

TEST(ConfigSave, AKilledSaveLeavesTheOldOrTheNewFileNeverATornOne)
{
    TempDir root;
    const QByteArray old = "[DEVICE]\r\nMODEL=OLD\r\n";
    // Values large enough that a write takes a while.
    const QString big(200000, QLatin1Char('x'));
    // A fixed seed gives the same series of delays on each run, though the point a save has
    // reached when the signal comes still varies.
    std::mt19937 random(7);
    for (int round = 0; round < 25; ++round) {
        // Put back each round, because the round before may have left a new file.
        root.write("config/setting.ini", old);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0; i < 50; ++i) {
                tl::SaveConfigFolder(root.path(), true, [&](const QString& path) {
                    // The number in front makes each save differ from the last one, so the card's
                    // file really has to be written again. END follows in a second call and serves
                    // as the mark of a complete file.
                    tl::WritePrivateProfileString(u"DEVICE", u"MODEL", QString::number(i) + big, path);
                    tl::WritePrivateProfileString(u"DEVICE", u"END", "1", path);
                    return QString();
                });
            }
            // _exit() skips destructors and exit handlers. A normal return would let the child
            // delete the parent's TempDir and go on running the remaining tests.
            _exit(0);
        }
        usleep(std::uniform_int_distribution<int>(0, 150000)(random));
        // If the child has already finished, it remains a zombie until waitpid(), so its number
        // cannot have passed to another process.
        kill(child, SIGKILL);
        int status = 0;
        // Waiting also makes sure that the child can write no more before the file is read.
        waitpid(child, &status, 0);
        const QByteArray now = root.read("config/setting.ini");
        // The kill may come before the first save reached the card, and then the old file is the
        // right result. Anything else must hold both the full value and END, so an empty or cut
        // file fails.
        if (now == old)
            continue;
        tl::ProfileFile file;
        file.loadBytes(now);
        EXPECT_EQ(file.readString(u"DEVICE", u"END"), "1") << "round " << round;
        EXPECT_TRUE(file.readString(u"DEVICE", u"MODEL").endsWith(big)) << "round " << round;
    }
}

// A save killed half-way leaves its staging folder; the next start removes
// it, and only it: not the folder of a save still running, not a link, not
// the other files of our temporary folder.
TEST(ConfigSave, StaleStagingFoldersAreRemovedAtStart)
{
    TempDir dir;
    PrivateTemp temp(dir.file("private"));
    TempDir card;
    card.write("config/setting.ini", SmallSettings());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        tl::SaveConfigFolder(card.path(), false, [](const QString& path) {
            writeKeys(path);
            // Killed inside the callback: the staging folder is filled, but nothing has gone to
            // the card yet. The return below it is there for the lambda's type.
            raise(SIGKILL);
            return QString();
        });
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // The child has been reaped by now, so the number in its folder's name no longer belongs to a
    // running process, which marks the folder as stale.
    ASSERT_TRUE(WIFSIGNALED(status));
    const QStringList left = QDir(temp.path()).entryList({"configsave-*"}, QDir::Dirs);
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left[0].startsWith(QString("configsave-%1-").arg(child))) << left[0].toStdString();
    EXPECT_EQ(card.read("config/setting.ini"), SmallSettings());

    // It carries the number of this test process, which is alive, so the folder must be kept.
    const QString running = QString("configsave-%1-Abc123").arg(getpid());
    QDir(temp.path()).mkpath(running);
    QDir(temp.path()).mkpath("configsave-Old123");  // of an earlier version, left long ago
    QDir(temp.path()).mkpath("configsave-New123");  // of an earlier version, maybe at work
    const QByteArray oldFolder = QFile::encodeName(temp.path() + "/configsave-Old123");
    const utimbuf longAgo{std::time(nullptr) - 86400, std::time(nullptr) - 86400};
    // One day back. These names carry no process number, so age has to decide: Old123 goes, and
    // New123, made a moment ago, stays.
    ASSERT_EQ(utime(oldFolder.constData(), &longAgo), 0);
    const QString elsewhere = dir.write("elsewhere/keep.ini", "[K]\r\n");
    // The name holds the dead child's number, so being a link is all that keeps it from removal.
    // Following it would delete keep.ini.
    ASSERT_TRUE(QFile::link(QFileInfo(elsewhere).path(), temp.path() + QString("/configsave-%1-Link12").arg(child)));
    dir.write("private/index-0123456789ab.mdx", "index");

    // The two are the killed child's own folder and configsave-Old123.
    EXPECT_EQ(tl::RemoveStaleConfigStaging(temp.path()), 2);
    EXPECT_EQ(Entries(temp.path()).toStdString(),
              QString("configsave-%1-Abc123 configsave-%2-Link12 configsave-New123 index-0123456789ab.mdx")
                  .arg(getpid())
                  .arg(child)
                  .toStdString());
    EXPECT_EQ(dir.read("elsewhere/keep.ini"), QByteArray("[K]\r\n"));
    EXPECT_EQ(tl::RemoveStaleConfigStaging(QString()), 0);
}

TEST(ConfigSave, SameFilePath)
{
    TempDir root;
    const QString file = root.write("config/setting.ini", "");
    EXPECT_TRUE(tl::SameFilePath(file, root.path() + "/config/../config/setting.ini"));
    EXPECT_TRUE(tl::SameFilePath(tl::ConfigFilePath(root.path() + "/", "setting.ini"), file));
    // A path that runs through a plain file cannot exist, and it must not match just because it
    // begins and ends alike.
    EXPECT_FALSE(tl::SameFilePath(file, file + "/config/setting.ini"));
    EXPECT_FALSE(tl::SameFilePath(file, QString()));
    // The link stands beside the temporary folder, not in it, so it is removed by hand at the end.
    QFile::link(root.path(), root.path() + "-link");
    EXPECT_TRUE(tl::SameFilePath(file, root.path() + "-link/config/setting.ini"));
    QFile::remove(root.path() + "-link");
}

// Describes a volume that would be listed if its label fits: removable, ready, with 1 GiB free of
// 8 GiB. A volume that is not ready reports zero for both sizes, whatever was passed.
tl::VolumeInfo card(const QString& mount, const QString& label, qint64 freeBytes = 1LL << 30,
                    qint64 total = 8LL << 30, tl::VolumeKind kind = tl::VolumeKind::Removable, bool ready = true)
{
    tl::VolumeInfo v;
    v.mountPoint = mount;
    v.label = label;
    v.kind = kind;
    v.ready = ready;
    v.bytesFree = ready ? freeBytes : 0;
    v.bytesTotal = ready ? total : 0;
    return v;
}

TEST(MediaList, ListsUpToFourRemovableTrkvlCardsWithSizesAndMasterStar)
{
    const std::vector<tl::VolumeInfo> volumes = {
        card("/", "TRKVL", 1, 1, tl::VolumeKind::Fixed),   // a fixed disk, whatever its label
        card("/media/a", "TRKVL", qint64(7.659 * double(1LL << 30)), qint64(29.999 * double(1LL << 30))),
        card("/media/b", "trkvl"),                        // the label's case counts
        card("/media/c", "USBSTICK"),
        card("/media/d", "TRKVL", 0, 0, tl::VolumeKind::Removable, false),  // no medium answers
        card("/media/e", "TRKVL"),
        card("/media/f", "TRKVL"),
        card("/media/g", "TRKVL"),
        card("/media/h", "TRKVL"),                        // a fifth card
    };
    // The filter comes before the limit of four: a, e, f and g are taken, and h is dropped even
    // though it fits. The callback receives the root with its closing slash.
    const auto cards = tl::ListRecorderCards(volumes, [](const QString& root) { return root == "/media/f/"; });
    ASSERT_EQ(cards.size(), 4u);
    EXPECT_EQ(cards[0].root, "/media/a/");
    // Sizes are cut, not rounded: 7.659 shows as 7.65 and 29.999 as 29.99. The last character is
    // U+2605 for the card that the callback accepts and U+3164 for one it does not.
    EXPECT_EQ(cards[0].text, QString("/media/a  TRKVL (7.65GB/29.99GB) ") + QChar(0x3164));
    EXPECT_EQ(cards[1].root, "/media/e/");
    EXPECT_EQ(cards[2].text, QString("/media/f  TRKVL (1.00GB/8.00GB) ") + QChar(0x2605));
    EXPECT_EQ(cards[3].root, "/media/g/");
}

TEST(MediaList, SizesAreFlooredToHundredths)
{
    const double gib = double(1LL << 30);
    struct Case {
        qint64 bytes;
        const char* shown;
    };
    for (const Case c : {Case{0, "0.00"}, Case{qint64(7.659 * gib), "7.65"}, Case{qint64(0.999 * gib), "0.99"},
                         Case{(1LL << 30) - 1, "0.99"}, Case{1LL << 30, "1.00"}, Case{qint64(1862.199 * gib), "1862.19"},
                         Case{-5, "0.00"}}) {
        // The format would round by itself, so the value must be floored beforehand: one byte less
        // than 1 GiB would otherwise show as 1.00 instead of 0.99. A negative count shows as zero.
        EXPECT_EQ(QString::asprintf("%2.2f", double(tl::FlooredGB(c.bytes))), c.shown) << c.bytes;
    }
}

TEST(MediaList, MasterIniAndFolderSelection)
{
    TempDir root;
    EXPECT_FALSE(tl::HasMasterIni(root.path()));
    // Upper case on purpose: where file names are case-sensitive, the search itself has to
    // disregard case in both the folder's and the file's name.
    root.write("CONFIG/MASTER.INI", "");
    EXPECT_TRUE(tl::HasMasterIni(root.path()));
    TempDir plain;
    plain.write("config/master.ini/inner", "");  // a folder of that name is no master file
    EXPECT_FALSE(tl::HasMasterIni(plain.path()));

    EXPECT_EQ(tl::FolderSelection("/media/backup/cfg"), "/media/backup/cfg/");
    EXPECT_EQ(tl::FolderSelection("/media/card/"), "/media/card/");
    EXPECT_EQ(tl::FolderSelection("/"), "/");
    // An empty choice stays empty, since a slash added to it would turn it into the root folder.
    EXPECT_EQ(tl::FolderSelection(""), "");
}

}  // namespace
