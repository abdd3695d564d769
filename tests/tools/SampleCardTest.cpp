/*
 * Generates sample cards and checks them from several sides: the recordings the writer reports,
 * the media files as the walker reads them, the raw bytes of index and time-table files, and the
 * folder tree. Many tests read one shared card that is written on first use and kept for the whole
 * run, so they must leave its files as they are. Tests that need other options write a card into a
 * temporary folder of their own, and two of these compare file hashes with the shared card. The
 * writer's reported counts and flags serve as expected values for what is read back from disk.
 * Argument parsing and the mu-law conversion are tested without a card.
 */
#include "tests/tools/SampleCardSupport.h"

#include "tests/support/RunProgram.h"

#include "common/Profile.h"
#include "player/core/ExternalRecord.h"
#include "player/core/MediaWalker.h"
#include "player/core/RecordTimeTable.h"
#include "player/core/RecordingPassword.h"
#include "tools/samplecard/ToneAudio.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace {

using namespace tl;
using tl::samplecard::WrittenRecording;

// A file that cannot be opened gives an empty array, not an error, so callers check the size
// before they copy structs out of the bytes.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The returned reference stays valid for the whole run because the card behind it is a
// function-local static.
const samplecard::SampleCardResult& Card()
{
    const auto& card = tl::test::SharedTinyCard();
    // EXPECT is needed here because the ASSERT macros return without a value and do not compile in
    // a function that returns one. A failed write is therefore reported in each test that calls
    // this, and the test goes on.
    EXPECT_TRUE(card.result.ok) << qPrintable(card.result.error);
    return card.result;
}

// Adds the zone to the stored seconds, so the result is the recorder's own clock read as if it
// were UTC. With zone 540 that adds 32400 seconds. The cast to 64 bits comes before the
// multiplication by 1000, which would overflow 32 bits.
qint64 WallMs(const MediaFrameInfo& r)
{
    return (qint64(r.time) + r.zoneMinutes * 60) * 1000 + r.milliseconds;
}

TEST(SampleCard, RecordingsAndDamagedCasesAsPlanned)
{
    const auto& card = Card();
    ASSERT_EQ(card.recordings.size(), 5u);
    // The first recording is clean and has the full counts of 5 seconds.
    const WrittenRecording& clean = card.recordings[0];
    // Five seconds at 10 frames a second give 50 frames for each of the two channels. Five key
    // frames among 50 means one for each second of video.
    EXPECT_EQ(clean.counts.videoPerChannel, (std::vector<int>{50, 50}));
    EXPECT_EQ(clean.counts.keyFramesChannel0, 5);
    EXPECT_EQ(clean.counts.audio, 50);
    EXPECT_EQ(clean.counts.sensor, 50);
    EXPECT_EQ(clean.counts.external3 + clean.counts.external4, 5);
    EXPECT_EQ(clean.title, QStringLiteral("0000000001_20240315_095950_001"));
    EXPECT_TRUE(clean.mdtPath.endsWith(QStringLiteral("/media/20240315/09/0000000001_20240315_095950_001.mdt")));
    // The third recording begins in the next hour.
    EXPECT_TRUE(card.recordings[1].mdtPath.contains(QStringLiteral("/media/20240315/09/")));
    // This recording starts at 10:00:00, ten seconds after 09:59:50. The one before starts at
    // 09:59:55 and is filed under 09, so the start time picks the hour folder.
    EXPECT_TRUE(card.recordings[2].mdtPath.contains(QStringLiteral("/media/20240315/10/")));

    // Each damaged case once.
    int twoSegments = 0, partialIndex = 0, noIndex = 0, cut = 0;
    for (const auto& r : card.recordings) {
        // Each comparison adds 0 or 1, so the sums count the recordings with that damage. Only the
        // cut one is tied to a place, the last recording; the other cases may fall on any.
        twoSegments += r.segments == 2;
        partialIndex += r.indexPartialTail;
        noIndex += r.mdxPath.isEmpty();
        cut += r.cutMidFrame;
    }
    EXPECT_EQ(twoSegments, 1);
    EXPECT_EQ(partialIndex, 1);
    EXPECT_EQ(noIndex, 1);
    EXPECT_EQ(cut, 1);
    EXPECT_TRUE(card.recordings.back().cutMidFrame);

    // The hard braking 12 s after the start makes the third recording an event.
    std::vector<bool> events;
    for (const auto& r : card.recordings)
        events.push_back(r.event);
    // With recordings of five seconds, second 12 falls in index 12 / 5 = 2, which covers seconds
    // 10 to 15. The braking must not mark its neighbours.
    EXPECT_EQ(events, (std::vector<bool>{false, false, true, false, false}));
}

