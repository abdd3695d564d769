/*
 * Runs CInfoFrameIdx against small recordings written to a temporary folder. A test builds frames
 * with FixtureRecording, writes the media file with or without its index, loads it, then compares
 * records, times, positions and data bytes with the frames it wrote. LoadFile's two flags pick the
 * form: true, false gives channel 0 with open media; false, false gives every channel; false, true
 * gives compact video records. FakeShell supplies settings and counts callbacks, and outlives
 * Reset, so its counters span several loads. The threaded tests share one index between an audio
 * feeder and the main thread.
 */
#include "player/core/InfoFrameIdx.h"
#include "player/core/IndexFileReader.h"
#include "player/core/RecordingLookup.h"

#include "common/Folders.h"
#include "tests/player/core/RecordingFixture.h"
#include "tests/support/ScopedTimeZone.h"
#include "tests/support/TempDir.h"
#include "player/core/RebuiltIndexCache.h"
#include "player/core/ViewerSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <limits>
#include <map>
#include <thread>

namespace tl {
namespace {

using test::FixtureRecording;
using test::MakeFrame;
using test::ScopedTimeZone;

constexpr std::int64_t T0 = 1700000000000LL;  // a whole second
// The middle of the title is T0 written as UTC text, 2023-11-14 22:13:20. GetTimeTextFromFileName
// takes its result from there, so T0 and the title have to change together.
const QString kTitle = QStringLiteral("0000000042_20231114_221320_001");

// Settings are plain fields a test may change between loads, and calls from the index are counted
// or stored. The accepted password lives here and not in the index, which is why it is still known
// after Reset and can spare a second prompt.
class FakeShell : public FrameIndexShell {
public:
    bool displayTime = false;
    bool smart = false;
    int audioChannel = 0;
    int pcZone = 0;
    bool answer = true;
    int prompts = 0;
    std::uint32_t accepted = 0;
    int progressShown = 0;
    int progressHidden = 0;
    std::uint8_t recorderType = 0;
    QString vehicle, driver;
    int feeds = 0;
    int clears = 0;
    QStringList list;
    QStringList logs;

    bool DisplayTimeInPcZone() const override { return displayTime; }
    bool SmartCalibration() const override { return smart; }
    int AudioChannel() const override { return audioChannel; }
    // The same offset is given for any time, which keeps expected values simple. PcZoneShell
    // leaves this method alone where daylight saving matters.
    int PcZoneMinutes(std::int64_t) const override { return pcZone; }
    // Showing and hiding are counted apart, so a test can tell that a load which fails or is
    // cancelled has still hidden its progress: both counts must be equal afterwards.
    void ShowLoadingProgress(bool show, const QString&) override { (show ? progressShown : progressHidden)++; }
    void SetRecorderType(std::uint8_t type) override { recorderType = type; }
    // The answer is fixed by the test and the password passed in is not looked at. Nothing is
    // stored here on acceptance: the accepted value changes only when the index calls
    // SetAcceptedPassword.
    bool AskRecordingPassword(std::uint32_t) override
    {
        ++prompts;
        return answer;
    }
    std::uint32_t AcceptedPassword() const override { return accepted; }
    void SetAcceptedPassword(std::uint32_t p) override { accepted = p; }
    void SetVehicleDriverIds(const QString& v, const QString& d) override
    {
        vehicle = v;
        driver = d;
    }
    void FeedInfoViews(CInfoFrameIdx&) override { ++feeds; }
    void ClearChannel0Picture() override { ++clears; }
    QStringList ActiveRecordingList() const override { return list; }
    void WriteLog(const QString& text) override { logs << text; }
};

// Five seconds: per half second a video frame of channels 0 and 1 (a key
// frame on the whole second), an audio block and a sensor record; one
// external device record per second. Written in file order.
FixtureRecording StandardRecording(std::int16_t zone = 0)
{
    FixtureRecording rec(T0, zone);
    rec.SetIds(QStringLiteral("12GA3456"), QStringLiteral("DRIVER7"));
    rec.streamHeader.channelCount = 2;
    for (int s = 0; s < 5; ++s) {
        for (int half = 0; half < 2; ++half) {
            // Each half second adds records at +0, +10, +20 and +50 ms and each second one more at
            // +600, so file order is also time order. That makes 45 records in all: 20 video, 10
            // audio, 10 sensor and 5 external, 35 of them on channel 0.
            const std::int64_t t = T0 + s * 1000 + half * 500;
            MediaFrameInfo& v = rec.Add(MakeFrame(kFrameVideo, 0, t, 100, half == 0 ? 2 : 1));
            v.zoneMinutes = zone;
            v.recorderType = 5;
            // Shock goes into the first event word and brake into the second, in different
            // seconds. A load that merges the words can then be told from one that copies only the
            // first.
            v.eventBits = s == 2 ? kEventShock : 0;
            v.eventBits2 = s == 3 ? kEventBrake : 0;
            rec.Add(MakeFrame(kFrameAudio, 0, t + 10, 80)).zoneMinutes = zone;
            rec.Add(MakeFrame(kFrameVideo, 1, t + 20, 60, half == 0 ? 2 : 1)).zoneMinutes = zone;
            rec.Add(MakeFrame(kFrameSensor, 0, t + 50, 0)).zoneMinutes = zone;
        }
        MediaFrameInfo& e = rec.Add(MakeFrame(kFrameExternal, 0, T0 + s * 1000 + 600, 32));
        e.zoneMinutes = zone;
        e.externalType = 3;
    }
    return rec;
}

// Redirects the private folder, where rebuilt indexes are kept, to a place under this test's own
// directory and lifts the redirection afterwards. The override lies outside the fixture object, so
// without TearDown it would reach into the next test.
class FrameIndexTest : public ::testing::Test {
protected:
    void SetUp() override { SetFolderOverride(Folder::Temp, dir.file(QStringLiteral("private"))); }
    void TearDown() override { SetFolderOverride(Folder::Temp, QString()); }

    QString privateFolder() const { return dir.file(QStringLiteral("private")); }

    test::TempDir dir;
    FakeShell shell;
};

// A copy of a packed field (gtest binds references, which packed fields cannot take).
template <typename T>
T Val(T value)
{
    return value;
}

// Takes the records in the order they are stored and does not sort them, so tests can compare the
// order itself as well as the times.
std::vector<std::int64_t> Times(const CInfoFrameIdx& index)
{
    std::vector<std::int64_t> out;
    for (const FrameIndexRecord& r : index.Records())
        out.push_back(CInfoFrameIdx::RecordMs(r.info));
    return out;
}

TEST(FrameIndexRecordTest, StridesAreFixed)
{
    // 122 bytes are the 117 of a record as it lies in an index file plus 5 that exist only in
    // memory. A change of either size breaks code that steps through records by a fixed stride.
    EXPECT_EQ(sizeof(FrameIndexRecord), 122u);
    EXPECT_EQ(sizeof(CompactFrameRecord), 66u);
}

TEST_F(FrameIndexTest, IndexFileLoadKeepsChannelZeroWithZoneEventsAndFrameNumbers)
{
    FixtureRecording rec = StandardRecording(540);
    rec.SetPassword(0);
    const QString path = rec.Write(dir.path(), kTitle);
    CInfoFrameIdx index(&shell);
    ASSERT_EQ(index.LoadFile(path, true, false), 1);

    // 10 video + 10 audio + 10 sensor + 5 external records of channel 0.
    EXPECT_EQ(index.Count(), 35u);
    EXPECT_EQ(index.VideoFrameCount(0), 10u);
    // The recorder's zone of 540 minutes is 32,400,000 ms. The load adds it to every record, so
    // each expected time below carries the shift.
    const std::int64_t shift = 540LL * 60 * 1000;
    EXPECT_EQ(index.StartMs(), T0 + shift);
    // The end is the last video frame of channel 0, at 4500 ms. The sensor record at 4550 and the
    // external record at 4600 come later but do not move it.
    EXPECT_EQ(index.EndMs(), T0 + 4500 + shift);
    EXPECT_EQ(index.EndTimeMs(), index.EndMs());
    EXPECT_TRUE(index.SensorAligned());
    const auto times = Times(index);
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));

    std::uint32_t frame = 0;
    for (const FrameIndexRecord& r : index.Records()) {
        EXPECT_EQ(Val(r.info.channel), 0);
        if (r.info.kind == kFrameVideo) {
            // Video frames are numbered from 1 without gaps, while records of other kinds between
            // them keep 0 and do not use up a number.
            EXPECT_EQ(Val(r.frameNumber), ++frame);
            const int second = int((CInfoFrameIdx::RecordMs(r.info) - shift - T0) / 1000);
            // Brake was written only to the second event word. Finding it in eventBits shows that
            // the load merges both words into the first.
            const std::uint16_t expected = second == 2 ? kEventShock : second == 3 ? kEventBrake : 0;
            EXPECT_EQ(Val(r.info.eventBits), expected);
        } else {
            EXPECT_EQ(Val(r.frameNumber), 0u);
        }
    }
    EXPECT_EQ(index.GetVehicleId(), QStringLiteral("12GA3456"));
    EXPECT_EQ(shell.vehicle, QStringLiteral("12GA3456"));
    EXPECT_EQ(shell.driver, QStringLiteral("DRIVER7"));
    EXPECT_EQ(shell.recorderType, 5);
    EXPECT_EQ(shell.feeds, 1);
    EXPECT_EQ(shell.progressShown, 1);
    EXPECT_EQ(shell.progressHidden, 1);
    EXPECT_EQ(index.GetFilePath(), path);
    EXPECT_TRUE(index.MediaOpen());
    // Positions start on the first record of each kind.
    EXPECT_EQ(index.VideoPos(0), 0);
    EXPECT_EQ(Val(index.Record(index.AudioPos(0))->info.kind), kFrameAudio);
    EXPECT_EQ(Val(index.Record(index.SensorPos())->info.kind), kFrameSensor);
    EXPECT_EQ(Val(index.Record(index.ExternalPos())->info.kind), kFrameExternal);
}

