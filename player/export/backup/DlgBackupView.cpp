/*
 * Lists the backup sets found in the category folders of a backup folder, and opens, exports or
 * deletes the ticked ones. A folder fills the category box, a category fills the table, and hidden
 * columns of each row carry the paths the buttons need. An export goes to a worker as a job of
 * copied paths; percentages and the outcome travel back as events, while m_saving and the disabled
 * window keep a second export out. Deleting runs directly on the dialog's thread. CDlgFileList is
 * a separate list whose rows come from its caller and whose activated row is passed to callbacks.
 */
#include "player/export/backup/DlgBackupView.h"

#include "common/LangText.h"
#include "player/export/DialogHelpers.h"
#include "common/FileIo.h"
#include "common/MessageBox.h"
#include "common/UserMessage.h"
#include "player/core/TargetFolder.h"
#include "player/core/TimeHelpers.h"
#include "player/core/ViewerSettings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTreeView>
#include <QVBoxLayout>

namespace tl {

using namespace dialogs;

namespace {

QString Title()
{
    return GetLangText(u"ToolTip", u"BACKUPVIEW", QStringLiteral("BACKUPVIEW"));
}

// Shared by both dialogs. A view does not own its model, so the callers give the model a parent of
// its own.
QTreeView* MakeListView(QWidget* parent, QStandardItemModel* model)
{
    auto* view = new QTreeView(parent);
    view->setModel(model);
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setAllColumnsShowFocus(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Cells are read back as file paths, so their text must not be editable. The check boxes in
    // the first column still work, as they need no edit trigger.
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAlternatingRowColors(true);
    view->header()->setDefaultAlignment(Qt::AlignCenter);
    return view;
}

}  // namespace

// Runs on the worker and touches no widget. A set that fails is noted and the next one is still
// tried, so an outcome can hold both saved sets and failures.
BackupSaveOutcome SaveBackupSets(const BackupSaveJob& job, const std::atomic<bool>& cancel,
                                 const std::function<void(int percent)>& progress)
{
    BackupSaveOutcome outcome;
    const int n = int(job.sets.size());
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(job.exportFolder)) {
        outcome.failures << QStringLiteral("%1: the folder could not be made").arg(job.exportFolder);
        return outcome;
    }
    for (int k = 1; k <= n; ++k) {
        // The flag is read only between sets: a copy under way is finished first, and the sets
        // already copied stay.
        if (cancel.load()) {
            outcome.cancelled = true;
            break;
        }
        // Reported before the copy: four sets give 25, 50, 75 and 100, so 100 appears while the
        // last set is still being copied. The loop does not run for an empty job, so n is not zero
        // here.
        if (progress)
            progress(k * 100 / n);
        QString error;
        if (CopyBackupSet(job.sets[std::size_t(k - 1)], job.exportFolder, &error))
            ++outcome.saved;
        else
            outcome.failures << error;
    }
    if (outcome.saved == 0) {
        // Nothing saved: the folders made for the copies go too (only
        // while empty).
        const QDir folder(job.exportFolder);
        // Each category folder has the name of the folder its set came from. When two sets share
        // one, the second rmdir merely fails. The export folder goes last, since it must be empty
        // by then.
        for (const BackupSetPaths& set : job.sets)
            folder.rmdir(QFileInfo(set.mdt).dir().dirName());
        QDir().rmdir(job.exportFolder);
    }
    return outcome;
}

// ---- CDlgBackupView ----

CDlgBackupView::CDlgBackupView(CViewerSettings& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_worker(1, [this](BackupSaveJob& job) {
          // This part runs on the worker, so progress is posted to the dialog rather than set on a
          // widget.
          const BackupSaveOutcome outcome = SaveBackupSets(job, m_cancel, [this](int percent) {
              PostUserMessage(this, msg::WM_USER_PROGRESS_POS, std::uintptr_t(percent), 0);
          });
          // The outcome is captured by value because the local one is gone by the time the queued
          // call runs on the dialog's thread.
          QMetaObject::invokeMethod(this, [this, outcome] { onSaveResult(outcome); }, Qt::QueuedConnection);
      })
{
    setObjectName(QStringLiteral("DlgBackupView"));
    pickFolder = dialogs::AnyFolderPicker(this);
    now = [] {
        // Local time, read once, so that date and time cannot come from either side of midnight.
        const QDateTime t = QDateTime::currentDateTime();
        return MakeSystemTime(t.date().year(), t.date().month(), t.date().day(), t.time().hour(),
                              t.time().minute(), t.time().second());
    };
    build();

    // The saved folder, or this visit the output folder's BACKUP (not saved).
    const QString folder = UsableFolder(m_settings, m_settings.backupFolder, QStringLiteral("BACKUP"));
    showFolder(folder);
    if (fillCategories()) {
        // Filled by hand, as setting the index from code does not raise the signal that
        // OnCategoryChange listens to.
        FillSetList(0);
        m_category->setCurrentIndex(0);
    }
    // Started last, when the widgets and callbacks that a job and its result rely on are in place.
    m_worker.Start();
}

CDlgBackupView::~CDlgBackupView()
{
    // Set before Stop, so that a running export ends at the next set instead of copying all that
    // remain.
    m_cancel.store(true);
    m_worker.Stop();
}

void CDlgBackupView::build()
{
    setWindowTitle(Title());
    const FolderPicker picker = MakeFolderPicker(this, kFolder, kBrowse);
    m_folder = picker.folder;
    m_browse = picker.browse;
    m_browse->setAutoDefault(false);
    m_category = Named(new QComboBox(this), kCategory);
    m_category->setMinimumWidth(200);

    m_model = new QStandardItemModel(0, kColumns, this);
    m_model->setHorizontalHeaderLabels({Gui(u"NO"), Gui(u"DATE/TIME"), Gui(u"VEHICLEID"), Gui(u"DRIVERID"),
                                        Gui(u"MEMOTITLE"), QStringLiteral("Txt Path"), QStringLiteral("Mdx Path"),
                                        QStringLiteral("memo")});
    m_view = Named(MakeListView(this, m_model), kList);
    const int widths[] = {60, 140, 90, 110, 230};
    for (int c = 0; c < 5; ++c)
        m_view->setColumnWidth(c, widths[c]);
    // The paths and the memo text stay in the model, where Cell can read them for opening,
    // exporting and deleting.
    for (int c = kColMemoPath; c < kColumns; ++c)
        m_view->setColumnHidden(c, true);
    m_view->setMinimumSize(660, 300);

    m_open = Named(new QPushButton(Gui(u"OK"), this), kOpen);
    m_close = Named(new QPushButton(Gui(u"CANCEL"), this), kClose);
    m_saveAs = Named(new QPushButton(Gui(u"EXPORT"), this), kSaveAs);
    m_delete = Named(new QPushButton(Gui(u"DELETE"), this), kDelete);
    // Push buttons in a dialog are auto-default, so Enter in a field could press one of them. With
    // this off, here and on the browse button, it does not.
    for (QPushButton* b : {m_open, m_close, m_saveAs, m_delete})
        b->setAutoDefault(false);

    auto* top = new QGridLayout;
    top->addWidget(Named(new QLabel(Gui(u"BACKUPFOLDER"), this), 1005), 0, 0);
    top->addWidget(m_folder, 0, 1);
    top->addWidget(m_browse, 0, 2);
    top->addWidget(Named(new QLabel(Gui(u"ACCIDENTTYPE"), this), 1211), 1, 0);
    top->addWidget(m_category, 1, 1, 1, 2, Qt::AlignLeft);
    top->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_saveAs);
    buttons->addWidget(m_delete);
    buttons->addStretch(1);
    buttons->addWidget(m_open);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_view, 1);
    layout->addLayout(buttons);

