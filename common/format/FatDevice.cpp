/*
 * Finds out what a target path is and where it is mounted, gives FormatFat32 raw access to it, and
 * reads or writes the volume label afterwards. Facts about block devices come from sysfs, looked
 * up by device number, and from ioctls on the open descriptor. A PosixFat32Device owns one
 * descriptor from Open or Adopt until Finish or the destructor closes it. Geometry has to run
 * before Write and SetPartitionType, because it stores the sector size both of them multiply by.
 * The label functions work on their own or a caller's descriptor and find the root directory from
 * the boot sector on the volume.
 */
#include "FatDevice.h"

#include "FormatTarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <linux/fs.h>
#include <linux/hdreg.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace tl::format {

namespace {

// Device 8:17 gives /sys/dev/block/8:17. That entry is a symbolic link, so code that needs the
// parent or child folders must canonicalise it first.
QString sysfsOf(dev_t rdev)
{
    return QStringLiteral("/sys/dev/block/%1:%2").arg(major(rdev)).arg(minor(rdev));
}

// A file that cannot be opened reads as an empty string, which the callers' number conversions
// then turn into 0. Trimming removes the newline that sysfs puts behind its values.
QString readSmallFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.read(4096)).trimmed();
}

// Turns "8:17" into makedev(8, 17). Anything else, including empty text from an unreadable file,
// gives 0, which callers treat as no device.
dev_t parseDevNumber(const QString& text)
{
    const auto parts = text.split(u':');
    if (parts.size() != 2)
        return 0;
    bool ok1 = false, ok2 = false;
    const unsigned ma = parts[0].toUInt(&ok1), mi = parts[1].toUInt(&ok2);
    return ok1 && ok2 ? makedev(ma, mi) : 0;
}

// Sysfs folder of the whole disk a partition belongs to (the disk itself for a disk).
QString diskSysfs(dev_t rdev)
{
    // The resolved path of a partition lies inside its disk's folder, as in .../sda/sda1, so one
    // step up is the disk. The "partition" file exists only in a partition's folder.
    const QString own = QFileInfo(sysfsOf(rdev)).canonicalFilePath();
    if (QFileInfo::exists(own + QStringLiteral("/partition")))
        return QFileInfo(own).path();
    return own;
}

// Reads exactly size bytes or fails. Short reads are continued and EINTR is retried, while end of
// file counts as failure, so on false the buffer may be partly filled.
bool preadAll(int fd, void* buf, std::size_t size, off_t at)
{
    auto* p = static_cast<std::uint8_t*>(buf);
    while (size > 0) {
        const ssize_t n = pread(fd, p, size, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= std::size_t(n);
        at += n;
    }
    return true;
}

// The writing counterpart of preadAll. A return of 0 counts as failure, which keeps the loop from
// spinning, and whatever was written before a failure stays on the target.
bool pwriteAll(int fd, const void* buf, std::size_t size, off_t at)
{
    const auto* p = static_cast<const std::uint8_t*>(buf);
    while (size > 0) {
        const ssize_t n = pwrite(fd, p, size, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= std::size_t(n);
        at += n;
    }
    return true;
}

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

}  // namespace

// Follows symbolic links, so a link to a device is reported as the device. An empty path or a
// failed stat leaves the kind at Missing.
TargetInfo InspectTarget(const QString& path)
{
    TargetInfo t;
    t.path = path;
    struct stat st {};
    if (path.isEmpty() || stat(QFile::encodeName(path).constData(), &st) != 0)
        return t;
    if (S_ISDIR(st.st_mode)) {
        t.kind = TargetKind::Folder;
    } else if (S_ISREG(st.st_mode)) {
        // An image file has no hardware to ask about, so it always counts as removable.
        t.kind = TargetKind::ImageFile;
        t.size = st.st_size;
        t.removable = true;
    } else if (S_ISBLK(st.st_mode)) {
        t.kind = TargetKind::BlockDevice;
        t.rdev = st.st_rdev;
        // Sysfs counts in units of 512 bytes whatever the device's own sector size: 62333952 units
        // are 31914983424 bytes. A zero or unreadable count becomes -1, the mark for an unknown
        // size.
        const qint64 sectors = readSmallFile(sysfsOf(st.st_rdev) + QStringLiteral("/size")).toLongLong();
        t.size = sectors > 0 ? sectors * 512 : -1;
        // RemovableRefusal answers with a reason, so an empty text means the disk passes as
        // removable.
        t.removable = RemovableRefusal(ReadSysfsDisk(st.st_rdev), std::nullopt, getuid()).isEmpty();
    } else {
        t.kind = TargetKind::Other;
    }
    return t;
}

std::vector<dev_t> DeviceAndPartitions(dev_t rdev)
{
    // The device itself goes in first, so the result is never empty even when sysfs has no entry
    // for it.
    std::vector<dev_t> out {rdev};
    const QString own = QFileInfo(sysfsOf(rdev)).canonicalFilePath();
    if (own.isEmpty())
        return out;
    const QDir dir(own);
    for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // A disk's folder also holds subfolders that are not partitions, such as queue; only those
        // with a "partition" file count.
        if (!QFileInfo::exists(dir.filePath(sub + QStringLiteral("/partition"))))
            continue;
        // A number that does not parse is 0 and is dropped here, so it cannot match an unrelated
        // mount line later.
        if (const dev_t d = parseDevNumber(readSmallFile(dir.filePath(sub + QStringLiteral("/dev")))))
            out.push_back(d);
    }
    return out;
}

