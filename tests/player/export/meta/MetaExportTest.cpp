// The track export on generated recordings: what the files hold against what
// the generator wrote, the span and interval rules, the walk through the
// following recordings, and what is left behind when an export is cancelled
// or fails.
#include "tests/player/export/meta/MetaCardSupport.h"

#include "common/LangText.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScopedTimeZone.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace {

using namespace tl;
using test::CardJob;
using test::CardSecond;
using test::FilesIn;
using test::ReadAll;
using test::SharedMetaCard;

// Runs the export on the calling thread with a cancel flag that stays false and without a progress
// callback, for tests that look at the finished outcome.
MetaExportOutcome Export(const MetaExportJob& job)
{
    const std::atomic<bool> cancel{false};
    return RunMetaExport(job, cancel);
}

struct Placemark {
    // It is -1 when the description has no line of the expected form, so such a placemark turns up
    // as a wrong second in the comparisons.
    std::int64_t second = 0;  // from the description's time line (wall clock)
    double latitude = 0, longitude = 0;
};

struct KmlContent {
    // Empty when the parser reached the end without an error.
    QString error;
    std::vector<Placemark> placemarks;
    std::map<QString, QStringList> routes;  // LineString id -> its points
};

// Walks the file once and relies on its order: a placemark's description comes before its
// coordinates, so the time is kept in current until the position completes it. Coordinates inside
// a LineString are told apart by the id remembered in line.
KmlContent ReadKml(const QByteArray& bytes)
{
    KmlContent k;
    // The description's text is HTML that the XML parser hands over as plain characters, so the
    // entity and the break tag are matched literally. The part in brackets, the weekday, is
    // skipped because it depends on the language.
    static const QRegularExpression timeLine(
        QStringLiteral("(\\d{4})\\.(\\d{2})\\.(\\d{2})&nbsp;\\([^)]*\\)&nbsp;(\\d{2}):(\\d{2}):(\\d{2})<BR>"));
    QXmlStreamReader xml(bytes);
    Placemark current;
    QString line;
    // atEnd() is also true after a parse error, so a malformed file ends the loop and is reported
    // below.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("LineString")) {
            line = xml.attributes().value(QLatin1String("id")).toString();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("description")) {
            // readElementText() raises an error if it meets a child element, so markup that leaks
            // out of a text shows up in error too.
            const auto m = timeLine.match(xml.readElementText());
            current.second = m.hasMatch()
                                 ? SystemTimeToTime(MakeSystemTime(m.captured(1).toInt(), m.captured(2).toInt(),
                                                                   m.captured(3).toInt(), m.captured(4).toInt(),
                                                                   m.captured(5).toInt(), m.captured(6).toInt()))
                                 : -1;
        } else if (xml.isStartElement() && xml.name() == QLatin1String("coordinates")) {
            const QString text = xml.readElementText();
            if (!line.isEmpty()) {
                k.routes[line] = text.split(u' ', Qt::SkipEmptyParts);
                // Cleared so that the next coordinates count as a placemark's again.
                line.clear();
            } else {
                // KML writes longitude before latitude. value() gives an empty string for a
                // missing part, which reads as 0 instead of going out of range.
                const QStringList parts = text.split(u',');
                current.longitude = parts.value(0).toDouble();
                current.latitude = parts.value(1).toDouble();
                k.placemarks.push_back(current);
            }
        }
    }
    if (xml.hasError())
        k.error = xml.errorString();
    return k;
}

// A set drops repeated seconds, so a test that must notice doubled placemarks compares their
// number as well.
std::set<std::int64_t> Seconds(const KmlContent& k)
{
    std::set<std::int64_t> s;
    for (const Placemark& p : k.placemarks)
        s.insert(p.second);
    return s;
}

QList<QByteArray> CsvLines(const QByteArray& bytes)
{
    // A file that ends in a line feed splits into one empty piece too many, which is removed. The
    // carriage returns stay on the lines.
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.pop_back();
    return lines;
}

