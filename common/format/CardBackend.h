// What card preparation needs to know about and do with a card's volume:
// find the volume mounted at a root, unmount, mount, eject. The system
// backend answers from the mount table and sysfs and acts through UDisks2;
// tests use a fake.
#pragma once

#include "FormatTarget.h"

#include <QDBusObjectPath>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

#include <sys/types.h>

namespace tl::format {

struct CardVolume {
    QString device;      // block device (or image file) holding the file system
    QString mountPoint;  // where it is mounted, empty when it is not
    QString label;
    qint64 totalBytes = -1;   // the file system's size, -1 when unknown
    qint64 deviceBytes = -1;  // the device's (or image's) size, -1 when unknown
    bool removable = false;
};

class ICardBackend {
public:
    virtual ~ICardBackend() = default;
    // The volume mounted exactly at `root`; nullopt for a folder below a
    // mount point or a path where nothing is mounted.
    virtual std::optional<CardVolume> VolumeAt(const QString& root) = 0;
    // Where the device (or any partition of it) is mounted now.
    virtual QStringList MountPointsOf(const QString& device) = 0;
    virtual bool Unmount(const QString& device, QString* error) = 0;
    // Mounts the device and returns its mount point (empty on failure).
    virtual QString Mount(const QString& device, QString* error) = 0;
    // Ejects the medium or powers the drive off; its file systems must be
    // unmounted already. True when the card may now be pulled out (a drive
    // that can do neither, or a device without one, once unmounted).
    virtual bool ReleaseDrive(const QString& device, QString* error) = 0;
    // Unmounts the device's file systems, and only when none is mounted any
    // more ejects or powers off its drive: nothing is cut off while the
    // system may still write to the card.
    bool Eject(const QString& device, QString* error);
    // UDisks2's view of the drive of the block device with number rdev;
    // nullopt when UDisks2 does not answer or does not know the device.
    virtual std::optional<DriveFacts> DriveOf(dev_t rdev) = 0;
};

// UDisks2's objects as GetManagedObjects gives them: object path ->
// interface -> property -> value.
using UDisksObjectMap = QMap<QDBusObjectPath, QMap<QString, QVariantMap>>;

// The drive of the block whose Block.DeviceNumber is rdev: nullopt when no
// block has it, a drive of no properties when the block has none (loop and
// device-mapper devices).
std::optional<DriveFacts> FindDriveFacts(const UDisksObjectMap& objects, quint64 rdev);

// The mount table, sysfs and UDisks2 on the system bus.
class SystemCardBackend : public ICardBackend {
public:
    std::optional<CardVolume> VolumeAt(const QString& root) override;
    QStringList MountPointsOf(const QString& device) override;
    bool Unmount(const QString& device, QString* error) override;
    QString Mount(const QString& device, QString* error) override;
    bool ReleaseDrive(const QString& device, QString* error) override;
    std::optional<DriveFacts> DriveOf(dev_t rdev) override;
};

}  // namespace tl::format
