// The standard folders the programs keep their files in.
#pragma once

#include <QString>

namespace tl {

enum class Folder {
    Documents,   // the user's documents (output folders go below it)
    UserConfig,  // the per-user configuration folder ($XDG_CONFIG_HOME)
    Temp,        // our private temporary folder, <temp>/tracklens-<uid>, mode 0700;
                 // empty when none can be made (never the shared folder)
    Program,     // the folder of the running program (resources lie beside it)
};

// The folder's path without a trailing separator. Documents, UserConfig and
// Temp are created when missing.
QString StandardFolder(Folder folder);

// Points a folder somewhere else (tests); an empty path restores the default.
void SetFolderOverride(Folder folder, const QString& path);

// Our own settings folders, which may hold passwords: base/relative with the
// folders of relative made private to the user (0700) where they are
// missing, and made private again where they are found open to others
// (only real folders of ours; a link is left as it is). base itself is not
// touched. Returns the path, or empty when it is not a folder afterwards.
QString MakePrivateFolders(const QString& base, const QString& relative);

// Takes the group's and others' permissions from a file of ours (not through
// a link). True when the file is missing or private afterwards.
bool MakeFilePrivate(const QString& path);

}  // namespace tl
