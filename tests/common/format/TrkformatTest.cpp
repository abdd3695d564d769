// The trkformat helper: its formats on sparse image files, checked with the
// real FAT tools (fsck.fat, mcopy, mdir), its refusals and its time limit;
// and the runner that drives it from the format dialog.
#include "FakeCardBackend.h"
#include "common/format/FatDevice.h"
#include "common/format/FormatRunner.h"
#include "common/format/Trkformat.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <QDBusObjectPath>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace tl::format {
namespace {

QString tool(const char* name)
{
    QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(QString::fromLatin1(name),
                                               {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    return found;
}

struct ToolRun {
    int code = -1;
    QString out;
};

ToolRun run(const QString& program, const QStringList& args, int timeoutMs = 60000)
{
    const auto done =
        tl::test::RunProgram(QStringList{program} + args, {.timeoutMs = timeoutMs, .mergeErrors = true});
    ToolRun r;
    if (done.timedOut)
        return r;
    r.code = done.exitCode;
    r.out = QString::fromLocal8Bit(done.out);
    return r;
}

QString sparseImage(const tl::test::TempDir& dir, const QString& name, qint64 bytes)
{
    const QString path = dir.file(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    EXPECT_TRUE(f.resize(bytes));
    return path;
}

QByteArray readSector(const QString& path, qint64 sector, int bps = 512)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(sector * bps))
        return {};
    return f.read(bps);
}

// A sparse image well within FAT32's range with 32 KiB clusters (about 2 GiB
// is the least).
constexpr qint64 kFat32Image = 4ll << 30;

class TrkformatImage : public testing::TestWithParam<qint64> {};

TEST_P(TrkformatImage, OwnFormatPassesTheFatTools)
{
    const QString fsck = tool("fsck.fat"), mcopy = tool("mcopy"), mdir = tool("mdir");
    if (fsck.isEmpty() || mcopy.isEmpty() || mdir.isEmpty())
        GTEST_SKIP() << "dosfstools and mtools are needed (scripts/deps)";
    tl::test::TempDir dir;
    const QString image = sparseImage(dir, QStringLiteral("card.img"), GetParam() * 512);
    const ToolRun format = run(QStringLiteral(TRKFORMAT_EXE), {QStringLiteral("own"), image, QStringLiteral("--label"),
                                                           QStringLiteral("TRKVL")});
    ASSERT_EQ(format.code, 0) << format.out.toStdString();
    EXPECT_TRUE(format.out.contains(QLatin1String("progress 100")));

    // The backup boot sector equals the boot sector, the FSInfo copies match
    // (until a writer updates the free count in the first one).
    EXPECT_EQ(readSector(image, 0), readSector(image, 6));
    EXPECT_EQ(readSector(image, 1), readSector(image, 7));
    EXPECT_EQ(ReadFat32Label(image).value_or(QString()), QStringLiteral("TRKVL"));

    const ToolRun check = run(fsck, {QStringLiteral("-n"), image});
    EXPECT_EQ(check.code, 0) << check.out.toStdString();

    const QString file = dir.write(QStringLiteral("SETTING.INI"), QByteArray("[Device]\nModel=1\n"));
    EXPECT_EQ(run(mcopy, {QStringLiteral("-i"), image, file, QStringLiteral("::/SETTING.INI")}).code, 0);
    EXPECT_EQ(run(tool("mmd"), {QStringLiteral("-i"), image, QStringLiteral("::/MEDIA")}).code, 0);
    const ToolRun listing = run(mdir, {QStringLiteral("-i"), image, QStringLiteral("::/")});
    EXPECT_EQ(listing.code, 0);
    EXPECT_TRUE(listing.out.contains(QLatin1String("TRKVL"))) << listing.out.toStdString();
    EXPECT_TRUE(listing.out.contains(QLatin1String("SETTING"))) << listing.out.toStdString();
    EXPECT_TRUE(listing.out.contains(QLatin1String("MEDIA"))) << listing.out.toStdString();
    const ToolRun after = run(fsck, {QStringLiteral("-n"), image});
    EXPECT_EQ(after.code, 0) << after.out.toStdString();


    // A sparse image stays sparse: only the system area was written.
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(image).constData(), &st), 0);
    EXPECT_LT(qint64(st.st_blocks) * 512, 64ll << 20);
}

// The smallest volume, a plain size, and sizes whose FAT grew to give every
// cluster an entry: exactly 64 GiB and 128 GiB.
INSTANTIATE_TEST_SUITE_P(Sizes, TrkformatImage,
                         testing::Values(4'195'362, 125'000'000, 134'217'728, 268'435'456));

