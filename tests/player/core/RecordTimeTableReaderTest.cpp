/*
 * Builds small hour files byte by byte in a temporary folder and checks what the reader makes of
 * them. An hour file holds a file header, a data header, 60 flag bytes for each camera row and
 * then the recorded spans; a second form has two such sections before the spans. The reader counts
 * how many spans cover each minute and replaces the flag of a minute covered more than once with
 * the shared value. The same files serve the lookup of spans by time, and damaged ones must yield
 * nothing without stopping the rest of the day.
 */
#include "player/core/RecordTimeTableReader.h"

#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <optional>
#include <random>
#include <vector>

namespace tl {
namespace {

// Seconds of a wall-clock time read as UTC.
std::uint64_t At(int year, int month, int day, int hour, int minute, int second)
{
    // timegm reads the fields as UTC, so the results do not depend on the time zone of the
    // machine. Years count from 1900 and months from 0.
    struct tm fields {};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    return std::uint64_t(timegm(&fields));
}

std::uint64_t Ten(int minute, int second) { return At(2024, 3, 5, 10, minute, second); }

// One section without spans. The headers take 36 and 12 bytes, so the data header magic is at
// offset 36, the row count at 44 and the first flag at 48; the tests patch bytes at these places.
// Only minutes 5 to 40 carry the fill, which leaves zero minutes on both sides to check against.
QByteArray Section(int rows, std::uint8_t fill, bool magics = true)
{
    RttFileHeader fh{};
    fh.magic = magics ? kRttFileMagic : 0x12345678u;
    RttDataHeader dh{};
    dh.magic = magics ? kRttDataMagic : 0;
    dh.cameraRows = std::uint8_t(rows);
    QByteArray out(reinterpret_cast<const char*>(&fh), sizeof fh);
    out.append(reinterpret_cast<const char*>(&dh), sizeof dh);
    for (int r = 0; r < rows; ++r)
        for (int m = 0; m < 60; ++m)
            out.append(char(m >= 5 && m <= 40 ? fill : 0));
    return out;
}

void AppendSpan(QByteArray& out, std::uint64_t seq, std::uint64_t start, std::uint64_t end)
{
    const RttSpan span{seq, start, end};
    out.append(reinterpret_cast<const char*>(&span), sizeof span);
}

class RttTest : public ::testing::Test {
protected:
    QString Write(int hour, const QByteArray& bytes)
    {
        // The reader finds files by this name, so the hour must have two digits: hour 1 becomes
        // 20240305_01.rtt.
        const QString path = dir.file(QStringLiteral("media/20240305/20240305_%1.rtt").arg(hour, 2, 10, QChar(u'0')));
        dir.write(QDir(dir.path()).relativeFilePath(path), bytes);
        return path;
    }
    std::uint8_t Flag(int camera, int hour, int minute) const { return table.flags[camera][hour][minute]; }

