/*
 * Finds out about a card and unmounts, mounts or releases it through UDisks2, with the kernel's
 * mount table as the check. resolveBlock turns a device node into a UDisks2 object path, on which
 * callOn and property then act. Eject sets the order: unmount everything, look again, and only
 * then release the drive. VolumeAt joins QStorageInfo's view of a mount with the drive facts to
 * decide whether it counts as removable. Device state is not cached; it is asked for anew on each
 * call.
 */
#include "CardBackend.h"

#include "FatDevice.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace tl::format {

namespace {

const QString kService = QStringLiteral("org.freedesktop.UDisks2");
const QString kBlock = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString kFilesystem = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString kDrive = QStringLiteral("org.freedesktop.UDisks2.Drive");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// Long operations (a slow card's unmount flushes its caches) get time.
constexpr int kCallTimeoutMs = 120000;

// UDisks2 methods end with an options map. Passing a typed empty QVariantMap gives the argument
// the D-Bus type they expect.
QVariantMap noOptions()
{
    return {};
}

// The UDisks2 object of a block device node, or empty with a reason.
QString resolveBlock(const QString& device, QString* error)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        if (error)
            *error = QStringLiteral("the system bus is not reachable");
        return {};
    }
    QDBusInterface manager(kService, QStringLiteral("/org/freedesktop/UDisks2/Manager"),
                           QStringLiteral("org.freedesktop.UDisks2.Manager"), bus);
    QVariantMap devspec;
    // Resolving links turns a name such as /dev/block/8:17, which mountedNodesOf produces, into
    // the real node such as /dev/sdb1.
    devspec.insert(QStringLiteral("path"), QFileInfo(device).canonicalFilePath());
    const QDBusReply<QList<QDBusObjectPath>> reply =
        manager.call(QStringLiteral("ResolveDevice"), devspec, noOptions());
    // A valid but empty answer carries no error text of its own, so that case gets its own
    // wording.
    if (!reply.isValid() || reply.value().isEmpty()) {
        if (error)
            *error = reply.isValid() ? QStringLiteral("%1 is not known to UDisks2").arg(device)
                                     : reply.error().message();
        return {};
    }
    return reply.value().first().path();
}

// Calls a method that takes nothing but options. result receives the first returned value and is
// left untouched on failure or when the method returns nothing, as Unmount does.
bool callOn(const QString& object, const QString& iface, const QString& method, QString* error,
            QVariant* result = nullptr)
{
    QDBusInterface target(kService, object, iface, QDBusConnection::systemBus());
    target.setTimeout(kCallTimeoutMs);
    const QDBusMessage reply = target.call(method, noOptions());
    if (reply.type() == QDBusMessage::ErrorMessage) {
        if (error)
            *error = reply.errorMessage();
        return false;
    }
    if (result && !reply.arguments().isEmpty())
        *result = reply.arguments().first();
    return true;
}

// A failed read gives an invalid QVariant, which converts to false or to an empty path. Callers
// therefore treat an unreadable property as one that is not set.
QVariant property(const QString& object, const QString& iface, const QString& name)
{
    QDBusInterface props(kService, object, kProperties, QDBusConnection::systemBus());
    const QDBusReply<QDBusVariant> reply = props.call(QStringLiteral("Get"), iface, name);
    return reply.isValid() ? reply.value().variant() : QVariant();
}

// The device and every partition of it that is mounted, as device nodes.
QStringList mountedNodesOf(const QString& device)
{
    struct stat st {};
    // st_rdev below is the number of the device a node stands for; st_dev would be that of the
    // file system holding the node. An image file is no block device and gives an empty list.
    if (stat(QFile::encodeName(device).constData(), &st) != 0 || !S_ISBLK(st.st_mode))
        return {};
    QFile f(QStringLiteral("/proc/self/mountinfo"));
    // Read once, so all partitions are checked against the same state of the table.
    const QString table = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    QStringList nodes;
    for (const dev_t d : DeviceAndPartitions(st.st_rdev)) {
        // Only numbers are at hand here, and /dev/block names nodes by number: major 8, minor 17
        // becomes /dev/block/8:17.
        if (!MountPointsIn(table, {d}).isEmpty())
            nodes << QStringLiteral("/dev/block/%1:%2").arg(major(d)).arg(minor(d));
    }
    return nodes;
}

}  // namespace

// Tells three cases apart: nullopt when no block has this number, default facts when the block has
// no drive, and filled facts otherwise.
std::optional<DriveFacts> FindDriveFacts(const UDisksObjectMap& objects, quint64 rdev)
{
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        const auto block = it.value().constFind(kBlock);
        if (block == it.value().cend() || block.value().value(QStringLiteral("DeviceNumber")).toULongLong() != rdev)
            continue;
        DriveFacts facts;
        const QString drivePath =
            qvariant_cast<QDBusObjectPath>(block.value().value(QStringLiteral("Drive"))).path();
        // A block without a drive names "/".
        const auto drive = drivePath.size() > 1 ? objects.constFind(QDBusObjectPath(drivePath)) : objects.cend();
        if (drive != objects.cend() && drive.value().contains(kDrive)) {
            const QVariantMap d = drive.value().value(kDrive);
            facts.removable = d.value(QStringLiteral("Removable")).toBool();
            facts.mediaRemovable = d.value(QStringLiteral("MediaRemovable")).toBool();
            facts.connectionBus = d.value(QStringLiteral("ConnectionBus")).toString();
        }
        return facts;
    }
    return std::nullopt;
}

