// The backup browser: the categories (sub-folders) of a backup folder, the
// sets of the chosen category with their memos, and what the ticked sets can
// be given to: Open (the recording list's file tab plays them with their
// privacy masks), Save As (copies into a new EXPORT_... folder, with
// progress and cancel) and Delete (after a question).
//
// CDlgFileList is the older list window of sets with a memo box: the main
// frame keeps one hidden for its whole life; nothing fills or shows it.
//
// Threads: both windows live on the user-interface thread. Save As copies on
// the browser's worker, which reports by posted messages
// (WM_USER_PROGRESS_POS with the percent done) and a queued call with the
// outcome, and reads only its job and the atomic cancel flag; it is joined
// before the browser goes away.
#pragma once

#include "player/export/QueueWorker.h"
#include "player/export/backup/BackupSet.h"

#include <QDialog>

#include <atomic>
#include <functional>
#include <vector>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressDialog;
class QPushButton;
class QStandardItemModel;
class QTreeView;

namespace tl {

class CViewerSettings;

// The copies of Save As, made on the worker.
struct BackupSaveJob {
    std::vector<BackupSetPaths> sets;
    QString exportFolder;
};
struct BackupSaveOutcome {
    int saved = 0;         // sets copied whole
    bool cancelled = false;
    QStringList failures;  // why sets were not copied
};
// Copies the sets into the export folder; progress gets k x 100 / n before
// set k (from 1); cancel is read before each set.
BackupSaveOutcome SaveBackupSets(const BackupSaveJob& job, const std::atomic<bool>& cancel,
                                 const std::function<void(int percent)>& progress = {});

class CDlgBackupView : public QDialog {
    Q_OBJECT
public:
    enum : int {
        kFolder = 1172,
        kBrowse = 1017,
        kCategory = 1156,
        kList = 1190,
        kOpen = 1,
        kClose = 2,
        kSaveAs = 1304,
        kDelete = 1356,
    };
    // Columns of the set list.
    enum Column : int {
        kColNo,
        kColTime,
        kColVehicle,
        kColDriver,
        kColTitle,
        kColMemoPath,
        kColMediaPath,
        kColMemo,
        kColumns
    };

    explicit CDlgBackupView(CViewerSettings& settings, QWidget* parent = nullptr);
    ~CDlgBackupView() override;

    int DoModal() { return exec(); }

    void OnBrowseFolder();
    void OnCategoryChange(int index);
    void OnOpen();
    void OnSaveAs();
    void OnDelete();
    void FillSetList(int categoryIndex);

    // The folder being browsed.
    QString Folder() const { return m_browsed; }
    int RowCount() const;
    QString Cell(int row, int column) const;
    void SetTicked(int row, bool ticked);
    bool SaveBusy() const { return m_saving; }
    const BackupSaveOutcome& LastSave() const { return m_lastSave; }
    QString LastExportFolder() const { return m_lastExportFolder; }

    // Seams: the folder picker (title, start folder; empty = nothing chosen),
    // the hand-over of the ticked sets to the recording list (media data
    // files and memo files, in list order; the number of entries it lists),
    // the clock of Save As.
    std::function<QString(const QString& title, const QString& start)> pickFolder;
    std::function<int(const QStringList& media, const QStringList& memos)> openSets;
    std::function<SYSTEMTIME()> now;

    QLineEdit* FolderEdit() const { return m_folder; }
    QComboBox* CategoryBox() const { return m_category; }
    QTreeView* ListView() const { return m_view; }
    QPushButton* OpenButton() const { return m_open; }
    QPushButton* SaveAsButton() const { return m_saveAs; }
    QPushButton* DeleteButton() const { return m_delete; }

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void build();
    void showFolder(const QString& folder);
    bool fillCategories();
    std::vector<int> tickedRows() const;
    void onSaveResult(const BackupSaveOutcome& outcome);
    void refillSelected();

    CViewerSettings& m_settings;
    QString m_browsed;
    bool m_saving = false;
    BackupSaveOutcome m_lastSave;
    QString m_lastExportFolder;

    QLineEdit* m_folder = nullptr;
    QPushButton* m_browse = nullptr;
    QComboBox* m_category = nullptr;
    QTreeView* m_view = nullptr;
    QStandardItemModel* m_model = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_saveAs = nullptr;
    QPushButton* m_delete = nullptr;
    QProgressDialog* m_progress = nullptr;

    std::atomic<bool> m_cancel{false};
    // Last: destroyed (joined) first.
    QueueWorker<BackupSaveJob> m_worker;
};

// The latent file list: a list of sets (number, date and time, and hidden
// media path, memo path and memo title columns) with a hidden memo box.
class CDlgFileList : public QDialog {
    Q_OBJECT
public:
    enum : int { kList = 1190, kMemo = 1173 };
    explicit CDlgFileList(QWidget* parent = nullptr);

    // A double click: the set's mask file (the memo path as .ini) to load
    // into the backup mask, then the media data file to open.
    std::function<void(const QString& maskPath)> loadMask;
    std::function<void(const QString& mediaPath)> openFile;
    QString CurrentPath() const { return m_currentPath; }

    // Rows as the list keeps them (nothing in the player adds any).
    void AddRow(const QString& time, const QString& mediaPath, const QString& memoPath, const QString& title);
    void ActivateRow(int row);
    void ReloadTexts();
    QTreeView* ListView() const { return m_view; }
    QPlainTextEdit* MemoBox() const { return m_memo; }

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QTreeView* m_view = nullptr;
    QStandardItemModel* m_model = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    QString m_currentPath;
};

}  // namespace tl
