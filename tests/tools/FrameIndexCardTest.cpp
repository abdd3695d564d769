// The frame index, the record-time table reader and their trkprobe commands
// on a generated card: real H.264 frames, audio, sensor and tachograph records
// in the recorder's layout, with the damaged cases.
#include "tests/tools/SampleCardSupport.h"

#include "common/Folders.h"
#include "player/core/InfoFrameIdx.h"
#include "player/core/RecordTimeTableReader.h"
#include "tools/trkprobe/Probe.h"

#include <QFileInfo>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

using namespace tl;

// Stands in for the user at the password question: it agrees at once and keeps the number it was
// given, so a test can check that the index asked and for which password.
class AcceptingShell : public FrameIndexShell {
public:
    bool AskRecordingPassword(std::uint32_t expected) override
    {
        asked = expected;
        return true;
    }
    // Stays 0 until the question is put.
    std::uint32_t asked = 0;
};

class FrameIndexCard : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Rebuilt indexes are written to the Temp folder, so it is redirected before any test
        // loads a file. When an assertion below fails, GoogleTest skips the test body but still
        // calls TearDown, which clears the redirection.
        SetFolderOverride(Folder::Temp, temp.file(QStringLiteral("private")));
        ASSERT_TRUE(card.ok) << qPrintable(card.error);
        ASSERT_FALSE(card.recordings.empty());
    }
    void TearDown() override { SetFolderOverride(Folder::Temp, QString()); }

    // One card serves all the tests, so they may only read it; whatever they write belongs in
    // temp.
    const samplecard::SampleCardResult& card = test::SharedTinyCard().result;
    test::TempDir temp;
};

// Records of channel 0 in a recording's media file: everything but the
// video of the other channels.
int ChannelZeroRecords(const samplecard::WrittenRecording& rec)
{
    // Counting starts at channel 1, so audio and the other records without a camera stay in. With
    // video counts of 10 and 10 and 5 other records, 25 - 10 leaves 15.
    int other = 0;
    for (std::size_t c = 1; c < rec.counts.videoPerChannel.size(); ++c)
        other += rec.counts.videoPerChannel[c];
    return rec.counts.total() - other;
}

// The index beside the media file matches the media file as it stands.
bool IntactIndex(const samplecard::WrittenRecording& rec)
{
    // Only then can the writer's counts be expected from the index. A missing index, one with a
    // partial last record or a media file cut inside a frame each gives other numbers.
    return !rec.mdxPath.isEmpty() && !rec.indexPartialTail && !rec.cutMidFrame;
}