std::optional<DriveFacts> SystemCardBackend::DriveOf(dev_t rdev)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return std::nullopt;
    static const bool registered = [] {
        // The object map contains this inner map, so both types must be registered before the
        // reply can be decoded.
        qDBusRegisterMetaType<QMap<QString, QVariantMap>>();
        qDBusRegisterMetaType<UDisksObjectMap>();
        return true;
    }();
    (void)registered;
    const QDBusMessage call = QDBusMessage::createMethodCall(kService, QStringLiteral("/org/freedesktop/UDisks2"),
                                                             QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                                             QStringLiteral("GetManagedObjects"));
    // Waits up to 5 seconds. A failed call returns nullopt, which the caller cannot tell from a
    // device UDisks2 does not list.
    const QDBusReply<UDisksObjectMap> reply = bus.call(call, QDBus::Block, 5000);
    if (!reply.isValid())
        return std::nullopt;
    // Widened to 64 bits, the type in which FindDriveFacts compares DeviceNumber.
    return FindDriveFacts(reply.value(), quint64(rdev));
}

std::optional<CardVolume> SystemCardBackend::VolumeAt(const QString& root)
{
    const QString clean = QDir::cleanPath(root);
    QStorageInfo info(clean);
    // rootPath is the mount that holds the folder, so for /media/card/DCIM it is /media/card and
    // the comparison fails. Only a mount point itself is accepted.
    if (!info.isValid() || !info.isReady() || QDir::cleanPath(info.rootPath()) != clean)
        return std::nullopt;
    CardVolume v;
    v.device = QString::fromLocal8Bit(info.device());
    v.mountPoint = info.rootPath();
    v.label = info.name();
    v.totalBytes = info.bytesTotal();
    const TargetInfo t = InspectTarget(v.device);
    v.deviceBytes = t.size;
    // A volume is removable only when its source is a block device and RemovableRefusal returns no
    // reason against it. The && also spares the D-Bus call in DriveOf for other sources.
    v.removable = t.kind == TargetKind::BlockDevice &&
                  RemovableRefusal(ReadSysfsDisk(t.rdev), DriveOf(t.rdev), getuid()).isEmpty();
    return v;
}

QStringList SystemCardBackend::MountPointsOf(const QString& device)
{
    struct stat st {};
    if (stat(QFile::encodeName(device).constData(), &st) != 0 || !S_ISBLK(st.st_mode))
        return {};
    return MountPointsOfDevice(st.st_rdev);
}

bool SystemCardBackend::Unmount(const QString& device, QString* error)
{
    // The list is made before the first unmount. The loop stops at the first failure, so
    // partitions handled before it stay unmounted.
    for (const QString& node : mountedNodesOf(device)) {
        const QString object = resolveBlock(node, error);
        if (object.isEmpty() || !callOn(object, kFilesystem, QStringLiteral("Unmount"), error))
            return false;
    }
    // The answer comes from a fresh look at the mounts, not from the calls having succeeded. If
    // nothing was mounted, the loop does not run and this alone decides.
    return MountPointsOf(device).isEmpty();
}

// Returns the mount point UDisks2 chose, or an empty string on failure, with the reason in error.
QString SystemCardBackend::Mount(const QString& device, QString* error)
{
    const QString object = resolveBlock(device, error);
    QVariant where;
    if (object.isEmpty() || !callOn(object, kFilesystem, QStringLiteral("Mount"), error, &where))
        return {};
    return where.toString();
}

// Fixes the order for the backends: the drive is released only after its file systems are
// unmounted, so pending writes are flushed first.
bool ICardBackend::Eject(const QString& device, QString* error)
{
    if (!Unmount(device, error))
        return false;
    if (!MountPointsOf(device).isEmpty()) {
        // Fills in a reason only where none was given, so a more exact text is kept.
        if (error && error->isEmpty())
            *error = QStringLiteral("%1 is still mounted").arg(device);
        return false;
    }
    return ReleaseDrive(device, error);
}

bool SystemCardBackend::ReleaseDrive(const QString& device, QString* error)
{
    const QString object = resolveBlock(device, error);
    if (object.isEmpty())
        return false;
    // A block whose drive cannot be read gives an empty path here and is handled below like one
    // without a drive.
    const QString drive = property(object, kBlock, QStringLiteral("Drive")).value<QDBusObjectPath>().path();
    // A block without a drive (a loop device) is free once unmounted.
    if (drive.isEmpty() || drive == QLatin1String("/"))
        return true;
    // Ejecting the medium or powering the reader off is a courtesy: once
    // nothing is mounted the card may be pulled either way.
    QString ignored;
    // Eject comes before PowerOff because a drive that is powered off leaves the bus and can no
    // longer be asked. Errors of both go to ignored, so the caller's error text stays unchanged.
    if (property(drive, kDrive, QStringLiteral("Ejectable")).toBool())
        callOn(drive, kDrive, QStringLiteral("Eject"), &ignored);
    if (property(drive, kDrive, QStringLiteral("CanPowerOff")).toBool())
        callOn(drive, kDrive, QStringLiteral("PowerOff"), &ignored);
    return true;
}

}  // namespace tl::format
