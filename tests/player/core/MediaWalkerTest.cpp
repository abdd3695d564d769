/*
 * Checks how a media file is walked record by record, over intact files and over files damaged on
 * purpose. WriteSample writes a file with a chosen number of frames per segment and numbers the
 * frames through their milliseconds field; Sequence reads those numbers back from the walk result,
 * so one vector comparison shows which records were found and in what order. The damage tests
 * change the finished file by cutting, appending or overwriting bytes at the offsets the writer
 * reported. They separate a damaged end, which keeps the file usable with the records before it,
 * from bad leading headers, which make it unusable.
 */
#include "player/core/MediaWalker.h"
#include "tests/support/TempDir.h"
#include "tools/samplecard/MediaFileWriter.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace tl;

constexpr std::uint32_t kDataSize = 1000;

MediaStreamHeader StreamHeader()
{
    MediaStreamHeader h{};
    h.magic = kStreamHeaderMagic;
    h.channelCount = 1;
    return h;
}

// A media file with the given number of frames per segment; every frame
// carries kDataSize bytes and its sequence number in the milliseconds field.
struct Sample {
    QString path;
    // Both vectors run in file order across all segments, so the same index means the same frame
    // in each.
    std::vector<std::uint64_t> recordOffsets;
    std::vector<MediaFrameInfo> records;
};

// With segments {3, 2} the frames are numbered 0 to 4, as n runs on across segments. At least one
// entry is needed, because the file is opened only for segment 0. The file name is fixed, so a
// second call with the same directory reuses the path of the earlier Sample.
Sample WriteSample(const tl::test::TempDir& dir, const std::vector<int>& segments)
{
    Sample s;
    s.path = dir.file(QStringLiteral("sample.mdt"));
    samplecard::MediaFileWriter w;
    const QByteArray data(kDataSize, '\x11');
    int n = 0;
    for (std::size_t seg = 0; seg < segments.size(); ++seg) {
        const auto fh = samplecard::MakeFileHeader(1700000000u + std::uint32_t(seg) * 60, 540, 0, false);
        const bool ok = seg == 0 ? w.open(s.path, fh, StreamHeader()) : w.beginSegment(fh, StreamHeader());
        EXPECT_TRUE(ok) << qPrintable(w.error());
        for (int i = 0; i < segments[seg]; ++i) {
            MediaFrameInfo info{};
            info.kind = kFrameAudio;
            info.milliseconds = std::uint16_t(n++);
            EXPECT_TRUE(w.writeFrame(info, data.constData(), kDataSize));
        }
    }
    EXPECT_TRUE(w.close());
    s.records = w.records();
    s.recordOffsets = w.recordOffsets();
    return s;
}

// The ASSERT macros return only from this helper, so after a failure here the calling test still
// runs on.
void Append(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::Append));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

std::vector<int> Sequence(const WalkResult& r)
{
    std::vector<int> v;
    for (const auto& w : r.records)
        v.push_back(w.info.milliseconds);
    return v;
}