// The golden files were written by this export and checked by hand against
// the file layout; the texts are the language keys (no language file).
TEST(MetaExport, GoldenFilesOfASpanAcrossARecordingBoundary)
{
    LoadLanguageFile(0, LangProgram::Player, QStringLiteral("/nonexistent"));
    test::TempDir out;
    for (const auto& [format, name] : {std::pair{MetaFormatKind::Csv, "golden_span.csv"},
                                       std::pair{MetaFormatKind::Kml, "golden_span.kml"}}) {
        // Four seconds from 09:59:58 end at 10:00:01.999. The card changes from its first to its
        // second recording at 10:00:00, so the span needs both.
        MetaExportJob job = CardJob(format, CardSecond(9, 59, 58), 4, out.file(QString::fromLatin1(name)), 1);
        // Taken after the language was loaded without a file, so the golden files hold keys and do
        // not change with a translation.
        job.texts = MetaTexts::FromLanguage();
        const MetaExportOutcome o = Export(job);
        ASSERT_TRUE(o.Done()) << o.error.toStdString();
        EXPECT_EQ(o.recordings, 2);
        const QByteArray golden = ReadAll(QStringLiteral(TL_META_DATA "/") + QString::fromLatin1(name));
        // ReadAll gives an empty array for a file it cannot open; without this check an empty
        // export would match a missing golden file.
        ASSERT_FALSE(golden.isEmpty()) << name;
        EXPECT_EQ(ReadAll(o.path).toStdString(), golden.toStdString()) << name;
    }
}

TEST(MetaExport, PlacemarksAreTheGeneratorsPositionsEverySecondWithAFix)
{
    const test::MetaCard& card = SharedMetaCard();
    test::TempDir out;
    const std::int64_t from = card.startWall;
    const MetaExportOutcome o =
        Export(CardJob(MetaFormatKind::Kml, from, 120, out.file(QStringLiteral("drive.kml")), 1));
    ASSERT_TRUE(o.Done()) << o.error.toStdString();
    EXPECT_EQ(o.recordings, 4);
    const KmlContent k = ReadKml(ReadAll(o.path));
    ASSERT_TRUE(k.error.isEmpty()) << k.error.toStdString();

    // Every second after the start second, but those without a fix.
    std::set<std::int64_t> expected;
    // The start second itself is left out, so 120 seconds give 119 candidates. The outages at
    // seconds 44 to 47 and 104 to 107 take away 8, which leaves 111. GpsOutageStatus counts
    // milliseconds from the card's start, and 1 stands for a fix.
    for (std::int64_t t = from + 1; t < from + 120; ++t)
        if (samplecard::GpsOutageStatus((t - from) * 1000) == 1)
            expected.insert(t);
    EXPECT_EQ(expected.size(), 111u);
    EXPECT_EQ(Seconds(k), expected);
    // Seconds() hides doubles, so the count is compared too.
    EXPECT_EQ(int(k.placemarks.size()), o.written);
    for (const Placemark& p : k.placemarks) {
        // Asks for the sample at 0 ms, the first of the ten in that second. The tolerance of
        // 0.00001 degrees is about a metre, so a record from another second of a moving car would
        // not pass.
        const samplecard::DriveSample& s = card.Sample(p.second);
        EXPECT_NEAR(p.latitude, s.latitude, 1e-5) << p.second;
        EXPECT_NEAR(p.longitude, s.longitude, 1e-5) << p.second;
    }
    // Both routes go through the placemarks, in order.
    for (const char* id : {"CarRoute", "SpeedRoute"}) {
        // at() throws if the route is missing, which fails the test instead of comparing an empty
        // list.
        const QStringList points = k.routes.at(QString::fromLatin1(id));
        ASSERT_EQ(points.size(), qsizetype(k.placemarks.size())) << id;
        for (qsizetype i = 0; i < points.size(); ++i) {
            const QStringList parts = points[i].split(u',');
            // Compared with the file's own placemarks, so equality is exact: both places must
            // write the same digits.
            EXPECT_DOUBLE_EQ(parts[0].toDouble(), k.placemarks[std::size_t(i)].longitude);
            EXPECT_DOUBLE_EQ(parts[1].toDouble(), k.placemarks[std::size_t(i)].latitude);
        }
    }
}

