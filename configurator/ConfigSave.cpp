#include "ConfigSave.h"

#include "common/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <QTemporaryDir>

namespace tl {

namespace {

const QString kSettingName = QStringLiteral("setting.ini");
const QString kMasterName = QStringLiteral("master.ini");
// The config folder holds small text files; anything larger is left alone.
constexpr qint64 kMaxStagedFile = 4 * 1024 * 1024;

bool readWhole(const QString& path, QByteArray* bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

bool writeWhole(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool removeIfThere(const QString& path, QString* error)
{
    QFile file(path);
    if (!QFileInfo::exists(path) || file.remove())
        return true;
    *error = QStringLiteral("%1: %2").arg(path, file.errorString());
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

ConfigSaveResult SaveConfigFolder(const QString& root, bool replaceExisting,
                                  const std::function<void(const QString& settingPath)>& savers)
{
    const QString configDir = QDir::cleanPath(root + QStringLiteral("/config"));
    if (!QDir().mkpath(configDir) || !QFileInfo(configDir).isDir())
        return failed(QStringLiteral("%1: the folder could not be made").arg(configDir));

    QTemporaryDir stage(StandardFolder(Folder::Temp) + QStringLiteral("/configsave-XXXXXX"));
    if (!stage.isValid())
        return failed(stage.errorString());

    // What the card holds now; the savers work on a copy of it.
    QMap<QString, QByteArray> before;
    const QFileInfoList entries = QDir(configDir).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        if (entry.size() > kMaxStagedFile)
            continue;
        QByteArray bytes;
        if (!readWhole(entry.filePath(), &bytes)) {
            if (entry.fileName() == kSettingName)
                return failed(QStringLiteral("%1: the file could not be read").arg(entry.filePath()));
            continue;  // unreadable: not staged, so never written back or removed
        }
        before.insert(entry.fileName(), bytes);
        if (replaceExisting && entry.fileName() == kSettingName)
            continue;  // the savers start from an empty file
        QString error;
        if (!writeWhole(stage.filePath(entry.fileName()), bytes, &error))
            return failed(error);
    }

    savers(stage.filePath(kSettingName));

    // Write back what changed: setting.ini first, so that a failure there
    // leaves the card exactly as it was.
    QStringList after = QDir(stage.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    if (after.removeAll(kSettingName) > 0)
        after.prepend(kSettingName);
    else if (before.contains(kSettingName))
        after.prepend(QString());  // the savers left no setting.ini: remove the card's one first
    QString error;
    for (const QString& name : after) {
        if (name.isEmpty()) {
            if (!removeIfThere(ConfigFilePath(root, kSettingName), &error))
                return failed(error);
            continue;
        }
        QByteArray bytes;
        if (!readWhole(stage.filePath(name), &bytes))
            return failed(QStringLiteral("%1: the file could not be read").arg(stage.filePath(name)));
        const auto old = before.constFind(name);
        if (old != before.constEnd() && *old == bytes)
            continue;
        if (!writeWhole(QDir(configDir).filePath(name), bytes, &error))
            return failed(error);
    }
    for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
        if (it.key() == kSettingName || QFileInfo::exists(stage.filePath(it.key())))
            continue;
        if (!removeIfThere(QDir(configDir).filePath(it.key()), &error))
            return failed(error);
    }
    if (replaceExisting && !removeIfThere(ConfigFilePath(root, kMasterName), &error))
        return failed(error);
    return {true, {}};
}

}  // namespace tl
