// The event search window and its progress dialog.
//
// CDlgSearchEvent is modeless and lives as long as the main frame: the user
// picks a range and criteria, Search runs CDlgProgressSearchEvent modally,
// whose worker fills this window's result list; Goto Video (or a double
// click) plays the chosen row's recording at its moment. The window keeps
// what the search loaded (EventSearchData) and reuses it while the range
// stays the same. It reaches the player through EventSearchHost.
//
// Threads: both dialogs live on the user-interface thread. The progress
// dialog's worker thread runs RunEventSearch on the window's EventSearchData
// (the window takes no input while the modal dialog runs) and reports by
// queued calls: progress, the end of loading, batches of hits, the end. It
// touches no widget. The cancel flag is atomic. The worker is joined before
// the progress dialog goes away.
#pragma once

#include "player/export/search/EventSearch.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <thread>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QProgressBar;
class QPushButton;
class QTimeEdit;
class QTreeView;

namespace tl {

// What the search window asks of the player.
class EventSearchHost {
public:
    virtual ~EventSearchHost() = default;
    virtual void PausePlayback() {}
    virtual void HideEventList() {}
    // The navigator's source mode: 2 while a card, file or backup view is open.
    virtual int SourceMode() const { return 0; }
    // The recording list window's lists and its current tab (0 none, 1
    // normal, 2 event, 3 file list).
    virtual QStringList NormalList() const { return {}; }
    virtual QStringList EventList() const { return {}; }
    virtual QStringList FileList() const { return {}; }
    virtual int CurrentTab() const { return 0; }
    virtual void ClearListSelections() {}
    // Switches the recording list window to the list of kind and selects the
    // first entry equal to path ignoring case (none when it is not there).
    virtual void SelectListedRecording(RecordingKind /*kind*/, const QString& /*path*/) {}
    // The root of the opened card (empty for files).
    virtual QString CardRoot() const { return {}; }
    // The navigator's recording and the jump to a time in a recording.
    virtual QString CurrentRecordingPath() const { return {}; }
    virtual void GotoVideo(const QString& /*path*/, bool /*load*/, const SYSTEMTIME& /*time*/) {}
    // The opened card's titles and the frame's recorder-type byte.
    virtual std::array<QString, 4> AlarmTitles() const
    {
        return {QStringLiteral("Alarm1"), QStringLiteral("Alarm2"), QStringLiteral("Alarm3"), QStringLiteral("Alarm4")};
    }
    virtual std::array<QString, 4> SignalTitles() const
    {
        return {QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Brake"), QStringLiteral("Reverse")};
    }
    virtual std::uint8_t RecorderType() const { return 0; }
    // The navigator's settings, copied for the search's loads.
    virtual FrameIndexSettings IndexSettings() const { return {}; }
    // Registers a running search with the player's card-removal guard: stop
    // ends it before the card's data closes. The registration lasts as long
    // as the object returned.
    virtual std::shared_ptr<void> GuardWorker(std::function<void()> /*stop*/) { return nullptr; }
};

// The result list's rows: nine texts each, kept as made (a language change
// leaves listed rows as they are).
class EventResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColumns = 9;
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : kColumns; }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void SetHeaders(const QStringList& headers);
    void Append(std::vector<std::array<QString, kColumns>>&& rows);
    void Clear();
    const std::array<QString, kColumns>& Row(int row) const { return m_rows[std::size_t(row)]; }

private:
    QStringList m_headers;
    std::vector<std::array<QString, kColumns>> m_rows;
};

