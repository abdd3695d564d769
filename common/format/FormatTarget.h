// What the format helper may format, and for whom. The helper runs as root
// (through pkexec) for a user: it formats only a removable card of that
// user's, or an image file when the user runs it on their own file. Every
// fact is read from the opened descriptor (its device number and sysfs),
// never again from the path, which could be swapped meanwhile.
#pragma once

#include <QString>

#include <optional>

#include <sys/types.h>

namespace tl::format {

// Who the format is for: the user pkexec names in PKEXEC_UID, or the user
// who runs the helper.
struct FormatCaller {
    uid_t uid = 0;
    bool viaPkexec = false;  // started by pkexec (PKEXEC_UID set)
};
FormatCaller CallerFromEnvironment();

// UDisks2's view of the drive behind a block device.
struct DriveFacts {
    bool removable = false;       // Drive.Removable: a hint that also covers USB hard disks
    bool mediaRemovable = false;  // Drive.MediaRemovable: the medium comes out (a card, a stick)
    QString connectionBus;        // Drive.ConnectionBus: "usb", "sdio", "ieee1394" or empty
};

// What sysfs tells of the whole disk that holds a block device (the disk
// itself, or the disk a partition belongs to).
struct SysfsDisk {
    bool found = false;
    QString name;                       // "mmcblk0", "sdb", "loop3"
    bool removableFlag = false;         // the disk's "removable" attribute is 1
    QString mmcType;                    // device/type of a card-bus disk: "SD", "MMC", "SDIO"
    bool loop = false;                  // a loop device
    QString backingFile;                // a loop device's file; empty when none
    std::optional<uid_t> backingOwner;  // that file's owner, when it can be read
};

// sysfsRoot is "/sys" but for tests, which give a tree of their own.
SysfsDisk ReadSysfsDisk(dev_t rdev, const QString& sysfsRoot = QStringLiteral("/sys"));

// Empty when the disk may be formatted as a removable card for caller;
// otherwise why not. A loop device only when its file belongs to caller;
// built-in eMMC never; otherwise UDisks2 decides where it answers (a medium
// that comes out), and without it the kernel's removable flag or an SD card
// in a card slot.
QString RemovableRefusal(const SysfsDisk& disk, const std::optional<DriveFacts>& udisks, uid_t caller);

}  // namespace tl::format
