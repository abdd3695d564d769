// The event scan as a table of record runs, its row texts, the kind of a
// recording by its place on the card, and the order the recordings are
// searched in.
#include "player/export/search/EventSearch.h"

#include <gtest/gtest.h>

namespace {

using namespace tl;

// 2024-05-07 10:05:40 read as UTC, in milliseconds.
constexpr std::int64_t kT0 = 1715076340000LL;

// One record as a table row writes it. The fields after the time default to zero, so {0} is a
// quiet record that gives the next one something to rise from, and {1000, 0, 0, 1} is the lowest
// signal bit at one second. The order of the fields is part of every row below: moving one would
// silently change what the rows mean.
struct Rec {
    std::int64_t ms;  // from kT0
    std::uint16_t events = 0;
    std::uint16_t alarms = 0;
    std::uint8_t signalBits = 0;
    std::uint16_t events2 = 0;  // the second stored word alone
};

// Builds the records in the order given, without sorting, so a row must list its times ascending
// itself.
std::vector<CompactFrameRecord> Records(const std::vector<Rec>& recs)
{
    std::vector<CompactFrameRecord> out;
    for (const Rec& r : recs) {
        CompactFrameRecord c{};
        // The base time is added before the split, which keeps the remainder positive for times
        // before kT0: -1 gives second 1715076339 and millisecond 999, not a negative millisecond.
        const std::int64_t t = kT0 + r.ms;
        c.time = std::uint32_t(t / 1000);
        c.milliseconds = std::uint16_t(t % 1000);
        c.events = r.events;
        c.events2 = r.events2;
        c.alarms = r.alarms;
        c.signalBits = r.signalBits;
        out.push_back(c);
    }
    return out;
}

struct ScanCase {
    const char* what;
    // The position in the outer list becomes the recording index a hit carries.
    std::vector<std::vector<Rec>> files;  // scanned in order, one hold-off
    std::vector<std::int64_t> rowsAt;     // from kT0
    EventCriteria criteria = EventCriteria::All();
    std::int64_t from = -3600000, to = 3600000;  // from kT0; to is a whole second, its .999 included
};

// Scans the recordings of one case one after another and gathers all their rows in one list.
std::vector<EventHit> Scan(const ScanCase& c)
{
    std::vector<EventHit> hits;
    // Declared outside the loop on purpose: the hold-off times must live on from one recording to
    // the next, and a fresh one per recording would list the signal at 31000 again in the case
    // that spans two.
    SignalHoldOff last{};
    for (std::size_t i = 0; i < c.files.size(); ++i) {
        const auto recs = Records(c.files[i]);
        // The end is widened by 999 ms, so a TO of 10000 still takes 10999 and leaves out 11000.
        ScanEventRecords(recs, int(i), kT0 + c.from, kT0 + c.to + 999, c.criteria, last, hits);
    }
    return hits;
}

// Each row states only the times expected. The signal rows turn on one number: after a row at
// 1000, a rise at 31000 is 30,000 ms later and is dropped, while 31001 is listed.
TEST(EventScan, FindsRisesByTheTable)
{
    const std::uint16_t accel = kEventAccel, brake = kEventBrake;
    // Only the driving bits are set here and only the signal bits below. The row with an unchosen
    // bit relies on the other groups of a new criteria object choosing nothing.
    EventCriteria onlyTurn;
    onlyTurn.driving = kEventTurnLeft | kEventTurnRight;
    EventCriteria onlySignals;
    onlySignals.signal = 0x0F;
    const ScanCase cases[] = {
        {"a bit set in the first record has no rise", {{{0, accel}, {100, accel}, {200, accel}}}, {}},
        {"a held bit makes one row at its rise", {{{0}, {100, accel}, {200, accel}, {300, accel}}}, {100}},
        {"a bit that falls and rises again makes two rows", {{{0}, {100, accel}, {200}, {300, accel}}}, {100, 300}},
        {"the FROM second's .000 is in", {{{-100}, {0, accel}}}, {0}, EventCriteria::All(), 0, 10000},
        {"a rise just before FROM is out", {{{-200}, {-1, accel}}}, {}, EventCriteria::All(), 0, 10000},
        {"the TO second's .999 is in", {{{10900}, {10999, brake}}}, {10999}, EventCriteria::All(), 0, 10000},
        {"the second after TO is out", {{{10999}, {11000, brake}}}, {}, EventCriteria::All(), 0, 10000},
        {"FROM after TO finds nothing", {{{0}, {100, accel}}}, {}, EventCriteria::All(), 10000, 0},
        {"a signal 30,000 ms after its last row is held off",
         {{{0}, {1000, 0, 0, 1}, {2000}, {31000, 0, 0, 1}}},
         {1000}},
        {"a signal 30,001 ms after its last row is listed",
         {{{0}, {1000, 0, 0, 1}, {2000}, {31001, 0, 0, 1}}},
         {1000, 31001}},
        {"the hold-off goes on into the next recording",
         {{{0}, {1000, 0, 0, 1}}, {{29000}, {31000, 0, 0, 1}}},
         {1000}},
        {"and ends there after 30,001 ms", {{{0}, {1000, 0, 0, 1}}, {{29000}, {31001, 0, 0, 1}}}, {1000, 31001}},
        {"each signal has its own hold-off",
         {{{0}, {1000, 0, 0, 1}, {2000, 0, 0, 2}, {3000, 0, 0, 3}}},
         {1000, 2000}},
        {"an event and a signal on one record: one row, the signal's hold-off not started",
         {{{0}, {1000, accel, 0, 1}, {2000}, {3000, 0, 0, 1}}},
         {1000, 3000}},
        {"the event word is the OR of both stored words",
         {{{0}, {1000, accel, 0, 0, 0}, {2000, 0, 0, 0, 0}, {3000, brake, 0, 0, brake}}},
         {1000, 3000}},
        {"Turn finds the right turn bit too", {{{0}, {100, kEventTurnRight}, {200, accel}}}, {100}, onlyTurn},
        {"an unchosen bit makes no row", {{{0}, {100, accel, 1}}}, {}, onlySignals},
        {"a record shorter than a pair makes no row", {{{100, accel}}}, {}},
    };
    for (const ScanCase& c : cases) {
        // Taken back to offsets from kT0, so a failure prints the numbers of the table. Comparing
        // whole lists also checks the order and that there is no extra row.
        std::vector<std::int64_t> at;
        for (const EventHit& h : Scan(c))
            at.push_back(h.ms - kT0);
        EXPECT_EQ(at, c.rowsAt) << c.what;
    }
}

// The second recording starts with signal bit 4 already on. At 1000 the signals read 6, so only
// bit 2 rises, yet the row must hold the full 6. The index is 1 because the first recording, which
// has no rise, still counts.
TEST(EventScan, ARowCarriesTheWholeWordsAndItsRecording)
{
    // Two alarm inputs rise together: one row naming both.
    ScanCase c{"", {{{0}, {100}}, {{0, 0, 0, 4}, {1000, kEventAccel | kEventShock, 0x3, 0x6}}}, {1000}};
    const std::vector<EventHit> hits = Scan(c);
    // Stops the test here when the count is wrong, since the lines below read hits[0].
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0], (EventHit{kT0 + 1000, 1, kEventAccel | kEventShock, 0x3, 0x6}));
    // Titles go by bit position from the lowest: 0x3 is the first two titles, and 0x6 in the next
    // check is the second and third.
    EXPECT_EQ(BitTitlesText(hits[0].alarms, {"Alarm1", "Alarm2", "Alarm3", "Alarm4"}), QStringLiteral("Alarm1,Alarm2"));
    EXPECT_EQ(BitTitlesText(hits[0].signalBits, {"Left", "Right", "Brake", "Reverse"}), QStringLiteral("Right,Brake"));
    EXPECT_EQ(BitTitlesText(0, {"a", "b", "c", "d"}), QString());
}

