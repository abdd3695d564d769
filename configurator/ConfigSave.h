// Writing a card's or folder's config folder through the setting pages'
// savers without ever leaving a half-written setting.ini behind. The savers
// write into a copy of the config folder in our private temporary folder;
// what they changed is then put on the card file by file, each as a complete
// new file that replaces the old one only once it is fully written.
#pragma once

#include <QString>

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

// Saves into root/config: makes the folder, runs savers(settingPath) on a
// staged copy of the folder and writes back every file the savers made,
// changed or removed. replaceExisting (the user agreed to overwrite): the
// savers start from no setting.ini, the card's one is replaced by theirs (or
// removed when they wrote none) and config/master.ini is removed after it.
// Otherwise the savers start from the card's setting.ini and keep its other
// keys. On failure the card's setting.ini is the old one or, when the failure
// came after it was replaced, the complete new one.
ConfigSaveResult SaveConfigFolder(const QString& root, bool replaceExisting,
                                  const std::function<void(const QString& settingPath)>& savers);

}  // namespace tl