QStringList MountPointsIn(const QString& mountinfo, const std::vector<dev_t>& devices)
{
    QStringList out;
    for (const QString& line : mountinfo.split(u'\n', Qt::SkipEmptyParts)) {
        const auto fields = line.split(u' ');
        // The third field is the device number and the fifth the mount point, so shorter lines
        // cannot be used.
        if (fields.size() < 5)
            continue;
        const dev_t d = parseDevNumber(fields[2]);
        if (std::find(devices.begin(), devices.end(), d) == devices.end())
            continue;
        // Mount points escape blanks and a few other bytes as \ooo.
        QString point = fields[4];
        // For example /media/My\040Card becomes /media/My Card, as octal 040 is 32, the blank.
        // Undecoded, the path would not name the real folder.
        static const QRegularExpression octal(QStringLiteral("\\\\([0-7]{3})"));
        QString decoded;
        // Marks the end of the last escape copied. Each round adds the plain text since then and
        // one decoded character, and the tail follows after the loop.
        qsizetype last = 0;
        for (auto it = octal.globalMatch(point); it.hasNext();) {
            const auto m = it.next();
            decoded += point.mid(last, m.capturedStart() - last);
            decoded += QChar(m.captured(1).toInt(nullptr, 8));
            last = m.capturedEnd();
        }
        decoded += point.mid(last);
        out << decoded;
    }
    return out;
}

// Covers the device and its partitions, so a disk counts as mounted through any of them. The list
// is also empty when the mount table cannot be opened.
QStringList MountPointsOfDevice(dev_t rdev)
{
    QFile f(QStringLiteral("/proc/self/mountinfo"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return MountPointsIn(QString::fromUtf8(f.readAll()), DeviceAndPartitions(rdev));
}

// Finish sets m_fd to -1, so the descriptor is closed here only when the run ended before Finish.
PosixFat32Device::~PosixFat32Device()
{
    if (m_fd >= 0)
        close(m_fd);
}

// Returns null with a message in *error when the target cannot be had. The error pointer may be
// null.
std::unique_ptr<PosixFat32Device> PosixFat32Device::Open(const QString& path, QString* error,
                                                         std::uint32_t imageSectorSize, bool flushOnFinish)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (stat(native.constData(), &st) != 0) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, errnoText());
        return nullptr;
    }
    // Made before the descriptor is opened, so that each early return below closes it through the
    // destructor.
    std::unique_ptr<PosixFat32Device> d(new PosixFat32Device);
    d->m_imageSectorSize = imageSectorSize;
    d->m_flushOnFinish = flushOnFinish;
    // Direct I/O needs buffers, lengths and offsets aligned to the device's sectors. Write passes
    // its arguments straight on, so callers must supply aligned memory, as AlignedBuffer does.
    if (S_ISBLK(st.st_mode)) {
        // O_EXCL on a block device fails while it or a partition of it is mounted.
        d->m_fd = open(native.constData(), O_RDWR | O_CLOEXEC | O_EXCL | O_DIRECT);
        d->m_block = true;
        d->m_rdev = st.st_rdev;
    } else if (S_ISREG(st.st_mode)) {
        d->m_fd = open(native.constData(), O_RDWR | O_CLOEXEC);
        // The lock is advisory and does not wait: a second holder of the lock makes this fail at
        // once. It goes away when the descriptor is closed.
        if (d->m_fd >= 0 && flock(d->m_fd, LOCK_EX | LOCK_NB) != 0) {
            if (error)
                *error = QStringLiteral("%1 is in use").arg(path);
            return nullptr;
        }
    } else {
        if (error)
            *error = QStringLiteral("%1 is neither a block device nor an image file").arg(path);
        return nullptr;
    }
    if (d->m_fd < 0) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, errnoText());
        return nullptr;
    }
    return d;
}