TEST(Trkformat, QuickAndFullFormatsOnAnImage)
{
    const QString fsck = tool("fsck.fat");
    if (fsck.isEmpty() || tool("mkfs.fat").isEmpty())
        GTEST_SKIP() << "dosfstools is needed (scripts/deps)";
    tl::test::TempDir dir;
    for (const char* mode : {"quick", "full"}) {
        const QString image = sparseImage(dir, QString::fromLatin1(mode) + ".img", kFat32Image);
        const ToolRun r = run(QStringLiteral(TRKFORMAT_EXE),
                          {QString::fromLatin1(mode), image, QStringLiteral("--label"), QStringLiteral("TRKVL")});
        ASSERT_EQ(r.code, 0) << mode << r.out.toStdString();
        if (QLatin1String(mode) == QLatin1String("full")) {
            EXPECT_TRUE(r.out.contains(QLatin1String("progress 90"))) << r.out.toStdString();
        }
        EXPECT_EQ(run(fsck, {QStringLiteral("-n"), image}).code, 0) << mode;
        EXPECT_EQ(ReadFat32Label(image).value_or(QString()), QStringLiteral("TRKVL")) << mode;
    }
}

struct InProcess {
    QString out, err;
    QTextStream outStream {&out}, errStream {&err};
    TrkformatIo io {outStream, errStream};
    test::FakeCardBackend backend;

    int run(const QStringList& args)
    {
        const int code = TrkformatMain(args, backend, io);
        outStream.flush();
        errStream.flush();
        return code;
    }
};

TEST(Trkformat, RefusesWhatIsNoCardBeforeAnyUnmount)
{
    tl::test::TempDir dir;
    const QString image = sparseImage(dir, QStringLiteral("card.img"), 4'195'362ll * 512);
    const QString label = QStringLiteral("--label"), trkvl = QStringLiteral("TRKVL");
    struct Case {
        QStringList args;
        int code;
        const char* says;
    };
    const Case cases[] = {
        {{QStringLiteral("own"), dir.path(), label, trkvl}, kTrkformatRefused, "is a folder"},
        {{QStringLiteral("quick"), QStringLiteral("/dev/null"), label, trkvl}, kTrkformatRefused, "neither"},
        {{QStringLiteral("own"), dir.file(QStringLiteral("none.img")), label, trkvl}, kTrkformatRefused,
         "does not exist"},
        {{QStringLiteral("own"), image, label, trkvl, QStringLiteral("--expect-size"), QStringLiteral("4096")},
         kTrkformatRefused, "changed since it was chosen"},
        {{QStringLiteral("own"), image}, kTrkformatUsage, "--label is required"},
        {{QStringLiteral("own"), image, label, QStringLiteral("trkvl")}, kTrkformatUsage, "label must be"},
        {{QStringLiteral("own"), image, label, QStringLiteral("TWELVE_CHARS")}, kTrkformatUsage, "label must be"},
        {{QStringLiteral("own"), image, label, trkvl, QStringLiteral("--fs"), QStringLiteral("FAT")},
         kTrkformatUsage, "FAT32 only"},
        {{QStringLiteral("format"), image, label, trkvl}, kTrkformatUsage, "unknown mode"},
        {{QStringLiteral("own"), image, image, label, trkvl}, kTrkformatUsage, "one device or image"},
    };
    for (const Case& c : cases) {
        InProcess p;
        EXPECT_EQ(p.run(c.args), c.code) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(p.err.contains(QLatin1String(c.says))) << p.err.toStdString();
        EXPECT_TRUE(p.backend.unmounted.isEmpty());
        if (c.code == kTrkformatUsage) {
            EXPECT_TRUE(p.err.contains(QLatin1String("usage: trkformat own|quick|full DEVICE-OR-IMAGE --label TRKVL")));
        }
    }
    // Nothing of the image was touched.
    EXPECT_EQ(readSector(image, 0), QByteArray(512, '\0'));
    InProcess help;
    EXPECT_EQ(help.run({QStringLiteral("--help")}), kTrkformatOk);
    EXPECT_TRUE(help.out.startsWith(QLatin1String("usage: trkformat")));
}

// A sysfs tree of our own: each disk a folder with the attributes the
// checks read, linked from dev/block/MAJOR:MINOR as the kernel does.
class FakeSysfs {
public:
    struct Disk {
        const char* path;  // below devices/
        unsigned major, minor;
        const char* removable = "0";
        const char* mmcType = nullptr;
        const char* backingFile = nullptr;
        bool partition = false;  // the last path element is a partition of its parent
    };
    void Add(const Disk& d)
    {
        const QString folder = m_dir.file(QStringLiteral("devices/") + QLatin1String(d.path));
        QDir().mkpath(folder);
        const QString disk = d.partition ? QFileInfo(folder).path() : folder;
        write(disk + QStringLiteral("/removable"), d.removable);
        if (d.partition)
            write(folder + QStringLiteral("/partition"), "1");
        if (d.mmcType)
            write(disk + QStringLiteral("/device/type"), d.mmcType);
        if (d.backingFile)
            write(disk + QStringLiteral("/loop/backing_file"), d.backingFile);
        QDir().mkpath(m_dir.file(QStringLiteral("dev/block")));
        QFile::link(folder, m_dir.file(QStringLiteral("dev/block/%1:%2").arg(d.major).arg(d.minor)));
    }
    QString Root() const { return m_dir.path(); }

private:
    static void write(const QString& path, const char* text)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(text) + '\n');
    }
    tl::test::TempDir m_dir;
};

