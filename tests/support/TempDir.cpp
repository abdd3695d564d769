/*
 * Gives the file tests folders on the real disk: one that vanishes with its object, and one that
 * refuses new files while a guard object lives. The guard locks the folder in its constructor,
 * tests whether the lock took, and unlocks in its destructor, so it must go before the folder
 * around it is removed.
 */
#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tl::test {

TempDir::TempDir() : m_dir(QDir::tempPath() + QStringLiteral("/tltest-XXXXXX")) {}

QString TempDir::write(const QString& name, const QByteArray& bytes) const
{
    const QString path = file(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return path;
}

QByteArray TempDir::read(const QString& name) const
{
    QFile f(QFileInfo(name).isAbsolute() ? name : file(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool RunningAsRoot()
{
    return geteuid() == 0;
}

namespace {
bool setImmutable(const QString& path, bool on)
{
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        // Only the immutable bit changes; the folder's other flags are written back as read.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return ok;
}
}  // namespace

ReadOnlyFolder::ReadOnlyFolder(const QString& path) : m_path(path)
{
    chmod(QFile::encodeName(path).constData(), 0555);
    if (RunningAsRoot())
        m_immutable = setImmutable(path, true);
    // The probe really creates a file: when that works the lock did not hold, so the file is
    // removed again.
    QFile probe(path + QStringLiteral("/.probe"));
    m_effective = !probe.open(QIODevice::WriteOnly);
    if (!m_effective)
        probe.remove();
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    // The flag has to go first: while it is set, the chmod below fails.
    if (m_immutable)
        setImmutable(m_path, false);
    chmod(QFile::encodeName(m_path).constData(), 0755);
}

}  // namespace tl::test
