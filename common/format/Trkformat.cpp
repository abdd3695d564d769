/*
 * Formats one block device or image file from the command line: with the own FAT32 layout, with
 * mkfs.fat, or with mkfs.fat after clearing the whole medium. TrkformatMain parses the arguments,
 * has the target opened and vetted, checks its size and mounts, and hands the open Target to the
 * functions of the chosen mode. They reach the target through its descriptor, so the order of
 * opening, checking and writing must stay as it is. Each stage returns an exit status, and the
 * first one that is not kTrkformatOk ends the run.
 */
#include "Trkformat.h"

#include "FatDevice.h"
#include "FormatFat32.h"
#include "FormatTarget.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <linux/falloc.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tl::format {

namespace {

// The command line as parse hands it on. Mode, target and label have no usable default, so parse
// refuses a command line without them.
struct Options {
    QString mode;
    QString target;
    QString label;
    bool fat32 = true;
    // -1 means that no size was given, and TrkformatMain then skips the comparison.
    qint64 expectSize = -1;
    std::uint32_t sectorSize = 512;  // image files only
    // Limits mkfs.fat alone; the clearing pass and the own format do not look at it.
    int timeoutSeconds = 600;
};

// 64 MiB, the size of one clearing request. Cancelling and progress are handled between requests,
// so a larger chunk would make a stop request wait longer.
constexpr qint64 kZeroChunk = 64 << 20;

// Options and the two positional arguments may come in any order, and a repeated option overrides
// the earlier one. Checks that involve several arguments therefore wait until the loop is done. On
// nullopt, *why holds the reason.
std::optional<Options> parse(const QStringList& args, QString* why)
{
    Options o;
    QStringList positional;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Takes the argument after the option and moves i past it, so that the loop does not read
        // the value again as a positional argument. The value may itself begin with "--".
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
            // The comma expression stores the number and only then tests ok. A missing value stops
            // before the conversion, and its message is replaced by the one below.
            if (!value(&v) || (o.expectSize = v.toLongLong(&ok), !ok) || o.expectSize < 0) {
                *why = QStringLiteral("--expect-size takes a byte count");
                return std::nullopt;
            }
        } else if (a == QLatin1String("--sector-size")) {
            bool ok = false;
            // A power of two has a single bit set, so n & (n - 1) is 0 for it: 1024 & 1023 gives
            // 0, while 1536 & 1535 gives 1024 and is refused.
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
    if (o.mode == QLatin1String("own") && !o.fat32) {
        *why = QStringLiteral("the own format writes FAT32 only");
        return std::nullopt;
    }
    return o;
}

// The target, opened once. fd is read-write and never exclusive, since
// mkfs.fat claims the device exclusively itself; every later open of the
// target goes through fd (/proc/self/fd/N), never through the path again.
struct Target {
    Target() = default;
    // The destructor closes fd, so a copy would close the same descriptor twice.
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
    ~Target()
    {
        if (fd >= 0)
            close(fd);
    }
    // Opening this path gives a new open file with flags of its own, which a duplicate of fd could
    // not have. exclusiveFd needs that for O_EXCL and O_DIRECT.
    QString viaFd() const { return QStringLiteral("/proc/self/fd/%1").arg(fd); }

