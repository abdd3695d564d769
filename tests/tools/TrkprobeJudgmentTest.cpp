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

// Runs the trkprobe that sits beside the test binary with "judgment" and the given arguments, and
// parses its standard output as one JSON object. A wrong exit code is reported but does not stop
// the test. Output that is no JSON object gives an empty object, whose lookups read as false, 0 or
// "", so a refusal has to be proved by its reason text as well as by "imported" being false.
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

    // This file has the [GUI] section, so it is taken for a judgment file and gets as far as the
    // points test; 15 and 14 are the only weights it sets.
    const QJsonObject refused =
        Probe({dir.write("bad.ini", "[GUI]\r\nPOINTWEIGHT_SACCEL=15\r\nPOINTWEIGHT_EBRAKE=14\r\n")}, 1);
    EXPECT_FALSE(refused[QStringLiteral("imported")].toBool());
    EXPECT_EQ(refused[QStringLiteral("refused")].toString(), "ECOWEIGHTSUMERROR");

    // The same weight key under [EDR] does not make a judgment file: the section is looked at, and
    // the answer is an error instead of a named points test.
    EXPECT_EQ(Probe({dir.write("edr.ini", "[EDR]\r\nPOINTWEIGHT_SACCEL=15\r\n")}, 1)[QStringLiteral("error")].toString(),
              "not a judgment file");
}

TEST(TrkprobeJudgment, RefusesThresholdsThatAreNoNumber)
{
    tl::test::TempDir dir;
    // The last three are well-formed numbers that are too large: 1e400 overflows even a double,
    // while 3.5e38 fits a double but lies above the float limit of about 3.4028e38.
    const char* const values[] = {"nan", "NaN", "-nan", "inf", "-inf", "infinity", "1e400", "-1e400", "3.5e38"};
    for (const char* value : values) {
        const QString file = dir.write(QStringLiteral("j.ini"),
                                       QByteArray("[GUI]\r\nPOINTWEIGHT_SACCEL=15\r\nJUD_ACCELB=") + value + "\r\n");
        // The weight of 15 also stands in the files accepted below, so JUD_ACCELB alone causes the
        // refusal.
        const QJsonObject read = Probe({file}, 1);
        EXPECT_FALSE(read[QStringLiteral("imported")].toBool()) << value;
        EXPECT_EQ(read[QStringLiteral("error")].toString(), "not a number") << value;
        EXPECT_FALSE(read.contains(QStringLiteral("values"))) << value;
    }
    // The largest a float holds, and a number text followed by other text, are numbers.
    for (const char* value : {"3.4e38", "0.5x", "-2"}) {
        const QString file = dir.write(QStringLiteral("j.ini"),
                                       QByteArray("[GUI]\r\nPOINTWEIGHT_SACCEL=15\r\nJUD_ACCELB=") + value + "\r\n");
        EXPECT_TRUE(Probe({file}, 0)[QStringLiteral("imported")].toBool()) << value;
    }
}

}  // namespace
