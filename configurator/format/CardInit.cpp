/*
 * Prepares a removable card for the recorder and ejects cards. The preparation checks the chosen
 * volume, copies its configuration files to a new backup folder, hands over to the format dialog,
 * finds the card's mount point again, builds the folder tree and writes the files back. The order
 * matters: the backup must be complete before the format starts, and it is deleted only when the
 * run no longer needs it. Write errors after the format are collected and shown together. Ejecting
 * climbs from a path to the volume that holds it.
 */
#include "CardInit.h"

#include "common/FileIo.h"
#include "common/Folders.h"
#include "common/LangText.h"
#include "common/MessageBox.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tl::format {

namespace {

void say(QObject* owner, const QString& text)
{
    ShowMessage(text, QCoreApplication::applicationName(), MB_OK, owner);
}

// `ok` tells an unreadable file from an empty one, since both give empty bytes; copyChecked needs
// this so that two failed reads do not count as equal.
QByteArray contents(const QString& path, bool* ok)
{
    QFile f;
    *ok = OpenRegularFile(f, path);
    return *ok ? f.readAll() : QByteArray();
}

// Copies src over dst and reads both back: true only when dst now holds
// exactly what src holds.
bool copyChecked(const QString& src, const QString& dst)
{
    if (QFileInfo(dst).isDir())
        return false;
    // QFile::copy refuses to overwrite, so the old file goes first; when the copy then fails, dst
    // no longer holds its former content.
    QFile::remove(dst);
    if (!QFile::copy(src, dst))
        return false;
    bool okSrc = false, okDst = false;
    const QByteArray a = contents(src, &okSrc), b = contents(dst, &okDst);
    return okSrc && okDst && a == b;
}

bool createEmpty(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.flush() && f.size() == 0;
}

QString join(const QString& a, const QString& b)
{
    return QDir::cleanPath(a + u'/' + b);
}

// The first of `candidates` (relative to root) that exists on the card.
QString firstOnCard(const QString& root, std::initializer_list<const char*> candidates)
{
    for (const char* c : candidates) {
        const QString found = FindOnCard(root, QString::fromLatin1(c));
        if (!found.isEmpty() && QFileInfo(found).isFile())
            return found;
    }
    return {};
}

void removeBackups(const QString& dir)
{
    for (const QString& name : BackupFileNames())
        QFile::remove(join(dir, name));
    QDir().rmdir(dir);
}

// A folder of its own for each run, so that a backup kept after a failed
// run is never emptied by the next one.
QString makeRunFolder(const QString& parent)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // Two runs in the same second get different folders: the stamp itself, then stamp-1, stamp-2
    // and so on. The limit ends the loop when no folder can be made, and the empty result makes
    // OnInitSD stop before the format.
    for (int n = 0;; ++n) {
        const QString dir = join(parent, n == 0 ? stamp : QStringLiteral("%1-%2").arg(stamp).arg(n));
        if (!QFileInfo::exists(dir) && QDir().mkpath(dir))
            return dir;
        if (n > 1000)
            return {};
    }
}

bool anyBackup(const QString& dir)
{
    for (const QString& name : BackupFileNames())
        if (QFileInfo::exists(join(dir, name)))
            return true;
    return false;
}

QString keptText(const QString& dir)
{
    return GetLangText(u"Message", u"BACKUPKEPT", QStringLiteral("BACKUPKEPT")) + u'\n' +
           QDir::toNativeSeparators(dir);
}

}  // namespace

QString DefaultCardBackupDir()
{
    return StandardFolder(Folder::Documents) + QStringLiteral("/Tracklens Configurator/Card backup");
}

const QStringList& BackupFileNames()
{
    // OnInitSD's source and restore tables use these same names, and anyBackup and removeBackups
    // look for nothing else. A file added only to the source table would be missed by the first
    // and keep the second from removing the folder.
    static const QStringList names {QStringLiteral("setting.ini"), QStringLiteral("sdid.ini"),
                                    QStringLiteral("vehicleid.ini"), QStringLiteral("time.ini"),
                                    QStringLiteral("driver.inf")};
    return names;
}

QString FindOnCard(const QString& root, const QString& relativePath)
{
    // Resolves one path part at a time, so the case may differ at each level. For
    // config/setting.ini on a card holding CONFIG/Setting.ini, the first pass finds CONFIG and the
    // second Setting.ini inside it. An exact match wins over one that differs in case.
    QString at = root;
    for (const QString& part : relativePath.split(u'/', Qt::SkipEmptyParts)) {
        const QString exact = join(at, part);
        if (QFileInfo::exists(exact)) {
            at = exact;
            continue;
        }
        QString match;
        for (const QString& entry : QDir(at).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                match = entry;
                break;
            }
        }
        if (match.isEmpty())
            return {};
        at = join(at, match);
    }
    return at;
}