TEST_F(FrameIndexTest, EveryLoadPathOnOneRecording)
{
    FixtureRecording rec = StandardRecording(540);
    const QString path = rec.Write(dir.path(), kTitle);
    const std::int64_t shift = 540LL * 60 * 1000;

    // Without a shell there is no PC zone to display in, so the recorder's own zone applies. The
    // same holds for the other indexes of this test.
    CInfoFrameIdx scanOrIndex;
    ASSERT_EQ(scanOrIndex.LoadFile(path, false, false), 1);
    EXPECT_EQ(scanOrIndex.Count(), rec.frames.size());  // all channels and kinds
    // Every load gives card time: the recorder's zone is applied here too.
    EXPECT_EQ(scanOrIndex.StartMs(), T0 + shift);
    EXPECT_EQ(scanOrIndex.EndMs(), T0 + 4520 + shift);  // the last video record of any channel
    EXPECT_FALSE(scanOrIndex.MediaOpen());
    for (std::size_t i = 0; i < rec.frames.size(); ++i)  // file order kept: no order flag
        EXPECT_EQ(Val(scanOrIndex.Record(int(i))->info.dataOffset), Val(rec.frames[i].dataOffset));

    CInfoFrameIdx scan;
    ASSERT_EQ(scan.ScanMediaFile(path), 1);
    EXPECT_EQ(scan.Count(), rec.frames.size());
    EXPECT_EQ(scan.ChannelCount(), 2u);
    EXPECT_EQ(scan.VideoFrameCount(0), 10u);
    EXPECT_EQ(scan.VideoFrameCount(1), 10u);
    EXPECT_EQ(scan.StartMs(), T0 + shift);
    EXPECT_EQ(scan.EndMs(), T0 + 4600 + shift);  // the last record of any kind
    EXPECT_EQ(scan.GetDriverId(), QStringLiteral("DRIVER7"));
    EXPECT_EQ(Val(scan.Record(scan.Count() - 2)->info.eventBits), 0);
    // Numbering runs per channel: record 2 comes after a video frame of channel 0 and an audio
    // block, and is still frame 1 of its own channel.
    EXPECT_EQ(Val(scan.Record(2)->frameNumber), 1u);  // the first video frame of channel 1

    CInfoFrameIdx compact;
    ASSERT_EQ(compact.LoadFile(path, false, true), 1);
    EXPECT_TRUE(compact.IsCompact());
    EXPECT_EQ(compact.Count(), 10u);
    EXPECT_EQ(compact.StartMs(), T0 + shift);
    EXPECT_EQ(compact.EndMs(), T0 + 4500 + shift);
    // Only channel 0's video is kept, two records a second, so record 4 opens second 2 with the
    // shock and record 6 opens second 3 with the brake. The events field holds both words merged,
    // events2 the second word alone.
    EXPECT_EQ(Val(compact.CompactRecord(4)->events), kEventShock);
    EXPECT_EQ(Val(compact.CompactRecord(6)->events), kEventBrake);
    EXPECT_EQ(Val(compact.CompactRecord(6)->events2), kEventBrake);
    EXPECT_EQ(compact.CompactRecord(10), nullptr);
    // A compact index has no full records and so no data offsets. Record and ReadFrameData answer
    // null here even though record 0 exists in compact form.
    EXPECT_EQ(compact.Record(0), nullptr);
    EXPECT_EQ(compact.ReadFrameData(0, 0), nullptr);

    CInfoFrameIdx exportIndex;
    ASSERT_EQ(exportIndex.OpenIndex(path), 1);
    // Ten video frames of each channel and ten audio blocks make 30; the sensor and external
    // records are left out. The end is therefore the last frame of channel 1 at 4520 ms.
    EXPECT_EQ(exportIndex.Count(), 30u);  // video of both channels and audio
    EXPECT_EQ(exportIndex.StartMs(), T0 + shift);
    EXPECT_EQ(exportIndex.EndMs(), T0 + 4520 + shift);
    // Both channels of the recording can be read, each into its own buffer.
    EXPECT_EQ(exportIndex.ChannelCount(), 2u);
    EXPECT_TRUE(exportIndex.MediaOpen());
    EXPECT_NE(exportIndex.ReadFrameData(0, 0), nullptr);
    int channel1 = -1;
    for (int i = 0; i < int(exportIndex.Count()) && channel1 < 0; ++i) {
        if (exportIndex.Record(i)->info.kind == kFrameVideo && exportIndex.Record(i)->info.channel == 1)
            channel1 = i;
    }
    ASSERT_GE(channel1, 0);
    const std::uint8_t* data = exportIndex.ReadFrameData(channel1, 1);
    ASSERT_NE(data, nullptr);
    const MediaFrameInfo& info1 = exportIndex.Record(channel1)->info;
    // The data offset identifies a frame, as no two frames with data share one. Its position in
    // rec.frames is needed because DataByte derives the expected bytes from it. The loop has no
    // end check and relies on the loaded record coming from this recording.
    std::size_t filePos = 0;
    while (rec.frames[filePos].dataOffset != info1.dataOffset)
        ++filePos;
    for (std::uint32_t k = 0; k < info1.dataSize; ++k)
        ASSERT_EQ(data[k], test::DataByte(filePos, k));
    // The channel argument selects a buffer, and a recording of two channels has them for 0 and 1
    // only. Channel 2 is refused although the record itself can be read.
    EXPECT_EQ(exportIndex.ReadFrameData(channel1, 2), nullptr);
}

TEST_F(FrameIndexTest, DataReadsReturnTheRecordsBytes)
{
    FixtureRecording rec = StandardRecording();
    const QString path = rec.Write(dir.path(), kTitle);
    CInfoFrameIdx index(&shell);
    ASSERT_EQ(index.LoadFile(path, true, false), 1);
    for (int i = 0; i < int(index.Count()); ++i) {
        const MediaFrameInfo& info = index.Record(i)->info;
        const std::uint8_t* data = nullptr;
        // Video, audio and external data each have their own read call. Sensor records are passed
        // over because the fixture gives them no data to compare.
        if (info.kind == kFrameVideo)
            data = index.ReadFrameData(i, 0);
        else if (info.kind == kFrameAudio)
            data = index.ReadAudioData(i, 0);
        else if (info.kind == kFrameExternal)
            data = index.ReadKind3Data(i);
        else
            continue;
        ASSERT_NE(data, nullptr) << i;
        std::size_t filePos = 0;
        while (rec.frames[filePos].dataOffset != info.dataOffset)
            ++filePos;
        for (std::uint32_t k = 0; k < info.dataSize; ++k)
            ASSERT_EQ(data[k], test::DataByte(filePos, k));
    }
    // Out-of-range arguments and no position give null.
    EXPECT_EQ(index.ReadFrameData(int(index.Count()), 0), nullptr);
    EXPECT_EQ(index.ReadFrameData(0, 1), nullptr);
    // The value is -2 because -1 has a meaning: it asks for the record at the current position.
    // That is also why the external position is cleared before the next read with -1 is expected
    // to fail.
    EXPECT_EQ(index.ReadFrameData(-2, 0), nullptr);
    index.SetExternalPos(-1);
    EXPECT_EQ(index.ReadKind3Data(-1), nullptr);
    index.Reset();
    EXPECT_EQ(index.ReadFrameData(0, 0), nullptr);
}

TEST_F(FrameIndexTest, MissingIndexIsRebuiltPrivatelyAndReusedForTheSameMediaOnly)
{
    FixtureRecording rec = StandardRecording();
    // The last argument leaves the index file out, so the load has to build one from the media
    // file.
    const QString path = rec.Write(dir.file(QStringLiteral("cardA")), kTitle, false);
    CInfoFrameIdx index(&shell);
    ASSERT_EQ(index.LoadFile(path, true, false), 1);
    EXPECT_EQ(index.Count(), 35u);
    const QString temp = index.TempIndexPath();
    EXPECT_TRUE(temp.startsWith(privateFolder() + u'/')) << qPrintable(temp);
    ASSERT_TRUE(QFileInfo(temp).isFile());
    EXPECT_FALSE(QFileInfo::exists(QDir(dir.path()).filePath(kTitle + QStringLiteral(".mdx"))));

    // Mark the rebuilt index: a reuse shows the mark.
    QByteArray bytes = dir.read(temp);
    MediaFrameInfo first;
    // The first record follows the 36 bytes of the file header directly. It is copied out, changed
    // and copied back, since a packed record at that place in a byte array need not be aligned.
    std::memcpy(&first, bytes.constData() + 36, sizeof first);
    first.gX = 1234;
    std::memcpy(bytes.data() + 36, &first, sizeof first);
    FixtureRecording::WriteFile(temp, bytes);
    index.Reset();
    ASSERT_EQ(index.LoadFile(path, true, false), 1);
    EXPECT_EQ(index.TempIndexPath(), temp);
    // The media file has no such value, so reading 1234 proves that the records came from the kept
    // file and not from a second rebuild.
    EXPECT_EQ(Val(index.Record(0)->info.gX), 1234);

    // A recording of the same title in another folder, with other content,
    // gets its own index.
    FixtureRecording other(T0);
    // The sizes 40, 41 and 42 differ from those of the first recording, so the 42 read back from
    // record 2 can only come from this card's media file.
    for (int i = 0; i < 3; ++i)
        other.Add(MakeFrame(kFrameVideo, 0, T0 + i * 1000, 40 + i, 2));
    const QString otherPath = other.Write(dir.file(QStringLiteral("cardB")), kTitle, false);
    index.Reset();
    ASSERT_EQ(index.LoadFile(otherPath, true, false), 1);
    EXPECT_EQ(index.Count(), 3u);
    EXPECT_NE(index.TempIndexPath(), temp);
    EXPECT_EQ(Val(index.Record(2)->info.dataSize), 42u);
    EXPECT_NE(index.ReadFrameData(2, 0), nullptr);

    // A media file rewritten after the rebuild is not given the old index.
    FixtureRecording changed(T0 + 5000);
    // One frame replaces the 45 at the same path, and both the start time and the file length
    // change. Taking the old index would give 35 records and offsets that no longer fit the media.
    changed.Add(MakeFrame(kFrameVideo, 0, T0 + 5000, 10, 2));
    changed.Write(dir.file(QStringLiteral("cardA")), kTitle, false);
    index.Reset();
    ASSERT_EQ(index.LoadFile(path, true, false), 1);
    EXPECT_EQ(index.Count(), 1u);
}

TEST_F(FrameIndexTest, RebuildCopiesUntestedHeaders)
{
    FixtureRecording rec = StandardRecording();
    // Only the magic of the file header is spoilt. Finding the records does not depend on it, so
    // all 35 still arrive, while the vehicle text, which comes from the media headers, stays
    // empty.
    rec.fileHeader.magic = 0x12345678u;
    const QString path = rec.Write(dir.path(), kTitle, false);
    CInfoFrameIdx index(&shell);
    ASSERT_EQ(index.LoadFile(path, true, false), 1);
    EXPECT_EQ(index.Count(), 35u);
    EXPECT_EQ(index.GetVehicleId(), QString());  // the media headers are not usable
    EXPECT_NE(index.ReadFrameData(0, 0), nullptr);
    // A media file too short for its headers gives nothing.
    FixtureRecording::WriteFile(path, QByteArray(100, 'x'));
    index.Reset();
    // The two headers need 36 + 234 = 270 bytes, so a file of 100 bytes ends within the second one
    // and no record can follow.
    EXPECT_EQ(index.LoadFile(path, true, false), 0);
}

