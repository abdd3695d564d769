/*
 * Formats one removable card device or image file as told by command line arguments and returns an
 * exit status. TrkformatMain parses the arguments, refuses unsuitable targets, unmounts a device
 * and then runs the mode: own writes its layout and label itself, quick runs mkfs.fat, and full
 * clears the medium before mkfs.fat. Each of these steps gives a status, and the next one runs
 * only after success. A FAT32 volume must read back the requested label to count as done. Errors
 * go to io.err, progress lines to io.out.
 */
#include "Trkformat.h"

#include "FatDevice.h"
#include "FormatFat32.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <fcntl.h>
#include <linux/falloc.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tl::format {

namespace {

// The defaults hold for options not given. An expectSize of -1 means no size check; parse refuses
// negative values, so it cannot come from the command line, while 0 is a real size to compare.
struct Options {
    QString mode;
    QString target;
    QString label;
    bool fat32 = true;
    qint64 expectSize = -1;
    std::uint32_t sectorSize = 512;  // image files only
    int timeoutSeconds = 600;
};

// Cancelling and progress are handled between chunks, so this sets how much is cleared before a
// cancel is noticed: 67,108,864 bytes at a time.
constexpr qint64 kZeroChunk = 64 << 20;

// Returns nullopt with the reason in `why` at the first problem found. Options may stand before,
// between or after the mode and the target, and a repeated option keeps its last value.
std::optional<Options> parse(const QStringList& args, QString* why)
{
    Options o;
    QStringList positional;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Takes the next argument as it is, even one starting with --, and moves `i` past it so
        // that the loop does not read it again.
        const auto value = [&](QString* into) {
            if (i + 1 >= args.size()) {
                *why = QStringLiteral("%1 needs a value").arg(a);
                return false;
            }
            *into = args[++i];
            return true;
        };
        QString v;
        if (a == QLatin1String("--label")) {
            if (!value(&o.label))
                return std::nullopt;
        } else if (a == QLatin1String("--fs")) {
            if (!value(&v))
                return std::nullopt;
            if (v.compare(QLatin1String("FAT32"), Qt::CaseInsensitive) == 0)
                o.fat32 = true;
            else if (v.compare(QLatin1String("FAT"), Qt::CaseInsensitive) == 0)
                o.fat32 = false;
            else {
                *why = QStringLiteral("--fs takes FAT32 or FAT");
                return std::nullopt;
            }
        } else if (a == QLatin1String("--expect-size")) {
            bool ok = false;
            // The comma expression stores the converted number first and then tests `ok`, so text
            // such as 12x is refused instead of being read as a number.
            if (!value(&v) || (o.expectSize = v.toLongLong(&ok), !ok) || o.expectSize < 0) {
                *why = QStringLiteral("--expect-size takes a byte count");
                return std::nullopt;
            }
        } else if (a == QLatin1String("--sector-size")) {
            bool ok = false;
            // A power of two shares no bit with the number below it: 1024 & 1023 is 0 and passes,
            // while 1536 & 1535 is 1024 and is refused.
            if (!value(&v) || (o.sectorSize = v.toUInt(&ok), !ok) || o.sectorSize < 512 || o.sectorSize > 4096 ||
                (o.sectorSize & (o.sectorSize - 1)) != 0) {
                *why = QStringLiteral("--sector-size takes 512, 1024, 2048 or 4096");
                return std::nullopt;
            }
        } else if (a == QLatin1String("--timeout")) {
            bool ok = false;
            if (!value(&v) || (o.timeoutSeconds = v.toInt(&ok), !ok) || o.timeoutSeconds <= 0) {
                *why = QStringLiteral("--timeout takes seconds");
                return std::nullopt;
            }
        } else if (a.startsWith(QLatin1String("--"))) {
            *why = QStringLiteral("unknown option %1").arg(a);
            return std::nullopt;
        } else {
            positional << a;
        }
    }
    if (positional.size() != 2) {
        *why = QStringLiteral("a mode and one device or image are needed");
        return std::nullopt;
    }
    o.mode = positional[0];
    o.target = positional[1];
    if (o.mode != QLatin1String("own") && o.mode != QLatin1String("quick") && o.mode != QLatin1String("full")) {
        *why = QStringLiteral("unknown mode %1").arg(o.mode);
        return std::nullopt;
    }
    if (o.label.isEmpty()) {
        *why = QStringLiteral("--label is required");
        return std::nullopt;
    }
    if (!IsValidFatLabel(o.label)) {
        *why = QStringLiteral("the label must be 1 to 11 characters A-Z, 0-9, blank, _ or -");
        return std::nullopt;
    }
    // Tested after the loop, because --fs may come before or after the mode.
    if (o.mode == QLatin1String("own") && !o.fat32) {
        *why = QStringLiteral("the own format writes FAT32 only");
        return std::nullopt;
    }
    return o;
}

