// The folder picker: a tree of the mounted volumes and their folders with a
// read-only box above it that shows the chosen path. OK is enabled only for
// an acceptable entry: in mode 0 a folder, or a link to one, on a volume that
// can be read; in mode 1 the same, and the volume must be a removable card.
#pragma once

#include "common/Volumes.h"

#include <QDialog>
#include <QString>

#include <optional>
#include <vector>

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tl {

// Modes of the picker.
enum PathDialogMode {
    kPathDialogAnyFolder = 0,   // a folder on any readable volume
    kPathDialogRemovable = 1,   // a folder on a removable card
};

// The folder that choosing path gives in a mode, or nullopt when path is not
// acceptable: a link gives its target (which must be a folder), a folder
// itself; the volume that holds it (among volumes) must answer when it is
// removable, optical or on the network, and must be removable in mode 1.
std::optional<QString> AcceptablePath(const QString& path, int mode, const std::vector<VolumeInfo>& volumes);

// What a volume's top row in the tree reads: "LABEL (/mount/point)", or the
// mount point alone for a volume without a label.
QString VolumeRowText(const VolumeInfo& volume);

class CPathDialog : public QDialog {
public:
    static constexpr int kPathEditId = 14148;  // the read-only path box

    // The machine's volumes.
    CPathDialog(const QString& caption, int mode, QWidget* parent = nullptr);
    // The volumes of provider, read once here.
    CPathDialog(const QString& caption, int mode, const VolumeProvider& provider, QWidget* parent = nullptr);

    // Runs the dialog: 1 when the user pressed OK, else -1.
    int DoModal();
    // The chosen folder (a link's target when a link was chosen); empty when
    // nothing acceptable was chosen.
    QString GetPathName() const { return m_path; }

    // Opens the tree down to path and selects it; false when no row of the
    // tree leads there (no listed volume holds it, or it is hidden).
    bool SelectPath(const QString& path);

    QLineEdit* PathEdit() const { return m_edit; }
    QPushButton* OkButton() const { return m_ok; }
    QTreeWidget* Tree() const { return m_tree; }

protected:
    void accept() override;

private:
    void Build(const QString& caption);
    void Fill(QTreeWidgetItem* item);
    void OnSelection();
    QTreeWidgetItem* ChildFor(QTreeWidgetItem* parent, const QString& path);

    int m_mode = 0;
    std::vector<VolumeInfo> m_volumes;
    QString m_path;     // the text of the path box, then the chosen folder after OK
    QString m_target;   // the folder OK hands back for the selected entry
    bool m_okPressed = false;
    QTreeWidget* m_tree = nullptr;
    QLineEdit* m_edit = nullptr;
    QPushButton* m_ok = nullptr;
};

}  // namespace tl
