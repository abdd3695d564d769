#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

}  // namespace tl::test
