/*
 * Checks how times, titles and sequence numbers are read from recording file names, and how file
 * lists are sorted by them. Time keys and FileTitleToSeconds need only the text, while the title
 * searches, GetFileTimeFromName and the sequence functions look for the file on disk, so those
 * tests first create files in a TempDir. The two sorts are compared with BubbleSort, which repeats
 * the library's own single swap steps until nothing moves.
 */
#include "player/core/FileNameKeys.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using tl::test::TempDir;

// The sorts as first written: passes of adjacent swaps until a pass swaps
// nothing. The fast sorts must give the same order.
template <typename Swap>
void BubbleSort(QStringList& files, Swap swap)
{
    // Ends only if the swap step returns 0 for equal keys; otherwise two equal neighbours would
    // change places in every pass. For the same reason entries with equal keys keep their input
    // order, and the fast sorts have to be stable to match.
    for (;;) {
        int swapped = 0;
        for (qsizetype i = 0; i + 1 < files.size(); ++i)
            swapped += swap(files, i);
        if (swapped == 0)
            break;
    }
}

QString Name(int sequence, int y, int mo, int d, int h, int mi, int s)
{
    // For example Name(2, 2024, 5, 7, 12, 0, 0) gives 0000000002_20240507_120000_001.mdt.
    return QString::asprintf("%010d_%04d%02d%02d_%02d%02d%02d_001.mdt", sequence, y, mo, d, h, mi, s);
}

TEST(FileNameKeys, TimeKey)
{
    // The key is the date and the time joined without the underscore, 14 digits, so comparing keys
    // as text puts them in order of time.
    EXPECT_EQ(tl::GetFileTimeKey(u"0000000002_20240507_120000_001.mdt"), QStringLiteral("20240507120000"));
    EXPECT_EQ(tl::GetFileTimeKey(u"/card/media/20240507/12/0000000002_20240507_120102_001.mdt"),
              QStringLiteral("20240507120102"));
    // A folder whose name holds "_20" does not shift the key.
    EXPECT_EQ(tl::GetFileTimeKey(u"/data/backup_2019/0000000002_20240507_235959_001.mdd"),
              QStringLiteral("20240507235959"));
    EXPECT_EQ(tl::GetFileTimeKey(u"drv_20240507_081500.drv"), QStringLiteral("20240507081500"));
    EXPECT_EQ(tl::GetFileTimeKey(u"short_20"), QStringLiteral("20"));
    // Qt treats a null QString and an empty one as equal, so this checks only that the key is
    // empty.
    EXPECT_EQ(tl::GetFileTimeKey(u""), QString());
}

TEST(FileNameKeys, TitleToSeconds)
{
    // The last second of a leap day, so a wrong leap year rule or a shift by the local time zone
    // would show.
    const std::int64_t expected = 1709251199;  // 2024-02-29 23:59:59 read as UTC
    // The three titles differ only in what stands before the date: a number, nothing, or a prefix
    // with an underscore of its own. Counting underscores from the front would fail on the third.
    EXPECT_EQ(tl::FileTitleToSeconds(u"0000000001_20240229_235959_001"), expected);
    EXPECT_EQ(tl::FileTitleToSeconds(u"20240229_235959_001"), expected);
    EXPECT_EQ(tl::FileTitleToSeconds(u"driver_log_20240229_235959_001"), expected);
    // Too short a text reads what is there and does not fail.
    (void)tl::FileTitleToSeconds(u"235959_001");
    (void)tl::FileTitleToSeconds(u"");
}

