/*
 * Replaces files through a temporary file in the same folder, opens files for reading only after
 * checking their kind, and lists folders through raw system calls. A save passes through open,
 * write and commit; a failure on the way records the reason and removes the temporary file, after
 * which later calls fail with that first reason. Writers that need their own file handle take a
 * name from AtomicTempPath and finish with CommitAtomicTemp, which does the same sync and rename.
 * Both ways first clear leftovers of ended processes, which they find with FolderListing and
 * recognise by the process ID in the name. The readers share OpenForReading, which examines the
 * opened descriptor rather than the path.
 */
#include "FileIo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tl {

namespace {

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Together with the process ID this makes temporary names distinct. It is atomic so that threads
// saving at the same time draw different numbers.
std::atomic<unsigned> g_tempCounter{0};

// Removes "name.PID-N.tlsave" files in folder, name being one of names,
// whose process has ended: they are what a killed save left behind. One
// pass over the folder serves every name.
void RemoveStaleTemps(const QByteArray& folder, const QList<QByteArray>& names)
{
    const std::string_view suffix(kAtomicTempSuffix);
    // A folder that cannot be opened yields no entries, so the loop below then does nothing.
    FolderListing entries(folder.constData());
    const char* entryName = nullptr;
    unsigned char type = 0;
    while (entries.next(&entryName, &type)) {
        const std::string_view name(entryName);
        if (name.size() <= suffix.size() || name.substr(name.size() - suffix.size()) != suffix)
            continue;
        for (const QByteArray& target : names) {
            // name '.' PID '-' N suffix
            const std::size_t start = std::size_t(target.size()) + 1;
            // The length test comes first because it makes the index start - 1 and the subtraction
            // below valid. For target "a.ini" start is 6, so "a.ini.1234-0.tlsave" (19 characters)
            // leaves 19 - 6 - 7 = 6 characters, "1234-0".
            if (name.size() < start + suffix.size() || name.substr(0, start - 1) != target.constData()
                || name[start - 1] != '.')
                continue;
            const QByteArray middle(name.data() + start, qsizetype(name.size() - start - suffix.size()));
            const qsizetype dash = middle.indexOf('-');
            if (dash <= 0)
                continue;
            bool ok = false;
            const long pid = middle.left(dash).toLong(&ok);
            // Zero and negative numbers must not reach kill, which takes them as process groups
            // instead of one process.
            if (!ok || pid <= 0)
                continue;
            middle.mid(dash + 1).toUInt(&ok);
            if (!ok)
                continue;
            // Signal 0 only asks whether the process exists. Success or a refusal for lack of
            // rights both mean that it does; only ESRCH proves it gone. Temporary files of this
            // very process are therefore kept as well.
            if (kill(pid_t(pid), 0) == 0 || errno != ESRCH)
                continue;  // its writer may still be at work
            unlinkat(entries.fd(), entryName, 0);
            break;
        }
    }
}

void RemoveStaleTemps(const QString& target)
{
    const QFileInfo info(target);
    RemoveStaleTemps(QFile::encodeName(info.absolutePath()), {QFile::encodeName(info.fileName())});
}

// A new temporary name beside target.
QString TempPathBeside(const QFileInfo& target)
{
    // The name stays in the target's own folder because rename works only within one file system.
    return target.absoluteFilePath() + u'.' + QString::number(getpid()) + u'-' + QString::number(g_tempCounter++)
        + QLatin1String(kAtomicTempSuffix);
}

}  // namespace

AtomicFile::AtomicFile(const QString& path) : m_path(path) {}

AtomicFile::~AtomicFile()
{
    // Does nothing after a successful commit, which has already cleared the descriptor and the
    // temporary name.
    cancel();
}

bool AtomicFile::fail(const QString& what, int error)
{
    // The message is built before cancel, and the error comes in as a value, because the close and
    // unlink in cancel may change errno.
    m_error = QStringLiteral("%1 %2: %3").arg(what, QDir::toNativeSeparators(m_target), SystemReason(error));
    cancel();
    return false;
}

