// The backup dialog: a span from the frame on screen (a minute at opening, at
// most an hour), vehicle and driver ids, a memo, the backup folder and the
// accident type (the category folder), a progress bar with CANCEL. Each
// START writes one backup set on the dialog's worker; the dialog stays open
// for more.
//
// Threads: the dialog lives on the user-interface thread. Its worker runs
// RunBackup on a copy of everything the backup needs (the job) and reports by
// posted messages (WM_USER_PROGRESS_POS with the progress position,
// WM_USER_BACKUP_RESULT with the outcome); it touches no widget. The cancel
// flag is the one value both threads touch (atomic). The worker is joined
// before the dialog goes away; while a backup runs the dialog cannot be
// closed (a close asks the backup to stop and closes when it has).
#pragma once

#include "common/SystemTime.h"
#include "player/core/InfoFrameIdx.h"
#include "player/export/QueueWorker.h"
#include "player/export/backup/BackupSet.h"

#include <QDialog>

#include <atomic>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimeEdit;

namespace tl {

class CViewerSettings;

// What the main frame hands the dialog: the recording on screen, the time of
// the frame shown, its ids and cameras (BackupCameraCount), and the viewer
// settings and recording list as the navigator sees them.
struct BackupSource {
    QString recording;
    SYSTEMTIME start{};
    QString vehicleId;
    QString driverId;
    int channels = 1;
    FrameIndexSettings indexSettings;
};

class CDlgBackup : public QDialog {
    Q_OBJECT
public:
    // Control identifiers (object names "ctl<id>").
    enum : int {
        kCam1 = 1089,  // .. 1096
        kStartDate = 1001,
        kStartTime = 1003,
        kEndDate = 1000,
        kEndTime = 1002,
        kSeconds = 1170,
        kVehicle = 1171,
        kDriver = 1175,
        kMemoTitle = 1174,
        kMemo = 1173,
        kFolder = 1172,
        kBrowse = 1017,
        kAccidentType = 1156,
        kProgress = 1195,
        kStart = 1018,
        kCancel = 1015,
        kClose = 1016,
    };
    static constexpr int kMemoTitleLimit = 10;
    static constexpr int kMemoLimit = 115;

    CDlgBackup(CViewerSettings& settings, const BackupSource& source, QWidget* parent = nullptr);
    ~CDlgBackup() override;

    int DoModal() { return exec(); }

    void OnStart();
    void OnBrowseFolder();
    void OnCancelBackup() { m_cancel.store(true); }
    // Stops a running backup (which removes its set) and returns when the
    // worker has let go of the recordings; its result still arrives as a
    // message.
    void StopBackup()
    {
        m_cancel.store(true);
        m_worker.WaitIdle();
    }
    void UpdateSpanSeconds();

    bool Busy() const { return m_busy; }
    SYSTEMTIME SpanStart() const;
    SYSTEMTIME SpanEnd() const;
    // The last backup's outcome (valid after its result arrived).
    const BackupOutcome& LastOutcome() const { return m_lastOutcome; }

    // Seams: the folder picker (title, start folder; empty = nothing chosen)
    // and the backup itself (called on the worker; RunBackup).
    std::function<QString(const QString& title, const QString& start)> pickFolder;
    using Writer = std::function<BackupOutcome(const BackupJob&, const std::atomic<bool>& cancel,
                                               const std::function<void(int)>& progress)>;
    Writer writer;

    QDateEdit* EndDateEdit() const { return m_endDate; }
    QTimeEdit* EndTimeEdit() const { return m_endTime; }
    QLineEdit* SecondsEdit() const { return m_seconds; }
    QLineEdit* VehicleEdit() const { return m_vehicle; }
    QLineEdit* DriverEdit() const { return m_driver; }
    QLineEdit* MemoTitleEdit() const { return m_memoTitle; }
    QPlainTextEdit* MemoEdit() const { return m_memo; }
    QLineEdit* FolderEdit() const { return m_folder; }
    QComboBox* AccidentTypeBox() const { return m_type; }
    QProgressBar* ProgressBar() const { return m_progress; }
    QPushButton* StartButton() const { return m_start; }
    QPushButton* CancelButton() const { return m_cancelButton; }
    QPushButton* CloseButton() const { return m_close; }
    QCheckBox* CameraBox(int camera) const { return m_cams[camera]; }

public slots:
    void reject() override;

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void build();
    void initValues();
    void fillAccidentTypes();
    void EnableControls(bool busy);
    void onBackupResult(const BackupOutcome& outcome);
    void runJob(BackupJob& job);

    CViewerSettings& m_settings;
    BackupSource m_source;
    bool m_busy = false;
    bool m_closeWhenDone = false;
    BackupOutcome m_lastOutcome;

    QCheckBox* m_cams[8] = {};
    QDateEdit* m_startDate = nullptr;
    QTimeEdit* m_startTime = nullptr;
    QDateEdit* m_endDate = nullptr;
    QTimeEdit* m_endTime = nullptr;
    QLineEdit* m_seconds = nullptr;
    QLineEdit* m_vehicle = nullptr;
    QLineEdit* m_driver = nullptr;
    QLineEdit* m_memoTitle = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    QLineEdit* m_folder = nullptr;
    QPushButton* m_browse = nullptr;
    QComboBox* m_type = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_close = nullptr;

    // Shared with the worker.
    std::atomic<bool> m_cancel{false};
    // Last: destroyed (joined) first.
    QueueWorker<BackupJob> m_worker;
};

}  // namespace tl
