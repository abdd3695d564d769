/*
 * Tests whether a folder can take output, from the facts about its volume up to the final result
 * code. CheckTargetFolder gets those facts through a VolumeProbe, which lets the decision table
 * run on invented drives while other tests use the real system. Volume classification runs against
 * a small imitation of sysfs, and UDF revisions are read from image files made with mkudffs. The
 * last test joins both sides: an invented optical drive whose device is a real image. That part is
 * skipped when the tool is not installed.
 */
#include "player/core/TargetFolder.h"

#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

using tl::VolumeFacts;
using tl::VolumeKind;

// Returns preset answers whatever folder is asked about, so a case depends only on its table row
// and not on the machine.
class FakeProbe : public tl::VolumeProbe {
public:
    VolumeFacts facts;
    std::optional<int> udfMajor;
    // Remembers the device of the last UDF query; empty means no query took place. It is mutable
    // because the probe's methods are const.
    mutable QString askedDevice;

    VolumeFacts Probe(const QString&) const override { return facts; }
    std::optional<int> UdfMajorVersion(const QString& device) const override
    {
        askedDevice = device;
        return udfMajor;
    }
};

// Fake volume facts, but the UDF revision read from the device for real.
class DiscProbe : public tl::SystemVolumeProbe {
public:
    // Only Probe is overridden, so UdfMajorVersion still comes from SystemVolumeProbe and opens
    // the device named here.
    VolumeFacts facts;
    VolumeFacts Probe(const QString&) const override { return facts; }
};

// The defaults describe a writable ext4 disk partition, so a table row spells out only what
// differs from that.
VolumeFacts Facts(bool exists, VolumeKind kind, bool ready, bool readOnly = false,
                  const char* fs = "ext4", const char* device = "/dev/sda1")
{
    VolumeFacts f;
    f.folderExists = exists;
    f.kind = kind;
    f.ready = ready;
    f.readOnly = readOnly;
    f.fileSystem = QString::fromUtf8(fs);
    f.device = QString::fromUtf8(device);
    return f;
}

TEST(TargetFolder, DecisionTable)
{
    // The rows also fix which answer wins. A missing volume is reported even if the folder may be
    // missing, and an empty drive counts as no medium before its file system matters. A read-only
    // ISO 9660 disc is refused for its format, but a read-only UDF 2 disc for being read-only.
    struct Case {
        const char* what;
        VolumeFacts facts;
        // Empty means the revision could not be read, which is treated like a revision that is too
        // old. The ISO 9660 row sets 2 on purpose, to show that the value is ignored for other
        // file systems.
        std::optional<int> udfMajor;
        bool mayBeMissing;
        int result;
    } cases[] = {
        {"fixed disk", Facts(true, VolumeKind::Fixed, true), {}, false, tl::kTargetFolderUsable},
        {"missing folder", Facts(false, VolumeKind::Fixed, true), {}, false, tl::kTargetFolderMissing},
        {"missing folder that may be made", Facts(false, VolumeKind::Fixed, true), {}, true,
         tl::kTargetFolderUsable},
        {"no volume", Facts(false, VolumeKind::None, false), {}, true, tl::kTargetFolderNoVolume},
        {"card reader without card", Facts(true, VolumeKind::Removable, false, false, "vfat", "/dev/sdb1"),
         {}, false, tl::kTargetFolderNoMedium},
        {"card", Facts(true, VolumeKind::Removable, true, false, "vfat", "/dev/sdb1"), {}, false,
         tl::kTargetFolderUsable},
        {"network share gone", Facts(true, VolumeKind::Network, false, false, "nfs4", "srv:/x"), {}, false,
         tl::kTargetFolderNoMedium},
        {"network share", Facts(true, VolumeKind::Network, true, false, "cifs", "//srv/x"), {}, false,
         tl::kTargetFolderUsable},
        {"DVD with UDF 1.50", Facts(true, VolumeKind::Optical, true, false, "udf", "/dev/sr0"), 1, false,
         tl::kTargetFolderOpticalNotUdf2},
        {"DVD with UDF 2.01", Facts(true, VolumeKind::Optical, true, false, "UDF", "/dev/sr0"), 2, false,
         tl::kTargetFolderUsable},
        {"DVD that cannot be probed", Facts(true, VolumeKind::Optical, true, false, "udf", "/dev/sr0"), {},
         false, tl::kTargetFolderOpticalNotUdf2},
        {"CD with ISO 9660", Facts(true, VolumeKind::Optical, true, true, "iso9660", "/dev/sr0"), 2, false,
         tl::kTargetFolderOpticalNotUdf2},
        {"empty drive", Facts(true, VolumeKind::Optical, false, false, "", "/dev/sr0"), {}, false,
         tl::kTargetFolderNoMedium},
        {"DVD with UDF 2.50 mounted read-only", Facts(true, VolumeKind::Optical, true, true, "udf", "/dev/sr0"),
         2, false, tl::kTargetFolderReadOnly},
        {"read-only disk", Facts(true, VolumeKind::Fixed, true, true), {}, false, tl::kTargetFolderReadOnly},
        {"read-only card", Facts(true, VolumeKind::Removable, true, true, "vfat"), {}, false,
         tl::kTargetFolderReadOnly},
    };
    for (const Case& c : cases) {
        FakeProbe probe;
        probe.facts = c.facts;
        probe.udfMajor = c.udfMajor;
        EXPECT_EQ(tl::CheckTargetFolder(QStringLiteral("/x/out"), c.mayBeMissing, probe), c.result) << c.what;
        // The revision may be asked for only on a ready optical disc with UDF, in upper or lower
        // case. Querying means reading the device, so an unneeded query counts as a failure too.
        if (c.facts.kind == VolumeKind::Optical && c.facts.ready && c.facts.fileSystem.toLower() == "udf")
            EXPECT_EQ(probe.askedDevice, c.facts.device) << c.what;
        else
            EXPECT_TRUE(probe.askedDevice.isEmpty()) << c.what;
    }
}

