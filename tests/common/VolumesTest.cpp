/*
 * Checks how volumes are matched to paths, described and labelled. The path rule and the UDisks2
 * parsing run on data built by hand, so they need neither a card reader nor a system bus; the
 * later tests read the real machine and file system images made with the mkfs tools. UDisks2 data
 * goes from a map of objects to a list of blocks, and one block is then laid over a VolumeInfo.
 */
#include "common/Volumes.h"

#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

using tl::UDisksBlock;
using tl::VolumeInfo;
using tl::VolumeKind;

namespace {

// Label, sizes and file system keep their defaults; a test that needs one sets it itself.
VolumeInfo Mounted(const char* mountPoint, VolumeKind kind = VolumeKind::Fixed)
{
    VolumeInfo v;
    v.mountPoint = QString::fromUtf8(mountPoint);
    v.kind = kind;
    v.ready = true;
    return v;
}

}  // namespace

TEST(Volumes, VolumeOfTakesTheLongestMountPointOnFolderBoundaries)
{
    // TRKVL and TRKVL2 share a prefix, so plain prefix matching could put /media/u/TRKVL2/x on the
    // wrong volume. The root fits every absolute path and must win only when no longer mount point
    // does.
    const std::vector<VolumeInfo> volumes = {
        Mounted("/"), Mounted("/media/u/TRKVL", VolumeKind::Removable), Mounted("/media/u/TRKVL2"),
        Mounted("/home"),
    };
    // Paths are cleaned before they are matched: /media/u/TRKVL/../TRKVL2 is looked up as
    // /media/u/TRKVL2. A relative or empty path has no volume, even with the root in the list.
    struct Case {
        const char* path;
        const char* mount;  // nullptr: no volume
    } cases[] = {
        {"/", "/"},
        {"/etc/fstab", "/"},
        {"/media/u/TRKVL", "/media/u/TRKVL"},
        {"/media/u/TRKVL/", "/media/u/TRKVL"},
        {"/media/u/TRKVL/media/normal", "/media/u/TRKVL"},
        {"/media/u/TRKVL2/x", "/media/u/TRKVL2"},
        {"/media/u/TRKVLX", "/"},  // a longer name is not a folder below the card
        {"/media/u/TRKVL/../TRKVL2", "/media/u/TRKVL2"},
        {"/homework", "/"},
        {"/home/u", "/home"},
        {"relative/path", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        const auto v = tl::VolumeOf(volumes, QString::fromUtf8(c.path));
        if (c.mount == nullptr) {
            EXPECT_FALSE(v.has_value()) << c.path;
        } else {
            // Stops the test before an empty optional is dereferenced.
            ASSERT_TRUE(v.has_value()) << c.path;
            EXPECT_EQ(v->mountPoint, QString::fromUtf8(c.mount)) << c.path;
        }
    }
    // Without a root volume a path outside every mount point has none.
    EXPECT_FALSE(tl::VolumeOf({Mounted("/media/u/TRKVL")}, QStringLiteral("/etc")).has_value());
}

TEST(Volumes, UDisksObjectsGiveLabelsAndKinds)
{
    // Removable is true for every drive made here, also for the USB hard disk that must come out
    // as not removable, so that property alone cannot decide the result.
    auto drive = [](bool mediaRemovable, const char* bus, bool optical) {
        tl::UDisksInterfaces ifaces;
        ifaces[QStringLiteral("org.freedesktop.UDisks2.Drive")] = QVariantMap{
            {QStringLiteral("MediaRemovable"), mediaRemovable},
            {QStringLiteral("Removable"), true},
            {QStringLiteral("ConnectionBus"), QString::fromUtf8(bus)},
            {QStringLiteral("Optical"), optical},
        };
        return ifaces;
    };
    // Without the Filesystem interface the object looks like a whole disk that holds only a
    // partition table, and the parser must leave it out.
    auto block = [](const char* device, const char* label, const char* drivePath, bool readOnly,
                    bool withFileSystem = true) {
        tl::UDisksInterfaces ifaces;
        // Device is a byte array with a closing NUL, the form in which UDisks2 sends device paths.
        // The lookups below compare without the NUL, so the parser has to drop it.
        ifaces[QStringLiteral("org.freedesktop.UDisks2.Block")] = QVariantMap{
            {QStringLiteral("Device"), QByteArray(device) + '\0'},
            {QStringLiteral("IdLabel"), QString::fromUtf8(label)},
            {QStringLiteral("IdType"), QStringLiteral("vfat")},
            {QStringLiteral("ReadOnly"), readOnly},
            {QStringLiteral("Drive"), QVariant::fromValue(QDBusObjectPath(QString::fromUtf8(drivePath)))},
        };
        if (withFileSystem)
            ifaces[QStringLiteral("org.freedesktop.UDisks2.Filesystem")] = QVariantMap{};
        return ifaces;
    };
    const QString d = QStringLiteral("/org/freedesktop/UDisks2/drives/");
    const QString b = QStringLiteral("/org/freedesktop/UDisks2/block_devices/");
    // Blocks name their drive by object path, so the parser has to join the two kinds of object.
    // loop0 names "/", which is no drive in this map, and ends as not removable.
    tl::UDisksObjects objects;
    objects[QDBusObjectPath(d + "Reader")] = drive(true, "usb", false);
    objects[QDBusObjectPath(d + "UsbDisk")] = drive(false, "usb", false);  // a USB hard disk
    // Differs from UsbDisk only in the bus, yet the block on it must come out as removable: the
    // sdio bus alone is enough.
    objects[QDBusObjectPath(d + "Slot")] = drive(false, "sdio", false);
    objects[QDBusObjectPath(d + "Dvd")] = drive(true, "usb", true);
    objects[QDBusObjectPath(b + "sdb1")] = block("/dev/sdb1", "TRKVL", "/org/freedesktop/UDisks2/drives/Reader", true);
    objects[QDBusObjectPath(b + "sdc1")] = block("/dev/sdc1", "Backup", "/org/freedesktop/UDisks2/drives/UsbDisk", false);
    objects[QDBusObjectPath(b + "mmcblk0p1")] = block("/dev/mmcblk0p1", "", "/org/freedesktop/UDisks2/drives/Slot", false);
    objects[QDBusObjectPath(b + "sr0")] = block("/dev/sr0", "DISC", "/org/freedesktop/UDisks2/drives/Dvd", true);
    objects[QDBusObjectPath(b + "loop0")] = block("/dev/loop0", "img", "/", false);
    objects[QDBusObjectPath(b + "sdb")] = block("/dev/sdb", "", "/org/freedesktop/UDisks2/drives/Reader", false, false);

    std::vector<UDisksBlock> blocks = tl::ParseUDisksObjects(objects);
    ASSERT_EQ(blocks.size(), 5u);  // the partition table of sdb holds no file system
    // Returns a copy. An unknown device records a failure and yields an empty block, so the test
    // goes on with its other checks.
    auto find = [&](const char* dev) {
        for (const UDisksBlock& x : blocks)
            if (x.device == QString::fromUtf8(dev))
                return x;
        ADD_FAILURE() << dev;
        return UDisksBlock{};
    };
    const UDisksBlock card = find("/dev/sdb1");
    EXPECT_EQ(card.label, QStringLiteral("TRKVL"));
    EXPECT_EQ(card.fileSystem, QStringLiteral("vfat"));
    EXPECT_TRUE(card.removable);
    EXPECT_TRUE(card.readOnly);
    EXPECT_FALSE(find("/dev/sdc1").removable);
    EXPECT_TRUE(find("/dev/mmcblk0p1").removable);
    EXPECT_TRUE(find("/dev/sr0").optical);
    EXPECT_FALSE(find("/dev/loop0").removable);

    // Laid over what QStorageInfo found: UDisks2 decides label and kind, and
    // a write-protected card stays read-only.
    VolumeInfo v = Mounted("/media/u/TRKVL");
    v.label = QStringLiteral("old");
    // The volume starts as Fixed with the label "old", so both expected values have to come from
    // the block.
    tl::ApplyUDisks(v, card);
    EXPECT_EQ(v.label, QStringLiteral("TRKVL"));
    EXPECT_EQ(v.kind, VolumeKind::Removable);
    EXPECT_TRUE(v.readOnly);
    // The block laid over this one belongs to a local disk, but a network mount keeps its kind.
    VolumeInfo net = Mounted("/net", VolumeKind::Network);
    tl::ApplyUDisks(net, find("/dev/sdc1"));
    EXPECT_EQ(net.kind, VolumeKind::Network);
}

TEST(Volumes, TheMachineHasARootVolume)
{
    const std::vector<VolumeInfo> volumes = tl::SystemVolumeProvider().Volumes();
    ASSERT_FALSE(volumes.empty());
    EXPECT_TRUE(std::is_sorted(volumes.begin(), volumes.end(),
                               [](const VolumeInfo& a, const VolumeInfo& b) { return a.mountPoint < b.mountPoint; }));
    // The temporary folder exists wherever the test runs, so the volume found for it must be ready
    // and have a size.
    const auto home = tl::VolumeOf(volumes, QDir::tempPath());
    ASSERT_TRUE(home.has_value());
    EXPECT_TRUE(home->ready);
    EXPECT_GT(home->bytesTotal, 0);
    EXPECT_LE(home->bytesFree, home->bytesTotal);
    EXPECT_FALSE(home->fileSystem.isEmpty());
}

// Labels as the recorder's cards carry them, read from real file systems.
TEST(Volumes, LabelsOfImages)
{
    tl::test::TempDir dir;
    struct Case {
        const char* tool;
        QStringList args;  // the image's path follows
        const char* label;
    } cases[] = {
        {"mkfs.fat", {"-F", "32", "-n", "TRKVL"}, "TRKVL"},
        {"mkfs.fat", {"-F", "32"}, ""},
        {"mkfs.ext4", {"-q", "-L", "Rec Disk"}, "Rec Disk"},
    };
    // Numbers the image files so that each case gets a fresh one, and tells at the end whether any
    // tool was found.
    int made = 0;
    for (const Case& c : cases) {
        // With a list of folders given, findExecutable searches those instead of PATH, which for
        // an ordinary user often lacks the sbin folders.
        const QString tool = QStandardPaths::findExecutable(QString::fromUtf8(c.tool), {"/usr/sbin", "/sbin", "/usr/bin"});
        if (tool.isEmpty())
            continue;
        // 40 << 20 is 40 MiB, or 81920 sectors of 512 bytes. At one sector per cluster that leaves
        // room for the 65525 clusters that FAT32 needs at the least.
        const QString image = dir.write(QStringLiteral("fs%1.img").arg(made++), QByteArray(40 << 20, '\0'));
        const auto mkfs = tl::test::RunProgram(QStringList{tool} << c.args << image, {.timeoutMs = 30000});
        ASSERT_TRUE(mkfs.ok()) << mkfs.describe();
        // mkfs.fat without -n writes the placeholder NO NAME into the boot sector; the empty label
        // expected for that case means the placeholder must not be reported.
        EXPECT_EQ(tl::ReadVolumeLabel(image), QString::fromUtf8(c.label)) << c.tool << " " << c.label;
    }
    if (made == 0)
        GTEST_SKIP() << "neither mkfs.fat nor mkfs.ext4 is installed";
    EXPECT_EQ(tl::ReadVolumeLabel(dir.file("missing.img")), QString());
    // An image of zeros holds no file system, and like a missing file it gives an empty label, not
    // an error.
    EXPECT_EQ(tl::ReadVolumeLabel(dir.write("zeros.img", QByteArray(1 << 20, '\0'))), QString());
}
