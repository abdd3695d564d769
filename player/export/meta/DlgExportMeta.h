// The track export dialog: a time span from the frame on screen (30 seconds
// at opening, at most a day), KML with a placemark interval or CSV, the
// output folder and name, a progress bar with CANCEL. Each START runs one
// export on the dialog's worker; the dialog stays open for more.
//
// Threads: as CWorkerDialog says. The worker runs RunMetaExport on a copy of
// everything the export needs (the job) and reports the seconds walked
// (WM_USER_PROGRESS_POS) and the outcome (WM_USER_EXPORTMETA_RESULT); while
// an export runs the dialog cannot be closed (a close asks the export to
// stop and closes when it has).
#pragma once

#include "common/SystemTime.h"
#include "player/core/InfoFrameIdx.h"
#include "player/export/SpanRows.h"
#include "player/export/WorkerDialog.h"
#include "player/export/meta/MetaExport.h"

#include <atomic>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimeEdit;

namespace tl {

class CViewerSettings;

// What the main frame hands the dialog: the recording on screen, the time
// of the frame shown, and the viewer settings and recording list as the
// navigator sees them.
struct MetaExportSource {
    QString recording;
    SYSTEMTIME start{};
    FrameIndexSettings indexSettings;
};

// The span rule of the end pickers: the end second not before the start
// second and at most a day after it.
bool IsMetaSpanValid(const SYSTEMTIME& start, const SYSTEMTIME& end);

// A name the export can use: not empty after trimming, no folder separator,
// not "." or "..".
bool IsMetaFileName(const QString& trimmedName);

class CDlgExportMeta : public CWorkerDialog {
    Q_OBJECT
public:
    // Control identifiers (object names "ctl<id>").
    enum : int {
        kStartDate = 1166,
        kStartTime = 1257,
        kEndDate = 1164,
        kEndTime = 1255,
        kSeconds = 1176,
        kKml = 1366,
        kInterval = 1368,
        kOpenAfter = 1370,
        kCsv = 1367,
        kFolder = 1361,
        kBrowse = 1030,
        kName = 1362,
        kProgress = 1365,
        kStart = 1363,
        kCancel = 1364,
        kClose = 1,
    };

    CDlgExportMeta(CViewerSettings& settings, const MetaExportSource& source, QWidget* parent = nullptr);
    ~CDlgExportMeta() override;

    int DoModal() { return exec(); }

    void OnBrowse();
    void OnStart();
    void OnCancelExport() { CancelJob(); }
    // Stops a running export and returns when the worker has let go of the
    // recordings (its result still arrives as a message).
    void StopExport() { StopJob(); }
    void OnEndDateChange();
    void OnEndTimeChange();

    const MetaExportSource& Source() const { return m_source; }
    // The span the pickers show (start with 0 ms, end with 999 ms).
    SYSTEMTIME SpanStart() const;
    SYSTEMTIME SpanEnd() const;
    // The placemark interval the interval box gives.
    int IntervalSeconds() const;
    // The last export's outcome (valid after its result arrived).
    const MetaExportOutcome& LastOutcome() const { return m_lastOutcome; }

    // Seams: the folder picker (title, start folder; empty = nothing chosen),
    // the opener of a finished KML file (the desktop's handler) and the
    // export itself (called on the worker; RunMetaExport).
    std::function<QString(const QString& title, const QString& start)> pickFolder;
    std::function<void(const QString& path)> openFile;
    using Exporter = std::function<MetaExportOutcome(const MetaExportJob&, const std::atomic<bool>& cancel,
                                                     const std::function<void(int)>& progress)>;
    Exporter exporter = RunMetaExport;

    QDateEdit* StartDateEdit() const { return m_span.startDate; }
    QTimeEdit* StartTimeEdit() const { return m_span.startTime; }
    QDateEdit* EndDateEdit() const { return m_span.endDate; }
    QTimeEdit* EndTimeEdit() const { return m_span.endTime; }
    QLineEdit* SecondsEdit() const { return m_span.seconds; }
    QRadioButton* KmlButton() const { return m_kml; }
    QRadioButton* CsvButton() const { return m_csv; }
    QComboBox* IntervalBox() const { return m_interval; }
    QCheckBox* OpenAfterBox() const { return m_openAfter; }
    QLineEdit* FolderEdit() const { return m_folder; }
    QLineEdit* NameEdit() const { return m_name; }
    QProgressBar* ProgressBar() const { return m_progress; }
    QPushButton* StartButton() const { return m_start; }
    QPushButton* CancelButton() const { return m_cancelButton; }
    QPushButton* CloseButton() const { return m_close; }
    QPushButton* BrowseButton() const { return m_browse; }

private:
    void build();
    void initValues(const SYSTEMTIME& start);
    void updateSpanInfo();
    void setEnd(const SYSTEMTIME& end);
    void acceptOrRestoreEnd();
    void onExportResult(const MetaExportOutcome& outcome);

    CViewerSettings& m_settings;
    MetaExportSource m_source;
    SYSTEMTIME m_acceptedEnd{};
    MetaExportOutcome m_lastOutcome;

    dialogs::SpanRows m_span;  // the start, end and length
    QRadioButton* m_kml = nullptr;
    QRadioButton* m_csv = nullptr;
    QComboBox* m_interval = nullptr;
    QCheckBox* m_openAfter = nullptr;
    QLineEdit* m_folder = nullptr;
    QPushButton* m_browse = nullptr;
    QLineEdit* m_name = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_close = nullptr;
};

}  // namespace tl