TEST(MediaWalker, WalksEverySegment)
{
    tl::test::TempDir dir;
    const Sample s = WriteSample(dir, {3, 2});
    const WalkResult r = WalkMediaFile(s.path);
    ASSERT_TRUE(r.usable) << qPrintable(r.error);
    EXPECT_EQ(r.segments, 2);
    EXPECT_FALSE(r.damagedTail);
    EXPECT_EQ(Sequence(r), (std::vector<int>{0, 1, 2, 3, 4}));
    ASSERT_EQ(r.records.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(r.records[i].segment, i < 3 ? 0 : 1);
        EXPECT_EQ(r.records[i].recordOffset, s.recordOffsets[i]);
        // A frame's data follows its record directly. The unary plus passes a plain value, because
        // EXPECT_EQ binds its arguments to references.
        EXPECT_EQ(+r.records[i].info.dataOffset, s.recordOffsets[i] + sizeof(MediaFrameInfo));
    }
    // The first segment's headers are the ones reported.
    EXPECT_EQ(+r.fileHeader.time, 1700000000u);

    // The single-segment scan stops where the second segment begins, which is
    // not damage.
    const WalkResult single = WalkMediaFile(s.path, WalkOptions{false});
    EXPECT_EQ(Sequence(single), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(single.segments, 1);
    EXPECT_FALSE(single.damagedTail);
}

TEST(MediaWalker, EmptySegmentsAndNoFrames)
{
    tl::test::TempDir dir;
    const Sample s = WriteSample(dir, {0, 0, 2});
    const WalkResult r = WalkMediaFile(s.path);
    // A segment without frames still counts and still takes an index, so the first record found
    // belongs to segment 2.
    EXPECT_EQ(r.segments, 3);
    EXPECT_EQ(Sequence(r), (std::vector<int>{0, 1}));
    EXPECT_EQ(r.records[0].segment, 2);

    const Sample none = WriteSample(dir, {0});
    const WalkResult empty = WalkMediaFile(none.path);
    // Headers alone make a valid file: having no frames is neither an error nor damage.
    EXPECT_TRUE(empty.usable);
    EXPECT_TRUE(empty.records.empty());
    EXPECT_FALSE(empty.damagedTail);
}

TEST(MediaWalker, DamagedEnds)
{
    struct Case {
        const char* name;
        std::vector<int> segments;
        // Cut the file to this size (from the last record's offset), or
        // append bytes; -1 keeps the size.
        qint64 cutAfterLastRecord;
        QByteArray append;
        std::vector<int> expected;
    };
    // The last case appends a valid file header and then 100 zero bytes where the stream header
    // would have to start, so no second segment may be counted. Its cast gives the temporary
    // header a reference whose address can be taken; the temporary lives until the whole
    // initializer is done, and QByteArray has copied the bytes by then.
    const std::vector<Case> cases = {
        // The record is whole, its data is cut: it is still taken.
        {"cut mid-frame", {3}, qint64(sizeof(MediaFrameInfo) + kDataSize / 2), {}, {0, 1, 2}},
        // Only part of the last record is left: it is not taken.
        {"cut mid-record", {3}, 50, {}, {0, 1}},
        {"garbage block", {3}, -1, QByteArray(300, '\x5A'), {0, 1, 2}},
        {"short garbage", {3}, -1, QByteArray(60, '\x5A'), {0, 1, 2}},
        {"file header only", {2}, -1,
         QByteArray(reinterpret_cast<const char*>(&static_cast<const MediaFileHeader&>(
                        samplecard::MakeFileHeader(1, 0, 0, false))),
                    sizeof(MediaFileHeader))
             + QByteArray(100, '\0'),
         {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tl::test::TempDir dir;
        const Sample s = WriteSample(dir, c.segments);
        if (c.cutAfterLastRecord >= 0) {
            // The new size counts from the start of the last record. A value of 50 leaves 50 bytes
            // of that record, while the mid-frame case keeps the whole record and 500 of its 1000
            // data bytes.
            ASSERT_TRUE(QFile::resize(s.path, qint64(s.recordOffsets.back()) + c.cutAfterLastRecord));
        }
        if (!c.append.isEmpty())
            Append(s.path, c.append);
        const WalkResult r = WalkMediaFile(s.path);
        EXPECT_TRUE(r.usable);
        EXPECT_EQ(Sequence(r), c.expected);
        EXPECT_TRUE(r.damagedTail);
        // Whatever was cut or appended, the damaged end must not be counted as another segment.
        EXPECT_EQ(r.segments, 1);
    }
}

TEST(MediaWalker, HugeDataSizeEndsTheWalk)
{
    tl::test::TempDir dir;
    const Sample s = WriteSample(dir, {2});
    // The second record claims almost 4 GiB of data.
    QFile f(s.path);
    // ReadWrite keeps the existing content, so only the four bytes at the seek position change;
    // opening with WriteOnly alone would truncate the file.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(qint64(s.recordOffsets[1]) + 13));
    // Added to an offset in 32 bits, this value would wrap and step 16 bytes backwards. The walk
    // has to see that the data reaches past the end of the file; the record itself is whole and is
    // still reported.
    const std::uint32_t huge = 0xFFFFFFF0u;
    f.write(reinterpret_cast<const char*>(&huge), 4);
    f.close();
    const WalkResult r = WalkMediaFile(s.path);
    EXPECT_EQ(Sequence(r), (std::vector<int>{0, 1}));
    EXPECT_TRUE(r.damagedTail);
}

TEST(MediaWalker, UnusableFiles)
{
    tl::test::TempDir dir;
    EXPECT_FALSE(WalkMediaFile(dir.file(QStringLiteral("missing.mdt"))).usable);

    const QString empty = dir.write(QStringLiteral("empty.mdt"), {});
    const WalkResult e = WalkMediaFile(empty);
    EXPECT_FALSE(e.usable);
    EXPECT_FALSE(e.error.isEmpty());
    EXPECT_EQ(e.segments, 0);

    // A file header and a stream header cut short.
    const Sample s = WriteSample(dir, {1});
    // The stream header starts at byte 36, right after the file header, and only 100 bytes of it
    // are left.
    ASSERT_TRUE(QFile::resize(s.path, 36 + 100));
    const WalkResult shortHeader = WalkMediaFile(s.path);
    EXPECT_FALSE(shortHeader.usable);
    EXPECT_FALSE(shortHeader.error.isEmpty());
    EXPECT_TRUE(shortHeader.records.empty());

    // Wrong magics: not usable.
    for (qint64 at : {qint64(0), qint64(36)}) {
        const Sample bad = WriteSample(dir, {2});
        QFile f(bad.path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(at));
        f.write("\0\0\0\0", 4);
        // Closing writes out QFile's buffer; without it the walk could still read the old magic
        // from the file.
        f.close();
        const WalkResult r = WalkMediaFile(bad.path);
        EXPECT_FALSE(r.usable) << at;
        EXPECT_FALSE(r.error.isEmpty()) << at;
    }
}

TEST(MediaWalker, RecordLimit)
{
    tl::test::TempDir dir;
    const Sample s = WriteSample(dir, {5});
    WalkOptions o;
    o.maxRecords = 3;
    const WalkResult r = WalkMediaFile(s.path, o);
    EXPECT_EQ(Sequence(r), (std::vector<int>{0, 1, 2}));
    // The flag tells a walk stopped by the limit, here after 3 of 5 frames, from one that reached
    // the end of the file.
    EXPECT_TRUE(r.recordLimitReached);
}

}  // namespace
