/*
 * Shows the drive logs found by a folder scan, lets the user check some by hand, button or
 * calendar day, and asks a load target to load them. CWndList fills DriveListModel from the scan
 * and derives the calendar's day marks from the same entries; calendar clicks come back through
 * event() as user messages. The model keeps entries and check marks in two vectors matched by row.
 * OnLoad tests the choice before it sends the request, and Rows() gives entries and marks
 * together.
 */
#include "WndList.h"

#include "EDACalendar.h"
#include "GraphPaint.h"

#include "common/LangText.h"
#include "common/MessageBox.h"
#include "common/UserMessage.h"
#include "player/EDR/EDADatabase.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

namespace tl {

namespace {

// The key is also passed as the default text.
QString Gui(const char* key)
{
    const QString k = QString::fromLatin1(key);
    return GetLangText(QStringLiteral("GUI"), k, k);
}

}  // namespace

// ---- DriveListModel ----------------------------------------------------------

void DriveListModel::SetEntries(std::vector<DriveLogEntry> entries)
{
    // Both vectors change inside one model reset, so a view does not see marks that belong to
    // other rows. All rows start unchecked.
    beginResetModel();
    m_entries = std::move(entries);
    m_checked.assign(m_entries.size(), false);
    endResetModel();
}

void DriveListModel::Clear()
{
    SetEntries({});
}

void DriveListModel::SetChecked(const std::vector<bool>& checked)
{
    // The model's own length rules: surplus input is ignored and missing input unchecks. {true} on
    // three rows gives checked, unchecked, unchecked.
    for (std::size_t i = 0; i < m_checked.size(); ++i)
        m_checked[i] = i < checked.size() && checked[i];
    // An empty list has no last row to name, as rowCount() - 1 would be -1.
    if (!m_entries.empty())
        emit dataChanged(index(0, kNumber), index(rowCount() - 1, kNumber), {Qt::CheckStateRole});
}

void DriveListModel::SetAllChecked(bool checked)
{
    SetChecked(std::vector<bool>(m_entries.size(), checked));
}

void DriveListModel::SetRowChecked(int row, bool checked)
{
    // The test comes before the cast, which would turn a negative row into a huge index.
    if (row < 0 || row >= rowCount())
        return;
    m_checked[std::size_t(row)] = checked;
    emit dataChanged(index(row, kNumber), index(row, kNumber), {Qt::CheckStateRole});
}

int DriveListModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat, so a valid parent, which is a cell, has no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

int DriveListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant DriveListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const DriveLogEntry& e = m_entries[std::size_t(index.row())];
    // Other columns return nothing for this role, so they show no check box.
    if (role == Qt::CheckStateRole && index.column() == kNumber)
        return m_checked[std::size_t(index.row())] ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case kNumber: return DriveLogNumberText(e);
    case kDateTime: return DriveLogDateText(e);
    case kTime: return QString::number(e.timeKey);
    case kPath: return e.path;
    default: return {};
    }
}

bool DriveListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || index.column() != kNumber || index.row() >= rowCount())
        return false;
    // Only Qt::Checked sets the mark; a partially checked value clears it.
    SetRowChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags DriveListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == kNumber)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant DriveListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case kNumber: return Gui("NO");
    case kDateTime: return Gui("DATE/TIME");
    case kTime: return QStringLiteral("TIME");
    case kPath: return QStringLiteral("DRVPath");
    default: return {};
    }
}

// ---- CWndList ------------------------------------------------------------------

CWndList::CWndList(CEDADatabase& db, QWidget* parent) : QWidget(parent), m_db(db)
{
    setObjectName(QStringLiteral("WndList"));
    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("1323"));
    m_list->setModel(&m_model);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setShowGrid(true);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setDefaultSectionSize(18);
    // The model has to be set before this point, because the header has no columns to size or hide
    // without one.
    m_list->setColumnWidth(DriveListModel::kNumber, 90);
    m_list->setColumnWidth(DriveListModel::kDateTime, 110);
    m_list->setColumnHidden(DriveListModel::kTime, true);
    m_list->setColumnHidden(DriveListModel::kPath, true);
    m_list->horizontalHeader()->setStretchLastSection(true);
    // This stops text editing only. The check boxes still work, as they depend on the item flags
    // and setData.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);

    m_calendar = new CEDACalendar(this);

    auto makeButton = [this](int id) {
        auto* b = new QPushButton(this);
        // The object name is the control id in decimal, as with the list's 1323.
        b->setObjectName(QString::number(id));
        return b;
    };
    m_selectAll = makeButton(kSelectAllId);
    m_unselect = makeButton(kUnselectId);
    m_setup = makeButton(kSetupId);
    m_load = makeButton(kLoadId);
    // The buttons and the calendar must exist by now, since LoadTexts uses them all.
    LoadTexts();
    const QFont font = graphpaint::SmallFont();
    for (QWidget* w : {static_cast<QWidget*>(m_list), static_cast<QWidget*>(m_selectAll),
                       static_cast<QWidget*>(m_unselect), static_cast<QWidget*>(m_setup), static_cast<QWidget*>(m_load)})
        w->setFont(font);
    connect(m_selectAll, &QPushButton::clicked, this, &CWndList::OnSelectAll);
    connect(m_unselect, &QPushButton::clicked, this, &CWndList::OnUnselect);
    connect(m_load, &QPushButton::clicked, this, &CWndList::OnLoad);
    connect(m_setup, &QPushButton::clicked, this, &CWndList::OnSetup);
}

