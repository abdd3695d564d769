// The video export dialog: a span from the frame on screen (29 seconds on at
// opening, never past the shown recording's last frame), the overlay texts
// and masks, the sound, the output folder and name, a progress bar with a
// percentage and CANCEL. Each START runs one export of camera 1 on the
// dialog's worker, on through the recordings that follow; the dialog stays
// open for more.
//
// Threads: as CWorkerDialog says. The worker runs RunVideoExport on a copy
// of everything the export needs (the job) and reports the seconds done
// (WM_USER_PROGRESS_POS) and the outcome (WM_USER_SAVEAVI_RESULT); while an
// export runs the dialog cannot be closed (a close asks the export to stop
// and closes when it has).
#pragma once

#include "common/SystemTime.h"
#include "player/core/InfoFrameIdx.h"
#include "player/export/SpanRows.h"
#include "player/export/VideoExport.h"
#include "player/export/WorkerDialog.h"

#include <atomic>
#include <functional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimeEdit;

namespace tl {

class CDlgCloudUpload;
class CViewerSettings;
class ExportOverlayBoxes;

// What the main frame hands the dialog: the recording on screen, the
// current playback time, the last frame time of the shown recording, and
// the viewer settings and recording list as the navigator sees them.
struct VideoExportSource {
    QString recording;
    SYSTEMTIME start{};
    std::int64_t lastFrameMs = 0;
    FrameIndexSettings indexSettings;
    bool backupMaskInForce = false;  // the shown recording comes from a backup set
};

// The default end of the span: 29 seconds after the start second, but no
// later than the last frame (milliseconds 999 of its second).
SYSTEMTIME DefaultVideoSpanEnd(const SYSTEMTIME& start, std::int64_t lastFrameMs);
// The span rule of the end pickers: not before the start second, not past
// the last frame's second.
bool IsVideoSpanValid(const SYSTEMTIME& start, const SYSTEMTIME& end, std::int64_t lastFrameMs);

class CDlgSaveAVI : public CWorkerDialog {
    Q_OBJECT
public:
    // Control identifiers (object names "ctl<id>").
    enum : int {
        kStartDate = 1165,
        kStartTime = 1256,
        kEndDate = 1167,
        kEndTime = 1258,
        kSeconds = 1176,
        kAudio = 1070,
        kFolder = 1169,
        kBrowse = 1013,
        kName = 1168,
        kProgress = 1194,
        kPercent = 1209,
        kStart = 1014,
        kCancel = 1012,
        kClose = 1,
        kUpload = 1541,
    };

    CDlgSaveAVI(CViewerSettings& settings, const VideoExportSource& source, QWidget* parent = nullptr);
    ~CDlgSaveAVI() override;

    int DoModal() { return exec(); }

    void OnBrowse();
    void OnStart();
    void OnCancelExport() { CancelJob(); }
    // Stops a running export and returns when the worker has let go of the
    // recordings (its result still arrives as a message).
    void StopExport() { StopJob(); }
    void OnEndDateChange();
    void OnEndTimeChange();
    // The claim-form upload of the last export (the Upload button, created
    // hidden): checks the file and runs the upload dialog on it.
    void OnUpload();

    SYSTEMTIME SpanStart() const;
    SYSTEMTIME SpanEnd() const;
    // The last export's outcome (valid after its result arrived).
    const VideoExportOutcome& LastOutcome() const { return m_lastOutcome; }

    // Seams: the folder picker (title, start folder; empty = nothing chosen)
    // and the export itself (called on the worker; RunVideoExport).
    std::function<QString(const QString& title, const QString& start)> pickFolder;
    using Exporter = std::function<VideoExportOutcome(const VideoExportJob&, const std::atomic<bool>& cancel,
                                                      const std::function<void(int)>& progress)>;
    Exporter exporter = RunVideoExport;

    QDateEdit* EndDateEdit() const { return m_span.endDate; }
    QTimeEdit* EndTimeEdit() const { return m_span.endTime; }
    QLineEdit* SecondsEdit() const { return m_span.seconds; }
    QCheckBox* AudioBox() const { return m_audio; }
    ExportOverlayBoxes* OverlayBoxes() const { return m_overlays; }
    QLineEdit* FolderEdit() const { return m_folder; }
    QLineEdit* NameEdit() const { return m_name; }
    QProgressBar* ProgressBar() const { return m_progress; }
    QLabel* PercentLabel() const { return m_percent; }
    QPushButton* StartButton() const { return m_start; }
    QPushButton* CancelButton() const { return m_cancelButton; }
    QPushButton* CloseButton() const { return m_close; }
    QPushButton* UploadButton() const { return m_upload; }
    // Seam: runs the upload dialog (tests look at it instead).
    std::function<void(CDlgCloudUpload&)> runUpload;

protected:
    void setBusy(bool busy) override;
    void showProgress(int seconds) override;

private:
    void build();
    void initValues();
    void updateSpanAndName();
    void setEnd(const SYSTEMTIME& end);
    void acceptOrRestoreEnd();
    void onExportResult(const VideoExportOutcome& outcome);

    CViewerSettings& m_settings;
    VideoExportSource m_source;
    SYSTEMTIME m_acceptedEnd{};
    int m_spanSeconds = 0;  // of the running export
    VideoExportOutcome m_lastOutcome;

    dialogs::SpanRows m_span;  // the start, end and length
    QCheckBox* m_audio = nullptr;
    ExportOverlayBoxes* m_overlays = nullptr;
    QLineEdit* m_folder = nullptr;
    QPushButton* m_browse = nullptr;
    QLineEdit* m_name = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_percent = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_upload = nullptr;
};

}  // namespace tl