bool AtomicFile::open()
{
    // Opening again discards an unfinished earlier write and its temporary file.
    cancel();
    m_error.clear();
    m_target = m_path;
    if (m_path.isEmpty()) {
        m_error = QStringLiteral("No file name");
        return false;
    }
    const QFileInfo info(m_path);
    if (m_followSymlink && info.isSymLink()) {
        // The canonical path is empty when the link names a file that does not exist yet; the
        // link's own text then gives the file to create.
        const QString resolved = info.canonicalFilePath();
        m_target = resolved.isEmpty() ? info.symLinkTarget() : resolved;
    }
    RemoveStaleTemps(m_target);
    m_tempPath = TempPathBeside(QFileInfo(m_target));
    const QByteArray temp = QFile::encodeName(m_tempPath);
    // O_EXCL refuses a name that already exists, a link included, so no other file is opened or
    // truncated here. The permission bits given here are still narrowed by the umask.
    m_fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, m_mode >= 0 ? mode_t(m_mode) : 0666);
    if (m_fd < 0) {
        const int error = errno;
        // Forgotten before fail, whose cancel would otherwise unlink a file that this object did
        // not create.
        m_tempPath.clear();
        return fail(QStringLiteral("Cannot write"), error);
    }
    return true;
}

bool AtomicFile::write(const char* data, qint64 size)
{
    if (m_fd < 0) {
        // After a failed write the descriptor is closed but the reason is kept, so a caller that
        // goes on still gets the first error.
        if (m_error.isEmpty())
            m_error = QStringLiteral("The file is not open");
        return false;
    }
    // One call may take only part of the data: if 4096 of 10000 bytes are taken, the next round
    // offers the remaining 5904. A size of zero succeeds without writing.
    while (size > 0) {
        const ssize_t done = ::write(m_fd, data, std::size_t(size));
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return fail(QStringLiteral("Cannot write"), errno);
        }
        // No progress without an error is reported as a full disk; repeating the call could loop
        // forever.
        if (done == 0)
            return fail(QStringLiteral("Cannot write"), ENOSPC);
        data += done;
        size -= done;
    }
    return true;
}

bool AtomicFile::commit()
{
    if (m_fd < 0) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("The file is not open");
        return false;
    }
    // The new file keeps the permissions of the one it replaces.
    struct stat old {};
    const QByteArray target = QFile::encodeName(m_target);
    if (m_mode >= 0) {
        // Sets the exact bits, since the umask may have removed some at creation: 0666 under umask
        // 022 starts as 0644.
        if (fchmod(m_fd, mode_t(m_mode)) != 0)
            return fail(QStringLiteral("Cannot write"), errno);
    } else if (::stat(target.constData(), &old) == 0 && S_ISREG(old.st_mode)) {
        fchmod(m_fd, old.st_mode & 07777);
    }
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file. EINVAL means that this file cannot be synced at all, which is accepted.
    if (fsync(m_fd) != 0 && errno != EINVAL)
        return fail(QStringLiteral("Cannot write"), errno);
    const int fd = m_fd;
    // Given up before the close, so that cancel cannot close the same number again after another
    // thread has received it for a different file.
    m_fd = -1;
    if (::close(fd) != 0) {
        const int error = errno;
        m_fd = -1;
        return fail(QStringLiteral("Cannot write"), error);
    }
    const QByteArray temp = QFile::encodeName(m_tempPath);
    // Readers see either the old file or the complete new one, since rename swaps the name in one
    // step. If it fails, the old file stays and fail removes the temporary one.
    if (::rename(temp.constData(), target.constData()) != 0)
        return fail(QStringLiteral("Cannot replace"), errno);
    // The temporary name no longer exists; from here on cancel has nothing to remove.
    m_tempPath.clear();
    // Make the rename itself durable; a folder that cannot be synced is no failure.
    const QByteArray folder = QFile::encodeName(QFileInfo(m_target).absolutePath());
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

void AtomicFile::cancel()
{
    // Both parts are guarded and reset, so it can be called repeatedly. The error text is left for
    // errorString.
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_tempPath.isEmpty()) {
        ::unlink(QFile::encodeName(m_tempPath).constData());
        m_tempPath.clear();
    }
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error, int mode)
{
    AtomicFile file(path);
    if (mode >= 0)
        file.setPermissions(mode);
    // The chain stops at the first failure, whose reason errorString then returns.
    const bool ok = file.open() && file.write(bytes) && file.commit();
    if (!ok && error)
        *error = file.errorString();
    return ok;
}