TEST_F(FrameIndexCard, EveryLoadPathOnEveryRecording)
{
    for (const auto& rec : card.recordings) {
        SCOPED_TRACE(rec.title.toStdString());
        AcceptingShell shell;
        CInfoFrameIdx index(&shell);
        // The flags choose the load: (true, false) is the player's full load with the password
        // question, and the other combinations follow further down.
        ASSERT_EQ(index.LoadFile(rec.mdtPath, true, false), 1);
        EXPECT_EQ(index.Password(), 1234u);
        EXPECT_EQ(shell.asked, 1234u);
        // Stored times plus the recorder's zone give its wall clock again.
        EXPECT_EQ(index.StartMs(), rec.startWallSeconds * 1000);
        EXPECT_TRUE(index.MediaOpen());
        if (rec.mdxPath.isEmpty()) {
            // Rebuilt from the media file (every segment) into our folder.
            EXPECT_EQ(QFileInfo(index.TempIndexPath()).absolutePath(), QFileInfo(temp.file(QStringLiteral("private"))).absoluteFilePath());
            EXPECT_EQ(int(index.Count()), ChannelZeroRecords(rec));
        }
        if (IntactIndex(rec)) {
            EXPECT_EQ(int(index.Count()), ChannelZeroRecords(rec));
            EXPECT_EQ(int(index.VideoFrameCount(0)), rec.counts.videoPerChannel[0]);
        }
        std::int64_t last = 0;
        std::uint32_t frame = 0;
        int unreadable = 0;
        for (int i = 0; i < int(index.Count()); ++i) {
            const FrameIndexRecord& r = *index.Record(i);
            const MediaFrameInfo info = r.info;
            // Times may repeat, as records of different kinds can share one, but they must never
            // go back.
            EXPECT_GE(CInfoFrameIdx::RecordMs(info), last);
            last = CInfoFrameIdx::RecordMs(info);
            if (info.kind != kFrameVideo)
                continue;
            // Frame numbers run from 1 without gaps and count video only; the other kinds were
            // skipped above.
            EXPECT_EQ(std::uint32_t(r.frameNumber), ++frame);
            const std::uint8_t* data = index.ReadFrameData(i, 0);
            if (!data) {
                // Counted rather than failed at once, since a recording cut inside a frame is
                // allowed exactly one.
                ++unreadable;
                continue;
            }
            VideoFrameHeader header;
            // Copied out because the data is a plain byte pointer that need not be aligned for the
            // header.
            std::memcpy(&header, data, sizeof header);
            EXPECT_EQ(CheckVideoFrameHeader(header, info.dataSize), VideoHeaderCheck::Valid);
        }
        // Only a frame cut by the end of the file cannot be read.
        EXPECT_EQ(unreadable, rec.cutMidFrame ? 1 : 0);

        // A seek into the third second lands on a frame of that second.
        std::int64_t st = 0;
        // The target is 2500 ms after the start. The frame found may not lie beyond it and must be
        // less than a second before it, so from 1501 to 2500; st must come back with that frame's
        // time.
        index.SeekToTime(index.StartMs() + 2500, st);
        const std::int64_t found = CInfoFrameIdx::RecordMs(index.Record(index.VideoPos(0))->info);
        EXPECT_GE(found, index.StartMs() + 1501);
        EXPECT_LE(found, index.StartMs() + 2500);
        EXPECT_EQ(st, found);

        CInfoFrameIdx compact;
        CInfoFrameIdx exportIndex;
        CInfoFrameIdx scanned;
        // Kept for a later check instead of asserted here, because 0 is the right answer for a
        // recording without an index file.
        const int compactLoaded = compact.LoadFile(rec.mdtPath, false, true);
        ASSERT_EQ(exportIndex.OpenIndex(rec.mdtPath), 1);
        ASSERT_EQ(scanned.LoadFile(rec.mdtPath, false, false), 1);
        EXPECT_EQ(compactLoaded, rec.mdxPath.isEmpty() ? 0 : 1);  // no rebuild for the event search
        // The counts show what each path keeps: compact only the video of channel 0, OpenIndex the
        // video of both channels and the audio, and the scan every record.
        if (IntactIndex(rec)) {
            EXPECT_EQ(int(compact.Count()), rec.counts.videoPerChannel[0]);
            EXPECT_EQ(int(exportIndex.Count()), rec.counts.videoPerChannel[0] + rec.counts.videoPerChannel[1] + rec.counts.audio);
            EXPECT_EQ(int(scanned.Count()), rec.counts.total());
            EXPECT_EQ(compact.StartMs(), index.StartMs());
            EXPECT_EQ(compact.EndMs(), index.EndMs());
        }
        EXPECT_EQ(scanned.StartMs(), index.StartMs());  // card time on every path
    }
}