// An image has no hardware to ask, so its sector size comes from the options. For a device the
// kernel is asked, and 512 stands in when the open or the ioctl fails.
std::uint32_t logicalSectorSize(const TargetInfo& t, const Options& o)
{
    if (t.kind != TargetKind::BlockDevice)
        return o.sectorSize;
    const int fd = open(QFile::encodeName(t.path).constData(), O_RDONLY | O_CLOEXEC);
    int size = 512;
    if (fd >= 0) {
        if (ioctl(fd, BLKSSZGET, &size) != 0 || size <= 0)
            size = 512;
        close(fd);
    }
    return std::uint32_t(size);
}

QString mkfsPath(const TrkformatIo& io)
{
    if (!io.mkfsProgram.isEmpty())
        return io.mkfsProgram;
    // PATH is searched first, then the sbin folders, which an ordinary user's PATH often lacks.
    QString found = QStandardPaths::findExecutable(QStringLiteral("mkfs.fat"));
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(QStringLiteral("mkfs.fat"),
                                               {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    return found;
}

// Runs mkfs.fat with a time limit; a run that overstays it is stopped.
int runMkfs(const TargetInfo& t, const Options& o, TrkformatIo& io)
{
    const QString program = mkfsPath(io);
    if (program.isEmpty()) {
        io.err << "trkformat: mkfs.fat is not installed (package dosfstools)\n";
        return kTrkformatFailed;
    }
    const std::uint32_t bps = logicalSectorSize(t, o);
    QStringList args;
    // mkfs.fat counts -s in sectors, so 32 KiB clusters need 32768 / 512 = 64, or 32768 / 4096 = 8
    // with larger sectors. For FAT16 the cluster size is left to mkfs.fat.
    if (o.fat32)
        args << QStringLiteral("-F") << QStringLiteral("32") << QStringLiteral("-s")
             << QString::number(std::max<std::uint32_t>(1, 32768 / bps));
    else
        args << QStringLiteral("-F") << QStringLiteral("16");
    // Only an image is told its sector size; for a device mkfs.fat works it out from the device
    // itself.
    if (t.kind == TargetKind::ImageFile)
        args << QStringLiteral("-S") << QString::number(bps);
    args << QStringLiteral("-n") << o.label << t.path;
    QProcess mkfs;
    // Standard error joins standard output, so readAll below also returns the error text of a
    // failed run.
    mkfs.setProcessChannelMode(QProcess::MergedChannels);
    mkfs.start(program, args);
    if (!mkfs.waitForStarted(10000)) {
        io.err << "trkformat: mkfs.fat cannot be started: " << mkfs.errorString() << "\n";
        return kTrkformatFailed;
    }
    if (!mkfs.waitForFinished(o.timeoutSeconds * 1000)) {
        // The second wait gives the killed process time to end before the QProcess object is
        // destroyed.
        mkfs.kill();
        mkfs.waitForFinished(5000);
        io.err << "trkformat: mkfs.fat did not finish within " << o.timeoutSeconds << " seconds and was stopped\n";
        return kTrkformatFailed;
    }
    if (mkfs.exitStatus() != QProcess::NormalExit || mkfs.exitCode() != 0) {
        io.err << "trkformat: mkfs.fat failed: " << QString::fromLocal8Bit(mkfs.readAll()).trimmed() << "\n";
        return kTrkformatFailed;
    }
    return kTrkformatOk;
}

// The full format's pass over the whole medium: zeros on a device, holes in
// an image file. Reports progress up to 90 and stops when cancelled.
int zeroWhole(const TargetInfo& t, TrkformatIo& io)
{
    // On a block device O_EXCL makes the open fail while the device is in use, for example
    // mounted, so a file system still in use is not cleared.
    const int flags = O_RDWR | O_CLOEXEC | (t.kind == TargetKind::BlockDevice ? O_EXCL : 0);
    const int fd = open(QFile::encodeName(t.path).constData(), flags);
    if (fd < 0) {
        io.err << "trkformat: " << t.path << " cannot be opened for writing\n";
        return kTrkformatFailed;
    }
    struct stat st {};
    qint64 total = t.size;
    if (t.kind == TargetKind::ImageFile && fstat(fd, &st) == 0)
        total = st.st_size;
    int last = -1;
    int result = kTrkformatOk;
    for (qint64 at = 0; at < total; at += kZeroChunk) {
        if (io.cancelled()) {
            result = kTrkformatCancelled;
            break;
        }
        const qint64 len = std::min(kZeroChunk, total - at);
        bool ok;
        if (t.kind == TargetKind::BlockDevice) {
            // BLKZEROOUT takes its start and length in bytes, not sectors.
            std::uint64_t range[2] = {std::uint64_t(at), std::uint64_t(len)};
            ok = ioctl(fd, BLKZEROOUT, range) == 0;
        } else {
            // Punched holes read back as zeros and free the file's blocks, and KEEP_SIZE leaves
            // its length alone. On a file system without hole support this call fails, and the
            // format with it.
            ok = fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, at, len) == 0;
        }
        if (!ok) {
            io.err << "trkformat: writing at byte " << at << " failed\n";
            result = kTrkformatFailed;
            break;
        }
        // Clearing ends at 90, and TrkformatMain reports 100 after the remaining steps. A 256 MiB
        // image has four chunks and gives 22, 45, 67 and 90; on a large card several chunks share
        // a number, which is printed once.
        const int percent = int((at + len) * 90 / std::max<qint64>(1, total));
        if (percent != last) {
            io.out << "progress " << percent << "\n";
            io.out.flush();
            last = percent;
        }
    }
    // The flush follows only a complete pass; a cancelled or failed one keeps the status it
    // already has.
    if (result == kTrkformatOk && fsync(fd) != 0)
        result = kTrkformatFailed;
    close(fd);
    return result;
}

// The label is what makes the card a recorder card: read it back.
int checkLabel(const TargetInfo& t, const Options& o, TrkformatIo& io)
{
    QString error;
    const auto label = ReadFat32Label(t.path, &error);
    if (!label || *label != o.label) {
        io.err << "trkformat: the volume label reads back as \"" << label.value_or(QString()) << "\" " << error
               << "\n";
        return kTrkformatFailed;
    }
    return kTrkformatOk;
}

int runOwn(const TargetInfo& t, const Options& o, TrkformatIo& io)
{
    QString error;
    // One flush at the end, after the label, covers the whole format.
    auto device = PosixFat32Device::Open(t.path, &error, o.sectorSize, false);
    if (!device) {
        io.err << "trkformat: " << error << "\n";
        return kTrkformatFailed;
    }
    const Fat32Result r = FormatFat32(*device);
    // The result `r` is a value of its own, so its error text outlives the device, which is
    // released before the label is written by path.
    device.reset();
    if (!r.ok) {
        io.err << "trkformat: " << r.error << "\n";
        return kTrkformatFailed;
    }
    if (!WriteFat32Label(t.path, o.label, &error)) {
        io.err << "trkformat: " << error << "\n";
        return kTrkformatFailed;
    }
    return checkLabel(t, o, io);
}

}  // namespace