// Rebuilt indexes are cleaned once, at program start, in our folder only: an
// index of a worker (search, backup, export) coming and going leaves the
// player's cache alone.
TEST_F(FrameIndexTest, OnlyTheProgramStartCleansRebuiltIndexes)
{
    // Three files tell the cases apart: an index in the private folder, a file of another type
    // beside it, and an index in a folder that is not ours. Only the first may go.
    const QString ours = QDir(privateFolder()).filePath(QStringLiteral("old.mdx"));
    const QString oursOther = QDir(privateFolder()).filePath(QStringLiteral("keep.txt"));
    const QString shared = dir.file(QStringLiteral("sharedtmp/otherprogram.mdx"));
    FixtureRecording::WriteFile(ours, "x");
    FixtureRecording::WriteFile(oursOther, "x");
    FixtureRecording::WriteFile(shared, "x");
    {
        // Both indexes are built and destroyed within this block, one without a shell and one with
        // it, so neither a constructor nor a destructor may delete the file.
        CInfoFrameIdx worker;
        CInfoFrameIdx player(&shell);
    }
    EXPECT_TRUE(QFileInfo::exists(ours));

    QString error;
    ASSERT_TRUE(RebuiltIndexCache::CleanAtStart(&error)) << qPrintable(error);
    EXPECT_FALSE(QFileInfo::exists(ours));
    EXPECT_TRUE(QFileInfo::exists(oursOther));
    EXPECT_TRUE(QFileInfo::exists(shared));

    // Without a private folder nothing is cleaned, and the caller hears why.
    EXPECT_FALSE(RebuiltIndexCache::Clean(QString(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(shared));
}

// A recording without an index still loads when its rebuilt index cannot be
// kept (a full or unusable private folder): the records serve from memory.
TEST_F(FrameIndexTest, UnkeptRebuildStillLoadsFromMemory)
{
    FixtureRecording rec = StandardRecording();
    const QString path = rec.Write(dir.file(QStringLiteral("card")), kTitle, false);
    // A plain file takes the place of the parent folder, so the private folder cannot be created
    // beneath it. Unlike a folder without write permission, this also fails for a user who holds
    // every right.
    FixtureRecording::WriteFile(dir.file(QStringLiteral("blocker")), "a file, not a folder");
    SetFolderOverride(Folder::Temp, dir.file(QStringLiteral("blocker/private")));
    CInfoFrameIdx index(&shell);
    ASSERT_EQ(index.LoadFile(path, true, false), 1) << qPrintable(index.LastLoad().error);
    EXPECT_EQ(index.Count(), 35u);
    EXPECT_TRUE(index.TempIndexPath().isEmpty());
    EXPECT_NE(index.ReadFrameData(0, 0), nullptr);
    // The load itself succeeds, so the log is where a user can learn that the next load has to
    // rebuild again. The empty index path above tells callers the same.
    ASSERT_FALSE(shell.logs.isEmpty());
    EXPECT_TRUE(shell.logs.last().contains(QStringLiteral("not kept"))) << qPrintable(shell.logs.last());
}

// A rebuild cut at the record limit serves the load that asked for it but is
// never kept as if it were the recording's index.
TEST_F(FrameIndexTest, RebuildAtTheRecordLimitIsNotKept)
{
    FixtureRecording rec = StandardRecording();
    const QString path = rec.Write(dir.path(), kTitle, false);
    QStringList logs;
    // The second argument is the record limit. The recording has 45 records, so the rebuild stops
    // early and must report itself as incomplete.
    const RebuiltIndexCache cache(privateFolder(), 10);
    const RebuiltIndexCache::Entry entry = cache.Obtain(path, [&](const QString& text) { logs << text; });
    EXPECT_FALSE(entry.complete);
    // What was read up to the limit is still handed over: the 36 byte header and 10 records of 117
    // bytes, 1206 bytes in all.
    EXPECT_EQ(entry.bytes.size(), 36 + 10 * qsizetype(sizeof(MediaFrameInfo)));
    EXPECT_TRUE(entry.path.isEmpty());
    // The pattern ends in a star so that a partly written file with a longer name would be found
    // too, not only a finished index.
    EXPECT_TRUE(QDir(privateFolder()).entryList({QStringLiteral("*.mdx*")}, QDir::Files).isEmpty());
    ASSERT_EQ(logs.size(), 1);
    EXPECT_TRUE(logs[0].contains(QStringLiteral("stopped at 10 records"))) << qPrintable(logs[0]);

    // With the default limit the same recording is read to its end, which shows that the limit
    // alone kept the first result out of the folder.
    const RebuiltIndexCache full(privateFolder());
    const RebuiltIndexCache::Entry kept = full.Obtain(path);
    EXPECT_TRUE(kept.complete);
    EXPECT_TRUE(QFileInfo(kept.path).isFile());
}

TEST_F(FrameIndexTest, PasswordPromptFollowsTheAcceptedPassword)
{
    FixtureRecording withPassword = StandardRecording();
    withPassword.SetPassword(4321);
    const QString p = withPassword.Write(dir.file(QStringLiteral("p")), kTitle);
    FixtureRecording without = StandardRecording();
    const QString none = without.Write(dir.file(QStringLiteral("n")), kTitle);

    CInfoFrameIdx index(&shell);
    const struct {
        QString path;
        int promptsAfter;
    } steps[] = {{p, 1}, {p, 1}, {none, 1}, {p, 2}};
    for (const auto& step : steps) {
        index.Reset();
        ASSERT_EQ(index.LoadFile(step.path, true, false), 1);
        EXPECT_EQ(shell.prompts, step.promptsAfter);
    }
    EXPECT_EQ(index.Password(), 4321u);
    EXPECT_EQ(shell.accepted, 4321u);

    // Cancel: the load fails and the progress is hidden.
    shell.accepted = 0;
    // With the accepted value cleared above the prompt has to appear again, and now it is refused.
    // The value must stay 0 afterwards, or the next load would pass without asking.
    shell.answer = false;
    index.Reset();
    EXPECT_EQ(index.LoadFile(p, true, false), 0);
    EXPECT_EQ(shell.prompts, 3);
    EXPECT_EQ(shell.accepted, 0u);
    EXPECT_EQ(shell.progressShown, shell.progressHidden);
}

// A refused recording leaves nothing loaded: a second load at a time asks
// again instead of reusing the records.
TEST_F(FrameIndexTest, RefusedPasswordLeavesNothingLoaded)
{
    FixtureRecording rec = StandardRecording();
    rec.SetPassword(4321);
    const QString path = rec.Write(dir.path(), kTitle);
    shell.answer = false;
    CInfoFrameIdx index(&shell);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        // The time is passed by reference and a successful seek overwrites it, so each attempt
        // starts from a fresh value.
        std::int64_t at = T0 + 2000;
        EXPECT_EQ(index.LoadFileAtTime(path, at, false), 0) << attempt;
        // The second attempt must prompt too. If records of the refused recording had stayed, the
        // time would lie inside them and the load would be skipped together with its prompt.
        EXPECT_EQ(shell.prompts, attempt);
        EXPECT_EQ(index.Count(), 0u);
        EXPECT_FALSE(index.MediaOpen());
        EXPECT_EQ(index.Record(0), nullptr);
        EXPECT_EQ(index.ReadFrameData(0, 0), nullptr);
        EXPECT_FALSE(index.LastLoad().error.isEmpty());
    }
    EXPECT_EQ(shell.feeds, 0);
}

// One recording however its path is spelt: a second load at a time inside it
// keeps the records.
TEST_F(FrameIndexTest, SameRecordingByCanonicalPath)
{
    FixtureRecording rec = StandardRecording();
    const QString path = rec.Write(dir.file(QStringLiteral("card")), kTitle);
    const QString spelt = dir.file(QStringLiteral("card/./../card/")) + kTitle + QStringLiteral(".mdt");
    // Guards the test itself: if both strings were equal, the second load would prove nothing
    // about paths that are spelt differently.
    ASSERT_NE(spelt, path);
    CInfoFrameIdx index(&shell);
    std::int64_t at = T0 + 1000;
    ASSERT_EQ(index.LoadFileAtTime(path, at, false), 1);
    // Each real load shows the progress once, so an unchanged count after the second call means
    // that the records were reused.
    const int loads = shell.progressShown;
    at = T0 + 3000;
    ASSERT_EQ(index.LoadFileAtTime(spelt, at, false), 1);
    EXPECT_EQ(shell.progressShown, loads);
    // A seek takes the first frame less than 1000 ms before the time. For 3000 the frame at 2000
    // is exactly 1000 ms back and is passed over, so 2500 is taken.
    EXPECT_EQ(at, T0 + 2500);  // the frame whose second holds the time
}

// A worker's index works with the navigator's settings: the same times, the
// same audio channel, the same recording list; without them, no audio.
TEST_F(FrameIndexTest, WorkerIndexTakesTheNavigatorsSettings)
{
    // Three zones are in play: the PC's +540 minutes, the recorder's -300 and none at all. A wrong
    // choice therefore shows at once in the start time.
    ScopedTimeZone tokyo("Asia/Tokyo");
    FixtureRecording rec = StandardRecording(-300);
    const QString path = rec.Write(dir.path(), kTitle);
    // Overrides just the settings a worker has to share and leaves the rest to the base class. No
    // password or progress call is of interest here.
    class Navigator : public FrameIndexShell {
    public:
        bool DisplayTimeInPcZone() const override { return true; }
        int AudioChannel() const override { return 0; }
        QStringList ActiveRecordingList() const override { return {QStringLiteral("a"), QStringLiteral("b")}; }
    } navigatorShell;
    CInfoFrameIdx navigator(&navigatorShell);
    ASSERT_EQ(navigator.LoadFile(path, true, false), 1);
    EXPECT_EQ(navigator.StartMs(), T0 + 540LL * 60 * 1000);

    // The worker gets a copy of the settings instead of the shell, so it can work without calling
    // back into the viewer. Start times must still agree, or a search would report other times
    // than the player shows.
    CInfoFrameIdx worker(navigatorShell.Settings());
    ASSERT_EQ(worker.LoadCompact(path), 1);
    EXPECT_EQ(worker.StartMs(), navigator.StartMs());
    EXPECT_EQ(worker.GetNextFileName(QStringLiteral("a")), QStringLiteral("b"));
    CInfoFrameIdx exporter(navigator.SettingsSnapshot());
    ASSERT_EQ(exporter.OpenIndex(path), 1);
    EXPECT_EQ(exporter.StartMs(), navigator.StartMs());
    std::uint8_t block[1000];
    // The index was given no audio channel directly: the channel comes from the snapshot, which
    // took it from the navigator. The quiet index further down has no channel and gets no audio
    // from the same file.
    EXPECT_EQ(exporter.GetNextAudioFrame(block, sizeof block), 1);

    // The viewer settings give the same snapshot.
    ViewerSettingsValues values;
    values.displayTime = 1;
    values.audioChannel = 0;
    const FrameIndexSettings fromValues = FrameIndexSettings::From(values);
    EXPECT_TRUE(fromValues.displayTimeInPcZone);
    EXPECT_EQ(fromValues.audioChannel, 0);

    // Without settings: the recorder's zone and no audio (AUDIOCH -1).
    CInfoFrameIdx quiet;
    ASSERT_EQ(quiet.OpenIndex(path), 1);
    EXPECT_EQ(quiet.StartMs(), T0 - 300LL * 60 * 1000);
    EXPECT_EQ(quiet.AudioChannel(), -1);
    EXPECT_EQ(quiet.GetNextAudioFrame(block, sizeof block), 0);
}

// Writes an index file of raw bytes beside a valid media file.
QString WriteWithIndex(const test::TempDir& dir, const QString& sub, const QByteArray& index)
{
    FixtureRecording rec = StandardRecording();
    // The media file is complete and valid. Whatever fails in a test that uses this helper is
    // therefore due to the index bytes, and a fallback to scanning the media can succeed.
    const QString path = rec.Write(dir.file(sub), kTitle, false);
    FixtureRecording::WriteFile(ReplaceMediaExtension(path, QStringLiteral(".mdx")), index);
    return path;
}

TEST_F(FrameIndexTest, HostileIndexesFailCleanly)
{
    FixtureRecording rec = StandardRecording();
    // The media layout decides where each frame's data lies, and the index repeats those offsets.
    // So the media bytes are built first, even though their return value is not needed.
    rec.MediaBytes();
    const QByteArray good = rec.IndexBytes();

    QByteArray badMagic = good;
    badMagic[0] = 0;
    QByteArray headerOnly = good.left(36);
    QByteArray shortHeader = good.left(20);

    const struct {
        const char* name;
        QByteArray bytes;
        // The expected results of the four loads in the order they run below. Only the last may
        // fall back to the media file, and it does so for a bad magic. An index that is too short,
        // or has a header but no records, gives 0 there too, although the media file is valid.
        int indexLoad, compactLoad, exportLoad, indexOrScan;
    } cases[] = {
        {"no records", headerOnly, 0, 0, 0, 0},
        {"bad magic", badMagic, 0, 0, 0, 1 /* scans the media file */},
        {"shorter than a header", shortHeader, 0, 0, 0, 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString path = WriteWithIndex(dir, QStringLiteral("h%1").arg(n++), c.bytes);
        CInfoFrameIdx index(&shell);
        EXPECT_EQ(index.LoadFile(path, true, false), c.indexLoad) << c.name;
        index.Reset();
        EXPECT_EQ(index.LoadFile(path, false, true), c.compactLoad) << c.name;
        index.Reset();
        EXPECT_EQ(index.OpenIndex(path), c.exportLoad) << c.name;
        index.Reset();
        EXPECT_EQ(index.LoadFile(path, false, false), c.indexOrScan) << c.name;
    }

    // 500,001 records: refused without reading the file; the index-or-scan
    // load falls back to the media file.
    {
        const QString path = WriteWithIndex(dir, QStringLiteral("big"), good.left(36));
        QFile f(ReplaceMediaExtension(path, QStringLiteral(".mdx")));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Resizing sets the length without writing any records: 36 + 117 * 500001 = 58,500,153
        // bytes, one record above the limit of 500,000. The length alone has to be enough for a
        // refusal.
        ASSERT_TRUE(f.resize(36 + 117LL * 500001));
        f.close();
        CInfoFrameIdx index(&shell);
        EXPECT_EQ(index.LoadFile(path, true, false), 0);
        EXPECT_EQ(index.LoadFile(path, false, true), 0);
        EXPECT_EQ(index.LoadFile(path, false, false), 1);
        // The fallback reads the media file, so all 45 records of every channel and kind are
        // there, not just the 35 of channel 0.
        EXPECT_EQ(index.Count(), rec.frames.size());
    }
}

// The index file is read in chunks and only channel 0's records are kept.
// Long runs of other channels (longer than a chunk, too), chunk ends and a
// trailing partial record must leave every channel-0 record whole, in order,
// with its own frame number.
TEST_F(FrameIndexTest, LongIndexWithOtherChannelsLoadsEveryChannelZeroRecordWhole)
{
    FixtureRecording rec;
    rec.streamHeader.channelCount = 2;
    struct Run {
        int records;
        int everyNthIsChannelZero;  // 0: none of the run
    };
    // The runs hold 26,000 records, of which 3000 + 2500 + 0 + 2334 + 2000 = 9834 belong to
    // channel 0. The mix moves kept records to changing places within a chunk, and the run of 9000
    // makes whole chunks without one.
    const Run runs[] = {{3000, 1}, {5000, 2}, {9000, 0}, {7000, 3}, {2000, 1}};
    std::int64_t t = T0;
    for (const Run& run : runs) {
        for (int i = 0; i < run.records; ++i, t += 7) {
            const bool zero = run.everyNthIsChannelZero > 0 && i % run.everyNthIsChannelZero == 0;
            const std::uint8_t kind = i % 5 == 4 ? kFrameAudio : kFrameVideo;
            MediaFrameInfo& f = rec.Add(MakeFrame(kind, zero ? 0 : 1, t, 0, i % 30 == 0 ? 2 : 1));
            // The running count reaches 26,000 and so fits into 16 bits without repeating. A
            // record that is lost, doubled or moved is then visible in the comparison even where
            // all other fields match.
            f.speed = std::uint16_t(rec.frames.size());  // tells the records apart
            f.eventBits2 = i % 11 == 0 ? kEventBrake : 0;
        }
    }
    rec.MediaBytes();
    QByteArray bytes = rec.IndexBytes();
    bytes.append("partial", 7);
    const QString path = WriteWithIndex(dir, QStringLiteral("long"), bytes);

    CInfoFrameIdx index(&shell);
    ASSERT_EQ(index.LoadFile(path, true, false), 1);
    std::vector<MediaFrameInfo> expected;
    for (const MediaFrameInfo& f : rec.frames)
        if (f.channel == 0)
            expected.push_back(f);
    ASSERT_EQ(index.Count(), expected.size());
    std::uint32_t frame = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const FrameIndexRecord& r = *index.Record(int(i));
        MediaFrameInfo want = expected[i];
        // The one change the load makes to these records is merging the event words. The zone adds
        // nothing here and calibration is off, so every other byte must equal the file, which
        // allows a comparison of the whole packed record.
        want.eventBits |= want.eventBits2;
        ASSERT_EQ(std::memcmp(&r.info, &want, sizeof want), 0) << "record " << i << " of channel 0";
        ASSERT_EQ(Val(r.spare), 0);
        // The expected number rises only when a channel 0 video frame is met, so numbers must run
        // on across chunks and across the long run of the other channel.
        ASSERT_EQ(Val(r.frameNumber), want.kind == kFrameVideo ? ++frame : 0u) << "record " << i;
    }
    EXPECT_EQ(index.VideoFrameCount(0), frame);
}

// The compact load reads a day recording's index whole and a larger one in
// chunks: either way it keeps exactly the video records of channel 0, each
// moved by its own zone, with the OR of both event words and its fields as
// stored, also when the index's name is in another case.
TEST_F(FrameIndexTest, CompactLoadKeepsEveryChannelZeroVideoRecordOfAnyIndex)
{
    struct Case {
        const char* name;
        int records;
        const char* indexExtension;
    };
    // The limit is in bytes, so dividing by the record size gives the largest count that is still
    // read whole; 100 more forces the read in chunks whatever the limit is.
    const int overWhole = int(IndexFileReader::kWholeFileLimit / IndexFileReader::kRecordSize) + 100;
    const Case cases[] = {
        {"a minute's index", 1500, ".mdx"},
        {"larger than a whole read", overWhole, ".mdx"},
        {"index name in capitals", 300, ".MDX"},
    };
    int n = 0;
    for (const Case& c : cases) {
        FixtureRecording rec;
        rec.streamHeader.channelCount = 2;
        std::int64_t t = T0;
        for (int i = 0; i < c.records; ++i, t += 37) {
            // Audio is decided first, then sensor, and the rest is video. The steps 5, 7 and 3
            // share no factor, so each kind falls on both channels and the filter has to test kind
            // and channel together.
            const std::uint8_t kind = i % 5 == 4 ? kFrameAudio : i % 7 == 3 ? kFrameSensor : kFrameVideo;
            MediaFrameInfo& f = rec.Add(MakeFrame(kind, i % 3 == 1 ? 1 : 0, t, 0, i % 30 == 0 ? 2 : 1));
            // Halfway through, the zone grows by 60 minutes, so displayed times jump an hour ahead
            // between two neighbouring records. One shift applied to the whole file would fail in
            // one half.
            f.zoneMinutes = std::int16_t(i < c.records / 2 ? 540 : 600);  // later records a zone further east
            f.eventBits = i % 13 == 0 ? kEventShock : 0;
            f.eventBits2 = i % 11 == 0 ? kEventBrake : 0;
            f.signalBits = std::uint8_t(i % 17 == 0 ? 3 : 0);
            f.alarmBits = std::uint16_t(i % 19 == 0 ? 1 : 0);
            f.speed = std::uint16_t(i);
            f.gpsStatus = 1;
            f.latitude = 3700.0 + i / 1000.0;
            f.heading = std::uint16_t(i % 360);
            f.reserved6 = std::uint16_t(i * 3);
            f.reserved8 = std::uint16_t(i * 5);
        }
        const QString folder = dir.file(QStringLiteral("compact%1").arg(n++));
        const QString path = rec.Write(folder, kTitle, false);
        // The index is written separately from the media so that its extension can be chosen.
        // Where file names are case sensitive, the one in capitals is found only by a lookup that
        // ignores case.
        FixtureRecording::WriteFile(folder + u'/' + kTitle + QLatin1String(c.indexExtension), rec.IndexBytes());

        CInfoFrameIdx index(&shell);
        ASSERT_EQ(index.LoadFile(path, false, true), 1) << c.name;
        // The pointers refer into rec.frames and stay valid because no frame is added after this
        // point.
        std::vector<const MediaFrameInfo*> expected;
        for (const MediaFrameInfo& f : rec.frames)
            if (f.channel == 0 && f.kind == kFrameVideo)
                expected.push_back(&f);
        ASSERT_EQ(index.Count(), expected.size()) << c.name;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const MediaFrameInfo& f = *expected[i];
            const CompactFrameRecord& r = *index.CompactRecord(int(i));
            // Zones are in minutes and record times in seconds: 540 * 60 adds 32,400. Milliseconds
            // are not affected and are compared as stored.
            ASSERT_EQ(Val(r.time), f.time + std::uint32_t(f.zoneMinutes * 60)) << c.name << " record " << i;
            ASSERT_EQ(Val(r.milliseconds), Val(f.milliseconds)) << c.name << " record " << i;
            ASSERT_EQ(Val(r.events), std::uint16_t(f.eventBits | f.eventBits2)) << c.name << " record " << i;
            ASSERT_EQ(Val(r.events2), Val(f.eventBits2)) << c.name << " record " << i;
            ASSERT_EQ(Val(r.signalBits), Val(f.signalBits)) << c.name << " record " << i;
            ASSERT_EQ(Val(r.alarms), Val(f.alarmBits)) << c.name << " record " << i;
            ASSERT_EQ(Val(r.speed), Val(f.speed)) << c.name << " record " << i;
            ASSERT_EQ(Val(r.word92), Val(f.reserved6)) << c.name << " record " << i;
            ASSERT_EQ(Val(r.word103), Val(f.reserved8)) << c.name << " record " << i;
            // The position fields are kept as one block of bytes that starts at gpsStatus.
            // Comparing the block also catches a shift by a byte, which a check of single fields
            // could miss.
            ASSERT_EQ(std::memcmp(r.gpsBlock, reinterpret_cast<const char*>(&f) + offsetof(MediaFrameInfo, gpsStatus),
                                  sizeof r.gpsBlock), 0) << c.name << " record " << i;
        }
        EXPECT_EQ(index.StartMs(), RecordTimeMs(*index.CompactRecord(0))) << c.name;
        EXPECT_EQ(index.EndMs(), RecordTimeMs(*index.CompactRecord(int(index.Count()) - 1))) << c.name;
    }
}

