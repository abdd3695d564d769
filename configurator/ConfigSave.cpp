#include "ConfigSave.h"

#include "common/FileIo.h"
#include "common/Folders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tl {

namespace {

const QString kSettingName = QStringLiteral("setting.ini");
const QString kMasterName = QStringLiteral("master.ini");
const QString kStagePrefix = QStringLiteral("configsave-");
// The config folder holds small text files; anything larger is no file of
// the recorder's settings, and the save stops rather than guess.
constexpr qint64 kMaxStagedFile = 4 * 1024 * 1024;
// A staging folder of an earlier version (no process id in its name) is
// taken as left behind once it is this old.
constexpr qint64 kOldStageSeconds = 3600;

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// What a name of a folder holds, seen without following a link.
enum class Found { Missing, Link, File };

// Reads a regular file whole (never through a link, never blocking on a
// named pipe); a link or a missing file is reported as such and not read.
bool readPlainFile(const QString& path, Found* found, QByteArray* bytes, QString* error)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (lstat(name.constData(), &st) != 0) {
        if (errno == ENOENT) {
            *found = Found::Missing;
            return true;
        }
        *error = QStringLiteral("Cannot read %1: %2").arg(native(path), systemReason(errno));
        return false;
    }
    if (S_ISLNK(st.st_mode)) {
        *found = Found::Link;
        return true;
    }
    if (!S_ISREG(st.st_mode)) {
        const QString reason = CheckRegularFile(path);
        *error = reason.isEmpty() ? QStringLiteral("%1 is not a file").arg(native(path)) : reason;
        return false;
    }
    auto tooLarge = [&] {
        *error = QStringLiteral("%1 is larger than a settings file can be (more than %2 bytes)")
                     .arg(native(path))
                     .arg(kMaxStagedFile);
        return false;
    };
    if (st.st_size > kMaxStagedFile)
        return tooLarge();
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = QStringLiteral("Cannot read %1: %2").arg(native(path), systemReason(errno));
        return false;
    }
    QByteArray data;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int reason = errno;
            ::close(fd);
            *error = QStringLiteral("Cannot read %1: %2").arg(native(path), systemReason(reason));
            return false;
        }
        if (got == 0)
            break;
        data.append(buffer, got);
        if (data.size() > kMaxStagedFile) {
            ::close(fd);
            return tooLarge();
        }
    }
    ::close(fd);
    *found = Found::File;
    *bytes = std::move(data);
    return true;
}

// Writes a complete file; a link at the path is replaced, never followed.
bool writeWhole(const QString& path, const QByteArray& bytes, QString* error)
{
    AtomicFile file(path);
    file.setFollowSymlink(false);
    if (file.open() && file.write(bytes) && file.commit())
        return true;
    *error = file.errorString();
    return false;
}

// Removes what the name holds (a link itself, never what it leads to).
bool removeIfThere(const QString& path, QString* error)
{
    if (::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT)
        return true;
    *error = QStringLiteral("Cannot remove %1: %2").arg(native(path), systemReason(errno));
    return false;
}

ConfigSaveResult failed(const QString& error)
{
    return {false, error};
}

}  // namespace

QString ConfigFilePath(const QString& root, const QString& name)
{
    return QDir::cleanPath(root + QStringLiteral("/config/") + name);
}

bool SameFilePath(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo fa(a), fb(b);
    if (QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath()))
        return true;
    return fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath();
}

const QStringList& ConfigSaveFileNames()
{
    static const QStringList names = {kSettingName, QStringLiteral("selfadj.ini"), QStringLiteral("time.ini"),
                                      QStringLiteral("vehicleid.ini"), QStringLiteral("sdid.ini")};
    return names;
}

