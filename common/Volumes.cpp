/*
 * Builds the volume list by joining two sources on the device node: QStorageInfo gives the mounts
 * and sizes, one UDisks2 call gives labels and drive facts. Each mount is first classified from
 * its file system and sysfs; ApplyUDisks then overrides that where a block matches, so the sysfs
 * answer stands when UDisks2 is silent. Device names from both sides are resolved through links
 * before the join, since each may name the same node differently. The path functions and
 * ParseUDisksObjects work only on the values handed to them.
 */
#include "Volumes.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStorageInfo>

#include <blkid/blkid.h>

#include <algorithm>

namespace tl {

namespace {

// Reads at most 64 bytes of the first line. A file that cannot be opened gives an empty string,
// which equals none of the values ClassifyVolume tests for, so a missing attribute simply falls
// through to the next test.
QString readSysfsLine(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readLine(64)).trimmed();
}

// Compares whole type names without regard to case: "NFS4" matches, but a FUSE type must be listed
// with its full "fuse." name.
bool isNetworkFileSystem(const QString& fs)
{
    static const QStringList kNetwork = {
        QStringLiteral("nfs"),        QStringLiteral("nfs4"),        QStringLiteral("cifs"),
        QStringLiteral("smb3"),       QStringLiteral("smbfs"),       QStringLiteral("ncpfs"),
        QStringLiteral("afs"),        QStringLiteral("ceph"),        QStringLiteral("9p"),
        QStringLiteral("glusterfs"),  QStringLiteral("lustre"),      QStringLiteral("davfs"),
        QStringLiteral("fuse.sshfs"), QStringLiteral("fuse.rclone"), QStringLiteral("fuse.s3fs"),
        QStringLiteral("fuse.glusterfs"), QStringLiteral("fuse.davfs2"),
    };
    return kNetwork.contains(fs.toLower());
}

// The sysfs folder of the whole disk that holds a block device (the device's
// own folder when it is a disk, its parent's when it is a partition).
QString diskFolder(const QString& devName, const QString& sysfsRoot)
{
    const QString own = sysfsRoot + QStringLiteral("/class/block/") + devName;
    if (!QFileInfo::exists(own))
        return {};
    // Only a partition's folder has this file. /sys/class/block/sdb1 is a link to a folder such as
    // .../block/sdb/sdb1, so the link must be resolved first: the parent of the real path is the
    // disk sdb, while the parent of the link would be just /sys/class/block.
    if (QFileInfo::exists(own + QStringLiteral("/partition"))) {
        const QString real = QFileInfo(own).canonicalFilePath();
        if (real.isEmpty())
            return {};
        return QFileInfo(real).path();
    }
    return own;
}

// /dev/disk/by-label/... and /dev/mapper/... are links to the device node.
QString deviceNode(const QString& device)
{
    if (!device.startsWith(QStringLiteral("/dev/")))
        return device;
    const QString node = QFileInfo(device).canonicalFilePath();
    // A node that does not resolve keeps its given name, so it can still serve as a key in the
    // join.
    return node.isEmpty() ? device : node;
}

// Read-only images of packages (snaps) are mounted by the system, not by the
// user; they are no place to look for folders or cards.
bool isHiddenFileSystem(const QString& fs)
{
    return fs == QStringLiteral("squashfs");
}

// Handles both forms in which UDisks2 sends text: strings such as IdLabel and byte arrays such as
// Device. A missing property gives an empty string.
QString textProperty(const QVariantMap& props, const char* name)
{
    const QVariant v = props.value(QString::fromLatin1(name));
    if (v.metaType().id() == QMetaType::QByteArray) {
        // "ay" values (device nodes) end with a NUL.
        QByteArray bytes = v.toByteArray();
        // With a NUL left on, "/dev/sdb1" would not equal the name QStorageInfo reports.
        while (bytes.endsWith('\0'))
            bytes.chop(1);
        return QFile::decodeName(bytes);
    }
    return v.toString();
}

bool flagProperty(const QVariantMap& props, const char* name)
{
    return props.value(QString::fromLatin1(name)).toBool();
}

// A missing property gives an empty path; ParseUDisksObjects treats that like "/", by asking for
// more than one character.
QString pathProperty(const QVariantMap& props, const char* name)
{
    return qvariant_cast<QDBusObjectPath>(props.value(QString::fromLatin1(name))).path();
}

QStringList listProperty(const QVariantMap& props, const char* name)
{
    return props.value(QString::fromLatin1(name)).toStringList();
}

const QString kBlock = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString kFilesystem = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString kDrive = QStringLiteral("org.freedesktop.UDisks2.Drive");

}  // namespace