// Creates no folders: root/config must exist already, which OnInitSD sees to before calling.
QStringList CopyWorkingConfig(const QString& settingsDir, const QString& root)
{
    QStringList failed;
    for (const char* name : {"setting.ini", "selfadj.ini"}) {
        const QString src = join(settingsDir, QStringLiteral("config/") + QLatin1String(name));
        const QString dst = join(root, QStringLiteral("config/") + QLatin1String(name));
        if (QFileInfo(src).isFile() && !copyChecked(src, dst))
            failed << dst;
    }
    return failed;
}

// `env.backend` and `env.runFormatDialog` must be set by the caller; an unset pickFolder counts as
// a cancel.
InitSdResult OnInitSD(CardInitEnv& env)
{
    const auto picked = env.pickFolder ? env.pickFolder() : std::nullopt;
    if (!picked)
        return InitSdResult::Cancelled;

    // Only the root of a mounted removable card will do; a folder is refused
    // here, before anything is unmounted or copied.
    const auto card = env.backend->VolumeAt(*picked);
    if (!card || !card->removable || card->mountPoint.isEmpty()) {
        say(env.owner, GetLangText(u"Message", u"NOTSDDRIVE", QStringLiteral("NOTSDDRIVE")));
        return InitSdResult::NotSdDrive;
    }
    // The shift turns bytes into whole MiB, rounding down: 3,145,728,000 bytes give 3000 and pass,
    // one byte less gives 2999 and is refused. An unknown size (-1) skips the check.
    if (card->totalBytes >= 0 && (card->totalBytes >> 20) < 3000) {
        say(env.owner, GetLangText(u"Message", u"NOTSUPORTSD", QStringLiteral("NOTSUPORTSD")));
        return InitSdResult::NotSupported;
    }
    const QString root = card->mountPoint;
    const QString b = makeRunFolder(env.backupDir);

    // Backup: each file from the first place it exists. A file that exists
    // but cannot be kept aside stops the initialisation before the format.
    if (b.isEmpty()) {
        say(env.owner, GetLangText(u"Message", u"BACKUPFAIL", QStringLiteral("BACKUPFAIL")) + u'\n' +
                           QDir::toNativeSeparators(env.backupDir));
        return InitSdResult::BackupFailed;
    }
    struct Source {
        const char* name;
        std::initializer_list<const char*> from;
    };
    const Source sources[] = {
        {"setting.ini", {"device_info/setting.ini", "config/setting.ini"}},
        {"sdid.ini", {"device_info/sdid.ini", "config/sdid.ini"}},
        {"vehicleid.ini", {"device_info/vehicleid.ini", "config/vehicleid.ini"}},
        {"time.ini", {"config/time.ini"}},
        {"driver.inf", {"driver.inf"}},
    };
    for (const Source& s : sources) {
        // A file absent from the card is skipped without an error. One failed copy drops the whole
        // run folder, which loses nothing because the card has not been formatted yet.
        const QString from = firstOnCard(root, s.from);
        if (!from.isEmpty() && !copyChecked(from, join(b, QLatin1String(s.name)))) {
            removeBackups(b);
            say(env.owner, GetLangText(u"Message", u"BACKUPFAIL", QStringLiteral("BACKUPFAIL")) + u'\n' +
                               QDir::toNativeSeparators(from));
            return InitSdResult::BackupFailed;
        }
    }

    const FormatDialogOutcome outcome = env.runFormatDialog(*card);
    if (outcome.result != IDOK) {
        // A format that ran may have wiped the card: its files stay in the backup.
        if (outcome.started && anyBackup(b))
            say(env.owner, keptText(b));
        else
            removeBackups(b);
        return InitSdResult::FormatNotDone;
    }

    // The format unmounted the card, and the new label may give it a new
    // mount point: mount it again and work there.
    QString newRoot;
    // The lookup goes by device, because the old root may no longer be valid. If the card is
    // already mounted again, its first mount point is taken and no second mount is tried.
    const QStringList mounted = env.backend->MountPointsOf(card->device);
    if (!mounted.isEmpty()) {
        newRoot = mounted.first();
    } else {
        QString error;
        newRoot = env.backend->Mount(card->device, &error);
    }
    if (newRoot.isEmpty()) {
        QString text = GetLangText(u"Message", u"CARDNOTFOUND", QStringLiteral("CARDNOTFOUND"));
        if (anyBackup(b))
            text += u'\n' + keptText(b);
        say(env.owner, text);
        return InitSdResult::CardNotFound;
    }

    QStringList failed;
    for (const char* folder : {"config", "driving", "media", "program", "media/normal", "media/event"}) {
        if (!QDir().mkpath(join(newRoot, QLatin1String(folder))))
            failed << join(newRoot, QLatin1String(folder));
    }

    const QString config = join(newRoot, QStringLiteral("config"));
    if (outcome.noConfig) {
        // no configuration is written
    } else if (!outcome.backupConfig || !QFileInfo(join(b, QStringLiteral("setting.ini"))).isFile()) {
        failed << CopyWorkingConfig(env.settingsDir, newRoot);
    } else {
        const struct {
            const char* name;
            QString to;
        } restores[] = {
            {"setting.ini", join(config, QStringLiteral("setting.ini"))},
            {"sdid.ini", join(config, QStringLiteral("sdid.ini"))},
            {"vehicleid.ini", join(config, QStringLiteral("vehicleid.ini"))},
            {"time.ini", join(config, QStringLiteral("time.ini"))},
            {"driver.inf", join(newRoot, QStringLiteral("driver.inf"))},
        };
        // A name missing from the backup was not found on the card either, so it is skipped
        // without an error. driver.inf returns to the card's root, the others go to config even
        // when they were read from device_info.
        for (const auto& r : restores) {
            const QString from = join(b, QLatin1String(r.name));
            if (QFileInfo(from).isFile() && !copyChecked(from, r.to))
                failed << r.to;
        }
    }
    const QString selfadj = join(config, QStringLiteral("selfadj.ini"));
    if (!createEmpty(selfadj))
        failed << selfadj;

    if (outcome.copyPlayer) {
        const QString pcsw = join(newRoot, QStringLiteral("pcsw"));
        QDir().mkpath(pcsw);
        const QString src = join(env.moduleDir, QStringLiteral("setup.exe"));
        if (QFileInfo(src).isFile() && !copyChecked(src, join(pcsw, QStringLiteral("setup.exe"))))
            failed << join(pcsw, QStringLiteral("setup.exe"));
    }
    if (outcome.copyTool) {
        const QString pcsw = join(newRoot, QStringLiteral("pcsw"));
        QDir().mkpath(pcsw);
        // The parentheses are literal and the star is the wildcard, so a name such as
        // tunekit(2).exe matches. Without a match the list is empty and nothing is copied.
        const QStringList tools =
            QDir(env.moduleDir).entryList({QStringLiteral("tunekit(*).exe")}, QDir::Files, QDir::Name);
        for (const QString& name : tools) {
            if (!copyChecked(join(env.moduleDir, name), join(pcsw, name)))
                failed << join(pcsw, name);
        }
    }
    const QString marker = join(config, QStringLiteral("clear_format_info"));
    if (!createEmpty(marker))
        failed << marker;

    // After the format the backup may hold the only copy of the card's files, so a failure returns
    // before removeBackups.
    if (!failed.isEmpty()) {
        QString text = GetLangText(u"Message", u"RESTOREFAIL", QStringLiteral("RESTOREFAIL"));
        for (const QString& f : failed)
            text += u'\n' + QDir::toNativeSeparators(f);
        if (anyBackup(b))
            text += u'\n' + keptText(b);
        say(env.owner, text);
        return InitSdResult::WriteFailed;
    }
    removeBackups(b);
    say(env.owner, GetLangText(u"Message", u"INITSDCARDOK", QStringLiteral("INITSDCARDOK")));
    return InitSdResult::Done;
}