// The invalid fixes (0, -1, -2, -3) are not placemarks nor route points, but
// their records are CSV lines like any other.
TEST(MetaExport, RecordsWithoutAFixGiveNoPlacemarkButACsvLine)
{
    test::TempDir out;
    // The span is 10:00:10 to 10:00:19, around the outage from 10:00:14 to 10:00:17.
    const std::int64_t from = CardSecond(10, 0, 10);
    const MetaExportOutcome kml = Export(CardJob(MetaFormatKind::Kml, from, 10, out.file(QStringLiteral("a.kml")), 1));
    ASSERT_TRUE(kml.Done()) << kml.error.toStdString();
    const KmlContent k = ReadKml(ReadAll(kml.path));
    // Second 10 is the start second and 14 to 17 have no fix, which leaves 11 to 13, 18 and 19.
    EXPECT_EQ(Seconds(k), (std::set<std::int64_t>{from + 1, from + 2, from + 3, from + 8, from + 9}));
    EXPECT_FALSE(ReadAll(kml.path).contains("0.000000,0.000000"));

    const MetaExportOutcome csv = Export(CardJob(MetaFormatKind::Csv, from, 10, out.file(QStringLiteral("a.csv"))));
    ASSERT_TRUE(csv.Done());
    const QList<QByteArray> lines = CsvLines(ReadAll(csv.path));
    // Nine seconds after the start second with 10 records each, outage included.
    EXPECT_EQ(lines.size(), 90);
    int withoutPosition = 0;
    // The commas on both sides tie the match to two whole fields; each matching line adds 1.
    for (const QByteArray& line : lines)
        withoutPosition += line.contains(",0.000000,0.000000,");
    // Four seconds without a fix, 10 records each.
    EXPECT_EQ(withoutPosition, 40);
}

// Every record of the span, from every recording, on one time line: the
// recorder's zone (or the PC's with DISPLAYTIME 1) moves all of them alike.
TEST(MetaExport, CsvHasEveryRecordOfTheSpanOnOneTimeLine)
{
    const test::MetaCard& card = SharedMetaCard();
    // On this day Berlin is at UTC+1 and New York, already on summer time, at UTC-4, against the
    // recorder's +9 h. The card's start at 09:59:30 is therefore shown as 01:59:30 in Berlin and
    // as 20:59:30 of the day before in New York. The first case has another PC zone too, but must
    // ignore it.
    const struct {
        bool pcZone;
        const char* tz;
        int shiftMinutes;  // from the recorder's wall clock to the times shown
    } cases[] = {{false, "UTC", 0}, {true, "Europe/Berlin", 60 - 540}, {true, "America/New_York", -240 - 540}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tz);
        const test::ScopedTimeZone zone(c.tz);
        test::TempDir out;
        const std::int64_t shift = std::int64_t(c.shiftMinutes) * 60;
        // The span is given in the times shown, so it moves with them. A shifted start lies before
        // every recording's wall clock, and CardJob then keeps the first recording, which is the
        // right one here.
        MetaExportJob job = CardJob(MetaFormatKind::Csv, card.startWall + shift, 120, out.file(QStringLiteral("x.csv")));
        job.indexSettings.displayTimeInPcZone = c.pcZone;
        const MetaExportOutcome o = Export(job);
        ASSERT_TRUE(o.Done()) << o.error.toStdString();
        EXPECT_EQ(o.recordings, 4);
        const QList<QByteArray> lines = CsvLines(ReadAll(o.path));
        ASSERT_EQ(lines.size(), 1190);  // 119 seconds after the start second, 10 records each
        // Kept on the recorder's wall clock: the shift is added for the time field alone, while
        // the generator's samples are looked up without it. It begins one second in, as the start
        // second is not written.
        std::int64_t expectMs = (card.startWall + 1) * 1000;
        for (const QByteArray& raw : lines) {
            // Lines end in CR LF. The CR is checked and cut off here, or it would stick to the
            // last field.
            ASSERT_TRUE(raw.endsWith('\r'));
            const QList<QByteArray> f = raw.chopped(1).split(',');
            ASSERT_EQ(f.size(), 26) << raw.toStdString();
            const SYSTEMTIME shown = MsToSystemTime(expectMs + shift * 1000);
            // The milliseconds have four digits, so the second record of the file in the
            // recorder's zone reads 2024.03.17 09:59:31 0100.
            EXPECT_EQ(f[0], QString::asprintf("%.4d.%.2d.%.2d %.2d:%.2d:%.2d %.4d", shown.wYear, shown.wMonth,
                                              shown.wDay, shown.wHour, shown.wMinute, shown.wSecond,
                                              shown.wMilliseconds)
                                .toLatin1());
            const samplecard::DriveSample& s = card.Sample(expectMs / 1000, int(expectMs % 1000));
            EXPECT_EQ(f[1].toInt(), s.pulseSpeed);
            EXPECT_EQ(f[2].toInt(), s.rpm);
            // Positions are compared where there is a fix; speed, engine speed and the rounded
            // speed in field 11 must agree during an outage as well.
            if (samplecard::GpsOutageStatus(expectMs - card.startWall * 1000) == 1) {
                EXPECT_NEAR(f[8].toDouble(), s.latitude, 1e-5);
                EXPECT_NEAR(f[9].toDouble(), s.longitude, 1e-5);
            }
            EXPECT_EQ(f[11].toInt(), std::lround(s.speedKmh));
            // Records are 100 ms apart. One that is missing or doubled, also at a recording
            // boundary, puts this and all later lines out of step.
            expectMs += 100;
        }
    }
}

