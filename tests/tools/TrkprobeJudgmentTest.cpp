// trkprobe judgment as a user runs it: the defaults written into a file that
// holds other keys, read back, and a file whose weights would give scores
// above 100 refused with the points test that fails.
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using tl::test::RunProgram;

QJsonObject Probe(const QStringList& args, int exitCode)
{
    const auto r = RunProgram(QStringList{QCoreApplication::applicationDirPath() + QStringLiteral("/trkprobe"),
                                          QStringLiteral("judgment")} +
                              args);
    EXPECT_EQ(r.exitCode, exitCode) << r.describe();
    return QJsonDocument::fromJson(r.out).object();
}

TEST(TrkprobeJudgment, WritesReadsAndRefuses)
{
    tl::test::TempDir dir;
    const QString file = dir.write("Judgment.ini", "[Other]\r\nKEEP=1\r\n");
    EXPECT_EQ(Probe({file, QStringLiteral("--write")}, 0)[QStringLiteral("written")].toInt(), 152);
    EXPECT_TRUE(dir.read("Judgment.ini").startsWith("[Other]\r\nKEEP=1\r\n"));

    const QJsonObject read = Probe({file}, 0);
    EXPECT_TRUE(read[QStringLiteral("imported")].toBool());
    const QJsonObject values = read[QStringLiteral("values")].toObject();
    EXPECT_EQ(values.size(), 152);
    EXPECT_EQ(values[QStringLiteral("JUD_AVGSPEEDA")].toDouble(), -50);
    EXPECT_EQ(values[QStringLiteral("POINT_JUDGMENTA")].toDouble(), 90);

    const QJsonObject refused =
        Probe({dir.write("bad.ini", "[GUI]\r\nPOINTWEIGHT_SACCEL=15\r\nPOINTWEIGHT_EBRAKE=14\r\n")}, 1);
    EXPECT_FALSE(refused[QStringLiteral("imported")].toBool());
    EXPECT_EQ(refused[QStringLiteral("refused")].toString(), "ECOWEIGHTSUMERROR");

    EXPECT_EQ(Probe({dir.write("edr.ini", "[EDR]\r\nPOINTWEIGHT_SACCEL=15\r\n")}, 1)[QStringLiteral("error")].toString(),
              "not a judgment file");
}

}  // namespace
