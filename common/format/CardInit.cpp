/*
 * Prepares a removable card for the recorder and ejects cards. OnInitSD checks the chosen volume,
 * copies the card's files into a fresh backup folder, runs the format dialog, finds or remakes the
 * mount, then writes folders, configuration and extra files. What it copies and creates comes from
 * a CardInitPlan built by one of the two plan functions. File copies go through copyChecked, and
 * destinations that fail are collected for one message. Once a format has started, the backup
 * folder is deleted only if it holds none of the plan's files or no write failed.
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

// ok tells a file that would not open from an empty one, since both give an empty array.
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
    // A file cannot replace a folder of the same name, so give up before touching anything.
    if (QFileInfo(dst).isDir())
        return false;
    // QFile::copy refuses to overwrite, so an older file has to go first. If the copy then fails,
    // the old content is gone as well.
    QFile::remove(dst);
    if (!QFile::copy(src, dst))
        return false;
    bool okSrc = false, okDst = false;
    // Both opens must succeed besides the bytes being equal: two files that failed to open would
    // give two empty arrays, which compare equal.
    const QByteArray a = contents(src, &okSrc), b = contents(dst, &okDst);
    return okSrc && okDst && a == b;
}

// Creates the file, or cuts an existing one to zero length. The parent folder must exist already,
// because QFile::open creates none.
bool createEmpty(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.flush() && f.size() == 0;
}

// cleanPath drops doubled separators, so a root with a trailing slash works too: "/mnt/card/" and
// "config" give "/mnt/card/config".
QString join(const QString& a, const QString& b)
{
    return QDir::cleanPath(a + u'/' + b);
}

QStringList namesOf(const CardInitPlan& plan)
{
    QStringList names;
    for (const CardFile& f : plan.files)
        names << f.name;
    return names;
}

// Deletes just the plan's files. rmdir removes only an empty folder, so anything else put there
// stays, and the folder with it.
void removeBackups(const QString& dir, const QStringList& names)
{
    for (const QString& name : names)
        QFile::remove(join(dir, name));
    QDir().rmdir(dir);
}

// A folder of its own for each run, so that a backup kept after a failed
// run is never emptied by the next one.
QString makeRunFolder(const QString& parent)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // A second run within the same second finds the plain stamp taken and gets the stamp with
    // "-1", the next one "-2".
    for (int n = 0;; ++n) {
        const QString dir = join(parent, n == 0 ? stamp : QStringLiteral("%1-%2").arg(stamp).arg(n));
        // mkpath also succeeds for a folder that is already there, so the exists check is what
        // keeps two runs apart.
        if (!QFileInfo::exists(dir) && QDir().mkpath(dir))
            return dir;
        // Ends the loop when no folder can be made, for example below a read-only parent. OnInitSD
        // reports the empty result as BackupFailed.
        if (n > 1000)
            return {};
    }
}

// The run folder exists even when the card had none of the plan's files; this keeps the user from
// being sent to an empty folder.
bool anyBackup(const QString& dir, const QStringList& names)
{
    for (const QString& name : names)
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

// The same five names as in ConfiguratorCardPlan, so change both together. OnInitSD takes its
// names from the plan, not from this list.
const QStringList& BackupFileNames()
{
    static const QStringList names {QStringLiteral("setting.ini"), QStringLiteral("sdid.ini"),
                                    QStringLiteral("vehicleid.ini"), QStringLiteral("time.ini"),
                                    QStringLiteral("driver.inf")};
    return names;
}

CardInitPlan ConfiguratorCardPlan()
{
    CardInitPlan plan;
    // The order of the source places matters, because OnInitSD takes the first that exists: a
    // setting.ini in device_info wins over the one in config, yet is put back into config.
    const auto file = [](const char* name, QStringList from, const char* to) {
        return CardFile {QLatin1String(name), std::move(from), QLatin1String(to)};
    };
    plan.files = {
        file("setting.ini", {QStringLiteral("device_info/setting.ini"), QStringLiteral("config/setting.ini")},
             "config/setting.ini"),
        file("sdid.ini", {QStringLiteral("device_info/sdid.ini"), QStringLiteral("config/sdid.ini")},
             "config/sdid.ini"),
        file("vehicleid.ini", {QStringLiteral("device_info/vehicleid.ini"), QStringLiteral("config/vehicleid.ini")},
             "config/vehicleid.ini"),
        file("time.ini", {QStringLiteral("config/time.ini")}, "config/time.ini"),
        file("driver.inf", {QStringLiteral("driver.inf")}, "driver.inf"),
    };
    plan.folders = {QStringLiteral("config"), QStringLiteral("driving"), QStringLiteral("media"),
                    QStringLiteral("program"), QStringLiteral("media/normal"), QStringLiteral("media/event")};
    plan.writeDefaults = [](const CardInitEnv& env, const QString& root) {
        return CopyWorkingConfig(env.settingsDir, root);
    };
    plan.emptyFiles = {QStringLiteral("config/selfadj.ini")};
    plan.markerFiles = {QStringLiteral("config/clear_format_info")};
    return plan;
}

// Unlike the configurator's plan, each file here has a single source and goes back to that same
// place, and no empty or marker files are created.
CardInitPlan PlayerCardPlan(const QString& caption)
{
    CardInitPlan plan;
    plan.caption = caption;
    for (const char* name : {"setting.ini", "sdid.ini", "vehicleid.ini", "version.ini", "selfadj.ini"}) {
        const QString at = QStringLiteral("config/") + QLatin1String(name);
        plan.files.push_back({QLatin1String(name), {at}, at});
    }
    plan.files.push_back({QStringLiteral("driver.inf"), {QStringLiteral("driver.inf")}, QStringLiteral("driver.inf")});
    plan.folders = {QStringLiteral("config"), QStringLiteral("driving"), QStringLiteral("media"),
                    QStringLiteral("media/normal"), QStringLiteral("media/event")};
    // The player's default setting.ini, from its program folder.
    plan.writeDefaults = [](const CardInitEnv& env, const QString& root) {
        const QString src = join(env.moduleDir, QStringLiteral("setting.ini"));
        const QString dst = join(root, QStringLiteral("config/setting.ini"));
        // Only logs. copyChecked then fails on the missing source, so a missing default counts as
        // a failed write here, while CopyWorkingConfig skips it.
        if (env.log && !QFileInfo(src).isFile())
            env.log(QStringLiteral("Copy Failed"));
        return copyChecked(src, dst) ? QStringList() : QStringList {dst};
    };
    return plan;
}

// Resolves the path one part at a time, so each folder may differ in case too:
// "config/setting.ini" finds "CONFIG/Setting.INI". The result carries the names as they are on the
// card.
QString FindOnCard(const QString& root, const QString& relativePath)
{
    QString at = root;
    for (const QString& part : relativePath.split(u'/', Qt::SkipEmptyParts)) {
        const QString exact = join(at, part);
        // An exact name is preferred, which decides the case where a case-sensitive file system
        // holds two names differing only in case.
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

// root/config must exist, since the copy creates no folders; OnInitSD makes the plan's folders
// before it calls writeDefaults.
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

// env.backend and env.runFormatDialog must be set, as they are called without a check; the picker,
// beforeFormat, log and the plan's writeDefaults may be empty. An empty picker counts as a cancel.
// Up to the format dialog the card is only read, so the earlier returns leave its files as they
// were.
InitSdResult OnInitSD(CardInitEnv& env)
{
    const CardInitPlan& plan = env.plan;
    const QString caption = plan.caption.isEmpty() ? QCoreApplication::applicationName() : plan.caption;
    const auto say = [&](const QString& text) { ShowMessage(text, caption, MB_OK, env.owner); };
    const QStringList names = namesOf(plan);

    const auto picked = env.pickFolder ? env.pickFolder() : std::nullopt;
    if (!picked)
        return InitSdResult::Cancelled;

    // Only the root of a mounted removable card will do; a folder is refused
    // here, before anything is unmounted or copied.
    const auto card = env.backend->VolumeAt(*picked);
    if (!card || !card->removable || card->mountPoint.isEmpty()) {
        say(GetLangText(u"Message", u"NOTSDDRIVE", QStringLiteral("NOTSDDRIVE")));
        return InitSdResult::NotSdDrive;
    }
    // The shift turns bytes into whole MB of 1048576 bytes: 2000000000 bytes give 1907 and are
    // refused. An unknown size of -1 skips the test and goes on.
    if (card->totalBytes >= 0 && (card->totalBytes >> 20) < 3000) {
        say(GetLangText(u"Message", u"NOTSUPORTSD", QStringLiteral("NOTSUPORTSD")));
        return InitSdResult::NotSupported;
    }
    const QString root = card->mountPoint;
    const QString b = makeRunFolder(env.backupDir);

    // Backup: each file from the first place it exists. A file that exists
    // but cannot be kept aside stops the initialisation before the format.
    if (b.isEmpty()) {
        say(GetLangText(u"Message", u"BACKUPFAIL", QStringLiteral("BACKUPFAIL")) + u'\n' +
            QDir::toNativeSeparators(env.backupDir));
        return InitSdResult::BackupFailed;
    }
    // A file found in none of its places is no error: it is left out of the backup and later out
    // of the restore.
    for (const CardFile& f : plan.files) {
        QString from;
        for (const QString& candidate : f.from) {
            const QString found = FindOnCard(root, candidate);
            if (!found.isEmpty() && QFileInfo(found).isFile()) {
                from = found;
                break;
            }
        }
        if (!from.isEmpty() && !copyChecked(from, join(b, f.name))) {
            removeBackups(b, names);
            say(GetLangText(u"Message", u"BACKUPFAIL", QStringLiteral("BACKUPFAIL")) + u'\n' +
                QDir::toNativeSeparators(from));
            return InitSdResult::BackupFailed;
        }
    }

    if (env.beforeFormat)
        env.beforeFormat();
    // The backup must be complete by now, because a format started here may wipe the only other
    // copy of these files.
    const FormatDialogOutcome outcome = env.runFormatDialog(*card);
    if (outcome.result != IDOK) {
        // A format that ran may have wiped the card: its files stay in the backup.
        if (outcome.started && anyBackup(b, names))
            say(keptText(b));
        else
            removeBackups(b, names);
        return InitSdResult::FormatNotDone;
    }

    // The format unmounted the card, and the new label may give it a new
    // mount point: mount it again and work there.
    QString newRoot;
    // The device name is used, not the old root, as it is what still identifies the card after the
    // format. The system may have mounted it again by itself, and then that mount is used.
    const QStringList mounted = env.backend->MountPointsOf(card->device);
    if (!mounted.isEmpty()) {
        newRoot = mounted.first();
    } else {
        QString error;
        newRoot = env.backend->Mount(card->device, &error);
    }
    if (newRoot.isEmpty()) {
        QString text = GetLangText(u"Message", u"CARDNOTFOUND", QStringLiteral("CARDNOTFOUND"));
        if (anyBackup(b, names))
            text += u'\n' + keptText(b);
        say(text);
        return InitSdResult::CardNotFound;
    }

    // A failed write does not stop the flow: the rest is still attempted, and the message at the
    // end names each destination that failed.
    QStringList failed;
    for (const QString& folder : plan.folders) {
        if (!QDir().mkpath(join(newRoot, folder)))
            failed << join(newRoot, folder);
    }

    // The card's own configuration goes back only with its setting.ini;
    // without one the program's is written.
    if (outcome.noConfig) {
        // no configuration is written
    } else if (!outcome.backupConfig || !QFileInfo(join(b, QStringLiteral("setting.ini"))).isFile()) {
        // With the backup box ticked, this point is reached only when the card had no setting.ini
        // to keep. With the box clear the defaults are the normal choice, and nothing is logged.
        if (outcome.backupConfig && env.log)
            env.log(QStringLiteral("Backup config fail"));
        if (plan.writeDefaults)
            failed << plan.writeDefaults(env, newRoot);
    } else {
        // The files go to their fixed destination, wherever they were found. One that was never
        // backed up is skipped.
        for (const CardFile& f : plan.files) {
            const QString from = join(b, f.name);
            const QString to = join(newRoot, f.to);
            if (QFileInfo(from).isFile() && !copyChecked(from, to))
                failed << to;
        }
    }
    for (const QString& rel : plan.emptyFiles) {
        if (!createEmpty(join(newRoot, rel)))
            failed << join(newRoot, rel);
    }

    if (outcome.copyPlayer) {
        const QString pcsw = join(newRoot, QStringLiteral("pcsw"));
        // The result is not looked at here: without the folder the copy below fails and is
        // reported.
        QDir().mkpath(pcsw);
        const QString src = join(env.moduleDir, QStringLiteral("setup.exe"));
        if (QFileInfo(src).isFile() && !copyChecked(src, join(pcsw, QStringLiteral("setup.exe"))))
            failed << join(pcsw, QStringLiteral("setup.exe"));
    }
    if (outcome.copyTool) {
        const QString pcsw = join(newRoot, QStringLiteral("pcsw"));
        QDir().mkpath(pcsw);
        // The parentheses in the pattern are literal, so "tunekit(2).exe" matches and
        // "tunekit.exe" does not. No match means nothing to copy.
        const QStringList tools =
            QDir(env.moduleDir).entryList({QStringLiteral("tunekit(*).exe")}, QDir::Files, QDir::Name);
        for (const QString& name : tools) {
            if (!copyChecked(join(env.moduleDir, name), join(pcsw, name)))
                failed << join(pcsw, name);
        }
    }
    for (const QString& rel : plan.markerFiles) {
        if (!createEmpty(join(newRoot, rel)))
            failed << join(newRoot, rel);
    }

    if (!failed.isEmpty()) {
        QString text = GetLangText(u"Message", u"RESTOREFAIL", QStringLiteral("RESTOREFAIL"));
        for (const QString& f : failed)
            text += u'\n' + QDir::toNativeSeparators(f);
        if (anyBackup(b, names))
            text += u'\n' + keptText(b);
        say(text);
        return InitSdResult::WriteFailed;
    }
    // Every file was read back from the card as it was kept: the backup has
    // done its work.
    removeBackups(b, names);
    say(GetLangText(u"Message", u"INITSDCARDOK", QStringLiteral("INITSDCARDOK")));
    return InitSdResult::Done;
}

// Clears the matching path before ejecting, and does so whether or not the eject then succeeds.
// ejectPath goes last, since EjectDrive still needs it.
void OnEjectSD(EjectState& state, ICardBackend& backend, QObject* owner)
{
    if (state.loadSource.compare(state.ejectPath, Qt::CaseInsensitive) == 0) {
        state.loadSource.clear();
    } else if (state.saveTarget.compare(state.ejectPath, Qt::CaseInsensitive) == 0) {
        state.saveTarget.clear();
        if (state.forgetSaveChoice)
            state.forgetSaveChoice();
    }
    EjectDrive(state.ejectPath, backend, owner);
    state.ejectPath.clear();
}

bool EjectDrive(const QString& path, ICardBackend& backend, QObject* owner, const QString& caption)
{
    bool ok = false;
    QString error;
    if (!path.isEmpty()) {
        // The card is the mounted volume that holds the path.
        std::optional<CardVolume> card;
        // Climbs from the path to its mount point: for a card mounted at /media/card,
        // "/media/card/media/normal" takes two steps up. At "/" the parent equals the path itself,
        // which ends the loop.
        for (QString at = QDir::cleanPath(QFileInfo(path).absoluteFilePath());;) {
            card = backend.VolumeAt(at);
            const QString up = QFileInfo(at).path();
            if (card || up == at)
                break;
            at = up;
        }
        // Reaching the system's own volume does no harm: a volume that is not removable is never
        // ejected. In that case error stays empty and the message gives no reason.
        ok = card && card->removable && backend.Eject(card->device, &error);
    }
    QString text = QStringLiteral("%1 %2 ").arg(
        path, ok ? GetLangText(u"Message", u"REMOVEOK", QStringLiteral("REMOVEOK"))
                 : GetLangText(u"Message", u"REMOVEFAIL", QStringLiteral("REMOVEFAIL")));
    // Why the system refused (a program that keeps a file open on the card).
    if (!ok && !error.isEmpty())
        text += QStringLiteral(": ") + error;
    ShowMessage(text, caption.isEmpty() ? QCoreApplication::applicationName() : caption, MB_OK, owner);
    return ok;
}

}  // namespace tl::format
