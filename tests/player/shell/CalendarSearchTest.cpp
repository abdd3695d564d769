// The calendar search window on folders made for the case and on a generated
// card: which days it marks, how it reads a day, and what it asks the host
// to play.
#include "player/shell/CalendarPlay.h"
#include "player/shell/DlgCalendar.h"
#include "player/shell/DlgSelDupFile.h"

#include "common/LangText.h"
#include "common/MessageBox.h"
#include "common/Text.h"
#include "common/UserMessage.h"
#include "player/control/HXCalendar.h"
#include "player/core/TimeHelpers.h"
#include "tests/support/TempDir.h"
#include "tools/samplecard/SampleCard.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using namespace tl;

// Filled inside GotoDayTime, so the selection and the flag are those of the moment of the call. A
// test that looked at the dialog afterwards could not tell whether the table was set before or
// after the host was asked.
struct Played {
    SYSTEMTIME time;
    std::uint8_t kindMask;
    std::uint64_t key;
    int selectedHour;    // what the table showed when the host was asked
    int selectedMinute;
    std::uint8_t flagAt;  // camera 0's day flag at that time
};

class FakeHost : public CalendarSearchHost {
public:
    void GotoDayTime(const RttDayTable& tables, SYSTEMTIME time, std::uint8_t kindMask,
                     std::uint64_t recordingKey) override
    {
        // The two -1 values and the 0 stay as they are when no dialog is attached or the time lies
        // outside the table.
        Played p{time, kindMask, recordingKey, -1, -1, 0};
        // The pointer is null until Fixture has built the dialog, because the dialog takes the
        // host in its constructor and so has to be made second.
        if (dialog)
            dialog->Table().GetSelection(p.selectedHour, p.selectedMinute);
        // Both values index the flag table, so an hour of 24 or a minute of 60 must not get
        // through. Such a call is still recorded, with flagAt 0.
        if (time.wHour < 24 && time.wMinute < 60)
            p.flagAt = tables.flags[0][time.wHour][time.wMinute];
        played.push_back(p);
    }
    void CloseOpenedData() override { ++closes; }

    CDlgCalendar* dialog = nullptr;
    std::vector<Played> played;
    int closes = 0;
};

std::uint64_t At(int year, int month, int day, int hour, int minute, int second)
{
    // Whole seconds, the unit in which a span keeps its start and end.
    return std::uint64_t(SystemTimeToTime(MakeSystemTime(year, month, day, hour, minute, second)));
}

// One hour file: two camera rows flagged over [from, to] and the spans.
QByteArray HourFile(int from, int to, std::uint8_t flag, const std::vector<RttSpan>& spans)
{
    // Value initialisation zeroes the header fields that are not set here, so the bytes written
    // are the same on each run.
    RttFileHeader fh{};
    fh.magic = kRttFileMagic;
    RttDataHeader dh{};
    dh.magic = kRttDataMagic;
    // Has to agree with the two rows written by the loop below, since the spans start right after
    // them.
    dh.cameraRows = 2;
    QByteArray out(reinterpret_cast<const char*>(&fh), sizeof fh);
    out.append(reinterpret_cast<const char*>(&dh), sizeof dh);
    // Row by row, one byte a minute, 120 bytes in all. With from 5 and to 9, bytes 5 to 9 of each
    // row carry the flag, both ends included.
    for (int r = 0; r < 2; ++r)
        for (int m = 0; m < 60; ++m)
            out.append(char(m >= from && m <= to ? flag : 0));
    // Spans go out as raw structures in the order given. No count of them is set in either header.
    for (const RttSpan& s : spans)
        out.append(reinterpret_cast<const char*>(&s), sizeof s);
    return out;
}

// Member order matters. The dialog holds a pointer to the host, so the host is declared first and
// destroyed after it, and the folder outlives both. The message recorder is in place before the
// constructor body makes the dialog.
struct Fixture {
    test::TempDir dir;
    FakeHost host;
    std::unique_ptr<CDlgCalendar> dialog;
    MessageRecorder boxes;
    Fixture()
    {
        dialog = std::make_unique<CDlgCalendar>(&host);
        host.dialog = dialog.get();
        // Delivers whatever construction posted, so that a test starts with nothing left over from
        // it.
        QCoreApplication::sendPostedEvents();
    }
    QString Root() const { return dir.path() + QLatin1Char('/'); }
    void Pump() { QCoreApplication::sendPostedEvents(); }
    // Moves the calendar's selection and then calls the dialog's handler itself. The day is taken
    // in the month the calendar shows, so the folder has to be opened first to bring up the right
    // month.
    void PickDay(int day)
    {
        dialog->Calendar().SetSelectedDay(day);
        dialog->OnCalendarDay(dialog->Calendar().Year(), dialog->Calendar().Month(), day);
    }
};

