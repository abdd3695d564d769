// How the configurator asks for a folder. The main dialog holds one picker;
// the default asks through our folder picker over the mounted volumes.
#pragma once

#include <QString>

#include <memory>

class QWidget;

namespace tl {

class IFolderPicker {
public:
    virtual ~IFolderPicker() = default;
    // The chosen folder, or an empty string when the user chose none. mode
    // is the picker's browsing mode (0 folders of any kind).
    virtual QString PickFolder(QWidget* parent, const QString& title, const QString& initial, int mode) = 0;
};

std::unique_ptr<IFolderPicker> MakeDefaultFolderPicker();

}  // namespace tl
