// trkprobe backup as a user runs it: two minutes across two generated
// recordings into a set that `trkprobe index` loads with the source span's
// records (times, channels, kinds, sizes, event bits and positions), and a
// second run beside it under the next free name.
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"
#include "tools/samplecard/SampleCard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace tl;
using test::RunProgram;

QString Trkprobe()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/trkprobe");
}

// The record lines of `trkprobe index FILE --path scan --records` without
// the fields that belong to a file (position in it, data offset).
QStringList RecordLines(const QString& file, qint64 fromMs, qint64 toMs)
{
    const auto r = RunProgram({Trkprobe(), QStringLiteral("index"), file, QStringLiteral("--path"),
                               QStringLiteral("scan"), QStringLiteral("--records")});
    QStringList out;
    for (const QString& line : QString::fromUtf8(r.out).split(u'\n')) {
        QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
        if (!o.contains(QStringLiteral("timeMs")))
            continue;
        const qint64 ms = qint64(o[QStringLiteral("timeMs")].toDouble());
        if (ms < fromMs || ms > toMs)
            continue;
        o.remove(QStringLiteral("index"));
        o.remove(QStringLiteral("dataOffset"));
        out << QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
    }
    return out;
}

TEST(TrkprobeBackup, TwoMinutesAcrossTwoRecordingsLoadAsTheSourceSpan)
{
    test::TempDir dir;
    samplecard::SampleCardOptions o;
    o.outDir = dir.file(QStringLiteral("card"));
    o.start = QStringLiteral("2024-03-15 09:58:30");
    o.durationSeconds = 180;
    o.recordingSeconds = 90;
    o.channels = 2;
    o.fps = 5;
    o.width = 64;
    o.height = 48;
    o.threads = 2;
    const auto card = samplecard::WriteSampleCard(o);
    ASSERT_TRUE(card.ok) << card.error.toStdString();
    ASSERT_EQ(card.recordings.size(), 2u);

    const QString out = dir.file(QStringLiteral("backups"));
    const QStringList args = {Trkprobe(), QStringLiteral("backup"), card.recordings[0].mdtPath,
                              QStringLiteral("--out"), out, QStringLiteral("--from"),
                              QStringLiteral("2024-03-15 09:59:00"), QStringLiteral("--seconds"),
                              QStringLiteral("120"), QStringLiteral("--title"), QStringLiteral("Probe")};
    const auto r = RunProgram(args);
    ASSERT_EQ(r.exitCode, 0) << r.describe() << r.out.toStdString();
    const QJsonObject report = QJsonDocument::fromJson(r.out).object();
    EXPECT_TRUE(report[QStringLiteral("done")].toBool());
    EXPECT_EQ(report[QStringLiteral("recordings")].toInt(), 2);
    const QString mdt = report[QStringLiteral("mdt")].toString();
    EXPECT_TRUE(QFileInfo(mdt).fileName().endsWith(QStringLiteral("_20240315_095900_001.mdt")));
    EXPECT_EQ(QFileInfo(mdt).absolutePath(), out + QStringLiteral("/backup"));
    for (const char* key : {"mdx", "txt", "ini"})
        EXPECT_TRUE(QFileInfo::exists(report[QLatin1String(key)].toString())) << key;

    // 09:59:00.000 .. 10:00:59.999 of the card's clock.
    const qint64 from = 1710496740000;  // 2024-03-15 09:59:00 read as UTC
    const qint64 to = from + 120000 - 1;
    QStringList source = RecordLines(card.recordings[0].mdtPath, from, to);
    source += RecordLines(card.recordings[1].mdtPath, from, to);
    const QStringList set = RecordLines(mdt, 0, std::numeric_limits<qint64>::max());
    ASSERT_FALSE(set.isEmpty());
    EXPECT_EQ(set.size(), source.size());
    EXPECT_TRUE(set == source);
    EXPECT_TRUE(set.join(u'\n').contains(QStringLiteral("\"channel\":1")));
    EXPECT_TRUE(set.join(u'\n').contains(QStringLiteral("\"kind\":2")));

    const auto again = RunProgram(args);
    ASSERT_EQ(again.exitCode, 0);
    EXPECT_TRUE(QJsonDocument::fromJson(again.out)
                    .object()[QStringLiteral("mdt")]
                    .toString()
                    .endsWith(QStringLiteral("_001~00001.mdt")));
}