// The playing recording may be loaded with smart calibration; the export
// reads every recording as recorded.
TEST(MetaExport, SmartCalibrationLeavesTheRecordedValues)
{
    test::TempDir out;
    // 09:59:50 to 10:00:19 crosses into the second recording, so both the recording the job starts
    // in and a following one are compared.
    MetaExportJob job = CardJob(MetaFormatKind::Csv, CardSecond(9, 59, 50), 30, out.file(QStringLiteral("a.csv")));
    const MetaExportOutcome plain = Export(job);
    job.indexSettings.smartCalibration = true;
    // A path of its own, or the second export would get a numbered name beside the first.
    job.outputPath = out.file(QStringLiteral("b.csv"));
    const MetaExportOutcome calibrated = Export(job);
    ASSERT_TRUE(plain.Done() && calibrated.Done());
    EXPECT_EQ(ReadAll(calibrated.path), ReadAll(plain.path));
}

TEST(MetaExport, IntervalAndSpanBoundaries)
{
    // Placemarks fall on multiples of the interval on the clock, not counted from the span's
    // start: from 09:59:30 with 60 seconds they are at 10:00:00 and 10:01:00. A mark without a fix
    // is dropped and not made up for later. In the last case 10:01:20 is the start second and the
    // card ends before 10:01:30, which leaves 10:01:25, written as 85.
    const struct {
        int hour, minute, second;  // span start (wall clock)
        std::int64_t seconds;
        int interval;
        std::set<std::int64_t> placemarks;  // seconds after 10:00:00
        int recordings;
    } cases[] = {
        // 10:00:00 is the start second; 10:00:15 has no fix.
        {10, 0, 0, 60, 15, {30, 45}, 2},
        // The end second is taken.
        {10, 0, 30, 31, 15, {45, 60}, 2},
        {9, 59, 30, 120, 60, {0, 60}, 4},
        {9, 59, 30, 120, 300, {0}, 4},
        // A span beyond the last recording ends with it.
        {10, 1, 20, 3600, 5, {85}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hour << ":" << c.minute << ":" << c.second << " +" << c.seconds
                                        << " every " << c.interval);
        test::TempDir out;
        const MetaExportOutcome o = Export(CardJob(MetaFormatKind::Kml, CardSecond(c.hour, c.minute, c.second),
                                                c.seconds, out.file(QStringLiteral("x.kml")), c.interval));
        ASSERT_TRUE(o.Done()) << o.error.toStdString();
        std::set<std::int64_t> seconds;
        // Seconds() returns its set by value, so the loop keeps it alive although the KmlContent
        // it was made from is already gone.
        for (std::int64_t t : Seconds(ReadKml(ReadAll(o.path))))
            seconds.insert(t - CardSecond(10, 0, 0));
        EXPECT_EQ(seconds, c.placemarks);
        EXPECT_EQ(o.recordings, c.recordings);
    }
}

// Nothing to write is a failure that leaves no file: a one-second span (its
// only second is the start second), a span after the card, a KML span whose
// placemark times all lack a fix.
TEST(MetaExport, AnEmptyExportFailsAndLeavesNoFile)
{
    // In the second case CardJob picks the last recording, which ends long before 11:00:00. In the
    // third, 10:00:13 is the start second and 14 to 17 have no fix; as CSV the same span would
    // have lines.
    const struct {
        MetaFormatKind format;
        std::int64_t from, seconds;
        int interval;
    } cases[] = {
        {MetaFormatKind::Csv, CardSecond(10, 0, 0), 1, 15},
        {MetaFormatKind::Csv, CardSecond(11, 0, 0), 60, 15},
        {MetaFormatKind::Kml, CardSecond(10, 0, 13), 5, 1},
    };
    for (const auto& c : cases) {
        test::TempDir out;
        const MetaExportOutcome o = Export(CardJob(c.format, c.from, c.seconds, out.file(QStringLiteral("x")), c.interval));
        EXPECT_EQ(o.code, c.format == MetaFormatKind::Kml ? kMetaKmlFailed : kMetaCsvFailed);
        // noData tells an export that found nothing from one that could not read or write.
        EXPECT_TRUE(o.noData);
        EXPECT_EQ(FilesIn(out.path()), QStringList());
    }
}