TEST(SampleCard, WalkerSeesWhatWasWritten)
{
    for (const WrittenRecording& rec : Card().recordings) {
        // Adds the recording's title to any failure in the loop body, which otherwise would not
        // show which of the five files failed.
        SCOPED_TRACE(rec.title.toStdString());
        const WalkResult walk = WalkMediaFile(rec.mdtPath);
        // A failed ASSERT leaves the whole test, not just this turn of the loop, so the recordings
        // after it are not checked.
        ASSERT_TRUE(walk.usable) << qPrintable(walk.error);
        EXPECT_EQ(walk.segments, rec.segments);
        // A file cut in the middle of a frame is still usable: the walker returns the records
        // before the cut and flags the tail.
        EXPECT_EQ(walk.damagedTail, rec.cutMidFrame);
        EXPECT_EQ(walk.streamHeader.channelCount, 2);
        EXPECT_EQ(DecodeRecordingPassword(walk.streamHeader.password), 1234);
        // The file header holds time and zone apart, as the frame records do, so the same sum
        // gives the wall-clock second to compare.
        EXPECT_EQ(std::int64_t(walk.fileHeader.time) + walk.fileHeader.zoneMinutes * 60,
                  rec.startWallSeconds);

        // Reading a missing key through operator[] gives 0, so a kind that never occurs fails the
        // comparison below and does not throw.
        std::map<std::pair<int, int>, int> byKindChannel;
        int key0 = 0, ext3 = 0, ext4 = 0;
        qint64 previous = 0;
        for (const WalkedRecord& w : walk.records) {
            ++byKindChannel[{w.info.kind, w.info.channel}];
            key0 += w.info.kind == kFrameVideo && w.info.channel == 0 && w.info.frameType == 2;
            // Everything that is not type 4 is counted as type 3 here. The moment-fields test is
            // the one that insists on exactly these two types.
            if (w.info.kind == kFrameExternal)
                ++(w.info.externalType == kExternalType4 ? ext4 : ext3);
            // Equal times are allowed, since records of both channels and of several kinds can
            // share one 100 ms step.
            EXPECT_GE(WallMs(w.info), previous);  // in time order
            previous = WallMs(w.info);
        }
        EXPECT_EQ(byKindChannel[std::make_pair(int(kFrameVideo), 0)], rec.counts.videoPerChannel[0]);
        EXPECT_EQ(byKindChannel[std::make_pair(int(kFrameVideo), 1)], rec.counts.videoPerChannel[1]);
        EXPECT_EQ(byKindChannel[std::make_pair(int(kFrameAudio), 0)], rec.counts.audio);
        EXPECT_EQ(byKindChannel[std::make_pair(int(kFrameSensor), 0)], rec.counts.sensor);
        EXPECT_EQ(ext3, rec.counts.external3);
        EXPECT_EQ(ext4, rec.counts.external4);
        EXPECT_EQ(key0, rec.counts.keyFramesChannel0);
        // Compares the size of the whole walk as well, because a record with an unexpected kind or
        // channel would go unnoticed in the separate counts above.
        EXPECT_EQ(int(walk.records.size()), rec.counts.total());
        // Must come before front() and back(), which are undefined on an empty vector.
        ASSERT_FALSE(walk.records.empty());
        EXPECT_EQ(WallMs(walk.records.front().info), rec.startWallSeconds * 1000);
        if (!rec.cutMidFrame) {
            // The last step begins 100 ms before the end, so a five-second recording ends with a
            // record at start + 4900 ms. A cut file has lost its end and is left out.
            EXPECT_EQ(WallMs(walk.records.back().info), rec.startWallSeconds * 1000 + rec.seconds * 1000 - 100);
        }
    }
}

