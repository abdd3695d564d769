#include "tests/tools/SampleCardSupport.h"

#include "tools/trkprobe/Probe.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

using namespace tl;

TEST(Trkprobe, WalkReportsCountsTimesAndDamage)
{
    const auto& card = tl::test::SharedTinyCard().result;
    ASSERT_TRUE(card.ok) << qPrintable(card.error);
    for (const auto& rec : card.recordings) {
        SCOPED_TRACE(rec.title.toStdString());
        const auto r = trkprobe::RunWalk({rec.mdtPath});
        EXPECT_EQ(r.exitCode, 0);
        const QJsonObject j = r.report;
        EXPECT_TRUE(j["usable"].toBool());
        EXPECT_EQ(j["segments"].toInt(), rec.segments);
        EXPECT_EQ(j["recordsPerSegment"].toArray().size(), rec.segments);
        EXPECT_EQ(j["damagedTail"].toBool(), rec.cutMidFrame);
        EXPECT_EQ(j["records"].toInt(), rec.counts.total());
        const QJsonObject kinds = j["byKind"].toObject();
        EXPECT_EQ(kinds["video"]["channels"]["0"].toInt(), rec.counts.videoPerChannel[0]);
        EXPECT_EQ(kinds["video"]["channels"]["1"].toInt(), rec.counts.videoPerChannel[1]);
        EXPECT_EQ(kinds["video"]["keyFrames"].toInt(), rec.counts.keyFramesChannel0 * 2);
        EXPECT_EQ(kinds["audio"]["total"].toInt(), rec.counts.audio);
        EXPECT_EQ(kinds["sensor"]["total"].toInt(), rec.counts.sensor);
        EXPECT_EQ(kinds["external"]["total"].toInt(), rec.counts.external3 + rec.counts.external4);
        EXPECT_EQ(j["first"]["ms"].toDouble(), double(rec.startWallSeconds * 1000));
        EXPECT_TRUE(j["password"].toBool());
    }
    const auto first = trkprobe::RunWalk({card.recordings[0].mdtPath}).report;
    EXPECT_EQ(first["first"]["text"].toString(), QStringLiteral("2024-03-15 09:59:50.000"));
    EXPECT_EQ(first["last"]["text"].toString(), QStringLiteral("2024-03-15 09:59:54.900"));
}

TEST(Trkprobe, BadCalls)
{
    EXPECT_EQ(trkprobe::RunTrkprobe({}), 2);
    EXPECT_EQ(trkprobe::RunTrkprobe({"nosuchcommand"}), 2);
    EXPECT_EQ(trkprobe::RunWalk({}).exitCode, 2);
    const auto missing = trkprobe::RunWalk({"/nonexistent/file.mdt"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_FALSE(missing.report["usable"].toBool());
    EXPECT_FALSE(missing.report["error"].toString().isEmpty());
}

}  // namespace
