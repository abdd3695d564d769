/*
 * Loads a settings file into the configurator's own pages, saves it again and reports which keys
 * that changed. RunCfgprobe reads the command line and calls Resave, either directly or through
 * WriteDefaults, which resaves an empty file. Resave copies IN to OUT, lets the dialog load and
 * save it, and reads OUT back from disk. It then compares the result with the same save made in
 * memory by pagesSave, and with IN for the report; ChangedKeys does both comparisons. The
 * configurator is reached through two global pointers, so only one HeadlessConfigurator may exist
 * at a time.
 */
#include "tools/cfgprobe/Cfgprobe.h"

#include "configurator/ConfigSave.h"
#include "configurator/ConfiguratorApp.h"
#include "configurator/ConfiguratorDlg.h"

#include "common/FileIo.h"
#include "common/Folders.h"
#include "common/Profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>

namespace tl::cfgprobe {

namespace {

const QString kUsage = QStringLiteral("usage: cfgprobe resave IN.ini OUT.ini [--edition 0|11|22]\n"
                                      "       cfgprobe defaults OUT.ini [--edition 0|11|22]");

// Reads a file to its end, or returns false with the reason in error.
bool readWhole(const QString& path, QByteArray* bytes, QString* error)
{
    QFile file;
    if (!OpenRegularFile(file, path, error))
        return false;
    *bytes = file.readAll();
    // readAll returns what it has got so far when a read fails, so without this check a part of a
    // file would pass for all of it.
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// A card keeps its settings as <root>/config/setting.ini.
bool isCardSettingFile(const QFileInfo& file)
{
    // Both names are compared with case: /mnt/card/config/setting.ini is a card's file,
    // /mnt/card/Config/setting.ini is not.
    return file.fileName() == QLatin1String("setting.ini") && file.absoluteDir().dirName() == QLatin1String("config");
}

// The configurator of an edition with its start-up folders in a private
// place: nothing of the user's own configurator is read or written.
class HeadlessConfigurator {
public:
    // The order of the steps matters: App.ini first, then the application, then the dialog, each
    // global pointer being set before the next step that may use it.
    explicit HeadlessConfigurator(int edition) : m_home(StandardFolder(Folder::Temp) + QStringLiteral("/cfgprobe-XXXXXX"))
    {
        // The edition reaches the configurator only through this file in its private module
        // folder.
        QFile appIni(m_home.filePath(QStringLiteral("App.ini")));
        if (appIni.open(QIODevice::WriteOnly))
            appIni.write("[GUI]\r\nVender=" + QByteArray::number(edition) + "\r\n");
        // Closing writes out what is buffered, so the file is complete before the application is
        // made.
        appIni.close();
        ConfiguratorStartupEnv env;
        env.currentDir = m_home.path();
        env.configBase = m_home.filePath(QStringLiteral("config"));
        env.homeDir = m_home.path();
        env.tempDir = m_home.path();
        env.moduleDir = m_home.path();
        m_app = std::make_unique<CConfiguratorApp>(env);
        g_pConfiguratorApp = m_app.get();
        m_app->LoadLanguage();
        m_dlg = std::make_unique<CConfiguratorDlg>(*m_app);
        g_pConfiguratorDlg = m_dlg.get();
        // A probe reports; it never asks for the configuration password.
        m_dlg->setPasswordPrompt([](int) { return true; });
        // A temporary folder that could not be made is noticed only here, so callers must ask ok()
        // before they use dlg().
        m_ok = m_home.isValid() && m_dlg->InitDialog();
    }
    ~HeadlessConfigurator()
    {
        // The dialog goes first, while both global pointers are still set, as its destructor may
        // need them. The application follows with the members.
        m_dlg.reset();
        g_pConfiguratorDlg = nullptr;
        g_pConfiguratorApp = nullptr;
    }
    // A copy's destructor would clear the global pointers while the first object was still in use.
    HeadlessConfigurator(const HeadlessConfigurator&) = delete;
    HeadlessConfigurator& operator=(const HeadlessConfigurator&) = delete;

    bool ok() const { return m_ok; }
    CConfiguratorDlg& dlg() { return *m_dlg; }

private:
    // Members are destroyed from the last to the first, so the folder is removed only after the
    // dialog and the application are gone.
    QTemporaryDir m_home;
    std::unique_ptr<CConfiguratorApp> m_app;
    std::unique_ptr<CConfiguratorDlg> m_dlg;
    bool m_ok = false;
};

// The pages' keys as a save puts them into a file that held start, made
// again in memory. A save whose write failed unnoticed would otherwise pass
// for one that changed nothing. Companion files go to scratchPath's folder.
QByteArray pagesSave(CConfiguratorDlg& dlg, const QByteArray& start, const QString& scratchPath)
{
    // Starting from the given bytes keeps the keys that no page writes, just as a save into the
    // file does.
    ProfileFile ini;
    ini.loadBytes(start);
    for (int index : {PAGE_DEVICE, PAGE_RECORD, PAGE_EVENT, PAGE_SYSTEM, PAGE_CONNECTIVITY, PAGE_SERVERSERVICE}) {
        // An index whose page is missing or is no CSettingPage is passed over.
        if (auto* page = dynamic_cast<CSettingPage*>(dlg.page(index)))
            page->SaveToProfile(ini, scratchPath);
    }
    return ini.toBytes();
}

// A key that is absent becomes null, which keeps it apart from a key with an empty value.
QJsonValue jsonText(const std::optional<QString>& text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

}  // namespace

// Lists new and changed keys first, then removed ones. With a=1, b=2 before and a=3, c=4 after,
// the result is a from 1 to 3, c from nothing to 4, and b from 2 to nothing. Only keys and their
// values count, so two files that differ just in layout give an empty list.
QList<KeyChange> ChangedKeys(const QByteArray& before, const QByteArray& after)
{
    ProfileFile was, now;
    was.loadBytes(before);
    now.loadBytes(after);
    QList<KeyChange> changes;
    auto walk = [&changes](const ProfileFile& from, const ProfileFile& other, bool added) {
        QSet<QString> sections;
        for (const QString& section : from.sectionNames()) {
            if (sections.contains(section))
                continue;  // readers take the first section of a name
            sections.insert(section);
            QSet<QString> keys;
            for (const auto& [key, value] : from.readSection(section)) {
                // A repeated key is reported once, with the value readString gives for it.
                if (keys.contains(key))
                    continue;
                keys.insert(key);
                // Stays empty when the other file lacks the key, so that an absent key and an
                // empty value remain different.
                std::optional<QString> there;
                if (other.hasKey(section, key))
                    there = other.readString(section, key);
                if (added && (!there || *there != from.readString(section, key)))
                    changes.append({section, key, there, from.readString(section, key)});
                else if (!added && !there)
                    changes.append({section, key, from.readString(section, key), std::nullopt});
            }
        }
    };
    walk(now, was, true);
    // The second walk reports only keys that are gone; changed ones were listed by the first and
    // would otherwise appear twice.
    walk(was, now, false);
    return changes;
}

// Failures before OUT is first written return through fail; later ones go through failRestored,
// which calls restore before it reports.
ResaveResult Resave(const QString& in, const QString& out, int edition)
{
    ResaveResult r;
    auto fail = [&r](const QString& error) {
        r.ok = false;
        r.error = error;
        return r;
    };
    QByteArray inBytes;
    QString error;
    // IN is read whole before anything is written, because OUT may be the same file.
    if (!readWhole(in, &inBytes, &error))
        return fail(error);
    const QFileInfo outInfo(out);
    if (!outInfo.absoluteDir().exists())
        return fail(QStringLiteral("%1: the folder does not exist").arg(outInfo.absolutePath()));
    if (outInfo.exists() && !outInfo.isFile())
        return fail(QStringLiteral("%1: not a file").arg(out));
    // With one file for both, the copying step is left out, and so is restore's work.
    const bool same = SameFilePath(in, out);

    // What OUT holds now, put back when the save fails after the copy.
    std::optional<QByteArray> outBefore;
    // The optional tells an OUT that did not exist from one that was empty: the first is removed
    // again by restore, the second written back empty.
    if (!same && outInfo.exists()) {
        QByteArray bytes;
        if (!readWhole(out, &bytes, &error))
            return fail(error);
        outBefore = bytes;
    }
    // Returns an empty text when OUT is as it was, otherwise the reason why it is not.
    auto restore = [&]() -> QString {
        if (same)
            return {};
        QString why;
        if (outBefore)
            return WriteFileAtomically(out, *outBefore, &why) ? QString() : why;
        QFile file(out);
        return !file.exists() || file.remove() ? QString() : QStringLiteral("%1: %2").arg(out, file.errorString());
    };
    auto failRestored = [&](const QString& why) {
        // The first error stays in front; a failed restore is added to it, so the user learns that
        // OUT has changed.
        const QString notRestored = restore();
        return fail(notRestored.isEmpty() ? why
                                          : why + QStringLiteral("; and %1 could not be put back: %2").arg(out, notRestored));
    };

    // Started before OUT is touched, so a configurator that cannot start leaves nothing to put
    // back. It has to live as long as dlg is used.
    HeadlessConfigurator configurator(edition);
    if (!configurator.ok())
        return fail(QStringLiteral("the configurator could not start"));
    CConfiguratorDlg& dlg = configurator.dlg();

    if (!same && !WriteFileAtomically(out, inBytes, &error))
        return fail(error);

    // The dialog loads from OUT, which holds IN's bytes by now. The path is made absolute, so it
    // does not depend on the current folder.
    dlg.LoadSource = outInfo.absoluteFilePath();
    dlg.LoadSettings(1);

    if (isCardSettingFile(outInfo)) {
        // Goes up twice: /mnt/card/config/setting.ini gives /mnt/card/config and then /mnt/card,
        // the root that SaveConfigFolder is given.
        const QString root = QFileInfo(outInfo.absolutePath()).absolutePath();
        const ConfigSaveResult saved =
            SaveConfigFolder(root, false, [&dlg](const QString& path) { return dlg.SavePages(path); });
        if (!saved.ok)
            return failRestored(saved.error);
    } else {
        // The pages save into a private copy; the copy then replaces OUT.
        QTemporaryDir stage(StandardFolder(Folder::Temp) + QStringLiteral("/cfgprobe-XXXXXX"));
        // The private copy starts with IN's bytes, so keys the pages do not write come through
        // unchanged.
        const QString staged = stage.filePath(QStringLiteral("setting.ini"));
        if (!stage.isValid() || !WriteFileAtomically(staged, inBytes, &error))
            return failRestored(stage.isValid() ? error : stage.errorString());
        // SavePages returns its error as text; an empty text means that it worked.
        if (const QString saveError = dlg.SavePages(staged); !saveError.isEmpty())
            return failRestored(saveError);
        QByteArray savedBytes;
        // OUT is written only if the staged file could be read back whole.
        if (!readWhole(staged, &savedBytes, &error) || !WriteFileAtomically(out, savedBytes, &error))
            return failRestored(error);
    }

    QByteArray after;
    // The check uses what is really on disk, not the bytes that were meant to be written.
    if (!readWhole(out, &after, &error))
        return failRestored(error);
    QTemporaryDir scratch(StandardFolder(Folder::Temp) + QStringLiteral("/cfgprobe-XXXXXX"));
    // The same pages save once more into memory, from the same starting bytes, so any key that
    // differs in OUT was not written as it should have been.
    const QByteArray expected = pagesSave(dlg, inBytes, scratch.filePath(QStringLiteral("setting.ini")));
    if (!ChangedKeys(expected, after).isEmpty())
        return failRestored(QStringLiteral("%1: the save did not write what the pages hold").arg(out));
    // The comparison is with IN, not with what OUT held before the call.
    r.changed = ChangedKeys(inBytes, after);
    r.ok = true;
    return r;
}

// An empty file has no keys for the pages to load, so the save that follows writes the values they
// hold without any. The stage folder must last until Resave has read the file.
ResaveResult WriteDefaults(const QString& out, int edition)
{
    QTemporaryDir stage(StandardFolder(Folder::Temp) + QStringLiteral("/cfgprobe-XXXXXX"));
    const QString empty = stage.filePath(QStringLiteral("setting.ini"));
    QString error;
    if (!stage.isValid() || !WriteFileAtomically(empty, QByteArray(), &error)) {
        ResaveResult r;
        r.error = stage.isValid() ? error : stage.errorString();
        return r;
    }
    return Resave(empty, out, edition);
}

// A key the save added has null as before, and a key it removed has null as after.
QJsonObject ResaveReport(const QString& in, const QString& out, int edition, const ResaveResult& result)
{
    QJsonArray changed;
    for (const KeyChange& c : result.changed) {
        changed.append(QJsonObject{{QStringLiteral("section"), c.section},
                                   {QStringLiteral("key"), c.key},
                                   {QStringLiteral("before"), jsonText(c.before)},
                                   {QStringLiteral("after"), jsonText(c.after)}});
    }
    return QJsonObject{{QStringLiteral("in"), in},
                       {QStringLiteral("out"), out},
                       {QStringLiteral("edition"), edition},
                       {QStringLiteral("changed"), changed}};
}

// Returns 0 when done, 1 when the work failed and 2 for a wrong call. The report goes to out, and
// errors and usage go to err.
int RunCfgprobe(const QStringList& args, QTextStream& out, QTextStream& err)
{
    auto usage = [&err](const QString& why) {
        if (!why.isEmpty())
            err << "cfgprobe: " << why << "\n";
        err << kUsage << "\n";
        return 2;
    };
    const bool defaults = !args.isEmpty() && args[0] == QLatin1String("defaults");
    if (args.isEmpty() || (args[0] != QLatin1String("resave") && !defaults))
        return usage(args.isEmpty() ? QString() : QStringLiteral("unknown command %1").arg(args[0]));
    QStringList files;
    int edition = 0;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--edition")) {
            // An --edition at the end of the line yields an empty value and is refused like other
            // wrong ones. Comparing the text also refuses "011", which toInt would read as 11.
            const QString value = i + 1 < args.size() ? args[++i] : QString();
            if (value != QLatin1String("0") && value != QLatin1String("11") && value != QLatin1String("22"))
                return usage(QStringLiteral("--edition must be 0, 11 or 22"));
            edition = value.toInt();
        } else if (args[i].startsWith(QLatin1String("--"))) {
            return usage(QStringLiteral("unknown option %1").arg(args[i]));
        } else {
            // File names are gathered in order wherever they stand, so --edition may come before,
            // between or after them.
            files << args[i];
        }
    }
    if (defaults) {
        if (files.size() != 1)
            return usage(QStringLiteral("defaults takes OUT.ini"));
        const ResaveResult result = WriteDefaults(files[0], edition);
        if (!result.ok) {
            err << "cfgprobe: " << result.error << "\n";
            return 1;
        }
        // The defaults command prints nothing on success; only resave gives a report.
        return 0;
    }
    if (files.size() != 2)
        return usage(QStringLiteral("resave takes IN.ini and OUT.ini"));
    const ResaveResult result = Resave(files[0], files[1], edition);
    if (!result.ok) {
        err << "cfgprobe: " << result.error << "\n";
        return 1;
    }
    out << QJsonDocument(ResaveReport(files[0], files[1], edition, result)).toJson(QJsonDocument::Indented);
    return 0;
}

}  // namespace tl::cfgprobe
