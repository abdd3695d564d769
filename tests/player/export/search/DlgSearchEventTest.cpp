// The event search window on a generated card through a recording host:
// group ticks, a threaded search filling the list, the loaded set kept for
// the same range and dropped by Close, Goto Video into the right list, and
// the duplicate recording chooser.
#include "player/export/search/DlgSearchEvent.h"

#include "player/shell/DlgSelDupFile.h"
#include "tests/player/export/search/SearchCardSupport.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using namespace tl;

using Card = test::SearchCard;

const Card& SharedCard()
{
    return test::SharedSearchCard();
}

struct Host : EventSearchHost {
    int mode = 2;
    QStringList normal, event;
    QString root, current;
    int selections = 0;
    std::vector<std::pair<RecordingKind, QString>> selected;
    struct Goto {
        QString path;
        bool load;
        SYSTEMTIME time;
    };
    std::vector<Goto> gotos;
    int pauses = 0;

    void PausePlayback() override { ++pauses; }
    int SourceMode() const override { return mode; }
    QStringList NormalList() const override { return normal; }
    QStringList EventList() const override { return event; }
    int CurrentTab() const override { return 1; }
    void ClearListSelections() override { ++selections; }
    void SelectListedRecording(RecordingKind kind, const QString& path) override { selected.emplace_back(kind, path); }
    QString CardRoot() const override { return root; }
    QString CurrentRecordingPath() const override { return current; }
    void GotoVideo(const QString& path, bool load, const SYSTEMTIME& time) override
    {
        gotos.push_back({path, load, time});
    }
};

class SearchWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        const Card& c = SharedCard();
        ASSERT_TRUE(c.card.ok) << c.card.error.toStdString();
        host.normal = c.lists.normal;
        host.event = c.lists.event;
        host.root = c.root;
        CDlgSearchEvent::SetRangeFromData(&window);
        window.SetRange(window.From(), MakeSystemTime(2024, 3, 15, 10, 0, 59));
    }
    void TickAll()
    {
        for (int tick : {CDlgSearchEvent::kDrivingTick, CDlgSearchEvent::kRecordingTick, CDlgSearchEvent::kAlarmTick,
                         CDlgSearchEvent::kSignalTick})
            Click(tick);
    }
    void Click(int id)
    {
        QCheckBox* box = window.Box(id);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    }
    QString Cell(int row, int column) { return window.Model().index(row, column).data().toString(); }

    Host host;
    CDlgSearchEvent window{host};
};

TEST_F(SearchWindow, StartsAtTheOpenedDataAndGroupTicksSetTheirBoxes)
{
    EXPECT_TRUE(IsSameDateTime(window.From(), MakeSystemTime(2024, 3, 15, 9, 58, 0)));
    EXPECT_EQ(window.Criteria(), EventCriteria{});
    TickAll();
    EXPECT_EQ(window.Criteria(), EventCriteria::All());
    // One box off: the tick stays, the search follows the boxes.
    window.Box(CDlgSearchEvent::kAccel)->setChecked(false);
    EXPECT_TRUE(window.Box(CDlgSearchEvent::kDrivingTick)->isChecked());
    EXPECT_EQ(window.Criteria().driving, EventCriteria::kAllDriving & ~kEventAccel);
    Click(CDlgSearchEvent::kDrivingTick);
    EXPECT_EQ(window.Criteria().driving, 0);
    window.ResetCriteria();
    EXPECT_EQ(window.Criteria(), EventCriteria{});
    EXPECT_FALSE(window.Box(CDlgSearchEvent::kSignalTick)->isChecked());
}

TEST_F(SearchWindow, SearchFillsTheListAndTheSameRangeReusesTheLoadedSet)
{
    TickAll();
    window.OnSearch();
    ASSERT_EQ(window.Model().rowCount(), 11);
    EXPECT_EQ(Cell(0, 0), QStringLiteral("1"));
    EXPECT_EQ(Cell(0, 1), QStringLiteral("2024.03.15 09:58:12"));
    EXPECT_EQ(Cell(0, 2), QStringLiteral("BRAKE"));
    EXPECT_EQ(Cell(0, 4), QStringLiteral("Brake"));
    EXPECT_EQ(Cell(0, 5), QStringLiteral("EVENT"));
    EXPECT_EQ(Cell(4, 5), QStringLiteral("NORMAL"));
    EXPECT_EQ(Cell(5, 3), QStringLiteral("Alarm1"));
    EXPECT_EQ(Cell(10, 0), QStringLiteral("11"));
    EXPECT_TRUE(window.Results()->isColumnHidden(6) && window.Results()->isColumnHidden(7));
    EXPECT_EQ(host.selections, 1);

    const CInfoFrameIdx* first = window.Data().loaded.at(0).get();
    window.OnSearch();
    EXPECT_EQ(window.Model().rowCount(), 11);
    EXPECT_EQ(window.Data().loaded.at(0).get(), first);  // not loaded again

    // Close resets the criteria and drops the results: the next search loads again.
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("ctl1042")), Qt::LeftButton);
    EXPECT_EQ(window.Model().rowCount(), 0);
    EXPECT_TRUE(window.Data().loaded.empty());
    EXPECT_EQ(window.Criteria(), EventCriteria{});
    TickAll();
    window.OnSearch();
    EXPECT_EQ(window.Model().rowCount(), 11);
}

