// The event list: which records start a marker, the row texts by date
// order, and what choosing a row does to playback.
#include "player/control/DlgEventList.h"
#include "player/core/InfoFrameIdx.h"
#include "player/core/TimeHelpers.h"
#include "tests/support/TempDir.h"
#include "tools/samplecard/SampleCard.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace tl;

// A record of a kind at a time with an event word.
FrameIndexRecord Rec(int kind, std::uint32_t seconds, int ms, std::uint16_t events2)
{
    // Zeroed first, so fields not set here cannot differ between records. The recorder type is the
    // same for all of them, which leaves kind, time and event word to decide the result.
    FrameIndexRecord r{};
    r.info.kind = std::uint8_t(kind);
    r.info.time = seconds;
    r.info.milliseconds = std::uint16_t(ms);
    r.info.eventBits2 = events2;
    r.info.recorderType = 3;
    return r;
}

constexpr std::uint32_t kT0 = 1426291327;  // 2015-03-14 00:02:07 read as UTC

// The two expected lists run in parallel, one entry per marker. Indexes count every record,
// including kinds that are skipped.
struct MarkerCase {
    const char* name;
    std::vector<FrameIndexRecord> records;
    std::vector<int> markerIndexes;
    std::vector<std::uint16_t> markerBits;
};

// A marker starts where a bit is set that the previous record of kind 1 did not have. In
// "interleaved kinds" record 3 is compared with record 0, and record 5 with record 3: 0x60 against
// 0x20 leaves 0x40. The first record has no predecessor, so bits set there start nothing.
TEST(EventMarkers, TableOfRecordSequences)
{
    const MarkerCase cases[] = {
        {"no rise", {Rec(1, kT0, 0, 0), Rec(1, kT0, 100, 0), Rec(1, kT0, 200, 0)}, {}, {}},
        {"one rise", {Rec(1, kT0, 0, 0), Rec(1, kT0, 100, 0x20), Rec(1, kT0, 200, 0x20)}, {1}, {0x20}},
        {"set from the start", {Rec(1, kT0, 0, 0x40), Rec(1, kT0, 100, 0x40), Rec(1, kT0, 200, 0)}, {}, {}},
        // Two bits at once: one marker, the first bit of the list order wins.
        {"two at once", {Rec(1, kT0, 0, 0), Rec(1, kT0, 100, 0x40 | 0x20)}, {1}, {0x20}},
        {"turn right before turn left", {Rec(1, kT0, 0, 0), Rec(1, kT0, 100, 0x0008 | 0x4000)}, {1}, {0x4000}},
        // Other kinds between video records take no part; they are skipped.
        {"interleaved kinds",
         {Rec(1, kT0, 0, 0), Rec(2, kT0, 10, 0x20), Rec(4, kT0, 20, 0x20), Rec(1, kT0, 100, 0x20),
          Rec(3, kT0, 150, 0), Rec(1, kT0, 200, 0x60)},
         {3, 5}, {0x20, 0x40}},
        // A rise at the very last record still makes its marker.
        {"rise at the last record", {Rec(1, kT0, 0, 0), Rec(2, kT0, 50, 0), Rec(1, kT0, 100, 0x10)}, {2}, {0x10}},
        {"parking mode never starts one", {Rec(1, kT0, 0, 0), Rec(1, kT0, 100, 0x0800 | 0x0002)}, {}, {}},
        {"fall and rise again",
         {Rec(1, kT0, 0, 0x20), Rec(1, kT0, 100, 0), Rec(1, kT0, 200, 0x20)}, {2}, {0x20}},
        {"a single record", {Rec(1, kT0, 0, 0x20)}, {}, {}},
    };
    for (const MarkerCase& c : cases) {
        const std::vector<EventMarker> markers = FindEventMarkers(c.records);
        // Collected into lists and compared whole, so a marker too many or too few fails as well
        // as a wrong one.
        std::vector<int> indexes;
        std::vector<std::uint16_t> bits;
        for (const EventMarker& m : markers) {
            indexes.push_back(m.index);
            bits.push_back(m.bit);
            EXPECT_EQ(m.timeMs, RecordTimeMs(c.records[std::size_t(m.index)].info)) << c.name;
            // The marker keeps the record's full event word, while its bit names just the one that
            // was chosen: 0x60 and 0x20 in "two at once".
            EXPECT_EQ(int(m.events), int(c.records[std::size_t(m.index)].info.eventBits2)) << c.name;
        }
        EXPECT_EQ(indexes, c.markerIndexes) << c.name;
        EXPECT_EQ(bits, c.markerBits) << c.name;
    }
}