    QString given;  // the path as given, for messages
    int fd = -1;
    TargetKind kind = TargetKind::Other;
    dev_t rdev = 0;
    // Stays -1 when a device's size cannot be read. It then matches no --expect-size, and the
    // FAT32 size check counts it as 0.
    qint64 size = -1;
};

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Opens the target without following a link, checks the open descriptor and
// reopens it through that descriptor for writing. Returns kTrkformatOk or
// the exit status of a refusal or failure, which it has reported.
int openTarget(const Options& o, ICardBackend& backend, TrkformatIo& io, Target& t)
{
    t.given = o.target;
    // O_PATH gives a descriptor that can be examined but neither read nor written, so the file
    // type is judged before the target is really opened. Together with O_NOFOLLOW, a link at the
    // end of the path is opened as the link itself, which the S_ISLNK test below then refuses.
    const int pathFd = open(QFile::encodeName(o.target).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (pathFd < 0) {
        // Copied at once, since writing the message could change errno.
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            io.err << "trkformat: " << o.target << " does not exist\n";
        else
            io.err << "trkformat: " << o.target << " cannot be opened: " << errnoText(error) << "\n";
        return kTrkformatRefused;
    }
    struct stat st {};
    const bool known = fstat(pathFd, &st) == 0;
    // Closes pathFd as well, so each test below can return straight away without leaking the
    // descriptor.
    const auto refuse = [&](const char* why) {
        close(pathFd);
        io.err << "trkformat: " << o.target << why << "\n";
        return kTrkformatRefused;
    };
    if (!known)
        return refuse(" cannot be examined");
    if (S_ISLNK(st.st_mode))
        return refuse(" is a symbolic link: name the device or the image itself");
    if (S_ISDIR(st.st_mode))
        return refuse(" is a folder, not a card");
    if (!S_ISBLK(st.st_mode) && !S_ISREG(st.st_mode))
        return refuse(" is neither a block device nor an image file");
    // An image needs no root: formatted through pkexec, it could be any
    // file of the system's, not the caller's.
    if (S_ISREG(st.st_mode) && io.caller.viaPkexec)
        return refuse(" is an image file: image files are not formatted through pkexec; run trkformat as their owner");

    // Goes through the examined descriptor, so this opens the same file even if the path names
    // another one by now.
    t.fd = open(QStringLiteral("/proc/self/fd/%1").arg(pathFd).toLocal8Bit().constData(),
                O_RDWR | O_CLOEXEC | O_NOCTTY);
    // Saved before close, which may set errno itself.
    const int openError = errno;
    close(pathFd);
    if (t.fd < 0) {
        io.err << "trkformat: " << o.target << " cannot be opened for writing: " << errnoText(openError) << "\n";
        return kTrkformatFailed;
    }
    struct stat now {};
    if (fstat(t.fd, &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino ||
        (now.st_mode & S_IFMT) != (st.st_mode & S_IFMT)) {
        io.err << "trkformat: " << o.target << " changed while it was opened\n";
        return kTrkformatFailed;
    }
    if (S_ISREG(now.st_mode)) {
        t.kind = TargetKind::ImageFile;
        t.size = now.st_size;
        // The lock does not wait: a second run on the same image fails here at once. It belongs to
        // the open file, so the duplicates made by exclusiveFd and runMkfs share it, and it lasts
        // until the last of them is closed.
        if (flock(t.fd, LOCK_EX | LOCK_NB) != 0) {
            io.err << "trkformat: " << o.target << " is in use\n";
            return kTrkformatFailed;
        }
        return kTrkformatOk;
    }
    t.kind = TargetKind::BlockDevice;
    t.rdev = now.st_rdev;
    // Both lookups use the device number of the open descriptor, so sysfs and the backend are
    // asked about the same device.
    const QString why = RemovableRefusal(ReadSysfsDisk(t.rdev, io.sysfsRoot), backend.DriveOf(t.rdev), io.caller.uid);
    if (!why.isEmpty()) {
        io.err << "trkformat: " << o.target << " is not a removable card: " << why << "\n";
        return kTrkformatRefused;
    }
    std::uint64_t bytes = 0;
    if (ioctl(t.fd, BLKGETSIZE64, &bytes) == 0)
        t.size = qint64(bytes);
    return kTrkformatOk;
}

// A second, exclusive descriptor of a block device (it fails while the
// device or a partition of it is mounted or claimed); the same open file
// of an image. -1 with the reason reported.
int exclusiveFd(const Target& t, TrkformatIo& io, int extraFlags = 0)
{
    // A duplicate lets the caller close the result in the same way for both kinds of target.
    // extraFlags has no effect on an image.
    if (t.kind != TargetKind::BlockDevice) {
        const int fd = fcntl(t.fd, F_DUPFD_CLOEXEC, 0);
        if (fd < 0)
            io.err << "trkformat: " << t.given << ": " << errnoText(errno) << "\n";
        return fd;
    }
    // Without O_CREAT, O_EXCL on a block device asks the kernel for an exclusive claim, which
    // lasts until this open file is closed.
    const int fd = open(t.viaFd().toLocal8Bit().constData(), O_RDWR | O_CLOEXEC | O_EXCL | extraFlags);
    if (fd < 0) {
        const int error = errno;
        io.err << "trkformat: " << t.given << " is in use: " << errnoText(error) << "\n";
        return -1;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISBLK(st.st_mode) || st.st_rdev != t.rdev) {
        close(fd);
        io.err << "trkformat: " << t.given << " changed while it was opened\n";
        return -1;
    }
    return fd;
}

// A device is asked for its logical sector size and --sector-size is ignored for it. If the
// request fails, 512 is assumed.
std::uint32_t logicalSectorSize(const Target& t, const Options& o)
{
    if (t.kind != TargetKind::BlockDevice)
        return o.sectorSize;
    int size = 512;
    if (ioctl(t.fd, BLKSSZGET, &size) != 0 || size <= 0)
        size = 512;
    return std::uint32_t(size);
}

// A program set in io wins over the search. The sbin folders are tried separately because an
// ordinary user's PATH often lacks them. The result is empty when nothing is found.
QString mkfsPath(const TrkformatIo& io)
{
    if (!io.mkfsProgram.isEmpty())
        return io.mkfsProgram;
    QString found = QStandardPaths::findExecutable(QStringLiteral("mkfs.fat"));
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(QStringLiteral("mkfs.fat"),
                                               {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    return found;
}

// Runs mkfs.fat with a time limit; a run that overstays it is stopped. It
// gets the target as /proc/self/fd/N of a descriptor it inherits: the very
// file that was checked, whatever is at the path by now.
int runMkfs(const Target& t, const Options& o, TrkformatIo& io)
{
    const QString program = mkfsPath(io);
    if (program.isEmpty()) {
        io.err << "trkformat: mkfs.fat is not installed (package dosfstools)\n";
        return kTrkformatFailed;
    }
    const std::uint32_t bps = logicalSectorSize(t, o);
    // Without FD_CLOEXEC, so that mkfs.fat has it.
    const int inherited = fcntl(t.fd, F_DUPFD, 3);
    if (inherited < 0) {
        io.err << "trkformat: " << t.given << ": " << errnoText(errno) << "\n";
        return kTrkformatFailed;
    }
    QStringList args;
    // -s counts sectors per cluster, and 32768 / bps keeps a cluster at 32 KiB: 64 sectors of 512
    // bytes, or 8 of 4096. The lower bound of 1 covers sectors larger than 32 KiB. For FAT16 the
    // cluster size is left to mkfs.fat.
    if (o.fat32)
        args << QStringLiteral("-F") << QStringLiteral("32") << QStringLiteral("-s")
             << QString::number(std::max<std::uint32_t>(1, 32768 / bps));
    else
        args << QStringLiteral("-F") << QStringLiteral("16");
    // An image file has no sector size that could be asked for, so mkfs.fat must be told.
    if (t.kind == TargetKind::ImageFile)
        args << QStringLiteral("-S") << QString::number(bps);
    // The child inherits the descriptor under the same number, so /proc/self, which there means
    // mkfs.fat itself, leads to the same open file.
    args << QStringLiteral("-n") << o.label << QStringLiteral("--") << QStringLiteral("/proc/self/fd/%1").arg(inherited);
    QProcess mkfs;
    // With both streams merged, the failure message below can quote whatever mkfs.fat wrote to
    // either of them.
    mkfs.setProcessChannelMode(QProcess::MergedChannels);
    mkfs.start(program, args);
    const bool started = mkfs.waitForStarted(10000);
    int result = kTrkformatOk;
    if (!started) {
        io.err << "trkformat: mkfs.fat cannot be started: " << mkfs.errorString() << "\n";
        result = kTrkformatFailed;
    }
    // A stop request (the caller's time limit ran out) ends mkfs.fat too.
    bool late = false, stopped = false;
    QElapsedTimer clock;
    clock.start();
    // Waits in steps of 200 ms, so that a stop request or the time limit is noticed soon after it
    // occurs. When mkfs.fat ends by itself both flags stay false, and its exit status decides the
    // result.
    while (started && mkfs.state() != QProcess::NotRunning && !mkfs.waitForFinished(200)) {
        if (mkfs.state() == QProcess::NotRunning)
            break;
        if (io.cancelled()) {
            stopped = true;
            break;
        }
        if (clock.elapsed() > qint64(o.timeoutSeconds) * 1000) {
            late = true;
            break;
        }
    }
    // A failed start has been reported above. The empty branch keeps the exit status of a process
    // that did not run from being judged.
    if (!started) {
    } else if (late || stopped) {
        // The wait after the kill has no limit: reporting the end earlier would let the caller
        // touch the card while mkfs.fat may still be writing.
        mkfs.kill();
        mkfs.waitForFinished(-1);
        if (late)
            io.err << "trkformat: mkfs.fat did not finish within " << o.timeoutSeconds
                   << " seconds and was stopped\n";
        else
            io.err << "trkformat: mkfs.fat was stopped\n";
        result = late ? kTrkformatFailed : kTrkformatCancelled;
    } else if (mkfs.exitStatus() != QProcess::NormalExit || mkfs.exitCode() != 0) {
        io.err << "trkformat: mkfs.fat failed: " << QString::fromLocal8Bit(mkfs.readAll()).trimmed() << "\n";
        result = kTrkformatFailed;
    }
    close(inherited);
    return result;
}

// The full format's pass over the whole medium: zeros on a device, holes in
// an image file. Reports progress up to 90 and stops when cancelled.
int zeroWhole(const Target& t, TrkformatIo& io)
{
    // The claim covers this pass only. It must be released before runMkfs, because mkfs.fat claims
    // the device for itself.
    const int fd = exclusiveFd(t, io);
    if (fd < 0)
        return kTrkformatFailed;
    struct stat st {};
    qint64 total = t.size;
    if (t.kind == TargetKind::ImageFile && fstat(fd, &st) == 0)
        total = st.st_size;
    // No percentage equals -1, so the first chunk always prints a line.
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
            // BLKZEROOUT takes the start and the length in bytes, not in sectors.
            std::uint64_t range[2] = {std::uint64_t(at), std::uint64_t(len)};
            ok = ioctl(fd, BLKZEROOUT, range) == 0;
        } else {
            // Holes read back as zeros and take no space on the disk. Punching requires the
            // keep-size flag, so the image keeps its length.
            ok = fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, at, len) == 0;
        }
        if (!ok) {
            io.err << "trkformat: writing at byte " << at << " failed\n";
            result = kTrkformatFailed;
            break;
        }
        // Multiplying before dividing keeps the precision: the four chunks of a 256 MiB target
        // give 22, 45, 67 and 90. On a large card many chunks share one percentage, which is
        // printed once. The rest up to 100 is left for mkfs.fat and the label check.
        const int percent = int((at + len) * 90 / std::max<qint64>(1, total));
        if (percent != last) {
            io.out << "progress " << percent << "\n";
            io.out.flush();
            last = percent;
        }
    }
    // A write error may surface only when cached data reach the medium, so a failed flush fails
    // the pass and mkfs.fat is not started.
    if (result == kTrkformatOk && fsync(fd) != 0)
        result = kTrkformatFailed;
    close(fd);
    return result;
}

// The label is what makes the card a recorder card: read it back.
int checkLabel(const Target& t, const Options& o, TrkformatIo& io)
{
    QString error;
    // Reached only for FAT32: parse allows the own mode nothing else, and TrkformatMain tests
    // fat32 for the other two. A label that cannot be read fails the run just like a different
    // one.
    const auto label = ReadFat32Label(t.fd, &error);
    if (!label || *label != o.label) {
        io.err << "trkformat: the volume label reads back as \"" << label.value_or(QString()) << "\" " << error
               << "\n";
        return kTrkformatFailed;
    }
    return kTrkformatOk;
}

// Claims the target, lays out the file system, writes the label, releases the claim and reads the
// label back. A failure skips the steps after it, but held is closed on each path once it has been
// opened.
int runOwn(const Target& t, const Options& o, TrkformatIo& io)
{
    // Direct I/O on a device; the exclusive claim is held until the label
    // is written (through the plain descriptor), so that nothing mounts the
    // new file system halfway.
    const int held = exclusiveFd(t, io, t.kind == TargetKind::BlockDevice ? O_DIRECT : 0);
    if (held < 0)
        return kTrkformatFailed;
    QString error;
    // One flush at the end, after the label, covers the whole format.
    auto device = PosixFat32Device::Adopt(fcntl(held, F_DUPFD_CLOEXEC, 0), &error, o.sectorSize, false);
    int result = kTrkformatOk;
    if (!device) {
        io.err << "trkformat: " << error << "\n";
        result = kTrkformatFailed;
    } else {
        const Fat32Result r = FormatFat32(*device);
        // Only the duplicate was handed to the device object. held still refers to the same open
        // file, so the claim outlasts this reset and covers the writing of the label.
        device.reset();
        if (!r.ok) {
            io.err << "trkformat: " << r.error << "\n";
            result = kTrkformatFailed;
        } else if (!WriteFat32Label(t.fd, o.label, &error)) {
            io.err << "trkformat: " << error << "\n";
            result = kTrkformatFailed;
        }
    }
    close(held);
    return result == kTrkformatOk ? checkLabel(t, o, io) : result;
}

}  // namespace

// Goes to io.out when help is asked for, and to io.err after the reason when the command line is
// wrong.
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
        "folders, fixed disks, eMMC, loop devices of other users' files and other\n"
        "files are refused, and so are image files when started through pkexec.\n"
        "A symbolic link is not followed: name the device or the image itself.\n"
        "Exit status: 0 done, 1 failed, 2 cancelled, 3 refused, 64 usage.\n");
}