// What counts as a removable card: SD cards in a slot or a reader, loop
// devices of the caller's own files; never eMMC, USB hard disks or fixed
// disks, whatever UDisks2 or sysfs say of them otherwise.
TEST(Trkformat, RemovableMeansACardOrTheCallersOwnLoopDevice)
{
    tl::test::TempDir files;
    const QString mine = files.write(QStringLiteral("mine.img"), "x");
    const QString theirs = files.write(QStringLiteral("theirs.img"), "x");
    ASSERT_EQ(chown(QFile::encodeName(theirs).constData(), 4321, 4321) == 0, tl::test::RunningAsRoot());
    const QByteArray mineName = QFile::encodeName(mine), theirsName = QFile::encodeName(theirs);
    const QByteArray gone = QFile::encodeName(files.file(QStringLiteral("gone.img"))) + " (deleted)";

    FakeSysfs sys;
    sys.Add({"platform/sdhci/mmc0/mmc0:0001/block/mmcblk0", 179, 0, "0", "SD"});
    sys.Add({"platform/sdhci/mmc0/mmc0:0001/block/mmcblk0/mmcblk0p1", 179, 1, "0", "SD", nullptr, true});
    sys.Add({"platform/emmc/mmc1/mmc1:0001/block/mmcblk1", 179, 8, "0", "MMC"});
    sys.Add({"platform/emmc/mmc1/mmc1:0001/block/mmcblk1/mmcblk1p2", 179, 10, "0", "MMC", nullptr, true});
    sys.Add({"pci0000:00/usb1/1-1/1-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb", 8, 16, "0"});
    sys.Add({"pci0000:00/usb1/1-1/1-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb/sdb1", 8, 17, "0", nullptr, nullptr, true});
    sys.Add({"pci0000:00/usb1/1-2/1-2:1.0/host7/target7:0:0/7:0:0:0/block/sdc", 8, 32, "1"});
    sys.Add({"pci0000:00/ata1/host0/target0:0:0/0:0:0:0/block/sda", 8, 0, "0"});
    sys.Add({"virtual/block/loop0", 7, 0, "0", nullptr, mineName.constData()});
    sys.Add({"virtual/block/loop1", 7, 1, "0", nullptr, theirsName.constData()});
    sys.Add({"virtual/block/loop2", 7, 2, "0"});
    sys.Add({"virtual/block/loop3", 7, 3, "0", nullptr, gone.constData()});

    const uid_t me = getuid();
    const DriveFacts usbDisk {true, false, QStringLiteral("usb")};
    const DriveFacts usbReader {true, true, QStringLiteral("usb")};
    const DriveFacts sdioSlot {true, false, QStringLiteral("sdio")};
    const struct Case {
        const char* what;
        unsigned major, minor;
        std::optional<DriveFacts> udisks;
        const char* refusal;  // nullptr: accepted
    } cases[] = {
        {"SD card in a slot", 179, 0, std::nullopt, nullptr},
        {"its partition", 179, 1, sdioSlot, nullptr},
        {"eMMC", 179, 8, std::nullopt, "eMMC"},
        {"eMMC partition, whatever UDisks2 says", 179, 10, usbReader, "eMMC"},
        {"USB hard disk", 8, 16, usbDisk, "does not come out (usb connection)"},
        {"its partition without UDisks2", 8, 17, std::nullopt, "fixed disk"},
        {"USB card reader", 8, 32, usbReader, nullptr},
        {"USB card reader without UDisks2", 8, 32, std::nullopt, nullptr},
        {"a reader's flag, but UDisks2 says fixed", 8, 32, usbDisk, "does not come out"},
        {"SATA disk", 8, 0, std::nullopt, "fixed disk"},
        {"loop device of the caller's file", 7, 0, std::nullopt, nullptr},
        {"loop device of another user's file", 7, 1, std::nullopt, "belongs to another user"},
        {"loop device with no file", 7, 2, std::nullopt, "no file behind it"},
        {"loop device of a deleted file", 7, 3, std::nullopt, "cannot be found"},
        {"no sysfs entry", 8, 48, usbReader, "no sysfs entry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string_view(c.what) == "loop device of another user's file" && !tl::test::RunningAsRoot())
            continue;  // only root can give a file away
        const QString why = RemovableRefusal(ReadSysfsDisk(makedev(c.major, c.minor), sys.Root()), c.udisks, me);
        if (c.refusal) {
            EXPECT_TRUE(why.contains(QLatin1String(c.refusal))) << why.toStdString();
        } else {
            EXPECT_TRUE(why.isEmpty()) << why.toStdString();
        }
    }
    // The other user's loop device is theirs to format.
    if (tl::test::RunningAsRoot()) {
        EXPECT_TRUE(RemovableRefusal(ReadSysfsDisk(makedev(7, 1), sys.Root()), std::nullopt, 4321).isEmpty());
    }
}

// UDisks2's objects: the block is found by its device number and its drive
// read; a block without a drive has no removable medium.
TEST(Trkformat, DriveFactsFromUDisksObjects)
{
    UDisksObjectMap objects;
    const QString drives = QStringLiteral("/org/freedesktop/UDisks2/drives/");
    const QString blocks = QStringLiteral("/org/freedesktop/UDisks2/block_devices/");
    objects[QDBusObjectPath(drives + "Disk")][QStringLiteral("org.freedesktop.UDisks2.Drive")] = QVariantMap{
        {QStringLiteral("Removable"), true},
        {QStringLiteral("MediaRemovable"), false},
        {QStringLiteral("ConnectionBus"), QStringLiteral("usb")}};
    objects[QDBusObjectPath(blocks + "sdb1")][QStringLiteral("org.freedesktop.UDisks2.Block")] = QVariantMap{
        {QStringLiteral("DeviceNumber"), QVariant::fromValue(quint64(makedev(8, 17)))},
        {QStringLiteral("Drive"), QVariant::fromValue(QDBusObjectPath(drives + "Disk"))}};
    objects[QDBusObjectPath(blocks + "loop0")][QStringLiteral("org.freedesktop.UDisks2.Block")] = QVariantMap{
        {QStringLiteral("DeviceNumber"), QVariant::fromValue(quint64(makedev(7, 0)))},
        {QStringLiteral("Drive"), QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")))}};
    const auto disk = FindDriveFacts(objects, makedev(8, 17));
    ASSERT_TRUE(disk);
    EXPECT_TRUE(disk->removable);
    EXPECT_FALSE(disk->mediaRemovable);
    EXPECT_EQ(disk->connectionBus, QStringLiteral("usb"));
    const auto loop = FindDriveFacts(objects, makedev(7, 0));
    ASSERT_TRUE(loop);
    EXPECT_FALSE(loop->mediaRemovable);
    EXPECT_FALSE(FindDriveFacts(objects, makedev(8, 0)));
}

// A block device node to try the device checks on: the checks read our
// sysfs tree, so any node will do that opens (an unbound loop device).
QString AnyBlockNode()
{
    for (const char* candidate : {"/dev/loop7", "/dev/loop6", "/dev/loop0", "/dev/ram0"}) {
        struct stat st {};
        if (stat(candidate, &st) != 0 || !S_ISBLK(st.st_mode))
            continue;
        const int fd = open(candidate, O_RDWR | O_CLOEXEC);
        if (fd < 0)
            continue;
        close(fd);
        return QString::fromLatin1(candidate);
    }
    return {};
}

TEST(Trkformat, RefusesFixedStorageAndADeviceThatStaysMounted)
{
    const QString node = AnyBlockNode();
    if (node.isEmpty())
        GTEST_SKIP() << "no block device node that opens here";
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(node).constData(), &st), 0);
    const auto run = [&](const FakeSysfs::Disk& disk, std::optional<DriveFacts> udisks, InProcess& p) {
        FakeSysfs sys;
        FakeSysfs::Disk d = disk;
        d.major = major(st.st_rdev);
        d.minor = minor(st.st_rdev);
        sys.Add(d);
        p.io.sysfsRoot = sys.Root();
        p.backend.drive = udisks;
        return p.run({QStringLiteral("own"), node, QStringLiteral("--label"), QStringLiteral("TRKVL")});
    };
    {
        InProcess p;
        EXPECT_EQ(run({"platform/emmc/mmc1/mmc1:0001/block/mmcblk1", 0, 0, "0", "MMC"}, std::nullopt, p),
                  kTrkformatRefused);
        EXPECT_TRUE(p.err.contains(QLatin1String("is not a removable card"))) << p.err.toStdString();
        EXPECT_TRUE(p.err.contains(QLatin1String("eMMC"))) << p.err.toStdString();
        EXPECT_TRUE(p.backend.unmounted.isEmpty());
    }
    {
        InProcess p;
        EXPECT_EQ(run({"pci0000:00/usb1/1-1/1-1:1.0/host6/block/sdb", 0, 0, "0"},
                      DriveFacts {true, false, QStringLiteral("usb")}, p),
                  kTrkformatRefused);
        EXPECT_TRUE(p.err.contains(QLatin1String("usb connection"))) << p.err.toStdString();
        EXPECT_TRUE(p.backend.unmounted.isEmpty());
    }
    {
        // An SD card that stays mounted: unmounted through the descriptor
        // that was checked, then refused.
        InProcess p;
        p.backend.alwaysMounted = true;
        EXPECT_EQ(run({"platform/sdhci/mmc0/mmc0:0001/block/mmcblk0", 0, 0, "0", "SD"}, std::nullopt, p),
                  kTrkformatRefused);
        ASSERT_EQ(p.backend.unmounted.size(), 1);
        EXPECT_TRUE(p.backend.unmounted[0].startsWith(QLatin1String("/proc/self/fd/")));
        EXPECT_TRUE(p.err.contains(QLatin1String("is mounted at /media/stuck"))) << p.err.toStdString();
    }
}

TEST(Trkformat, FullFormatStopsWhenCancelled)
{
    tl::test::TempDir dir;
    const QString image = sparseImage(dir, QStringLiteral("card.img"), kFat32Image);
    InProcess p;
    int polls = 0;
    p.io.cancelled = [&] { return ++polls > 3; };
    EXPECT_EQ(p.run({QStringLiteral("full"), image, QStringLiteral("--label"), QStringLiteral("TRKVL")}),
              kTrkformatCancelled);
    EXPECT_TRUE(p.out.contains(QLatin1String("progress ")));
    EXPECT_FALSE(p.out.contains(QLatin1String("progress 100")));
}

TEST(Trkformat, QuickFormatHasATimeLimit)
{
    tl::test::TempDir dir;
    const QString image = sparseImage(dir, QStringLiteral("card.img"), kFat32Image);
    const QString slow = dir.write(QStringLiteral("slow-mkfs"), QByteArray("#!/bin/sh\nexec sleep 30\n"));
    QFile::setPermissions(slow, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    InProcess p;
    p.io.mkfsProgram = slow;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(p.run({QStringLiteral("quick"), image, QStringLiteral("--label"), QStringLiteral("TRKVL"),
                     QStringLiteral("--timeout"), QStringLiteral("1")}),
              kTrkformatFailed);
    EXPECT_LT(clock.elapsed(), 20000);
    EXPECT_TRUE(p.err.contains(QLatin1String("was stopped"))) << p.err.toStdString();

    // A stop request (the caller's own time limit) ends mkfs.fat at once.
    InProcess asked;
    asked.io.mkfsProgram = slow;
    int polls = 0;
    asked.io.cancelled = [&] { return ++polls > 3; };
    clock.restart();
    EXPECT_EQ(asked.run({QStringLiteral("quick"), image, QStringLiteral("--label"), QStringLiteral("TRKVL")}),
              kTrkformatCancelled);
    EXPECT_LT(clock.elapsed(), 20000);
    EXPECT_TRUE(asked.err.contains(QLatin1String("was stopped"))) << asked.err.toStdString();
}

// Run as pkexec runs it (root, PKEXEC_UID set): no image file is formatted,
// neither root's own nor one of the caller's; without pkexec, the owner
// formats their image. A symbolic link is never followed.
TEST(Trkformat, ThroughPkexecImagesAreRefusedAndLinksAreNeverFollowed)
{
    tl::test::TempDir dir;
    const QString rootOnly = sparseImage(dir, QStringLiteral("root-only.img"), kFat32Image);
    QFile::setPermissions(rootOnly, QFile::ReadOwner | QFile::WriteOwner);
    const QString callers = sparseImage(dir, QStringLiteral("callers.img"), kFat32Image);
    if (tl::test::RunningAsRoot()) {
        ASSERT_EQ(chown(QFile::encodeName(callers).constData(), 4321, 4321), 0);
    }
    const QString link = dir.file(QStringLiteral("link.img"));
    ASSERT_TRUE(QFile::link(callers, link));

    const auto trkformat = [](const QStringList& args, const QString& pkexecUid) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("PKEXEC_UID"));
        if (!pkexecUid.isEmpty())
            env.insert(QStringLiteral("PKEXEC_UID"), pkexecUid);
        return tl::test::RunProgram(QStringList{QStringLiteral(TRKFORMAT_EXE)} + args,
                                    {.timeoutMs = 60000, .environment = env});
    };
    const QString label = QStringLiteral("--label"), trkvl = QStringLiteral("TRKVL");
    const struct {
        const char* what;
        QString mode, target, pkexecUid;
        const char* says;
    } cases[] = {
        {"root's file through pkexec", "own", rootOnly, "1000", "not formatted through pkexec"},
        {"root's file, pkexec for root", "quick", rootOnly, "0", "not formatted through pkexec"},
        {"the caller's own file through pkexec", "own", callers, "4321", "not formatted through pkexec"},
        {"a link", "own", link, "", "symbolic link"},
        {"a link through pkexec", "full", link, "4321", "symbolic link"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = trkformat({c.mode, c.target, label, trkvl}, c.pkexecUid);
        EXPECT_EQ(r.exitCode, kTrkformatRefused) << r.describe();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    }
    EXPECT_EQ(readSector(rootOnly, 0), QByteArray(512, '\0'));
    EXPECT_EQ(readSector(callers, 0), QByteArray(512, '\0'));
    EXPECT_TRUE(QFileInfo(link).isSymLink());

    // Not through pkexec, the image is formatted.
    const auto own = trkformat({QStringLiteral("own"), rootOnly, label, trkvl}, {});
    EXPECT_EQ(own.exitCode, kTrkformatOk) << own.describe();
    EXPECT_EQ(ReadFat32Label(rootOnly).value_or(QString()), trkvl);
}

// The check-then-use race: the path is checked, then swapped for a link to
// another image before anything is written. What was checked is formatted,
// through its descriptor, by our own format and by mkfs.fat alike; the other
// image is not touched.
TEST(Trkformat, TheOpenedTargetIsFormattedWhateverThePathBecomes)
{
    if (tool("mkfs.fat").isEmpty())
        GTEST_SKIP() << "dosfstools is needed (scripts/deps)";
    for (const char* mode : {"own", "quick", "full"}) {
        SCOPED_TRACE(mode);
        tl::test::TempDir dir;
        const QString target = sparseImage(dir, QStringLiteral("card.img"), kFat32Image);
        const QString victim = sparseImage(dir, QStringLiteral("victim.img"), kFat32Image);
        const QString moved = dir.file(QStringLiteral("checked.img"));
        InProcess p;
        p.io.afterChecks = [&] {
            ASSERT_TRUE(QFile::rename(target, moved));
            ASSERT_TRUE(QFile::link(victim, target));
        };
        EXPECT_EQ(p.run({QString::fromLatin1(mode), target, QStringLiteral("--label"), QStringLiteral("TRKVL")}),
                  kTrkformatOk)
            << p.err.toStdString();
        EXPECT_EQ(ReadFat32Label(moved).value_or(QString()), QStringLiteral("TRKVL"));
        EXPECT_EQ(readSector(victim, 0), QByteArray(512, '\0'));
        const ToolRun check = run(tool("fsck.fat"), {QStringLiteral("-n"), moved});
        EXPECT_EQ(check.code, 0) << check.out.toStdString();
    }
}

// mkfs.fat's FAT32 gets the own format's limits: too few clusters below
// about 2 GiB, and no more than 2 TiB.
TEST(Trkformat, QuickAndFullRefuseWhatFat32CannotHold)
{
    tl::test::TempDir dir;
    const QString fine = dir.write(QStringLiteral("fine-mkfs"), QByteArray("#!/bin/sh\nexit 0\n"));
    QFile::setPermissions(fine, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const struct {
        qint64 bytes;
        bool refused;
    } cases[] = {
        {1ll << 30, true},
        {4'195'361ll * 512, true},
        {kFat32Image, false},
        {(0xFFFFFFFFll - 1) * 512, false},
        {2ll << 40, true},
        {(2ll << 40) + 512, true},
    };
    for (const auto& c : cases) {
        for (const char* mode : {"quick", "full"}) {
            SCOPED_TRACE(std::to_string(c.bytes) + " " + mode);
            const QString image = sparseImage(dir, QStringLiteral("sized.img"), c.bytes);
            InProcess p;
            p.io.mkfsProgram = fine;
            p.io.cancelled = [] { return true; };  // a full format stops before its first write
            const int code = p.run({QString::fromLatin1(mode), image, QStringLiteral("--label"), QStringLiteral("TRKVL")});
            EXPECT_EQ(code == kTrkformatRefused, c.refused) << p.err.toStdString();
            EXPECT_EQ(p.err.contains(QLatin1String("cannot hold FAT32")), c.refused) << p.err.toStdString();
            QFile::remove(image);
        }
    }
    // FAT16 is mkfs.fat's to judge.
    const QString small = sparseImage(dir, QStringLiteral("small.img"), 200ll << 20);
    InProcess p;
    p.io.mkfsProgram = fine;
    EXPECT_NE(p.run({QStringLiteral("quick"), small, QStringLiteral("--label"), QStringLiteral("TRKVL"),
                     QStringLiteral("--fs"), QStringLiteral("FAT")}),
              kTrkformatRefused);
}

// A real loop device: formatted for the user whose file it shows, refused
// for anyone else (root, and another user through pkexec).
TEST(Trkformat, ALoopDeviceOnlyForTheOwnerOfItsFile)
{
    const QString losetup = tool("losetup");
    if (!tl::test::RunningAsRoot() || losetup.isEmpty() || tool("fsck.fat").isEmpty())
        GTEST_SKIP() << "needs root, losetup and dosfstools";
    tl::test::TempDir dir;
    const QString image = sparseImage(dir, QStringLiteral("loop.img"), kFat32Image);
    ASSERT_EQ(chown(QFile::encodeName(image).constData(), 4321, 4321), 0);
    const auto attach = tl::test::RunProgram({losetup, QStringLiteral("--find"), QStringLiteral("--show"), image});
    if (attach.exitCode != 0)
        GTEST_SKIP() << "no loop device can be attached here: " << attach.err.toStdString();
    const QString node = QString::fromLocal8Bit(attach.out).trimmed();
    struct Detach {
        QString losetup, node;
        ~Detach() { tl::test::RunProgram({losetup, QStringLiteral("--detach"), node}); }
    } detach {losetup, node};

    const auto trkformat = [&](const QString& pkexecUid) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("PKEXEC_UID"));
        if (!pkexecUid.isEmpty())
            env.insert(QStringLiteral("PKEXEC_UID"), pkexecUid);
        return tl::test::RunProgram(
            {QStringLiteral(TRKFORMAT_EXE), QStringLiteral("own"), node, QStringLiteral("--label"), QStringLiteral("TRKVL")},
            {.timeoutMs = 120000, .environment = env});
    };
    for (const QString& other : {QString(), QStringLiteral("1000")}) {
        const auto refused = trkformat(other);
        EXPECT_EQ(refused.exitCode, kTrkformatRefused) << refused.describe();
        EXPECT_TRUE(refused.err.contains("belongs to another user")) << refused.err.toStdString();
    }
    EXPECT_EQ(readSector(image, 0), QByteArray(512, '\0'));
    const auto done = trkformat(QStringLiteral("4321"));
    ASSERT_EQ(done.exitCode, kTrkformatOk) << done.describe();
    EXPECT_EQ(run(tool("fsck.fat"), {QStringLiteral("-n"), node}).code, 0);
    EXPECT_EQ(ReadFat32Label(image).value_or(QString()), QStringLiteral("TRKVL"));
}