TEST_F(FrameIndexTest, AnIndexOfTrailingBytesAndBadRecordsStillLoads)
{
    FixtureRecording rec = StandardRecording();
    rec.MediaBytes();
    // A record whose data runs past the end of the media file, and one whose
    // offset lies far beyond it.
    rec.frames[0].dataSize = 0xFFFFFF00u;
    // Both sums overflow 32 bits: 0xFFFFFFF0 plus 100 bytes wraps to 84, and 387 plus 0xFFFFFF00
    // wraps to 131. Either result would look like a place inside the file, so the end has to be
    // worked out in a wider type.
    rec.frames[4].dataOffset = 0xFFFFFFF0u;
    QByteArray bytes = rec.IndexBytes();
    bytes.append("trailing", 8);  // fewer than 117 bytes: ignored
    const QString path = WriteWithIndex(dir, QStringLiteral("t"), bytes);
    CInfoFrameIdx index(&shell);
    ASSERT_EQ(index.LoadFile(path, true, false), 1);
    // Bad records stay in the index and are refused only when their data is asked for. The count
    // is the same as for an undamaged recording, and one bad record does not cost the others.
    EXPECT_EQ(index.Count(), 35u);
    EXPECT_EQ(index.ReadFrameData(0, 0), nullptr);
    int fourth = -1;
    for (int i = 0; i < int(index.Count()); ++i)
        if (index.Record(i)->info.dataOffset == 0xFFFFFFF0u)
            fourth = i;
    ASSERT_GE(fourth, 0);
    EXPECT_EQ(index.ReadFrameData(fourth, 0), nullptr);
    EXPECT_NE(index.ReadFrameData(1, 0), nullptr);
}

