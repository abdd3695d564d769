#include "FolderPicker.h"

#include "player/control/PathDialog.h"

namespace tl {

namespace {
// Our own folder picker over the mounted volumes, the one the player uses.
class PathDialogFolderPicker : public IFolderPicker {
public:
    QString PickFolder(QWidget* parent, const QString& title, const QString& initial, int mode) override
    {
        CPathDialog dialog(title, mode, parent);
        if (!initial.isEmpty())
            dialog.SelectPath(initial);
        if (dialog.DoModal() != 1)
            return {};
        return dialog.GetPathName();
    }
};
}  // namespace

std::unique_ptr<IFolderPicker> MakeDefaultFolderPicker()
{
    return std::make_unique<PathDialogFolderPicker>();
}

}  // namespace tl
