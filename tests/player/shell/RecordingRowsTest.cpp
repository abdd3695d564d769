/*
 * These tests follow a card's files to what the player shows of them. Folder walks find the
 * recordings, file names or headers give each row its time and number, small text files give the
 * version and titles, and the mounted volumes are narrowed to the cards offered. Tests that need
 * files build their own temporary tree, mostly of empty files, as the walks go by name and place.
 * One test needs a readable header and takes a real recording from SharedCard.
 */
#include "player/shell/CardInfo.h"
#include "player/shell/RecordingRows.h"

#include "common/UnicodeText.h"
#include "player/core/ViewerSettings.h"
#include "tests/support/TempDir.h"
#include "tools/samplecard/SampleCard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace tl;

// Missing parent folders are made first, because opening a file for writing does not create them.
// A failed ASSERT here leaves this helper and marks the test failed, but the calling test goes on.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// Nothing is checked for range, so the tests can build impossible times such as month 13 or hour
// 99. The milliseconds keep their initial value.
SYSTEMTIME Time(int y, int mo, int d, int h, int mi, int s)
{
    SYSTEMTIME t;
    t.wYear = std::uint16_t(y);
    t.wMonth = std::uint16_t(mo);
    t.wDay = std::uint16_t(d);
    t.wHour = std::uint16_t(h);
    t.wMinute = std::uint16_t(mi);
    t.wSecond = std::uint16_t(s);
    return t;
}

// One small real card for the tests that need recordings as the recorder
// writes them.
const samplecard::SampleCardResult& SharedCard(const QString& dir)
{
    // The card is written on the first call, into that caller's folder. Later calls return the
    // same result and ignore their argument, so its paths hold only as long as the first caller's
    // folder exists. 90 seconds in recordings of 30 asks for three recordings.
    static samplecard::SampleCardResult result = [&dir] {
        samplecard::SampleCardOptions o;
        o.outDir = dir;
        o.durationSeconds = 90;
        o.recordingSeconds = 30;
        o.channels = 1;
        o.fps = 2;
        o.width = 160;
        o.height = 120;
        return samplecard::WriteSampleCard(o);
    }();
    return result;
}

TEST(RecordingWalk, TakesRecordingsExactlyTwoLevelsDownInAnyCaseAndKeepsTheirCase)
{
    test::TempDir dir;
    const QString n = dir.file(QStringLiteral("MEDIA/Normal"));
    touch(n + QStringLiteral("/0000000001_20240101_000000_001.mdt"));          // directly in the folder
    touch(n + QStringLiteral("/A/0000000002_20240101_000100_001.mdt"));        // one level down
    touch(n + QStringLiteral("/A/B/0000000003_20240101_000200_001.mdt"));      // taken
    touch(n + QStringLiteral("/A/B/C/0000000004_20240101_000300_001.mdt"));    // too deep
    touch(n + QStringLiteral("/A/B/0000000005_20240101_000400_001.MDT"));      // capitals: taken as written
    touch(n + QStringLiteral("/A/B/0000000006_20240101_000500_001.mdx"));      // not a recording
    QDir().mkpath(n + QStringLiteral("/A/B/folder.mdt"));                      // a folder, not a file
    touch(dir.file(QStringLiteral("MEDIA/event/20240101/00/0000000007_20240101_000600_001.mdt")));

    // The list is sorted before it is compared, so the test does not depend on the order in which
    // the file system returns names.
    QStringList normal = ListRecordingFiles(n);
    normal.sort();
    EXPECT_EQ(normal, (QStringList{n + QStringLiteral("/A/B/0000000003_20240101_000200_001.mdt"),
                                   n + QStringLiteral("/A/B/0000000005_20240101_000400_001.MDT")}));
    // Counting and listing must agree: the count takes the same two files and passes over the
    // folder named like a recording.
    EXPECT_EQ(CountRecordingFiles(n), 2);

    const CardRecordings lists = BuildRecordingLists(dir.path());
    EXPECT_EQ(lists.normal.size(), 2);
    ASSERT_EQ(lists.event.size(), 1);
    // The path keeps MEDIA in capitals as it is on the disk, while the other tests use media: the
    // lookup ignores case but returns the real spelling.
    EXPECT_TRUE(lists.event[0].contains(QStringLiteral("/MEDIA/event/20240101/00/")));
    // A folder that does not exist, and an empty card path on the next line, give empty lists
    // rather than an error.
    EXPECT_TRUE(ListRecordingFiles(dir.file(QStringLiteral("missing"))).isEmpty());
    EXPECT_TRUE(BuildRecordingLists(QString()).normal.isEmpty());
}

