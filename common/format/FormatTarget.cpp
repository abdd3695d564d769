/*
 * Decides whether a block device may be formatted for the user who asked. The user id comes from
 * the process or from pkexec's variable, and the disk's facts come from sysfs, looked up by device
 * number. RemovableRefusal then weighs both with UDisks2's answer and reads nothing from the
 * system itself.
 */
#include "FormatTarget.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace tl::format {

namespace {

// A missing or unreadable attribute gives the same empty string as an empty one. The trim drops
// the newline that sysfs puts after a value, so that callers can compare with "1" or "SD".
QString readAttribute(const QString& path)
{
    QFile f(path);
    // sysfs attributes are regular files; anything else is not read.
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(f.read(4096)).trimmed();
}

}  // namespace

FormatCaller CallerFromEnvironment()
{
    FormatCaller caller;
    caller.uid = getuid();
    if (qEnvironmentVariableIsSet("PKEXEC_UID")) {
        caller.viaPkexec = true;
        bool ok = false;
        const qulonglong uid = qEnvironmentVariable("PKEXEC_UID").toULongLong(&ok);
        // A value that is no user id names nobody: nothing is theirs.
        caller.uid = ok && uid < qulonglong(uid_t(-1)) ? uid_t(uid) : uid_t(-1);
    }
    return caller;
}

SysfsDisk ReadSysfsDisk(dev_t rdev, const QString& sysfsRoot)
{
    SysfsDisk d;
    // The entry is a link named by device number, such as 8:17 for sdb1, and its canonical path
    // ends in the device's own folder, .../sdb/sdb1.
    const QString own =
        QFileInfo(QStringLiteral("%1/dev/block/%2:%3").arg(sysfsRoot).arg(major(rdev)).arg(minor(rdev)))
            .canonicalFilePath();
    if (own.isEmpty())
        return d;
    // Only a partition's folder holds a "partition" attribute, and it lies inside its disk's
    // folder, so .../sdb/sdb1 becomes .../sdb. The attributes read below belong to the whole disk.
    const QString disk = QFileInfo::exists(own + QStringLiteral("/partition")) ? QFileInfo(own).path() : own;
    d.found = true;
    d.name = QFileInfo(disk).fileName();
    d.removableFlag = readAttribute(disk + QStringLiteral("/removable")) == QLatin1String("1");
    if (d.name.startsWith(QLatin1String("mmcblk")))
        d.mmcType = readAttribute(disk + QStringLiteral("/device/type"));
    d.loop = d.name.startsWith(QLatin1String("loop")) || QFileInfo::exists(disk + QStringLiteral("/loop"));
    if (d.loop) {
        d.backingFile = readAttribute(disk + QStringLiteral("/loop/backing_file"));
        struct stat st {};
        // A file deleted since it was attached reads "... (deleted)" and is gone.
        if (!d.backingFile.isEmpty() && stat(QFile::encodeName(d.backingFile).constData(), &st) == 0)
            d.backingOwner = st.st_uid;
    }
    return d;
}

QString RemovableRefusal(const SysfsDisk& disk, const std::optional<DriveFacts>& udisks, uid_t caller)
{
    if (!disk.found)
        return QStringLiteral("the system does not describe it (no sysfs entry)");
    if (disk.loop) {
        if (disk.backingFile.isEmpty())
            return QStringLiteral("it is a loop device with no file behind it");
        if (!disk.backingOwner)
            return QStringLiteral("it is a loop device whose file %1 cannot be found").arg(disk.backingFile);
        if (*disk.backingOwner != caller)
            return QStringLiteral("it is a loop device whose file %1 belongs to another user").arg(disk.backingFile);
        return {};
    }
    // eMMC is soldered-in system storage, whatever else is said of it.
    if (disk.mmcType == QLatin1String("MMC"))
        return QStringLiteral("%1 is built-in eMMC storage, not a card").arg(disk.name);
    if (disk.mmcType == QLatin1String("SD"))
        return {};
    // An answer from UDisks2 is final: a USB hard disk whose medium stays in is refused here even
    // when the kernel's removable flag is 1.
    if (udisks) {
        if (udisks->mediaRemovable)
            return {};
        const QString bus = udisks->connectionBus.isEmpty() ? QStringLiteral("internal") : udisks->connectionBus;
        return QStringLiteral("UDisks2 reports %1 as a drive whose medium does not come out (%2 connection)")
            .arg(disk.name, bus);
    }
    if (disk.removableFlag)
        return {};
    return QStringLiteral("the system reports %1 as a fixed disk").arg(disk.name);
}

}  // namespace tl::format