TEST(SampleCard, IndexCopiesTheRecords)
{
    for (const WrittenRecording& rec : Card().recordings) {
        SCOPED_TRACE(rec.title.toStdString());
        // Builds the path an index would have beside the media file, so that a recording reported
        // without one can be checked for a stray file on disk.
        const QString mdx = QString(rec.mdtPath).replace(QStringLiteral(".mdt"), QStringLiteral(".mdx"));
        if (rec.mdxPath.isEmpty()) {
            EXPECT_FALSE(QFile::exists(mdx));
            continue;
        }
        const QByteArray index = ReadAll(rec.mdxPath);
        // The 50 extra bytes are less than one 117-byte record, so they stand for an index whose
        // last entry is incomplete.
        const qsizetype tail = rec.indexPartialTail ? 50 : 0;
        // The layout is a 36-byte header followed by 117 bytes for each record. An index of 205
        // records has 36 + 117 * 205 = 24021 bytes, or 24071 with the partial tail.
        ASSERT_EQ(index.size(), qsizetype(36 + 117 * rec.indexRecords + tail));
        MediaFileHeader h;
        std::memcpy(&h, index.constData(), sizeof h);
        // The unary plus makes a copy of the value. The test macros take their arguments by
        // reference, which a field of a packed struct does not allow.
        EXPECT_EQ(+h.magic, kIndexFileMagic);
        EXPECT_EQ(QByteArray(h.kindLetters, 3), QByteArray("mdx"));

        const WalkResult walk = WalkMediaFile(rec.mdtPath);
        // Equal counts are a precondition for the loop, which reads one index entry for each
        // walked record and would otherwise run past the end of the buffer.
        ASSERT_EQ(std::size_t(rec.indexRecords), walk.records.size());
        for (std::size_t i = 0; i < walk.records.size(); ++i) {
            // The index entry must match the media file's record byte for byte, including its data
            // offset, which is a position in the media file and not in the index.
            ASSERT_EQ(0, std::memcmp(index.constData() + 36 + 117 * i, &walk.records[i].info, 117)) << i;
        }
    }
}

