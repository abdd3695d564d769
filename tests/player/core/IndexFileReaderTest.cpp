// The index file reader hands out every record of each file as stored, also
// when its reading buffer is kept from file to file and when a read happens
// inside another one's callback.
#include "player/core/IndexFileReader.h"

#include "tests/support/TempDir.h"
#include "tools/samplecard/MediaFileWriter.h"

#include <gtest/gtest.h>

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

std::vector<std::uint32_t> Times(const QString& path, const std::function<void()>& inside = {})
{
    IndexFileReader reader;
    reader.Open(path);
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

}  // namespace