// Links are followed as the card's own file search follows them, but only
// while they lead to a place on the card: a link to "/" (or anywhere off the
// card) would list files from anywhere.
TEST(RecordingWalk, FollowsLinksOnlyWithinTheCard)
{
    test::TempDir dir;
    const QString card = dir.file(QStringLiteral("card"));
    const QString n = card + QStringLiteral("/media/normal");
    touch(n + QStringLiteral("/20240101/00/0000000001_20240101_000000_001.mdt"));
    touch(card + QStringLiteral("/media/20240102/00/0000000002_20240102_000000_001.mdt"));
    // This folder sits beside the card and is laid out to tempt the walk. Linked as normal/away,
    // its 00/0000000009 file would be exactly two levels down; linked as normal/20240101/away, its
    // 0000000008 file would be. Depth and name would both fit, so the place off the card is the
    // one reason to leave them out.
    const QString away = dir.file(QStringLiteral("elsewhere"));
    touch(away + QStringLiteral("/00/0000000009_20240109_000000_001.mdt"));
    touch(away + QStringLiteral("/0000000008_20240108_000000_001.mdt"));
    const auto link = [](const QString& target, const QString& at) {
        QDir().mkpath(QFileInfo(at).path());
        ASSERT_TRUE(QFile::link(target, at)) << at.toStdString();
    };
    link(QStringLiteral("/"), n + QStringLiteral("/root"));                        // the whole system
    link(away, n + QStringLiteral("/away"));                                      // a folder off the card
    link(away, n + QStringLiteral("/20240101/away"));                             // the same, one level down
    link(away + QStringLiteral("/0000000008_20240108_000000_001.mdt"),            // a file off the card
         n + QStringLiteral("/20240101/00/0000000008_20240108_000000_001.mdt"));
    // A relative target counts from the folder holding the link: ../20240102 seen from
    // media/normal is media/20240102, which lies on the card.
    link(QStringLiteral("../20240102"), n + QStringLiteral("/20240102"));         // on the card: followed
    link(QStringLiteral("0000000001_20240101_000000_001.mdt"),                    // a file link on the card
         n + QStringLiteral("/20240101/00/0000000003_20240103_000000_001.mdt"));
    link(QStringLiteral("/"), card + QStringLiteral("/media/event"));             // the event tree off the card

    const CardRecordings lists = BuildRecordingLists(card);
    QStringList names;
    // Cutting off the folder and its slash leaves the path as walked. Linked recordings appear
    // under the link's name, so number 2 is listed below normal/20240102 and not below
    // media/20240102.
    for (const QString& path : lists.normal)
        names << path.mid(n.size() + 1);
    names.sort();
    EXPECT_EQ(names.join(u' ').toStdString(), "20240101/00/0000000001_20240101_000000_001.mdt "
                                              "20240101/00/0000000003_20240103_000000_001.mdt "
                                              "20240102/00/0000000002_20240102_000000_001.mdt");
    EXPECT_TRUE(lists.event.isEmpty());
    // Walked alone, a folder is its own limit.
    EXPECT_EQ(ListRecordingFiles(n).size(), 2);
    // With normal itself as the limit, the link 20240102 leads outside to a sibling folder and
    // drops out. Number 1 and the file link number 3 remain, which makes two.
    EXPECT_EQ(CountRecordingFiles(n), 2);
}