TEST(SampleCard, MomentFieldsSensorGpsAndEvents)
{
    const auto& recs = Card().recordings;
    const WalkResult walk = WalkMediaFile(recs[2].mdtPath);  // 10-15 s: the hard braking
    ASSERT_TRUE(walk.usable);
    const QByteArray file = ReadAll(recs[2].mdtPath);
    // Sensor records are gathered in a pass of their own, keyed by 100 ms step, so the video check
    // below does not depend on which of the two comes first in the file.
    std::map<qint64, MediaFrameInfo> sensorAt;
    for (const WalkedRecord& w : walk.records) {
        if (w.info.kind == kFrameSensor)
            sensorAt[WallMs(w.info) / 100] = w.info;
    }
    bool braking = false;
    for (const WalkedRecord& w : walk.records) {
        const MediaFrameInfo& r = w.info;
        if (r.kind == kFrameSensor) {
            // A sensor record has no data block after it; its readings are all fields of the
            // record itself.
            EXPECT_EQ(+r.dataSize, 0u);
            EXPECT_EQ(r.gpsStatus, 1);
            // NMEA ddmm.mmmm around Seoul.
            EXPECT_GT(+r.latitude, 3730.0);
            EXPECT_LT(+r.latitude, 3740.0);
            // The last two whole digits are minutes, so 12655 is 126 degrees 55 minutes and the
            // upper bound 12700 is 127 degrees, only five minutes further east.
            EXPECT_GT(+r.longitude, 12655.0);
            EXPECT_LT(+r.longitude, 12700.0);
            EXPECT_LT(+r.heading, 360);
            EXPECT_GT(+r.gZ, 500);
            // Holds only when each bit set in eventBits2 is also set in eventBits. With 0110 and
            // 0010 the AND gives 0010 and passes; with 0100 and 0010 it gives 0 and fails.
            EXPECT_EQ(r.eventBits & r.eventBits2, +r.eventBits2);  // ORed in
            EXPECT_EQ(+r.recorderType, 4);
            // One record must show both the brake bit and the strong negative gX. The OR keeps
            // that result through the rest of the loop, and it is checked after it.
            braking |= (r.eventBits2 & kEventBrake) != 0 && r.gX < -300;
        } else if (r.kind == kFrameVideo) {
            // A video frame carries the sensor fields of its 100 ms step.
            const auto it = sensorAt.find(WallMs(r) / 100);
            // Stops the test before the iterator is dereferenced if a frame has no sensor record
            // in its step.
            ASSERT_NE(it, sensorAt.end());
            // Compares bytes 45 to 116 of the two records, 72 in all. The bytes before that hold
            // what belongs to each record alone, such as its data offset at byte 9.
            EXPECT_EQ(0, std::memcmp(reinterpret_cast<const char*>(&r) + 45,
                                     reinterpret_cast<const char*>(&it->second) + 45, 117 - 45));
            EXPECT_EQ(+r.width, 160);
            EXPECT_EQ(+r.height, 120);
            VideoFrameHeader vh;
            // Copied out and not cast in place, since a data offset in the file gives no promise
            // of alignment. These are the bytes that Channel0Stream strips from each frame.
            std::memcpy(&vh, file.constData() + r.dataOffset, sizeof vh);
            EXPECT_EQ(CheckVideoFrameHeader(vh, r.dataSize), VideoHeaderCheck::Valid);
        } else if (r.kind == kFrameAudio) {
            ASSERT_EQ(+r.dataSize, std::uint32_t(samplecard::kAudioBlockBytes));
            const QByteArray block = file.mid(r.dataOffset, 800);
            // 0xFF and 0x7F are the mu-law codes of 0 and -1, so a block made up of these two
            // alone would carry no tone.
            EXPECT_NE(block.count('\xFF') + block.count('\x7F'), 800) << "silent block";
        } else if (r.kind == kFrameExternal) {
            // The zone is already added in WallMs, so the value is read as UTC. Reading it as
            // local time would shift it a second time by the zone of the test machine.
            const QDateTime wall = QDateTime::fromMSecsSinceEpoch(WallMs(r), Qt::UTC);
            if (r.externalType == kExternalType3) {
                // The size is asserted before the copy, so the struct is not filled from bytes
                // that belong to the next record.
                ASSERT_EQ(+r.dataSize, 32u);
                ExternalRecordType3 x;
                std::memcpy(&x, file.constData() + r.dataOffset, sizeof x);
                // The record stores the year as an offset from 2000, so 2024 is held as 24.
                EXPECT_EQ(x.year + 2000, wall.date().year());
                EXPECT_EQ(x.second, wall.time().second());
                EXPECT_GT(+x.latitude, 37300000);
            } else {
                ASSERT_EQ(+r.externalType, kExternalType4);
                ASSERT_EQ(+r.dataSize, 39u);
                ExternalRecordType4 x;
                std::memcpy(&x, file.constData() + r.dataOffset, sizeof x);
                EXPECT_EQ(x.minute, wall.time().minute());
                EXPECT_EQ(x.second, wall.time().second());
                // Whole-number division drops the minutes and leaves the degrees: 3735 / 100 is
                // 37.
                EXPECT_EQ(x.latitudeDegMin / 100, 37);
                EXPECT_EQ(x.longitudeDegMin / 100, 126);
            }
        }
    }
    EXPECT_TRUE(braking);
    // One entry for each 100 ms of five seconds. Two sensor records in the same step would
    // overwrite each other in the map and make it smaller than 50.
    EXPECT_EQ(sensorAt.size(), 50u);
}

