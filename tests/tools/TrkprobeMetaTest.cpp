// trkprobe meta as a user runs it on a generated card: a KML file that
// xmllint accepts and GPSBabel reads back with the generator's positions,
// and a CSV file of 26 fields a line, through the recordings that follow.
#include "tools/trkprobe/Probe.h"

#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"
#include "tools/samplecard/DriveModel.h"
#include "tools/samplecard/SampleCard.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

using namespace tl;
using test::RunProgram;

// A small card made anew for each test: 40 seconds cut into recordings of 20 give two files, the
// first from 09:59:50 and the second from 10:00:10. One channel at 5 pictures a second and 64 by
// 48 keeps the writing short. The folder belongs to this object, so the paths in card hold only
// while it lives.
struct MetaCard {
    MetaCard()
    {
        samplecard::SampleCardOptions o;
        o.outDir = dir.file(QStringLiteral("card"));
        o.start = QStringLiteral("2024-03-15 09:59:50");
        o.durationSeconds = 40;
        o.recordingSeconds = 20;
        o.channels = 1;
        o.fps = 5;
        o.width = 64;
        o.height = 48;
        card = samplecard::WriteSampleCard(o);
        // The drive has ten samples a second, so 40 seconds take 400 and the extra one is the
        // closing end: index 0 is the start and index 400 is 40 seconds later.
        drive = samplecard::BuildDrive(o.durationSeconds * 10 + 1);
    }
    test::TempDir dir;
    samplecard::SampleCardResult card;
    std::vector<samplecard::DriveSample> drive;
};

// A file that cannot be opened reads as empty, which then fails the line count in the caller.
QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(TrkprobeMeta, WritesAKmlThatXmllintAndGpsbabelReadAndACsv)
{
    MetaCard m;
    ASSERT_TRUE(m.card.ok) << m.card.error.toStdString();
    const QString kml = m.dir.file(QStringLiteral("track.kml"));
    const QString csv = m.dir.file(QStringLiteral("track.csv"));
    const auto r = RunProgram({QCoreApplication::applicationDirPath() + QStringLiteral("/trkprobe"),
                               QStringLiteral("meta"), m.card.recordings[0].mdtPath, QStringLiteral("--from"),
                               QStringLiteral("2024-03-15 09:59:50"), QStringLiteral("--seconds"),
                               QStringLiteral("40"), QStringLiteral("--interval"), QStringLiteral("1"),
                               QStringLiteral("--kml"), kml, QStringLiteral("--csv"), csv});
    ASSERT_TRUE(r.ok()) << r.describe();
    const QJsonObject report = QJsonDocument::fromJson(r.out).object();
    // The 40 seconds count both the first and the last second: 09:59:50 to 09:59:59 is 10 and
    // 10:00:00 to 10:00:29 is 30.
    EXPECT_EQ(report[QStringLiteral("to")].toString(), QStringLiteral("2024-03-15 10:00:29"));
    for (const char* key : {"kml", "csv"}) {
        const QJsonObject o = report[QLatin1String(key)].toObject();
        EXPECT_TRUE(o[QStringLiteral("done")].toBool()) << key;
        EXPECT_EQ(o[QStringLiteral("recordings")].toInt(), 2) << key;
    }

    // 26 fields a line, one line per record after the start second.
    const QList<QByteArray> lines = Read(csv).split('\n');
    // The start second is left out, so 39 seconds of ten records give 390 lines, and the newline
    // after the last one adds an empty piece.
    ASSERT_EQ(lines.size(), 391);  // the last is empty
    for (qsizetype i = 0; i < 390; ++i)
        ASSERT_EQ(lines[i].count(','), 25) << lines[i].toStdString();

    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    const QString gpsbabel = QStandardPaths::findExecutable(QStringLiteral("gpsbabel"));
    // The skip comes after the report and CSV checks, so those still count on a machine without
    // the two programs.
    if (xmllint.isEmpty() || gpsbabel.isEmpty())
        GTEST_SKIP() << "xmllint (libxml2-utils) and gpsbabel are needed for the rest";
    const auto lint = RunProgram({xmllint, QStringLiteral("--noout"), kml});
    EXPECT_TRUE(lint.ok()) << lint.describe();

    // GPSBabel's reading: one waypoint per placemark, every second after the
    // start second, at the generator's position of that second.
    const auto babel = RunProgram({gpsbabel, QStringLiteral("-i"), QStringLiteral("kml"), QStringLiteral("-f"), kml,
                                   QStringLiteral("-x"), QStringLiteral("nuketypes,tracks,routes"),
                                   QStringLiteral("-o"), QStringLiteral("unicsv"), QStringLiteral("-F"),
                                   QStringLiteral("-")});
    ASSERT_TRUE(babel.ok()) << babel.describe();
    QList<QByteArray> rows = babel.out.split('\n');
    ASSERT_FALSE(rows.isEmpty());
    const QList<QByteArray> header = rows.takeFirst().trimmed().split(',');
    // The columns are found by their header names, so the test does not depend on their order. A
    // missing one gives -1, which the two checks below stop before it is used as an index.
    const qsizetype lat = header.indexOf("Latitude");
    const qsizetype lon = header.indexOf("Longitude");
    ASSERT_GE(lat, 0);
    ASSERT_GE(lon, 0);
    rows.removeIf([](const QByteArray& row) { return row.trimmed().isEmpty(); });
    ASSERT_EQ(rows.size(), 39);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QList<QByteArray> f = rows[i].split(',');
        // Row 0 is one second after the start, thus sample 10; the last row, 38, is sample 390, at
        // 10:00:29.
        const samplecard::DriveSample& s = m.drive[std::size_t((i + 1) * 10)];
        // A tolerance of 1e-5 degrees is about one metre of latitude, which leaves room for
        // rounding in the text forms.
        EXPECT_NEAR(f.value(lat).toDouble(), s.latitude, 1e-5) << i;
        EXPECT_NEAR(f.value(lon).toDouble(), s.longitude, 1e-5) << i;
    }
}

