// trkprobe drv as a user runs it on the day of driving logs that samplecard
// writes: the result's figures by their names, in one JSON object.
#include "tests/tools/DrivingDaySupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSet>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

using tl::test::RunProgram;
using tl::test::ToolProgram;

QSet<QString> Keys(const QJsonObject& o)
{
    const QStringList keys = o.keys();
    return QSet<QString>(keys.begin(), keys.end());
}

class TrkprobeDrv : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(logs.error.empty()) << logs.error; }
    static QJsonObject Probe(QStringList args, int exitCode = 0)
    {
        return tl::test::RunTrkprobe("drv", std::move(args), exitCode);
    }

    const tl::test::DrivingDayCard& logs = tl::test::SharedDrivingDay();
    const QStringList& files = logs.files;  // the 24 logs of the day
};

TEST_F(TrkprobeDrv, ADayOfLogsGivesTheResultByItsNames)
{
    ASSERT_EQ(files.size(), 24);
    EXPECT_TRUE(files[0].endsWith(QStringLiteral("card/driving/0000000001_20240315_000000.drv")));
    const QJsonObject r = Probe(files);
    EXPECT_EQ(Keys(r), (QSet<QString>{
                           "recordCount", "vehicleId", "driverCount", "driverSlots", "firstTime", "lastTime",
                           "hoursSpanned", "distance", "topSpeed", "averageSpeed", "maxExcess", "averageExcess",
                           "suddenAccelCount", "suddenStartCount", "idlingCount", "suddenBrakeCount", "overEcoCount",
                           "klaxonCount", "overSpeedCount", "overSpeedSeconds", "overRpmCount", "overEcoSeconds",
                           "overRpmSeconds", "economyScore", "safetyScore", "totalScore", "letters"}));
    EXPECT_EQ(r["recordCount"].toInt(), 86350);
    EXPECT_EQ(r["vehicleId"].toString(), QString::fromUtf16(u"\uC11C\uC6B812\uAC003456"));
    EXPECT_EQ(r["firstTime"].toString(), "2024-03-15 00:00:00");
    EXPECT_EQ(r["lastTime"].toString(), "2024-03-15 23:59:59");
    EXPECT_EQ(r["hoursSpanned"].toInt(), 24);
    EXPECT_EQ(r["topSpeed"].toInt(), 90);
    EXPECT_EQ(r["maxExcess"].toInt(), 10);
    for (const char* key : {"suddenAccelCount", "suddenStartCount", "suddenBrakeCount", "overSpeedCount",
                            "overEcoCount", "overRpmCount"})
        EXPECT_EQ(r[key].toInt(), 140) << key;
    EXPECT_EQ(r["overSpeedSeconds"].toInt(), 7140);
    EXPECT_EQ(r["overEcoSeconds"].toInt(), 21000);
    EXPECT_EQ(r["idlingCount"].toInt(), 1);
    EXPECT_EQ(r["klaxonCount"].toInt(), 0);
    const int total = r["totalScore"].toInt();
    EXPECT_EQ(total, (r["safetyScore"].toInt() + r["economyScore"].toInt()) / 2);
    EXPECT_EQ(Keys(r["letters"].toObject()), (QSet<QString>{"safety", "economy", "total"}));
    EXPECT_EQ(r["letters"].toObject()["total"].toString(),
              total >= 90 ? "A" : total >= 80 ? "B" : total >= 70 ? "C" : total >= 60 ? "D" : "E");

    const QJsonArray slotList = r["driverSlots"].toArray();
    ASSERT_EQ(r["driverCount"].toInt(), 3);
    ASSERT_EQ(slotList.size(), 3);
    const QJsonObject kim = slotList[0].toObject();
    EXPECT_EQ(Keys(kim), (QSet<QString>{"driverId", "checkGroup", "firstTime", "lastTime", "firstIndex", "lastIndex",
                                        "distance"}));
    EXPECT_EQ(kim["driverId"].toString(), "D-0001 KIM M");  // the 12 units a slot keeps, one slot for ten files
    EXPECT_EQ(kim["firstTime"].toString(), "2024-03-15 00:00:00");
    EXPECT_EQ(kim["lastTime"].toString(), "2024-03-15 09:59:59");
    EXPECT_EQ(slotList[2].toObject()["lastIndex"].toInt(), 86349);
    double distance = 0;
    for (const auto& s : slotList)
        distance += s.toObject()["distance"].toDouble();
    EXPECT_NEAR(r["distance"].toDouble(), distance, 3);  // each slot's metres are truncated

    // Pulse speed counts the seconds without GPS fix too: a longer way, the same events.
    const QJsonObject pulse = Probe(QStringList{"--speed-display", "0"} + files);
    EXPECT_GT(pulse["distance"].toInt(), r["distance"].toInt());
    EXPECT_EQ(pulse["suddenBrakeCount"].toInt(), 140);
}

