// The drive list: the right-hand column of the analysis window. It lists the
// driving logs of the opened card's "driving" folder oldest first, one row a
// log with a check box, and holds the analysis calendar, which marks the days
// that have logs. The user checks logs by hand, by clicking a calendar day or
// with SELECTALL and UNSELECT, and presses LOAD: the list checks the choice
// and sends WM_USER_EDA_LOAD to its load target (the main frame), which runs
// the loading dialog; the loader takes the rows as Rows() gives them.
// GUI thread only.
#pragma once

#include "player/EDR/DriveList.h"
#include "player/EDR/EDALoader.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QPushButton;
class QTableView;

namespace tl {

class CEDACalendar;
class CEDADatabase;

// The rows of the drive list: number, date and time (shown), the time key
// and the path (hidden columns), a check box in the first column.
class DriveListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kNumber = 0, kDateTime = 1, kTime = 2, kPath = 3, kColumns = 4 };

    using QAbstractTableModel::QAbstractTableModel;

    void SetEntries(std::vector<DriveLogEntry> entries);
    void Clear();
    const std::vector<DriveLogEntry>& Entries() const { return m_entries; }
    const std::vector<bool>& Checked() const { return m_checked; }
    void SetChecked(const std::vector<bool>& checked);
    void SetAllChecked(bool checked);
    void SetRowChecked(int row, bool checked);
    // The headers read the language file again.
    void RetranslateHeaders() { emit headerDataChanged(Qt::Horizontal, 0, kColumns - 1); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<DriveLogEntry> m_entries;
    std::vector<bool> m_checked;
    QStringList m_titles;
};

class CWndList : public QWidget {
    Q_OBJECT
public:
    enum : int { kListId = 1323, kSelectAllId = 1320, kUnselectId = 1321, kLoadId = 1322, kSetupId = 1345 };

    CWndList(CEDADatabase& db, QWidget* parent = nullptr);

    // The root of the opened card or folder; ScanDrivingFolder looks in its
    // "driving" folder.
    void SetRootFolder(const QString& root) { m_root = root; }
    const QString& RootFolder() const { return m_root; }
    // Rebuilds the rows; the calendar shows the oldest log's month with its
    // days marked (without logs it keeps its month and marks).
    void ScanDrivingFolder();
    // The database reset, no rows, no marks.
    void Clear();

    // Who is asked to load (WM_USER_EDA_LOAD, sent).
    void SetLoadTarget(QObject* target) { m_loadTarget = target; }
    // Hides the daily report when it shows (before SELECTALL, UNSELECT,
    // LOAD, SETUP and a day click).
    std::function<void()> hideDailyReport;
    // The analysis settings menu and its dialogs.
    std::function<void()> runSetup;

    void OnSelectAll();
    void OnUnselect();
    void OnLoad();
    void OnSetup();
    void OnCalendarMonth(int year, int month);
    void OnCalendarDay(int year, int month, int day);

    // The rows as the loader takes them, in list order.
    std::vector<EDALoadRow> Rows() const;
    DriveListModel& Model() { return m_model; }
    QTableView* List() const { return m_list; }
    CEDACalendar& Calendar() { return *m_calendar; }
    QPushButton* Button(int id) const;

    // The buttons, column headers and weekday names in the language loaded now.
    void LoadTexts();

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void hideReport();
    void layoutChildren();

    CEDADatabase& m_db;
    DriveListModel m_model;
    QTableView* m_list;
    CEDACalendar* m_calendar;
    QPushButton* m_selectAll;
    QPushButton* m_unselect;
    QPushButton* m_load;
    QPushButton* m_setup;
    QString m_root;
    QPointer<QObject> m_loadTarget;
};

}  // namespace tl
