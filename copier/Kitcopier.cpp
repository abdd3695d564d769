/*
 * Copies one file into a folder under a name chosen by a mode number. RunCopy drives the work:
 * ParseArguments splits the command line, MatchingSource finds the file, DestinationPath names the
 * copy, and the bytes then go block by block into an AtomicFile. All checks of source and
 * destination come before that file is opened, and the destination changes only at its commit.
 * Every way out is a CopyOutcome, whose error text is empty when the file is in place.
 */
#include "Kitcopier.h"

#include "common/FileIo.h"
#include "common/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace tl::copier {

CopyRequest ParseArguments(const QStringList& args)
{
    CopyRequest request;
    QStringList sourceParts;
    for (qsizetype i = 0; i < args.size(); ++i) {
        // The bar must be an argument of its own, and whatever follows the mode is ignored. The
        // arguments My, Setup.exe, | and 2 give the source "My Setup.exe" and mode 2; without a
        // mode it stays 0, which means setup.exe.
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

bool IsNamePattern(const QString& name)
{
    return name.contains(u'*') || name.contains(u'?');
}

QString MatchingSource(const QString& source)
{
    if (source.isEmpty())
        return {};
    const QFileInfo info(source);
    const QString name = info.fileName();
    if (name.isEmpty())
        return {};
    if (!IsNamePattern(name) && info.isFile())
        return info.filePath();  // the name as given wins over names differing in case

    // Only * and ? are wildcards; every other character ([ and ] too) stands for itself.
    QString expression;
    for (const QChar c : name) {
        if (c == u'*')
            expression += QStringLiteral(".*");
        else if (c == u'?')
            expression += u'.';
        else
            expression += QRegularExpression::escape(QString(c));
    }
    // The anchored pattern must cover the whole name, so "setup.exe" does not find "oldsetup.exe".
    const QRegularExpression anyCase(QRegularExpression::anchoredPattern(expression),
                                     QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression sameCase(QRegularExpression::anchoredPattern(expression));
    QStringList matches, exact;
    const QDir dir = info.dir();
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!anyCase.match(entry).hasMatch())
            continue;
        matches << entry;
        if (sameCase.match(entry).hasMatch())
            exact << entry;
    }
    // With "Kit*.exe", Kit1.exe beats kit9.exe because it matches in case.
    QStringList& chosen = exact.isEmpty() ? matches : exact;
    if (chosen.isEmpty())
        return {};
    // The order is by character code, not by number: kit10.exe sorts before kit9.exe, so kit9.exe
    // is taken.
    std::sort(chosen.begin(), chosen.end());
    return dir.filePath(chosen.last());
}

QString LastMatchingName(const QString& source)
{
    return QFileInfo(MatchingSource(source)).fileName();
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
    if (QFileInfo(b).isSymLink())
        return false;  // the link itself is what gets replaced
    const QString ca = QFileInfo(a).canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist, so a missing destination never
    // counts as the same file.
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

    // With a pattern, the file copied is its last match, as mode 2 names it.
    const QString matched = MatchingSource(request.source);
    const QString destination = DestinationPath(currentFolder, request.mode, QFileInfo(matched).fileName());
    // Modes other than 2 name a destination even when nothing matched, so matched needs its own
    // test.
    if (destination.isEmpty() || matched.isEmpty())
        return {CopyResult::NoSource, destination, QStringLiteral("no file matches %1").arg(request.source)};

    const QString notAFile = CheckRegularFile(matched);
    if (!notAFile.isEmpty())
        return {CopyResult::NoSource, destination, notAFile};
    QFile source(matched);
    if (!source.open(QIODevice::ReadOnly))
        return {CopyResult::NoSource, destination,
                QStringLiteral("cannot read %1: %2").arg(matched, source.errorString())};

    // Copying a file onto itself would only risk it.
    if (sameFile(matched, destination))
        return {CopyResult::AlreadyInPlace, destination, {}};

    // Whatever is at the destination (a read-only file, a symbolic link) is
    // replaced by a complete copy; a link is replaced, never written through.
    const QFileInfo existing(destination);
    // A folder at the destination stops the copy here. A link to a folder passes, since the link
    // itself gets replaced.
    if (existing.exists() && !existing.isSymLink() && !existing.isFile())
        return {CopyResult::Failed, destination, QStringLiteral("%1 is not a file").arg(destination)};

    AtomicFile out(destination);
    out.setFollowSymlink(false);
    if (!out.open())
        return {CopyResult::Failed, destination, out.errorString()};
    char buffer[1 << 16];
    for (;;) {
        // A read may return fewer bytes than the buffer holds, so exactly got bytes are written; 0
        // means the end and a negative value an error.
        const qint64 got = source.read(buffer, sizeof buffer);
        if (got < 0) {
            const QString reason = QStringLiteral("cannot read %1: %2").arg(matched, source.errorString());
            out.cancel();
            return {CopyResult::Failed, destination, reason};
        }
        if (got == 0)
            break;
        if (!out.write(buffer, got))
            return {CopyResult::Failed, destination, out.errorString()};
    }
    // The old destination stays in place up to this call. The permissions must be set after it,
    // since only then does the name lead to the new file; failing to set them does not change the
    // result.
    if (!out.commit())
        return {CopyResult::Failed, destination, out.errorString()};
    // The copy carries the source's permissions (a setup program stays
    // executable), as a file copy does.
    QFile::setPermissions(destination, QFile::permissions(matched));
    return {CopyResult::Copied, destination, {}};
}

}  // namespace tl::copier