TEST_F(TrkprobeDrv, FilesInAnyOrderAndUnreadableOnes)
{
    QStringList reversed = files;
    std::reverse(reversed.begin(), reversed.end());
    const QJsonObject r = Probe(reversed);
    EXPECT_EQ(r["firstTime"].toString(), "2024-03-15 23:00:00");
    EXPECT_EQ(r["hoursSpanned"].toInt(), 24);
    EXPECT_EQ(r["driverCount"].toInt(), 3);

    // A file that cannot be read is said on standard error and costs the
    // exit status; the others are still analysed.
    const auto missing = RunProgram({ToolProgram("trkprobe"), "drv", files[0], logs.dir.file("none.drv")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains("none.drv")) << missing.err.constData();
    EXPECT_EQ(QJsonDocument::fromJson(missing.out).object()["recordCount"].toInt(), 3600);

    Probe({}, 2);
    Probe({"--speed-display", "2", files[0]}, 2);
    Probe({logs.dir.file("none.drv")}, 1);
}

// One record of an hour's log with an impossible time (the recorder's clock
// at its end, at 1970, a day late) at the start, in the middle or at the end
// is left out: the day keeps its own 24 hours, the log its own hour.
TEST_F(TrkprobeDrv, ARecordOutsideItsLogsHourIsLeftOut)
{
    const std::uint32_t hour9 = 1710460800 + 9 * 3600 - 540 * 60;  // 09:00 local as the recorder's clock
    for (const std::uint32_t time : {0xFFFFFFFFu, 0u, hour9 + 86400 + 5}) {
        for (const int at : {0, 1800, 3599}) {
            SCOPED_TRACE(testing::Message() << "time " << time << " at record " << at);
            tl::test::TempDir dir;
            const QString glitched = tl::test::GlitchedCopy(files[9], dir.file(QFileInfo(files[9]).fileName()), at, time);
            QStringList day = files;
            day[9] = glitched;
            const QJsonObject r = Probe(day);
            EXPECT_EQ(r["hoursSpanned"].toInt(), 24);
            EXPECT_EQ(r["recordCount"].toInt(), 86349);
            EXPECT_EQ(r["firstTime"].toString(), "2024-03-15 00:00:00");
            EXPECT_EQ(r["lastTime"].toString(), "2024-03-15 23:59:59");

            const QJsonObject one = Probe({glitched});
            EXPECT_EQ(one["hoursSpanned"].toInt(), 1);
            EXPECT_EQ(one["recordCount"].toInt(), 3599);
            EXPECT_EQ(one["firstTime"].toString(), at == 0 ? "2024-03-15 09:00:01" : "2024-03-15 09:00:00");
            EXPECT_EQ(one["lastTime"].toString(), at == 3599 ? "2024-03-15 09:59:58" : "2024-03-15 09:59:59");
            EXPECT_EQ(one["driverSlots"].toArray()[0].toObject()["firstTime"], one["firstTime"]);
        }
    }

    // A log named for another hour than its records hold has no record of its
    // own: it is not loaded, and the command says so.
    tl::test::TempDir dir;
    const QString misnamed = dir.file(QStringLiteral("0000000010_20240315_120000.drv"));
    ASSERT_TRUE(QFile::copy(files[9], misnamed));
    const auto r = RunProgram({ToolProgram("trkprobe"), "drv", misnamed});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("no record within its hour")) << r.err.constData();
}