// Ownership passes at the call, even on failure: a descriptor of the wrong type is closed here, so
// the caller must not close it again.
std::unique_ptr<PosixFat32Device> PosixFat32Device::Adopt(int fd, QString* error, std::uint32_t imageSectorSize,
                                                          bool flushOnFinish)
{
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || (!S_ISBLK(st.st_mode) && !S_ISREG(st.st_mode))) {
        if (error)
            *error = QStringLiteral("the target is neither a block device nor an image file");
        if (fd >= 0)
            close(fd);
        return nullptr;
    }
    std::unique_ptr<PosixFat32Device> d(new PosixFat32Device);
    d->m_fd = fd;
    d->m_block = S_ISBLK(st.st_mode);
    // Only block devices have a number to look up in sysfs; for an image it stays 0 and is not
    // used.
    d->m_rdev = d->m_block ? st.st_rdev : 0;
    d->m_imageSectorSize = imageSectorSize;
    d->m_flushOnFinish = flushOnFinish;
    return d;
}

// Also records the sector size in m_sectorSize. Without this call Write and SetPartitionType would
// reckon with the default of 512 bytes.
std::optional<DiskGeometry> PosixFat32Device::Geometry()
{
    DiskGeometry g;
    if (!m_block) {
        g.bytesPerSector = m_imageSectorSize;
        m_sectorSize = g.bytesPerSector;
        return g;
    }
    int sectorSize = 0;
    if (ioctl(m_fd, BLKSSZGET, &sectorSize) != 0 || sectorSize <= 0)
        return std::nullopt;
    g.bytesPerSector = std::uint32_t(sectorSize);
    hd_geometry geo {};
    // Many devices report no heads and tracks. That is not an error: the defaults of DiskGeometry
    // then stand, and zero values are refused so they do not replace them.
    if (ioctl(m_fd, HDIO_GETGEO, &geo) == 0 && geo.heads != 0 && geo.sectors != 0) {
        g.heads = geo.heads;
        g.sectorsPerTrack = geo.sectors;
    }
    m_sectorSize = g.bytesPerSector;
    return g;
}

// Describes the area to format. An image file is taken as one volume from its first byte to its
// end, while a block device is asked for its size in bytes.
std::optional<PartitionInfo> PosixFat32Device::Partition()
{
    PartitionInfo p;
    if (!m_block) {
        struct stat st {};
        if (fstat(m_fd, &st) != 0)
            return std::nullopt;
        p.length = std::uint64_t(st.st_size);
        return p;
    }
    std::uint64_t bytes = 0;
    if (ioctl(m_fd, BLKGETSIZE64, &bytes) != 0)
        return std::nullopt;
    p.length = bytes;
    const QString own = sysfsOf(m_rdev);
    if (QFileInfo::exists(own + QStringLiteral("/partition"))) {
        // The start is in 512-byte units as well, so 8192 means byte 4194304. PlanFat32 turns it
        // into hidden sectors.
        p.startingOffset = readSmallFile(own + QStringLiteral("/start")).toULongLong() * 512;
        // A protective MBR entry (type 0xEE) on the disk marks a GPT disk.
        const QString disk = readSmallFile(diskSysfs(m_rdev) + QStringLiteral("/dev"));
        const dev_t diskDev = parseDevNumber(disk);
        const QString node = QStringLiteral("/dev/block/%1:%2").arg(major(diskDev)).arg(minor(diskDev));
        const int fd = open(QFile::encodeName(node).constData(), O_RDONLY | O_CLOEXEC);
        // The four entries start at byte 446 and are 16 bytes long with the type in their fifth
        // byte, so bytes 450, 466, 482 and 498 are tested. If the disk cannot be read, the gpt
        // flag keeps its default.
        std::uint8_t mbr[512] {};
        if (fd >= 0 && preadAll(fd, mbr, sizeof mbr, 0)) {
            for (int i = 0; i < 4; ++i)
                if (mbr[446 + 16 * i + 4] == 0xEE)
                    p.gpt = true;
        }
        if (fd >= 0)
            close(fd);
    }
    return p;
}

