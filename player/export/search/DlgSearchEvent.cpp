/*
 * Searches recordings for events by time range and type, lists the hits and jumps to the video of
 * a chosen one. One table of criteria drives how the check boxes are built, labelled and read.
 * OnSearch puts range, criteria and file lists into the job of a modal progress dialog, whose
 * worker thread runs the search and posts progress, hits and the end back to the GUI thread.
 * AddHitRows turns hits into rows whose hidden cells hold an index into the loaded recordings and
 * a time. OnGotoVideo reads those cells back, so rows make sense only with the data of the same
 * search.
 */
#include "player/export/search/DlgSearchEvent.h"

#include "common/LangText.h"
#include "common/MessageBox.h"
#include "common/Text.h"
#include "common/UserMessage.h"
#include "player/core/FileNameKeys.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace tl {

namespace {

QString Gui(const char* key)
{
    const QString k = QString::fromLatin1(key);
    return GetLangText(u"GUI", k, k);
}

QString Name(int id)
{
    return QStringLiteral("ctl%1").arg(id);
}

// The result list's columns: header and width; the last three are hidden.
constexpr int kColumnWidths[EventResultModel::kColumns] = {50, 130, 160, 120, 120, 100, 0, 0, 0};

// Criterion boxes: id, caption key (and suffix), group tick, mask, bits.
enum class Mask { Driving, Recording, Alarm, Signal };
// One check box of the form. tick is the id of the group tick it belongs to, mask picks the field
// of EventCriteria, and bits are OR-ed into that field when the box is checked. A null key means
// the label comes from the host's titles instead of the language file.
struct Criterion {
    int id;
    const char* key;
    const char* suffix;
    int tick;
    Mask mask;
    std::uint16_t bits;
};
// The order of entries within a group is their order on screen. The first entry carries two bits,
// so one box covers turns to either side. The alarm and signal ids must run on from kAlarm1 and
// kSignal1, because setTitles counts up from them.
constexpr Criterion kCriteria[] = {
    {CDlgSearchEvent::kTurn, "TURN", "", CDlgSearchEvent::kDrivingTick, Mask::Driving, kEventTurnLeft | kEventTurnRight},
    {CDlgSearchEvent::kAccel, "ACCEL", "", CDlgSearchEvent::kDrivingTick, Mask::Driving, kEventAccel},
    {CDlgSearchEvent::kBrake, "BRAKE", "", CDlgSearchEvent::kDrivingTick, Mask::Driving, kEventBrake},
    {CDlgSearchEvent::kShock, "SHOCK", "", CDlgSearchEvent::kDrivingTick, Mask::Driving, kEventShock},
    {CDlgSearchEvent::kSpeedOver1, "SPEEDOVER", " 1", CDlgSearchEvent::kDrivingTick, Mask::Driving, kEventSpeedOver},
    {CDlgSearchEvent::kSpeedOver2, "SPEEDOVER", " 2", CDlgSearchEvent::kDrivingTick, Mask::Driving, kEventSpeedOver2},
    {CDlgSearchEvent::kPanic, "SWITCH", "", CDlgSearchEvent::kRecordingTick, Mask::Recording, kEventPanic},
    {CDlgSearchEvent::kParkMode, "PARKMODE", "", CDlgSearchEvent::kRecordingTick, Mask::Recording, kEventParkMode},
    {CDlgSearchEvent::kContDrv, "CONTDRV", "", CDlgSearchEvent::kRecordingTick, Mask::Recording, kEventContDrv},
    {CDlgSearchEvent::kAlarm1, nullptr, "", CDlgSearchEvent::kAlarmTick, Mask::Alarm, 0x01},
    {CDlgSearchEvent::kAlarm1 + 1, nullptr, "", CDlgSearchEvent::kAlarmTick, Mask::Alarm, 0x02},
    {CDlgSearchEvent::kAlarm1 + 2, nullptr, "", CDlgSearchEvent::kAlarmTick, Mask::Alarm, 0x04},
    {CDlgSearchEvent::kAlarm1 + 3, nullptr, "", CDlgSearchEvent::kAlarmTick, Mask::Alarm, 0x08},
    {CDlgSearchEvent::kSignal1, nullptr, "", CDlgSearchEvent::kSignalTick, Mask::Signal, 0x01},
    {CDlgSearchEvent::kSignal1 + 1, nullptr, "", CDlgSearchEvent::kSignalTick, Mask::Signal, 0x02},
    {CDlgSearchEvent::kSignal1 + 2, nullptr, "", CDlgSearchEvent::kSignalTick, Mask::Signal, 0x04},
    {CDlgSearchEvent::kSignal1 + 3, nullptr, "", CDlgSearchEvent::kSignalTick, Mask::Signal, 0x08},
};

// One frame of criteria with the tick that sets its boxes; key gives the tick's label, as the
// frame's own title stays empty.
struct Group {
    int group;
    int tick;
    const char* key;
};
constexpr Group kGroups[] = {
    {CDlgSearchEvent::kDrivingGroup, CDlgSearchEvent::kDrivingTick, "EVENT"},
    {CDlgSearchEvent::kRecordingGroup, CDlgSearchEvent::kRecordingTick, "RECORD"},
    {CDlgSearchEvent::kAlarmGroup, CDlgSearchEvent::kAlarmTick, "ALARM"},
    {CDlgSearchEvent::kSignalGroup, CDlgSearchEvent::kSignalTick, "SIGNAL"},
};

}  // namespace

