// The card chooser (CDlgOpenSD) and the recorder drive chooser
// (CDlgDisconnect): modal dialogs that list the recorder cards among the
// mounted removable volumes. The card chooser also takes any folder that
// holds a card's copy; when it ends with OK it has written the card path and
// the list window's normal and event paths. User-interface thread only.
#pragma once

#include "player/shell/CardInfo.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace tl {

class CDlgSDList;

// Asks for a folder with the given title; empty when the user cancelled.
using FolderPicker = std::function<QString(const QString& title, QWidget* parent)>;
// The folder picker of the player (CPathDialog, any existing folder).
QString PickFolderWithPathDialog(const QString& title, QWidget* parent);

class CDlgOpenSD : public QDialog {
    Q_OBJECT
public:
    enum : int { kCardGroup = 1376, kFolderGroup = 1413, kSelectFolder = 1032, kOpenCard = 1031, kFirstBox = 1381 };

    // cardPath (the frame's) and list outlive the dialog object.
    CDlgOpenSD(const VolumeProvider& volumes, QString& cardPath, CDlgSDList& list, QWidget* parent = nullptr);

    // Builds the card list and runs the dialog: QDialog::Accepted when a card
    // or folder was handed over.
    int DoModal();

    void SetFolderPicker(FolderPicker picker) { m_picker = std::move(picker); }

    // Fills the card boxes (the first activation of each showing).
    void BuildCardList();
    // The handlers of the four boxes (index 0-3), the open-card and the
    // folder button.
    void OnCheckCard(int index);
    void OnOpenSDCard();
    void OnSelectFolder();

    QCheckBox* CardBox(int index) const { return m_boxes[std::size_t(index)]; }
    QPushButton* OpenCardButton() const { return m_open; }
    QPushButton* FolderButton() const { return m_folder; }
    const QString& ChosenPath() const { return m_chosenPath; }
    bool Chosen() const { return m_chosen; }
    const std::array<QString, 4>& CardRoots() const { return m_roots; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void handOver();

    const VolumeProvider& m_volumes;
    QString& m_cardPath;
    CDlgSDList& m_list;
    FolderPicker m_picker = PickFolderWithPathDialog;
    bool m_listed = false;
    bool m_chosen = false;
    std::array<QString, 4> m_roots;
    QString m_chosenPath;
    std::array<bool, 4> m_master{};
    QGroupBox* m_cardGroup = nullptr;
    QGroupBox* m_folderGroup = nullptr;
    std::array<QCheckBox*, 4> m_boxes{};
    QPushButton* m_open = nullptr;
    QPushButton* m_folder = nullptr;
};

class CDlgDisconnect : public QDialog {
    Q_OBJECT
public:
    enum : int { kFirstButton = 1031 };

    explicit CDlgDisconnect(const VolumeProvider& volumes, QWidget* parent = nullptr);

    int DoModal();
    void BuildDriveList();
    // A drive button: that drive chosen, the dialog ends with OK.
    void OnDriveButton(int index);

    // The root of the drive whose button was pressed; empty until then.
    const QString& ChosenDrive() const { return m_chosen; }
    QPushButton* DriveButton(int index) const { return m_buttons[std::size_t(index)]; }
    // Says that no removable card was found; shown only then.
    QLabel* NoCardText() const { return m_noCard; }

protected:
    void showEvent(QShowEvent* event) override;
    // Enter and Esc do not close it: only a drive button or the close box.
    void keyPressEvent(QKeyEvent* event) override;

private:
    const VolumeProvider& m_volumes;
    bool m_listed = false;
    QString m_chosen;
    std::array<QString, 4> m_roots;
    std::array<QPushButton*, 4> m_buttons{};
    QLabel* m_noCard = nullptr;
};

}  // namespace tl
