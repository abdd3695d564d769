/*
 * Keeps three path lists in step with three list boxes: a fill appends one row per recording and
 * gives it the index of its path as its value. A fill selects the first row without opening it;
 * switching tabs, a row change by the user or continuous play then opens the path through the
 * host. m_selecting tells the window's own selections from the user's, m_currentTab names the list
 * that continuous play steps through, and memoFlag brings the memo box into layout and opening.
 * The paths, and memoFlag with them, must be set before the fill that uses them.
 */
#include "DlgSDList.h"

#include "common/LangText.h"
#include "common/Profile.h"
#include "common/UserMessage.h"
#include "player/control/HXButton.h"
#include "player/control/HXCheckButton.h"
#include "player/control/HXListBox.h"
#include "player/control/HXMemo.h"
#include "player/control/SkinLoaders.h"
#include "player/core/SkinStore.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace tl {

namespace {

constexpr int kBand = 5;  // the resize bands along the top and bottom edges

}  // namespace

void FrameMessageListHost::OpenListedFile(const QString& path, int memoFlag)
{
    // Sent, so the path's address in wParam stays valid during the call; the
    // event also carries a copy of the path.
    if (!m_frame)
        return;
    UserMessageEvent e(msg::WM_USER_OPEN_LISTED_FILE, reinterpret_cast<std::uintptr_t>(&path), memoFlag,
                       std::any(path));
    QCoreApplication::sendEvent(m_frame, &e);
}

// Only forward slashes part folders from the name. "/b/memo.txt" gives "/b/memo.ini"; an empty
// path gives an empty result, which the caller takes as having no mask file.
QString MemoIniPath(const QString& memoPath)
{
    if (memoPath.isEmpty())
        return {};
    const qsizetype slash = memoPath.lastIndexOf(u'/');
    const qsizetype dot = memoPath.lastIndexOf(u'.');
    // The dot must lie inside the file name and not start it. In "/set.txt/memo" the last dot
    // precedes the last slash, so .ini is appended; "/b/.memo" likewise becomes "/b/.memo.ini".
    // Without a slash the index is -1, so "a.txt" still passes with 1 > 0.
    if (dot > slash + 1)
        return memoPath.left(dot) + QStringLiteral(".ini");
    return memoPath + QStringLiteral(".ini");
}

