// The save chooser: up to four recorder cards on buttons, each with its free
// and total space and a star for a master card, and a button that picks any
// folder. The list is built again at every activation, so a card put in
// while the chooser is open shows up. User-interface thread only.
#pragma once

#include "MediaList.h"

#include <QDialog>
#include <QString>

#include <array>

class QGroupBox;
class QPushButton;

namespace tl {

class IFolderPicker;
class VolumeProvider;

class CDlgSelectMedia : public QDialog {
    Q_OBJECT
public:
    // Neither volumes nor picker is owned; both must outlive the chooser.
    CDlgSelectMedia(const VolumeProvider& volumes, IFolderPicker& picker, QWidget* parent = nullptr);

    // IDOK after a card or a folder was chosen, IDCANCEL after the close box.
    int DoModal();
    // A card's mount point or a folder, ending in a separator; empty when
    // nothing was chosen.
    QString GetSelectedPath() const { return m_selectedPath; }

    // Fills the card buttons from the volumes (done at every activation).
    void RebuildList();
    QPushButton* cardButton(int index) const { return m_cards[std::size_t(index)]; }
    QPushButton* folderButton() const { return m_folder; }
    // The folder button's work: asks for a folder and ends the chooser with it.
    void OnSelectFolder();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void onCard(int index);

    const VolumeProvider& m_volumes;
    IFolderPicker& m_picker;
    std::array<QString, kMaxListedCards> m_roots;
    QString m_selectedPath;
    QGroupBox* m_cardGroup = nullptr;
    std::array<QPushButton*, kMaxListedCards> m_cards{};
    QGroupBox* m_folderGroup = nullptr;
    QPushButton* m_folder = nullptr;
};

}  // namespace tl