// Sectors count from the start of the opened volume in units of the size Geometry found: with
// 4096-byte sectors, sector 6 is byte 24576.
bool PosixFat32Device::Write(std::uint64_t sector, const std::uint8_t* data, std::size_t sectorCount)
{
    return pwriteAll(m_fd, data, sectorCount * m_sectorSize, off_t(sector * m_sectorSize));
}

// Changes the type byte in the disk's partition table, which lies outside the opened partition.
// False covers images and whole disks too, so FormatFat32 accepts a failure when the volume has no
// hidden sectors.
bool PosixFat32Device::SetPartitionType(std::uint8_t type)
{
    if (!m_block)
        return false;
    const QString own = sysfsOf(m_rdev);
    const int number = readSmallFile(own + QStringLiteral("/partition")).toInt();
    // The table in the first sector has four slots, so logical partitions from 5 up have no entry
    // there. A missing file reads as 0 and is refused as well, which keeps the index below in
    // bounds.
    if (number < 1 || number > 4)
        return false;
    const std::uint64_t start = readSmallFile(own + QStringLiteral("/start")).toULongLong();
    const dev_t diskDev = parseDevNumber(readSmallFile(diskSysfs(m_rdev) + QStringLiteral("/dev")));
    const QString node = QStringLiteral("/dev/block/%1:%2").arg(major(diskDev)).arg(minor(diskDev));
    // Opened without O_DIRECT, so the unaligned 512-byte buffer works even on a disk with larger
    // sectors.
    const int fd = open(QFile::encodeName(node).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::uint8_t mbr[512] {};
    bool ok = preadAll(fd, mbr, sizeof mbr, 0) && mbr[510] == 0x55 && mbr[511] == 0xAA;
    std::uint8_t* entry = mbr + 446 + 16 * (number - 1);
    // The entry holds its start in the disk's own sectors, sysfs in 512-byte units, so both are
    // compared as bytes. With 4096-byte sectors an entry start of 1024 matches a sysfs start of
    // 8192, both 4194304.
    const std::uint64_t entryStart = std::uint64_t(entry[8]) | std::uint64_t(entry[9]) << 8 |
                                     std::uint64_t(entry[10]) << 16 | std::uint64_t(entry[11]) << 24;
    // Only the entry that really describes this partition is touched.
    ok = ok && entry[4] != 0 && entry[4] != 0xEE && entryStart * m_sectorSize == start * 512;
    // A type that is already right needs no write and counts as success. Otherwise the sector goes
    // back with this one byte changed, and the fsync makes a failed write show up here.
    if (ok && entry[4] != type) {
        entry[4] = type;
        ok = pwriteAll(fd, mbr, sizeof mbr, 0) && fsync(fd) == 0;
    }
    close(fd);
    return ok;
}

// The last call on a device: it gives up the descriptor whatever the result, and true means that
// the flush, if wanted, and the close both succeeded.
bool PosixFat32Device::Finish()
{
    bool ok = !m_flushOnFinish || fsync(m_fd) == 0;
    // Discards the kernel's cached blocks of the device, so that later buffered readers see what
    // direct I/O wrote. It is a courtesy to them, so its result is ignored.
    if (m_block && m_flushOnFinish)
        ioctl(m_fd, BLKFLSBUF, 0);
    // The close stands before "&& ok" so that it also runs after a failed flush.
    ok = close(m_fd) == 0 && ok;
    m_fd = -1;
    return ok;
}

// Ten more characters may follow the first, eleven in all. Lowercase letters and the empty label
// do not match; nothing is converted.
bool IsValidFatLabel(const QString& label)
{
    static const QRegularExpression valid(QStringLiteral("^[A-Z0-9_\\-][A-Z0-9_\\- ]{0,10}$"));
    return valid.match(label).hasMatch();
}

namespace {

struct Fat32Geometry {
    std::uint32_t bps = 0, spc = 0, reserved = 0, fats = 0, fatSize = 0, rootCluster = 0;
    // Clusters are numbered from 2 and start behind the reserved sectors and the FATs. With 32
    // reserved sectors, two FATs of 1000 and root cluster 2, the root is at sector 2032, byte
    // 1040384 for 512-byte sectors. A root cluster below 2 would wrap around, so readGeometry
    // refuses it.
    std::uint64_t rootOffset() const
    {
        return (std::uint64_t(reserved) + std::uint64_t(fats) * fatSize + std::uint64_t(rootCluster - 2) * spc) *
               bps;
    }
};

// Takes the layout from the little-endian fields of the boot sector, so the label functions also
// work on volumes that were laid out differently from BuildBootSector's.
std::optional<Fat32Geometry> readGeometry(int fd, QString* error)
{
    std::uint8_t b[512] {};
    if (!preadAll(fd, b, sizeof b, 0)) {
        if (error)
            *error = QStringLiteral("the boot sector cannot be read");
        return std::nullopt;
    }
    Fat32Geometry g;
    g.bps = b[11] | b[12] << 8;
    g.spc = b[13];
    g.reserved = b[14] | b[15] << 8;
    g.fats = b[16];
    g.fatSize = std::uint32_t(b[36]) | std::uint32_t(b[37]) << 8 | std::uint32_t(b[38]) << 16 |
                std::uint32_t(b[39]) << 24;
    g.rootCluster = std::uint32_t(b[44]) | std::uint32_t(b[45]) << 8 | std::uint32_t(b[46]) << 16 |
                    std::uint32_t(b[47]) << 24;
    const bool fat32 = b[510] == 0x55 && b[511] == 0xAA && b[66] == 0x29 && std::memcmp(b + 82, "FAT32", 5) == 0;
    // These limits also bound the memory used later: a cluster is at most 255 sectors of 4096
    // bytes, 1044480 bytes. A zero in any of the fields would make rootOffset or the cluster
    // buffer meaningless.
    if (!fat32 || g.bps < 512 || g.bps > 4096 || g.spc == 0 || g.fats == 0 || g.fatSize == 0 ||
        g.rootCluster < 2) {
        if (error)
            *error = QStringLiteral("not a FAT32 volume");
        return std::nullopt;
    }
    return g;
}

}  // namespace

bool WriteFat32Label(const QString& path, const QString& label, QString* error)
{
    // Checked before the open, so a bad label leaves the target untouched.
    if (!IsValidFatLabel(label)) {
        if (error)
            *error = QStringLiteral("invalid volume label");
        return false;
    }
    const int fd = open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, errnoText());
        return false;
    }
    const bool ok = WriteFat32Label(fd, label, error);
    close(fd);
    return ok;
}