TEST(EventMarkers, TextByDateOrderAndBack)
{
    // Day 25 cannot be a month, so swapped day and month would show. Order 7 is no known order and
    // falls back to year first, like 0.
    const std::int64_t ms = SystemTimeToMs(MakeSystemTime(2015, 3, 25, 14, 2, 7, 120));
    const struct {
        int order;
        const char* text;
    } cases[] = {
        {1, "03.25.2015 14:02:07.120   [BRAKE]"},
        {2, "25.03.2015 14:02:07.120   [BRAKE]"},
        {0, "2015.03.25 14:02:07.120   [BRAKE]"},
        {7, "2015.03.25 14:02:07.120   [BRAKE]"},
    };
    for (const auto& c : cases) {
        const QString text = FormatEventMarkerText(ms, c.order, QStringLiteral("BRAKE"));
        EXPECT_EQ(text, QString::fromLatin1(c.text)) << c.order;
        // The text must be parsed with the order it was written in. The trailing name in brackets
        // is ignored and the milliseconds survive the round trip.
        EXPECT_EQ(ParseEventMarkerTime(text, c.order), ms) << c.order;
    }
    // Text without a time, or with month 13, gives no value at all, not a zero time.
    EXPECT_FALSE(ParseEventMarkerTime(QStringLiteral("No events"), 0));
    EXPECT_FALSE(ParseEventMarkerTime(QStringLiteral("2015.13.25 14:02:07.120"), 0));
}

