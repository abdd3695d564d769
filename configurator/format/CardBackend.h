// What card preparation needs to know about and do with a card's volume:
// find the volume mounted at a root, unmount, mount, eject. The system
// backend answers from the mount table and sysfs and acts through UDisks2;
// tests use a fake.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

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
    // Unmounts the device's file systems, then ejects or powers off its drive.
    virtual bool Eject(const QString& device, QString* error) = 0;
};

// The mount table, sysfs and UDisks2 on the system bus.
class SystemCardBackend : public ICardBackend {
public:
    std::optional<CardVolume> VolumeAt(const QString& root) override;
    QStringList MountPointsOf(const QString& device) override;
    bool Unmount(const QString& device, QString* error) override;
    QString Mount(const QString& device, QString* error) override;
    bool Eject(const QString& device, QString* error) override;
};

}  // namespace tl::format