// Needs a descriptor without O_DIRECT, since it writes 11 bytes at odd offsets. The descriptor
// stays open for the caller.
bool WriteFat32Label(int fd, const QString& label, QString* error)
{
    if (!IsValidFatLabel(label)) {
        if (error)
            *error = QStringLiteral("invalid volume label");
        return false;
    }
    // The name field is exactly 11 bytes, filled with blanks and without a terminator.
    QByteArray name = label.toLatin1().leftJustified(11, ' ');
    bool ok = false;
    if (const auto g = readGeometry(fd, error)) {
        std::vector<std::uint8_t> cluster(std::size_t(g->spc) * g->bps);
        ok = preadAll(fd, cluster.data(), cluster.size(), off_t(g->rootOffset()));
        std::uint8_t* slot = nullptr;
        for (std::size_t at = 0; ok && at + 32 <= cluster.size(); at += 32) {
            std::uint8_t* e = cluster.data() + at;
            // 0x00 marks the end of the directory and 0xE5 a deleted entry. The first free entry
            // is only remembered and the search goes on, since a label may still follow: with a
            // deleted entry at 0 and the label at 64, the one at 64 is taken and no second label
            // arises.
            if (e[0] == 0x00 || e[0] == 0xE5) {
                if (!slot)
                    slot = e;
                if (e[0] == 0x00)
                    break;
            } else if ((e[11] & 0x1F) == 0x08 && e[11] != 0x0F) {
                slot = e;  // the existing label entry is replaced
                break;
            }
        }
        if (ok && slot) {
            // Clears what a deleted file or the old label left in the entry, such as its size and
            // start cluster.
            std::memset(slot, 0, 32);
            std::memcpy(slot, name.constData(), 11);
            slot[11] = 0x08;
            timespec now {};
            clock_gettime(CLOCK_REALTIME, &now);
            tm t {};
            localtime_r(&now.tv_sec, &t);
            // Hours take the top 5 bits, minutes 6 and seconds the low 5 in steps of two: 13:45:30
            // is 26624 + 1440 + 15 = 28079. The date counts years from 1980, and earlier clocks
            // are held at 0.
            const unsigned time = unsigned(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2);
            const unsigned date = unsigned(std::max(0, t.tm_year - 80) << 9 | (t.tm_mon + 1) << 5 | t.tm_mday);
            slot[22] = std::uint8_t(time);
            slot[23] = std::uint8_t(time >> 8);
            slot[24] = std::uint8_t(date);
            slot[25] = std::uint8_t(date >> 8);
            // The entry was changed in the buffer, so the whole cluster goes back. The boot
            // sectors follow only if this succeeds.
            ok = pwriteAll(fd, cluster.data(), cluster.size(), off_t(g->rootOffset()));
        } else if (ok) {
            // Only the root directory's first cluster is searched, so a full one ends here even if
            // the directory continues elsewhere.
            ok = false;
            if (error)
                *error = QStringLiteral("the root directory has no free entry");
        }
        // Both boot sectors carry the label too.
        ok = ok && pwriteAll(fd, name.constData(), 11, 71) &&
             pwriteAll(fd, name.constData(), 11, off_t(6) * g->bps + 71) && fsync(fd) == 0;
        // Keeps a more exact message set above, which works only if the caller passes in an empty
        // string.
        if (!ok && error && error->isEmpty())
            *error = QStringLiteral("the label cannot be written: %1").arg(errnoText());
    }
    return ok;
}

