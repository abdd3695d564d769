// The still export dialog: camera 1's picture as the pane shows it (the
// main frame pauses playback first, so it stays), the overlay texts and
// masks, the output folder and name; START saves "<name>_1.jpg" on the
// user-interface thread and says how it went. The dialog stays open.
#pragma once

#include "common/SystemTime.h"
#include "player/export/StillExport.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;

namespace tl {

class CViewerSettings;
class ExportOverlayBoxes;

class CDlgSaveJPG : public QDialog {
    Q_OBJECT
public:
    enum : int {
        kFolder = 1169,
        kBrowse = 1013,
        kName = 1168,
        kStart = 1014,
        kCancel = 1012,
        kClose = 1,
    };

    CDlgSaveJPG(CViewerSettings& settings, const StillExportSource& source, QWidget* parent = nullptr);

    int DoModal() { return exec(); }

    void OnBrowse();
    void OnStart();

    const StillExportOutcome& LastOutcome() const { return m_lastOutcome; }
    // Seams: the folder picker, and the saving (SaveStill).
    std::function<QString(const QString& title, const QString& start)> pickFolder;
    std::function<StillExportOutcome(const StillExportJob&)> saver = SaveStill;

    ExportOverlayBoxes* OverlayBoxes() const { return m_overlays; }
    QLineEdit* FolderEdit() const { return m_folder; }
    QLineEdit* NameEdit() const { return m_name; }
    QPushButton* StartButton() const { return m_start; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void build();

    CViewerSettings& m_settings;
    StillExportSource m_source;
    StillExportOutcome m_lastOutcome;
    ExportOverlayBoxes* m_overlays = nullptr;
    QLineEdit* m_folder = nullptr;
    QPushButton* m_browse = nullptr;
    QLineEdit* m_name = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_close = nullptr;
};

}  // namespace tl