// Runs one format and returns the exit status. Up to the unmount each refusal leaves the system as
// it was, and the first write comes after the last check.
int TrkformatMain(const QStringList& args, ICardBackend& backend, TrkformatIo& io)
{
    // Tested before parse, so a request for help wins wherever it stands, even beside arguments
    // that would be refused.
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
    Target t;
    if (const int refused = openTarget(*o, backend, io, t); refused != kTrkformatOk)
        return refused;
    // The size serves as a sign that this is still the card the user chose: one swapped for a card
    // of another size is refused.
    if (o->expectSize >= 0 && t.size != o->expectSize) {
        io.err << "trkformat: " << o->target << " has changed since it was chosen (size " << t.size << ", expected "
               << o->expectSize << ")\n";
        return kTrkformatRefused;
    }
    // mkfs.fat's FAT32 has the own format's 32 KiB clusters: the same sizes
    // are too small (too few clusters) or too large (over 2 TiB) for it.
    if (o->mode != QLatin1String("own") && o->fat32) {
        // Only the verdict of the plan is used; nothing is written. The max turns an unread size
        // of -1 into 0, which would otherwise become a huge unsigned number.
        const Fat32Layout plan = PlanFat32(DiskGeometry{}, PartitionInfo{0, std::uint64_t(std::max<qint64>(0, t.size))});
        if (!plan.ok) {
            io.err << "trkformat: " << o->target << " cannot hold FAT32: " << plan.refusal << "\n";
            return kTrkformatRefused;
        }
    }
    if (t.kind == TargetKind::BlockDevice && !backend.MountPointsOf(t.viaFd()).isEmpty()) {
        QString error;
        // A failed unmount is reported but does not end the run by itself. What counts is whether
        // any mount point is left when the list is read again.
        if (!backend.Unmount(t.viaFd(), &error))
            io.err << "trkformat: unmounting " << o->target << " failed: " << error << "\n";
        const QStringList still = backend.MountPointsOf(t.viaFd());
        if (!still.isEmpty()) {
            io.err << "trkformat: " << o->target << " is mounted at " << still.join(QStringLiteral(", ")) << "\n";
            return kTrkformatRefused;
        }
    }
    // An optional hook that runs after the last check and before anything is written.
    if (io.afterChecks)
        io.afterChecks();

    int result;
    if (o->mode == QLatin1String("own")) {
        result = runOwn(t, *o, io);
    } else {
        // Quick mode counts as a clearing pass that has already succeeded, so both modes share the
        // steps below. A cancelled or failed pass skips mkfs.fat and keeps its own status.
        result = o->mode == QLatin1String("quick") ? kTrkformatOk : zeroWhole(t, io);
        if (result == kTrkformatOk)
            result = runMkfs(t, *o, io);
        if (result == kTrkformatOk && o->fat32)
            result = checkLabel(t, *o, io);
    }
    // Printed only once everything has succeeded, the label check included. A failed full run
    // therefore stops at 90 or below.
    if (result == kTrkformatOk) {
        io.out << "progress 100\n";
        io.out.flush();
    }
    return result;
}

}  // namespace tl::format