std::optional<QString> ReadFat32Label(const QString& path, QString* error)
{
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, errnoText());
        return std::nullopt;
    }
    const auto label = ReadFat32Label(fd, error);
    close(fd);
    return label;
}

// No value means the volume could not be read or is not FAT32; an empty string means it was read
// and has no label.
std::optional<QString> ReadFat32Label(int fd, QString* error)
{
    std::optional<QString> label;
    if (const auto g = readGeometry(fd, error)) {
        std::vector<std::uint8_t> cluster(std::size_t(g->spc) * g->bps);
        if (preadAll(fd, cluster.data(), cluster.size(), off_t(g->rootOffset()))) {
            // Set once the directory is read, so a search that finds nothing returns an empty
            // label instead of no value.
            label = QString();
            for (std::size_t at = 0; at + 32 <= cluster.size(); at += 32) {
                const std::uint8_t* e = cluster.data() + at;
                if (e[0] == 0x00)
                    break;
                // Deleted entries are skipped. The mask ignores the archive bit, so 0x28 counts as
                // a label too, while a long-name entry with 0x0F does not.
                if (e[0] != 0xE5 && (e[11] & 0x1F) == 0x08 && e[11] != 0x0F) {
                    label = QString::fromLatin1(reinterpret_cast<const char*>(e), 11).trimmed();
                    break;
                }
            }
        } else if (error) {
            *error = QStringLiteral("the root directory cannot be read");
        }
    }
    return label;
}

}  // namespace tl::format