TEST(FileNameKeys, TitlesFromFileSearches)
{
    TempDir dir;
    dir.write("a/0000000007_20240507_120000_001.mdd", "x");
    dir.write("a/0000000008_20240507_130000_001.MDT", "x");
    dir.write("a/0000000003_20240507_110000_001.mdt", "x");
    // Ends with a slash, so file names and patterns can be appended directly.
    const QString a = dir.file("a/");

    // .mdd is tried when the .mdt name finds nothing; FindFileTitle does not.
    EXPECT_EQ(tl::GetRecordingFileTitle(a + "0000000007_20240507_120000_001.mdt"),
              QStringLiteral("0000000007_20240507_120000_001"));
    EXPECT_EQ(tl::FindFileTitle(a + "0000000007_20240507_120000_001.mdt"), QString());
    // Card files are found without regard to case.
    EXPECT_EQ(tl::FindFileTitle(a + "0000000008_20240507_130000_001.mdt"),
              QStringLiteral("0000000008_20240507_130000_001"));
    // With wildcards the last match in name order wins.
    EXPECT_EQ(tl::FindFileTitle(a + "*.mdt"), QStringLiteral("0000000008_20240507_130000_001"));
    // The question mark stands for one character, so only number 3 fits.
    EXPECT_EQ(tl::FindFileTitle(a + "00000000?3_*"), QStringLiteral("0000000003_20240507_110000_001"));
    EXPECT_EQ(tl::FindFileTitle(a + "*.avi"), QString());
    EXPECT_EQ(tl::GetRecordingFileTitle(dir.file("missing/x.mdt")), QString());
    EXPECT_EQ(tl::FindFileTitle(a), QString());  // a folder is not a file

    // Only the .mdd file with this number exists, so the time is found through the second search.
    // The name has no milliseconds; they are set to 999.
    const tl::SYSTEMTIME st = tl::GetFileTimeFromName(a + "0000000007_20240507_120000_001.mdt");
    EXPECT_EQ(st.wYear, 2024);
    EXPECT_EQ(st.wMonth, 5);
    EXPECT_EQ(st.wDay, 7);
    EXPECT_EQ(st.wHour, 12);
    EXPECT_EQ(st.wMinute, 0);
    EXPECT_EQ(st.wSecond, 0);
    EXPECT_EQ(st.wMilliseconds, 999);
    EXPECT_EQ(st.wDayOfWeek, 2);  // Tuesday
    // No file number 9 exists under either ending, so all that comes back is a zero time, although
    // the name itself holds a valid date.
    const tl::SYSTEMTIME none = tl::GetFileTimeFromName(a + "0000000009_20240507_120000_001.mdt");
    EXPECT_EQ(none.wYear, 0);
    EXPECT_EQ(none.wMonth, 0);

    // A result of 0.0 stands for a missing file as well as for a name without a readable number,
    // so callers can't tell the two apart.
    EXPECT_EQ(tl::GetFileSequenceNumber(a + "0000000007_20240507_120000_001.mdt"), 7.0);
    EXPECT_EQ(tl::GetFileSequenceNumber(a + "0000000009_20240507_120000_001.mdt"), 0.0);
    EXPECT_EQ(tl::GetFileSequenceKey(a + "0000000003_20240507_110000_001.mdt"), 3.0);
    EXPECT_EQ(tl::GetFileSequenceKey(a + "0000000007_20240507_120000_001.mdt"), 0.0);  // no .mdd retry

    dir.write("b/notanumber_20240507_120000_001.mdt", "x");
    dir.write("b/0000000012.mdt", "x");
    EXPECT_EQ(tl::GetFileSequenceNumber(dir.file("b/notanumber_20240507_120000_001.mdt")), 0.0);
    EXPECT_EQ(tl::GetFileSequenceNumber(dir.file("b/0000000012.mdt")), 0.0);  // no "_"
    EXPECT_EQ(tl::GetFileSequenceKey(dir.file("b/0000000012.mdt")), 0.0);     // no "_20"
}

TEST(FileNameKeys, TimeAndSequenceSortsDisagreeAsExpected)
{
    // The files must exist, because the sequence key comes from a search on disk. The earlier
    // recording has the higher number, so each sort has to reverse the list it is given.
    TempDir dir;
    const QString early = dir.write(Name(2, 2024, 5, 7, 12, 0, 0), "x");
    const QString late = dir.write(Name(1, 2024, 5, 7, 13, 0, 0), "x");
    QStringList files{late, early};
    tl::SortFilesByTime(files);
    EXPECT_EQ(files, (QStringList{early, late}));
    tl::SortFilesBySequence(files);
    EXPECT_EQ(files, (QStringList{late, early}));
}

TEST(FileNameKeys, SwapSteps)
{
    // These names are not on disk; the step by time works from the name alone.
    QStringList files{Name(1, 2024, 5, 7, 13, 0, 0), Name(2, 2024, 5, 7, 12, 0, 0)};
    EXPECT_EQ(tl::SwapIfLaterByFileTime(files, 0), 1);
    EXPECT_EQ(tl::SwapIfLaterByFileTime(files, 0), 0);
    EXPECT_EQ(tl::SwapIfLaterByFileTime(files, 1), 0);   // no entry after the last
    EXPECT_EQ(tl::SwapIfLaterByFileTime(files, -1), 0);
    EXPECT_EQ(tl::SwapIfLaterBySequence(files, 5), 0);
}

TEST(FileNameKeys, SortsMatchTheAdjacentSwapOrder)
{
    // Names with equal times, equal sequence numbers, odd names and files that
    // do not exist (sequence key 0), in a shuffled order.
    TempDir dir;
    // A fixed seed with plain remainders gives the same list in every run, so a failure can be
    // repeated.
    std::mt19937 random(20240507);
    QStringList files;
    for (int i = 0; i < 120; ++i) {
        // 120 files share 40 numbers and 12 times (2 days, 3 hours, 2 half hours), so ties are
        // certain and the order among equal keys is tested too.
        const int sequence = int(random() % 40);
        const int hour = int(random() % 3) + 10;
        const int minute = int(random() % 2) * 30;
        QString name = Name(sequence, 2024, 5, 7 + int(random() % 2), hour, minute, 0);
        if (i % 17 == 0)
            name = QStringLiteral("x%1_no_date.mdt").arg(i);
        if (i % 13 == 0)
            name.replace(QStringLiteral("_001"), QStringLiteral("_%1").arg(i, 3, 10, QLatin1Char('0')));
        const QString path = dir.file(name);
        if (i % 11 != 0)
            dir.write(name, "x");
        files.append(path);
    }

    QStringList expected = files;
    BubbleSort(expected, tl::SwapIfLaterByFileTime);
    QStringList actual = files;
    tl::SortFilesByTime(actual);
    EXPECT_EQ(actual, expected);

    // Starts again from the unsorted list: the order of ties depends on the input, so both sorts
    // need the same one.
    expected = files;
    BubbleSort(expected, tl::SwapIfLaterBySequence);
    actual = files;
    tl::SortFilesBySequence(actual);
    EXPECT_EQ(actual, expected);

    QStringList empty;
    tl::SortFilesByTime(empty);
    tl::SortFilesBySequence(empty);
    EXPECT_TRUE(empty.isEmpty());
}

}  // namespace