TEST(EventScan, NamesEventsInTheRowOrderAndTurnByRecorderType)
{
    // Returns the key itself in place of a translation, so the expected texts show which keys were
    // asked for and in what order.
    const auto key = [](const char* k) { return QString::fromLatin1(k); };
    // Types 0 and 2 call the left turn bit plain TURN, types 3 and 5 TURNLEFT. The word 0xFFFF
    // also holds the alarm and signal bits, which add no name.
    struct {
        std::uint16_t word;
        std::uint8_t type;
        const char* text;
    } const cases[] = {
        {kEventTurnLeft, 0, "TURN"},
        {kEventTurnLeft, 2, "TURN"},
        {kEventTurnLeft, 3, "TURNLEFT"},
        {kEventTurnLeft | kEventTurnRight, 5, "TURNLEFT,TURNRIGHT"},
        {0xFFFF, 0, "TURN,TURNRIGHT,ACCEL,BRAKE,SHOCK,PANIC,SPEEDOVER,SPEEDOVER2,PARKMODE,CONTDRV"},
        {kEventAlarm | kEventSignal, 0, ""},
    };
    // The type is cast to int for the message because a uint8_t would print as a character.
    for (const auto& c : cases)
        EXPECT_EQ(EventNamesText(c.word, c.type, key), QLatin1String(c.text)) << c.word << " " << int(c.type);
    // Names come from the language texts; the 2 of the second overspeed is not translated.
    EXPECT_EQ(EventNamesText(kEventSpeedOver2, 0, [](const char*) { return QStringLiteral("Overspeed"); }),
              QStringLiteral("Overspeed2"));
}