TEST(SampleCard, CardTree)
{
    const auto& card = Card();
    const QString root = tl::test::SharedTinyCard().dir.file(QStringLiteral("card"));

    ProfileFile ini;
    ASSERT_TRUE(ini.load(root + QStringLiteral("/config/setting.ini")));
    EXPECT_EQ(ini.readString(u"DEVICE", u"CH0_TITLE"),
              QStringLiteral("\\u0046\\u0052\\u004F\\u004E\\u0054"));  // FRONT
    EXPECT_EQ(ini.readString(u"EVENT", u"ALARMIN1_TITLE"), QStringLiteral("\\uBE44\\uC0C1"));
    EXPECT_TRUE(ini.readString(u"EVENT", u"SIGNAL3_TITLE").startsWith(QStringLiteral("\\u0042")));
    EXPECT_TRUE(ini.hasKey(u"EVENT", u"ALARMOUT1_TITLE"));
    // The 20 passed in differs from the expected 10, so the check cannot pass by getting its own
    // argument back.
    EXPECT_EQ(ini.readInt(u"RECORD", u"EVTREC_PRE", 20), 10);
    EXPECT_TRUE(ReadAll(root + QStringLiteral("/device_info/version.ini")).contains("VERSION="));
    // The daily driving logs' folder; the identity files only on request.
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/driving")).isDir());
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("/device_info/drid.ini")));

    // Copies exactly two folder levels below media/normal and media/event.
    for (const auto& r : card.recordings) {
        const QString kind = r.event ? QStringLiteral("event") : QStringLiteral("normal");
        // Cuts day and hour out of the title by position. In 0000000001_20240315_095950_001 the
        // day starts at 11, after ten digits and an underscore, and the hour 09 at 20.
        const QString day = r.title.mid(11, 8), hour = r.title.mid(20, 2);
        const QString copy = root + QStringLiteral("/media/%1/%2/%3/%4.mdt").arg(kind, day, hour, r.title);
        EXPECT_EQ(ReadAll(copy), ReadAll(r.mdtPath)) << qPrintable(copy);
        // The copy has an index exactly when its recording has one, so the recording without an
        // index stays without one here too.
        EXPECT_EQ(QFile::exists(QString(copy).replace(QStringLiteral(".mdt"), QStringLiteral(".mdx"))),
                  !r.mdxPath.isEmpty());
    }

    // One record-time table per hour, in the day folder.
    ASSERT_EQ(card.rttFiles.size(), 2);
    EXPECT_TRUE(card.rttFiles[0].endsWith(QStringLiteral("/media/20240315/20240315_09.rtt")));
    EXPECT_TRUE(card.rttFiles[1].endsWith(QStringLiteral("/media/20240315/20240315_10.rtt")));
    const QByteArray rtt = ReadAll(card.rttFiles[1]);
    // Smallest table for two cameras: 36 bytes of file header, 12 of data header, then 60 bytes a
    // camera, one for each minute, which makes 168. The 24-byte spans follow.
    ASSERT_GE(rtt.size(), 48 + 2 * 60);
    RttFileHeader fh;
    RttDataHeader dh;
    std::memcpy(&fh, rtt.constData(), sizeof fh);
    std::memcpy(&dh, rtt.constData() + 36, sizeof dh);
    EXPECT_EQ(+fh.magic, kRttFileMagic);
    EXPECT_EQ(+dh.magic, kRttDataMagic);
    ASSERT_EQ(+dh.cameraRows, 2);
    // Whatever lies beyond those 168 bytes is spans: 240 bytes in all would give 72 / 24 = 3. The
    // remainder check after it rules out a partial span.
    const int spans = (rtt.size() - 48 - 2 * 60) / 24;
    EXPECT_EQ((rtt.size() - 48 - 2 * 60) % 24, 0);
    EXPECT_EQ(spans, 3);  // the recordings from 10:00:00 on
    // Minute 0 of hour 10: normal and event recordings; the rest empty.
    for (int row = 0; row < 2; ++row) {
        // The three recordings from 10:00:00 to 10:00:15 share minute 0, so their flags are
        // combined in this one byte: normal from two of them, event from the braking one.
        EXPECT_EQ(std::uint8_t(rtt[48 + row * 60]), kRecNormal | kRecEvent | kRecGsensor);
        EXPECT_EQ(std::uint8_t(rtt[48 + row * 60 + 1]), 0);
    }
    RttSpan first;
    std::memcpy(&first, rtt.constData() + 48 + 120, sizeof first);
    // Numbering runs on across the hour: the first span of this table is the card's third
    // recording, not number 1.
    EXPECT_EQ(+first.sequence, 3u);
    // The last record is at 4.9 seconds, and cutting that to whole seconds leaves 4, not the full
    // length of 5.
    EXPECT_EQ(std::uint64_t(first.end - first.start), 4u);  // ends at the second of its last record
    EXPECT_EQ(std::int64_t(first.start), card.recordings[2].startWallSeconds);
    // Hour 9: the first two recordings, normal ones, in minute 59.
    const QByteArray rtt9 = ReadAll(card.rttFiles[0]);
    // Byte 59 of the first camera's row is the hour's last minute, which holds both recordings
    // from 09:59:50 on. Exact equality also shows that no event flag is set.
    EXPECT_EQ(std::uint8_t(rtt9[48 + 59]), kRecNormal);
    EXPECT_EQ(std::uint8_t(rtt9[48 + 58]), 0);
    EXPECT_EQ(rtt9.size(), 48 + 120 + 2 * 24);
}