// A name that is not valid UTF-8 cannot be opened through Qt (its bytes are
// lost when it becomes text): it is left out and named, so that every row
// listed opens. Valid names in any script stay.
TEST(RecordingWalk, ListsOnlyNamesThatOpen)
{
    test::TempDir dir;
    const QString folder = dir.file(QStringLiteral("card/media/normal/20240101/00"));
    QDir().mkpath(folder);
    const QByteArray native = QFile::encodeName(folder);
    // The first two names are valid UTF-8. In the third, FF and FE cannot occur in UTF-8 at all;
    // in the fourth, C3 opens a two-byte character but 28 cannot continue it.
    for (const QByteArray& name : {QByteArray("0000000001_20240101_000000_001.mdt"),
                                   QByteArray("\xEC\x9A\xB4\xED\x96\x89_20240101_000100_001.mdt"),  // Hangul
                                   QByteArray("0000000003_20240101_000200_\xFF\xFE.mdt"),
                                   QByteArray("0000000004_20240101_000300_\xC3\x28.mdt")}) {
        const QByteArray path = native + '/' + name;
        // The files are made with the system call because a QString could not carry the broken
        // bytes to the disk unchanged.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    const CardRecordings lists = BuildRecordingLists(dir.file(QStringLiteral("card")));
    ASSERT_EQ(lists.normal.size(), 2);
    for (const QString& path : lists.normal)
        EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
    ASSERT_EQ(lists.leftOut.size(), 2);
    // A left-out path is text whose bad bytes have been replaced, so it no longer matches the file
    // on the disk. It serves to name the file in a message, not to open it.
    for (const QString& path : lists.leftOut)
        EXPECT_FALSE(QFileInfo(path).exists()) << path.toStdString();
    QStringList leftOut;
    EXPECT_EQ(ListRecordingFiles(dir.file(QStringLiteral("card/media/normal")), &leftOut).size(), 2);
    // Walking the one folder must report the same left-out paths, in the same order, as building
    // the lists for the whole card.
    EXPECT_EQ(leftOut, lists.leftOut);
}

TEST(RecordingRows, RowTextFollowsTheDateFormat)
{
    // Format 0 puts the year first, 1 the month and 2 the day. An unknown value such as 7 falls
    // back to the order of 0.
    const SYSTEMTIME t = Time(2017, 9, 19, 8, 55, 6);
    const struct {
        int format;
        const char* text;
    } cases[] = {
        {0, " 12,  2017.09.19 08:55:06"},
        {1, " 12,  09.19.2017 08:55:06"},
        {2, " 12,  19.09.2017 08:55:06"},
        {7, " 12,  2017.09.19 08:55:06"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RecordingRowText(12, t, c.format), QString::fromLatin1(c.text)) << c.format;
    // A number wider than the usual padding is written in full, with no grouping and no cut.
    EXPECT_EQ(RecordingRowText(1234567890, Time(2024, 1, 2, 3, 4, 5), 0), QStringLiteral(" 1234567890,  2024.01.02 03:04:05"));
}

TEST(RecordingRows, RowTextNumbersAreTheCLibrarysWhateverTheirKind)
{
    // Whole numbers of every size, halves (rounded to even), a negative zero,
    // negatives and fields out of their ranges, against "%.0f" and "%d".
    const SYSTEMTIME t = Time(987, 0, 45, 99, 0, 7);
    // For 2.5 in format 0 the expected text is " 2,  987.00.45 99:00:07", and 3.5 gives 4, as
    // halves go to the even number. Minus zero keeps its sign and prints as -0. The year is not
    // padded, and month 0 and hour 99 are printed as they stand.
    for (const double number : {0.0, -0.0, 7.0, 2.5, 3.5, -7.0, 0.49, 999999999999999.0, 1e15, 1e16, 1e300}) {
        for (const int format : {0, 1, 2}) {
            // 1e300 prints as 301 digits, so the buffer must be far longer than an ordinary row.
            char expected[400];
            const char* pattern = format == 0 ? " %.0f,  %d.%.2d.%.2d %.2d:%.2d:%.2d" : " %.0f,  %.2d.%.2d.%d %.2d:%.2d:%.2d";
            // Formats 1 and 2 share one pattern, and swapping these two arguments gives month
            // first or day first.
            const int first = format == 2 ? t.wDay : t.wMonth;
            const int second = format == 2 ? t.wMonth : t.wDay;
            if (format == 0)
                std::snprintf(expected, sizeof expected, pattern, number, t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                              t.wSecond);
            else
                std::snprintf(expected, sizeof expected, pattern, number, first, second, t.wYear, t.wHour, t.wMinute,
                              t.wSecond);
            const QString text = RecordingRowText(number, t, format);
            // Texts of 128 characters or more are not compared. Among these numbers that leaves
            // out 1e300, for which the call is still made.
            if (std::strlen(expected) < 128) {
                EXPECT_EQ(text, QString::fromLatin1(expected)) << number << " " << format;
            }
        }
    }
}

TEST(RecordingRows, SortByNameTimeIsStableAndRowsFollowThePaths)
{
    QStringList paths{
        QStringLiteral("/c/n/a/b/0000000003_20240315_100000_001.mdt"),
        QStringLiteral("/c/n/a/b/0000000001_20240315_090000_001.mdt"),
        QStringLiteral("/c/n/x/y/0000000009_20240315_095959_001.mdt"),
        QStringLiteral("/c/n/a/b/0000000002_20240315_090000_002.mdt"),  // same time as number 1: stays after it
        QStringLiteral("/c/n/z/z/0000000004_20231231_235959_001.mdt"),
    };
    // The call sorts the caller's list in place as well as returning the rows, so row i and
    // paths[i] must still name the same recording afterwards.
    const std::vector<RecordingRow> rows = MakeRecordingRows(paths, RowOptions{});
    const QStringList expected{
        QStringLiteral("/c/n/z/z/0000000004_20231231_235959_001.mdt"),
        QStringLiteral("/c/n/a/b/0000000001_20240315_090000_001.mdt"),
        QStringLiteral("/c/n/a/b/0000000002_20240315_090000_002.mdt"),
        QStringLiteral("/c/n/x/y/0000000009_20240315_095959_001.mdt"),
        QStringLiteral("/c/n/a/b/0000000003_20240315_100000_001.mdt"),
    };
    EXPECT_EQ(paths, expected);
    ASSERT_EQ(rows.size(), 5u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].path, expected[qsizetype(i)]);
        // These files do not exist; the names hold valid times, so no header is needed.
        EXPECT_FALSE(rows[i].headerTime);
    }
    // The key is year, month, day, hour, minute and second as 14 digits without separators, so
    // comparing keys as text gives time order. The folders play no part: z/z comes first here
    // because its recording is from 2023.
    EXPECT_EQ(rows[0].sortKey, QStringLiteral("20231231235959"));
    EXPECT_EQ(rows[0].text, QStringLiteral(" 4,  2023.12.31 23:59:59"));
    // The number comes from the leading digits of the name: 0000000009 becomes 9.
    EXPECT_EQ(rows[3].number, 9.0);

    QStringList none;
    EXPECT_TRUE(MakeRecordingRows(none, RowOptions{}).empty());
}

