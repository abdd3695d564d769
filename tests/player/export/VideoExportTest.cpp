// The video export of a span: generated recordings exported and the files
// read back by ffprobe.
#include "player/export/VideoExport.h"

#include "player/core/TimeHelpers.h"
#include "tests/support/FullDisk.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"
#include "tools/samplecard/SampleCard.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>

namespace tl {
namespace {

// Runs RunVideoExport over generated recordings and checks both the outcome it returns and the
// file it wrote, which ffprobe reads back. The tests share one generated card, made on first use
// and left unchanged; a test that needs other bytes patches a copy of a recording or generates a
// card of its own. Jobs start from the fixture's Job() and write into a temporary folder that
// belongs to the running test, so an empty listing of that folder proves that a failed export left
// nothing. An empty path from the executable lookup makes the fixture skip.
QString Tool(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// ok is set by a video stream alone, so a file with sound but no pictures stays not ok although
// its audio fields are filled.
struct Probed {
    bool ok = false;
    int videoFrames = 0;
    double videoSeconds = 0;
    QString audioCodec;  // empty without sound
    double audioSeconds = 0;
};

// With -count_frames ffprobe reads the whole stream and reports nb_read_frames, the number of
// frames really there, instead of trusting a count stored in the file.
Probed Probe(const QString& file)
{
    Probed p;
    const auto r = test::RunProgram({Tool("ffprobe"), QStringLiteral("-v"), QStringLiteral("error"),
                                     QStringLiteral("-count_frames"), QStringLiteral("-show_streams"),
                                     QStringLiteral("-of"), QStringLiteral("json"), file},
                                    {.timeoutMs = 120000});
    // A failed run gives the zero defaults. Callers that skip ok still fail on them, because the
    // frame counts and lengths they expect are far from zero.
    if (!r.ok())
        return p;
    for (const auto v : QJsonDocument::fromJson(r.out).object()[QStringLiteral("streams")].toArray()) {
        const QJsonObject s = v.toObject();
        if (s[QStringLiteral("codec_type")].toString() == QLatin1String("video")) {
            p.ok = true;
            // ffprobe writes this count and the durations as JSON strings; toInt() straight on the
            // value would give 0.
            p.videoFrames = s[QStringLiteral("nb_read_frames")].toString().toInt();
            p.videoSeconds = s[QStringLiteral("duration")].toString().toDouble();
        } else if (s[QStringLiteral("codec_type")].toString() == QLatin1String("audio")) {
            p.audioCodec = s[QStringLiteral("codec_name")].toString();
            p.audioSeconds = s[QStringLiteral("duration")].toString().toDouble();
        }
    }
    return p;
}

// Two 60-second recordings of one 160 x 120 camera at 10 frames a second
// with sound, one after the other.
struct Card {
    // Owns the folder the paths in result point into, so the two must live and go together.
    test::TempDir dir;
    samplecard::SampleCardResult result;
};

// 120 seconds cut into pieces of 60 give two recordings. Every card gets the same start time,
// which lets a job timed from one card be used on another with these options.
samplecard::SampleCardOptions CardOptions(const QString& out, int fps)
{
    samplecard::SampleCardOptions o;
    o.outDir = out;
    o.start = QStringLiteral("2024-03-15 10:00:00");
    o.durationSeconds = 120;
    o.recordingSeconds = 60;
    o.channels = 1;
    o.fps = fps;
    o.width = 160;
    o.height = 120;
    return o;
}

// The static is filled once, on the first call, and kept until the program ends. A failed
// generation is kept too, and SetUp() reports it for each test. The reference is const because a
// change to these files would reach every later test.
const Card& SharedCard()
{
    static const std::unique_ptr<Card> card = [] {
        auto c = std::make_unique<Card>();
        c->result = samplecard::WriteSampleCard(CardOptions(c->dir.file(QStringLiteral("card")), 10));
        return c;
    }();
    return *card;
}

// A copy of the card's first recording (media and index) in folder, for a
// test that changes its bytes.
QString CopyRecording(const samplecard::WrittenRecording& rec, const QString& folder)
{
    // QFile::copy does not create folders, and it refuses to overwrite, so the target folder must
    // not already hold this recording.
    QDir().mkpath(folder);
    // The file names are kept, so callers can get the index path from the returned one by
    // replacing .mdt with .mdx.
    const QString mdt = QDir(folder).filePath(QFileInfo(rec.mdtPath).fileName());
    const QString mdx = QDir(folder).filePath(QFileInfo(rec.mdxPath).fileName());
    // EXPECT rather than ASSERT: a fatal assertion returns void and would not compile in a
    // function that returns a value.
    EXPECT_TRUE(QFile::copy(rec.mdtPath, mdt));
    EXPECT_TRUE(QFile::copy(rec.mdxPath, mdx));
    return mdt;
}

// Changes every frame record of an index file that change() says it changed.
void PatchIndex(const QString& mdx, const std::function<bool(MediaFrameInfo&)>& change)
{
    QFile f(mdx);
    // A fatal failure here leaves this helper but not the calling test, which goes on with an
    // unpatched index.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // The records follow the file header back to back at a fixed size. An incomplete record at the
    // end fails the bound and is written back as it was.
    for (qsizetype at = sizeof(MediaFileHeader); at + qsizetype(sizeof(MediaFrameInfo)) <= bytes.size();
         at += sizeof(MediaFrameInfo)) {
        MediaFrameInfo info;
        // Copied out and back because a position in the byte array need not be aligned for the
        // struct.
        std::memcpy(&info, bytes.constData() + at, sizeof info);
        if (change(info))
            std::memcpy(bytes.data() + at, &info, sizeof info);
    }
    // readAll() left the position at the end of the file; without the seek the patched bytes would
    // be appended instead of replacing the old ones.
    ASSERT_TRUE(f.seek(0));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

class VideoExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skip returns from SetUp() at once, so no card is generated when ffprobe is absent.
        if (Tool("ffprobe").isEmpty())
            GTEST_SKIP() << "ffprobe not installed";
        ASSERT_TRUE(SharedCard().result.ok) << qPrintable(SharedCard().result.error);
        // The tests index recordings 0 and 1 without further checks and rely on this count.
        ASSERT_EQ(SharedCard().result.recordings.size(), 2u);
    }

    // A job over the shared card from its first recording: seconds from
    // start (card time), with the card's two recordings as the list.
    VideoExportJob Job(const SYSTEMTIME& start, int seconds, bool audio = true) const
    {
        VideoExportJob job;
        const auto& recs = SharedCard().result.recordings;
        job.recording = recs[0].mdtPath;
        // The list is what lets an export go on past the first recording; tests that want it to
        // stop there replace the list.
        for (const auto& r : recs)
            job.indexSettings.recordingList.append(r.mdtPath);
        job.spanStart = start;
        // The end is the last millisecond inside the span: 12 seconds from 10:00:00.000 end at
        // 10:00:11.999. Adding the full 12 seconds would reach into a thirteenth.
        job.spanEnd = MsToSystemTime((SystemTimeToTime(start) + seconds - 1) * 1000 + 999);
        job.audio = audio;
        job.items = kOverlayDateTime;
        job.outputPath = out.file(QStringLiteral("span.mp4"));
        return job;
    }

    // Card time of the first recording's first frame.
    SYSTEMTIME First() const
    {
        CInfoFrameIdx index(FrameIndexSettings{});
        EXPECT_EQ(index.OpenIndex(SharedCard().result.recordings[0].mdtPath), 1);
        // The integer division drops the milliseconds, so 5250 becomes 5000 and spans begin on a
        // whole second.
        return MsToSystemTime(index.StartMs() / 1000 * 1000);
    }

    // Hidden files are listed as well, so a leftover with a dotted name also counts. Subfolders,
    // such as those for copied recordings, do not.
    QStringList Files() const { return QDir(out.path()).entryList(QDir::Files | QDir::Hidden); }

    test::TempDir out;
    // Stays false; the cancel test passes a flag of its own.
    std::atomic<bool> cancel{false};
};

TEST_F(VideoExportTest, SpanGivesFrameRateTimesSecondsWithSoundOnlyWhenAsked)
{
    const SYSTEMTIME first = First();
    for (const bool audio : {true, false}) {
        SCOPED_TRACE(audio);
        int lastProgress = 0;
        const VideoExportOutcome o =
            RunVideoExport(Job(first, 12, audio), cancel, [&](int s) { lastProgress = s; });
        ASSERT_EQ(o.code, kAviOk) << qPrintable(o.error);
        EXPECT_EQ(o.frameRate, 10);
        EXPECT_EQ(o.recordings, 1);
        // Progress is counted in seconds of the span, and the last report equals its full length.
        EXPECT_EQ(lastProgress, 12);
        const Probed p = Probe(o.path);
        // Must hold before the sound checks: a failed probe also has an empty audioCodec and would
        // pass as a file without sound.
        ASSERT_TRUE(p.ok);
        EXPECT_NEAR(p.videoFrames, 120, 1);
        EXPECT_NEAR(p.videoSeconds, 12.0, 0.2);
        if (audio) {
            EXPECT_EQ(p.audioCodec, QStringLiteral("aac"));
            EXPECT_NEAR(p.audioSeconds, 12.0, 0.3);
        } else {
            EXPECT_TRUE(p.audioCodec.isEmpty());
        }
        // Frees the name span.mp4, so the second round does not have to pick a numbered one.
        QFile::remove(o.path);
    }
}

TEST_F(VideoExportTest, SpanGoesOnIntoTheNextRecordingAndKeepsAnEarlierFile)
{
    const SYSTEMTIME first = First();
    QFile earlier(out.file(QStringLiteral("span.mp4")));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("mine");
    earlier.close();
    // From 50 s into the first recording, 20 s: 10 of each.
    const VideoExportJob job = Job(MsToSystemTime(SystemTimeToMs(first) + 50000), 20);
    const VideoExportOutcome o = RunVideoExport(job, cancel);
    ASSERT_EQ(o.code, kAviOk) << qPrintable(o.error);
    EXPECT_EQ(o.recordings, 2);
    // The name is taken, so the export picks the next free one; the 4 bytes of "mine" checked
    // below show that the earlier file was not touched.
    EXPECT_EQ(QFileInfo(o.path).fileName(), QStringLiteral("span-1.mp4"));
    EXPECT_EQ(QFileInfo(earlier.fileName()).size(), 4);
    const Probed p = Probe(o.path);
    EXPECT_NEAR(p.videoFrames, 200, 1);
    EXPECT_NEAR(p.videoSeconds, 20.0, 0.2);
    EXPECT_NEAR(p.audioSeconds, 20.0, 0.3);

    // Without a following recording the span ends with the first one.
    VideoExportJob alone = job;
    // The span still asks for 20 seconds, but just the seconds 50 to 60 exist in this list: 10
    // seconds at 10 frames a second make 100 pictures.
    alone.indexSettings.recordingList = {job.recording};
    const VideoExportOutcome a = RunVideoExport(alone, cancel);
    ASSERT_EQ(a.code, kAviOk);
    EXPECT_EQ(a.recordings, 1);
    EXPECT_NEAR(Probe(a.path).videoFrames, 100, 1);
}

TEST_F(VideoExportTest, StartBetweenKeyFramesBeginsAtTheNextOne)
{
    // The key frame of the start second is not one in this copy: the export
    // begins a second later, at the next key frame.
    const QString mdt = CopyRecording(SharedCard().result.recordings[0], out.file(QStringLiteral("rec")));
    const SYSTEMTIME first = First();
    // Whole seconds of card time, five after the recording's start, to compare with the stored
    // times below.
    const std::int64_t s = SystemTimeToTime(first) + 5;
    int cleared = 0;
    PatchIndex(QString(mdt).replace(QStringLiteral(".mdt"), QStringLiteral(".mdx")), [&](MediaFrameInfo& info) {
        // Stored times are the recorder's; card time adds its zone.
        const std::int64_t card = std::int64_t(info.time) + std::int64_t(info.zoneMinutes) * 60;
        // Type 2 marks a key frame here and type 1 does not; the picture data itself stays as it
        // is.
        if (info.kind == kFrameVideo && info.frameType == 2 && card == s) {
            info.frameType = 1;
            ++cleared;
            return true;
        }
        return false;
    });
    // Guards the premise: with no record changed the export would start at s, and with more than
    // one the second would hold several key frames.
    ASSERT_EQ(cleared, 1);
    VideoExportJob job = Job(MsToSystemTime(s * 1000), 6, false);
    job.recording = mdt;
    job.indexSettings.recordingList = {mdt};
    const VideoExportOutcome o = RunVideoExport(job, cancel);
    ASSERT_EQ(o.code, kAviOk) << qPrintable(o.error);
    EXPECT_EQ(o.firstFrameMs, (s + 1) * 1000);
    // Six seconds were asked for and the first is lost, which leaves 5 x 10 pictures.
    EXPECT_NEAR(Probe(o.path).videoFrames, 50, 1);
}

TEST_F(VideoExportTest, PacingFollowsTheStreamFrameRateAndFallsBackToTen)
{
    // A 30 frames a second recording: its own rate, and 10 when its stream
    // header gives none (every second then keeps 10 of its 30 frames).
    test::TempDir cardDir;
    samplecard::SampleCardOptions options = CardOptions(cardDir.file(QStringLiteral("card")), 30);
    // Equal lengths give a single recording of 8 seconds, enough for the 5-second span.
    options.durationSeconds = options.recordingSeconds = 8;
    const auto card = samplecard::WriteSampleCard(options);
    ASSERT_TRUE(card.ok);
    for (const int headerRate : {30, 0}) {
        SCOPED_TRACE(headerRate);
        const QString mdt = CopyRecording(card.recordings[0], out.file(QStringLiteral("r%1").arg(headerRate)));
        QFile f(mdt);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The rate is the first byte of channelTable, in the stream header that follows the file
        // header of the media file.
        ASSERT_TRUE(f.seek(sizeof(MediaFileHeader) + offsetof(MediaStreamHeader, channelTable)));
        const char rate = char(headerRate);
        ASSERT_EQ(f.write(&rate, 1), 1);
        // Closing writes out the buffered byte before the index and the export open the file.
        f.close();
        CInfoFrameIdx index(FrameIndexSettings{});
        ASSERT_EQ(index.OpenIndex(mdt), 1);
        VideoExportJob job = Job(MsToSystemTime(index.StartMs() / 1000 * 1000), 5, false);
        job.recording = mdt;
        job.indexSettings.recordingList = {mdt};
        job.outputPath = out.file(QStringLiteral("rate%1.mp4").arg(headerRate));
        const VideoExportOutcome o = RunVideoExport(job, cancel);
        ASSERT_EQ(o.code, kAviOk) << qPrintable(o.error);
        const int fps = headerRate ? headerRate : kDefaultExportFrameRate;
        EXPECT_EQ(o.frameRate, fps);
        // At 30 nothing is dropped. At the fallback of 10, 20 of the 30 frames of a second go,
        // which makes 100 over 5 seconds.
        EXPECT_EQ(o.droppedFrames, headerRate ? 0 : 5 * 20);
        const Probed p = Probe(o.path);
        EXPECT_NEAR(p.videoFrames, 5 * fps, 1);
        EXPECT_NEAR(p.videoSeconds, 5.0, 0.2);
    }
}

TEST_F(VideoExportTest, ShortSoundBlocksAreWrittenAtTheirLength)
{
    // Sound blocks of half their size in this copy: the file's sound is half
    // as long as its pictures, not filled up with loud zero bytes.
    const QString mdt = CopyRecording(SharedCard().result.recordings[0], out.file(QStringLiteral("rec")));
    PatchIndex(QString(mdt).replace(QStringLiteral(".mdt"), QStringLiteral(".mdx")), [](MediaFrameInfo& info) {
        if (info.kind != kFrameAudio)
            return false;
        // Changes the length in the index alone; the media file keeps its full blocks.
        info.dataSize /= 2;
        return true;
    });
    VideoExportJob job = Job(First(), 10, true);
    job.recording = mdt;
    job.indexSettings.recordingList = {mdt};
    const VideoExportOutcome o = RunVideoExport(job, cancel);
    ASSERT_EQ(o.code, kAviOk) << qPrintable(o.error);
    // Halved blocks leave 4000 bytes a second, 40000 over 10 seconds. At one byte a sample and
    // 8000 samples a second that is the 5 seconds of sound expected below.
    EXPECT_EQ(o.audioBytes, 10 * 4000);
    const Probed p = Probe(o.path);
    EXPECT_NEAR(p.videoSeconds, 10.0, 0.2);
    EXPECT_NEAR(p.audioSeconds, 5.0, 0.3);
}

TEST_F(VideoExportTest, FailuresLeaveNoFileAndSayWhy)
{
    const SYSTEMTIME first = First();
    struct Case {
        const char* name;
        // Spoils one thing in a job that is otherwise good, so the failure can come from that
        // alone.
        std::function<void(VideoExportJob&)> change;
        int code;
    };
    const Case cases[] = {
        // No key frame inside the span: after the recordings' end.
        {"no key frame", [&](VideoExportJob& j) {
             // The card covers 120 seconds, so a span from 200 to 210.999 seconds lies wholly
             // behind it.
             j.spanStart = MsToSystemTime(SystemTimeToMs(first) + 200000);
             j.spanEnd = MsToSystemTime(SystemTimeToMs(first) + 210999);
         }, kAviError},
        {"no recording", [](VideoExportJob& j) { j.recording = j.recording + QStringLiteral("x.mdt"); }, kAviError},
        {"no folder", [&](VideoExportJob& j) { j.outputPath = out.file(QStringLiteral("none/x.mp4")); }, kAviError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VideoExportJob job = Job(first, 5);
        c.change(job);
        const VideoExportOutcome o = RunVideoExport(job, cancel);
        EXPECT_EQ(o.code, c.code);
        EXPECT_FALSE(o.error.isEmpty());
        EXPECT_TRUE(o.path.isEmpty());
        EXPECT_TRUE(Files().isEmpty()) << qPrintable(Files().join(' '));
    }
}

TEST_F(VideoExportTest, ACardMovedAwayBeforeTheNextRecordingFailsAndLeavesNoFile)
{
    // A card of its own, moved away while its first recording is exported:
    // the second is listed but gone. Ninety seconds are asked for; sixty
    // seconds are no export of them.
    test::TempDir cardDir;
    const QString root = cardDir.file(QStringLiteral("card"));
    samplecard::SampleCardOptions o = CardOptions(root, 10);
    o.fps = 5;
    o.width = 64;
    o.height = 48;
    const auto card = samplecard::WriteSampleCard(o);
    ASSERT_TRUE(card.ok) << qPrintable(card.error);
    ASSERT_EQ(card.recordings.size(), 2u);
    // First() reads the shared card, which fits because CardOptions() gives this one the same
    // start time. The first recording holds 60 of the 90 seconds, so the export must open the
    // second.
    VideoExportJob job = Job(First(), 90);
    job.recording = card.recordings[0].mdtPath;
    job.indexSettings.recordingList = {card.recordings[0].mdtPath, card.recordings[1].mdtPath};
    bool moved = false;
    // The callback runs during the export, so the move happens while the first recording is in
    // use. The flag stops further renames after one succeeds; a failed one is tried again at the
    // next report.
    const VideoExportOutcome outcome = RunVideoExport(job, cancel, [&](int seconds) {
        if (seconds >= 2 && !moved)
            moved = QDir().rename(root, root + QStringLiteral("-moved"));
    });
    EXPECT_TRUE(moved);
    EXPECT_EQ(outcome.code, kAviError);
    // The outcome names the listed recording that could not be read, and the error text begins
    // with the same path.
    EXPECT_EQ(outcome.unreadRecording, card.recordings[1].mdtPath);
    EXPECT_TRUE(outcome.error.startsWith(card.recordings[1].mdtPath)) << qPrintable(outcome.error);
    EXPECT_TRUE(outcome.path.isEmpty());
    EXPECT_TRUE(Files().isEmpty()) << qPrintable(Files().join(' '));

    // Where the list has no next recording the span ends there, whole.
    ASSERT_TRUE(QDir().rename(root + QStringLiteral("-moved"), root));
    // The job still asks for 90 seconds and gets 60, yet this is a success: a listed recording
    // that cannot be opened is an error, the end of the list is not.
    job.indexSettings.recordingList = {card.recordings[0].mdtPath};
    const VideoExportOutcome ended = RunVideoExport(job, cancel);
    EXPECT_EQ(ended.code, kAviOk) << qPrintable(ended.error);
    EXPECT_EQ(ended.recordings, 1);
    // The plain name without a number, and nothing beside it, shows that the failed run left
    // nothing behind.
    EXPECT_EQ(Files(), QStringList{QStringLiteral("span.mp4")});
}

TEST_F(VideoExportTest, CancelLeavesNoFile)
{
    std::atomic<bool> stop{false};
    const VideoExportOutcome o = RunVideoExport(Job(First(), 30), stop, [&](int s) {
        // Set from the progress callback at 5 of 30 seconds, so the export is stopped with part of
        // its output already made.
        if (s >= 5)
            stop.store(true);
    });
    EXPECT_EQ(o.code, kAviCancel);
    EXPECT_TRUE(Files().isEmpty()) << qPrintable(Files().join(' '));
}

TEST_F(VideoExportTest, FullDiskStopsWithOutOfSpaceAndLeavesNoFile)
{
    // Built before the limit applies, so the limited part is the export itself.
    const VideoExportJob job = Job(First(), 60);
    // The verdict comes back as a number: 0 when the code, the path and the text are all right,
    // otherwise 10 plus the export's code, which shows in the failure message which outcome it
    // was.
    const int code = test::RunWithFileSizeLimit(40000, [&] {
        const std::atomic<bool> never{false};
        const VideoExportOutcome o = RunVideoExport(job, never);
        // "too large" comes from the system's text for a write past the file size limit. That
        // error must be reported as out of space, like a full disk.
        return o.code == kAviOutOfSpace && o.path.isEmpty() && o.error.contains(QStringLiteral("too large"))
                   ? 0
                   : 10 + o.code;
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(Files().isEmpty()) << qPrintable(Files().join(' '));
}

}  // namespace
}  // namespace tl