TEST(CalendarSearch, OpeningAFolderMarksItsRecordedDaysOnTheLatestMonth)
{
    Fixture f;
    f.dir.write(QStringLiteral("media/20160303/20160303_10.rtt"), HourFile(5, 9, 0x01, {}));
    f.dir.write(QStringLiteral("media/20160215/20160215_08.RTT"), HourFile(5, 9, 0x01, {}));
    f.dir.write(QStringLiteral("media/19990303/19990303_10.rtt"), HourFile(5, 9, 0x01, {}));  // not "20"
    f.dir.write(QStringLiteral("media/2016031/2016031_10.rtt"), HourFile(5, 9, 0x01, {}));    // seven digits
    f.dir.write(QStringLiteral("media/20160305/10/x.mdt"), "x");                               // no table
    f.dir.write(QStringLiteral("media/20160399/20160399_10.rtt"), HourFile(5, 9, 0x01, {}));  // no such day
    f.dir.write(QStringLiteral("media/20161301/20161301_10.rtt"), HourFile(5, 9, 0x01, {}));  // no such month
    // A month far from the recordings, so that the checks for March 2016 prove that opening the
    // folder turned the calendar.
    f.dialog->Calendar().SetMonth(2020, 7);
    f.dialog->OpenFolder(f.Root());
    EXPECT_TRUE(f.dialog->isVisible());
    EXPECT_TRUE(f.dialog->PendingOpen());
    // Days are packed as year, month, day digits: 2016 * 10000 + 2 * 100 + 15 gives 20160215. They
    // come back in ascending order although March was written first, and the upper-case extension
    // counts too.
    EXPECT_EQ(f.dialog->RecordedDays(), (std::vector<int>{20160215, 20160303}));
    EXPECT_EQ(f.dialog->LatestDay(), 20160303);
    EXPECT_EQ(f.dialog->Calendar().Year(), 2016);
    EXPECT_EQ(f.dialog->Calendar().Month(), 3);
    // Counts over the whole grid, so a stray mark on any other cell fails the test as well.
    int marked = 0;
    for (const auto& row : f.dialog->Calendar().Grid())
        for (const auto& cell : row)
            if (cell.marks) {
                ++marked;
                EXPECT_EQ(cell.day, 3);
                EXPECT_EQ(cell.marks, 0xFF);
            }
    EXPECT_EQ(marked, 1);
    EXPECT_TRUE(f.host.played.empty());
    EXPECT_EQ(f.host.closes, 0);

    // Turning to February marks the 15th; a medium without days clears the marks.
    f.dialog->Calendar().SetMonth(2016, 2);
    f.dialog->OnCalendarMonth(2016, 2);
    // February 2016 starts on a Monday and the weeks start on Sunday: row 2 begins with the 14th,
    // so column 1 is the 15th.
    EXPECT_EQ(f.dialog->Calendar().Grid()[2][1].day, 15);
    EXPECT_EQ(f.dialog->Calendar().Grid()[2][1].marks, 0xFF);
    test::TempDir empty;
    f.dialog->OpenFolder(empty.path() + QLatin1Char('/'));
    EXPECT_TRUE(f.dialog->RecordedDays().empty());
    EXPECT_EQ(f.dialog->Calendar().Grid()[2][1].marks, 0);
}