TEST(RecordingRows, ABadNameTimeTakesTimeAndNumberFromTheFileHeader)
{
    test::TempDir dir;
    const auto& card = SharedCard(dir.file(QStringLiteral("card")));
    ASSERT_TRUE(card.ok) << card.error.toStdString();
    const samplecard::WrittenRecording& rec = card.recordings.front();
    // The same recording under a name with month 13.
    QString badName = rec.title;
    // In a name such as 0000000001_20240101_000000_001, ten digits, an underscore and a four-digit
    // year come before the month, so the month starts at position 15.
    badName.replace(15, 2, QStringLiteral("13"));
    const QString bad = dir.file(QStringLiteral("files/") + badName + QStringLiteral(".mdt"));
    QDir().mkpath(dir.file(QStringLiteral("files")));
    // Copying leaves the card's own recording under its good name.
    ASSERT_TRUE(QFile::copy(rec.mdtPath, bad));

    QStringList paths{bad};
    // The 2 is the date format, day first, as the comparison of the row text below confirms.
    const std::vector<RecordingRow> rows = MakeRecordingRows(paths, RowOptions{2, 0});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].headerTime);
    const SYSTEMTIME header = ReadIndexEndTime(bad);
    // The header's time carries the recording's number in its milliseconds field, and the row
    // takes it from there instead of from the digits in the name.
    EXPECT_EQ(rows[0].number, double(header.wMilliseconds));
    // The header holds the recorder's wall clock: the recording's start.
    const SYSTEMTIME start = MsToSystemTime(rec.startWallSeconds * 1000);
    EXPECT_EQ(header.wYear, start.wYear);
    EXPECT_EQ(header.wHour, start.wHour);
    EXPECT_EQ(header.wSecond, start.wSecond);
    EXPECT_EQ(rows[0].text, RecordingRowText(rows[0].number, header, 2));

    // A file that cannot be read gives all zeros.
    QStringList missing{dir.file(QStringLiteral("x/0000000001_20241301_000000_001.mdt"))};
    // Month 13 sends the row to the header, and there is no file to read one from. Even the 1 in
    // the name is not used: number and time both stay zero, and the unpadded year prints as a
    // single 0.
    const auto zero = MakeRecordingRows(missing, RowOptions{});
    EXPECT_EQ(zero[0].text, QStringLiteral(" 0,  0.00.00 00:00:00"));
}