ConfigSaveResult SaveConfigFolder(const QString& root, bool replaceExisting, const ConfigSavers& savers)
{
    const QString configDir = QDir::cleanPath(root + QStringLiteral("/config"));
    if (QFileInfo(configDir).isSymLink())
        return failed(QStringLiteral("%1 is a symbolic link: the configuration is not written through it")
                          .arg(native(configDir)));
    if (!QDir().mkpath(configDir) || !QFileInfo(configDir).isDir())
        return failed(QStringLiteral("%1: the folder could not be made").arg(native(configDir)));

    const QString temp = StandardFolder(Folder::Temp);
    if (temp.isEmpty())
        return failed(QStringLiteral("No private temporary folder could be made"));
    // The process id in the name tells a later start whether the save that
    // made the folder may still be at work.
    QTemporaryDir stage(temp + u'/' + kStagePrefix + QString::number(getpid()) + QStringLiteral("-XXXXXX"));
    if (!stage.isValid())
        return failed(QStringLiteral("Cannot make a folder in %1: %2").arg(native(temp), stage.errorString()));

    // What the card holds now of the savers' files; they work on a copy.
    QMap<QString, QByteArray> before;
    for (const QString& name : ConfigSaveFileNames()) {
        if (replaceExisting && name == kSettingName)
            continue;  // the savers start from an empty file
        Found found = Found::Missing;
        QByteArray bytes;
        QString error;
        if (!readPlainFile(QDir(configDir).filePath(name), &found, &bytes, &error))
            return failed(error);
        if (found != Found::File)
            continue;  // a link is not followed: the savers start without it
        before.insert(name, bytes);
        if (!writeWhole(stage.filePath(name), bytes, &error))
            return failed(error);
    }

    const QString saversError = savers(stage.filePath(kSettingName));
    if (!saversError.isEmpty())
        return failed(saversError);

    // What the savers left, read whole before anything on the card changes.
    QMap<QString, QByteArray> after;
    const QStringList staged = QDir(stage.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : staged) {
        Found found = Found::Missing;
        QByteArray bytes;
        QString error;
        if (!readPlainFile(stage.filePath(name), &found, &bytes, &error))
            return failed(error);
        if (found == Found::File)
            after.insert(name, bytes);
    }

    // Write back what changed: setting.ini first, so that a failure there
    // leaves the card exactly as it was.
    QStringList order = after.keys();
    if (order.removeAll(kSettingName) > 0)
        order.prepend(kSettingName);
    QString error;
    if (replaceExisting && !after.contains(kSettingName)) {
        // The savers wrote none: the card's one goes first.
        if (!removeIfThere(ConfigFilePath(root, kSettingName), &error))
            return failed(error);
    }
    for (const QString& name : order) {
        const QByteArray& bytes = after[name];
        const auto old = before.constFind(name);
        if (old != before.constEnd() && *old == bytes)
            continue;
        if (!writeWhole(QDir(configDir).filePath(name), bytes, &error))
            return failed(error);
    }
    for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
        if (after.contains(it.key()))
            continue;
        if (!removeIfThere(QDir(configDir).filePath(it.key()), &error))
            return failed(error);
    }
    if (replaceExisting && !removeIfThere(ConfigFilePath(root, kMasterName), &error))
        return failed(error);
    return {true, {}};
}

int RemoveStaleConfigStaging(const QString& folder)
{
    if (folder.isEmpty())
        return 0;
    int removed = 0;
    const QFileInfoList entries = QDir(folder).entryInfoList({kStagePrefix + u'*'},
                                                             QDir::Dirs | QDir::Hidden | QDir::NoSymLinks
                                                                 | QDir::NoDotAndDotDot);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QFileInfo& entry : entries) {
        if (entry.ownerId() != getuid())
            continue;
        // "configsave-PID-XXXXXX", or "configsave-XXXXXX" of an earlier version.
        const QStringList parts = entry.fileName().mid(kStagePrefix.size()).split(u'-');
        bool stale = false;
        if (parts.size() == 2) {
            bool ok = false;
            const long pid = parts[0].toLong(&ok);
            if (!ok || pid <= 0)
                continue;
            stale = kill(pid_t(pid), 0) != 0 && errno == ESRCH;
        } else if (parts.size() == 1) {
            stale = entry.lastModified().secsTo(now) > kOldStageSeconds;
        }
        if (stale && QDir(entry.absoluteFilePath()).removeRecursively())
            ++removed;
    }
    return removed;
}

void CleanConfigStagingAtStart()
{
    RemoveStaleConfigStaging(StandardFolder(Folder::Temp));
}

}  // namespace tl
