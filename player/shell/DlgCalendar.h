// The calendar search window: a month calendar that marks the days an opened
// disk or folder holds record-time tables for, and the record-time table of
// the chosen day. SEARCH (or a double click on a minute) plays the chosen
// day, hour and minute through the host. A modeless window the main frame
// keeps for its whole life; everything runs on the interface thread.
//
// Messages it handles (posted by its calendar, or by others):
//   WM_USER_CALENDAR_DAY (0x4C8), WM_USER_CALENDAR_MONTH (0x4C9),
//   WM_USER_CALENDAR_FILTER (0x4CE), WM_USER_LANGUAGE_CHANGED (0x52C),
//   WM_USER_TIMEBAR_DBLCLK (0x46A) from its minute bars, and
//   WM_USER_CALENDAR_GOTO (0x4CB) carrying a SYSTEMTIME by value.
#pragma once

#include "CalendarSearchHost.h"

#include "player/control/HXRecTimeTable.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace tl {

class CHXButton;
class CHXCalendar;
class CSkinStore;

class CDlgCalendar : public QDialog, public RecTimeTableOwner {
    Q_OBJECT
public:
    static constexpr int kMaxRecordedDays = 2000;
    static constexpr unsigned kSearchId = 1020;
    static constexpr unsigned kCloseId = 1019;

    // Hidden until a folder is opened. The store gives the buttons their
    // skin (null: plain buttons).
    CDlgCalendar(CalendarSearchHost* host, const CSkinStore* store = nullptr, QWidget* parent = nullptr);
    ~CDlgCalendar() override;

    // What opening a disk or folder does here: marks the opening as pending,
    // takes the root, scans its days and shows the window centred on its
    // parent.
    void OpenFolder(const QString& root);
    void SetRootPath(const QString& root) { m_root = root; }
    const QString& RootPath() const { return m_root; }
    void SetPendingOpen(bool pending) { m_pendingOpen = pending; }
    bool PendingOpen() const { return m_pendingOpen; }

    // Lists the day folders of the root that hold a record-time table and
    // turns the calendar to the latest one's month. Returns 1.
    int ScanRecordedDays();
    void OnCalendarMonth(int year, int month);
    void OnCalendarDay(int year, int month, int day);
    void SetKindFilter(std::uint8_t mask);
    void OnGotoTime(SYSTEMTIME time);
    void OnSearch();
    void OnClose();
    void ReloadTexts();

    // Replaces the chooser among recordings sharing a minute (tests).
    using Chooser = std::function<int(const RttSpan* spans, int count)>;
    void SetChooser(Chooser chooser) { m_chooser = std::move(chooser); }

    const std::vector<int>& RecordedDays() const { return m_days; }
    int LatestDay() const { return m_latest; }
    std::uint64_t RecordingKey() const { return m_recordingKey; }
    std::uint8_t KindFilter() const { return m_kindFilter; }
    CHXCalendar& Calendar() { return *m_calendar; }
    CHXRecTimeTable& Table() { return *m_table; }
    CHXButton& SearchButton() { return *m_search; }
    CHXButton& CloseButton() { return *m_close; }

    // RecTimeTableOwner
    SYSTEMTIME ShownDate() const override;
    int LoadHourSpans(SYSTEMTIME time, RttSpan* out, int capacity) override;
    int ChooseRecording(const RttSpan* spans, int count) override;
    void SetRecordingKey(std::uint64_t key) override { m_recordingKey = key; }

    void reject() override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    CalendarSearchHost* m_host;
    QString m_root;
    CHXRecTimeTable* m_table;
    CHXCalendar* m_calendar;
    std::uint64_t m_recordingKey = 0;
    std::uint8_t m_kindFilter = 0xFF;
    std::vector<int> m_days;
    int m_latest = 0;
    int m_shownYear = 0;
    int m_shownMonth = 0;
    int m_shownDay = 0;
    bool m_pendingOpen = false;
    CHXButton* m_search;
    CHXButton* m_close;
    Chooser m_chooser;
};

}  // namespace tl