TEST_F(SearchWindow, CancelWhileLoadingThenTheSameRangeSearchesWhole)
{
    TickAll();
    // Cancel pressed as soon as the worker runs: whether it stops after the
    // first load or finds the loading over, the next search lists everything.
    window.runProgress = [](CDlgProgressSearchEvent& p) {
        p.StartWorker();
        p.OnCancelButton();
        ASSERT_TRUE(QTest::qWaitFor([&] { return p.result() == QDialog::Accepted; }, 20000));
    };
    window.OnSearch();
    EXPECT_LE(window.Model().rowCount(), 11);
    window.runProgress = nullptr;
    window.OnSearch();
    EXPECT_EQ(window.Model().rowCount(), 11);
}

TEST_F(SearchWindow, FromAfterToFindsNothing)
{
    TickAll();
    window.SetRange(MakeSystemTime(2024, 3, 15, 10, 0, 0), MakeSystemTime(2024, 3, 15, 9, 59, 0));
    window.OnSearch();
    EXPECT_EQ(window.Model().rowCount(), 0);
}

TEST_F(SearchWindow, GotoVideoSelectsTheRecordingsListAndPlaysTheRowsMoment)
{
    TickAll();
    window.OnSearch();
    ASSERT_EQ(window.Model().rowCount(), 11);
    window.OnGotoVideo();  // no row chosen: only the pause
    EXPECT_EQ(host.pauses, 1);
    EXPECT_TRUE(host.gotos.empty());

    window.Results()->setCurrentIndex(window.Model().index(4, 1));  // 09:59:23, a normal recording
    host.current = SharedCard().lists.normal[0];
    window.OnGotoVideo();
    ASSERT_EQ(host.gotos.size(), 1u);
    EXPECT_EQ(host.gotos[0].path, SharedCard().lists.normal[0]);
    EXPECT_FALSE(host.gotos[0].load);  // already the navigator's recording
    EXPECT_TRUE(IsSameDateTime(host.gotos[0].time, MakeSystemTime(2024, 3, 15, 9, 59, 23)));
    ASSERT_EQ(host.selected.size(), 1u);
    EXPECT_EQ(host.selected[0].first, RecordingKind::Normal);

    // A double click on a row of an event recording (the view selects the
    // row pressed, then reports the double click).
    const QModelIndex first = window.Model().index(0, 1);
    window.Results()->setCurrentIndex(first);
    emit window.Results()->doubleClicked(first);
    ASSERT_EQ(host.gotos.size(), 2u);
    EXPECT_EQ(host.selected.back().first, RecordingKind::Event);
    EXPECT_EQ(host.gotos[1].path, SharedCard().lists.event[0]);
    EXPECT_TRUE(host.gotos[1].load);
    // Empty space under the rows does nothing.
    emit window.Results()->doubleClicked(QModelIndex());
    EXPECT_EQ(host.gotos.size(), 2u);

    // Outside single-recording mode the list is followed but nothing plays.
    host.mode = 0;
    window.OnGotoVideo();
    EXPECT_EQ(host.gotos.size(), 2u);
    EXPECT_EQ(host.selected.size(), 3u);
}

TEST(DuplicateChooser, ListsAtMostTenSpansAndAClickTakesARow)
{
    auto at = [](int h, int m, int s) { return std::uint64_t(SystemTimeToTime(MakeSystemTime(2024, 3, 15, h, m, s))); };
    std::vector<RttSpan> spans;
    for (int i = 0; i < 12; ++i)
        spans.push_back({std::uint64_t(i == 0 ? 7 : 123456 + i), at(10, i, 0), at(10, i, 59)});
    EXPECT_EQ(CDlgSelDupFile::RowTexts(spans[0]),
              (QStringList{QStringLiteral("0007"), QStringLiteral("10:00:00"), QStringLiteral("10:00:59")}));
    EXPECT_EQ(CDlgSelDupFile::RowTexts(spans[1])[0], QStringLiteral("123457"));
    // The low 32 bits of the sequence number.
    EXPECT_EQ(CDlgSelDupFile::RowTexts({0x100000005ULL, at(10, 0, 0), at(10, 0, 1)})[0], QStringLiteral("0005"));

    CDlgSelDupFile chooser(spans.data(), int(spans.size()));
    ASSERT_EQ(chooser.List()->topLevelItemCount(), 10);
    chooser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chooser));
    EXPECT_EQ(chooser.Result(), -1);  // focus alone takes nothing
    // A double click on empty space does nothing.
    QTest::mouseDClick(chooser.List()->viewport(), Qt::LeftButton, {},
                       QPoint(5, chooser.List()->viewport()->height() - 2));
    EXPECT_EQ(chooser.Result(), -1);
    EXPECT_TRUE(chooser.isVisible());
    const QRect row3 = chooser.List()->visualItemRect(chooser.List()->topLevelItem(3));
    QTest::mouseClick(chooser.List()->viewport(), Qt::LeftButton, {}, row3.center());
    EXPECT_EQ(chooser.Result(), 3);
    EXPECT_EQ(chooser.result(), QDialog::Accepted);

    // Esc ends it without a row.
    CDlgSelDupFile other(spans.data(), 2);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    QTest::keyClick(&other, Qt::Key_Escape);
    EXPECT_EQ(other.Result(), -1);
    EXPECT_FALSE(other.isVisible());
}

}  // namespace
