#include "TargetFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <blkid/blkid.h>

namespace tl {

namespace {

QString readSysfsLine(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readLine(64)).trimmed();
}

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
    if (QFileInfo::exists(own + QStringLiteral("/partition"))) {
        const QString real = QFileInfo(own).canonicalFilePath();
        if (real.isEmpty())
            return {};
        return QFileInfo(real).path();
    }
    return own;
}

}  // namespace

VolumeKind ClassifyVolume(const QString& fileSystem, const QString& device, const QString& sysfsRoot)
{
    if (isNetworkFileSystem(fileSystem))
        return VolumeKind::Network;
    if (!device.startsWith(QStringLiteral("/dev/")))
        return VolumeKind::Fixed;  // tmpfs, overlay and other volumes without a disk
    // /dev/disk/by-label/... and /dev/mapper/... are links to the device node.
    QString node = QFileInfo(device).canonicalFilePath();
    if (node.isEmpty())
        node = device;
    const QString devName = QFileInfo(node).fileName();
    const QString disk = diskFolder(devName, sysfsRoot);
    const QString diskName = disk.isEmpty() ? devName : QFileInfo(disk).fileName();
    if (diskName.startsWith(QStringLiteral("sr")))
        return VolumeKind::Optical;
    if (disk.isEmpty())
        return VolumeKind::Fixed;
    if (readSysfsLine(disk + QStringLiteral("/device/type")) == QStringLiteral("5"))
        return VolumeKind::Optical;  // SCSI peripheral type 5: CD/DVD
    if (readSysfsLine(disk + QStringLiteral("/removable")) == QStringLiteral("1"))
        return VolumeKind::Removable;
    return VolumeKind::Fixed;
}

std::optional<int> ReadUdfMajorVersion(const QString& deviceOrImage)
{
    const QByteArray path = QFile::encodeName(deviceOrImage);
    blkid_probe pr = blkid_new_probe_from_filename(path.constData());
    if (pr == nullptr)
        return std::nullopt;
    std::optional<int> major;
    blkid_probe_enable_superblocks(pr, 1);
    blkid_probe_set_superblocks_flags(pr, BLKID_SUBLKS_TYPE | BLKID_SUBLKS_VERSION);
    char udf[] = "udf";
    char* only[] = {udf, nullptr};
    blkid_probe_filter_superblocks_type(pr, BLKID_FLTR_ONLYIN, only);
    if (blkid_do_safeprobe(pr) == 0) {
        const char* type = nullptr;
        const char* version = nullptr;
        if (blkid_probe_lookup_value(pr, "TYPE", &type, nullptr) == 0 && type != nullptr
            && qstrcmp(type, "udf") == 0
            && blkid_probe_lookup_value(pr, "VERSION", &version, nullptr) == 0 && version != nullptr) {
            // "2.01": the major revision is the number before the point.
            bool ok = false;
            const int value = QByteArray(version).split('.').value(0).toInt(&ok);
            if (ok)
                major = value;
        }
    }
    blkid_free_probe(pr);
    return major;
}

VolumeFacts SystemVolumeProbe::Probe(const QString& folder) const
{
    VolumeFacts facts;
    if (folder.isEmpty())
        return facts;
    const QFileInfo info(folder);
    facts.folderExists = info.isDir();
    // A folder that is still to be made lies on the volume of its nearest
    // existing parent.
    QString existing = QDir::cleanPath(info.absoluteFilePath());
    while (!QFileInfo::exists(existing)) {
        const QString parent = QFileInfo(existing).path();
        if (parent == existing)
            return facts;
        existing = parent;
    }
    const QStorageInfo storage(existing);
    if (!storage.isValid())
        return facts;
    facts.ready = storage.isReady();
    facts.readOnly = storage.isReadOnly();
    facts.fileSystem = QString::fromUtf8(storage.fileSystemType());
    facts.device = QString::fromUtf8(storage.device());
    facts.kind = ClassifyVolume(facts.fileSystem, facts.device);
    return facts;
}

std::optional<int> SystemVolumeProbe::UdfMajorVersion(const QString& device) const
{
    if (device.isEmpty())
        return std::nullopt;
    return ReadUdfMajorVersion(device);
}

int CheckTargetFolder(const QString& folder, bool mayBeMissing, const VolumeProbe& probe)
{
    const VolumeFacts facts = probe.Probe(folder);
    if (!facts.folderExists && !mayBeMissing)
        return kTargetFolderMissing;
    switch (facts.kind) {
    case VolumeKind::None:
        return kTargetFolderNoVolume;
    case VolumeKind::Removable:
    case VolumeKind::Network:
        if (!facts.ready)
            return kTargetFolderNoMedium;
        break;
    case VolumeKind::Optical: {
        if (!facts.ready)
            return kTargetFolderNoMedium;
        if (facts.fileSystem.compare(QStringLiteral("udf"), Qt::CaseInsensitive) != 0)
            return kTargetFolderOpticalNotUdf2;
        const std::optional<int> major = probe.UdfMajorVersion(facts.device);
        if (!major || *major < 2)
            return kTargetFolderOpticalNotUdf2;
        break;
    }
    case VolumeKind::Fixed:
        break;
    }
    // Nothing can be written to a volume mounted read-only, whatever its kind.
    if (facts.readOnly)
        return kTargetFolderReadOnly;
    return kTargetFolderUsable;
}

int CheckTargetFolder(const QString& folder, bool mayBeMissing)
{
    return CheckTargetFolder(folder, mayBeMissing, SystemVolumeProbe());
}

}  // namespace tl