samplecard::SampleCardResult WriteCard(const QString& folder, int channels, int seconds, int recordingSeconds)
{
    samplecard::SampleCardOptions o;
    o.outDir = folder;
    o.start = QStringLiteral("2024-03-15 09:59:40");
    o.durationSeconds = seconds;
    o.recordingSeconds = recordingSeconds;
    o.channels = channels;
    o.fps = 2;
    o.width = 64;
    o.height = 48;
    o.threads = 2;
    return samplecard::WriteSampleCard(o);
}

struct Backup {
    int exitCode = -1;
    QJsonObject report;
    QString describe;
};

// trkprobe backup of `seconds` from "2024-03-15 HH:MM:SS" into out.
Backup RunBackup(const QString& file, const QString& out, const QString& from, int seconds)
{
    const auto r = RunProgram({Trkprobe(), QStringLiteral("backup"), file, QStringLiteral("--out"), out,
                               QStringLiteral("--from"), QStringLiteral("2024-03-15 ") + from,
                               QStringLiteral("--seconds"), QString::number(seconds)});
    return {r.exitCode, QJsonDocument::fromJson(r.out).object(), QString::fromStdString(r.describe()) + QString::fromUtf8(r.out)};
}

QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// The recording's own ids name the set's side files, as the dialog names
// them, and every one of its four cameras is in the set.
TEST(TrkprobeBackup, NamesTheSetWithTheRecordingsIdsAndCopiesEveryCamera)
{
    test::TempDir dir;
    const auto card = WriteCard(dir.file(QStringLiteral("card")), 4, 20, 20);
    ASSERT_TRUE(card.ok) << card.error.toStdString();
    const Backup b = RunBackup(card.recordings[0].mdtPath, dir.file(QStringLiteral("out")), QStringLiteral("09:59:42"), 10);
    ASSERT_EQ(b.exitCode, 0) << b.describe.toStdString();
    const QString ids = QStringLiteral("@\uC11C\uC6B812\uAC003456@D-0001 KIM MINJUN");
    EXPECT_TRUE(b.report[QStringLiteral("txt")].toString().endsWith(ids + QStringLiteral(".txt")))
        << b.report[QStringLiteral("txt")].toString().toStdString();
    EXPECT_TRUE(b.report[QStringLiteral("ini")].toString().endsWith(ids + QStringLiteral(".ini")));
    const QStringList records = RecordLines(b.report[QStringLiteral("mdt")].toString(), 0,
                                            std::numeric_limits<qint64>::max());
    for (int c = 0; c < 4; ++c)
        EXPECT_TRUE(records.join(u'\n').contains(QStringLiteral("\"channel\":%1,").arg(c))) << c;
}

// A recording the card lists but that cannot be read (here: its files cut
// to nothing) fails the backup; a span past the card's last recording ends
// there and is done.
TEST(TrkprobeBackup, AListedRecordingThatCannotBeReadFailsTheBackupAndLeavesNoSet)
{
    test::TempDir dir;
    const auto card = WriteCard(dir.file(QStringLiteral("card")), 2, 60, 20);
    ASSERT_TRUE(card.ok) << card.error.toStdString();
    ASSERT_EQ(card.recordings.size(), 3u);
    const QString out = dir.file(QStringLiteral("out"));
    const Backup whole = RunBackup(card.recordings[0].mdtPath, out, QStringLiteral("09:59:50"), 3600);
    ASSERT_EQ(whole.exitCode, 0) << whole.describe.toStdString();
    EXPECT_EQ(whole.report[QStringLiteral("recordings")].toInt(), 3);

    for (const QString& path : {card.recordings[1].mdtPath, card.recordings[1].mdxPath})
        ASSERT_TRUE(QFile(path).resize(0));
    QDir(out).removeRecursively();
    const Backup cut = RunBackup(card.recordings[0].mdtPath, out, QStringLiteral("09:59:50"), 60);
    EXPECT_EQ(cut.exitCode, 1) << cut.describe.toStdString();
    EXPECT_FALSE(cut.report[QStringLiteral("done")].toBool());
    EXPECT_TRUE(cut.report[QStringLiteral("error")].toString().contains(card.recordings[1].title))
        << cut.report[QStringLiteral("error")].toString().toStdString();
    EXPECT_EQ(FilesIn(out + QStringLiteral("/backup")), QStringList());
}