CDlgSDList::CDlgSDList(RecordingListHost& host, const CSkinStore& skins, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), m_host(host)
{
    setObjectName(QStringLiteral("RecordingList"));
    // The window is hidden at this point, so Qt holds the resize event back until it is shown.
    // resizeEvent lays out controls that are not created yet here.
    resize(300, 500);
    const QRect c = rect();
    // r and b lie one past the last pixel (300 and 500 here), unlike QRect::right() and bottom(),
    // so offsets from them are plain widths.
    const int l = c.left(), t = c.top(), r = c.left() + c.width(), b = c.top() + c.height();

    const auto makeButton = [&](int skin, int id, int x, int y, int w, int h) {
        auto* button = new CHXButton(this);
        LoadButtonImage(skins, skin, *button, id, std::uint16_t(x), std::uint16_t(y), std::uint16_t(w),
                        std::uint16_t(h), this);
        return button;
    };
    const auto makeCheck = [&](int skin, int id, int x, int y, int w, int h) {
        auto* button = new CHXCheckButton(this);
        LoadCheckButtonImage(skins, skin, *button, id, std::uint16_t(x), std::uint16_t(y), std::uint16_t(w),
                             std::uint16_t(h), this);
        return button;
    };
    m_normalTab = makeButton(43, kNormalTab, l + 3, t + 29, 74, 19);
    // Shares its place with the NORMAL tab; fillTab shows one of the two and hides the other.
    m_fileListTab = makeButton(43, kFileListTab, l + 3, t + 29, 74, 19);
    m_eventTab = makeButton(43, kEventTab, l + 77, t + 29, 74, 19);
    m_hide = makeButton(5, kHide, r - 22, t + 7, 15, 15);
    m_attach = makeCheck(50, kAttach, r - 38, t + 7, 15, 15);
    m_contPlay = makeCheck(58, kContPlay, 10, b - 35, 59, 30);
    m_trgList = makeButton(59, kTrgList, r - 69, b - 35, 59, 30);
    m_attach->SetCheck(false);
    m_attach->hide();
    m_contPlay->SetCheck(false);

    QFont listFont;
    listFont.setPixelSize(14);
    const auto makeList = [&](int id, std::uint32_t frame) {
        auto* list = new CHXListBox(this);
        list->setObjectName(QStringLiteral("List%1").arg(id));
        list->SetColours(frame);
        list->setFont(listFont);
        list->setGeometry(l + 3, t + 48, r - 4 - (l + 3), b - 44 - (t + 48));
        list->hide();
        return list;
    };
    // Selected row frames as the recorder's colours (0x00BBGGRR).
    m_normalList = makeList(kNormalList, 0xFED168);
    // Read as 0x00BBGGRR, 0xFD6067 is blue FD, green 60, red 67.
    m_eventList = makeList(kEventList, 0xFD6067);
    m_fileList = makeList(kFileList, 0xFD6067);

    m_memo = new CHXMemo(this);
    m_memo->setObjectName(QStringLiteral("MemoBox"));
    m_memo->setGeometry(0, 0, 0, 0);
    m_memo->hide();

    connect(m_normalTab, &QAbstractButton::clicked, this, &CDlgSDList::ShowNormalList);
    connect(m_eventTab, &QAbstractButton::clicked, this, &CDlgSDList::ShowEventList);
    connect(m_fileListTab, &QAbstractButton::clicked, this, &CDlgSDList::ShowFileList);
    connect(m_hide, &QAbstractButton::clicked, this, [this] {
        hide();
        m_host.HideEventList();
    });
    connect(m_attach, &QAbstractButton::clicked, this, [this] {
        m_attach->SetCheck(!m_attach->GetCheck());
        m_attach->update();
    });
    connect(m_contPlay, &QAbstractButton::clicked, this, [this] {
        m_contPlay->SetCheck(!m_contPlay->GetCheck());
        m_contPlay->update();
    });
    connect(m_trgList, &QAbstractButton::clicked, this, [this] {
        // Without a selected normal row the click does nothing.
        if (m_normalList->currentRow() >= 0)
            m_host.ShowEventList();
    });
    // The signal also comes for selections made by code, and it arrives inside that call, so a
    // flag raised around the call is enough to hold the open back. The row argument is ignored:
    // the open methods read the current row themselves. Clicking the row that is already current
    // changes nothing and so opens nothing.
    const auto onUserSelection = [this](CHXListBox* list, void (CDlgSDList::*open)()) {
        connect(list, &QListWidget::currentRowChanged, this, [this, open](int) {
            if (!m_selecting)
                (this->*open)();
        });
    };
    onUserSelection(m_normalList, &CDlgSDList::OpenSelectedNormal);
    onUserSelection(m_eventList, &CDlgSDList::OpenSelectedEvent);
    onUserSelection(m_fileList, &CDlgSDList::OpenSelectedFile);

    ReloadTexts();
}

CDlgSDList::~CDlgSDList() = default;

void CDlgSDList::ReloadTexts()
{
    m_contPlay->setToolTip(GetLangText(u"ToolTip", u"CONTPLAY", QStringLiteral("CONTPLAY")));
    m_trgList->setToolTip(GetLangText(u"ToolTip", u"TRGLIST", QStringLiteral("TRGLIST")));
    m_normalTab->setText(GetLangText(u"GUI", u"NORMAL", QStringLiteral("NORMAL")));
    m_eventTab->setText(GetLangText(u"GUI", u"EVENT", QStringLiteral("EVENT")));
    m_fileListTab->setText(GetLangText(u"GUI", u"FILELIST", QStringLiteral("FILELIST")));
    update();
}

bool CDlgSDList::event(QEvent* e)
{
    if (auto* m = AsUserMessage(e)) {
        if (m->message == msg::WM_USER_LANGUAGE_CHANGED) {
            ReloadTexts();
            // The event list takes its new texts by being rebuilt, which also shows it; a hidden
            // one is left alone so that a language change does not pop it up.
            if (m_host.IsEventListVisible())
                m_host.ShowEventList();
            m->result = 0;
            return true;
        }
    }
    return QWidget::event(e);
}

// Anything but the event and file list tabs maps to the normal list, kTabNone included, so the
// result is never null once the constructor has run. Callers that must tell "no tab" apart check
// m_currentTab first, as SelectedEntryText does.
CHXListBox* CDlgSDList::ListBox(int tab) const
{
    switch (tab) {
    case kTabEvent: return m_eventList;
    case kTabFileList: return m_fileList;
    default: return m_normalList;
    }
}

CHXButton* CDlgSDList::TabButton(int tab) const
{
    switch (tab) {
    case kTabEvent: return m_eventTab;
    case kTabFileList: return m_fileListTab;
    default: return m_normalTab;
    }
}

QStringList& CDlgSDList::pathsOf(int tab)
{
    switch (tab) {
    case kTabEvent: return eventPaths;
    case kTabFileList: return fileListPaths;
    default: return normalPaths;
    }
}