QString AtomicTempPath(const QString& target)
{
    // Only a name is returned; the caller creates the file. Cleaning up first cannot touch the new
    // name, which carries the ID of this running process.
    RemoveStaleTemps(target);
    return TempPathBeside(QFileInfo(target));
}

QStringList AtomicTempPaths(const QStringList& targets)
{
    // The targets' names by folder, each folder searched once.
    std::vector<std::pair<QByteArray, QList<QByteArray>>> folders;
    // Kept in the order of targets, because the result must match them one to one while the
    // folders are grouped. Two targets in one folder and one in another give two searches and
    // three names.
    QList<QFileInfo> infos;
    for (const QString& target : targets) {
        infos.append(QFileInfo(target));
        const QByteArray folder = QFile::encodeName(infos.back().absolutePath());
        auto it = std::find_if(folders.begin(), folders.end(), [&](const auto& f) { return f.first == folder; });
        if (it == folders.end())
            it = folders.insert(folders.end(), {folder, {}});
        it->second.append(QFile::encodeName(infos.back().fileName()));
    }
    for (const auto& [folder, names] : folders)
        RemoveStaleTemps(folder, names);
    QStringList paths;
    for (const QFileInfo& info : std::as_const(infos))
        paths.append(TempPathBeside(info));
    return paths;
}

bool CommitAtomicTemp(const QString& tempPath, const QString& target, QString* error)
{
    // The reason is passed by value, so the unlink cannot disturb it. A failure here costs the
    // caller the temporary file, which would have to be written again.
    auto fail = [&](const QString& what, int reason) {
        if (error)
            *error = QStringLiteral("%1 %2: %3").arg(what, QDir::toNativeSeparators(target), SystemReason(reason));
        ::unlink(QFile::encodeName(tempPath).constData());
        return false;
    };
    const QByteArray temp = QFile::encodeName(tempPath);
    const QByteArray destination = QFile::encodeName(target);
    // A read-only descriptor is enough for fchmod and fsync, and fsync covers what the writer
    // wrote through its own descriptor. O_NOFOLLOW refuses a link at the temporary name.
    const int fd = ::open(temp.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return fail(QStringLiteral("Cannot write"), errno);
    // The new file keeps the permissions of the one it replaces.
    struct stat old {};
    // lstat looks at the link itself, so a link at the target passes no permissions on; the rename
    // replaces it.
    if (::lstat(destination.constData(), &old) == 0 && S_ISREG(old.st_mode))
        fchmod(fd, old.st_mode & 07777);
    if (fsync(fd) != 0 && errno != EINVAL) {
        // Saved because the close may overwrite errno.
        const int reason = errno;
        ::close(fd);
        return fail(QStringLiteral("Cannot write"), reason);
    }
    ::close(fd);
    if (::rename(temp.constData(), destination.constData()) != 0)
        return fail(QStringLiteral("Cannot replace"), errno);
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

QString CheckRegularFile(const QString& path)
{
    const QString native = QDir::toNativeSeparators(path);
    if (path.isEmpty())
        return QStringLiteral("No file name");
    // stat follows links, so a link to a missing file is reported with the system's reason for the
    // missing file.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("%1: %2").arg(native, SystemReason(errno));
    if (S_ISREG(st.st_mode))
        return {};
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("%1 is a named pipe, not a file").arg(native);
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("%1 is a folder, not a file").arg(native);
    if (S_ISSOCK(st.st_mode))
        return QStringLiteral("%1 is a socket, not a file").arg(native);
    // With the kinds above ruled out, what remains is a character or block device.
    return QStringLiteral("%1 is a device, not a file").arg(native);
}

namespace {

// Returns an open descriptor that the caller must close, or -1. The size is set only on success.
int OpenForReading(const QString& path, QString* error, qint64* size, bool keepNonBlocking, bool followLink)
{
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("No file name");
        return -1;
    }
    // Non-blocking, so that opening a named pipe returns at once.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
    const int fd = ::open(QFile::encodeName(path).constData(), flags);
    if (fd < 0) {
        const int reason = errno;
        if (error) {
            // ELOOP alone does not prove that the last part is a link, as a loop of links earlier
            // in the path gives it too; lstat settles which message fits.
            struct stat st {};
            *error = !followLink && reason == ELOOP && ::lstat(QFile::encodeName(path).constData(), &st) == 0 &&
                             S_ISLNK(st.st_mode)
                         ? QStringLiteral("%1 is a link, not a file").arg(QDir::toNativeSeparators(path))
                         : QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), SystemReason(reason));
        }
        return -1;
    }
    struct stat st {};
    // Asked of the descriptor and not of the path, so the answer holds for the file actually
    // opened even if the path is given to another one meanwhile.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (error)
            *error = CheckRegularFile(path);
        // CheckRegularFile looks the path up afresh and finds no objection if a regular file has
        // taken its place since; the caller still needs a reason.
        if (error && error->isEmpty())
            *error = QStringLiteral("%1 is not a file").arg(QDir::toNativeSeparators(path));
        return -1;
    }
    if (!keepNonBlocking)
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (size)
        *size = qint64(st.st_size);
    return fd;
}

}  // namespace

