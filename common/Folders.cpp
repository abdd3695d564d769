#include "Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <array>
#include <cerrno>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace tl {

namespace {

std::mutex g_mutex;
std::array<QString, 4> g_overrides;

QString programFolder()
{
    const QString own = QCoreApplication::instance()
                            ? QCoreApplication::applicationDirPath()
                            : QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
#ifdef TL_DATA_FROM_BIN
    // Installed, the files a program reads beside itself lie in the data
    // folder; a build folder holds them beside the programs.
    const QString marker = QStringLiteral("/zodirovulang_en.ini");
    if (!QFileInfo::exists(own + marker)) {
        const QString data = QDir::cleanPath(own + u'/' + QStringLiteral(TL_DATA_FROM_BIN));
        if (QFileInfo::exists(data + marker))
            return data;
    }
#endif
    return own;
}

// A folder of ours under the shared temp folder: made with mode 0700, and
// used only when it is a real folder owned by us (not a link someone planted).
QString privateTemp()
{
    const QString base = QDir::tempPath();
    const QString path = base + QStringLiteral("/tracklens-%1").arg(getuid());
    const QByteArray native = QFile::encodeName(path);
    mkdir(native.constData(), 0700);
    struct stat st {};
    if (lstat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid()) {
        if ((st.st_mode & 077) != 0)
            chmod(native.constData(), 0700);
        return path;
    }
    // Someone else holds the name: take a fresh unique folder instead.
    QByteArray pattern = QFile::encodeName(path + QStringLiteral("-XXXXXX"));
    if (char* made = mkdtemp(pattern.data()))
        return QFile::decodeName(made);
    // Never the shared folder itself: callers refuse to work without one.
    return {};
}

QString defaultFolder(Folder folder)
{
    switch (folder) {
    case Folder::Documents:
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    case Folder::UserConfig:
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    case Folder::Temp:
        return privateTemp();
    case Folder::Program:
        return programFolder();
    }
    return {};
}

}  // namespace

QString StandardFolder(Folder folder)
{
    QString path;
    {
        std::lock_guard lock(g_mutex);
        path = g_overrides[std::size_t(folder)];
    }
    if (path.isEmpty())
        path = defaultFolder(folder);
    if (folder != Folder::Program && !path.isEmpty())
        QDir().mkpath(path);
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

void SetFolderOverride(Folder folder, const QString& path)
{
    std::lock_guard lock(g_mutex);
    g_overrides[std::size_t(folder)] = path;
}

namespace {

// Takes the group's and others' bits from a file or folder of ours that is
// not a link; true when it is private afterwards.
bool makePrivate(const QByteArray& native, bool folder)
{
    struct stat st {};
    if (lstat(native.constData(), &st) != 0)
        return false;
    if (S_ISLNK(st.st_mode) || st.st_uid != getuid() || (folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)))
        return false;
    if ((st.st_mode & 077) == 0)
        return true;
    return chmod(native.constData(), st.st_mode & 07700) == 0;
}

}  // namespace

QString MakePrivateFolders(const QString& base, const QString& relative)
{
    if (base.isEmpty())
        return {};
    QString path = QDir::cleanPath(base);
    if (!QDir().mkpath(path))
        return {};
    for (const QString& part : relative.split(u'/', Qt::SkipEmptyParts)) {
        path += u'/' + part;
        const QByteArray native = QFile::encodeName(path);
        mkdir(native.constData(), 0700);
        makePrivate(native, true);
    }
    return QFileInfo(path).isDir() ? path : QString();
}

bool MakeFilePrivate(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (lstat(native.constData(), &st) != 0)
        return errno == ENOENT;
    return makePrivate(native, false);
}

}  // namespace tl
