// Writing a card's or folder's config folder through the setting pages'
// savers without ever leaving a half-written setting.ini behind. The savers
// write into a copy of the files they use, staged in our private temporary
// folder; what they changed is then put on the card file by file, each as a
// complete new file that replaces the old one only once it is fully written.
//
// Nothing on the card is read or written through a symbolic link: a link in
// the config folder is never followed, and a file the savers write replaces
// the link itself. A config folder that is itself a link is refused.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace tl {

// <root>/config/<name>; root may end with a separator or not.
QString ConfigFilePath(const QString& root, const QString& name);

// Whether two paths name the same file: the same absolute path, or, when
// both exist, the same file behind links.
bool SameFilePath(const QString& a, const QString& b);

struct ConfigSaveResult {
    bool ok = false;
    QString error;  // why not, for the user (empty when ok)
};

// The files of the config folder the setting pages read and write
// (setting.ini first). Only these are staged for the savers, and only these
// are removed from the card when the savers remove them; any other file of
// the config folder is left as it is.
const QStringList& ConfigSaveFileNames();

// The savers write the settings into settingPath and the files beside it;
// they return why they could not (empty when every file was written).
using ConfigSavers = std::function<QString(const QString& settingPath)>;

// Saves into root/config: makes the folder, runs the savers on a staged copy
// of the files they use and writes back every file the savers made, changed
// or removed. replaceExisting (the user agreed to overwrite): the savers
// start from no setting.ini, the card's one is replaced by theirs (or
// removed when they wrote none) and config/master.ini is removed after it.
// Otherwise the savers start from the card's setting.ini and keep its other
// keys. Any failure before the card is written (the staging, the savers)
// leaves the card untouched. A failure while writing the card leaves its
// setting.ini the old one or, when the failure came after it was replaced,
// the complete new one.
ConfigSaveResult SaveConfigFolder(const QString& root, bool replaceExisting, const ConfigSavers& savers);

// Removes from folder (our private temporary folder) the staging folders
// that saves left behind when their program was killed; a folder of a
// configurator still running is kept. Returns how many were removed.
int RemoveStaleConfigStaging(const QString& folder);
// The same in our private temporary folder: called once at start.
void CleanConfigStagingAtStart();

}  // namespace tl