    connect(m_browse, &QPushButton::clicked, this, &CDlgBackupView::OnBrowseFolder);
    // activated is raised by the user's choice only, unlike currentIndexChanged. Code that changes
    // the category must therefore call FillSetList itself.
    connect(m_category, &QComboBox::activated, this, &CDlgBackupView::OnCategoryChange);
    connect(m_open, &QPushButton::clicked, this, &CDlgBackupView::OnOpen);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_saveAs, &QPushButton::clicked, this, &CDlgBackupView::OnSaveAs);
    connect(m_delete, &QPushButton::clicked, this, &CDlgBackupView::OnDelete);
}

// m_browsed is the folder the other methods work with; the field and its tooltip only show it.
// Nothing is saved here, so a default folder does not replace the user's setting.
void CDlgBackupView::showFolder(const QString& folder)
{
    m_browsed = folder;
    m_folder->setText(folder);
    m_folder->setToolTip(folder);
}

// Returns false when the folder has no category. The table is left as it was, so the caller has to
// empty or refill it.
bool CDlgBackupView::fillCategories()
{
    m_category->clear();
    // Sorted, as the list box sorts its items.
    m_category->addItems(BackupCategories(m_browsed));
    return m_category->count() > 0;
}

void CDlgBackupView::FillSetList(int categoryIndex)
{
    // Cleared before the index is checked, so the -1 of an empty category box leaves an empty
    // table.
    m_model->removeRows(0, m_model->rowCount());
    if (categoryIndex < 0 || categoryIndex >= m_category->count())
        return;
    const QString folder = QDir(m_browsed).filePath(m_category->itemText(categoryIndex));
    const auto rows = ListBackupSets(folder, m_settings.displayTime == 1);
    int n = 0;
    for (const BackupSetRow& r : rows) {
        QList<QStandardItem*> items;
        // The order must match the header labels and the column constants, as the paths are later
        // read by column number. Rows are numbered from 0001.
        const QString texts[kColumns] = {QString::asprintf("%04d", ++n), BackupRowTimeText(r.start), r.vehicleId,
                                         r.driverId, r.memoTitle, r.memoPath, r.mediaPath, r.memoText};
        for (const QString& text : texts) {
            auto* item = new QStandardItem(text);
            item->setTextAlignment(Qt::AlignCenter);
            items << item;
        }
        // Only the first item of a row has a check box, and tickedRows looks at that one. New rows
        // start unticked, so a refill drops the user's ticks.
        items[0]->setCheckable(true);
        items[0]->setCheckState(Qt::Unchecked);
        m_model->appendRow(items);
    }
}