// A frame record whose data offset points into the file's headers is damage,
// as one pointing past the end: the backup fails instead of copying header
// bytes as the frame.
TEST(TrkprobeBackup, ARecordPointingIntoTheHeadersFailsTheBackup)
{
    test::TempDir dir;
    const auto card = WriteCard(dir.file(QStringLiteral("card")), 1, 20, 20);
    ASSERT_TRUE(card.ok) << card.error.toStdString();
    QFile index(card.recordings[0].mdxPath);
    ASSERT_TRUE(index.open(QIODevice::ReadWrite));
    const qint64 records = (index.size() - 36) / 117;
    ASSERT_GT(records, 20);
    // The middle record's data offset (offset 9 of the record) becomes 0.
    ASSERT_TRUE(index.seek(36 + records / 2 * 117 + 9));
    ASSERT_EQ(index.write(QByteArray(4, '\0')), 4);
    index.close();

    const QString out = dir.file(QStringLiteral("out"));
    const Backup b = RunBackup(card.recordings[0].mdtPath, out, QStringLiteral("09:59:40"), 20);
    EXPECT_EQ(b.exitCode, 1) << b.describe.toStdString();
    EXPECT_TRUE(b.report[QStringLiteral("error")].toString().contains(QStringLiteral("headers")))
        << b.report[QStringLiteral("error")].toString().toStdString();
    EXPECT_EQ(FilesIn(out + QStringLiteral("/backup")), QStringList());
}

// A backup set as FILE: its span goes on into the later sets of its own
// folder, never into a set of another category beside it.
TEST(TrkprobeBackup, ASetsSpanGoesOnOnlyThroughTheSetsOfItsOwnFolder)
{
    test::TempDir dir;
    const auto card = WriteCard(dir.file(QStringLiteral("card")), 1, 20, 20);
    ASSERT_TRUE(card.ok) << card.error.toStdString();
    const QString source = card.recordings[0].mdtPath;
    // Sets of 09:59:40-44 and 09:59:50-54 in "crash", one of 09:59:45-49 in "animal".
    const QString backups = dir.file(QStringLiteral("backups"));
    struct Made {
        const char* from;
        const char* category;
        QString mdt;
        int records = 0;
    } made[] = {{"09:59:40", "crash"}, {"09:59:50", "crash"}, {"09:59:45", "animal"}};
    for (Made& m : made) {
        const QString scratch = dir.file(QStringLiteral("scratch"));
        const Backup b = RunBackup(source, scratch, QString::fromLatin1(m.from), 5);
        ASSERT_EQ(b.exitCode, 0) << b.describe.toStdString();
        m.records = b.report[QStringLiteral("records")].toInt();
        ASSERT_GT(m.records, 0);
        const QString category = backups + u'/' + QLatin1String(m.category);
        QDir().mkpath(category);
        for (const QString& name : FilesIn(scratch + QStringLiteral("/backup")))
            ASSERT_TRUE(QFile::rename(scratch + QStringLiteral("/backup/") + name, category + u'/' + name));
        m.mdt = category + u'/' + QFileInfo(b.report[QStringLiteral("mdt")].toString()).fileName();
        QDir(scratch).removeRecursively();
    }

    const Backup b = RunBackup(made[0].mdt, dir.file(QStringLiteral("out")), QStringLiteral("09:59:40"), 20);
    ASSERT_EQ(b.exitCode, 0) << b.describe.toStdString();
    EXPECT_EQ(b.report[QStringLiteral("recordings")].toInt(), 2);
    EXPECT_EQ(b.report[QStringLiteral("records")].toInt(), made[0].records + made[1].records);
}

}  // namespace
