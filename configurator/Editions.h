// The configurator's editions and the folders it keeps its own files in.
// Pure rules and the start-up steps on files; no widgets.
#pragma once

#include <QString>

namespace tl {

// The company and product folder names of an edition (App.ini GUI/Vender).
struct EditionFolders {
    QString company;
    QString product;
};
EditionFolders EditionFoldersFor(int venderCode);

// Where start-up looks. Fields left empty are not used.
struct ConfiguratorStartupEnv {
    QString currentDir;   // the current folder: its App.ini chooses the edition
    QString configBase;   // the per-user configuration folder ($XDG_CONFIG_HOME)
    QString homeDir;      // used when there is no configuration folder
    QString tempDir;      // the last resort, when neither can be made
    QString moduleDir;    // the folder of the program file
};

// What start-up fixed.
struct ConfiguratorStartup {
    int venderCode = 0;
    QString settingsDir;  // <base>/<company>/<product>, made
    QString appIniPath;   // settingsDir/App.ini, the working copy
    QString moduleDir;
    bool selfAdjFileMade = false;  // config/selfadj.ini beside the program made now
};

// The start-up steps, in their order: the edition from currentDir/App.ini;
// the company and product folders made under the configuration folder (the
// home folder, then the temporary folder, when it cannot be made); the
// working App.ini copied from the current folder only when it is missing;
// and, when the working copy's GUI/SelfAdj is set, the empty flag file
// moduleDir/config/selfadj.ini made (the folder is not made) and SelfAdj
// written back as 0 once it exists.
ConfiguratorStartup RunConfiguratorStartup(const ConfiguratorStartupEnv& env);

}  // namespace tl