void CWndList::LoadTexts()
{
    m_selectAll->setText(Gui("SELECTALL"));
    m_unselect->setText(Gui("UNSELECT"));
    m_setup->setText(Gui("SETUP"));
    m_load->setText(Gui("LOAD"));
    m_model.RetranslateHeaders();
    m_calendar->LoadTexts();
}

QPushButton* CWndList::Button(int id) const
{
    // The list's own id has no case, so it gives null like an unknown id.
    switch (id) {
    case kSelectAllId: return m_selectAll;
    case kUnselectId: return m_unselect;
    case kLoadId: return m_load;
    case kSetupId: return m_setup;
    default: return nullptr;
    }
}

void CWndList::hideReport()
{
    if (hideDailyReport)
        hideDailyReport();
}

void CWndList::ScanDrivingFolder()
{
    // The tl:: is needed because the method hides the free function of the same name.
    m_model.SetEntries(tl::ScanDrivingFolder(m_root));
    if (const auto first = DriveListFirstMonth(m_model.Entries())) {
        m_calendar->SetMonth(first->year, first->month);
        OnCalendarMonth(first->year, first->month);
    }
}

void CWndList::Clear()
{
    m_db.Reset();
    // m_root is kept, so ScanDrivingFolder can fill the list again.
    m_model.Clear();
    m_calendar->ClearMarks();
}

void CWndList::OnSelectAll()
{
    hideReport();
    m_model.SetAllChecked(true);
}

void CWndList::OnUnselect()
{
    hideReport();
    m_model.SetAllChecked(false);
    m_calendar->ClearSelection();
}

void CWndList::OnSetup()
{
    hideReport();
    if (runSetup)
        runSetup();
}

void CWndList::OnCalendarMonth(int year, int month)
{
    m_calendar->SetDayMarks(DriveLogDayMarks(m_model.Entries(), year, month));
}

void CWndList::OnCalendarDay(int year, int month, int day)
{
    hideReport();
    // The day's logs replace the whole choice, including marks set by hand. A day without logs
    // therefore unchecks everything.
    const std::vector<bool> ofDay = DriveLogsOfDay(m_model.Entries(), year, month, day);
    m_model.SetChecked(ofDay);
    if (m_model.rowCount() == 0)
        return;
    // The first log of the day becomes the current row: {false, false, true, true} gives row 2. If
    // the day has none, row 0 is selected but stays unchecked.
    int row = 0;
    for (std::size_t i = 0; i < ofDay.size(); ++i)
        if (ofDay[i]) {
            row = int(i);
            break;
        }
    const QModelIndex at = m_model.index(row, DriveListModel::kNumber);
    m_list->selectionModel()->clearSelection();
    m_list->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_list->scrollTo(at);
    m_list->setFocus();
}

void CWndList::OnLoad()
{
    hideReport();
    // The reset comes before the test, so a refused choice also leaves no drive loaded.
    m_db.Reset();
    const char* failure = nullptr;
    switch (CheckDriveLoad(m_model.Entries(), m_model.Checked())) {
    case DriveLoadCheck::Ok:
        // The message is sent, so the target has handled it when the call ends. Returning at once
        // keeps the Reset at the end from emptying the database after a load.
        SendUserMessage(m_loadTarget.data(), msg::WM_USER_EDA_LOAD, 1, 0);
        return;
    case DriveLoadCheck::NoRows:
    // An empty list and a list without marks share one message.
    case DriveLoadCheck::NothingChecked: failure = "NODATA"; break;
    case DriveLoadCheck::SpanTooLong: failure = "SELECTTIMEERROR"; break;
    }
    const QString key = QString::fromLatin1(failure);
    ShowMessage(GetLangText(QStringLiteral("Message"), key, key), {}, MB_OK, this);
    m_db.Reset();
}

std::vector<EDALoadRow> CWndList::Rows() const
{
    std::vector<EDALoadRow> rows;
    const auto& entries = m_model.Entries();
    const auto& checked = m_model.Checked();
    // Unchecked logs are included too, so an index here is also the list's row.
    rows.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        rows.push_back({checked[i], entries[i].path});
    return rows;
}

bool CWndList::event(QEvent* e)
{
    if (UserMessageEvent* m = AsUserMessage(e)) {
        // Both calendar messages pack year and month into lParam; the day message adds the day in
        // wParam.
        const int year = CalendarParamYear(m->lParam);
        const int month = CalendarParamMonth(m->lParam);
        switch (m->message) {
        case msg::WM_USER_CALENDAR_MONTH: OnCalendarMonth(year, month); break;
        case msg::WM_USER_CALENDAR_DAY: OnCalendarDay(year, month, int(m->wParam)); break;
        // Other user messages go to the base class, and their result is not set here.
        default: return QWidget::event(e);
        }
        m->result = 0;
        return true;
    }
    return QWidget::event(e);
}

void CWndList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void CWndList::layoutChildren()
{
    const int w = width();
    const int h = height();
    // The bottom 230 pixels are fixed: 170 for the calendar and three button rows of 20. With h
    // 600 the list is 370 high and the rows start at 540, 560 and 580. Below 230 the list has no
    // height and the calendar's top moves above the window, while the buttons stay at the bottom
    // edge.
    m_list->setGeometry(0, 0, w, std::max(0, h - 230));
    m_calendar->setGeometry(0, h - 230, w, 170);
    m_selectAll->setGeometry(0, h - 60, 110, 20);
    m_unselect->setGeometry(110, h - 60, std::max(0, w - 110), 20);
    m_load->setGeometry(0, h - 40, w, 20);
    m_setup->setGeometry(0, h - 20, w, 20);
}

}  // namespace tl
