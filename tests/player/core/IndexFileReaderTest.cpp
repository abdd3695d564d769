// The index file reader hands out every record of each file as stored, also
// when its reading buffer is kept from file to file, when a read happens
// inside another one's callback, and when a file is read whole at once.
#include "player/core/IndexFileReader.h"

#include "tests/support/TempDir.h"
#include "tools/samplecard/MediaFileWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using namespace tl;

// An index of n records whose times count up from first.
QString WriteIndex(const test::TempDir& dir, const QString& name, std::uint32_t first, int n)
{
    std::vector<MediaFrameInfo> records(std::size_t(n), MediaFrameInfo{});
    for (int i = 0; i < n; ++i) {
        records[std::size_t(i)].kind = kFrameSensor;
        records[std::size_t(i)].time = first + std::uint32_t(i);
    }
    const QString path = dir.file(name);
    EXPECT_TRUE(samplecard::WriteIndexFile(path, samplecard::MakeFileHeader(first, 0, 0, true), records));
    return path;
}

std::vector<std::uint32_t> Times(const QString& path, const std::function<void()>& inside = {}, bool readWhole = false)
{
    IndexFileReader reader;
    reader.Open(path, readWhole);
    std::vector<std::uint32_t> times;
    const bool whole = reader.ForEach([&](const char* raw) {
        MediaFrameInfo info;
        IndexFileReader::Copy(info, raw);
        const std::uint32_t time = info.time;  // a packed field: copied, not bound
        times.push_back(time);
        if (inside && times.size() == 3000)
            inside();
    });
    EXPECT_TRUE(whole);
    return times;
}

std::vector<std::uint32_t> Counting(std::uint32_t first, int n)
{
    std::vector<std::uint32_t> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[std::size_t(i)] = first + std::uint32_t(i);
    return v;
}

TEST(IndexFileReader, EveryFileReadsWholeThroughTheKeptBufferAndInsideAnotherRead)
{
    test::TempDir dir;
    // Longer than a chunk, shorter than one, and one in between.
    const QString big = WriteIndex(dir, QStringLiteral("big.mdx"), 1000000, 5000);
    const QString small = WriteIndex(dir, QStringLiteral("small.mdx"), 2000000, 7);
    const QString mid = WriteIndex(dir, QStringLiteral("mid.mdx"), 3000000, 2100);
    EXPECT_EQ(Times(big), Counting(1000000, 5000));
    EXPECT_EQ(Times(small), Counting(2000000, 7));
    EXPECT_EQ(Times(mid), Counting(3000000, 2100));

    // A read in the middle of another's chunk leaves that chunk as it was.
    std::vector<std::uint32_t> inner;
    EXPECT_EQ(Times(big, [&] { inner = Times(mid); }), Counting(1000000, 5000));
    EXPECT_EQ(inner, Counting(3000000, 2100));
}

TEST(IndexFileReader, ReadWholeGivesWhatTheChunkedReadGives)
{
    test::TempDir dir;
    // One past the size read whole is read in chunks instead.
    const int overWhole = int(IndexFileReader::kWholeFileLimit / IndexFileReader::kRecordSize) + 1;
    struct File {
        const char* name;
        int records;
    };
    const File files[] = {{"one.mdx", 1}, {"small.mdx", 7}, {"mid.mdx", 2100}, {"big.mdx", 5000}, {"over.mdx", overWhole}};
    std::uint32_t first = 1000000;
    for (const File& f : files) {
        const QString path = WriteIndex(dir, QString::fromLatin1(f.name), first, f.records);
        IndexFileReader chunked, whole;
        chunked.Open(path);
        whole.Open(path, true);
        EXPECT_EQ(whole.InMemory(), f.records < overWhole) << f.name;
        EXPECT_EQ(whole.GetState(), chunked.GetState()) << f.name;
        EXPECT_EQ(whole.RecordCount(), chunked.RecordCount()) << f.name;
        EXPECT_EQ(whole.FirstRecorderType(), chunked.FirstRecorderType()) << f.name;
        EXPECT_EQ(std::memcmp(&whole.Header(), &chunked.Header(), sizeof(MediaFileHeader)), 0) << f.name;
        EXPECT_TRUE(whole.Usable()) << f.name;
        EXPECT_EQ(Times(path, {}, true), Counting(first, f.records)) << f.name;
        first += 1000000;
    }

    // A whole read inside another's callback gets a buffer of its own and
    // leaves the other's records as they were; the kept buffer serves again after.
    const QString big = dir.file(QStringLiteral("big.mdx"));
    const QString mid = dir.file(QStringLiteral("mid.mdx"));
    std::vector<std::uint32_t> inner;
    EXPECT_EQ(Times(big, [&] { inner = Times(mid, {}, true); }, true), Counting(4000000, 5000));
    EXPECT_EQ(inner, Counting(3000000, 2100));
    EXPECT_EQ(Times(mid, {}, true), Counting(3000000, 2100));

    // A reader opened again forgets the file before, whatever it was.
    IndexFileReader reader;
    reader.Open(big, true);
    reader.Open(dir.file(QStringLiteral("missing.mdx")), true);
    EXPECT_EQ(reader.GetState(), IndexFileReader::State::Missing);
    EXPECT_FALSE(reader.InMemory());
    EXPECT_EQ(reader.RecordCount(), 0);
    reader.Open(dir.file(QStringLiteral("small.mdx")), true);
    std::vector<std::uint32_t> times;
    EXPECT_TRUE(reader.ForEach([&](const char* raw) { times.push_back(std::uint32_t(IndexFileReader::RawTimeMs(raw) / 1000)); }));
    EXPECT_EQ(times, Counting(2000000, 7));
}

}  // namespace
