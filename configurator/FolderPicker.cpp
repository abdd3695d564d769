#include "FolderPicker.h"

#include <QFileDialog>

namespace tl {

namespace {
class FileDialogFolderPicker : public IFolderPicker {
public:
    QString PickFolder(QWidget* parent, const QString& title, const QString& initial, int) override
    {
        return QFileDialog::getExistingDirectory(parent, title, initial);
    }
};
}  // namespace

std::unique_ptr<IFolderPicker> MakeDefaultFolderPicker()
{
    return std::make_unique<FileDialogFolderPicker>();
}

}  // namespace tl