TEST_F(FrameIndexTest, RecordsPointingIntoTheHeadersAreNotRead)
{
    FixtureRecording rec = StandardRecording();
    rec.MediaBytes();
    // The first frame's data starts at the lowest offset there is: after the
    // two headers and its record (36 + 234 + 117). Three later frames of
    // channel 0 point into the headers or the first record.
    ASSERT_EQ(std::uint32_t{rec.frames[0].dataOffset}, 387u);
    // The values sit at the edges: the first byte of the file, the last byte of the two headers
    // (270 - 1), and the last byte before the first frame's data (387 - 1).
    const std::uint32_t intoHeaders[] = {0, 269, 386};
    const int patched[] = {4, 9, 13};
    for (int k = 0; k < 3; ++k) {
        // The fixed positions depend on the order in which StandardRecording adds its frames.
        // These checks stop the test if that order changes, as a patched sensor record would never
        // be read.
        const MediaFrameInfo& frame = rec.frames[std::size_t(patched[k])];
        ASSERT_EQ(int{frame.kind}, int{kFrameVideo});
        ASSERT_EQ(int{frame.channel}, 0);
        rec.frames[std::size_t(patched[k])].dataOffset = intoHeaders[k];
    }
    const QString path = WriteWithIndex(dir, QStringLiteral("h"), rec.IndexBytes());
    CInfoFrameIdx index(&shell);
    ASSERT_EQ(index.LoadFile(path, true, false), 1);
    int refused = 0;
    for (int i = 0; i < int(index.Count()); ++i) {
        const MediaFrameInfo& info = index.Record(i)->info;
        if (info.kind != kFrameVideo || info.channel != 0)
            continue;
        const bool bad = info.dataOffset < 387;
        // The check works in both directions: a frame below 387 must be refused, and each other
        // frame, including the first at exactly 387, must still be read.
        EXPECT_EQ(index.ReadFrameData(i, 0) == nullptr, bad) << "offset " << info.dataOffset;
        refused += bad;
    }
    // Without this count the test would also pass if the damaged records had been dropped during
    // the load.
    EXPECT_EQ(refused, 3);
}

TEST_F(FrameIndexTest, RecordsFarApartSortConsistently)
{
    // Times about 50 days apart: a 32-bit millisecond difference overflows.
    FixtureRecording rec(T0);
    // 50 days are 4,320,000,000 ms, more than the 4,294,967,296 values of a 32-bit number. A
    // comparison by a shortened difference could then call the later record the earlier one.
    const std::int64_t far = 50LL * 24 * 3600 * 1000;
    const std::int64_t order[] = {T0 + far, T0, T0 + 2 * far, T0 + 500, T0 + far + 1};
    for (std::int64_t t : order) {
        MediaFrameInfo& f = rec.Add(MakeFrame(kFrameVideo, 0, t, 10, 2));
        // Two of the three loads below keep file order unless the records carry this flag, so it
        // is needed for all three to give the same sorted result.
        f.orderFlag = 1;
    }
    const QString path = rec.Write(dir.path(), kTitle);
    for (int form = 0; form < 3; ++form) {
        CInfoFrameIdx index(&shell);
        const int ok = form == 0 ? index.LoadFile(path, true, false)
                     : form == 1 ? index.LoadFile(path, false, false)
                                 : index.ScanMediaFile(path);
        ASSERT_EQ(ok, 1);
        EXPECT_EQ(Times(index), (std::vector<std::int64_t>{T0, T0 + 500, T0 + far, T0 + far + 1, T0 + 2 * far}))
            << form;
    }
}

TEST_F(FrameIndexTest, ScansKeepFileOrderWithoutTheOrderFlag)
{
    FixtureRecording rec(T0);
    rec.Add(MakeFrame(kFrameVideo, 0, T0 + 2000, 10, 2));
    rec.Add(MakeFrame(kFrameVideo, 0, T0 + 1000, 10, 2));
    const QString path = rec.Write(dir.path(), kTitle);
    CInfoFrameIdx index;
    // The frame at 2000 ms was written first and stays first. The records carry no order flag, so
    // neither the index load nor the media scan may sort them.
    ASSERT_EQ(index.LoadFile(path, false, false), 1);
    EXPECT_EQ(Times(index), (std::vector<std::int64_t>{T0 + 2000, T0 + 1000}));
    index.Reset();
    ASSERT_EQ(index.ScanMediaFile(path), 1);
    EXPECT_EQ(Times(index), (std::vector<std::int64_t>{T0 + 2000, T0 + 1000}));
}

// What the track export's walk through a recording's records sees for an
// end second t1: the sensor records it writes (times after t0 up to t1), and
// whether the span goes on in the next recording.
struct TrackWalk {
    std::vector<std::int64_t> written;
    bool goesOn = false;
    bool operator==(const TrackWalk&) const = default;
};

TrackWalk WalkTrack(const CInfoFrameIdx& index, std::int64_t t0, std::int64_t t1)
{
    TrackWalk walk;
    std::int64_t last = std::numeric_limits<std::int64_t>::min();
    bool ended = false;
    for (const FrameIndexRecord& r : index.Records()) {
        // The walk compares whole seconds, while the times it collects are in milliseconds. A
        // record at 3900 ms therefore still belongs to an end at second 3.
        const std::int64_t t = r.info.time;
        if (t > t1) {
            // The first record past the end stops the walk, even if earlier times follow it in the
            // file. The result thus depends on record order, which is what makes this walk a
            // strict test for a load that leaves records out.
            ended = true;
            break;
        }
        last = t;
        if (r.info.kind == kFrameSensor && t > t0)
            walk.written.push_back(CInfoFrameIdx::RecordMs(r.info));
    }
    // The span goes on only if the records ran out before the end second was reached. With t1 = 7,
    // a last record in second 7 is enough to finish, while one in second 6 means that the next
    // recording is needed.
    walk.goesOn = !ended && index.Count() > 0 && last < t1;
    return walk;
}

TEST_F(FrameIndexTest, TrackLoadWalksLikeTheFullLoadInAnyRecordOrder)
{
    // Records out of time order, with and without the order flag, and a
    // recording whose last records are not sensor records.
    const std::int64_t s0 = T0 / 1000;
    const std::int64_t order[] = {3000, 500, 4200, 100, 2500, 6900, 1500, 5100, 200, 6100, 3900, 7800};
    for (const bool flagged : {false, true}) {
        FixtureRecording rec(T0);
        int n = 0;
        for (const std::int64_t ms : order) {
            // Kinds alternate, so the sensor records are those at 3000, 100, 1500 and 6100 ms, and
            // the file ends with an audio record at 7800. A load that kept only sensor records
            // would lose sight of that end.
            const int kind = n % 3 == 0 ? kFrameSensor : n % 3 == 1 ? kFrameVideo : kFrameAudio;
            MediaFrameInfo& f = rec.Add(MakeFrame(kind, 0, T0 + ms, kind == kFrameSensor ? 0 : 10, 2));
            // Only one record, in the middle of the file, carries the flag, so a load that looks
            // just at the first or last record would miss it.
            f.orderFlag = flagged && n == 4 ? 1 : 0;
            ++n;
        }
        const QString path = rec.Write(dir.path(), kTitle);
        CInfoFrameIdx full;
        CInfoFrameIdx track;
        // The restriction is set before the load, because it decides which records are kept while
        // the file is read.
        track.SetTrackOnly(true);
        ASSERT_EQ(full.LoadFile(path, false, false), 1);
        ASSERT_EQ(track.LoadFile(path, false, false), 1);
        // Makes sure that the track load really leaves something out. With equal counts the
        // comparison below would hold without saying anything.
        EXPECT_LT(track.Count(), full.Count());
        // The ranges begin a second before the first record and end after the last, giving 65
        // pairs of start and end for each file, including empty spans and ends beyond the
        // recording.
        for (std::int64_t t0 = s0 - 1; t0 <= s0 + 8; ++t0) {
            for (std::int64_t t1 = t0; t1 <= s0 + 9; ++t1)
                EXPECT_EQ(WalkTrack(track, t0, t1), WalkTrack(full, t0, t1)) << flagged << " " << t0 << " " << t1;
        }
    }
}