// Channel 0's frames without their 40-byte headers, as one H.264 stream.
QString Ffprobe()
{
    // findExecutable returns an empty string when the program is not on the path, and the test
    // below uses that to skip.
    return QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
}

// Frames ffprobe decodes from a raw H.264 file, with the picture size.
QString CountFrames(const QString& path)
{
    // A raw stream has no container, so the format is named outright. ffprobe prints fields in its
    // own order, width and height before the frame count, whatever the order asked for, which
    // gives text like 160,120,50.
    const auto r = tl::test::RunProgram({Ffprobe(), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                                         QStringLiteral("h264"), QStringLiteral("-count_frames"),
                                         QStringLiteral("-select_streams"), QStringLiteral("v:0"),
                                         QStringLiteral("-show_entries"),
                                         QStringLiteral("stream=nb_read_frames,width,height"), QStringLiteral("-of"),
                                         QStringLiteral("csv=p=0"), path},
                                        {.timeoutMs = 60000});
    // A failure comes back as text too, so the caller's comparison fails with the reason in its
    // message.
    if (!r.ok())
        return QStringLiteral("ffprobe failed: ") + QString::fromStdString(r.describe());
    return QString::fromUtf8(r.out).trimmed();
}

TEST(SampleCard, Channel0VideoDecodesWithFfprobe)
{
    if (Ffprobe().isEmpty())
        GTEST_SKIP() << "ffprobe not installed";
    const auto& rec = Card().recordings[0];
    tl::test::TempDir tmp;
    const QString whole = tmp.write(QStringLiteral("ch0.h264"), tl::test::Channel0Stream(rec.mdtPath));
    EXPECT_EQ(CountFrames(whole), QStringLiteral("160,120,50"));
    // A key frame in the middle decodes on its own (its parameter sets travel with it).
    const QString key = tmp.write(QStringLiteral("key.h264"), tl::test::Channel0Stream(rec.mdtPath, 20));
    EXPECT_EQ(CountFrames(key), QStringLiteral("160,120,1"));
}

QMap<QString, QByteArray> TreeHashes(const QString& root)
{
    QMap<QString, QByteArray> out;
    // Only files are listed, so an empty folder leaves no trace in the result.
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Keys are paths relative to the root, which lets two cards in different folders compare
        // equal. The map sorts them, so the order in which the iterator finds files does not
        // matter.
        out[QDir(root).relativeFilePath(path)] =
            QCryptographicHash::hash(ReadAll(path), QCryptographicHash::Sha256);
    }
    return out;
}

