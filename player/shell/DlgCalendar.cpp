/*
 * Lets the user pick a recorded day, hour and minute and passes the choice to the host for
 * playback. A scan of the root's day folders fills a sorted list of day numbers, from which the
 * calendar's marks are made; choosing a day reads its record table into the table widget. Messages
 * from the child widgets arrive in event() and are passed to the handlers. The pending flag ties
 * an opened folder to its outcome: a search keeps the data open, closing the window without one
 * makes the host close it.
 */
#include "DlgCalendar.h"

#include "DlgSelDupFile.h"

#include "common/Text.h"
#include "common/LangText.h"
#include "common/MessageBox.h"
#include "common/UserMessage.h"
#include "player/control/HXButton.h"
#include "player/control/HXCalendar.h"
#include "player/control/SkinLoaders.h"
#include "player/core/Log.h"
#include "player/core/TimeHelpers.h"

#include <QDate>
#include <QDir>
#include <QPainter>

#include <algorithm>

namespace tl {

namespace {

constexpr int kClientWidth = 898;
constexpr int kClientHeight = 392;
constexpr int kButtonSkin = 43;

QString Gui(const char16_t* key)
{
    const QString k = QString::fromUtf16(key);
    return GetLangText(u"GUI", k, k);
}

void MakeButton(const CSkinStore* store, CHXButton& button, unsigned id, int x, QWidget* parent)
{
    // Without a store, or when loading the image fails, the button is still placed at the same
    // spot, so the window stays usable.
    if (!store || !LoadButtonImage(*store, kButtonSkin, button, int(id), std::uint16_t(x), 361, 90, 24, parent)) {
        button.setParent(parent);
        button.setGeometry(x, 361, 90, 24);
        button.show();
    }
}

}  // namespace

CDlgCalendar::CDlgCalendar(CalendarSearchHost* host, const CSkinStore* store, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_host(host),
      m_table(new CHXRecTimeTable),
      m_calendar(new CHXCalendar),
      m_search(new CHXButton),
      m_close(new CHXButton)
{
    setObjectName(QStringLiteral("DlgCalendar"));
    setFixedSize(kClientWidth, kClientHeight);
    setModal(false);

    MakeButton(store, *m_search, kSearchId, 705, this);
    MakeButton(store, *m_close, kCloseId, 800, this);
    connect(m_search, &QAbstractButton::clicked, this, [this] { OnSearch(); });
    connect(m_close, &QAbstractButton::clicked, this, [this] { OnClose(); });

    m_calendar->Create(this, QRect(0, 0, 240, kClientHeight));
    const QDate today = QDate::currentDate();
    const int year = today.isValid() ? today.year() : 0;
    const int month = today.isValid() ? today.month() : 0;
    m_calendar->SetMonth(year, month);
    // SetMonth is followed here by a direct call, so that the marks and the shown month are set at
    // once without waiting for a message.
    OnCalendarMonth(year, month);
    m_kindFilter = 0xFF;
    m_calendar->SetKindFilter(0xFF);

    // Both corner points are inclusive: the table is 658 wide and 362 high, which leaves the
    // bottom 30 rows to the buttons.
    m_table->Create(this, QRect(QPoint(240, 0), QPoint(kClientWidth - 1, kClientHeight - 30 - 1)));
    m_table->SetOwner(this);
    // The minute bars' double click plays the selection, as SEARCH does.
    m_table->SetDoubleClickTarget(this);
    ReloadTexts();
}

CDlgCalendar::~CDlgCalendar()
{
    // Child widgets are deleted by the base class, after this class's members are gone, so the
    // table must not be left with a way to call back.
    m_table->SetOwner(nullptr);
}

void CDlgCalendar::OpenFolder(const QString& root)
{
    // Stays set until a search succeeds or the window is closed; OnClose uses it to decide whether
    // the host must close the data.
    m_pendingOpen = true;
    m_root = root;
    ScanRecordedDays();
    if (QWidget* frame = parentWidget())
        move(frame->geometry().center() - rect().center());
    show();
    raise();
    activateWindow();
}

int CDlgCalendar::ScanRecordedDays()
{
    // Cleared first, so a root without a media folder ends up with no days instead of those of the
    // previous root.
    m_days.clear();
    m_latest = 0;
    const QString media = m_root.isEmpty() ? QString() : FindFileNoCase(m_root, QStringLiteral("media"));
    if (!media.isEmpty()) {
        const QStringList folders = QDir(media).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& name : folders) {
            // A day folder is named like 20240315: day / 100 % 100 gives month 3 and day % 100
            // gives 15. The prefix test also rules out signs. The day is checked against 31
            // whatever the month, so 20240231 passes.
            if (name.size() != 8 || !name.startsWith(QLatin1String("20")))
                continue;
            bool number = false;
            const int day = name.toInt(&number);
            // Only folders that name a day the calendar can show.
            if (!number || day / 100 % 100 < 1 || day / 100 % 100 > 12 || day % 100 < 1 || day % 100 > 31)
                continue;
            const QStringList tables =
                QDir(QDir(media).filePath(name)).entryList({QStringLiteral("*.rtt")}, QDir::Files);
            if (!tables.isEmpty())
                m_days.push_back(day);
        }
    }
    // The latest days are the ones worth keeping when there are too many.
    std::sort(m_days.begin(), m_days.end());
    // The list is in ascending order here, so erasing from the front drops the oldest days.
    if (m_days.size() > std::size_t(kMaxRecordedDays))
        m_days.erase(m_days.begin(), m_days.end() - kMaxRecordedDays);
    if (!m_days.empty())
        m_latest = m_days.back();
    if (m_latest > 0) {
        const int year = m_latest / 10000, month = m_latest % 10000 / 100;
        m_calendar->SetMonth(year, month);
        OnCalendarMonth(year, month);
    } else {
        // A medium without recorded days: no marks of the previous one stay.
        OnCalendarMonth(m_calendar->Year(), m_calendar->Month());
    }
    return 1;
}

void CDlgCalendar::OnCalendarMonth(int year, int month)
{
    std::uint8_t marks[31] = {};
    for (int number : m_days) {
        // Compares year and month in one number: 20240315 / 100 is 202403, the same as 2024 * 100
        // + 3.
        if (number / 100 != year * 100 + month)
            continue;
        const int day = number % 100;
        if (day >= 1 && day <= 31)
            marks[day - 1] = 0xFF;
    }
    // Sent even when no day matched, which clears the marks of the month shown before.
    m_calendar->SetDayMarks(marks, 31);
    m_table->ResetFlags();
    m_shownYear = year;
    m_shownMonth = month;
    // Day 0 stands for no day chosen in this month yet.
    m_shownDay = 0;
}

void CDlgCalendar::OnCalendarDay(int year, int month, int day)
{
    m_shownYear = year;
    m_shownMonth = month;
    m_shownDay = day;
    const RttLog log = [](const QString& text) { TL_WRITE_LOG("%s", text.toUtf8().constData()); };
    // Fills the table widget's own day data in place. The hour flags are built after it, so that
    // they follow the new day.
    ReadRttDay(m_root, year, month, day, m_table->DayTable(), log);
    m_table->BuildHourFlags();
}

void CDlgCalendar::SetKindFilter(std::uint8_t mask)
{
    // The mask goes to both widgets and is kept here as well, because each jump passes it to the
    // host.
    m_calendar->SetKindFilter(mask);
    m_table->SetKindMask(mask);
    m_kindFilter = mask;
}

void CDlgCalendar::OnGotoTime(SYSTEMTIME time)
{
    // Only month, day, hour and minute are checked. They are unsigned, so the hour and minute need
    // no lower bound.
    if (time.wMonth < 1 || time.wMonth > 12 || time.wDay < 1 || time.wDay > 31 || time.wHour > 23 ||
        time.wMinute > 59) {
        TL_WRITE_LOG("[OnGotoTime()] not a time: %04d.%02d.%02d %02d:%02d", time.wYear, time.wMonth, time.wDay,
                     time.wHour, time.wMinute);
        return;
    }
    m_calendar->SetMonth(time.wYear, time.wMonth);
    // Must come before the day is loaded: it resets the table's flags and sets the shown day to 0.
    OnCalendarMonth(time.wYear, time.wMonth);
    OnCalendarDay(time.wYear, time.wMonth, time.wDay);
    m_calendar->SetSelectedDay(time.wDay);
    // The selection is made before the seek, so what the table shows is the
    // time being played; no recording is chosen for a shared minute.
    m_table->SelectTime(time.wHour, time.wMinute);
    m_recordingKey = 0;
    if (m_host)
        m_host->GotoDayTime(m_table->DayTable(),
                            MakeSystemTime(time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond),
                            m_kindFilter, 0);
}

void CDlgCalendar::OnSearch()
{
    const int day = m_calendar->SelectedDay();
    // Stay at -1 when GetSelection has nothing to report, which is tested below.
    int hour = -1, minute = -1;
    m_table->GetSelection(hour, minute);
    if (day <= 0) {
        ShowMessage(GetLangText(u"Message", u"SELECTDAY", QStringLiteral("SELECTDAY")), {}, MB_OK, this);
        return;
    }
    if (hour < 0 || minute < 0) {
        ShowMessage(GetLangText(u"Message", u"SELECTTIME", QStringLiteral("SELECTTIME")), {}, MB_OK, this);
        return;
    }
    // Cleared only after both checks: when a message was shown instead, the window stays open and
    // closing it still closes the opened data.
    m_pendingOpen = false;
    if (m_host)
        m_host->GotoDayTime(m_table->DayTable(),
                            MakeSystemTime(m_calendar->Year(), m_calendar->Month(), day, hour, minute, 0), m_kindFilter,
                            m_recordingKey);
    hide();
}

void CDlgCalendar::OnClose()
{
    // The flag is copied and cleared before the host is called, so a second close during that call
    // does not close the data again.
    const bool pending = m_pendingOpen;
    m_pendingOpen = false;
    if (pending && m_host)
        m_host->CloseOpenedData();
    hide();
}

void CDlgCalendar::reject()
{
    // Escape and the title bar's close box both end up here in QDialog, so they act like the CLOSE
    // button. The base reject() is not called, and the dialog therefore emits no rejected or
    // finished signal.
    OnClose();
}

void CDlgCalendar::ReloadTexts()
{
    setWindowTitle(Gui(u"CALENDARSEARCH"));
    m_calendar->ReloadTexts();
    m_search->SetWindowText(Gui(u"SEARCH"));
    m_close->SetWindowText(Gui(u"CLOSE"));
    update();
}

SYSTEMTIME CDlgCalendar::ShownDate() const
{
    // Before a day is chosen the day part is 0, so callers must not take this for a full date.
    return MakeSystemTime(m_shownYear, m_shownMonth, m_shownDay);
}

int CDlgCalendar::LoadHourSpans(SYSTEMTIME time, RttSpan* out, int capacity)
{
    return LoadHourTable(m_root, SystemTimeToMs(time), out, capacity);
}

int CDlgCalendar::ChooseRecording(const RttSpan* spans, int count)
{
    // The dialog for choosing among duplicates is used unless a chooser was set.
    return m_chooser ? m_chooser(spans, count) : ChooseDuplicateRecording(spans, count, this);
}

bool CDlgCalendar::event(QEvent* e)
{
    auto* m = AsUserMessage(e);
    // Everything that is not a user message goes to QDialog unchanged.
    if (!m)
        return QDialog::event(e);
    switch (m->message) {
    case msg::WM_USER_CALENDAR_DAY:
        // The day travels in wParam, year and month packed together in lParam.
        OnCalendarDay(CalendarParamYear(m->lParam), CalendarParamMonth(m->lParam), int(m->wParam));
        break;
    case msg::WM_USER_CALENDAR_MONTH:
        OnCalendarMonth(CalendarParamYear(m->lParam), CalendarParamMonth(m->lParam));
        break;
    case msg::WM_USER_CALENDAR_FILTER:
        SetKindFilter(std::uint8_t(m->wParam));
        break;
    case msg::WM_USER_CALENDAR_GOTO:
        if (const SYSTEMTIME* time = m->Data<SYSTEMTIME>())
            OnGotoTime(*time);
        break;
    case msg::WM_USER_TIMEBAR_DBLCLK:
        OnSearch();
        break;
    case msg::WM_USER_LANGUAGE_CHANGED:
        ReloadTexts();
        break;
    default:
        break;
    }
    // Reached for unknown messages too: every user message is answered with 0 and goes no further.
    m->result = 0;
    return true;
}

void CDlgCalendar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(50, 50, 50));
    p.setPen(Qt::black);
    p.drawLine(240, 0, 240, height());
}

}  // namespace tl