TEST(CalendarSearch, SearchAsksForADayAndATimeThenPlaysAndHides)
{
    Fixture f;
    f.dir.write(QStringLiteral("media/20160303/20160303_10.rtt"),
                HourFile(5, 9, 0x01, {{42, At(2016, 3, 3, 10, 5, 0), At(2016, 3, 3, 10, 9, 59)}}));
    f.dialog->OpenFolder(f.Root());
    // No day has been picked yet, so the search stops at the first question and goes no further.
    f.dialog->OnSearch();
    ASSERT_EQ(f.boxes.shown.size(), 1u);
    EXPECT_EQ(f.boxes.shown[0].text, GetLangText(u"Message", u"SELECTDAY", QStringLiteral("SELECTDAY")));
    f.PickDay(3);
    // Minutes 5 to 9 of the file carry 0x01, and the hour bar shows that flag for hour 10 as a
    // whole, for both camera rows.
    EXPECT_EQ(f.dialog->Table().HourBar(0).GetFlag(10), 0x01);
    EXPECT_EQ(f.dialog->Table().HourBar(1).GetFlag(10), 0x01);
    // An hour without a minute is not yet a time, so the next search still asks.
    f.dialog->Table().OnRecBarHour(10);
    f.dialog->OnSearch();
    ASSERT_EQ(f.boxes.shown.size(), 2u);
    EXPECT_EQ(f.boxes.shown[1].text, GetLangText(u"Message", u"SELECTTIME", QStringLiteral("SELECTTIME")));
    EXPECT_TRUE(f.host.played.empty());
    EXPECT_TRUE(f.dialog->isVisible());

    // The filter is followed to three places below: the mask given to the host, the hour bar and
    // the calendar.
    SendUserMessage(f.dialog.get(), msg::WM_USER_CALENDAR_FILTER, 0x01, 0);
    f.dialog->Table().OnRecBarMinute(7);
    // A double click on a minute bar plays like SEARCH.
    CHXRecTimeBar& minutes = f.dialog->Table().MinuteBar(0);
    // Aimed at the centre of segment 7, the minute already selected, so the time played is
    // 10:07:00.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(minutes.GetSegmentRect(7).center()),
                    minutes.mapToGlobal(QPointF(minutes.GetSegmentRect(7).center())), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(&minutes, &dbl);
    ASSERT_EQ(f.host.played.size(), 1u);
    EXPECT_EQ(f.host.played[0].time, MakeSystemTime(2016, 3, 3, 10, 7, 0));
    EXPECT_EQ(f.host.played[0].kindMask, 0x01);
    EXPECT_EQ(f.host.played[0].key, 0u);
    EXPECT_EQ(f.host.played[0].flagAt, 0x01);
    EXPECT_FALSE(f.dialog->isVisible());
    // Playing ends the pending state. That is why the close at the end does not ask the host to
    // close the data.
    EXPECT_FALSE(f.dialog->PendingOpen());
    EXPECT_EQ(f.dialog->Table().HourBar(0).KindMask(), 0x01);
    EXPECT_EQ(f.dialog->Calendar().KindFilter(), 0x01);

    // Closing after a search keeps the data.
    f.dialog->OnClose();
    EXPECT_EQ(f.host.closes, 0);
}

TEST(CalendarSearch, ClosingRightAfterOpeningClosesTheData)
{
    Fixture f;
    f.dialog->OpenFolder(f.Root());
    f.dialog->reject();  // Escape or the close box
    EXPECT_EQ(f.host.closes, 1);
    EXPECT_FALSE(f.dialog->isVisible());
    // The first close used up the pending open, so a second one must not reach the host again.
    f.dialog->OnClose();
    EXPECT_EQ(f.host.closes, 1);
}

TEST(CalendarSearch, ASharedMinuteOffersItsRecordingsAndPlaysTheChosenOne)
{
    Fixture f;
    // 10:05:00-10:09:59 and 10:08:00-10:12:00: minutes 8 and 9 are shared.
    f.dir.write(QStringLiteral("media/20160303/20160303_10.rtt"),
                HourFile(5, 12, 0x03, {{41, At(2016, 3, 3, 10, 5, 0), At(2016, 3, 3, 10, 9, 59)},
                                       {42, At(2016, 3, 3, 10, 8, 0), At(2016, 3, 3, 10, 12, 0)}}));
    std::vector<std::vector<std::uint64_t>> offered;
    // Captured by reference: changing it later changes what the chooser answers from then on.
    int choice = 1;
    // Copies the sequence numbers out during the call and returns an index into the spans, or -1
    // for no choice.
    f.dialog->SetChooser([&](const RttSpan* spans, int count) {
        std::vector<std::uint64_t> seq;
        for (int i = 0; i < count; ++i)
            seq.push_back(spans[i].sequence);
        offered.push_back(seq);
        return choice;
    });
    f.dialog->OpenFolder(f.Root());
    f.PickDay(3);
    const RttDayTable& day = f.dialog->Table().DayTable();
    EXPECT_EQ(day.flags[0][10][7], 0x03);
    // The file holds 0x03 for this minute too. The shared mark comes from the two spans that
    // overlap here, while minutes 7 and 10 have one span each and keep 0x03.
    EXPECT_EQ(day.flags[0][10][8], kRecShared);
    EXPECT_EQ(day.flags[1][10][9], kRecShared);
    EXPECT_EQ(day.flags[0][10][10], 0x03);
    f.dialog->Table().OnRecBarHour(10);
    f.dialog->Table().OnRecBarMinute(8);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0], (std::vector<std::uint64_t>{41, 42}));
    // Index 1 of the offered pair 41, 42 is recording 42.
    EXPECT_EQ(f.dialog->RecordingKey(), 42u);
    f.dialog->OnSearch();
    ASSERT_EQ(f.host.played.size(), 1u);
    EXPECT_EQ(f.host.played[0].key, 42u);
    EXPECT_EQ(f.host.played[0].time, MakeSystemTime(2016, 3, 3, 10, 8, 0));

    // A chooser closed without a row plays whichever recording holds the time.
    choice = -1;
    f.dialog->Table().OnRecBarMinute(9);
    // Back to 0 from 42: a key chosen for one minute must not stay in force for the next.
    EXPECT_EQ(f.dialog->RecordingKey(), 0u);
    // A minute of one recording asks nothing.
    f.dialog->Table().OnRecBarMinute(11);
    // Minutes 8 and 9 made one offer each, minute 11 none.
    EXPECT_EQ(offered.size(), 2u);
}