QString ReadVolumeLabel(const QString& deviceOrImage)
{
    const QByteArray path = QFile::encodeName(deviceOrImage);
    blkid_probe pr = blkid_new_probe_from_filename(path.constData());
    if (pr == nullptr)
        return {};
    QString label;
    blkid_probe_enable_superblocks(pr, 1);
    // Asks for the label alone, the one value looked up below.
    blkid_probe_set_superblocks_flags(pr, BLKID_SUBLKS_LABEL);
    const char* value = nullptr;
    // Zero means one clear result. Nothing found, an ambiguous result and an error all give other
    // codes and leave the label empty.
    if (blkid_do_safeprobe(pr) == 0 && blkid_probe_lookup_value(pr, "LABEL", &value, nullptr) == 0
        && value != nullptr)
        label = QString::fromUtf8(value);
    // value points into memory owned by the probe, so the label has to be copied out before this
    // call.
    blkid_free_probe(pr);
    return label;
}

bool IsPathOnMount(const QString& path, const QString& mountPoint)
{
    if (path.isEmpty() || mountPoint.isEmpty() || !QDir::isAbsolutePath(path) || !QDir::isAbsolutePath(mountPoint))
        return false;
    const QString clean = QDir::cleanPath(path);
    const QString mount = QDir::cleanPath(mountPoint);
    // The root needs its own test: with the slash added it would become "//", and no cleaned path
    // starts with that.
    return clean == mount || mount == QStringLiteral("/") || clean.startsWith(mount + QLatin1Char('/'));
}

// All candidates are parents of the same path, so the longest is the innermost. For
// /media/card/DCIM, "/" has length 1 and "/media/card" length 11, so the card wins. Of two mounts
// at the same place the first in the list is kept. The result is a copy and does not depend on the
// list afterwards.
std::optional<VolumeInfo> VolumeOf(const std::vector<VolumeInfo>& volumes, const QString& path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return std::nullopt;
    const QString clean = QDir::cleanPath(path);
    const VolumeInfo* best = nullptr;
    for (const VolumeInfo& v : volumes) {
        if (v.mountPoint.isEmpty())
            continue;
        const QString mount = QDir::cleanPath(v.mountPoint);
        if (IsPathOnMount(clean, mount) && (best == nullptr || mount.size() > QDir::cleanPath(best->mountPoint).size()))
            best = &v;
    }
    if (best == nullptr)
        return std::nullopt;
    return *best;
}

// The tests run from the surest to the weakest: the file-system type settles network volumes
// before any device is looked at, then the disk's name, then its sysfs attributes. Whatever no
// test claims is Fixed.
VolumeKind ClassifyVolume(const QString& fileSystem, const QString& device, const QString& sysfsRoot)
{
    if (isNetworkFileSystem(fileSystem))
        return VolumeKind::Network;
    if (!device.startsWith(QStringLiteral("/dev/")))
        return VolumeKind::Fixed;  // tmpfs, overlay and other volumes without a disk
    // sysfs lists kernel names, so a /dev/mapper link has to become its dm-N node before the
    // lookup.
    const QString node = deviceNode(device);
    const QString devName = QFileInfo(node).fileName();
    const QString disk = diskFolder(devName, sysfsRoot);
    // Without a sysfs folder the device's own name is used, so sr0 is still recognised as optical.
    const QString diskName = disk.isEmpty() ? devName : QFileInfo(disk).fileName();
    if (diskName.startsWith(QStringLiteral("sr")))
        return VolumeKind::Optical;
    if (disk.isEmpty())
        return VolumeKind::Fixed;
    const QString type = readSysfsLine(disk + QStringLiteral("/device/type"));
    if (type == QStringLiteral("5"))
        return VolumeKind::Optical;  // SCSI peripheral type 5: CD/DVD
    if (readSysfsLine(disk + QStringLiteral("/removable")) == QStringLiteral("1"))
        return VolumeKind::Removable;
    // A card in a built-in SD slot: the kernel calls the disk fixed, but the
    // card comes out like any other (eMMC chips say "MMC" and stay fixed).
    if (diskName.startsWith(QStringLiteral("mmcblk")) && type == QStringLiteral("SD"))
        return VolumeKind::Removable;
    return VolumeKind::Fixed;
}

// An empty label from UDisks2 does not wipe one already found, and readOnly can only be switched
// on here: a read-only mount on a writable drive stays read-only.
void ApplyUDisks(VolumeInfo& volume, const UDisksBlock& block)
{
    if (!block.label.isEmpty())
        volume.label = block.label;
    // Optical is tested first because a disc can also be taken out and would otherwise count as
    // Removable. A block with neither flag sets the kind to Fixed, even if sysfs had said
    // Removable.
    if (volume.kind != VolumeKind::Network)
        volume.kind = block.optical ? VolumeKind::Optical : block.removable ? VolumeKind::Removable : VolumeKind::Fixed;
    volume.readOnly = volume.readOnly || block.readOnly;
}