TEST(RecordingRows, NameTimeValidity)
{
    EXPECT_TRUE(IsValidNameTime(Time(2017, 9, 19, 8, 55, 6)));
    SYSTEMTIME t = Time(2017, 13, 19, 8, 55, 6);
    EXPECT_FALSE(IsValidNameTime(t));
    // Each of these times has one field out of range: the year too early or too late, day 0 or 32,
    // hour 24, minute 60 or second 60. A leap second is therefore refused too.
    for (const SYSTEMTIME& bad : {Time(1500, 1, 1, 0, 0, 0), Time(2101, 1, 1, 0, 0, 0), Time(2017, 1, 0, 0, 0, 0),
                                  Time(2017, 1, 32, 0, 0, 0), Time(2017, 1, 1, 24, 0, 0), Time(2017, 1, 1, 0, 60, 0),
                                  Time(2017, 1, 1, 0, 0, 60)})
        EXPECT_FALSE(IsValidNameTime(bad));
}

TEST(CardVersion, VersionTextTable)
{
    // The version is what follows the first equals sign, or the whole text if there is none, with
    // every RB7700_ taken out wherever it stands. A=B=C gives B=C, and v RB7700_2 gives v 2. The
    // match respects case, a zero byte ends the text, and line ends are kept.
    const struct {
        QByteArray bytes;
        QString version;
    } cases[] = {
        {"[INFO]\r\nVERSION=RB7700_1.2.3\r\n", QStringLiteral("1.2.3\r\n")},
        {"RB7700_4.5", QStringLiteral("4.5")},
        {"RB7700_RB7700_9", QStringLiteral("9")},
        {"v RB7700_2", QStringLiteral("v 2")},
        {"A=B=C", QStringLiteral("B=C")},
        {QByteArray("X=1\0garbage", 11), QStringLiteral("1")},
        {"", QString()},
        {"rb7700_1", QStringLiteral("rb7700_1")},
    };
    // The long text after the table shows the order of steps: 402 bytes are cut to 255 first, then
    // the two of V= are dropped, leaving 253.
    for (const auto& c : cases)
        EXPECT_EQ(ParseRecorderVersion(c.bytes), c.version) << c.bytes.toStdString();
    // Longer files are cut to 255 bytes.
    EXPECT_EQ(ParseRecorderVersion("V=" + QByteArray(400, 'x')).size(), 253);

    test::TempDir dir;
    // Without a version file the answer is an empty text, not an error.
    EXPECT_EQ(ReadRecorderVersion(dir.path()), QString());
    dir.write(QStringLiteral("Device_Info/VERSION.INI"), "[INFO]\r\nVERSION=RB7700_2.04.11\r\n");
    EXPECT_EQ(ReadRecorderVersion(dir.path()), QStringLiteral("2.04.11\r\n"));
}

