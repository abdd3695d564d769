// The mounted volumes and what the programs need to know of each: where it is
// mounted, its label, its sizes, whether it is a removable card, a fixed or a
// network disk, and whether it can be read at all. The real provider asks
// UDisks2 over the system bus and falls back on QStorageInfo and sysfs when no
// UDisks2 answers; tests use FakeVolumeProvider.
#pragma once

#include <QDBusObjectPath>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <vector>

namespace tl {

// What kind of volume holds a folder.
enum class VolumeKind {
    None,       // no mounted volume holds the path
    Fixed,      // a fixed disk (also RAM and unknown volumes)
    Removable,  // a removable disk (a card reader, a USB stick)
    Network,    // a network file system
    Optical,    // a CD, DVD or BD drive
};

// One mounted volume.
struct VolumeInfo {
    QString mountPoint;   // "/media/user/TRKVL"; "/" for the root
    QString device;       // block device ("/dev/sdb1"), or the source of a volume without one
    QString label;        // the file system's label; empty when it has none
    QString fileSystem;   // "vfat", "ext4", "nfs4", ...
    VolumeKind kind = VolumeKind::Fixed;
    bool ready = false;     // the volume answers: its sizes could be read (a medium is in)
    bool readOnly = false;  // mounted read-only, or the medium is write-protected
    qint64 bytesTotal = 0;  // 0 when not ready
    qint64 bytesFree = 0;   // bytes available to this user; 0 when not ready

    bool operator==(const VolumeInfo&) const = default;
};

// Where the programs get their volumes. Volumes are listed in the order of
// their mount points, so the first card is always the same one.
class VolumeProvider {
public:
    virtual ~VolumeProvider() = default;
    virtual std::vector<VolumeInfo> Volumes() const = 0;
};

// The machine's volumes.
class SystemVolumeProvider : public VolumeProvider {
public:
    std::vector<VolumeInfo> Volumes() const override;
};

// The volumes a test sets.
class FakeVolumeProvider : public VolumeProvider {
public:
    FakeVolumeProvider() = default;
    explicit FakeVolumeProvider(std::vector<VolumeInfo> list) : volumes(std::move(list)) {}
    std::vector<VolumeInfo> Volumes() const override { return volumes; }
    std::vector<VolumeInfo> volumes;
};

// The volume that holds path (the one with the longest mount point that is
// the path or one of its parent folders), or nullopt. path must be absolute;
// it is not resolved through links, so pass a canonical path for that.
std::optional<VolumeInfo> VolumeOf(const std::vector<VolumeInfo>& volumes, const QString& path);

// Whether path lies on the volume mounted at mountPoint: the mount point
// itself or a folder below it ("/media/card2" is not on "/media/card").
// Both must be absolute; an empty path is on nothing.
bool IsPathOnMount(const QString& path, const QString& mountPoint);

// The kind of a mounted volume from its file-system type, its block device
// ("/dev/sdb1") and the sysfs tree (normally "/sys").
VolumeKind ClassifyVolume(const QString& fileSystem, const QString& device,
                          const QString& sysfsRoot = QStringLiteral("/sys"));

// The label of the file system on a block device or an image file, read by
// libblkid (for machines without UDisks2 and udev); empty when the device
// cannot be opened (only its group may read it) or its file system has none.
QString ReadVolumeLabel(const QString& deviceOrImage);

// What UDisks2 tells of one block device.
struct UDisksBlock {
    QString device;      // "/dev/sdb1"
    QString label;       // IdLabel
    QString fileSystem;  // IdType
    bool readOnly = false;
    bool removable = false;  // the drive's medium can be taken out (a card, a stick)
    bool optical = false;
};

// Facts from UDisks2 laid over a volume that QStorageInfo found on the same
// device: its label, its kind and a read-only drive. Volumes without a block
// device (network, tmpfs) stay as they are.
void ApplyUDisks(VolumeInfo& volume, const UDisksBlock& block);

// The answer of UDisks2's GetManagedObjects: object path -> interface ->
// property -> value.
using UDisksInterfaces = QMap<QString, QVariantMap>;
using UDisksObjects = QMap<QDBusObjectPath, UDisksInterfaces>;

// The block devices with a file system among UDisks2's objects.
std::vector<UDisksBlock> ParseUDisksObjects(const UDisksObjects& objects);

// The block devices UDisks2 knows, or nullopt when no UDisks2 answers on the
// system bus (within a short wait).
std::optional<std::vector<UDisksBlock>> ReadUDisksBlocks();

}  // namespace tl