TEST(TargetFolder, RealFolders)
{
    tl::test::TempDir dir;
    EXPECT_EQ(tl::CheckTargetFolder(dir.path(), false), tl::kTargetFolderUsable);
    // Neither later nor deeper exists, so the permission to be missing covers several levels, not
    // just the last one.
    EXPECT_EQ(tl::CheckTargetFolder(dir.file("later/deeper"), true), tl::kTargetFolderUsable);
    EXPECT_EQ(tl::CheckTargetFolder(dir.file("later/deeper"), false), tl::kTargetFolderMissing);
    dir.write("file", "x");
    EXPECT_EQ(tl::CheckTargetFolder(dir.file("file"), false), tl::kTargetFolderMissing);  // not a folder
    // An empty path belongs to no volume, and allowing a missing folder does not change that.
    EXPECT_EQ(tl::CheckTargetFolder(QString(), true), tl::kTargetFolderNoVolume);

    // For a folder that does not exist yet, the probe must still describe the volume it would be
    // created on.
    const VolumeFacts facts = tl::SystemVolumeProbe().Probe(dir.file("later"));
    EXPECT_FALSE(facts.folderExists);
    EXPECT_NE(facts.kind, VolumeKind::None);
    EXPECT_TRUE(facts.ready);
    EXPECT_FALSE(facts.fileSystem.isEmpty());
}

// A sysfs tree like the kernel's: class/block/<dev> links into devices/.
class FakeSysfs {
public:
    // Each name pairs a removable flag with a device type, and the pairs are chosen to conflict:
    // sdc says not removable but has type 5 like sr0, and mmcblk1 says the same but is an SD card.
    // Going by the flag alone would call both fixed.
    FakeSysfs()
    {
        disk("sda", "0", "0");
        partition("sda", "sda1");
        disk("sdb", "1", "0");
        partition("sdb", "sdb1");
        disk("sr0", "1", "5");
        disk("sdc", "0", "5");  // a DVD drive behind a USB bridge
        disk("mmcblk0", "0", "");
        partition("mmcblk0", "mmcblk0p1");
        disk("mmcblk1", "0", "SD");  // a card in a built-in slot
        partition("mmcblk1", "mmcblk1p1");
        disk("mmcblk2", "0", "MMC");  // a soldered eMMC chip
    }
    QString root() const { return m_dir.path(); }

private:
    void disk(const QString& name, const QString& removable, const QString& type)
    {
        const QString real = QStringLiteral("devices/pci0/%1").arg(name);
        m_dir.write(real + "/removable", removable.toLatin1() + "\n");
        // An empty type leaves the file out, as for mmcblk0, so the classifier also meets a device
        // without one.
        if (!type.isEmpty())
            m_dir.write(real + "/device/type", type.toLatin1() + "\n");
        link(real, name);
    }
    // A partition lies inside its disk's folder and gets no removable or type file of its own. For
    // sdb1 the answer therefore has to come from the parent, sdb.
    void partition(const QString& diskName, const QString& name)
    {
        const QString real = QStringLiteral("devices/pci0/%1/%2").arg(diskName, name);
        m_dir.write(real + "/partition", "1\n");
        link(real, name);
    }
    void link(const QString& real, const QString& name)
    {
        // Repeated for each link; mkpath also succeeds when the folder is already there.
        QDir().mkpath(m_dir.file("class/block"));
        ASSERT_TRUE(QFile::link(m_dir.file(real), m_dir.file("class/block/" + name)));
    }
    tl::test::TempDir m_dir;
};