TEST(CardTitles, ReadFromSettingIni)
{
    test::TempDir dir;
    const auto write = [&dir](const QByteArray& text) { dir.write(QStringLiteral("config/setting.ini"), text); };

    // Nothing on the card: the defaults.
    CardTitles t = ReadCardTitles(dir.path());
    EXPECT_EQ(t, CardTitles{});
    EXPECT_EQ(t.preEventSeconds, 20);

    // Titles are stored in escaped form, which fits into Latin-1 even for Hangul. The reader must
    // undo the escapes, yet it also takes plain titles such as Front camera.
    const QByteArray garage = EscapeUnicodeText(QStringLiteral("Garage1")).toLatin1();
    const QByteArray cabin = EscapeUnicodeText(QString::fromUtf8("실내")).toLatin1();
    // ALARMIN10_TITLE is present here while POWERTYPE is 0, so the first alarm input must still
    // take its own title and not Other.
    write("[DEVICE]\r\nCH0_TITLE=Front camera\r\nCH2_TITLE=" + cabin + "\r\nPOWERTYPE=0\r\n"
          "[EVENT]\r\nALARMIN0_TITLE=" + garage + "\r\nALARMIN10_TITLE=Other\r\n"
          "ALARMOUT0_TITLE=A very long output title\r\n"
          "SIGNAL0_TITLE=LeftTurnXY\r\n"
          "[RECORD]\r\nEVTREC_PRE=15\r\n");
    t = ReadCardTitles(dir.path());
    // Camera titles are not shortened: all 12 characters stay, where an alarm input would keep
    // six.
    EXPECT_EQ(t.cameras[0], QStringLiteral("Front camera"));
    EXPECT_EQ(t.cameras[1], QStringLiteral("CAM2"));  // not named: its default
    EXPECT_EQ(t.cameras[2], QString::fromUtf8("실내"));
    EXPECT_EQ(t.alarmIn[0], QStringLiteral("Garage"));   // cut to six
    // Keys count from 0 and default names from 1, so the missing ALARMIN1_TITLE becomes Alarm2.
    EXPECT_EQ(t.alarmIn[1], QStringLiteral("Alarm2"));
    EXPECT_EQ(t.alarmOut[0], QStringLiteral("A very long output title"));  // never cut
    EXPECT_EQ(t.alarmOut[1], QStringLiteral("AlarmOut2"));
    EXPECT_EQ(t.signal[0], QStringLiteral("LeftTur"));  // cut to seven
    EXPECT_EQ(t.signal[3], QStringLiteral("Reverse"));
    EXPECT_EQ(t.preEventSeconds, 15);

    // POWERTYPE 1 takes ALARMIN10_TITLE, and its default when it is missing.
    write("[DEVICE]\r\nPOWERTYPE=1\r\n[EVENT]\r\nALARMIN0_TITLE=Door\r\n");
    EXPECT_EQ(ReadCardTitles(dir.path()).alarmIn[0], QStringLiteral("Alarm1"));
    write("[DEVICE]\r\nPOWERTYPE=1\r\n[EVENT]\r\nALARMIN0_TITLE=Door\r\nALARMIN10_TITLE=Ignition\r\n");
    // The replacement title is cut to six characters like any other alarm input, so Ignition
    // becomes Igniti.
    EXPECT_EQ(ReadCardTitles(dir.path()).alarmIn[0], QStringLiteral("Igniti"));

    // The folder reading cuts nothing and leaves the pre-event time.
    write("[EVENT]\r\nALARMIN0_TITLE=Garage1\r\nSIGNAL1_TITLE=RightTurnXY\r\n[RECORD]\r\nEVTREC_PRE=5\r\n");
    const CardTitles f = ReadFolderTitles(dir.path());
    EXPECT_EQ(f.alarmIn[0], QStringLiteral("Garage1"));
    EXPECT_EQ(f.signal[1], QStringLiteral("RightTurnXY"));
    // The file does hold EVTREC_PRE=5. The flag stays false to show that this reading took no
    // pre-event time from it.
    EXPECT_FALSE(f.preEventRead);

    // No card: defaults, the alarm outputs left alone.
    ViewerSettingsValues settings;
    settings.alarmOutputNames = {QStringLiteral("Keep1"), QStringLiteral("Keep2")};
    // An empty card path gives the default titles. Applying them still overwrites the camera and
    // signal names, while Keep1, which differs from the defaults, shows that the output names were
    // left as they were.
    ApplyCardTitles(settings, ReadCardTitles(QString()));
    EXPECT_EQ(settings.alarmOutputNames[0], QStringLiteral("Keep1"));
    EXPECT_EQ(settings.cameraNames[0], QStringLiteral("CAM1"));
    EXPECT_EQ(settings.cameraNames[7], QStringLiteral("CAM8"));
    EXPECT_EQ(settings.signalNames[2], QStringLiteral("Brake"));
}

