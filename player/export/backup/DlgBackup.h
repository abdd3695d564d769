// The backup dialog: a span from the frame on screen (a minute at opening, at
// most an hour), vehicle and driver ids, a memo, the backup folder and the
// accident type (the category folder), a progress bar with CANCEL. Each
// START writes one backup set on the dialog's worker; the dialog stays open
// for more.
//
// Threads: as CWorkerDialog says. The worker runs RunBackup on a copy of
// everything the backup needs (the job) and reports the progress position
// (WM_USER_PROGRESS_POS) and the outcome (WM_USER_BACKUP_RESULT); while a
// backup runs the dialog cannot be closed (a close asks the backup to stop
// and closes when it has).
#pragma once

#include "common/SystemTime.h"
#include "player/core/InfoFrameIdx.h"
#include "player/export/SpanRows.h"
#include "player/export/WorkerDialog.h"
#include "player/export/backup/BackupSet.h"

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

class CDlgBackup : public CWorkerDialog {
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
    void OnCancelBackup() { CancelJob(); }
    // Stops a running backup (which removes its set) and returns when the
    // worker has let go of the recordings; its result still arrives as a
    // message.
    void StopBackup() { StopJob(); }
    void UpdateSpanSeconds();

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

    QDateEdit* EndDateEdit() const { return m_span.endDate; }
    QTimeEdit* EndTimeEdit() const { return m_span.endTime; }
    QLineEdit* SecondsEdit() const { return m_span.seconds; }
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

private:
    void build();
    void initValues();
    void fillAccidentTypes();
    void onBackupResult(const BackupOutcome& outcome);

    CViewerSettings& m_settings;
    BackupSource m_source;
    BackupOutcome m_lastOutcome;

    QCheckBox* m_cams[8] = {};
    dialogs::SpanRows m_span;  // the start, end and length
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
};

}  // namespace tl
