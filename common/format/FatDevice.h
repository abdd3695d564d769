// The formatter's target on this system: a block device or an image file,
// what kind it is, whether it is mounted, and raw access for FormatFat32.
#pragma once

#include "FormatFat32.h"

#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace tl::format {

enum class TargetKind { Missing, Folder, BlockDevice, ImageFile, Other };

struct TargetInfo {
    TargetKind kind = TargetKind::Missing;
    QString path;
    qint64 size = -1;   // bytes, -1 when unknown
    dev_t rdev = 0;     // block devices: the device number
    bool removable = false;  // block devices: a removable card by sysfs alone (see RemovableRefusal)
};

TargetInfo InspectTarget(const QString& path);

// Device numbers of a block device and of its partitions (from sysfs).
std::vector<dev_t> DeviceAndPartitions(dev_t rdev);

// Mount points in a /proc/self/mountinfo text whose device is one of `devices`.
QStringList MountPointsIn(const QString& mountinfo, const std::vector<dev_t>& devices);
// The same for this system's mount table.
QStringList MountPointsOfDevice(dev_t rdev);

// Raw access to a block device (opened exclusively and for direct I/O, so it
// fails while the device or one of its partitions is mounted) or an image
// file (locked with flock). Image files have 512-byte sectors unless told.
class PosixFat32Device : public IFat32Device {
public:
    ~PosixFat32Device() override;
    // flushOnFinish false: Finish only closes, for a caller that writes more
    // (the label) and flushes the whole volume once at the end.
    static std::unique_ptr<PosixFat32Device> Open(const QString& path, QString* error,
                                                  std::uint32_t imageSectorSize = 512, bool flushOnFinish = true);
    // Takes over a descriptor already opened (and checked) by the caller:
    // read-write, and for a block device exclusive. It is closed by Finish
    // or the destructor.
    static std::unique_ptr<PosixFat32Device> Adopt(int fd, QString* error, std::uint32_t imageSectorSize = 512,
                                                   bool flushOnFinish = true);

    std::optional<DiskGeometry> Geometry() override;
    std::optional<PartitionInfo> Partition() override;
    bool Write(std::uint64_t sector, const std::uint8_t* data, std::size_t sectorCount) override;
    bool SetPartitionType(std::uint8_t type) override;
    bool Finish() override;

private:
    PosixFat32Device() = default;
    int m_fd = -1;
    bool m_block = false;
    dev_t m_rdev = 0;
    std::uint32_t m_sectorSize = 512;
    std::uint32_t m_imageSectorSize = 512;
    bool m_flushOnFinish = true;
};

// Valid FAT volume label: 1 to 11 characters A-Z, 0-9, blank and _ - (no
// leading blank).
bool IsValidFatLabel(const QString& label);

// Writes `label` as the volume label of a FAT32 volume (root directory
// entry and the label field of both boot sectors) and flushes it.
bool WriteFat32Label(const QString& path, const QString& label, QString* error);
// The same through an open descriptor (read-write, not opened for direct I/O).
bool WriteFat32Label(int fd, const QString& label, QString* error);
// The volume label from the root directory's first cluster; empty when none.
std::optional<QString> ReadFat32Label(const QString& path, QString* error = nullptr);
std::optional<QString> ReadFat32Label(int fd, QString* error = nullptr);

}  // namespace tl::format