TEST(EventScan, ClassifiesByThePathUnderTheCardRoot)
{
    // The root counts with or without a closing slash, and letter case in the media folders does
    // not matter. It must match whole folder names: /cards/ab begins with the text /cards/a but is
    // another card. An empty root, or a path outside the root, gives FileList.
    const struct {
        const char* path;
        const char* root;
        RecordingKind kind;
    } cases[] = {
        {"/cards/a/media/event/20240507/10/x.mdt", "/cards/a", RecordingKind::Event},
        {"/cards/a/media/normal/20240507/10/x.mdt", "/cards/a/", RecordingKind::Normal},
        {"/cards/a/MEDIA/Event/20240507/10/x.mdt", "/cards/a", RecordingKind::Event},
        // A card mounted under a folder whose path reads "media/event".
        {"/run/media/event/card/media/normal/20240507/10/x.mdt", "/run/media/event/card", RecordingKind::Normal},
        {"/run/media/event/card/media/20240507/10/x.mdt", "/run/media/event/card", RecordingKind::FileList},
        {"/home/u/backup/media/event/x.mdt", "/cards/a", RecordingKind::FileList},
        {"/cards/a/media/event/x.mdt", "", RecordingKind::FileList},
        {"/cards/ab/media/event/20240507/10/x.mdt", "/cards/a", RecordingKind::FileList},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyRecording(QString::fromLatin1(c.path), QString::fromLatin1(c.root)), c.kind) << c.path;
}

// The date and time inside the name decide, not the number in front: the file numbered 9 is from
// 09:59 and comes first. The empty entry in the normal list must drop out.
TEST(EventScan, CollectsTheListsInNameTimeOrderKeepingEqualTimesInListOrder)
{
    const QStringList normal{QStringLiteral("/c/media/normal/d/h/0000000003_20240507_100200_000.mdt"),
                             QString(),
                             QStringLiteral("/c/media/normal/d/h/0000000001_20240507_100000_000.mdt")};
    const QStringList event{QStringLiteral("/c/media/event/d/h/0000000003_20240507_100200_000.mdt"),
                            QStringLiteral("/c/media/event/d/h/0000000002_20240507_100100_000.mdt")};
    const QStringList files{QStringLiteral("/x/0000000009_20240507_095900_000.mdt")};
    // The two recordings of 10:02 tie, and the normal one stays ahead of the event one.
    EXPECT_EQ(CollectRecordings(normal, event, files),
              (QStringList{files[0], normal[2], event[1], normal[0], event[0]}));
}

TEST(EventScan, SameDateTimeIgnoresMillisecondsAndWeekday)
{
    SYSTEMTIME a = MakeSystemTime(2024, 5, 7, 10, 5, 40);
    SYSTEMTIME b = a;
    // Both fields are moved away from a's values, 3 being a Wednesday while the date is a Tuesday,
    // so equality here shows that neither is compared.
    b.wMilliseconds = 999;
    b.wDayOfWeek = 3;
    EXPECT_TRUE(IsSameDateTime(a, b));
    b.wSecond = 41;
    EXPECT_FALSE(IsSameDateTime(a, b));
}

}  // namespace