// The defaults describe a card that passes the listing when its label is TRKVL: removable and
// ready. The sizes are widened to 64 bits before the shift, because 8 << 30 does not fit into 32.
VolumeInfo Card(const QString& mount, const QString& label, VolumeKind kind = VolumeKind::Removable)
{
    VolumeInfo v;
    v.mountPoint = mount;
    v.device = QStringLiteral("/dev/sdx1");
    v.label = label;
    v.fileSystem = QStringLiteral("vfat");
    v.kind = kind;
    v.ready = true;
    v.bytesTotal = qint64(8) << 30;
    v.bytesFree = qint64(1) << 30;
    return v;
}

TEST(RecorderCards, ChooserListing)
{
    test::TempDir dir;
    const auto mount = [&dir](const char* name) {
        const QString m = dir.file(QString::fromLatin1(name));
        QDir().mkpath(m);
        return m;
    };
    FakeVolumeProvider volumes;
    volumes.volumes = {
        Card(mount("a"), QStringLiteral("trkvl")),                       // label case differs
        Card(mount("b"), QStringLiteral("TRKVL"), VolumeKind::Fixed),    // a fixed disk
        Card(mount("c"), QStringLiteral("TRKVL")),
        Card(mount("d"), QStringLiteral("OTHER")),
        Card(mount("e"), QStringLiteral("TRKVL")),
        Card(mount("f"), QStringLiteral("TRKVL")),
        Card(mount("g"), QStringLiteral("TRKVL")),
        Card(mount("h"), QStringLiteral("TRKVL")),  // the fifth card: not offered
    };
    // Just under 8 GB tells cutting from rounding: the text must show 7.99, where rounding would
    // give 8.00.
    volumes.volumes[2].bytesTotal = qint64(7.999 * double(qint64(1) << 30));
    volumes.volumes[4].ready = false;  // no medium: no label to read
    // An empty file is enough, since its presence under Config marks the master card and not what
    // it holds.
    dir.write(QStringLiteral("f/Config/Master.ini"), "");

    const std::vector<RecorderCard> cards = ListRecorderCards(volumes);
    // a fails on the case of its label, b is a fixed disk, d has another label and e is not ready.
    // That leaves c, f, g and h, in the order of the volumes.
    ASSERT_EQ(cards.size(), 4u);
    EXPECT_EQ(cards[0].root, dir.file(QStringLiteral("c")));
    EXPECT_EQ(cards[1].root, dir.file(QStringLiteral("f")));
    EXPECT_EQ(cards[2].root, dir.file(QStringLiteral("g")));
    EXPECT_EQ(cards[3].root, dir.file(QStringLiteral("h")));
    EXPECT_FALSE(cards[0].master);
    EXPECT_TRUE(cards[1].master);

    EXPECT_EQ(CardBoxText(cards[0]), cards[0].root + QStringLiteral(" - TRKVL (1.00GB/7.99GB) "));
    // The master card's star follows the closing space that other cards have as well.
    // DriveButtonText leaves that space out.
    EXPECT_EQ(CardBoxText(cards[1]), cards[1].root + QStringLiteral(" - TRKVL (1.00GB/8.00GB) ") + QChar(0x2605));
    // A card that is no master must get nothing in the star's place, not even a zero character.
    EXPECT_FALSE(CardBoxText(cards[0]).contains(QChar(0)));
    EXPECT_EQ(DriveButtonText(cards[0]), cards[0].root + QStringLiteral(" - TRKVL (1.00GB/7.99GB)"));
}

TEST(RecorderCards, SizesAreCutToTwoDecimals)
{
    const struct {
        double gib;
        const char* text;
    } cases[] = {{7.999, "7.99"}, {3.25, "3.25"}, {0.0, "0.00"}, {0.009, "0.00"}, {123.456, "123.45"}};
    for (const auto& c : cases) {
        // The value has to be cut before it is printed, because %2.2f rounds by itself: 7.999
        // printed directly would read 8.00, but cut to 7.99 first it stays 7.99.
        const float v = BytesToCutGB(qint64(c.gib * double(qint64(1) << 30)));
        EXPECT_EQ(QString::asprintf("%2.2f", double(v)), QString::fromLatin1(c.text)) << c.gib;
    }
    VolumeInfo notReady;
    // A volume with nothing filled in gives a size of zero, and an empty root is not taken for a
    // master card.
    EXPECT_EQ(GetDiskSizeGB(notReady).total, 0.0f);
    EXPECT_FALSE(IsMasterCard(QString()));
}

}  // namespace
