// The configurator's card format dialog and its please-wait box.
//
// Threads: the dialog lives on the GUI thread. Each Start runs one worker
// thread (FormatWorker: joined before the next run and in the destructor)
// that calls the format runner; the worker touches no widget and reports by
// posted user messages and a queued progress signal. The worker's cancel
// flag is the only state the two threads share besides what the messages
// carry.
#pragma once

#include "CardBackend.h"
#include "CardInit.h"
#include "FormatRunner.h"
#include "FormatWorker.h"

#include <QDialog>


class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace tl::format {

// Control identifiers (object names are the numbers).
enum : int {
    IDC_FORMAT_START = 1000,
    IDC_QUICK_FORMAT = 1013,
    IDC_BACKUP_CONFIG = 1065,
    IDC_COPY_PLAYER = 1066,
    IDC_FORMAT_PROGRESS = 1067,
    IDC_FORMAT_CANCEL = 1069,
    IDC_DRIVE_TEXT = 1070,
    IDC_FILE_SYSTEM = 1071,
    IDC_FORMAT_PERCENT = 1072,
    IDC_COPY_TOOL = 1076,
    IDC_MASTER_SD = 1077,
    IDC_NO_CONFIG = 1079,
    IDC_WAIT_TEXT = 1080,
    IDC_FORMAT_CLOSE = 2,
};

class CDlgMessage : public QDialog {
    Q_OBJECT
public:
    explicit CDlgMessage(QWidget* parent = nullptr);
    // Shows the box without blocking; the dots advance once a second.
    void ShowWait();
    // Stops the dots and hides the box.
    void CloseWait();
    // One step of the dots (the timer's handler).
    void OnTimer();
    QString Text() const;

private:
    QLabel* m_text = nullptr;
    QTimer* m_timer = nullptr;
    int m_dots = 0;
};

class CDlgFormatSD : public QDialog {
    Q_OBJECT
public:
    CDlgFormatSD(const CardVolume& card, IFormatRunner& runner, int venderCode, QWidget* parent = nullptr);
    ~CDlgFormatSD() override;

    // IDCANCEL at once (after NOTSUPORTSD) for a card that is not removable;
    // otherwise the dialog's result: IDOK only after a successful format.
    int DoModal();

    // Results, read after IDOK.
    int m_bBackupConfig = 0;
    int m_bCopyPlayer = 0;
    int m_bCopyTool = 0;
    int m_bMasterSD = 0;
    int m_bNoConfig = 0;

    bool FormatStarted() const { return m_started; }
    bool IsRunning() const { return m_running; }
    QWidget* Control(int id) const;
    CDlgMessage* WaitBox() const { return m_pWaitDlg; }

    void OnStart();
    void OnCancelFormat();
    // Close, Escape and the close box; ignored while a run is under way.
    void reject() override;

signals:
    void progressChanged(int percent);

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void SetOptionsEnabled(bool enabled);
    void OnProgress(int percent);
    // The progress bar and percent box (-1: empty).
    void ShowPercent(int percent);

    CardVolume m_card;
    FormatWorker m_worker;
    bool m_running = false;
    bool m_started = false;
    CDlgMessage* m_pWaitDlg = nullptr;

    QCheckBox* m_quick = nullptr;
    QCheckBox* m_backup = nullptr;
    QCheckBox* m_noConfig = nullptr;
    QCheckBox* m_copyPlayer = nullptr;
    QCheckBox* m_copyTool = nullptr;
    QCheckBox* m_master = nullptr;
    QProgressBar* m_progress = nullptr;
    QLineEdit* m_percent = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_close = nullptr;
};

}  // namespace tl::format

namespace tl::format {

// Runs the format dialog for Init SD and hands back its outcome.
FormatDialogOutcome RunFormatDialog(const CardVolume& card, IFormatRunner& runner, int venderCode,
                                    QWidget* parent = nullptr);

}  // namespace tl::format