int OpenRegularFileForReading(const QString& path, QString* error, qint64* size, bool keepNonBlocking)
{
    return OpenForReading(path, error, size, keepNonBlocking, true);
}

int OpenCardFileForReading(const QString& path, QString* error, qint64* size)
{
    return OpenForReading(path, error, size, false, false);
}

bool OpenRegularFile(QFile& file, const QString& path, QString* error, bool unbuffered)
{
    const int fd = OpenRegularFileForReading(path, error);
    if (fd < 0)
        return false;
    const QIODevice::OpenMode mode = unbuffered ? QIODevice::ReadOnly | QIODevice::Unbuffered : QIODevice::ReadOnly;
    // AutoCloseHandle makes the QFile close the descriptor later. When open fails, it is closed
    // here instead.
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

FolderListing::FolderListing(const QString& folder) : FolderListing(QFile::encodeName(folder).constData()) {}

FolderListing::FolderListing(const char* nativePath)
{
    do
        m_fd = ::open(nativePath, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (m_fd < 0 && errno == EINTR);
}

FolderListing::~FolderListing()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool FolderListing::next(const char** name, unsigned char* type)
{
    if (m_fd < 0)
        return false;
    // Asks the system for more only when the buffer is used up; one call usually brings several
    // entries.
    if (m_at >= m_size) {
        ssize_t n;
        do
            n = ::getdents64(m_fd, m_buffer, sizeof m_buffer);
        while (n < 0 && errno == EINTR);
        // The end of the folder and a read error both end the listing, and the caller cannot tell
        // them apart.
        if (n <= 0) {
            m_size = m_at = 0;
            return false;
        }
        m_size = long(n);
        m_at = 0;
    }
    // Entries vary in length, so d_reclen leads to the next one. The name handed out points into
    // m_buffer and holds only until a later call refills it; a caller that keeps it must copy it.
    const auto* entry = reinterpret_cast<const struct dirent64*>(m_buffer + m_at);
    m_at += entry->d_reclen;
    *name = entry->d_name;
    *type = entry->d_type;
    return true;
}

QString UniqueFileName(const QString& fileName)
{
    if (!QFileInfo::exists(fileName))
        return fileName;
    const int slash = int(fileName.lastIndexOf(u'/'));
    int dot = int(fileName.lastIndexOf(u'.'));
    // A dot before the last slash belongs to a folder: "/a.b/clip" has no extension and becomes
    // "/a.b/clip-1", while "/a.b/clip.mp4" becomes "/a.b/clip-1.mp4".
    if (dot <= slash)
        dot = int(fileName.size());
    const QString base = fileName.left(dot);
    const QString extension = fileName.mid(dot);
    for (int n = 1;; ++n) {
        const QString candidate = QStringLiteral("%1-%2%3").arg(base).arg(n).arg(extension);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

}  // namespace tl