QString TrkformatUsage()
{
    return QStringLiteral(
        "usage: trkformat own|quick|full DEVICE-OR-IMAGE --label TRKVL [options]\n"
        "\n"
        "Formats a removable card's block device or an image file.\n"
        "  own    our own FAT32 layout (64 sectors per cluster), then the label\n"
        "  quick  mkfs.fat, 32 KiB clusters\n"
        "  full   every sector cleared first (with progress), then mkfs.fat\n"
        "\n"
        "options:\n"
        "  --label NAME         volume label, 1 to 11 characters A-Z 0-9 _ - and blank\n"
        "  --fs FAT32|FAT       file system of quick and full (default FAT32)\n"
        "  --expect-size BYTES  refuse when the target's size differs (it changed since it was chosen)\n"
        "  --sector-size N      sector size of an image file (default 512)\n"
        "  --timeout SECONDS    time limit of mkfs.fat (default 600)\n"
        "\n"
        "A mounted device is unmounted first and refused when it stays mounted;\n"
        "folders, fixed disks and other files are refused.\n"
        "Exit status: 0 done, 1 failed, 2 cancelled, 3 refused, 64 usage.\n");
}

int TrkformatMain(const QStringList& args, ICardBackend& backend, TrkformatIo& io)
{
    // Help wins over everything else, so it works beside otherwise invalid arguments and touches
    // no target.
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        io.out << TrkformatUsage();
        return kTrkformatOk;
    }
    QString why;
    const auto o = parse(args, &why);
    if (!o) {
        io.err << "trkformat: " << why << "\n\n" << TrkformatUsage();
        return kTrkformatUsage;
    }
    // Everything about the target is settled before any mount is touched.
    const TargetInfo t = InspectTarget(o->target);
    switch (t.kind) {
    case TargetKind::Missing:
        io.err << "trkformat: " << o->target << " does not exist\n";
        return kTrkformatRefused;
    case TargetKind::Folder:
        io.err << "trkformat: " << o->target << " is a folder, not a card\n";
        return kTrkformatRefused;
    case TargetKind::Other:
        io.err << "trkformat: " << o->target << " is neither a block device nor an image file\n";
        return kTrkformatRefused;
    case TargetKind::BlockDevice:
    case TargetKind::ImageFile:
        break;
    }
    if (!t.removable) {
        io.err << "trkformat: " << o->target << " is not a removable card\n";
        return kTrkformatRefused;
    }
    // A device name can pass to another card after the choice was made; a different size gives
    // that away.
    if (o->expectSize >= 0 && t.size != o->expectSize) {
        io.err << "trkformat: " << o->target << " has changed since it was chosen (size " << t.size << ", expected "
               << o->expectSize << ")\n";
        return kTrkformatRefused;
    }
    if (t.kind == TargetKind::BlockDevice && !backend.MountPointsOf(t.path).isEmpty()) {
        QString error;
        // A failed unmount is only reported, and the second lookup decides: the run goes on when
        // nothing is mounted any more and is refused when even one mount point is left.
        if (!backend.Unmount(t.path, &error))
            io.err << "trkformat: unmounting " << o->target << " failed: " << error << "\n";
        const QStringList still = backend.MountPointsOf(t.path);
        if (!still.isEmpty()) {
            io.err << "trkformat: " << o->target << " is mounted at " << still.join(QStringLiteral(", ")) << "\n";
            return kTrkformatRefused;
        }
    }

    int result;
    if (o->mode == QLatin1String("own")) {
        result = runOwn(t, *o, io);
    } else {
        // quick starts from success and so goes straight to mkfs.fat; a cancelled or failed
        // clearing skips it.
        result = o->mode == QLatin1String("quick") ? kTrkformatOk : zeroWhole(t, io);
        if (result == kTrkformatOk)
            result = runMkfs(t, *o, io);
        // A FAT16 volume is not read back, because checkLabel goes through ReadFat32Label.
        if (result == kTrkformatOk && o->fat32)
            result = checkLabel(t, *o, io);
    }
    // Printed only on success, so a program reading the output can take 100 as done.
    if (result == kTrkformatOk) {
        io.out << "progress 100\n";
        io.out.flush();
    }
    return result;
}

}  // namespace tl::format