TEST(MetaExport, FailuresSayWhyAndLeaveNoFile)
{
    test::TempDir out;
    // The recording is gone.
    MetaExportJob job = CardJob(MetaFormatKind::Csv, CardSecond(10, 0, 0), 30, out.file(QStringLiteral("x.csv")));
    // The list still names the card's recordings, but the one to start with does not exist. The
    // export must fail on it and not go on with a neighbour.
    job.recording = out.file(QStringLiteral("0000000009_20240317_100000_001.mdt"));
    MetaExportOutcome o = Export(job);
    EXPECT_EQ(o.code, kMetaCsvFailed);
    EXPECT_FALSE(o.noData);
    EXPECT_TRUE(o.error.contains(job.recording)) << o.error.toStdString();
    // The folder cannot take the file.
    job = CardJob(MetaFormatKind::Kml, CardSecond(10, 0, 0), 30, out.file(QStringLiteral("missing/x.kml")));
    o = Export(job);
    EXPECT_EQ(o.code, kMetaKmlFailed);
    EXPECT_FALSE(o.error.isEmpty());
    EXPECT_EQ(FilesIn(out.path()), QStringList());
}

TEST(MetaExport, AFileOfTheSameNameIsKept)
{
    test::TempDir out;
    // Both the plain name and the first numbered one are taken, so the search for a free name has
    // to go on to 2.
    const QString taken = out.write(QStringLiteral("trip.csv"), "keep me");
    out.write(QStringLiteral("trip-1.csv"), "and me");
    const MetaExportOutcome o = Export(CardJob(MetaFormatKind::Csv, CardSecond(10, 0, 0), 5, taken));
    ASSERT_TRUE(o.Done());
    EXPECT_EQ(o.path, out.file(QStringLiteral("trip-2.csv")));
    EXPECT_EQ(ReadAll(taken), "keep me");
    EXPECT_EQ(ReadAll(out.file(QStringLiteral("trip-1.csv"))), "and me");
    // Five seconds less the start second, 10 records each.
    EXPECT_EQ(CsvLines(ReadAll(o.path)).size(), 40);
}

// A recording whose index was rebuilt has none beside it: the export reads
// it all the same, and writes what it writes with the index.
TEST(MetaExport, RecordingsWithoutTheirIndexFileAreExportedAlike)
{
    test::TempDir dir;
    // A card of its own, because the index files are deleted below and the shared card must keep
    // its own. Twenty seconds in recordings of ten give two recordings, and there are no outages.
    samplecard::SampleCardOptions o = test::MetaCardOptions(dir.file(QStringLiteral("card")));
    o.durationSeconds = 20;
    o.recordingSeconds = 10;
    o.gpsOutages = false;
    const auto card = samplecard::WriteSampleCard(o);
    ASSERT_TRUE(card.ok) << card.error.toStdString();
    MetaExportJob job;
    job.format = MetaFormatKind::Csv;
    job.recording = card.recordings[0].mdtPath;
    job.indexSettings.recordingList = {card.recordings[0].mdtPath, card.recordings[1].mdtPath};
    job.spanStart = MakeSystemTime(2024, 3, 17, 9, 59, 30);
    job.spanEnd = MakeSystemTime(2024, 3, 17, 9, 59, 49, 999);
    job.outputPath = dir.file(QStringLiteral("with.csv"));
    // Exported while the index files are still there, as the reference for the second run.
    const MetaExportOutcome with = Export(job);
    ASSERT_TRUE(with.Done());
    // The removal is asserted: with an index left in place both exports would take the same way
    // and the comparison would prove nothing.
    for (const auto& r : card.recordings)
        ASSERT_TRUE(QFile::remove(r.mdxPath));
    job.outputPath = dir.file(QStringLiteral("without.csv"));
    const MetaExportOutcome without = Export(job);
    ASSERT_TRUE(without.Done()) << without.error.toStdString();
    EXPECT_EQ(without.recordings, 2);
    // 19 seconds after the start second, 10 records each, over both recordings.
    EXPECT_EQ(CsvLines(ReadAll(without.path)).size(), 190);
    EXPECT_EQ(ReadAll(without.path), ReadAll(with.path));
}