void CDlgBackupView::refillSelected()
{
    FillSetList(m_category->currentIndex());
}

void CDlgBackupView::OnCategoryChange(int index)
{
    FillSetList(index);
}

int CDlgBackupView::RowCount() const
{
    return m_model->rowCount();
}

// A row or column outside the table has no item and gives an empty string.
QString CDlgBackupView::Cell(int row, int column) const
{
    const QStandardItem* item = m_model->item(row, column);
    return item ? item->text() : QString();
}

void CDlgBackupView::SetTicked(int row, bool ticked)
{
    if (QStandardItem* item = m_model->item(row, 0))
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

std::vector<int> CDlgBackupView::tickedRows() const
{
    std::vector<int> rows;
    // Rows come out in table order. The item is used without a null check because FillSetList puts
    // one in the first column of every row.
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (m_model->item(r, 0)->checkState() == Qt::Checked)
            rows.push_back(r);
    return rows;
}

void CDlgBackupView::OnBrowseFolder()
{
    const QString chosen = pickFolder ? pickFolder(Gui(u"SELECTFOLDER"), m_browsed) : QString();
    if (chosen.isEmpty())
        return;
    showFolder(chosen);
    // The folder is shown and saved even when it turns out to hold no category; the table is then
    // emptied so that it cannot show sets of the previous folder.
    m_settings.SaveBackupFolder(chosen);
    if (!fillCategories()) {
        m_model->removeRows(0, m_model->rowCount());
        ShowMessage(Message(u"NOTVALIDFOLDER"), Title(), MB_OK, this);
        return;
    }
    FillSetList(0);
    m_category->setCurrentIndex(0);
}

void CDlgBackupView::OnOpen()
{
    // The two lists run in parallel: entry i of both belongs to the same set.
    QStringList media, memos;
    for (const int r : tickedRows()) {
        media << Cell(r, kColMediaPath);
        memos << Cell(r, kColMemoPath);
    }
    if (media.isEmpty() || !openSets)
        return;
    // The dialog closes only if at least one set was opened; otherwise it stays with the ticks
    // unchanged.
    if (openSets(media, memos) > 0)
        accept();
}

void CDlgBackupView::OnSaveAs()
{
    if (m_saving)
        return;
    // Taken before the folder picker opens, so the export folder is named after the moment of the
    // click, however long the choice takes.
    const SYSTEMTIME stamp = now();
    const std::vector<int> rows = tickedRows();
    if (rows.empty())
        return;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString chosen = pickFolder ? pickFolder(Gui(u"SELECTFOLDER"), documents) : QString();
    if (chosen.isEmpty())
        return;
    BackupSaveJob job;
    // A second Save As within the same second gets a folder of its own.
    job.exportFolder = UniqueFileName(QDir(chosen).filePath(BackupExportFolderName(stamp)));
    for (const int r : rows)
        job.sets.push_back(BackupSetFiles(Cell(r, kColMediaPath), Cell(r, kColMemoPath)));
    // Kept for the final message, because the job is moved to the worker below.
    m_lastExportFolder = job.exportFolder;

    m_saving = true;
    // Must be cleared before Submit: a flag left from an earlier cancel would end the new export
    // before its first set.
    m_cancel.store(false);
    setEnabled(false);
    m_progress = new QProgressDialog(Gui(u"SAVING"), Gui(u"CANCEL"), 0, 100, this);
    m_progress->setWindowTitle(Title());
    m_progress->setWindowModality(Qt::WindowModal);
    // The value reaches 100 before the last copy is done, so the progress dialog must not close or
    // reset itself there; onSaveResult ends it.
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    // Shown when the copy takes more than 0.3 s: the delay runs from the
    // first value (the constructor's own timer would show it after 4 s).
    m_progress->setMinimumDuration(300);
    m_progress->setValue(0);
    // Its parent has just been disabled, and the cancel button has to stay usable.
    m_progress->setEnabled(true);
    // Cancelling only raises the flag. The window stays disabled until the worker's outcome
    // arrives in onSaveResult.
    connect(m_progress, &QProgressDialog::canceled, this, [this] { m_cancel.store(true); });
    m_worker.Submit(std::move(job));
}

void CDlgBackupView::onSaveResult(const BackupSaveOutcome& outcome)
{
    m_saving = false;
    m_lastSave = outcome;
    if (m_progress) {
        // Closed for good before the message: a progress dialog that was
        // never shown shows itself when its delay has passed, hidden or not,
        // unless reset. Deleted later, as this may run inside its own
        // setValue.
        disconnect(m_progress, nullptr, this, nullptr);
        m_progress->reset();
        m_progress->hide();
        m_progress->deleteLater();
        m_progress = nullptr;
    }
    setEnabled(true);
    // A cancel takes precedence over failures, and a single failure is enough to show the failure
    // text even if other sets were saved.
    if (outcome.cancelled)
        ShowMessage(Message(u"SAVEBACKUPASCANCEL"), Title(), MB_OK, this);
    else if (!outcome.failures.isEmpty())
        ShowMessage(Message(u"SAVEBACKUPASFAIL") + QStringLiteral(" : ") + outcome.failures.join(u'\n'), Title(),
                    MB_OK, this);
    else
        ShowMessage(Message(u"SAVEBACKUPASOK") + QLatin1Char('\n') + QDir::toNativeSeparators(m_lastExportFolder),
                    Title(), MB_OK, this);
    refillSelected();
}

void CDlgBackupView::OnDelete()
{
    if (ShowMessage(Message(u"DELETEFILE"), Title(), MB_OKCANCEL, this) != IDOK)
        return;
    if (m_model->rowCount() == 0)
        return;
    // The deletion blocks the dialog's thread, hence the wait cursor. The table is not changed
    // until the refill, so the row numbers stay valid throughout the loop.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (const int r : tickedRows())
        DeleteBackupSet(BackupSetFiles(Cell(r, kColMediaPath), Cell(r, kColMemoPath)));
    QApplication::restoreOverrideCursor();
    refillSelected();
}

bool CDlgBackupView::event(QEvent* e)
{
    if (UserMessageEvent* m = AsUserMessage(e)) {
        // A percentage that arrives after the progress dialog is gone is dropped. setValue on a
        // modal progress dialog processes events, so onSaveResult may run inside it; m_progress
        // must not be used after this call.
        if (m->message == msg::WM_USER_PROGRESS_POS && m_progress)
            m_progress->setValue(int(m->wParam));
        m->result = 0;
        return true;
    }
    return QDialog::event(e);
}

void CDlgBackupView::closeEvent(QCloseEvent* e)
{
    // A close during an export asks it to stop and is then refused. The dialog does not close by
    // itself afterwards, so the user has to close it again.
    if (m_saving) {
        m_cancel.store(true);
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

// ---- CDlgFileList ----

CDlgFileList::CDlgFileList(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DlgFileList"));
    // The columns are number, time, media path, memo path and title; ActivateRow and the memo box
    // read the last three by number.
    m_model = new QStandardItemModel(0, 5, this);
    m_view = Named(MakeListView(this, m_model), kList);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_memo = Named(new QPlainTextEdit(this), kMemo);
    m_memo->setReadOnly(true);
    m_memo->setFixedHeight(200);
    m_memo->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_memo);
    ReloadTexts();
    m_view->setColumnWidth(0, 70);
    m_view->setColumnWidth(1, 130);
    for (int c = 2; c < 5; ++c)
        m_view->setColumnHidden(c, true);
    // The selection model was created when MakeListView set the model. Setting another model on
    // the view would leave this connection behind.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // There is no current row once the rows are removed, and then no item to read.
                if (current.isValid())
                    m_memo->setPlainText(m_model->item(current.row(), 4)->text());
            });
    connect(m_view, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) { ActivateRow(index.row()); });
}