QStringList CDlgSDList::CurrentPaths() const
{
    switch (m_currentTab) {
    case kTabNormal: return normalPaths;
    case kTabEvent: return eventPaths;
    case kTabFileList: return fileListPaths;
    default: return {};
    }
}

QString CDlgSDList::SelectedEntryText() const
{
    const CHXListBox* list = m_currentTab == kTabNone ? nullptr : ListBox(m_currentTab);
    if (!list)
        return {};
    const int row = list->currentRow();
    // The signed cast makes a stored 0xFFFFFFFF count as -1, the mark of a row without its record.
    if (row < 0 || std::int32_t(list->GetItemValue0(row)) < 0)
        return {};
    return list->item(row)->text();
}

bool CDlgSDList::ContinuousPlay() const
{
    return m_contPlay->GetCheck();
}

void CDlgSDList::SetContinuousPlay(bool on)
{
    m_contPlay->SetCheck(on);
    m_contPlay->update();
}

bool CDlgSDList::Attached() const
{
    return m_attach->GetCheck();
}

// Selects without opening. The flag drops to false and not to its former value, so this must not
// run inside another guarded selection. Row -1 takes the selection off.
void CDlgSDList::selectRow(CHXListBox* list, int row)
{
    m_selecting = true;
    list->setCurrentRow(row);
    m_selecting = false;
}

// Appends the rows of the tab's paths and returns how many were made. It leaves m_currentTab
// alone, so a following showTab still sees a tab change and opens the first row.
int CDlgSDList::fillTab(int tab)
{
    QStringList& paths = pathsOf(tab);
    const std::vector<RecordingRow> rows = MakeRecordingRows(paths, m_host.ListRowOptions());
    // A normal fill ends the backup mode even when it yields no rows.
    if (tab == kTabNormal)
        memoFlag = 0;
    const int n = int(rows.size());
    // With no rows the list box, its selection and the visible tabs stay as they were.
    if (n == 0)
        return 0;
    CHXListBox* list = ListBox(tab);
    list->setUpdatesEnabled(false);
    // Rows already in the box are kept, while the values below count from 0 in each fill. Row and
    // path index agree only when the box was empty before, which SelectEntry and PlayAdjacentFile
    // rely on.
    const int first = list->count();
    for (int i = 0; i < n; ++i) {
        const int row = list->AddItem(rows[std::size_t(i)].text, -1);
        // A negative result from AddItem falls back to the expected position: with 3 rows present,
        // i = 1 means row 4.
        list->SetItemValue0(row < 0 ? first + i : row, std::uint32_t(i));
    }
    list->setUpdatesEnabled(true);
    selectRow(list, 0);
    // The file list replaces the NORMAL and EVENT tabs altogether; the other branch brings them
    // back.
    if (tab == kTabFileList) {
        m_normalTab->hide();
        m_eventTab->hide();
        m_fileListTab->show();
        m_fileList->show();
        m_normalList->hide();
        m_eventList->hide();
        if (memoFlag == 1)
            m_memo->show();
    } else {
        m_normalTab->show();
        m_eventTab->show();
        m_fileListTab->hide();
        for (int k : {int(kTabNormal), int(kTabEvent), int(kTabFileList)})
            ListBox(k)->setVisible(k == tab);
    }
    return n;
}

int CDlgSDList::FillNormalList()
{
    return fillTab(kTabNormal);
}

int CDlgSDList::FillEventList()
{
    return fillTab(kTabEvent);
}

int CDlgSDList::AddFile()
{
    const int n = fillTab(kTabFileList);
    // Laid out after the fill because the list's height depends on memoFlag.
    layoutControls();
    return n;
}

void CDlgSDList::showTab(int tab)
{
    // Showing the tab that is already current only refreshes visibility and does not open its
    // recording again. After ClearLists no tab is current, so the next call tries to open the
    // first row of whichever tab is asked for.
    if (m_currentTab != tab) {
        selectRow(ListBox(tab), 0);
        // The new tab is current while its first row opens, so the
        // navigator's next-file rule already reads its list.
        m_currentTab = tab;
        openRow(tab);
    }
    for (int k : {int(kTabNormal), int(kTabEvent), int(kTabFileList)}) {
        TabButton(k)->SetSelected(k == tab);
        ListBox(k)->setVisible(k == tab);
    }
    m_memo->setVisible(tab == kTabFileList && memoFlag == 1);
    m_trgList->setVisible(tab == kTabNormal);
    // Opening a row calls out to the host, which can reach this window's public methods; setting
    // the tab again keeps it matched to the list now visible.
    m_currentTab = tab;
}