// Titles with markup characters in every language text still give a file
// that an XML parser (and xmllint, where it is installed) accepts.
TEST(MetaExport, KmlWithMarkupInItsTextsIsWellFormed)
{
    test::TempDir out;
    MetaExportJob job = CardJob(MetaFormatKind::Kml, CardSecond(10, 0, 0), 60, out.file(QStringLiteral("t.kml")));
    // The texts are chosen to break out of where they are put: one has the characters that end a
    // CDATA section and open a comment, another a closing tag. The weekday and course lists are
    // filled completely, so it does not matter which entry a placemark uses.
    job.texts.carTrack = "<Track & \"Co\">";
    job.texts.speedTitle = "]]><!--";
    job.texts.time = "<&\">";
    job.texts.weekdays.fill("<Sun&day>");
    job.texts.courses.fill("</description>");
    const MetaExportOutcome o = Export(job);
    ASSERT_TRUE(o.Done());
    EXPECT_TRUE(ReadKml(ReadAll(o.path)).error.isEmpty());
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    // The check with Qt's parser has already run, so a skip loses only the second opinion.
    if (xmllint.isEmpty())
        GTEST_SKIP() << "xmllint is not installed (Debian libxml2-utils)";
    const auto r = test::RunProgram({xmllint, QStringLiteral("--noout"), o.path});
    EXPECT_TRUE(r.ok()) << r.describe();
}

TEST(MetaExport, ACancelledExportLeavesNoFile)
{
    for (const MetaFormatKind format : {MetaFormatKind::Kml, MetaFormatKind::Csv}) {
        test::TempDir out;
        const MetaExportJob job = CardJob(format, CardSecond(9, 59, 30), 120, out.file(QStringLiteral("c")), 1);
        // Cancelled while the first recording is walked.
        std::atomic<bool> cancel{false};
        // The callback runs on this thread, inside RunMetaExport, so a plain counter will do.
        // Cancelling at the second report stops the walk early in the first of four recordings.
        int reports = 0;
        MetaExportOutcome o = RunMetaExport(job, cancel, [&](int) {
            if (++reports == 2)
                cancel.store(true);
        });
        EXPECT_EQ(o.code, format == MetaFormatKind::Kml ? kMetaKmlCancelled : kMetaCsvCancelled);
        // One recording shows that the cancel took effect within it and not at the next boundary.
        EXPECT_EQ(o.recordings, 1);
        EXPECT_EQ(FilesIn(out.path()), QStringList());
        // Cancelled before it began.
        o = RunMetaExport(job, cancel);
        // The flag is still set from the first run, so this export finds it at its very start.
        EXPECT_EQ(o.code, format == MetaFormatKind::Kml ? kMetaKmlCancelled : kMetaCsvCancelled);
        EXPECT_EQ(FilesIn(out.path()), QStringList());
    }
}

// The dialog's way: the export on a worker, the cancel from the caller's
// thread while the worker is inside the walk.
TEST(MetaExport, CancelFromAnotherThreadThreaded)
{
    test::TempDir out;
    const MetaExportJob job =
        CardJob(MetaFormatKind::Kml, CardSecond(9, 59, 30), 120, out.file(QStringLiteral("w.kml")), 1);
    std::atomic<bool> cancel{false};
    std::mutex lock;
    std::condition_variable changed;
    // Guarded by lock; it tells the test that the worker is inside the walk.
    bool walking = false;
    MetaExportOutcome outcome;
    std::thread worker([&] {
        // The first report stops the worker here until the cancel is set, so the export cannot
        // finish before it. Later reports would find the flag set and pass without waiting.
        outcome = RunMetaExport(job, cancel, [&](int) {
            std::unique_lock l(lock);
            walking = true;
            changed.notify_all();
            changed.wait(l, [&] { return cancel.load(); });
        });
    });
    {
        // The wait gives the lock up while it sleeps, which lets the worker enter its callback.
        // The flag is then set under the same lock, so the worker cannot miss it between its test
        // and its sleep.
        std::unique_lock l(lock);
        changed.wait(l, [&] { return walking; });
        cancel.store(true);
        changed.notify_all();
    }
    // The outcome is written by the worker without a lock, so it may be read only after the join.
    worker.join();
    EXPECT_EQ(outcome.code, kMetaKmlCancelled);
    EXPECT_EQ(FilesIn(out.path()), QStringList());
}

}  // namespace