TEST(CalendarSearch, GoToATimeSelectsItBeforeItPlays)
{
    Fixture f;
    f.dir.write(QStringLiteral("media/20160303/20160303_10.rtt"),
                HourFile(5, 12, 0x03, {{41, At(2016, 3, 3, 10, 5, 0), At(2016, 3, 3, 10, 9, 59)},
                                       {42, At(2016, 3, 3, 10, 8, 0), At(2016, 3, 3, 10, 12, 0)}}));
    int offered = 0;
    // Counts each call and answers with the first row. Had it been asked, the key would be 41
    // instead of 0.
    f.dialog->SetChooser([&](const RttSpan*, int) { return ++offered, 0; });
    f.dialog->OpenFolder(f.Root());
    f.dialog->Calendar().SetMonth(2020, 1);
    PostUserMessageData(f.dialog.get(), msg::WM_USER_CALENDAR_GOTO, MakeSystemTime(2016, 3, 3, 10, 8, 20));
    PostUserMessage(f.dialog.get(), msg::WM_USER_CALENDAR_GOTO, 0, 0);  // no time carried: ignored
    // Month 13 is no valid time, so this message must not play either. The three are delivered
    // together by Pump, and one play results.
    PostUserMessageData(f.dialog.get(), msg::WM_USER_CALENDAR_GOTO, MakeSystemTime(2016, 13, 3, 10, 8, 20));
    f.Pump();
    ASSERT_EQ(f.host.played.size(), 1u);
    const Played& p = f.host.played[0];
    // The 20 seconds are kept, although the table can select no finer than a minute.
    EXPECT_EQ(p.time, MakeSystemTime(2016, 3, 3, 10, 8, 20));
    // Read while the host was being asked, which proves that the selection came before the play.
    EXPECT_EQ(p.selectedHour, 10);
    EXPECT_EQ(p.selectedMinute, 8);
    EXPECT_EQ(p.key, 0u);
    EXPECT_EQ(p.flagAt, kRecShared);
    EXPECT_EQ(offered, 0);
    EXPECT_EQ(f.dialog->Calendar().Year(), 2016);
    EXPECT_EQ(f.dialog->Calendar().Month(), 3);
    EXPECT_EQ(f.dialog->Calendar().SelectedDay(), 3);
    // The file has rows for two cameras, yet bar 5 shows the minute as well: the selection runs
    // across the bars.
    EXPECT_EQ(f.dialog->Table().MinuteBar(5).Selection(), 8);
    EXPECT_TRUE(f.dialog->isVisible());  // keeps its visibility
}