TEST_F(FrameIndexTest, ScanSizesChannelStateForTheChannelsItKeeps)
{
    for (int headerChannels : {0, 1}) {
        FixtureRecording rec(T0);
        // The header claims no channel or one, while frames of three channels follow. Sizing the
        // per-channel state by the header would leave no place for channel 1.
        rec.streamHeader.channelCount = std::uint8_t(headerChannels);
        for (int i = 0; i < 4; ++i) {
            rec.Add(MakeFrame(kFrameVideo, 0, T0 + i * 100, 10, 2));
            rec.Add(MakeFrame(kFrameVideo, 1, T0 + i * 100 + 1, 10, 2));
            rec.Add(MakeFrame(kFrameVideo, 2, T0 + i * 100 + 2, 10, 2));  // not kept
        }
        const QString path = rec.Write(dir.file(QString::number(headerChannels)), kTitle, false);
        CInfoFrameIdx index;
        ASSERT_EQ(index.ScanMediaFile(path), 1);
        EXPECT_EQ(index.Count(), 8u);
        EXPECT_EQ(index.ChannelCount(), 2u);
        EXPECT_EQ(index.VideoFrameCount(1), 4u);
        index.IndexChannelFrames(2);
        // The argument 2 moves positions to the last record of each stream. The 8 kept records
        // alternate between channels 0 and 1, so the last one of channel 1 has index 7.
        EXPECT_EQ(index.VideoPos(1), 7);
    }
}

TEST_F(FrameIndexTest, ScanStopsAtTheRecordCap)
{
    FixtureRecording rec(T0);
    rec.frames.reserve(500001);
    for (int i = 0; i < 500001; ++i)
        rec.Add(MakeFrame(kFrameSensor, 0, T0 + i, 0));
    const QString path = rec.Write(dir.path(), kTitle, false);
    // Releases the half million fixture records before the scan builds its own, so that both sets
    // are not held in memory together.
    rec.frames = {};
    CInfoFrameIdx index;
    ASSERT_EQ(index.ScanMediaFile(path), 1);
    // The scan stops at the limit and still succeeds with what it has, whereas an index file with
    // one record too many is refused.
    EXPECT_EQ(index.Count(), 500000u);
}

TEST_F(FrameIndexTest, MediaAsMddOnly)
{
    FixtureRecording rec = StandardRecording();
    const QString path = rec.Write(dir.path(), kTitle, true, true);
    CInfoFrameIdx index(&shell);
    ASSERT_EQ(index.LoadFile(path, true, false), 1);
    EXPECT_TRUE(index.GetFilePath().endsWith(QStringLiteral(".mdd")));
    EXPECT_TRUE(index.MediaOpen());
    EXPECT_EQ(index.GetVehicleId(), QStringLiteral("12GA3456"));
    // An index of -1 reads the frame at the current position, which after a load is the first
    // video frame. Getting data shows that the media was opened under its other extension.
    EXPECT_NE(index.ReadFrameData(-1, 0), nullptr);
    EXPECT_TRUE(shell.logs.isEmpty());
}

TEST_F(FrameIndexTest, OnlyOtherChannelsFailsWithThePathKept)
{
    FixtureRecording rec(T0);
    rec.Add(MakeFrame(kFrameVideo, 1, T0, 10, 2));
    const QString path = rec.Write(dir.path(), kTitle);
    CInfoFrameIdx index(&shell);
    EXPECT_EQ(index.LoadFile(path, true, false), 0);
    // The failed load still remembers which recording was asked for, so a caller can name it,
    // while the result 0 tells that channel 0 has nothing to show.
    EXPECT_EQ(index.GetFilePath(), path);
    EXPECT_EQ(shell.progressShown, shell.progressHidden);
}

TEST_F(FrameIndexTest, SmartCalibrationAndPcZone)
{
    FixtureRecording rec(T0);
    const std::int16_t gx[] = {10, 30, 25};
    for (int i = 0; i < 3; ++i) {
        MediaFrameInfo& v = rec.Add(MakeFrame(kFrameVideo, 0, T0 + i * 100, 10, 2));
        v.gX = gx[i];
        v.gZ = std::int16_t(1000 + i);
        v.zoneMinutes = 60;
        MediaFrameInfo& s = rec.Add(MakeFrame(kFrameSensor, 0, T0 + i * 100 + 50, 0));
        s.gX = std::int16_t(-gx[i]);
        s.zoneMinutes = 60;
    }
    const QString path = rec.Write(dir.path(), kTitle);
    shell.smart = true;
    shell.displayTime = true;
    shell.pcZone = -300;
    CInfoFrameIdx index(&shell);
    ASSERT_EQ(index.LoadFile(path, true, false), 1);
    // Calibration replaces each value by its difference from the one before in the same kind:
    // video 10, 30, 25 becomes 0, 20, -5. Sensor records have their own chain and give 0, -20, 5.
    // Mixing the two would show at once, as their signs are opposite.
    const std::int16_t videoX[] = {0, 20, -5};
    const std::int16_t sensorX[] = {0, -20, 5};
    // The vertical axis works by differences too but keeps a base of 1000: from 1000, 1001, 1002
    // come 1000, 1001 and again 1001, since each step is 1.
    const std::int16_t videoZ[] = {1000, 1001, 1001};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Val(index.Record(2 * i)->info.gX), videoX[i]);
        EXPECT_EQ(Val(index.Record(2 * i)->info.gZ), videoZ[i]);
        EXPECT_EQ(Val(index.Record(2 * i + 1)->info.gX), sensorX[i]);
    }
    // The PC zone of -300 minutes takes the place of the recorder's 60; the two are not added.
    EXPECT_EQ(index.StartMs(), T0 - 300LL * 60 * 1000);
}

TEST_F(FrameIndexTest, CopyTakesAllStateButNotTheFile)
{
    FixtureRecording rec = StandardRecording();
    const QString path = rec.Write(dir.path(), kTitle);
    CInfoFrameIdx index(&shell);
    ASSERT_EQ(index.LoadFile(path, true, false), 1);
    std::int64_t st = 0;
    // Moves the positions away from where a load leaves them. Otherwise a copy that merely set its
    // positions to the start could pass for a real one.
    index.SeekToTime(T0 + 2000, st);
    CInfoFrameIdx copy;
    copy.CopyFrom(index);
    EXPECT_EQ(copy.Count(), index.Count());
    EXPECT_EQ(copy.VideoPos(0), index.VideoPos(0));
    EXPECT_EQ(copy.AudioPos(0), index.AudioPos(0));
    EXPECT_EQ(copy.SensorPos(), index.SensorPos());
    EXPECT_EQ(copy.VideoFrameCount(0), 10u);
    EXPECT_EQ(copy.GetFilePath(), path);
    EXPECT_EQ(copy.EndTimeMs(), index.EndTimeMs());
    EXPECT_NE(copy.EndTimeMs(), 0);
    EXPECT_EQ(copy.SensorAligned(), index.SensorAligned());
    EXPECT_TRUE(copy.SensorAligned());
    EXPECT_EQ(std::memcmp(&copy.StreamHeader(), &index.StreamHeader(), sizeof(MediaStreamHeader)), 0);
    EXPECT_EQ(copy.StreamHeader().magic, kStreamHeaderMagic);
    EXPECT_FALSE(copy.MediaOpen());
    // The copy knows the records and the path but has no open media file, so a read at its current
    // position has no source and gives null.
    EXPECT_EQ(copy.ReadFrameData(-1, 0), nullptr);
    EXPECT_EQ(std::memcmp(copy.Record(5), index.Record(5), sizeof(FrameIndexRecord)), 0);
    // Seeks on the copy use the copied positions of every stream.
    std::int64_t a = 0, b = 0;
    // Copy and source seek to the same time on their own. Equal results need the per-stream lookup
    // data in the copy as well, not just the records.
    index.SeekToTime(T0 + 3700, a);
    copy.SeekToTime(T0 + 3700, b);
    EXPECT_EQ(a, b);
    EXPECT_EQ(copy.VideoPos(0), index.VideoPos(0));

    // Every channel's frame count, not only the first one's.
    CInfoFrameIdx scanned;
    ASSERT_EQ(scanned.ScanMediaFile(path), 1);
    ASSERT_EQ(scanned.VideoFrameCount(1), 10u);
    CInfoFrameIdx scanCopy;
    scanCopy.CopyFrom(scanned);
    EXPECT_EQ(scanCopy.VideoFrameCount(1), 10u);
    EXPECT_EQ(scanCopy.ChannelCount(), scanned.ChannelCount());
}

// ---------------------------------------------------------------------------
// Seeks and searches on a hand-made index

class SeekTest : public FrameIndexTest {
protected:
    // Channel 0 video at 0, 400, 800 (key frames at 0 and 800), a gap, then
    // 3000 and 3400; a type-0 frame at 3200 that seeks pass over. Audio at
    // 10, 1010, 2011 (a gap of 1001 ms), 2511. Sensor at 100, 1100. A single
    // external device record at 500.
    void SetUp() override
    {
        // The base part runs first because it sets the private folder before anything is loaded.
        FrameIndexTest::SetUp();
        FixtureRecording rec(T0);
        auto video = [&](std::int64_t t, int type) { rec.Add(MakeFrame(kFrameVideo, 0, T0 + t, 20, std::uint8_t(type))); };
        auto audio = [&](std::int64_t t, std::uint32_t size = 8) { rec.Add(MakeFrame(kFrameAudio, 0, T0 + t, size)); };
        video(0, 2);
        audio(10);
        rec.Add(MakeFrame(kFrameSensor, 0, T0 + 100, 0));
        video(400, 1);
        rec.Add(MakeFrame(kFrameExternal, 0, T0 + 500, 32));
        video(800, 2);
        audio(1010);
        rec.Add(MakeFrame(kFrameSensor, 0, T0 + 1100, 0));
        audio(2011);
        audio(2511);
        video(3000, 1);
        video(3200, 0);
        video(3400, 1);
        path = rec.Write(dir.path(), kTitle);
        ASSERT_EQ(index.LoadFile(path, true, false), 1);
        // Maps kind and time to the record's index, so the tests can name records by their
        // milliseconds. It is filled from the loaded index and follows its order, not the order of
        // the calls above.
        for (int i = 0; i < int(index.Count()); ++i)
            at[index.Record(i)->info.kind][CInfoFrameIdx::RecordMs(index.Record(i)->info) - T0] = i;
    }
    // Only times that exist in the fixture may be passed: for an unknown one the map's operator
    // would add an entry and return 0, which is a valid index.
    int Video(std::int64_t t) { return at[kFrameVideo][t]; }
    int Audio(std::int64_t t) { return at[kFrameAudio][t]; }