std::vector<UDisksBlock> ParseUDisksObjects(const UDisksObjects& objects)
{
    std::vector<UDisksBlock> blocks;
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        const UDisksInterfaces& ifaces = it.value();
        // Both interfaces are needed: a disk that only carries a partition table has Block but no
        // Filesystem, and its partitions appear as objects of their own.
        if (!ifaces.contains(kBlock) || !ifaces.contains(kFilesystem))
            continue;
        const QVariantMap props = ifaces.value(kBlock);
        UDisksBlock b;
        b.device = textProperty(props, "Device");
        if (b.device.isEmpty())
            continue;
        b.label = textProperty(props, "IdLabel");
        b.fileSystem = textProperty(props, "IdType");
        b.readOnly = flagProperty(props, "ReadOnly");
        const QString drivePath = pathProperty(props, "Drive");
        // Blocks without a drive (loop devices, device-mapper) name "/".
        const auto drive = drivePath.size() > 1 ? objects.constFind(QDBusObjectPath(drivePath)) : objects.cend();
        if (drive != objects.cend() && drive.value().contains(kDrive)) {
            const QVariantMap d = drive.value().value(kDrive);
            // A card slot (sdio) counts as removable even when the kernel
            // does not mark its medium so.
            b.removable = flagProperty(d, "MediaRemovable")
                          || textProperty(d, "ConnectionBus") == QStringLiteral("sdio");
            b.optical = flagProperty(d, "Optical");
            // One entry beginning with "optical", such as "optical_cd", is enough; later entries
            // cannot clear the flag.
            for (const QString& c : listProperty(d, "MediaCompatibility"))
                b.optical = b.optical || c.startsWith(QStringLiteral("optical"));
        }
        blocks.push_back(b);
    }
    return blocks;
}

std::optional<std::vector<UDisksBlock>> ReadUDisksBlocks()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return std::nullopt;
    // The nested map types must be known to QtDBus before the reply can be decoded. The static
    // makes this happen once per process.
    static const bool registered = [] {
        qDBusRegisterMetaType<UDisksInterfaces>();
        qDBusRegisterMetaType<UDisksObjects>();
        return true;
    }();
    (void)registered;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.UDisks2"), QStringLiteral("/org/freedesktop/UDisks2"),
        QStringLiteral("org.freedesktop.DBus.ObjectManager"), QStringLiteral("GetManagedObjects"));
    // Blocks the calling thread for up to 2 seconds; a timeout gives nullopt like any other error.
    const QDBusReply<UDisksObjects> reply = bus.call(call, QDBus::Block, 2000);
    if (!reply.isValid())
        return std::nullopt;
    return ParseUDisksObjects(reply.value());
}

std::vector<VolumeInfo> SystemVolumeProvider::Volumes() const
{
    // Stays empty both when UDisks2 does not answer and when it lists no file system. The label
    // fallback below depends on that.
    QHash<QString, UDisksBlock> byNode;
    if (const auto blocks = ReadUDisksBlocks()) {
        for (const UDisksBlock& b : *blocks)
            byNode.insert(deviceNode(b.device), b);
    }
    std::vector<VolumeInfo> volumes;
    for (const QStorageInfo& s : QStorageInfo::mountedVolumes()) {
        if (!s.isValid())
            continue;
        VolumeInfo v;
        v.fileSystem = QString::fromUtf8(s.fileSystemType());
        if (isHiddenFileSystem(v.fileSystem))
            continue;
        v.mountPoint = s.rootPath();
        v.device = QString::fromUtf8(s.device());
        // Qt reads the label from /dev/disk/by-label, which only udev makes.
        v.label = s.name();
        // Opens the device itself, so it is tried only when Qt found no label and UDisks2 gave no
        // blocks at all.
        if (v.label.isEmpty() && byNode.isEmpty() && v.device.startsWith(QStringLiteral("/dev/")))
            v.label = ReadVolumeLabel(v.device);
        v.ready = s.isReady();
        v.readOnly = s.isReadOnly();
        // The sizes of a volume that is not ready keep their default of 0.
        if (v.ready) {
            v.bytesTotal = s.bytesTotal();
            v.bytesFree = s.bytesAvailable();
        }
        // Has to come before ApplyUDisks, which reads the kind to leave network volumes alone.
        v.kind = ClassifyVolume(v.fileSystem, v.device);
        const auto block = byNode.constFind(deviceNode(v.device));
        if (block != byNode.cend())
            ApplyUDisks(v, block.value());
        volumes.push_back(std::move(v));
    }
    // Compares plain text, so "/media/a10" comes before "/media/a2". Being stable, the sort keeps
    // mounts stacked on one place in the order the system listed them.
    std::stable_sort(volumes.begin(), volumes.end(),
                     [](const VolumeInfo& a, const VolumeInfo& b) { return a.mountPoint < b.mountPoint; });
    return volumes;
}

}  // namespace tl
