/*
 * Judges whether a folder can take output by collecting facts about its volume and turning them
 * into one result code. CheckTargetFolder asks the probe for the facts once and tests them in a
 * fixed order, so the first reason found is the one reported. SystemVolumeProbe takes the mount's
 * facts from QStorageInfo. The UDF revision is read from the device through libblkid, and is asked
 * for only when an optical volume is ready and mounted as udf.
 */
#include "TargetFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <blkid/blkid.h>

namespace tl {

std::optional<int> ReadUdfMajorVersion(const QString& deviceOrImage)
{
    const QByteArray path = QFile::encodeName(deviceOrImage);
    blkid_probe pr = blkid_new_probe_from_filename(path.constData());
    if (pr == nullptr)
        return std::nullopt;
    std::optional<int> major;
    blkid_probe_enable_superblocks(pr, 1);
    // The version has to be requested explicitly, as libblkid does not collect it by default.
    blkid_probe_set_superblocks_flags(pr, BLKID_SUBLKS_TYPE | BLKID_SUBLKS_VERSION);
    char udf[] = "udf";
    char* only[] = {udf, nullptr};
    blkid_probe_filter_superblocks_type(pr, BLKID_FLTR_ONLYIN, only);
    // Zero means one clear match; no match, an ambiguous one or an error leaves the result empty.
    if (blkid_do_safeprobe(pr) == 0) {
        // Both strings belong to the probe, so the number is taken from them before the probe is
        // freed.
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
    // For /mnt/disc/a/b where only /mnt/disc exists, two steps up reach it. The root is its own
    // parent, which ends the search.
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
    // Set last: on the early returns above the kind stays None, which CheckTargetFolder reports as
    // no volume.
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
        // The mounted type is compared first, which spares opening the device for other file
        // systems.
        if (facts.fileSystem.compare(QStringLiteral("udf"), Qt::CaseInsensitive) != 0)
            return kTargetFolderOpticalNotUdf2;
        const std::optional<int> major = probe.UdfMajorVersion(facts.device);
        // A revision that cannot be read is refused like an old one: 1.50 gives 1 and fails, 2.50
        // gives 2 and passes.
        if (!major || *major < 2)
            return kTargetFolderOpticalNotUdf2;
        break;
    }
    // Readiness is not tested for fixed volumes; only the read-only check below applies to them.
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