    QString path;
    CInfoFrameIdx index{&shell};
    std::map<int, std::map<std::int64_t, int>> at;
};

TEST_F(SeekTest, SeekToTimeTable)
{
    // A value that no seek can produce, since found times are near T0. It tells a seek that left
    // the caller's time alone from one that wrote the same time back.
    const std::int64_t unchanged = 777;
    const struct {
        std::int64_t t;       // relative to T0
        std::int64_t video;   // expected frame time
        std::int64_t st;      // expected st (relative), or unchanged
        std::int64_t audio;   // expected audio record time, -1 none
        std::int64_t sensor;  // expected sensor time, -1 none
    } cases[] = {
        {-5000, 0, unchanged, -1, -1},   // before the first frame
        {0, 0, 0, 10, 100},              // exact; audio and sensor of the same second
        {999, 0, 0, 10, 100},            // the first second's frame
        {1000, 400, 400, 10, 100},       // T+1000 passes a frame over
        {1399, 400, 400, 1010, 100},
        {1799, 800, 800, 1010, 100},
        {1800, 3000, unchanged, 1010, 100},  // exactly T+1000 of the last frame before a gap
        {2500, 3000, unchanged, 2011, 100},  // inside a gap
        {2999, 3000, unchanged, 2011, 100},
        {99999, 3400, unchanged, 2011, 100}, // after the last frame
    };
    // Audio and sensor take the latest record not after the time, provided another of that stream
    // follows. Hence audio at 2511 and sensor at 1100 never appear, even for 99999. The first
    // record also counts within its own second, so time 0 already gives audio 10 and sensor 100.
    for (const auto& c : cases) {
        std::int64_t st = unchanged;
        // The call returns 1 in each row, also where no frame holds the time. Callers learn of a
        // gap only from their time being left unchanged.
        EXPECT_EQ(index.SeekToTime(T0 + c.t, st), 1);
        EXPECT_EQ(index.VideoPos(0), Video(c.video)) << c.t;
        EXPECT_EQ(st == unchanged ? unchanged : st - T0, c.st) << c.t;
        EXPECT_EQ(index.AudioPos(0), c.audio < 0 ? -1 : Audio(c.audio)) << c.t;
        EXPECT_EQ(index.SensorPos(), c.sensor < 0 ? -1 : at[kFrameSensor][c.sensor]) << c.t;
        EXPECT_EQ(index.ExternalPos(), -1) << c.t;  // the only external record is never chosen
    }
}

TEST_F(SeekTest, SearchesTable)
{
    const int n = int(index.Count());
    // NextRecordOfKind
    EXPECT_EQ(index.NextRecordOfKind(-1, kFrameVideo, 0), Video(0));
    EXPECT_EQ(index.NextRecordOfKind(Video(0), kFrameAudio, 0), Audio(10));
    EXPECT_EQ(index.NextRecordOfKind(n - 1, kFrameVideo, 0), -1);
    EXPECT_EQ(index.NextRecordOfKind(0, kFrameVideo, 1), -1);  // no channel 1 positions
    // A start of -1 means before the first record, but other negative values are refused and not
    // treated as a start from the beginning.
    EXPECT_EQ(index.NextRecordOfKind(-7, kFrameVideo, 0), -1);
    // NextKeyFrameNear
    EXPECT_EQ(index.NextKeyFrameNear(Video(0), 0, 0, true), Video(800));
    // The key frame may lie at most 1000 ms before the time, limit included: at 1800 the one at
    // 800 is accepted, at 1801 none is. Later key frames do not count, so a time before the
    // recording finds nothing. With true as the last argument the time is not used.
    EXPECT_EQ(index.NextKeyFrameNear(-1, 0, T0 + 1800, false), Video(800));
    EXPECT_EQ(index.NextKeyFrameNear(-1, 0, T0 + 1801, false), -1);
    EXPECT_EQ(index.NextKeyFrameNear(-1, 0, T0 + 700, false), Video(0));
    EXPECT_EQ(index.NextKeyFrameNear(-1, 0, T0 - 1, false), -1);
    // PrevVideoRecord skips the type-0 frame
    EXPECT_EQ(index.PrevVideoRecord(Video(3400), 0), Video(3000));
    EXPECT_EQ(index.PrevVideoRecord(0, 0), -1);
    // PrevVideoNear
    EXPECT_EQ(index.PrevVideoNear(0, n, T0 + 2400), Video(3400));
    // The frame must lie between the time and 1000 ms after it: 3000 is just near enough to 2000.
    // Going back from 3000 the next frame is 800, which is before 1500, so there is no result.
    EXPECT_EQ(index.PrevVideoNear(0, Video(3400), T0 + 2000), Video(3000));
    EXPECT_EQ(index.PrevVideoNear(0, Video(3000), T0 + 1500), -1);
    // NextAudioWithin: 1000 ms gap continues, 1001 ms stops
    EXPECT_EQ(index.NextAudioWithin(Audio(10), 0), Audio(1010));
    EXPECT_EQ(index.NextAudioWithin(Audio(1010), 0), -1);
    EXPECT_EQ(index.NextAudioWithin(-1, 0), Audio(10));
    EXPECT_EQ(index.NextAudioWithin(Audio(2511), 0), -1);
    // FindAudioForTime
    EXPECT_TRUE(index.FindAudioForTime(0, T0 + 950));
    EXPECT_EQ(index.AudioPos(0), Audio(10));
    EXPECT_FALSE(index.FindAudioForTime(0, T0 + 1500));
    // A failed search clears the position instead of leaving the one found before, so audio does
    // not go on from an old place.
    EXPECT_EQ(index.AudioPos(0), -1);
    EXPECT_FALSE(index.FindAudioForTime(3, T0));
    // FindKind3Record never takes the last external record
    index.SetExternalPos(-1);
    EXPECT_EQ(index.FindKind3Record(T0 / 1000 + 100), -1);
}

TEST_F(SeekTest, IndexChannelFramesFirstAndLast)
{
    // The argument 2 selects the last record of each stream and 1 the first. Both follow plain
    // order: the single external record is chosen here although seeks never take it.
    index.IndexChannelFrames(2);
    EXPECT_EQ(index.VideoPos(0), Video(3400));
    EXPECT_EQ(index.AudioPos(0), Audio(2511));
    index.IndexChannelFrames(1);
    EXPECT_EQ(index.VideoPos(0), Video(0));
    EXPECT_EQ(index.ExternalPos(), at[kFrameExternal][500]);
}

TEST_F(SeekTest, LoadFileAtTime)
{
    // A time in the loaded recording reuses it.
    std::int64_t st = T0 + 1200;
    EXPECT_EQ(index.LoadFileAtTime(path, st, false), 1);
    EXPECT_EQ(index.VideoPos(0), Video(400));
    // The time is replaced by that of the frame shown. For 1200 the frame at 0 is more than a
    // second back, so 400 is the first that fits.
    EXPECT_EQ(st, T0 + 400);
    EXPECT_EQ(shell.feeds, 1);  // not reloaded
    // In the last second but after the last frame: reused, on the first
    // frame of that second.
    st = T0 + 3999;
    EXPECT_EQ(index.LoadFileAtTime(path, st, false), 1);
    EXPECT_EQ(index.VideoPos(0), Video(3000));
    EXPECT_EQ(shell.feeds, 1);
    // No time: loads and seeks to the last millisecond of the first second.
    st = 0;
    // A time of 0 lies in no recording, so this loads again. The seek then aims at 999 ms of the
    // first second, where the frame at 0 is still less than a second back.
    EXPECT_EQ(index.LoadFileAtTime(path, st, false), 1);
    EXPECT_EQ(shell.feeds, 2);
    EXPECT_EQ(index.VideoPos(0), Video(0));
    EXPECT_EQ(st, T0);
    // Force reloads.
    st = T0 + 1200;
    EXPECT_EQ(index.LoadFileAtTime(path, st, true), 1);
    EXPECT_EQ(shell.feeds, 3);
    // A time outside: 0, the recording stays loaded.
    st = T0 + 60000;
    // The time is outside the loaded records, so the recording is read again, as the feed count
    // below shows. Only then does the search fail, which leaves the new records in place.
    EXPECT_EQ(index.LoadFileAtTime(path, st, false), 0);
    EXPECT_EQ(shell.feeds, 4);
    EXPECT_GT(index.Count(), 0u);
    // Another recording of overlapping time is loaded, not mistaken for this one.
    FixtureRecording other(T0);
    other.Add(MakeFrame(kFrameVideo, 0, T0 + 100, 10, 2));
    const QString otherPath = other.Write(dir.file(QStringLiteral("event")), kTitle);
    st = T0 + 500;
    // The time 500 also lies within the recording loaded before, so comparing times alone would
    // reuse the wrong records. The path has to match as well.
    EXPECT_EQ(index.LoadFileAtTime(otherPath, st, false), 1);
    EXPECT_EQ(st, T0 + 100);
    EXPECT_EQ(index.GetFilePath(), otherPath);
    EXPECT_EQ(index.Count(), 1u);
    // A missing recording fails.
    EXPECT_EQ(index.LoadFileAtTime(dir.file(QStringLiteral("none.mdt")), st, false), 0);
}

TEST_F(SeekTest, NextAudioFrameAndBlocks)
{
    // Sets the position before the first block, so the next call starts with the block at 10 and
    // not with the one after it.
    index.SetAudioPos(0, -1);
    std::uint8_t buffer[16];
    std::size_t copied = 0;
    EXPECT_EQ(index.GetNextAudioFrame(buffer, sizeof buffer, &copied), 1);
    EXPECT_EQ(copied, 8u);
    EXPECT_EQ(index.AudioPos(0), Audio(10));
    // A block longer than the buffer gives what fits, and the audio goes on.
    EXPECT_EQ(index.GetNextAudioFrame(buffer, 4, &copied), 1);
    EXPECT_EQ(copied, 4u);
    EXPECT_EQ(index.AudioPos(0), Audio(1010));
    EXPECT_EQ(index.GetNextAudioFrame(buffer, sizeof buffer, &copied), 0);  // the 1001 ms gap
    shell.audioChannel = 5;
    EXPECT_EQ(index.GetNextAudioFrame(buffer, sizeof buffer, &copied), 0);
}

