/*
 * Chooses the edition from App.ini and prepares the folder and files the configurator keeps for
 * the user. The order matters: the vender code names the folders, the settings folder must exist
 * before App.ini is copied there, and SelfAdj is read from that copy. If no folder can be made,
 * its paths stay empty and the steps that need them are skipped.
 */
#include "Editions.h"

#include "common/Folders.h"
#include "common/Profile.h"

#include <QDir>
#include <QFile>

namespace tl {

EditionFolders EditionFoldersFor(int venderCode)
{
    switch (venderCode) {
    case 22:
        return {QStringLiteral("Tunekit"), QStringLiteral("QM4400")};
    case 11:
        return {QStringLiteral("Quelvix"), QStringLiteral("Tunekit ZR5")};
    // Any other code lands here, including the 0 read when App.ini or its entry is missing.
    default:
        return {QStringLiteral("HARNOX"), QStringLiteral("Tunekit RB7700D")};
    }
}

namespace {

QString joinPath(const QString& folder, const QString& name)
{
    if (folder.endsWith(u'/'))
        return folder + name;
    return folder + u'/' + name;
}

// The product folder under the first base that can hold it. Its working
// setting.ini holds the recorder's passwords: the company and product
// folders are the user's alone.
QString makeSettingsDir(const ConfiguratorStartupEnv& env, const EditionFolders& edition)
{
    // An empty base, or one under which the folders cannot be made, passes the turn to the next.
    for (const QString& base : {env.configBase, env.homeDir, env.tempDir}) {
        if (base.isEmpty())
            continue;
        const QString dir = MakePrivateFolders(base, joinPath(edition.company, edition.product));
        if (!dir.isEmpty())
            return QDir::cleanPath(dir);
    }
    return {};
}

}  // namespace

ConfiguratorStartup RunConfiguratorStartup(const ConfiguratorStartupEnv& env)
{
    ConfiguratorStartup out;
    const QString currentIni = joinPath(env.currentDir.isEmpty() ? QDir::currentPath() : env.currentDir,
                                        QStringLiteral("App.ini"));
    out.venderCode = GetPrivateProfileInt(u"GUI", u"Vender", 0, currentIni);
    const EditionFolders edition = EditionFoldersFor(out.venderCode);

    out.settingsDir = makeSettingsDir(env, edition);
    if (!out.settingsDir.isEmpty()) {
        out.appIniPath = joinPath(out.settingsDir, QStringLiteral("App.ini"));
        // An existing working copy is never replaced.
        if (!QFile::exists(out.appIniPath) && QFile::exists(currentIni))
            QFile::copy(currentIni, out.appIniPath);
    }

    out.moduleDir = env.moduleDir;
    // Turns /opt/app// into /opt/app; the size test keeps a lone / from becoming empty.
    while (out.moduleDir.size() > 1 && out.moduleDir.endsWith(u'/'))
        out.moduleDir.chop(1);

    if (!out.appIniPath.isEmpty() && GetPrivateProfileInt(u"GUI", u"SelfAdj", 0, out.appIniPath) != 0
        && !out.moduleDir.isEmpty()) {
        QFile flag(out.moduleDir + QStringLiteral("/config/selfadj.ini"));
        // Opening for writing is enough to make the empty file. It fails when the config folder is
        // missing; SelfAdj then stays set and the next start tries again.
        if (flag.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            flag.close();
            out.selfAdjFileMade = true;
            // Cleared only after the file exists, so one request makes the flag once.
            WritePrivateProfileString(u"GUI", u"SelfAdj", QStringLiteral("0"), out.appIniPath,
                                      ValueQuoting::EdgeBlanks);
        }
    }
    return out;
}

}  // namespace tl