TEST(TargetFolder, ClassifyVolumes)
{
    FakeSysfs sysfs;
    // Network volumes are recognised although their device is no block device. tmpfs, overlay and
    // a device absent from the tree count as fixed.
    struct Case {
        const char* fs;
        const char* device;
        VolumeKind kind;
    } cases[] = {
        {"ext4", "/dev/sda1", VolumeKind::Fixed},
        {"vfat", "/dev/sdb1", VolumeKind::Removable},
        {"exfat", "/dev/sdb", VolumeKind::Removable},
        {"udf", "/dev/sr0", VolumeKind::Optical},
        {"iso9660", "/dev/sdc", VolumeKind::Optical},
        {"vfat", "/dev/mmcblk0p1", VolumeKind::Fixed},
        {"vfat", "/dev/mmcblk1p1", VolumeKind::Removable},
        {"ext4", "/dev/mmcblk2", VolumeKind::Fixed},
        {"nfs4", "server:/export", VolumeKind::Network},
        {"cifs", "//server/share", VolumeKind::Network},
        {"fuse.sshfs", "user@host:", VolumeKind::Network},
        {"tmpfs", "tmpfs", VolumeKind::Fixed},
        {"overlay", "overlay", VolumeKind::Fixed},
        {"ext4", "/dev/unknown9", VolumeKind::Fixed},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tl::ClassifyVolume(QString::fromUtf8(c.fs), QString::fromUtf8(c.device), sysfs.root()), c.kind)
            << c.device;
    }
}

TEST(TargetFolder, UdfRevisionOfDiscImages)
{
    tl::test::TempDir dir;
    // One MiB of zeros is large enough to be searched but holds no UDF structures, so no revision
    // may be found.
    const QString notUdf = dir.write("zeros.img", QByteArray(1 << 20, '\0'));
    EXPECT_FALSE(tl::ReadUdfMajorVersion(notUdf));
    EXPECT_FALSE(tl::ReadUdfMajorVersion(dir.file("missing.img")));

    QString mkudffs = QStandardPaths::findExecutable(QStringLiteral("mkudffs"));
    // The tool often sits in a system folder that is not in an ordinary user's PATH, so those are
    // tried second.
    if (mkudffs.isEmpty())
        mkudffs = QStandardPaths::findExecutable(QStringLiteral("mkudffs"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    if (mkudffs.isEmpty())
        GTEST_SKIP() << "mkudffs (udftools) is not installed";
    // The revision is written in hexadecimal digits with the major number in the high byte: 0x0150
    // is 1.50 and gives 1, 0x0201 is 2.01 and gives 2.
    struct Case {
        const char* revision;
        int major;
    } cases[] = {{"0x0102", 1}, {"0x0150", 1}, {"0x0200", 2}, {"0x0201", 2}};
    for (const Case& c : cases) {
        // A fresh image of 4 MiB for each revision, so nothing from an earlier format is left in
        // it.
        const QString image = dir.write(QStringLiteral("udf%1.img").arg(c.revision), QByteArray(4 << 20, '\0'));
        const auto made = tl::test::RunProgram(
            {mkudffs, QStringLiteral("--media-type=hd"), QStringLiteral("--udfrev=") + c.revision, image},
            {.timeoutMs = 30000});
        ASSERT_TRUE(made.ok()) << made.describe();
        EXPECT_EQ(tl::ReadUdfMajorVersion(image), c.major) << c.revision;

        // The whole check on a disc that holds this image, its revision read for real.
        DiscProbe probe;
        // Facts takes the device as a C string, so it gets an empty one and the image path is
        // assigned afterwards.
        probe.facts = Facts(true, VolumeKind::Optical, true, false, "udf", "");
        probe.facts.device = image;
        // The folder need not exist on this machine, since the invented facts say it does.
        EXPECT_EQ(tl::CheckTargetFolder(QStringLiteral("/media/dvd"), false, probe),
                  c.major >= 2 ? tl::kTargetFolderUsable : tl::kTargetFolderOpticalNotUdf2)
            << c.revision;
    }
}

}  // namespace
