// A card backend over plain folders: a "card" is a folder that stands for a
// mount point; formatting may move it to a new mount point, as a new label
// does on a desktop.
#pragma once

#include "common/format/CardBackend.h"

#include <QDir>
#include <QMap>

namespace tl::format::test {

class FakeCardBackend : public ICardBackend {
public:
    std::optional<CardVolume> VolumeAt(const QString& root) override
    {
        ++volumeAtCalls;
        const QString clean = QDir::cleanPath(root);
        for (const CardVolume& v : volumes)
            if (!v.mountPoint.isEmpty() && QDir::cleanPath(v.mountPoint) == clean)
                return v;
        return std::nullopt;
    }
    QStringList MountPointsOf(const QString& device) override
    {
        if (alwaysMounted)
            return {QStringLiteral("/media/stuck")};
        for (const CardVolume& v : volumes)
            if (v.device == device && !v.mountPoint.isEmpty())
                return {v.mountPoint};
        return {};
    }
    bool Unmount(const QString& device, QString* error) override
    {
        unmounted << device;
        calls << QStringLiteral("unmount ") + device;
        for (CardVolume& v : volumes)
            if (v.device == device)
                v.mountPoint.clear();
        if (error && alwaysMounted)
            *error = QStringLiteral("busy");
        return !alwaysMounted;
    }
    QString Mount(const QString& device, QString* error) override
    {
        mounted << device;
        if (!mountWorks) {
            if (error)
                *error = QStringLiteral("cannot mount");
            return {};
        }
        for (CardVolume& v : volumes)
            if (v.device == device) {
                v.mountPoint = remountAt.value(device, v.mountPoint);
                QDir().mkpath(v.mountPoint);
                return v.mountPoint;
            }
        return {};
    }
    std::optional<DriveFacts> DriveOf(dev_t) override { return drive; }
    bool ReleaseDrive(const QString& device, QString* error) override
    {
        ejected << device;
        // Cutting the drive off while a file system is mounted loses data.
        calls << (MountPointsOf(device).isEmpty() ? QStringLiteral("eject ") : QStringLiteral("eject-mounted "))
                     + device;
        if (error && !ejectWorks)
            *error = QStringLiteral("refused");
        return ejectWorks;
    }

    QList<CardVolume> volumes;
    std::optional<DriveFacts> drive;  // UDisks2's answer; none by default
    QMap<QString, QString> remountAt;  // device -> mount point after a remount
    QStringList unmounted, mounted, ejected;
    QStringList calls;  // unmounts and ejects in their order
    bool alwaysMounted = false;
    bool mountWorks = true;
    bool ejectWorks = true;
    int volumeAtCalls = 0;
};

}  // namespace tl::format::test