TEST(EventMarkers, SeekTargetStaysInsideTheRecording)
{
    // Marker and start are in milliseconds, the pre-event time is in seconds: 100000 - 10 * 1000 =
    // 90000. For 55000 the result would be 45000, before the start, so the start is used.
    EXPECT_EQ(EventSeekTarget(100'000, 10, 50'000), 90'000);
    EXPECT_EQ(EventSeekTarget(55'000, 10, 50'000), 50'000);  // less than the pre-event time after the start
    EXPECT_EQ(EventSeekTarget(55'000, 0, 50'000), 55'000);
}

// A playback that records what the window asks of it.
class FakePlayback : public EventListHost {
public:
    RecordSpan CurrentRecords() const override { return records; }
    std::int64_t CurrentStartMs() const override { return startMs; }
    int DateFormat() const override { return dateFormat; }
    int PreEventSeconds() const override { return preEvent; }
    void PausePlayback() override { ++pauses; }
    // Converted back to milliseconds, so tests can compare a seek with plain arithmetic on the
    // record times.
    void GotoVideo(SYSTEMTIME local) override { gotos.push_back(SystemTimeToMs(local)); }
    QString SelectedRecordingText() const override { return selected; }

    std::vector<FrameIndexRecord> records;
    std::int64_t startMs = 0;
    int dateFormat = 0;
    int preEvent = 10;
    int pauses = 0;
    std::vector<std::int64_t> gotos;
    QString selected;
};

// Record 1 raises 0x20 and record 2 adds 0x40, which makes two rows. The host is declared before
// the window because UpdateList and row changes call back into it.
TEST(EventListWindow, ChoosingARowPausesAndSeeksBeforeTheMarker)
{
    FakePlayback host;
    host.records = {Rec(1, kT0, 0, 0), Rec(1, kT0 + 4, 500, 0x20), Rec(1, kT0 + 30, 250, 0x60)};
    host.startMs = std::int64_t(kT0) * 1000;
    host.dateFormat = 2;
    host.selected = QStringLiteral("2015.03.14,00:02:07");
    CDlgEventList window(host, nullptr);
    window.UpdateList();
    ASSERT_EQ(window.List().count(), 2);
    // Compared up to the bracket only, so the event's name is not fixed here. Format 2 puts the
    // day first.
    EXPECT_TRUE(window.List().item(0)->text().startsWith(QStringLiteral("14.03.2015 00:02:11.500   [")));
    EXPECT_EQ(window.Title(), QStringLiteral("2015.03.14 00:02:07"));
    EXPECT_EQ(host.pauses, 0);  // building the rows chooses nothing

    // The first marker is 4.5 s after the start: the seek stops at the start.
    window.List().setCurrentRow(0);
    ASSERT_EQ(host.gotos.size(), 1u);
    EXPECT_EQ(host.gotos[0], host.startMs);
    window.List().setCurrentRow(1);
    ASSERT_EQ(host.gotos.size(), 2u);
    // 30.25 s less the 10 s pre-event time is 20.25 s after the start, so no clamping takes place.
    // Each of the two choices paused playback once.
    EXPECT_EQ(host.gotos[1], (std::int64_t(kT0) + 30) * 1000 + 250 - 10'000);
    EXPECT_EQ(host.pauses, 2);
}

TEST(EventListWindow, WithoutMarkersTheOnlyRowDoesNothing)
{
    FakePlayback host;
    // The bit is set from the first record on, so it does not rise and no marker is made.
    host.records = {Rec(1, kT0, 0, 0x20), Rec(1, kT0, 100, 0x20)};
    CDlgEventList window(host, nullptr);
    window.UpdateList();
    ASSERT_EQ(window.List().count(), 1);
    EXPECT_EQ(window.List().item(0)->text(), QStringLiteral("NOEVENTMARKER"));
    // The filler row has value 0, and choosing it must neither pause nor seek.
    EXPECT_EQ(window.List().GetItemValue0(0), 0u);
    window.List().setCurrentRow(0);
    EXPECT_EQ(host.pauses, 0);
    EXPECT_TRUE(host.gotos.empty());
    EXPECT_TRUE(window.Title().isEmpty());  // no recording selected: the title stays
}

TEST(EventListWindow, EdgesAndMinimumHeight)
{
    const QSize client(264, 480);
    EXPECT_EQ(CDlgEventList::HitTestEdge({100, 2}, client), CDlgEventList::kTopEdge);
    // Rows run from 0 to 479, so 477 is as far from the bottom as 2 is from the top.
    EXPECT_EQ(CDlgEventList::HitTestEdge({100, 477}, client), CDlgEventList::kBottomEdge);
    EXPECT_EQ(CDlgEventList::HitTestEdge({2, 2}, client), CDlgEventList::kNoEdge);  // corners belong to no edge
    EXPECT_EQ(CDlgEventList::HitTestEdge({100, 200}, client), CDlgEventList::kNoEdge);
    FakePlayback host;
    CDlgEventList window(host, nullptr);
    // A requested height of 300 ends up as kMinHeight.
    window.resize(264, 300);
    EXPECT_EQ(window.height(), CDlgEventList::kMinHeight);
}

// The generated card has hard-braking and shock events: both make markers,
// read through a real frame index.
TEST(EventListWindow, SampleCardEventsBecomeMarkers)
{
    test::TempDir dir;
    samplecard::SampleCardOptions o;
    o.outDir = dir.file(QStringLiteral("card"));
    // 180 seconds in pieces of 60 make three recordings, so the first minute is recording 0 and
    // the third is recording 2.
    o.durationSeconds = 180;  // braking in the first minute, the shock in the third
    o.recordingSeconds = 60;
    o.channels = 1;
    o.fps = 5;
    o.width = 160;
    o.height = 120;
    const samplecard::SampleCardResult card = samplecard::WriteSampleCard(o);
    // Stops the test here on failure, since the recordings are indexed below.
    ASSERT_TRUE(card.ok) << card.error.toStdString();
    ASSERT_EQ(card.recordings.size(), 3u);
    const struct {
        int recording;
        std::uint16_t bit;
    } expected[] = {{0, kEventBrake}, {2, kEventShock}};
    for (const auto& e : expected) {
        CInfoFrameIdx index;
        const QString path = card.recordings[std::size_t(e.recording)].mdtPath;
        ASSERT_EQ(index.LoadFile(path, true, false), 1) << index.LastLoad().error.toStdString();
        const std::vector<EventMarker> markers = FindEventMarkers(index.Records());
        ASSERT_EQ(markers.size(), 1u) << e.recording;
        EXPECT_EQ(markers[0].bit, e.bit);
        // A marker needs an earlier video record to rise from, so its time lies after the start of
        // the recording.
        EXPECT_GT(markers[0].timeMs, index.StartMs());
    }
}

}  // namespace