// Also called when the language changes; it replaces only the title and the headers, so the rows
// stay.
void CDlgFileList::ReloadTexts()
{
    setWindowTitle(Gui(u"FILELIST"));
    m_model->setHorizontalHeaderLabels({Gui(u"NO"), Gui(u"DATE/TIME"), QStringLiteral("MDX Path"),
                                        QStringLiteral("Text Path"), QStringLiteral("MemoTitle")});
}

void CDlgFileList::AddRow(const QString& time, const QString& mediaPath, const QString& memoPath,
                          const QString& title)
{
    // Numbers follow the row count, so the first row is 1. Rows are only ever removed all together
    // here, which keeps the numbers without gaps.
    const int n = m_model->rowCount() + 1;
    QList<QStandardItem*> items;
    for (const QString& text : {QString::number(n), time, mediaPath, memoPath, title})
        items << new QStandardItem(text);
    m_model->appendRow(items);
}

void CDlgFileList::ActivateRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const QString memo = m_model->item(row, 3)->text();
    // The mask is loaded before the file is opened. Only the ini path of the set is wanted, so the
    // media path is left empty.
    if (!memo.isEmpty() && loadMask)
        loadMask(BackupSetFiles(QString(), memo).ini);
    // Remembered even when no openFile callback is set.
    m_currentPath = m_model->item(row, 2)->text();
    if (!m_currentPath.isEmpty() && openFile)
        openFile(m_currentPath);
}

bool CDlgFileList::event(QEvent* e)
{
    if (UserMessageEvent* m = AsUserMessage(e)) {
        if (m->message == msg::WM_USER_LANGUAGE_CHANGED)
            ReloadTexts();
        // Every user message is answered as handled with 0, including those that nothing here acts
        // on.
        m->result = 0;
        return true;
    }
    return QDialog::event(e);
}

void CDlgFileList::closeEvent(QCloseEvent* e)
{
    // Closing empties the list and hides the window. The event is ignored so that Qt does not go
    // on to close it, and the same object can be filled and shown again.
    m_memo->clear();
    m_model->removeRows(0, m_model->rowCount());
    hide();
    e->ignore();
}

}  // namespace tl