// A log in the card's driving folder that is a link to a file off the card
// is neither listed nor loaded; a "driving" folder that is a link lists nothing.
TEST_F(TrkprobeDrv, LinksOffTheCardAreNotRead)
{
    tl::test::TempDir dir;
    const QString card = dir.file(QStringLiteral("card"));
    QDir().mkpath(card + QStringLiteral("/driving"));
    ASSERT_TRUE(QFile::copy(files[9], card + QStringLiteral("/driving/") + QFileInfo(files[9]).fileName()));
    const QString outside = dir.file(QStringLiteral("elsewhere/private.drv"));
    QDir().mkpath(dir.file(QStringLiteral("elsewhere")));
    ASSERT_TRUE(QFile::copy(files[10], outside));
    const QString link = card + QStringLiteral("/driving/") + QFileInfo(files[10]).fileName();
    ASSERT_TRUE(QFile::link(outside, link));

    auto probe = [](const QStringList& args, int exitCode) {
        return tl::test::RunTrkprobe("drivelist", args, exitCode);
    };
    const QJsonObject day = probe({card, "--day", "2024-03-15"}, 0);
    const QJsonArray rows = day["rows"].toArray();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toObject()["dateTime"].toString(), "2024.03.15 09:00");
    EXPECT_EQ(day["result"].toObject()["recordCount"].toInt(), 3600);

    // Named by its path, the link is refused by the reader itself.
    const auto direct = RunProgram({ToolProgram("trkprobe"), "drv", link});
    EXPECT_EQ(direct.exitCode, 1);
    EXPECT_TRUE(direct.err.contains("is a link")) << direct.err.constData();

    const QString linkedCard = dir.file(QStringLiteral("linked"));
    QDir().mkpath(linkedCard);
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("elsewhere")), linkedCard + QStringLiteral("/driving")));
    EXPECT_TRUE(probe({linkedCard}, 0)["rows"].toArray().isEmpty());
}

// drivelist: the drive list of the card, and a day's load as LOAD runs it.
TEST_F(TrkprobeDrv, DriveListOfTheCardAndItsDay)
{
    auto probe = [](const QStringList& args, int exitCode) {
        return tl::test::RunTrkprobe("drivelist", args, exitCode);
    };
    const QJsonObject list = probe({logs.dir.file("card")}, 0);
    const QJsonArray rows = list["rows"].toArray();
    ASSERT_EQ(rows.size(), 24);
    EXPECT_EQ(rows[0].toObject()["dateTime"].toString(), "2024.03.15 00:00");
    EXPECT_EQ(rows[23].toObject()["no"].toString(), "24");
    EXPECT_FALSE(rows[0].toObject()["checked"].toBool());
    EXPECT_EQ(list["calendar"].toObject()["month"].toInt(), 3);
    EXPECT_EQ(list["calendar"].toObject()["markedDays"].toArray(), QJsonArray{15});
    EXPECT_FALSE(list.contains("load"));

    // The day as the window loads it: the same figures as drv on its files.
    const QJsonObject day = probe({logs.dir.file("card"), "--day", "2024-03-15"}, 0);
    EXPECT_EQ(day["load"].toString(), "ok");
    EXPECT_EQ(day["result"].toObject(), Probe(files));
    // A day without logs is refused as LOAD refuses it.
    EXPECT_EQ(probe({logs.dir.file("card"), "--day", "2024-03-16"}, 1)["load"].toString(), "NODATA");
    probe({}, 2);
    probe({logs.dir.file("card"), "--day", "tomorrow"}, 2);
}

}  // namespace
