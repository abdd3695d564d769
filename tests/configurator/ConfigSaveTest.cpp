#include "configurator/ConfigSave.h"
#include "configurator/MediaList.h"

#include "common/Profile.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using tl::test::TempDir;

// Savers that write one key each and a file beside the setting.ini, as the
// device and system pages do.
void writeKeys(const QString& path)
{
    tl::WritePrivateProfileString(u"DEVICE", u"MODEL", "A", path);
    tl::WritePrivateProfileString(u"SYSTEM", u"UNIT", "1", path);
    tl::ProfileFile side;
    side.loadBytes("[VEHICLE]\r\nNO=12\r\n");
    side.saveAs(QFileInfo(path).dir().filePath("vehicle.ini"));
}

TEST(ConfigSave, KeepsOtherKeysUnlessReplacingAndWritesWhatTheSaversChanged)
{
    struct Case {
        bool replace;
        bool oldKeyKept;
        bool masterKept;
    };
    for (const Case c : {Case{false, true, true}, Case{true, false, false}}) {
        TempDir card;
        card.write("config/setting.ini", "[DEVICE]\r\nOLD=1\r\nMODEL=Z\r\n");
        card.write("config/master.ini", "[MASTER]\r\n");
        card.write("config/selfadj.ini", "x");
        QString given;
        const auto result = tl::SaveConfigFolder(card.path() + "/", c.replace, [&](const QString& path) {
            given = path;
            writeKeys(path);
            QFile::remove(QFileInfo(path).dir().filePath("selfadj.ini"));
        });
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        EXPECT_TRUE(given.endsWith("/setting.ini"));
        EXPECT_FALSE(given.startsWith(card.path()));  // staged, never the card's file itself
        const QString setting = card.file("config/setting.ini");
        EXPECT_EQ(tl::GetPrivateProfileString(u"DEVICE", u"MODEL", {}, setting), "A");
        EXPECT_EQ(tl::GetPrivateProfileString(u"SYSTEM", u"UNIT", {}, setting), "1");
        EXPECT_EQ(tl::GetPrivateProfileString(u"DEVICE", u"OLD", {}, setting).isEmpty(), !c.oldKeyKept);
        EXPECT_EQ(QFileInfo::exists(card.file("config/master.ini")), c.masterKept);
        EXPECT_EQ(card.read("config/vehicle.ini"), QByteArray("[VEHICLE]\r\nNO=12\r\n"));
        EXPECT_FALSE(QFileInfo::exists(card.file("config/selfadj.ini")));
    }
}

TEST(ConfigSave, MakesTheConfigFolderAndTouchesNothingTheSaversLeft)
{
    TempDir root;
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

TEST(ConfigSave, AFailedWriteIsReportedAndLeavesTheOldFile)
{
    {
        // config is a file: no folder can be made there.
        TempDir root;
        root.write("config", "not a folder");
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
        if (!lock.effective())
            GTEST_SKIP() << "this machine cannot make a folder unwritable";
        const auto result = tl::SaveConfigFolder(root.path(), true, writeKeys);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.error.contains("setting.ini")) << result.error.toStdString();
        EXPECT_EQ(root.read("config/setting.ini"), old);
        EXPECT_TRUE(QFileInfo::exists(root.file("config/master.ini")));
    }
}

TEST(ConfigSave, AFullCardKeepsItsOldFile)
{
    // A small file system of its own stands for the card (needs the right to mount).
    TempDir mount;
    const QString point = mount.path();
    if (!tl::test::RunProgram({"mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", point}).ok())
        GTEST_SKIP() << "cannot mount a small file system here";
    const QByteArray old = "[DEVICE]\r\nMODEL=Z\r\n";
    QDir().mkpath(point + "/config");
    QFile oldFile(point + "/config/setting.ini");
    ASSERT_TRUE(oldFile.open(QIODevice::WriteOnly));
    oldFile.write(old);
    oldFile.close();
    const auto result = tl::SaveConfigFolder(point, false, [](const QString& path) {
        tl::WritePrivateProfileString(u"DEVICE", u"MODEL", QString(100000, QLatin1Char('y')), path);
    });
    EXPECT_FALSE(result.ok);
    QFile kept(point + "/config/setting.ini");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), old);
    kept.close();
    const auto unmount = tl::test::RunProgram({"umount", point});
    EXPECT_TRUE(unmount.ok()) << unmount.describe();
}

TEST(ConfigSave, AKilledSaveLeavesTheOldOrTheNewFileNeverATornOne)
{
    TempDir root;
    const QByteArray old = "[DEVICE]\r\nMODEL=OLD\r\n";
    // Values large enough that a write takes a while.
    const QString big(200000, QLatin1Char('x'));
    std::mt19937 random(7);
    for (int round = 0; round < 25; ++round) {
        root.write("config/setting.ini", old);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 0; i < 50; ++i) {
                tl::SaveConfigFolder(root.path(), true, [&](const QString& path) {
                    tl::WritePrivateProfileString(u"DEVICE", u"MODEL", QString::number(i) + big, path);
                    tl::WritePrivateProfileString(u"DEVICE", u"END", "1", path);
                });
            }
            _exit(0);
        }
        usleep(std::uniform_int_distribution<int>(0, 150000)(random));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const QByteArray now = root.read("config/setting.ini");
        if (now == old)
            continue;
        tl::ProfileFile file;
        file.loadBytes(now);
        EXPECT_EQ(file.readString(u"DEVICE", u"END"), "1") << "round " << round;
        EXPECT_TRUE(file.readString(u"DEVICE", u"MODEL").endsWith(big)) << "round " << round;
    }
}

TEST(ConfigSave, SameFilePath)
{
    TempDir root;
    const QString file = root.write("config/setting.ini", "");
    EXPECT_TRUE(tl::SameFilePath(file, root.path() + "/config/../config/setting.ini"));
    EXPECT_TRUE(tl::SameFilePath(tl::ConfigFilePath(root.path() + "/", "setting.ini"), file));
    EXPECT_FALSE(tl::SameFilePath(file, file + "/config/setting.ini"));
    EXPECT_FALSE(tl::SameFilePath(file, QString()));
    QFile::link(root.path(), root.path() + "-link");
    EXPECT_TRUE(tl::SameFilePath(file, root.path() + "-link/config/setting.ini"));
    QFile::remove(root.path() + "-link");
}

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
    const auto cards = tl::ListRecorderCards(volumes, [](const QString& root) { return root == "/media/f/"; });
    ASSERT_EQ(cards.size(), 4u);
    EXPECT_EQ(cards[0].root, "/media/a/");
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
        EXPECT_EQ(QString::asprintf("%2.2f", double(tl::FlooredGB(c.bytes))), c.shown) << c.bytes;
    }
}

TEST(MediaList, MasterIniAndFolderSelection)
{
    TempDir root;
    EXPECT_FALSE(tl::HasMasterIni(root.path()));
    root.write("CONFIG/MASTER.INI", "");
    EXPECT_TRUE(tl::HasMasterIni(root.path()));
    TempDir plain;
    plain.write("config/master.ini/inner", "");  // a folder of that name is no master file
    EXPECT_FALSE(tl::HasMasterIni(plain.path()));

    EXPECT_EQ(tl::FolderSelection("/media/backup/cfg"), "/media/backup/cfg/");
    EXPECT_EQ(tl::FolderSelection("/media/card/"), "/media/card/");
    EXPECT_EQ(tl::FolderSelection("/"), "/");
    EXPECT_EQ(tl::FolderSelection(""), "");
}

}  // namespace