void OnEjectSD(EjectState& state, ICardBackend& backend, QObject* owner)
{
    if (state.loadSource.compare(state.ejectPath, Qt::CaseInsensitive) == 0) {
        state.loadSource.clear();
    } else if (state.saveTarget.compare(state.ejectPath, Qt::CaseInsensitive) == 0) {
        state.saveTarget.clear();
        if (state.forgetSaveChoice)
            state.forgetSaveChoice();
    }
    // EjectDrive takes the path by reference, so it must be cleared after the call, not before.
    EjectDrive(state.ejectPath, backend, owner);
    state.ejectPath.clear();
}

bool EjectDrive(const QString& path, ICardBackend& backend, QObject* owner)
{
    bool ok = false;
    if (!path.isEmpty()) {
        // The card is the mounted volume that holds the path.
        std::optional<CardVolume> card;
        // Climbs until a volume is mounted at the current path: /media/CARD/config/setting.ini is
        // tried first, then /media/CARD/config, then /media/CARD. At / the parent equals the path
        // itself, which ends the loop.
        for (QString at = QDir::cleanPath(QFileInfo(path).absoluteFilePath());;) {
            card = backend.VolumeAt(at);
            const QString up = QFileInfo(at).path();
            if (card || up == at)
                break;
            at = up;
        }
        QString error;
        ok = card && card->removable && backend.Eject(card->device, &error);
    }
    const QString text = ok ? GetLangText(u"Message", u"REMOVEOK", QStringLiteral("REMOVEOK"))
                            : GetLangText(u"Message", u"REMOVEFAIL", QStringLiteral("REMOVEFAIL"));
    // Passing both values to one arg call keeps a %1 or %2 inside the path from being replaced.
    say(owner, QStringLiteral("%1 %2 ").arg(path, text));
    return ok;
}

}  // namespace tl::format