TEST(SampleCard, SameOptionsSameBytes)
{
    const QString first = tl::test::SharedTinyCard().dir.file(QStringLiteral("card"));
    tl::test::TempDir dir;
    auto options = tl::test::TinyCardOptions(dir.file(QStringLiteral("again")));
    options.threads = 1;  // a different number of encoder threads changes nothing
    const auto again = samplecard::WriteSampleCard(options);
    ASSERT_TRUE(again.ok) << qPrintable(again.error);
    const auto a = TreeHashes(first), b = TreeHashes(options.outDir);
    // Five recordings with media file and index, each in two places, make 20. The recording
    // without an index takes away 2, and the ini files and tables add 4, so 22 files are expected.
    // The count also keeps two empty trees from passing as equal.
    EXPECT_EQ(a.size(), 2 + 2 + 5 * 2 * 2 - 2);  // ini files, tables, recordings and copies
    EXPECT_EQ(a, b);
}

TEST(SampleCard, DrivingLogsComeBesideAnUnchangedCard)
{
    const QString first = tl::test::SharedTinyCard().dir.file(QStringLiteral("card"));
    tl::test::TempDir dir;
    auto options = tl::test::TinyCardOptions(dir.file(QStringLiteral("driving")));
    options.driving = true;
    const auto card = samplecard::WriteSampleCard(options);
    ASSERT_TRUE(card.ok) << qPrintable(card.error);
    ASSERT_EQ(card.drivingFiles.size(), 24);
    EXPECT_TRUE(card.drivingFiles[0].endsWith(QStringLiteral("/driving/0000000001_20240315_000000.drv")));
    auto hashes = TreeHashes(options.outDir);
    // The loop header has no increment because erase already returns the next element; stepping
    // again would skip one.
    for (auto it = hashes.begin(); it != hashes.end();)
        it = it.key().startsWith(QStringLiteral("driving/")) ? hashes.erase(it) : std::next(it);
    // With the logs taken out, the rest must match the shared card, which was written without the
    // driving option.
    EXPECT_EQ(hashes, TreeHashes(first));
}

TEST(SampleCard, OneEncoderThreadManyChannelsTwoSegments)
{
    tl::test::TempDir dir;
    auto o = tl::test::TinyCardOptions(dir.file(QStringLiteral("four")));
    o.durationSeconds = 3;
    o.recordingSeconds = 3;
    o.channels = 4;
    o.threads = 1;
    o.damaged = false;
    o.segments = 2;
    o.password = 0;
    const auto card = samplecard::WriteSampleCard(o);
    ASSERT_TRUE(card.ok) << qPrintable(card.error);
    ASSERT_EQ(card.recordings.size(), 1u);
    const WalkResult walk = WalkMediaFile(card.recordings[0].mdtPath);
    EXPECT_EQ(walk.segments, 2);
    EXPECT_EQ(+walk.streamHeader.password, 0);
    EXPECT_EQ(+walk.streamHeader.channelCount, 4);
    // Three seconds at 10 frames a second give 30 frames for each of the four channels, even with
    // a single encoder thread.
    EXPECT_EQ(card.recordings[0].counts.videoPerChannel, (std::vector<int>{30, 30, 30, 30}));
    EXPECT_EQ(int(walk.records.size()), card.recordings[0].counts.total());
    // The second segment starts at the middle second.
    int firstInSecond = -1;
    for (const auto& w : walk.records) {
        // Segments count from 0, so 1 is the second one. If no record belongs to it, the result
        // stays at -1 and the check after the loop fails.
        if (w.segment == 1) {
            firstInSecond = int(WallMs(w.info) - card.recordings[0].startWallSeconds * 1000);
            break;
        }
    }
    // Half of three seconds in whole numbers is 1, so the second segment begins 1000 ms after the
    // start.
    EXPECT_EQ(firstInSecond, 1000);
}

