// The player's card format dialog: the drive, quick format and the two
// preparation boxes (put the card's configuration back, copy the setup
// program), a progress bar with its percent box, Start, Cancel and Close.
// It formats through the format runner the configurator uses (the trkformat
// helper): the full format with progress and cancel, or, with Quick Format
// ticked, the quick format within a time limit; FAT32 above 3000 MB, FAT
// below; the label TRKVL. DoModal ends with IDOK only after a successful
// format.
//
// Threads: the dialog lives on the user-interface thread; each Start runs
// one worker (FormatWorker, joined before the next run and in the
// destructor) that touches no widget and reports by posted user messages
// and a queued progress signal.
#pragma once

#include "common/format/CardBackend.h"
#include "common/format/FormatRunner.h"
#include "common/format/FormatWorker.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace tl {

class CDlgFormatSD : public QDialog {
    Q_OBJECT
public:
    // Control identifiers (object names are the numbers).
    enum : int {
        kStart = 1304,
        kQuickFormat = 1404,
        kBackupConfig = 1405,
        kPercent = 1406,
        kProgress = 1407,
        kCancel = 1408,
        kDriveText = 1409,
        kFileSystem = 1410,
        kCopySetup = 1411,
        kClose = 2,
    };
    // The quick format's time limit.
    static constexpr int kQuickLimitSeconds = 60;

    CDlgFormatSD(const format::CardVolume& card, format::IFormatRunner& runner, QWidget* parent = nullptr);
    ~CDlgFormatSD() override;

    // IDCANCEL at once (after NOTSUPORTSD) for a card that is not
    // removable; otherwise IDOK only after a successful format.
    int DoModal();

    // Results, read after IDOK.
    int m_bBackupConfig = 0;
    int m_bCopyPlayerSetup = 0;

    bool FormatStarted() const { return m_started; }
    bool IsRunning() const { return m_running; }
    QWidget* Control(int id) const;
    // The plan the next Start runs.
    format::FormatPlan Plan() const;

    void OnStart();
    void OnCancelFormat();
    // Close and the close box; ignored while a run is under way.
    void reject() override;

signals:
    void progressChanged(int percent);

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void SetOptionsEnabled(bool enabled);
    void OnProgress(int percent);
    // The progress bar and percent box (-1: empty).
    void ShowPercent(int percent);

    format::CardVolume m_card;
    format::FormatWorker m_worker;
    bool m_running = false;
    bool m_started = false;

    QCheckBox* m_quick = nullptr;
    QCheckBox* m_backup = nullptr;
    QCheckBox* m_copySetup = nullptr;
    QProgressBar* m_progress = nullptr;
    QLineEdit* m_percent = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_close = nullptr;
};

}  // namespace tl