TEST_F(FrameIndexTest, AudioBlocksGatherWhatFits)
{
    for (std::uint32_t size : {800u, 900u}) {
        FixtureRecording rec(T0);
        rec.Add(MakeFrame(kFrameVideo, 0, T0, 10, 2));
        for (int i = 0; i < 12; ++i)
            rec.Add(MakeFrame(kFrameAudio, 0, T0 + 100 * i, size));
        const QString path = rec.Write(dir.file(QString::number(size)), kTitle);
        CInfoFrameIdx index;
        ASSERT_EQ(index.OpenIndex(path), 1);
        index.SetAudioPos(0, -1);
        std::vector<std::uint8_t> block(CInfoFrameIdx::kAudioBlockSize);
        const std::size_t length = index.GetAudioBlock(0, block.data(), block.size());
        // Only whole blocks are gathered: ten of 800 bytes make 8000, and eight of 900 make 7200,
        // because a ninth would reach 8100 and no longer fit.
        EXPECT_EQ(length, size == 800 ? 8000u : 7200u);
        // The position is that of the last block taken. Record 0 is the video frame, so the tenth
        // audio block is record 10 and the eighth is record 8, and the next call goes on after it.
        EXPECT_EQ(index.AudioPos(0), size == 800 ? 10 : 8);
        EXPECT_EQ(block[0], test::DataByte(1, 0));
        EXPECT_EQ(index.GetAudioBlock(1, block.data(), block.size()), 0u);
    }
}

TEST_F(FrameIndexTest, ReadsFromTwoThreadsThreaded)
{
    FixtureRecording rec = StandardRecording();
    const QString path = rec.Write(dir.path(), kTitle);
    CInfoFrameIdx index(&shell);
    ASSERT_EQ(index.LoadFile(path, true, false), 1);
    std::vector<int> video, audio;
    for (int i = 0; i < int(index.Count()); ++i)
        (index.Record(i)->info.kind == kFrameVideo ? video : audio).push_back(i);
    // A plain int is enough, as only the main thread writes it. The checks come after the join
    // because the loop just counts.
    int videoFailures = 0;
    std::thread feeder([&] {
        std::uint8_t buffer[256];
        for (int round = 0; round < 200; ++round) {
            // Each round starts before the first block and runs until no next one is found. The
            // feeder thus moves the audio position and reads the media file while the main thread
            // reads video from the same index.
            index.SetAudioPos(0, -1);
            while (index.GetNextAudioFrame(buffer, sizeof buffer)) {
            }
        }
    });
    for (int round = 0; round < 200; ++round)
        for (int i : video)
            videoFailures += index.ReadFrameData(i, 0) == nullptr;
    feeder.join();
    EXPECT_EQ(videoFailures, 0);
}

// The audio feeder of 1x play runs while the interface thread seeks, resets
// and loads again: the feeder never reads positions or records that are being
// replaced (asan and tsan watch this one).
TEST_F(FrameIndexTest, SeekAndResetDuringPlayThreaded)
{
    FixtureRecording rec = StandardRecording();
    const QString path = rec.Write(dir.path(), kTitle);
    CInfoFrameIdx index(&shell);
    ASSERT_EQ(index.LoadFile(path, true, false), 1);
    // Both threads use these two variables, so they are atomic. Otherwise the race detector would
    // report the test itself instead of the index.
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread feeder([&] {
        std::uint8_t buffer[CInfoFrameIdx::kAudioBlockSize];
        while (!stop) {
            if (index.GetNextAudioFrame(buffer, sizeof buffer))
                ++blocks;
            // The results are ignored on purpose: after a reset there may be no audio at all. What
            // matters is that these calls run while records and positions are being replaced.
            index.GetAudioBlock(0, buffer, sizeof buffer);
            index.ReadAudioData(-1, 0);
            // Without audio the feeder would spin through short calls. Giving up its time slice
            // lets the main thread reach the load that brings the records back.
            if (index.AudioPos(0) < 0)
                std::this_thread::yield();
        }
    });
    // Until the feeder has played a good number of blocks among the changes.
    for (int round = 0; round < 300 || (blocks < 50 && round < 200000); ++round) {
        std::int64_t found = 0;
        // The steps form a cycle: two kinds of seek, a reset that empties the index, a load that
        // fills it, and a return to the start so that the feeder has blocks to play. The factors
        // 37 and 53 spread the times over the five seconds of the recording.
        switch (round % 5) {
        case 0:
            index.SeekToTime(T0 + (round * 37) % 5000, found);
            break;
        case 1:
            index.FindAudioForTime(0, T0 + (round * 53) % 5000);
            break;
        case 2:
            index.Reset();
            break;
        case 3:
            index.LoadFile(path, true, false);
            break;
        case 4:
            index.SetAudioPos(0, -1);
            index.IndexChannelFrames(1);
            break;
        }
    }
    // The flag has to be set before the join, as the feeder's loop ends only on it.
    stop = true;
    feeder.join();
    // Shows that the threads really overlapped. If the feeder had never played a block, the test
    // would prove nothing about playing during changes.
    EXPECT_GT(blocks.load(), 0);
}

TEST_F(FrameIndexTest, NextFileNameInTheActiveList)
{
    shell.list = {QStringLiteral("/a/1.mdt"), QStringLiteral("/a/2.mdt"), QStringLiteral("/a/3.mdt")};
    CInfoFrameIdx index(&shell);
    EXPECT_EQ(index.GetNextFileName(QStringLiteral("/a/1.mdt")), QStringLiteral("/a/2.mdt"));
    // The last entry has no successor, and the list does not wrap round to its start. The next
    // check shows that names are compared with regard to case, so /A/1.mdt is not in the list.
    EXPECT_EQ(index.GetNextFileName(QStringLiteral("/a/3.mdt")), QString());
    EXPECT_EQ(index.GetNextFileName(QStringLiteral("/A/1.mdt")), QString());
    EXPECT_EQ(index.OpenNextFile(1), 0);
    CInfoFrameIdx quiet;
    EXPECT_EQ(quiet.GetNextFileName(QStringLiteral("/a/1.mdt")), QString());
}

TEST_F(FrameIndexTest, IndexHeaderTimes)
{
    FixtureRecording rec(T0 + 250, 540);
    const QString path = rec.Write(dir.path(), kTitle);
    const QString mdx = ReplaceMediaExtension(path, QStringLiteral(".mdx"));
    // The plain start is in whole seconds and without the zone, so the 250 ms are missing. The
    // zoned form adds both: 540 minutes are 32,400,000 ms, plus 250.
    EXPECT_EQ(ReadIndexStartMs(mdx), T0);
    EXPECT_EQ(ReadIndexZonedStartMs(mdx), T0 + 540LL * 60 * 1000 + 250);
    const SYSTEMTIME zoned = ReadIndexZonedStartTime(mdx);
    EXPECT_EQ(zoned.wHour, 7);  // 22:13:20 + 9 hours
    EXPECT_EQ(zoned.wMilliseconds, 250);
    const SYSTEMTIME plain = ReadIndexStartTime(mdx);
    EXPECT_EQ(plain.wHour, 22);
    EXPECT_EQ(plain.wMilliseconds, 0);
    FixtureRecording::WriteFile(mdx, QByteArray(20, 'x'));
    // 20 bytes are less than the 36 of a header, so there is no time to give: the optional comes
    // back empty and the wall clock form as all zeros.
    EXPECT_FALSE(ReadIndexStartMs(mdx));
    EXPECT_EQ(ReadIndexStartTime(mdx), SYSTEMTIME{});
    EXPECT_FALSE(ReadIndexZonedStartMs(dir.file(QStringLiteral("missing.mdx"))));
    EXPECT_EQ(GetTimeTextFromFileName(path), QStringLiteral("20231114_221320"));
}

}  // namespace
}  // namespace tl

namespace tl {
namespace {

TEST_F(SeekTest, WallClockForms)
{
    // An all-zero time loads and lands on the first frame of the first second.
    SYSTEMTIME st{};
    EXPECT_EQ(index.LoadFileAtTime(path, st, true), 1);
    EXPECT_EQ(st, MsToSystemTime(T0));
    // Inside a gap the caller's time stays.
    SYSTEMTIME mine = MsToSystemTime(T0 + 2500);
    // The frame at 3000 is chosen as in the millisecond form, but it does not hold the time, so
    // the caller keeps 2500. The result is 1 all the same.
    EXPECT_EQ(index.SeekToTime(T0 + 2500, mine), 1);
    EXPECT_EQ(mine, MsToSystemTime(T0 + 2500));
    EXPECT_EQ(index.VideoPos(0), Video(3000));
    EXPECT_TRUE(index.FindAudioForTime(0, MsToSystemTime(T0 + 950)));
    EXPECT_EQ(index.EndTime(), MsToSystemTime(T0 + 3400));
}

}  // namespace
}  // namespace tl

namespace tl {
namespace {


// Asks for times in the PC's zone but leaves the offset itself to the base class, so it comes from
// the time zone the test sets and can differ from record to record.
class PcZoneShell : public FrameIndexShell {
public:
    bool DisplayTimeInPcZone() const override { return true; }
};

TEST_F(FrameIndexTest, PcZoneFollowsDaylightSavingPerRecord)
{
    ScopedTimeZone berlin("Europe/Berlin");
    // 2024-03-31: clocks go from 02:00 to 03:00 in Berlin.
    const std::int64_t before = SystemTimeToMs({2024, 3, 0, 31, 0, 30, 0, 0});
    // The change falls at 01:00 UTC. The first record, at 00:30 UTC, is still at +60 minutes, and
    // this one, at 04:00 UTC, is at +120.
    const std::int64_t after = SystemTimeToMs({2024, 3, 0, 31, 4, 0, 0, 0});
    FixtureRecording rec(before, 540);
    rec.Add(MakeFrame(kFrameVideo, 0, before, 10, 2)).zoneMinutes = 540;
    rec.Add(MakeFrame(kFrameVideo, 0, after, 10, 1)).zoneMinutes = 540;
    const QString path = rec.Write(dir.path(), kTitle);
    PcZoneShell pcZone;
    CInfoFrameIdx index(&pcZone);
    ASSERT_EQ(index.LoadFile(path, true, false), 1);
    EXPECT_EQ(index.StartMs(), before + 60 * 60 * 1000);
    // The distance between start and end grows by one hour against the stored times. A single
    // offset taken from the first record would place the end an hour too early; the recorder's 540
    // minutes must not appear in either.
    EXPECT_EQ(index.EndMs(), after + 120 * 60 * 1000);
    CInfoFrameIdx compact(&pcZone);
    ASSERT_EQ(compact.LoadCompact(path), 1);
    EXPECT_EQ(compact.EndMs(), after + 120 * 60 * 1000);
}

}  // namespace
}  // namespace tl