// cmake --install puts the helper and its polkit action side by side; the
// action names the helper's installed path (pkexec runs nothing else under
// it) and asks for an administrator's password, kept for the session, from
// the active user only.
TEST(Trkformat, ThePolkitActionIsInstalledWithTheHelper)
{
    tl::test::TempDir prefix;
    const auto installed = tl::test::RunProgram({QStringLiteral(TL_CMAKE_COMMAND), QStringLiteral("--install"),
                                                 QStringLiteral(TL_BUILD_DIR), QStringLiteral("--prefix"),
                                                 prefix.path(), QStringLiteral("--component"),
                                                 QStringLiteral("trkformat")});
    ASSERT_EQ(installed.exitCode, 0) << installed.describe();
    const QString helper = prefix.file(QStringLiteral("bin/trkformat"));
    EXPECT_TRUE(QFileInfo(helper).isExecutable());
    const QString policy = prefix.file(QStringLiteral("share/polkit-1/actions/org.tracklens.trkformat.policy"));
    QFile file(policy);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << policy.toStdString();

    QXmlStreamReader xml(&file);
    QString action, execPath;
    QMap<QString, QString> defaults;
    bool inDefaults = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QString name = xml.name().toString();
            if (name == QLatin1String("action"))
                action = xml.attributes().value(QLatin1String("id")).toString();
            else if (name == QLatin1String("defaults"))
                inDefaults = true;
            else if (name == QLatin1String("annotate") &&
                     xml.attributes().value(QLatin1String("key")) == QLatin1String("org.freedesktop.policykit.exec.path"))
                execPath = xml.readElementText();
            else if (inDefaults)
                defaults[name] = xml.readElementText();
        } else if (xml.isEndElement() && xml.name() == QLatin1String("defaults")) {
            inDefaults = false;
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(action, QStringLiteral("org.tracklens.trkformat"));
    EXPECT_EQ(execPath, helper);
    EXPECT_EQ(defaults.value(QStringLiteral("allow_active")), QStringLiteral("auth_admin_keep"));
    EXPECT_EQ(defaults.value(QStringLiteral("allow_inactive")), QStringLiteral("no"));
    EXPECT_EQ(defaults.value(QStringLiteral("allow_any")), QStringLiteral("no"));

    // Valid by polkit's own document type, where polkit is installed.
    const QString dtd = QStringLiteral("/usr/share/polkit-1/policyconfig-1.dtd");
    const QString xmllint = tool("xmllint");
    if (!xmllint.isEmpty() && QFileInfo::exists(dtd)) {
        const ToolRun valid = run(xmllint, {QStringLiteral("--noout"), QStringLiteral("--dtdvalid"), dtd, policy});
        EXPECT_EQ(valid.code, 0) << valid.out.toStdString();
    }
}