TEST(SampleCard, RefusesBadOptionsAndUsedFolders)
{
    tl::test::TempDir dir;
    auto o = tl::test::TinyCardOptions(dir.file(QStringLiteral("x")));
    o.width = 161;
    EXPECT_FALSE(samplecard::WriteSampleCard(o).ok);
    // Starts again from good options, so that the refusal below comes from the date and not from
    // the width set before.
    o = tl::test::TinyCardOptions(dir.file(QStringLiteral("x")));
    // 2024 is a leap year, but February still ends on the 29th.
    o.start = QStringLiteral("2024-02-30 10:00:00");
    EXPECT_FALSE(samplecard::WriteSampleCard(o).ok);
    // A folder with something in it is left alone.
    dir.write(QStringLiteral("used/keep.txt"), "mine");
    o = tl::test::TinyCardOptions(dir.file(QStringLiteral("used")));
    const auto r = samplecard::WriteSampleCard(o);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    // Refusing is not enough: the file that was there before must still have its contents.
    EXPECT_EQ(dir.read(QStringLiteral("used/keep.txt")), QByteArray("mine"));
}

TEST(SampleCard, CommandLine)
{
    QString error;
    // The zone's value begins with a minus sign and must be taken as a number, not as another
    // option; the device id holds a space and must stay whole.
    const auto o = samplecard::ParseSampleCardArguments(
        {"--out", "/tmp/c", "--start", "2023-12-31 23:59:00", "--minutes", "2", "--recording-seconds", "30",
         "--channels", "3", "--fps", "15", "--size", "320x240", "--zone", "-300", "--password", "4321",
         "--segments", "2", "--damaged", "--device-id", "TRK 7", "--imei", "356938035643809"},
        &error);
    // Must hold before the result is dereferenced below.
    ASSERT_TRUE(o) << qPrintable(error);
    EXPECT_EQ(o->outDir, QStringLiteral("/tmp/c"));
    EXPECT_EQ(o->start, QStringLiteral("2023-12-31 23:59:00"));
    EXPECT_EQ(o->durationSeconds, 120);
    EXPECT_EQ(o->recordingSeconds, 30);
    EXPECT_EQ(o->channels, 3);
    EXPECT_EQ(o->fps, 15);
    EXPECT_EQ(o->width, 320);
    EXPECT_EQ(o->height, 240);
    EXPECT_EQ(o->zoneMinutes, -300);
    EXPECT_EQ(o->password, 4321);
    EXPECT_EQ(o->segments, 2);
    EXPECT_TRUE(o->damaged);
    EXPECT_EQ(o->deviceId, QStringLiteral("TRK 7"));
    EXPECT_EQ(o->imei, QStringLiteral("356938035643809"));

    // The first two rows lack a usable output folder. The others give a good one, so the refusal
    // has to come from the option after it.
    const std::vector<QStringList> bad = {
        {},
        {"--out"},
        {"--out", "/tmp/c", "--minutes", "zero"},
        {"--out", "/tmp/c", "--size", "320"},
        {"--out", "/tmp/c", "--password", "12"},
        {"--out", "/tmp/c", "--segments", "3"},
        {"--out", "/tmp/c", "--imei", "35693803-564"},
        {"--out", "/tmp/c", "--bogus"},
    };
    for (const QStringList& args : bad) {
        // Cleared on each turn, so a message left by an earlier row cannot satisfy the check for a
        // reason.
        error.clear();
        EXPECT_FALSE(samplecard::ParseSampleCardArguments(args, &error)) << qPrintable(args.join(' '));
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(SampleCard, MulawTone)
{
    EXPECT_EQ(samplecard::LinearToMulaw(0), 0xFF);
    // -32768 is the edge case, as its positive counterpart does not fit in 16 bits. It must end at
    // the loudest negative code and not wrap round.
    EXPECT_EQ(samplecard::LinearToMulaw(-32768), 0x00);
    EXPECT_EQ(samplecard::LinearToMulaw(32767), 0x80);
    // The codes are stored inverted, with the top bit set for positive samples. So -1 gets 0x7F,
    // which differs from the code of 0 in the sign bit alone.
    EXPECT_EQ(samplecard::LinearToMulaw(-1), 0x7F);
}

}  // namespace
