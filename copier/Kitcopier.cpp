#include "Kitcopier.h"

#include "common/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace tl::copier {

CopyRequest ParseArguments(const QStringList& args)
{
    CopyRequest request;
    QStringList sourceParts;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("|")) {
            request.hasBar = true;
            if (i + 1 < args.size())
                request.mode = WToL(args[i + 1]);
            break;
        }
        sourceParts << args[i];
    }
    request.source = sourceParts.join(u' ');
    return request;
}

QString LastMatchingName(const QString& source)
{
    if (source.isEmpty())
        return {};
    const QFileInfo info(source);
    const QString pattern = info.fileName();
    if (pattern.isEmpty())
        return {};
    QDir dir = info.dir();
    const QStringList names = dir.entryList(QStringList{pattern},
                                            QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    return names.isEmpty() ? QString() : names.last();
}

QString DestinationPath(const QString& currentFolder, long mode, const QString& matchedName)
{
    switch (mode) {
    case 1:
        return QDir(currentFolder).filePath(QStringLiteral("tunekit.exe"));
    case 2:
        return matchedName.isEmpty() ? QString() : QDir(currentFolder).filePath(matchedName);
    default:
        return QDir(currentFolder).filePath(QStringLiteral("setup.exe"));
    }
}

namespace {

bool sameFile(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

}  // namespace

CopyOutcome RunCopy(const QStringList& args, const QString& currentFolder)
{
    const CopyRequest request = ParseArguments(args);
    if (!request.hasBar)
        return {CopyResult::BadCommandLine, {}, QStringLiteral("usage: Kitcopier SOURCE | MODE")};
    if (request.source.isEmpty())
        return {CopyResult::NoSource, {}, QStringLiteral("no source file named")};

    const QString destination =
        DestinationPath(currentFolder, request.mode, LastMatchingName(request.source));
    if (destination.isEmpty())
        return {CopyResult::NoSource, {}, QStringLiteral("no file matches %1").arg(request.source)};

    if (!QFileInfo(request.source).isFile())
        return {CopyResult::NoSource, destination, QStringLiteral("no such file: %1").arg(request.source)};
    QFile source(request.source);
    if (!source.open(QIODevice::ReadOnly))
        return {CopyResult::NoSource, destination,
                QStringLiteral("cannot read %1: %2").arg(request.source, source.errorString())};

    // Copying a file onto itself would only risk it.
    if (sameFile(request.source, destination))
        return {CopyResult::AlreadyInPlace, destination, {}};

    // A read-only destination is replaced: clear its read-only bit first,
    // keeping its other permissions.
    QFileInfo existing(destination);
    if (existing.exists()) {
        if (!existing.isFile())
            return {CopyResult::Failed, destination, QStringLiteral("%1 is not a file").arg(destination)};
        QFile::setPermissions(destination, QFile::permissions(destination) | QFile::WriteOwner);
    }

    QSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly))
        return {CopyResult::Failed, destination, out.errorString()};
    char buffer[1 << 16];
    for (;;) {
        const qint64 got = source.read(buffer, sizeof buffer);
        if (got < 0) {
            out.cancelWriting();
            return {CopyResult::Failed, destination, source.errorString()};
        }
        if (got == 0)
            break;
        if (out.write(buffer, got) != got) {
            out.cancelWriting();
            return {CopyResult::Failed, destination, out.errorString()};
        }
    }
    if (!out.commit())
        return {CopyResult::Failed, destination, out.errorString()};
    // The copy carries the source's permissions (a setup program stays
    // executable), as a file copy does.
    QFile::setPermissions(destination, QFile::permissions(request.source));
    return {CopyResult::Copied, destination, {}};
}

}  // namespace tl::copier
