// The search's work on a generated card: loads once per range, reuses the
// loaded set for the same range, loads again after a cancel or a clear, and
// searches the normal and event lists together.
#include "player/export/search/EventSearch.h"

#include "tests/player/export/search/SearchCardSupport.h"
#include "tests/support/TempDir.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

using namespace tl;

using Card = test::SearchCard;

const Card& SharedCard()
{
    return test::SharedSearchCard();
}

struct Counts {
    int loads = 0;
    int loadingDone = 0;
    int batches = 0;
    std::vector<EventHit> hits;
};

EventSearchReport Counting(Counts& c)
{
    EventSearchReport r;
    r.progress = [&c](bool loading, int, int) { c.loads += loading ? 1 : 0; };
    r.loadingDone = [&c] { ++c.loadingDone; };
    r.hits = [&c](std::vector<EventHit>&& hits) {
        ++c.batches;
        c.hits.insert(c.hits.end(), hits.begin(), hits.end());
    };
    return r;
}

EventSearchJob Job(const Card& card)
{
    EventSearchJob job;
    job.from = MakeSystemTime(2024, 3, 15, 9, 58, 0);
    job.to = MakeSystemTime(2024, 3, 15, 10, 0, 59);
    job.criteria = EventCriteria::All();
    job.normal = card.lists.normal;
    job.event = card.lists.event;
    return job;
}

TEST(EventSearchRun, SearchesNormalAndEventRecordingsTogetherInTimeOrder)
{
    const Card& card = SharedCard();
    ASSERT_TRUE(card.card.ok) << card.card.error.toStdString();
    ASSERT_EQ(card.lists.normal.size(), 1);
    ASSERT_EQ(card.lists.event.size(), 2);
    EventSearchData data;
    Counts c;
    const std::atomic<bool> cancel{false};
    EXPECT_EQ(RunEventSearch(Job(card), data, cancel, Counting(c), 2), EventSearchEnd::Done);
    ASSERT_EQ(data.paths.size(), 3);
    EXPECT_EQ(data.paths[0], card.lists.event[0]);
    EXPECT_EQ(data.paths[1], card.lists.normal[0]);
    EXPECT_EQ(data.paths[2], card.lists.event[1]);
    EXPECT_EQ(c.loads, 3);
    EXPECT_EQ(c.loadingDone, 1);
    // Minute 0: brake, right, alarm, left; minute 1: right, alarm, left;
    // minute 2: right, shock, alarm, left.
    ASSERT_EQ(c.hits.size(), 11u);
    EXPECT_EQ(c.hits[0].events, kEventBrake);
    EXPECT_EQ(c.hits[4].index, 1);
    EXPECT_EQ(c.hits[8].events & kEventShock, kEventShock);
    EXPECT_TRUE(std::is_sorted(c.hits.begin(), c.hits.end(),
                               [](const EventHit& a, const EventHit& b) { return a.ms < b.ms; }));
    EXPECT_GE(c.batches, 3);  // handed over as they fill, not all at the end
    EXPECT_EQ(data.FirstRecorderType(), data.loaded[0]->RecorderType());
}

TEST(EventSearchRun, TheSameRangeSearchesTheLoadedSetAgain)
{
    const Card& card = SharedCard();
    ASSERT_TRUE(card.card.ok);
    EventSearchData data;
    const std::atomic<bool> cancel{false};
    Counts first, second, other, afterClear;
    RunEventSearch(Job(card), data, cancel, Counting(first));
    const CInfoFrameIdx* loaded0 = data.loaded[0].get();
    // Milliseconds and weekday do not count.
    EventSearchJob same = Job(card);
    same.from.wMilliseconds = 500;
    same.criteria.driving = 0;
    RunEventSearch(same, data, cancel, Counting(second));
    EXPECT_EQ(second.loads, 0);
    EXPECT_EQ(second.loadingDone, 0);
    EXPECT_EQ(data.loaded[0].get(), loaded0);
    // Without driving events the shock row goes, and the braking's row is
    // the brake light's, which rises with it.
    EXPECT_EQ(second.hits.size(), first.hits.size() - 1);
    EXPECT_EQ(second.hits[0].ms, first.hits[0].ms);

    EventSearchJob later = Job(card);
    later.to.wSecond = 58;
    RunEventSearch(later, data, cancel, Counting(other));
    EXPECT_EQ(other.loads, 3);

    data.Clear();
    EXPECT_TRUE(data.paths.isEmpty());
    EXPECT_TRUE(data.loaded.empty());
    RunEventSearch(later, data, cancel, Counting(afterClear));
    EXPECT_EQ(afterClear.loads, 3);
    EXPECT_EQ(afterClear.hits, other.hits);
}

