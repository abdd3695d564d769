// trkprobe backup as a user runs it: two minutes across two generated
// recordings into a set that `trkprobe index` loads with the source span's
// records (times, channels, kinds, sizes, event bits and positions), and a
// second run beside it under the next free name.
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"
#include "tools/samplecard/SampleCard.h"

#include <QCoreApplication>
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

}  // namespace