// ---- result model -------------------------------------------------------------

QVariant EventResultModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()) || index.column() >= kColumns)
        return {};
    if (role == Qt::DisplayRole)
        return m_rows[std::size_t(index.row())][std::size_t(index.column())];
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

QVariant EventResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The bound is the number of headers set, so before the first SetHeaders the columns have no
    // caption.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_headers.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_headers[section];
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

void EventResultModel::SetHeaders(const QStringList& headers)
{
    m_headers = headers;
    emit headerDataChanged(Qt::Horizontal, 0, kColumns - 1);
}

void EventResultModel::Append(std::vector<std::array<QString, kColumns>>&& rows)
{
    // An empty batch would announce a last row before the first one, which beginInsertRows does
    // not allow. With 3 rows present and 2 new ones the announced range is 3 to 4.
    if (rows.empty())
        return;
    const int first = int(m_rows.size());
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    for (auto& r : rows)
        m_rows.push_back(std::move(r));
    endInsertRows();
}

void EventResultModel::Clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

// ---- search window ------------------------------------------------------------

CDlgSearchEvent::CDlgSearchEvent(EventSearchHost& host, QWidget* parent)
    : QDialog(parent), m_host(host), m_model(this)
{
    setObjectName(QStringLiteral("CDlgSearchEvent"));
    // The main window stays usable while hits are listed, so the user can watch one and come back
    // for the next.
    setModal(false);
    auto* top = new QVBoxLayout(this);

    // The range.
    auto* range = new QGroupBox(this);
    range->setObjectName(Name(kRangeGroup));
    m_groups[kRangeGroup] = range;
    auto* rangeRow = new QHBoxLayout(range);
    const QDateTime now = QDateTime::currentDateTime();
    auto makeDate = [&](int id) {
        auto* d = new QDateEdit(now.date(), range);
        d->setObjectName(Name(id));
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setAlignment(Qt::AlignRight);
        return d;
    };
    auto makeTime = [&](int id) {
        // Rebuilt from hour, minute and second to drop the milliseconds, which the field would
        // keep without showing them.
        auto* t = new QTimeEdit(QTime(now.time().hour(), now.time().minute(), now.time().second()), range);
        t->setObjectName(Name(id));
        t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        t->setAlignment(Qt::AlignRight);
        return t;
    };
    m_fromDate = makeDate(kFromDate);
    m_fromTime = makeTime(kFromTime);
    m_toDate = makeDate(kToDate);
    m_toTime = makeTime(kToTime);
    rangeRow->addStretch(1);
    rangeRow->addWidget(m_fromDate);
    rangeRow->addWidget(m_fromTime);
    rangeRow->addWidget(new QLabel(QStringLiteral("~"), range));
    rangeRow->addWidget(m_toDate);
    rangeRow->addWidget(m_toTime);
    rangeRow->addStretch(1);
    top->addWidget(range);

    // The criteria: four groups, each with its tick on the caption line.
    auto* type = new QGroupBox(this);
    type->setObjectName(Name(kTypeGroup));
    m_groups[kTypeGroup] = type;
    auto* typeRow = new QHBoxLayout(type);
    for (const Group& g : kGroups) {
        auto* box = new QGroupBox(type);
        box->setObjectName(Name(g.group));
        box->setCheckable(false);
        m_groups[g.group] = box;
        auto* column = new QVBoxLayout(box);
        auto* tick = new QCheckBox(box);
        tick->setObjectName(Name(g.tick));
        // Group ticks and criteria share one map keyed by id, so ResetCriteria clears both kinds
        // in one loop.
        m_boxes[g.tick] = tick;
        column->addWidget(tick);
        auto* grid = new QGridLayout();
        // Counts the boxes of this group only. In the driving group the sixth box has n = 5 and
        // goes to row 5 % 4 = 1, column 5 / 4 = 1.
        int n = 0;
        for (const Criterion& c : kCriteria) {
            if (c.tick != g.tick)
                continue;
            auto* check = new QCheckBox(box);
            check->setObjectName(Name(c.id));
            m_boxes[c.id] = check;
            // The driving group stands in two columns, as the recorder's software shows it.
            if (g.tick == kDrivingTick)
                grid->addWidget(check, n % 4, n / 4);
            else
                grid->addWidget(check, n, 0);
            ++n;
        }
        column->addLayout(grid);
        column->addStretch(1);
        // Connected to clicked, which a setChecked() call does not emit, so ResetCriteria does not
        // set off OnGroupTick.
        connect(tick, &QCheckBox::clicked, this, [this, id = g.tick] { OnGroupTick(id); });
        typeRow->addWidget(box, g.tick == kDrivingTick ? 3 : 2);
    }
    top->addWidget(type);

    // The results.
    m_view = new QTreeView(this);
    m_view->setObjectName(Name(kResults));
    m_view->setModel(&m_model);
    m_view->setRootIsDecorated(false);
    m_view->setUniformRowHeights(true);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setAllColumnsShowFocus(true);
    m_view->header()->setSectionsMovable(false);
    m_view->header()->setStretchLastSection(false);
    m_view->header()->setDefaultAlignment(Qt::AlignCenter);
    for (int c = 0; c < EventResultModel::kColumns; ++c) {
        m_view->setColumnWidth(c, kColumnWidths[c]);
        // A width of 0 marks a hidden column. The first two hidden ones carry the recording index
        // and the time in milliseconds that OnGotoVideo needs.
        m_view->setColumnHidden(c, kColumnWidths[c] == 0);
    }
    connect(m_view, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            OnGotoVideo();
    });
    top->addWidget(m_view, 1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    m_search = new QPushButton(this);
    m_goto = new QPushButton(this);
    m_close = new QPushButton(this);
    m_search->setObjectName(Name(kSearch));
    m_goto->setObjectName(Name(kGoto));
    m_close->setObjectName(Name(kClose));
    for (QPushButton* b : {m_search, m_goto, m_close}) {
        // Without auto-default a focused button passes Enter on to the dialog, where keyPressEvent
        // hides the window.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    connect(m_search, &QPushButton::clicked, this, &CDlgSearchEvent::OnSearch);
    connect(m_goto, &QPushButton::clicked, this, &CDlgSearchEvent::OnGotoVideo);
    connect(m_close, &QPushButton::clicked, this, [this] {
        // hide() sends no close event, so the clearing that closeEvent does is repeated here.
        ResetCriteria();
        ClearResults();
        hide();
    });
    top->addLayout(buttons);

    // Comes after the widgets are built: the texts go to groups and boxes looked up by id, and
    // operator[] on a map would give a null pointer for an id not yet entered.
    setTexts();
    setTitles();
    resize(900, 560);
}

CDlgSearchEvent::~CDlgSearchEvent() = default;

QCheckBox* CDlgSearchEvent::Box(int id) const
{
    const auto it = m_boxes.find(id);
    // An id without a check box gives null instead of adding an entry to the map.
    return it == m_boxes.end() ? nullptr : it->second;
}

void CDlgSearchEvent::setTexts()
{
    setWindowTitle(GetLangText(u"ToolTip", u"EVENTSEARCH", QStringLiteral("EVENTSEARCH")));
    m_groups[kRangeGroup]->setTitle(Gui("SEARCHRANGE"));
    m_groups[kTypeGroup]->setTitle(Gui("SEARCHTYPE"));
    // The group's caption is the text of its tick, which stands on the caption line.
    for (const Group& g : kGroups) {
        m_groups[g.group]->setTitle(QString());
        m_boxes[g.tick]->setText(Gui(g.key));
        QFont bold = m_boxes[g.tick]->font();
        bold.setBold(true);
        m_boxes[g.tick]->setFont(bold);
    }
    for (const Criterion& c : kCriteria) {
        // Entries without a key are the alarm and signal boxes, which setTitles labels. The suffix
        // tells the two SPEEDOVER boxes apart.
        if (c.key)
            m_boxes[c.id]->setText(Gui(c.key) + QLatin1String(c.suffix));
    }
    // Nine captions in the same order in which AddHitRows fills a row's cells.
    m_model.SetHeaders({Gui("NO"), Gui("DATE/TIME"), Gui("RECORD") + QStringLiteral(" & ") + Gui("EVENT"), Gui("ALARM"),
                        Gui("SIGNAL"), Gui("RECMODE"), QStringLiteral("InfoMdx Index"), QStringLiteral("Msec"),
                        QString()});
    m_search->setText(Gui("SEARCH"));
    m_goto->setText(Gui("GOTOVIDEO"));
    m_close->setText(Gui("CLOSE"));
    // Captions in another language can be wider, so the columns are measured again.
    fitColumns();
}

void CDlgSearchEvent::setTitles()
{
    const std::array<QString, 4> alarms = m_host.AlarmTitles();
    // The trailing underscore is needed because signals is a macro in Qt's headers.
    const std::array<QString, 4> signals_ = m_host.SignalTitles();
    for (int i = 0; i < 4; ++i) {
        m_boxes[kAlarm1 + i]->setText(alarms[std::size_t(i)]);
        m_boxes[kSignal1 + i]->setText(signals_[std::size_t(i)]);
    }
}

void CDlgSearchEvent::showEvent(QShowEvent* e)
{
    // Fetched again before the window appears, since the host's titles can differ from those of
    // the last time it was open.
    setTitles();
    QDialog::showEvent(e);
}

void CDlgSearchEvent::changeEvent(QEvent* e)
{
    // The card's titles follow every activation change.
    if (e->type() == QEvent::ActivationChange)
        setTitles();
    QDialog::changeEvent(e);
}

void CDlgSearchEvent::closeEvent(QCloseEvent* e)
{
    // Closing by the window frame clears as the CLOSE button does, unlike hiding with Enter or
    // Esc.
    ResetCriteria();
    ClearResults();
    QDialog::closeEvent(e);
}

void CDlgSearchEvent::keyPressEvent(QKeyEvent* e)
{
    // Enter and Esc hide the window, keeping criteria and results.
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        hide();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool CDlgSearchEvent::event(QEvent* e)
{
    if (UserMessageEvent* m = AsUserMessage(e)) {
        // The language change arrives as a posted-style user message instead of a Qt language
        // event; other user messages go on to QDialog.
        if (m->message == msg::WM_USER_LANGUAGE_CHANGED) {
            OnLanguageChanged();
            m->result = 0;
            return true;
        }
    }
    return QDialog::event(e);
}

void CDlgSearchEvent::OnLanguageChanged()
{
    setTexts();
}

void CDlgSearchEvent::ResetCriteria()
{
    for (auto& [id, box] : m_boxes)
        box->setChecked(false);
}

void CDlgSearchEvent::ClearResults()
{
    // Data, rows and measured widths go together: a row kept without its data would hold an index
    // into an empty list.
    m_data.Clear();
    m_model.Clear();
    m_textWidth = {};
}

void CDlgSearchEvent::OnGroupTick(int tickId)
{
    // Works in one direction. Unchecking a single box leaves the group tick as it is, and
    // Criteria() reads the single boxes, not the tick.
    const bool on = m_boxes[tickId]->isChecked();
    for (const Criterion& c : kCriteria) {
        if (c.tick == tickId)
            m_boxes[c.id]->setChecked(on);
    }
}

SYSTEMTIME CDlgSearchEvent::From() const
{
    const QDate d = m_fromDate->date();
    const QTime t = m_fromTime->time();
    return MakeSystemTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

SYSTEMTIME CDlgSearchEvent::To() const
{
    const QDate d = m_toDate->date();
    const QTime t = m_toTime->time();
    return MakeSystemTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

void CDlgSearchEvent::SetRange(const SYSTEMTIME& from, const SYSTEMTIME& to)
{
    // Qt's date and time fields ignore an invalid value, so a month of 0 leaves the old date
    // standing.
    m_fromDate->setDate(QDate(from.wYear, from.wMonth, from.wDay));
    m_fromTime->setTime(QTime(from.wHour, from.wMinute, from.wSecond));
    m_toDate->setDate(QDate(to.wYear, to.wMonth, to.wDay));
    m_toTime->setTime(QTime(to.wHour, to.wMinute, to.wSecond));
}

EventCriteria CDlgSearchEvent::Criteria() const
{
    EventCriteria c;
    for (const Criterion& k : kCriteria) {
        // The group ticks are not in the table and add nothing themselves; they count through the
        // boxes they have set.
        if (!m_boxes.at(k.id)->isChecked())
            continue;
        switch (k.mask) {
        case Mask::Driving: c.driving |= k.bits; break;
        case Mask::Recording: c.recording |= k.bits; break;
        case Mask::Alarm: c.alarm |= k.bits; break;
        // The OR of two small integers is an int, so it is cast back to the 8-bit field. The bits
        // in the table go up to 0x08 and fit.
        case Mask::Signal: c.signal = std::uint8_t(c.signal | k.bits); break;
        }
    }
    return c;
}

void CDlgSearchEvent::OnSearch()
{
    // The old rows go first, because they index into the search data that the new run is about to
    // work on.
    m_model.Clear();
    m_textWidth = {};
    CDlgProgressSearchEvent progress(*this);
    // The job is filled before the dialog runs, since the worker thread reads it without a lock.
    progress.job.from = From();
    progress.job.to = To();
    progress.job.criteria = Criteria();
    progress.job.indexSettings = m_host.IndexSettings();
    // The lists are read only in mode 2 (an opened card, file or backup view).
    if (m_host.SourceMode() == 2) {
        progress.job.normal = m_host.NormalList();
        progress.job.event = m_host.EventList();
        progress.job.files = m_host.FileList();
        m_host.ClearListSelections();
    }
    m_host.HideEventList();
    {
        // A card pulled out meanwhile stops the search before the data closes.
        const std::shared_ptr<void> guard = m_host.GuardWorker([&progress] { progress.Stop(); });
        // The guard's callback refers to progress, so the guard is dropped at the end of this
        // block, while progress still exists. When runProgress is set it runs the dialog in place
        // of exec().
        if (runProgress)
            runProgress(progress);
        else
            progress.exec();
    }
    // Other ends bring no message. The rows that have already arrived stay in the list in either
    // case.
    if (progress.End() == EventSearchEnd::Failed) {
        ShowMessage(GetLangText(u"Message", u"RECORDINGREADFAIL", QStringLiteral("RECORDINGREADFAIL")) +
                        QLatin1Char('\n') + m_data.unreadRecording,
                    windowTitle(), MB_OK, this);
    }
}

// Runs on the GUI thread, once for each batch of hits the worker posts.
void CDlgSearchEvent::AddHitRows(const std::vector<EventHit>& hits)
{
    const std::uint8_t type = m_host.RecorderType();
    const std::array<QString, 4> alarms = m_host.AlarmTitles();
    const std::array<QString, 4> signals_ = m_host.SignalTitles();
    const QString root = m_host.CardRoot();
    std::vector<std::array<QString, EventResultModel::kColumns>> rows;
    rows.reserve(hits.size());
    // The numbering runs on over batches: with 10 rows listed, the next hit is number 11.
    int k = m_model.rowCount();
    for (const EventHit& h : hits) {
        const SYSTEMTIME t = MsToSystemTime(h.ms);
        // An index outside the loaded recordings gives an empty path, and the hit still gets its
        // row.
        const QString path = h.index >= 0 && std::size_t(h.index) < m_data.loaded.size()
                                 ? m_data.loaded[std::size_t(h.index)]->GetFilePath()
                                 : QString();
        // The time reads like 2024.03.05 09:07:02. Cells 6 and 7 keep the index and the
        // milliseconds as text, and OnGotoVideo turns them back into numbers.
        rows.push_back({QString::number(++k),
                        FormatC("%d.%.2d.%.2d %.2d:%.2d:%.2d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                                t.wSecond),
                        EventNamesText(h.events, type, [](const char* key) { return Gui(key); }),
                        BitTitlesText(h.alarms, alarms), BitTitlesText(h.signalBits, signals_),
                        Gui(RecordingKindKey(ClassifyRecording(path, root))), QString::number(h.index),
                        QString::number(h.ms), QString()});
    }
    // Columns widen for the new rows' texts.
    const QFontMetrics metrics(m_view->font());
    // Measured before Append, which moves the texts out of rows. The widest text so far is kept
    // over batches, with 12 pixels added: a text of 138 asks for a column of 150.
    for (const auto& row : rows) {
        for (int c = 0; c < EventResultModel::kColumns; ++c)
            m_textWidth[std::size_t(c)] = std::max(m_textWidth[std::size_t(c)],
                                                   metrics.horizontalAdvance(row[std::size_t(c)]) + 12);
    }
    m_model.Append(std::move(rows));
    fitColumns();
}

void CDlgSearchEvent::fitColumns()
{
    // The widths of the recorder's software, wider where a text needs it.
    for (int c = 0; c < EventResultModel::kColumns; ++c) {
        if (kColumnWidths[c] == 0)
            continue;
        // The largest of three widths wins. With a default of 130, a caption needing 90 and a text
        // needing 150, the column becomes 150.
        const int need = std::max(m_view->header()->sectionSizeHint(c), m_textWidth[std::size_t(c)]);
        m_view->setColumnWidth(c, std::max(kColumnWidths[c], need));
    }
}

void CDlgSearchEvent::OnGotoVideo()
{
    m_host.PausePlayback();
    const QModelIndexList selected = m_view->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    int row = selected.first().row();
    // Takes the topmost row if the selection ever holds more than one.
    for (const QModelIndex& i : selected)
        row = std::min(row, i.row());
    m_host.ClearListSelections();
    m_host.HideEventList();
    const auto& cells = m_model.Row(row);
    // These are the hidden cells written by AddHitRows.
    const int n = cells[6].toInt();
    const std::int64_t t = cells[7].toLongLong();
    m_gotoTime = MsToSystemTime(t);
    // The negative test comes first, because a negative number cast to size_t would turn into a
    // huge one.
    if (n < 0 || std::size_t(n) >= m_data.loaded.size())
        return;
    const QString path = m_data.loaded[std::size_t(n)]->GetFilePath();
    if (path.isEmpty())
        return;
    m_host.SelectListedRecording(ClassifyRecording(path, m_host.CardRoot()), path);
    // Outside single-recording mode nothing is played.
    if (m_host.SourceMode() != 2)
        return;
    // When the hit lies in the recording that is already current, load is false and the host gets
    // just the path and the time to go to.
    const bool load = path != m_host.CurrentRecordingPath();
    m_host.GotoVideo(path, load, m_gotoTime);
}

// Moves the start of the range and leaves its end alone. Only the first name of a list is looked
// at, which is the oldest one if the list is in time order.
void CDlgSearchEvent::SetRangeFromData(CDlgSearchEvent* window)
{
    if (!window)
        return;
    EventSearchHost& host = window->m_host;
    const int tab = host.CurrentTab();
    // On tab 0 the range stays as it is. Tab 3 takes its time from the file list, the other tabs
    // from the event and normal lists.
    if (tab == 0)
        return;
    std::int64_t start = 0;
    if (tab == 3) {
        const QStringList files = host.FileList();
        if (files.isEmpty())
            return;
        start = SystemTimeToTime(GetFileTimeFromName(files.first()));
    } else {
        const QStringList events = host.EventList();
        const QStringList normal = host.NormalList();
        // Past this test at least one list has an entry, so the branches below can call first() on
        // the list they pick.
        if (events.isEmpty() && normal.isEmpty())
            return;
        if (!events.isEmpty() && !normal.isEmpty())
            start = std::min(SystemTimeToTime(GetFileTimeFromName(events.first())),
                             SystemTimeToTime(GetFileTimeFromName(normal.first())));
        else
            start = SystemTimeToTime(GetFileTimeFromName((events.isEmpty() ? normal : events).first()));
    }
    // A time of 0 or less counts as no time, and the range is left as it was.
    if (start <= 0)
        return;
    // The start is in seconds while MsToSystemTime takes milliseconds.
    const SYSTEMTIME t = MsToSystemTime(start * 1000);
    window->m_fromDate->setDate(QDate(t.wYear, t.wMonth, t.wDay));
    window->m_fromTime->setTime(QTime(t.wHour, t.wMinute, t.wSecond));
}

// ---- progress dialog ------------------------------------------------------------

CDlgProgressSearchEvent::CDlgProgressSearchEvent(CDlgSearchEvent& owner)
    : QDialog(&owner), m_owner(owner)
{
    setObjectName(QStringLiteral("CDlgProgressSearchEvent"));
    setModal(true);
    // A caption without a close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(Gui("ANALYSISDB"));
    auto* layout = new QVBoxLayout(this);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(Name(kProgress));
    m_progress->setTextVisible(false);
    // A range from 0 to 0 would make Qt show a busy bar, so the bar starts empty at 0 of 1.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    layout->addWidget(m_progress);
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    m_cancelButton = new QPushButton(Gui("CANCEL"), this);
    m_cancelButton->setObjectName(Name(kCancel));
    m_cancelButton->setAutoDefault(false);
    row->addWidget(m_cancelButton);
    layout->addLayout(row);
    connect(m_cancelButton, &QPushButton::clicked, this, &CDlgProgressSearchEvent::OnCancelButton);
    setMinimumWidth(320);
}

CDlgProgressSearchEvent::~CDlgProgressSearchEvent()
{
    // A search still running is asked to stop at its next load and joined.
    m_cancel = true;
    // Destroying a std::thread that is still joinable ends the program, and the worker uses
    // members of this dialog until it returns.
    join();
}

void CDlgProgressSearchEvent::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The start is delayed by 200 milliseconds. If the dialog is shown twice in that time, two
    // timers fire, and the test in StartWorker lets just the first one through.
    if (!m_started)
        QTimer::singleShot(200, this, &CDlgProgressSearchEvent::StartWorker);
}

void CDlgProgressSearchEvent::keyPressEvent(QKeyEvent* e)
{
    // Esc would otherwise reject the dialog and end exec() while the worker is still running.
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(e);
}

void CDlgProgressSearchEvent::closeEvent(QCloseEvent* e)
{
    // The dialog ends through accept() in finish() or Stop(), after the worker has been joined.
    e->ignore();
}

void CDlgProgressSearchEvent::StartWorker()
{
    // Stop() may run before the delayed start; the worker must not be launched after that.
    if (m_started || m_stopped)
        return;
    m_started = true;
    m_cancel = false;
    EventSearchData* searchData = &m_owner.Data();
    // The report callbacks below run on the worker thread. Widgets may be touched only on the GUI
    // thread, so each callback posts its work there with a queued call and returns without
    // waiting.
    m_worker = std::thread([this, searchData] {
        EventSearchReport report;
        report.progress = [this](bool, int i, int count) {
            QMetaObject::invokeMethod(
                this,
                [this, i, count] {
                    // A count of 0 would turn the bar into a busy bar, so the maximum is at least
                    // 1.
                    m_progress->setRange(0, std::max(count, 1));
                    m_progress->setValue(i);
                },
                Qt::QueuedConnection);
        };
        // From here on the user can no longer cancel; Stop() and the destructor set the flag
        // themselves and are not affected.
        report.loadingDone = [this] {
            QMetaObject::invokeMethod(this, [this] { m_cancelButton->setEnabled(false); }, Qt::QueuedConnection);
        };
        report.hits = [this](std::vector<EventHit>&& hits) {
            QMetaObject::invokeMethod(
                this,
                [this, hits = std::move(hits)] {
                    // A batch posted before Stop() can be delivered after it, so it is dropped
                    // here instead of being listed.
                    if (!m_stopped)
                        m_owner.AddHitRows(hits);
                },
                Qt::QueuedConnection);
        };
        const EventSearchEnd end = RunEventSearch(job, *searchData, m_cancel, report);
        // Posted last. Queued calls to one object arrive in order, so the batches of hits are
        // handled before finish() closes the dialog.
        QMetaObject::invokeMethod(this, [this, end] { finish(end); }, Qt::QueuedConnection);
    });
}

void CDlgProgressSearchEvent::Stop()
{
    // Set first, so that calls still queued do nothing when they arrive. The join then blocks the
    // GUI thread until the worker returns; this cannot deadlock through the callbacks, because
    // they only post and do not wait.
    m_stopped = true;
    m_cancel = true;
    join();
    accept();
}

void CDlgProgressSearchEvent::join()
{
    // finish(), Stop() and the destructor may each get here. After the first join, or when no
    // worker was started, there is nothing to wait for.
    if (m_worker.joinable())
        m_worker.join();
}

void CDlgProgressSearchEvent::finish(EventSearchEnd end)
{
    // The worker posts this call as its last step, so the wait is short.
    join();
    // Stop() has already closed the dialog, so m_end keeps its earlier value and accept() is not
    // called again.
    if (m_stopped)
        return;
    m_end = end;
    accept();
}

}  // namespace tl