void CDlgSDList::ShowNormalList()
{
    showTab(kTabNormal);
}

void CDlgSDList::ShowEventList()
{
    showTab(kTabEvent);
}

void CDlgSDList::ShowFileList()
{
    showTab(kTabFileList);
}

void CDlgSDList::openRow(int tab)
{
    switch (tab) {
    case kTabEvent: OpenSelectedEvent(); break;
    case kTabFileList: OpenSelectedFile(); break;
    default: OpenSelectedNormal(); break;
    }
}

void CDlgSDList::OpenSelectedNormal()
{
    const int row = m_normalList->currentRow();
    if (row < 0)
        return;
    // The value, not the row, indexes the path list. Both ends are checked since rows and paths
    // are emptied separately: closeEvent drops the rows alone.
    const int value = int(m_normalList->GetItemValue0(row));
    if (value < 0 || value >= normalPaths.size())
        return;
    // A copy, so the string whose address is sent stays alive if the list is refilled while the
    // recording opens.
    const QString path = normalPaths[value];
    if (path.isEmpty())
        return;
    m_host.OpenListedFile(path, 0);
    activateWindow();
    // The event list is rebuilt only after the open has returned, so it follows the new recording;
    // a hidden one stays hidden.
    if (m_host.IsEventListVisible())
        m_host.ShowEventList();
}

void CDlgSDList::OpenSelectedEvent()
{
    const int row = m_eventList->currentRow();
    if (row < 0)
        return;
    const int value = int(m_eventList->GetItemValue0(row));
    if (value < 0 || value >= eventPaths.size())
        return;
    const QString path = eventPaths[value];
    if (path.isEmpty())
        return;
    // Unlike a normal row, an event row closes the event list window before opening and does not
    // bring it back.
    m_host.HideEventList();
    m_host.OpenListedFile(path, 0);
    activateWindow();
}

void CDlgSDList::OpenSelectedFile()
{
    const int row = m_fileList->currentRow();
    if (row < 0)
        return;
    const int value = int(m_fileList->GetItemValue0(row));
    if (value < 0)
        return;
    // Memo and mask come before the open, since memoFlag 1 tells the receiver that the mask is
    // already loaded.
    if (memoFlag == 1 && value < memoPaths.size()) {
        const QString memo = memoPaths[value];
        m_memo->LoadMemoFile(memo);
        const QString ini = MemoIniPath(memo);
        if (!ini.isEmpty()) {
            // Starts zeroed for each backup set, so nothing of the previous set's mask is carried
            // over in this variable.
            MosaicRegions mask{};
            GetPrivateProfileStruct(u"GUI", u"MOSAIC", &mask, sizeof mask, ini);
            m_host.SetPlaybackMask(mask);
        }
        // The same place as in layoutControls: at height 500 the memo covers y 320 to 439, above
        // the buttons that start at 465.
        m_memo->setGeometry(0, height() - 180, width() - 4, 120);
        m_memo->update();
    }
    if (value >= fileListPaths.size())
        return;
    const QString path = fileListPaths[value];
    if (path.isEmpty())
        return;
    m_host.HideEventList();
    m_host.OpenListedFile(path, memoFlag);
    activateWindow();
}

int CDlgSDList::PlayAdjacentFile(bool forward)
{
    if (!ContinuousPlay())
        return 0;
    // With no current tab, stepping falls back to the normal list.
    const int tab = m_currentTab == kTabEvent || m_currentTab == kTabFileList ? m_currentTab : kTabNormal;
    CHXListBox* list = ListBox(tab);
    const int row = list->currentRow();
    const int current = row < 0 ? -1 : int(list->GetItemValue0(row));
    // The stored value serves as the row number here. With nothing selected current is -1, so
    // forward starts at row 0 while backward gives -2 and ends with 0.
    const int next = forward ? current + 1 : current - 1;
    if (next < 0 || next >= list->count())
        return 0;
    // Selected silently and then opened explicitly, so the recording opens once and not a second
    // time through the row signal.
    selectRow(list, next);
    openRow(tab);
    // The open has returned by now, so the seek applies to the recording just opened. The result 1
    // means that the selection moved, even if that recording failed to open.
    if (!forward)
        m_host.SeekToRecordingEnd();
    return 1;
}

void CDlgSDList::emptyListBoxes()
{
    for (CHXListBox* list : {m_eventList, m_normalList, m_fileList}) {
        // Emptying a box can change its current row, which must not count as a choice by the user.
        m_selecting = true;
        list->ResetContent();
        m_selecting = false;
    }
}