class CDlgSearchEvent : public QDialog {
    Q_OBJECT
public:
    // Control identifiers (object names "ctl<id>").
    enum : int {
        kFromDate = 1201,
        kFromTime = 1203,
        kToDate = 1200,
        kToTime = 1202,
        kRangeGroup = 1215,
        kTypeGroup = 1547,
        kDrivingGroup = 1242,
        kRecordingGroup = 1540,
        kAlarmGroup = 1240,
        kSignalGroup = 1241,
        kDrivingTick = 1548,
        kRecordingTick = 1549,
        kAlarmTick = 1550,
        kSignalTick = 1551,
        kTurn = 1136,
        kAccel = 1137,
        kBrake = 1138,
        kShock = 1139,
        kSpeedOver1 = 1545,
        kSpeedOver2 = 1546,
        kPanic = 1538,
        kParkMode = 1541,
        kContDrv = 1544,
        kAlarm1 = 1128,
        kSignal1 = 1148,
        kResults = 1193,
        kSearch = 1041,
        kGoto = 1029,
        kClose = 1042,
    };

    explicit CDlgSearchEvent(EventSearchHost& host, QWidget* parent = nullptr);
    ~CDlgSearchEvent() override;

    void ResetCriteria();
    void ClearResults();
    // Sets the FROM pickers to the start of the opened data.
    static void SetRangeFromData(CDlgSearchEvent* window);

    void OnSearch();
    void OnGotoVideo();
    void OnGroupTick(int tickId);
    void OnLanguageChanged();

    // The range and masks the boxes give now.
    SYSTEMTIME From() const;
    SYSTEMTIME To() const;
    EventCriteria Criteria() const;
    void SetRange(const SYSTEMTIME& from, const SYSTEMTIME& to);

    QCheckBox* Box(int id) const;
    QTreeView* Results() const { return m_view; }
    EventResultModel& Model() { return m_model; }
    EventSearchData& Data() { return m_data; }
    const SYSTEMTIME& GotoTime() const { return m_gotoTime; }
    // The text of each row's cells for hits (on the user-interface thread).
    void AddHitRows(const std::vector<EventHit>& hits);

    // Seam: runs the progress dialog (the tests may answer it).
    std::function<void(class CDlgProgressSearchEvent&)> runProgress;

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool event(QEvent* e) override;

private:
    void setTexts();
    void setTitles();
    void fitColumns();

    EventSearchHost& m_host;
    EventSearchData m_data;
    EventResultModel m_model;
    SYSTEMTIME m_gotoTime{};
    QDateEdit* m_fromDate = nullptr;
    QTimeEdit* m_fromTime = nullptr;
    QDateEdit* m_toDate = nullptr;
    QTimeEdit* m_toTime = nullptr;
    std::map<int, QGroupBox*> m_groups;
    std::map<int, QCheckBox*> m_boxes;
    QTreeView* m_view = nullptr;
    QPushButton* m_search = nullptr;
    QPushButton* m_goto = nullptr;
    QPushButton* m_close = nullptr;
    std::array<int, EventResultModel::kColumns> m_textWidth{};
};

class CDlgProgressSearchEvent : public QDialog {
    Q_OBJECT
public:
    enum : int { kProgress = 1197, kCancel = 2 };

    explicit CDlgProgressSearchEvent(CDlgSearchEvent& owner);
    ~CDlgProgressSearchEvent() override;

    EventSearchJob job;

    // Starts the worker (200 ms after the dialog opens, or at once).
    void StartWorker();
    void OnCancelButton() { m_cancel = true; }
    bool Cancelled() const { return m_cancel; }
    // Ends the search for good (the card goes away): the worker is stopped
    // and joined, nothing more reaches the result list, and the dialog
    // closes. A worker not yet started never starts.
    void Stop();
    // How the search ended (valid after the dialog has closed).
    EventSearchEnd End() const { return m_end; }
    QPushButton* CancelButton() const { return m_cancelButton; }
    QProgressBar* Progress() const { return m_progress; }

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override {}

private:
    void finish(EventSearchEnd end);
    void join();

    CDlgSearchEvent& m_owner;
    std::atomic<bool> m_cancel{false};
    std::thread m_worker;
    bool m_started = false;
    bool m_stopped = false;  // user-interface thread only
    EventSearchEnd m_end = EventSearchEnd::Cancelled;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_cancelButton = nullptr;
};

}  // namespace tl