    test::TempDir dir;
    RttDayTable table;
    QStringList logs;
    RttLog log = [this](const QString& text) { logs << text; };
};

TEST_F(RttTest, SharedMinutesBecome255OnlyWhenTwoSpansCoverThem)
{
    // The second span starts at 20:10. When the first ends at 20:10, its end second is not after
    // that start, so the second counts from minute 21 and minute 20 keeps its flag. When the first
    // ends at 20:50, both count minute 20 and it becomes shared.
    const struct {
        int firstEndSecond;
        std::uint8_t minute20;
    } cases[] = {{10, 0x01}, {50, kRecShared}};
    for (const auto& c : cases) {
        QByteArray bytes = Section(2, 0x01);
        AppendSpan(bytes, 1, Ten(5, 30), Ten(20, c.firstEndSecond));
        AppendSpan(bytes, 2, Ten(20, 10), Ten(40, 0));
        Write(10, bytes);
        ReadRttDay(dir.path(), 2024, 3, 5, table, log);
        for (int camera : {0, 1}) {
            EXPECT_EQ(Flag(camera, 10, 20), c.minute20) << c.firstEndSecond;
            EXPECT_EQ(Flag(camera, 10, 19), 0x01);
            EXPECT_EQ(Flag(camera, 10, 21), 0x01);
            EXPECT_EQ(Flag(camera, 10, 41), 0);
        }
        EXPECT_EQ(Flag(2, 10, 20), 0);  // only two camera rows
        EXPECT_TRUE(logs.isEmpty());
    }
}

TEST_F(RttTest, ShortAndEmptySpansCountNothing)
{
    RttHourData data;
    // The two 59-second spans would share minute 10 if they counted. The third is empty and is the
    // only one logged; the fourth ends 5 seconds before its start and is dropped silently.
    data.spans = {{1, Ten(10, 0), Ten(10, 59)}, {2, Ten(10, 0), Ten(10, 59)}, {3, Ten(12, 0), Ten(12, 0)},
                  {4, Ten(14, 0), Ten(14, 0) - 5}};
    const auto counter = CountSpanMinutes(data, log);
    for (int m = 0; m < 60; ++m)
        EXPECT_EQ(counter[std::size_t(m)], 0) << m;
    ASSERT_EQ(logs.size(), 1);
    EXPECT_EQ(logs[0], QStringLiteral("[RTT]START and END Time is Same :2024.,03.05 10:12:00 "));
}

// The counting rule as stated, one span pair at a time with full date
// conversions: what the fast count must always agree with.
std::array<int, 60> CountByTheRule(const RttHourData& data)
{
    const auto fields = [](std::uint64_t seconds) -> std::optional<struct tm> {
        // The last second of the year 9999; later values have no time and are left out of the
        // count.
        if (seconds > 253402300799ULL)
            return std::nullopt;
        const time_t t = time_t(seconds);
        struct tm out {};
        gmtime_r(&t, &out);
        return out;
    };
    std::array<int, 60> counter{};
    for (std::size_t i = 0; i < data.spans.size(); ++i) {
        const RttSpan& span = data.spans[i];
        // The signed cast matters: an end 5 seconds before the start wraps to a huge unsigned
        // number, but as -5 it is below 60 and is skipped.
        if (span.start == span.end || std::int64_t(span.end - span.start) < 60)
            continue;
        const auto start = fields(span.start);
        const auto end = fields(span.end);
        if (!start || !end)
            continue;
        int first = start->tm_min;
        // Moves the first minute past spans that ended in it at or before this start's second.
        // Since first changes during the loop, file order matters: for a start at 20:10, ends of
        // 20:05 and then 21:00 move it to 22, but in the reverse order only to 21. Spans too short
        // to be counted themselves still take part here.
        for (std::size_t j = 0; j < data.spans.size(); ++j) {
            const auto otherEnd = j == i ? std::nullopt : fields(data.spans[j].end);
            if (otherEnd && otherEnd->tm_min == first && otherEnd->tm_sec <= start->tm_sec)
                ++first;
        }
        for (int m = first; m <= end->tm_min && m < 60; ++m)
            ++counter[std::size_t(m)];
    }
    return counter;
}

TEST_F(RttTest, CountAgreesWithTheRuleOnRandomHours)
{
    // The fixed seed makes a failing round repeatable.
    std::mt19937_64 random(20240305);
    const std::uint64_t hour = Ten(0, 0);
    for (int round = 0; round < 300; ++round) {
        RttHourData data;
        const int count = int(random() % 40) + 1;
        // Few distinct seconds and minutes, so that ends and starts meet often.
        const auto time = [&] { return hour + (random() % 8) * 60 + (random() % 4) * 15 + (random() % 2) * 3600; };
        for (int k = 0; k < count; ++k) {
            std::uint64_t start = time(), end = time();
            if (random() % 3 == 0)
                std::swap(start, end);
            if (random() % 17 == 0)
                end = 0xFFFFFFFFFFFFFFFFULL;  // no valid time
            if (random() % 13 == 0)
                end = start;
            // If the drawn start is later than the end, min makes the span empty: 10:05:00 to
            // 10:03:00 is stored as 10:03:00 to 10:03:00.
            data.spans.push_back(RttSpan{std::uint64_t(k), std::min(start, end), end});
        }
        ASSERT_EQ(CountSpanMinutes(data), CountByTheRule(data)) << "round " << round;
    }
}

TEST_F(RttTest, TwoSectionFileOrsBothSections)
{
    // Wrong magics in the first section lead the reader to the second. Its flags are then combined
    // with those of the first, 0x02 | 0x04 = 0x06, and the spans are read from behind it.
    QByteArray bytes = Section(8, 0x02, false);
    bytes.append(Section(8, 0x04));
    AppendSpan(bytes, 7, Ten(5, 0), Ten(40, 0));
    AppendSpan(bytes, 8, Ten(30, 0), Ten(30, 0));  // skipped without a log in this form
    Write(10, bytes);
    ReadRttDay(dir.path(), 2024, 3, 5, table, log);
    for (int camera = 0; camera < 8; ++camera) {
        EXPECT_EQ(Flag(camera, 10, 5), 0x06);
        EXPECT_EQ(Flag(camera, 10, 4), 0);
    }
    ASSERT_EQ(logs.size(), 1);
    EXPECT_TRUE(logs[0].startsWith(QStringLiteral("RTT - Invalid RTT File Header ")));

    const auto data = ReadRttHourFile(dir.file(QStringLiteral("media/20240305/20240305_10.rtt")));
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->twoSections);
    EXPECT_EQ(data->spans.size(), 2u);
}

TEST_F(RttTest, BadFilesAreSkipped)
{
    Write(1, Section(2, 1, true).left(40));                                   // short data header
    QByteArray badData = Section(2, 1);
    badData[36] = 0;                                                           // data header magic
    Write(2, badData);
    Write(3, Section(8, 1, false) + Section(8, 1, false));                     // second section without magics
    Write(4, QByteArray());                                                    // empty
    Write(5, Section(200, 0x01));                                              // more rows than we store
    QByteArray hostile = Section(3, 0x01);
    hostile[36 + 8] = char(255);                                               // rows beyond the file
    Write(6, hostile);
    dir.write(QStringLiteral("media/20240305/20240305_99.rtt"), Section(1, 1));  // no such hour
    ReadRttDay(dir.path(), 2024, 3, 5, table, log);
    // Minute 10 lies inside the filled range, so a wrongly accepted file would show up here. Hour
    // 5 really holds its 200 rows, so it is read as far as the table reaches.
    for (int hour : {1, 2, 3, 4, 6})
        EXPECT_EQ(Flag(0, hour, 10), 0) << hour;
    EXPECT_EQ(Flag(7, 5, 10), 0x01);
    EXPECT_TRUE(logs.contains(QStringLiteral("RTT - Invalid RTT Data Header %1")
                                  .arg(QDir::toNativeSeparators(dir.file(QStringLiteral("media/20240305/20240305_02.rtt"))))));
}

// Overlaps through the whole reader: which minutes of a file with flags in
// every minute come out shared.
TEST_F(RttTest, OverlapCasesMarkTheSharedMinutes)
{
    const struct {
        const char* name;
        std::vector<std::array<int, 4>> spans;  // start minute, second, end minute, second
        std::vector<int> shared;
    } cases[] = {
        {"overlap of two minutes", {{5, 0, 9, 59}, {8, 0, 12, 0}}, {8, 9}},
        {"end at the last record's second", {{0, 0, 0, 59}, {1, 0, 1, 59}, {2, 0, 2, 59}}, {}},
        {"end one second late", {{0, 0, 1, 0}, {1, 0, 2, 0}}, {}},
        {"the later start ends inside the earlier", {{5, 0, 20, 0}, {10, 0, 15, 30}}, {10, 11, 12, 13, 14, 15}},
        {"a 59-second span", {{5, 0, 30, 0}, {10, 0, 10, 59}}, {}},
    };
    for (const auto& c : cases) {
        QByteArray bytes = Section(1, 0x01);
        // The cases use minutes outside 5 to 40, and a minute needs a flag to be told apart as
        // shared, so the whole row is filled.
        for (int m = 0; m < 60; ++m)
            bytes[48 + m] = 0x01;
        std::uint64_t seq = 1;
        for (const auto& s : c.spans)
            AppendSpan(bytes, seq++, Ten(s[0], s[1]), Ten(s[2], s[3]));
        Write(10, bytes);
        ReadRttDay(dir.path(), 2024, 3, 5, table, log);
        std::vector<int> shared;
        for (int m = 0; m < 60; ++m)
            if (Flag(0, 10, m) == kRecShared)
                shared.push_back(m);
        EXPECT_EQ(shared, c.shared) << c.name;
    }
}

// Files that lie about their size: more rows than they hold, a second
// section whose rows run past the end, an hour that does not exist.
TEST_F(RttTest, LyingFilesStayInsideTheirBytes)
{
    QByteArray manyRows = Section(3, 0x01);
    manyRows[36 + 8] = char(200);  // N = 200 with three rows present
    Write(1, manyRows);
    QByteArray two = Section(8, 0x01, false);
    QByteArray second = Section(2, 0x04);
    second[36 + 8] = char(200);  // the second section claims 200 rows
    Write(2, two + second);
    // Two sections of 48 + 8 * 60 = 528 bytes make 1056; cutting 100 leaves the second section's
    // rows incomplete and no room for spans.
    QByteArray negative = Section(8, 0x02, false) + Section(8, 0x04);  // span area of a file of 8 rows
    negative.chop(100);                                                 // rows cut short
    Write(3, negative);
    Write(4, Section(0, 0).left(36));  // a file header alone
    dir.write(QStringLiteral("media/20240305/20240305_25.rtt"), Section(2, 0x01));
    dir.write(QStringLiteral("media/20240305/20240305_-1.rtt"), Section(2, 0x01));
    dir.write(QStringLiteral("media/20240305/20240305_.rtt"), Section(2, 0x01));
    ReadRttDay(dir.path(), 2024, 3, 5, table, log);
    for (int camera = 0; camera < kRttMaxCameraRows; ++camera)
        for (int hour = 0; hour < 24; ++hour)
            for (int m = 0; m < 60; ++m)
                ASSERT_EQ(Flag(camera, hour, m), 0) << camera << " " << hour << " " << m;
    RttSpan spans[10]{};
    for (int hour : {1, 2, 3, 4})
        EXPECT_EQ(LoadHourTable(dir.path(), std::int64_t(At(2024, 3, 5, hour, 10, 0)) * 1000, spans), 0) << hour;
}

TEST_F(RttTest, LoadHourTableReturnsCoveringSpans)
{
    QByteArray bytes = Section(2, 0x01);
    // Twelve spans match but the array holds ten, so the first ten in file order are returned,
    // sequences 100 to 109. Times are passed in milliseconds, while the spans hold seconds.
    for (int i = 0; i < 12; ++i)
        AppendSpan(bytes, std::uint64_t(100 + i), Ten(i, 0), Ten(30, 0));  // all cover 10:20
    AppendSpan(bytes, 999, Ten(40, 0), Ten(50, 0));
    bytes.append("xx", 2);  // a partial span is ignored
    Write(10, bytes);
    const std::int64_t at = std::int64_t(Ten(20, 0)) * 1000;

    RttSpan spans[10]{};
    EXPECT_EQ(LoadHourTable(dir.path(), at, spans), 10);
    EXPECT_EQ(spans[0].sequence, 100u);
    EXPECT_EQ(spans[9].sequence, 109u);
    EXPECT_EQ(LoadHourTable(dir.path(), std::int64_t(Ten(55, 0)) * 1000, spans), 0);
    EXPECT_EQ(LoadHourTable(dir.path(), std::int64_t(Ten(45, 0)) * 1000, spans), 1);
    EXPECT_EQ(spans[0].sequence, 999u);
    EXPECT_EQ(LoadHourTable(dir.path(), std::int64_t(At(2024, 3, 5, 11, 0, 0)) * 1000, spans), 0);  // no file
}

// The spans of a time come from the same reader as the calendar: the
// two-section form's spans follow its second section, and a file whose magics
// are wrong holds none.
TEST_F(RttTest, LoadHourTableReadsBothLayoutsAndChecksMagics)
{
    QByteArray two = Section(8, 0x02, false);
    two.append(Section(8, 0x04));
    AppendSpan(two, 7, Ten(5, 0), Ten(40, 0));
    Write(10, two);
    RttSpan spans[10]{};
    ASSERT_EQ(LoadHourTable(dir.path(), std::int64_t(Ten(20, 0)) * 1000, spans), 1);
    EXPECT_EQ(spans[0].sequence, 7u);
    EXPECT_EQ(spans[0].start, Ten(5, 0));

    // The span would cover 11:20 only if its hour matched, so the time asked for below picks this
    // file and the broken magic alone is not the sole reason for the 0.
    QByteArray bad = Section(2, 0x01);
    bad[36] = 0;  // data header magic
    AppendSpan(bad, 9, Ten(5, 0), Ten(40, 0));
    Write(11, bad);
    EXPECT_EQ(LoadHourTable(dir.path(), std::int64_t(At(2024, 3, 5, 11, 20, 0)) * 1000, spans), 0);
}

}  // namespace
}  // namespace tl
