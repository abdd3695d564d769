// The check of an output folder before anything is written there: the folder
// must exist (unless it may be made), its volume must be present and
// writable, and a folder on an optical disc must lie on UDF 2.0 or later.
#pragma once

#include "common/Volumes.h"

#include <QString>

#include <optional>

namespace tl {

// The facts about a folder and the volume that holds it (for a missing
// folder: the volume of its nearest existing parent).
struct VolumeFacts {
    bool folderExists = false;
    VolumeKind kind = VolumeKind::None;
    bool ready = false;     // the volume's information can be read (a medium is in)
    bool readOnly = false;  // the volume is mounted read-only
    QString fileSystem;     // the file-system type, e.g. "ext4", "vfat", "udf"
    QString device;         // the block device, e.g. "/dev/sr0"; may be empty
};

// Where CheckTargetFolder gets its facts; tests feed fake ones.
class VolumeProbe {
public:
    virtual ~VolumeProbe() = default;
    virtual VolumeFacts Probe(const QString& folder) const = 0;
    // The major UDF revision on the device (2 for UDF 2.01), or nullopt when
    // the device cannot be opened or holds no UDF file system.
    virtual std::optional<int> UdfMajorVersion(const QString& device) const = 0;
};

// The real volumes: QStorageInfo for the mount, sysfs for removable and
// optical drives, the file-system type for network volumes, libblkid for the
// UDF revision.
class SystemVolumeProbe : public VolumeProbe {
public:
    VolumeFacts Probe(const QString& folder) const override;
    std::optional<int> UdfMajorVersion(const QString& device) const override;
};

// The UDF revision of a device or image file through libblkid.
std::optional<int> ReadUdfMajorVersion(const QString& deviceOrImage);

// Results of CheckTargetFolder: 0 when the folder can be used.
enum TargetFolderResult {
    kTargetFolderUsable = 0,
    kTargetFolderMissing = 1,     // the folder does not exist and may not be made
    kTargetFolderNoVolume = 2,    // no volume holds the path
    kTargetFolderNoMedium = 3,    // removable or network volume that cannot be read
    kTargetFolderOpticalNotUdf2 = 4,  // optical disc without UDF 2.0 or later
    kTargetFolderReadOnly = 5,    // the volume is mounted read-only
};

// 0 when files can be written into folder, else one of the reasons above.
// mayBeMissing: a folder that does not exist yet is acceptable (it is made later).
int CheckTargetFolder(const QString& folder, bool mayBeMissing);
int CheckTargetFolder(const QString& folder, bool mayBeMissing, const VolumeProbe& probe);

}  // namespace tl
