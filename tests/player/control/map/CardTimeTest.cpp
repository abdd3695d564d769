// The times the map strip, the route points of the map page and the frame
// information overlay show for a generated card recorded nine hours east of
// UTC, whichever load gave the records: the navigator's index load, the
// index-or-scan load (with its index and, without one, by scanning the media
// file), the media-file scan and the video export's load all give card time.
#include "player/control/map/WndMapInfo.h"

#include "common/Folders.h"
#include "player/core/FeedInfoViews.h"
#include "player/core/FrameInfoOverlay.h"
#include "player/core/InfoFrameIdx.h"
#include "player/core/TimeHelpers.h"
#include "tests/support/TempDir.h"
#include "tools/samplecard/SampleCard.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace tl {
namespace {

class RoutePoints : public RouteSink {
public:
    bool Ready() const override { return true; }
    void ClearRoute() override { times.clear(); }
    void AddPathPoint(SYSTEMTIME time, double, double) override { times.push_back(time); }
    void DrawRoute() override {}
    std::vector<SYSTEMTIME> times;
};

QString ClockOf(const SYSTEMTIME& t)
{
    return QString::asprintf("%02d:%02d", t.wHour, t.wMinute);
}

TEST(CardTime, EveryLoadPathShowsCardTimeInTheMapStripRouteAndOverlay)
{
    test::TempDir dir;
    SetFolderOverride(Folder::Temp, dir.file(QStringLiteral("private")));
    samplecard::SampleCardOptions o;
    o.outDir = dir.file(QStringLiteral("card"));
    o.start = QStringLiteral("2024-05-01 09:58:00");
    o.durationSeconds = 4;
    o.recordingSeconds = 4;
    o.channels = 1;
    o.fps = 5;
    o.width = 160;
    o.height = 120;
    o.zoneMinutes = 540;
    const samplecard::SampleCardResult card = samplecard::WriteSampleCard(o);
    ASSERT_TRUE(card.ok) << card.error.toStdString();
    ASSERT_FALSE(card.recordings.empty());
    const samplecard::WrittenRecording& rec = card.recordings.front();
    const std::int64_t cardStartMs = rec.startWallSeconds * 1000;

    // The same recording without its index: the index-or-scan load scans it.
    QFile media(rec.mdtPath);
    ASSERT_TRUE(media.open(QIODevice::ReadOnly));
    const QString bare = dir.write(QStringLiteral("bare/") + rec.title + QStringLiteral(".mdt"), media.readAll());

    struct Path {
        const char* name;
        std::function<int(CInfoFrameIdx&)> load;
    };
    const Path paths[] = {
        {"index", [&](CInfoFrameIdx& i) { return i.LoadFile(rec.mdtPath, true, false); }},
        {"index-or-scan", [&](CInfoFrameIdx& i) { return i.LoadFile(rec.mdtPath, false, false); }},
        {"index-or-scan without an index", [&](CInfoFrameIdx& i) { return i.LoadFile(bare, false, false); }},
        {"media scan", [&](CInfoFrameIdx& i) { return i.ScanMediaFile(rec.mdtPath); }},
        {"export", [&](CInfoFrameIdx& i) { return i.OpenIndex(rec.mdtPath); }},
    };
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        CInfoFrameIdx index;
        ASSERT_EQ(path.load(index), 1);
        EXPECT_EQ(index.StartMs(), cardStartMs);

        const FrameIndexRecord* first = nullptr;
        for (int i = 0; i < int(index.Count()) && !first; ++i)
            if (index.Record(i)->info.kind == kFrameVideo)
                first = index.Record(i);
        ASSERT_NE(first, nullptr);

        // The map window's GPS strip: its date and time column.
        const std::vector<MapInfoText> strip = MapInfoTexts(*first, false, 0, 0);
        ASSERT_GT(strip.size(), 5u);
        EXPECT_TRUE(strip[5].text.startsWith(QStringLiteral("2024.05.01 09:58:00"))) << strip[5].text.toStdString();

        // The frame information overlay's date and time line.
        const DrawList overlay = FrameInfoLayout(kOverlayDateTime, first->info, 640, 480, FrameInfoContext{});
        ASSERT_FALSE(overlay.empty());
        EXPECT_TRUE(overlay.front().text.contains(QStringLiteral("09:58:00"))) << overlay.front().text.toStdString();

        // The route points handed to the map page.
        RoutePoints route;
        TrackViewSinks sinks;
        sinks.route = &route;
        FeedInfoViews(index, sinks);
        ASSERT_FALSE(route.times.empty());
        EXPECT_EQ(ClockOf(route.times.front()).toStdString(), "09:58");
    }

    // The event search's compact load gives the same times.
    CInfoFrameIdx compact;
    ASSERT_EQ(compact.LoadFile(rec.mdtPath, false, true), 1);
    EXPECT_EQ(RecordTimeMs(*compact.CompactRecord(0)), cardStartMs);
    SetFolderOverride(Folder::Temp, QString());
}

}  // namespace
}  // namespace tl