TEST_F(FrameIndexCard, TrkprobeIndexReportsEveryPath)
{
    for (const auto& rec : card.recordings) {
        SCOPED_TRACE(rec.title.toStdString());
        for (const char* path : {"index", "scan", "mediascan", "compact", "open"}) {
            const auto r = trkprobe::RunIndex({rec.mdtPath, QStringLiteral("--path"), QString::fromLatin1(path)});
            // Only the compact path needs the index file; the others manage with the media file
            // alone.
            const bool expectLoaded = !(rec.mdxPath.isEmpty() && QLatin1String(path) == QLatin1String("compact"));
            EXPECT_EQ(r.exitCode, expectLoaded ? 0 : 1) << path;
            EXPECT_EQ(r.report["loaded"].toBool(), expectLoaded) << path;
            if (!expectLoaded)
                continue;
            EXPECT_GT(r.report["records"].toInt(), 0) << path;
            if (QLatin1String(path) == QLatin1String("index")) {
                EXPECT_TRUE(r.report["passwordSet"].toBool());
                // The index path keeps the video of channel 0 only, hence one channel, while
                // mediascan below sees both.
                EXPECT_EQ(r.report["channelCount"].toInt(), 1);
                // A rebuilt index is named exactly when the recording has none of its own.
                EXPECT_EQ(r.report["rebuiltIndex"].toString().isEmpty(), !rec.mdxPath.isEmpty());
                if (IntactIndex(rec)) {
                    EXPECT_EQ(r.report["records"].toInt(), ChannelZeroRecords(rec));
                }
            }
            if (QLatin1String(path) == QLatin1String("mediascan")) {
                EXPECT_EQ(r.report["channelCount"].toInt(), 2);
            }
        }
    }
}

TEST_F(FrameIndexCard, TrkprobeIndexBadCalls)
{
    EXPECT_EQ(trkprobe::RunIndex({}).exitCode, 2);
    // a.mdt need not exist: the unknown path name alone makes this a wrong call, so the code is 2
    // and not the 1 of a file that cannot be loaded.
    EXPECT_EQ(trkprobe::RunIndex({QStringLiteral("a.mdt"), QStringLiteral("--path"), QStringLiteral("nope")}).exitCode, 2);
    const auto missing = trkprobe::RunIndex({QStringLiteral("/nonexistent/x.mdt")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_FALSE(missing.report["loaded"].toBool());
    EXPECT_EQ(trkprobe::RunRtt({}).exitCode, 2);
    EXPECT_EQ(trkprobe::RunRtt({QStringLiteral("/nonexistent/x.rtt")}).exitCode, 1);
}

TEST_F(FrameIndexCard, RecordTimeTablesListTheCardsRecordings)
{
    // Sets, so a recording listed in more than one table counts once. Comparing them whole catches
    // both a recording that is missing and a span that belongs to none.
    std::set<std::uint64_t> sequences;
    for (const auto& rec : card.recordings)
        sequences.insert(rec.sequence);
    ASSERT_FALSE(card.rttFiles.isEmpty());
    std::set<std::uint64_t> listed;
    for (const QString& file : card.rttFiles) {
        SCOPED_TRACE(file.toStdString());
        const auto r = trkprobe::RunRtt({file});
        ASSERT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.report["layout"].toString(), QStringLiteral("one-section"));
        EXPECT_EQ(r.report["cameraRows"].toInt(), 2);
        // One row for each camera, with one entry for each minute of the hour.
        EXPECT_EQ(r.report["minutes"].toArray().size(), 2);
        EXPECT_EQ(r.report["minutes"].toArray()[0].toArray().size(), 60);
        for (const auto span : r.report["spans"].toArray()) {
            // JSON numbers are read as doubles, which hold whole numbers exactly up to 2^53.
            listed.insert(std::uint64_t(span.toObject()["sequence"].toDouble()));
            EXPECT_LE(span.toObject()["start"].toDouble(), span.toObject()["end"].toDouble());
        }
    }
    EXPECT_EQ(listed, sequences);

    // The first recording's span holds its own start, by the hour lookup.
    const auto& first = card.recordings.front();
    RttSpan spans[10]{};
    // The card's root lies three folders above the one that holds the media file.
    const QString root = QFileInfo(first.mdtPath).absolutePath() + QStringLiteral("/../../..");
    ASSERT_GE(LoadHourTable(root, first.startWallSeconds * 1000, spans), 1);
    // The lookup takes milliseconds of wall-clock time, and the first recording has to come first
    // in its hour.
    EXPECT_EQ(spans[0].sequence, first.sequence);
}

}  // namespace