TEST(CalendarSearch, DuplicateChooserListsSpansAndTakesTheFirstRowPicked)
{
    const RttSpan spans[] = {{7, At(2016, 3, 3, 10, 5, 0), At(2016, 3, 3, 10, 9, 59)},
                             {123456, At(2016, 3, 3, 10, 8, 0), At(2016, 3, 3, 10, 12, 0)}};
    EXPECT_EQ(CDlgSelDupFile::RowTexts(spans[0]),
              (QStringList{QStringLiteral("0007"), QStringLiteral("10:05:00"), QStringLiteral("10:09:59")}));
    // Four digits are a minimum width; a longer number is not cut.
    EXPECT_EQ(CDlgSelDupFile::RowTexts(spans[1])[0], QStringLiteral("123456"));
    CDlgSelDupFile dialog(spans, 2);
    ASSERT_EQ(dialog.List()->topLevelItemCount(), 2);
    EXPECT_EQ(dialog.Result(), -1);
    dialog.List()->topLevelItem(1)->setSelected(true);
    // Selecting a row is enough: it sets the result and accepts the dialog without a further
    // button.
    EXPECT_EQ(dialog.Result(), 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // A null list counts as empty, whatever count comes with it.
    CDlgSelDupFile none(nullptr, 5);
    EXPECT_EQ(none.List()->topLevelItemCount(), 0);
}

// A generated card: its day is marked, its minutes are flagged, and every
// minute a recording covers finds that recording alone (a span ends at the
// second of its last record, not in the next minute).
TEST(CalendarSearch, SampleCardDaysMinutesAndSpans)
{
    test::TempDir dir;
    samplecard::SampleCardOptions o;
    o.outDir = dir.file(QStringLiteral("card"));
    o.start = QStringLiteral("2024-03-15 09:58:00");
    // From 09:58:00, 180 seconds run to 10:01:00. The recordings cross the hour, so the day has to
    // be put together from hours 9 and 10.
    o.durationSeconds = 180;
    o.recordingSeconds = 60;
    o.channels = 2;
    o.fps = 2;
    o.width = 160;
    o.height = 120;
    const samplecard::SampleCardResult card = samplecard::WriteSampleCard(o);
    ASSERT_TRUE(card.ok) << card.error.toStdString();

    Fixture f;
    f.dialog->OpenFolder(o.outDir + QLatin1Char('/'));
    EXPECT_EQ(f.dialog->RecordedDays(), std::vector<int>{20240315});
    EXPECT_EQ(f.dialog->Calendar().Month(), 3);
    f.PickDay(15);
    const RttDayTable& day = f.dialog->Table().DayTable();
    for (const auto& rec : card.recordings) {
        const SYSTEMTIME start = MsToSystemTime(rec.startWallSeconds * 1000);
        const std::uint8_t flag = day.flags[0][start.wHour][start.wMinute];
        EXPECT_NE(flag, 0) << rec.title.toStdString();
        // Back-to-back recordings must not look shared. One from 09:58:00 ends at 09:58:59, a
        // second before the next begins.
        EXPECT_NE(flag, kRecShared) << rec.title.toStdString();
        RttSpan spans[10]{};
        // There is room for ten spans, so a result of 1 means that one was found, not that the
        // array was full.
        ASSERT_EQ(f.dialog->LoadHourSpans(start, spans, 10), 1) << rec.title.toStdString();
        EXPECT_EQ(spans[0].sequence, rec.sequence);
        EXPECT_EQ(std::int64_t(spans[0].end), rec.startWallSeconds + rec.seconds - 1);
        // The duplicate chooser lists the recording's first and last second.
        const SYSTEMTIME last = MsToSystemTime((rec.startWallSeconds + rec.seconds - 1) * 1000);
        const QStringList row = CDlgSelDupFile::RowTexts(spans[0]);
        EXPECT_EQ(row[1].toStdString(), FormatC("%02d:%02d:%02d", start.wHour, start.wMinute, start.wSecond).toStdString());
        EXPECT_EQ(row[2].toStdString(), FormatC("%02d:%02d:%02d", last.wHour, last.wMinute, last.wSecond).toStdString());
        // What the frame plays for that minute: the recording's own media file.
        const SYSTEMTIME lastSecond = MsToSystemTime((rec.startWallSeconds + rec.seconds - 1) * 1000);
        // Both ends are tried because the end of a span is inclusive: the last second still
        // belongs to this recording.
        for (const SYSTEMTIME& t : {start, lastSecond})
            EXPECT_EQ(QFileInfo(FindRecordingAt(o.outDir, t, 0)).canonicalFilePath(),
                      QFileInfo(rec.mdtPath).canonicalFilePath())
                << rec.title.toStdString();
        // An unknown key falls back to the recording that holds the time, as key 0 does.
        EXPECT_EQ(QFileInfo(FindRecordingAt(o.outDir, start, 999999)).canonicalFilePath(),
                  QFileInfo(rec.mdtPath).canonicalFilePath());  // a key not among the spans
    }
    EXPECT_TRUE(FindRecordingAt(o.outDir, MakeSystemTime(2024, 3, 15, 10, 30), 0).isEmpty());
    EXPECT_EQ(day.flags[0][10][1], 0);  // after the last recording
    EXPECT_EQ(day.flags[0][9][57], 0);
}

}  // namespace