TEST(EventSearchRun, ACancelledLoadIsNotRememberedSoTheSameRangeLoadsAgain)
{
    const Card& card = SharedCard();
    ASSERT_TRUE(card.card.ok);
    EventSearchData data;
    std::atomic<bool> cancel{false};
    Counts cancelled, again;
    EventSearchReport report = Counting(cancelled);
    // The user presses Cancel while the second recording loads.
    report.progress = [&](bool loading, int i, int) {
        cancelled.loads += loading ? 1 : 0;
        if (i == 1)
            cancel = true;
    };
    EXPECT_EQ(RunEventSearch(Job(card), data, cancel, report), EventSearchEnd::Cancelled);
    EXPECT_EQ(cancelled.loads, 2);
    EXPECT_TRUE(cancelled.hits.empty());
    EXPECT_EQ(cancelled.loadingDone, 0);
    EXPECT_TRUE(IsSameDateTime(data.rememberedFrom, EventSearchData::NoRangeTime()));

    cancel = false;
    EXPECT_EQ(RunEventSearch(Job(card), data, cancel, Counting(again)), EventSearchEnd::Done);
    EXPECT_EQ(again.loads, 3);
    EXPECT_EQ(again.hits.size(), 11u);
}

TEST(EventSearchRun, ARecordingWithoutAnIndexGivesNoRowsAndTheOthersAreSearched)
{
    const Card& card = SharedCard();
    ASSERT_TRUE(card.card.ok);
    test::TempDir dir;
    EventSearchJob job = Job(card);
    // Its media data file is there, its index is not.
    job.normal.append(dir.write(QStringLiteral("0000000099_20240315_095900_000.mdt"), QByteArray(64, '\0')));
    EventSearchData data;
    Counts c;
    const std::atomic<bool> cancel{false};
    RunEventSearch(job, data, cancel, Counting(c));
    ASSERT_EQ(data.loaded.size(), 4u);
    // Equal name times keep their list order: after the normal recording of 09:59.
    ASSERT_EQ(data.paths[2], job.normal.last());
    EXPECT_EQ(data.loaded[2]->Count(), 0u);
    EXPECT_EQ(c.hits.size(), 11u);
}

TEST(EventSearchRun, ACardMovedAwayMidSearchFailsWithNoRows)
{
    // A card of its own, moved away once the first recording is loaded: the
    // listed recordings after it are gone, which is no empty result.
    const Card card(3);
    ASSERT_TRUE(card.card.ok);
    EventSearchData data;
    const std::atomic<bool> cancel{false};
    Counts moved;
    EventSearchReport report = Counting(moved);
    const QString away = card.root + QStringLiteral("-moved");
    report.progress = [&](bool loading, int i, int) {
        if (loading && i == 1) {
            EXPECT_TRUE(QDir().rename(card.root, away));
        }
    };
    EXPECT_EQ(RunEventSearch(Job(card), data, cancel, report), EventSearchEnd::Failed);
    ASSERT_EQ(data.paths.size(), 3);
    EXPECT_EQ(data.unreadRecording, data.paths[1]);
    EXPECT_TRUE(data.failure.startsWith(data.paths[1])) << qPrintable(data.failure);
    EXPECT_TRUE(moved.hits.empty());
    EXPECT_EQ(moved.loadingDone, 0);
    EXPECT_TRUE(IsSameDateTime(data.rememberedFrom, EventSearchData::NoRangeTime()));

    // Back in place: the same range loads again and finds everything.
    ASSERT_TRUE(QDir().rename(away, card.root));
    Counts again;
    EXPECT_EQ(RunEventSearch(Job(card), data, cancel, Counting(again)), EventSearchEnd::Done);
    EXPECT_TRUE(data.unreadRecording.isEmpty());
    EXPECT_EQ(again.hits.size(), 11u);
}

}  // namespace