TEST(Trkformat, MountTableParsing)
{
    const QString table = QStringLiteral(
        "22 1 8:2 / / rw,relatime - ext4 /dev/sda2 rw\n"
        "90 22 179:1 / /media/user/TRKVL rw,nosuid - vfat /dev/mmcblk0p1 rw\n"
        "91 22 179:1 / /mnt/two\\040words rw - vfat /dev/mmcblk0p1 rw\n"
        "92 22 7:0 / /mnt/loop rw - vfat /dev/loop0 rw\n");
    EXPECT_EQ(MountPointsIn(table, {makedev(179, 0), makedev(179, 1)}),
              (QStringList {QStringLiteral("/media/user/TRKVL"), QStringLiteral("/mnt/two words")}));
    EXPECT_TRUE(MountPointsIn(table, {makedev(179, 2)}).isEmpty());
}

// A stand-in helper that speaks the runner's protocol.
QString fakeHelper(const tl::test::TempDir& dir, const QByteArray& body)
{
    const QString path = dir.write(QStringLiteral("fake-trkformat"), "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

TEST(HelperFormatRunner, RunsTheHelperOnAnImage)
{
    tl::test::TempDir dir;
    const QString image = sparseImage(dir, QStringLiteral("card.img"), 4'195'362ll * 512);
    HelperFormatRunner runner(QStringLiteral(TRKFORMAT_EXE));
    FormatRequest request;
    request.target = image;
    request.plan = ChooseFormat(100ll << 30, true);
    request.expectSize = 4'195'362ll * 512;
    std::vector<int> seen;
    std::atomic<bool> cancel {false};
    EXPECT_EQ(runner.Run(request, [&](int p) { seen.push_back(p); }, cancel), kFormatOk)
        << runner.LastError().toStdString();
    EXPECT_EQ(ReadFat32Label(image).value_or(QString()), QStringLiteral("TRKVL"));

    // A link (as /dev/disk/by-label/... is) is resolved by the runner: the
    // helper itself follows none.
    request.target = dir.file(QStringLiteral("by-label"));
    ASSERT_TRUE(QFile::link(image, request.target));
    EXPECT_EQ(runner.Run(request, {}, cancel), kFormatOk) << runner.LastError().toStdString();

    request.expectSize = 512;  // the card changed since it was chosen
    EXPECT_EQ(runner.Run(request, {}, cancel), kFormatFailed);
    EXPECT_TRUE(runner.LastError().contains(QLatin1String("changed"))) << runner.LastError().toStdString();
}

TEST(HelperFormatRunner, ProgressCancelAndTimeLimit)
{
    tl::test::TempDir dir;
    const QString image = sparseImage(dir, QStringLiteral("card.img"), 1 << 20);
    FormatRequest request;
    request.target = image;

    // Full format: progress lines reach the callback; cancel is passed on.
    HelperFormatRunner full(fakeHelper(dir, "echo progress 10\necho progress 20\n"
                                            "read line\n[ \"$line\" = cancel ] && exit 2\nexit 1\n"));
    request.plan = ChooseFormat(8000ll << 20, false);
    std::vector<int> seen;
    std::atomic<bool> cancel {true};
    EXPECT_EQ(full.Run(request, [&](int p) { seen.push_back(p); }, cancel), kFormatCancelled);
    EXPECT_EQ(seen, (std::vector<int> {10, 20}));

    // Quick format: a helper that hangs is stopped at the time limit.
    HelperFormatRunner hung(fakeHelper(dir, "exec sleep 60\n"));
    hung.SetTimeLimitSeconds(1);
    request.plan = ChooseFormat(8000ll << 20, true);
    std::atomic<bool> no {false};
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(hung.Run(request, {}, no), kFormatFailed);
    EXPECT_LT(clock.elapsed(), 15000);

    HelperFormatRunner missing(dir.file(QStringLiteral("no-such-helper")));
    EXPECT_EQ(missing.Run(request, {}, no), kFormatFailed);
}

// A format past its time limit is reported only once the helper has ended:
// until then it may still write to the card, and what follows a failed
// format (the backup kept, the card left alone) must not meet it there.
// This helper takes six seconds to stop, on the request or on SIGTERM, as a
// helper started through pkexec does, which cannot be killed from here.
TEST(HelperFormatRunner, ATimedOutFormatIsReportedOnlyOnceTheHelperHasEnded)
{
    tl::test::TempDir dir;
    const QString image = sparseImage(dir, QStringLiteral("card.img"), 1 << 20);
    const QString ended = dir.file(QStringLiteral("helper-ended"));
    HelperFormatRunner slowToStop(fakeHelper(dir, "stop() { sleep 6; touch '" + ended.toUtf8() + "'; exit 1; }\n"
                                                  "trap stop TERM\n"
                                                  "while read -r line; do [ \"$line\" = cancel ] && stop; done\n"
                                                  "sleep 60 & wait\n"));
    slowToStop.SetTimeLimitSeconds(1);
    FormatRequest request;
    request.target = image;
    request.plan = ChoosePlayerFormat(8000ll << 20, true);
    std::atomic<bool> no {false};
    EXPECT_EQ(slowToStop.Run(request, {}, no), kFormatFailed);
    EXPECT_TRUE(QFileInfo::exists(ended)) << "the run was reported while the helper still ran";
    EXPECT_TRUE(slowToStop.LastError().contains(QLatin1String("in time")));
}

}  // namespace
}  // namespace tl::format