TEST(TrkprobeMeta, StartsAtTheFirstFrameAndRefusesBadCalls)
{
    MetaCard m;
    ASSERT_TRUE(m.card.ok);
    const QString file = m.card.recordings[1].mdtPath;
    const QString out = m.dir.file(QStringLiteral("x.csv"));
    // No --from and no --seconds: the start is the second recording's first frame, 20 seconds into
    // the card, and the end falls 30 seconds after it.
    const trkprobe::CommandResult r = trkprobe::RunMeta({file, QStringLiteral("--csv"), out});
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.report[QStringLiteral("from")].toString(), QStringLiteral("2024-03-15 10:00:10"));
    EXPECT_EQ(r.report[QStringLiteral("to")].toString(), QStringLiteral("2024-03-15 10:00:40"));
    // The card ends at 10:00:29: what there is.
    EXPECT_EQ(r.report[QStringLiteral("csv")].toObject()[QStringLiteral("written")].toInt(), 190);

    // Each of these is turned down as a bad call with 2, unlike the unreadable recording at the
    // end, which gives 1. 30 February has the right shape but is no real day, so the date itself
    // is checked and not just its pattern.
    const QStringList bad[] = {
        {file},                                                                   // no output
        {QStringLiteral("--csv"), out},                                           // no recording
        {file, QStringLiteral("--csv"), out, QStringLiteral("--seconds"), QStringLiteral("0")},
        {file, QStringLiteral("--csv"), out, QStringLiteral("--seconds"), QStringLiteral("86402")},
        {file, QStringLiteral("--csv"), out, QStringLiteral("--from"), QStringLiteral("2024-02-30 10:00:00")},
        {file, QStringLiteral("--csv"), out, QStringLiteral("--from"), QStringLiteral("yesterday")},
        {file, QStringLiteral("--csv"), out, QStringLiteral("--what")},
    };
    for (const QStringList& args : bad)
        EXPECT_EQ(trkprobe::RunMeta(args).exitCode, 2) << args.join(u' ').toStdString();
    // A recording of the normal tree goes on in the event tree: here the
    // first (event) recording's copy runs into the second (normal) one's.
    const auto& first = m.card.recordings[0];
    // These two hold the case in place: were both recordings of the same kind, the run below would
    // not cross from one tree to the other.
    ASSERT_TRUE(first.event);
    ASSERT_FALSE(m.card.recordings[1].event);
    const trkprobe::CommandResult both = trkprobe::RunMeta(
        {first.copyFolder + QLatin1Char('/') + first.title + QStringLiteral(".mdt"), QStringLiteral("--seconds"),
         QStringLiteral("40"), QStringLiteral("--csv"), m.dir.file(QStringLiteral("both.csv"))});
    ASSERT_EQ(both.exitCode, 0);
    EXPECT_EQ(both.report[QStringLiteral("csv")].toObject()[QStringLiteral("recordings")].toInt(), 2);
    // The same 39 seconds of ten records as in a run from the original file, so no record is lost
    // or doubled where the copy hands over to the second recording.
    EXPECT_EQ(both.report[QStringLiteral("csv")].toObject()[QStringLiteral("written")].toInt(), 390);

    // A recording that cannot be read.
    EXPECT_EQ(trkprobe::RunMeta({m.dir.file(QStringLiteral("none.mdt")), QStringLiteral("--csv"), out}).exitCode, 1);
}

}  // namespace