void CDlgSDList::ClearSelections()
{
    for (CHXListBox* list : {m_normalList, m_eventList, m_fileList})
        selectRow(list, -1);
}

void CDlgSDList::SelectEntry(int tab, const QString& path)
{
    CHXListBox* list = ListBox(tab);
    if (!list)
        return;
    const QStringList& paths = pathsOf(tab);
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (paths[i].compare(path, Qt::CaseInsensitive) == 0) {
            // The path's index is used as the row, so the tab must have been filled from this same
            // list. Without a match the present selection stays.
            selectRow(list, int(i));
            return;
        }
    }
}

// Rows and paths go together, so no row is left pointing at a missing path. memoFlag keeps its
// value until a normal fill or its owner changes it.
void CDlgSDList::ClearLists()
{
    emptyListBoxes();
    eventPaths.clear();
    normalPaths.clear();
    fileListPaths.clear();
    memoPaths.clear();
    m_host.HideEventList();
    m_currentTab = kTabNone;
}

void CDlgSDList::MoveListBoxes(const QRect& rect)
{
    for (CHXListBox* list : {m_normalList, m_eventList, m_fileList}) {
        list->setGeometry(rect);
        list->update();
    }
}

void CDlgSDList::layoutControls()
{
    const int l = 0, t = 0, r = width(), b = height();
    // The memo needs room below the list: at height 500 the list ends at 340 with it and at 456
    // without.
    const int listBottom = memoFlag == 1 ? b - 160 : b - 44;
    // A QRect built from two points includes both corners, hence the extra -1: at 300 by 500
    // without a memo the boxes cover x 4 to 295 and y 48 to 455.
    MoveListBoxes(QRect(QPoint(l + 4, t + 48), QPoint(r - 4 - 1, listBottom - 1)));
    if (memoFlag == 1) {
        m_memo->setGeometry(0, listBottom - 20, r - 4, 120);
        m_memo->update();
    }
    m_contPlay->setGeometry(l + 10, b - 35, 59, 30);
    m_trgList->setGeometry(r - 69, b - 35, 59, 30);
    m_hide->move(r - 22, t + 7);
    m_attach->move(r - 38, t + 7);
}

void CDlgSDList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

void CDlgSDList::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(80, 80, 90));
    // This band takes the place of a title bar, which a frameless window lacks; the tabs start at
    // y 29, just below the line.
    p.fillRect(QRect(0, 0, width(), 28), QColor(26, 43, 71));
    p.setPen(QPen(QColor(125, 144, 186), 1));
    p.drawLine(0, 28, width(), 28);
    p.drawLine(0, 0, 0, height());
}

void CDlgSDList::closeEvent(QCloseEvent* event)
{
    // The rows go; the path lists (and the navigator's next-file rule) stay.
    emptyListBoxes();
    hide();
    event->accept();
}

void CDlgSDList::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint p = event->position().toPoint();
        // Side edges and corners only move the window. At 300 by 500 the bands are x 5 to 294 with
        // y below 5 or from 495 on.
        const bool inColumns = p.x() >= kBand && p.x() < width() - kBand;
        if (inColumns && p.y() < kBand)
            m_drag = Drag::Top;
        else if (inColumns && p.y() >= height() - kBand)
            m_drag = Drag::Bottom;
        else
            m_drag = Drag::Move;
        m_dragStart = event->globalPosition().toPoint();
        // Each move is worked out from the geometry at the press, so limits hit on the way do not
        // add up to a drift.
        m_dragGeometry = geometry();
    }
    QWidget::mousePressEvent(event);
}

void CDlgSDList::mouseMoveEvent(QMouseEvent* event)
{
    // Only the left button, and no key held.
    if (event->buttons() == Qt::LeftButton && event->modifiers() == Qt::NoModifier && m_drag != Drag::None) {
        const QPoint d = event->globalPosition().toPoint() - m_dragStart;
        QRect g = m_dragGeometry;
        switch (m_drag) {
        case Drag::Move: g.translate(d); break;
        // The dragged edge stops 100 short of the opposite one, which stays put. With bottom 599
        // the top goes no lower than 499, a height of 101 since both ends count.
        case Drag::Top: g.setTop(std::min(g.top() + d.y(), g.bottom() - 100)); break;
        case Drag::Bottom: g.setBottom(std::max(g.bottom() + d.y(), g.top() + 100)); break;
        case Drag::None: break;
        }
        setGeometry(g);
    }
    QWidget::mouseMoveEvent(event);
}

void CDlgSDList::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing whichever button ends the drag; another left press is needed to start again.
    m_drag = Drag::None;
    QWidget::mouseReleaseEvent(event);
}

}  // namespace tl
