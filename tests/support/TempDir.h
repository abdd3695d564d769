// A temporary folder for one test, removed with its contents afterwards.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace tl::test {

class TempDir {
public:
    TempDir();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    // Writes bytes to a file below the folder (making folders) and returns its path.
    QString write(const QString& name, const QByteArray& bytes) const;
    QByteArray read(const QString& name) const;

private:
    QTemporaryDir m_dir;
};

// True when running as root, which ignores file permissions.
bool RunningAsRoot();

// Makes a folder unwritable while it lives: mode 0555, and for root (whom
// modes do not stop) the file system's immutable flag. effective() says
// whether writing there really fails on this machine.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& path);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    bool effective() const { return m_effective; }

private:
    QString m_path;
    bool m_immutable = false;
    bool m_effective = false;
};

}  // namespace tl::test
