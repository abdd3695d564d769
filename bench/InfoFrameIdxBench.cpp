// Loading a full-size frame index (500,000 records) the way the navigator
// does, next to a plain read of the same file; a seek at its end; a rebuild
// of the index from the media data file.
#include "player/core/InfoFrameIdx.h"

#include "common/Folders.h"
#include "player/core/IndexFileReader.h"
#include "player/core/RebuiltIndexCache.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace tl;

constexpr int kRecords = CInfoFrameIdx::kMaxRecords;
constexpr std::int64_t kStartMs = 1700000000000LL;

// A recording of `records` frame records (media data file and index) in a folder.
struct RecordingFiles {
    QString mediaPath;
    QString indexPath;

    // Builds both files in memory and writes them at the end. The media file is a file header, a
    // stream header and the records; the index is a file header and the same records, byte for
    // byte.
    RecordingFiles(const QDir& folder, int records)
    {
        mediaPath = folder.filePath(QStringLiteral("0000000001_20231114_221320_001.mdt"));
        indexPath = folder.filePath(QStringLiteral("0000000001_20231114_221320_001.mdx"));
        MediaFileHeader fh{};
        fh.magic = kMediaFileMagic;
        fh.time = std::uint32_t(kStartMs / 1000);
        MediaStreamHeader sh{};
        sh.magic = kStreamHeaderMagic;
        sh.channelCount = 1;
        QByteArray media(reinterpret_cast<const char*>(&fh), sizeof fh);
        media.append(reinterpret_cast<const char*>(&sh), sizeof sh);
        // The index header starts as a copy of the media header, so both carry the same start
        // time; only the magic and the kind letters are changed.
        MediaFileHeader ih = fh;
        ih.magic = kIndexFileMagic;
        std::memcpy(ih.kindLetters, "mdx", 3);
        QByteArray index(reinterpret_cast<const char*>(&ih), sizeof ih);
        media.reserve(qsizetype(sizeof(MediaFrameInfo)) * records + 300);
        index.reserve(qsizetype(sizeof(MediaFrameInfo)) * records + 36);
        // A video frame, an audio block and a sensor record in turn, 10 ms apart.
        for (int i = 0; i < records; ++i) {
            MediaFrameInfo r{};
            r.magic = kFrameInfoMagic;
            r.kind = std::uint8_t(i % 3 == 0 ? kFrameVideo : i % 3 == 1 ? kFrameAudio : kFrameSensor);
            // Only video records get a type: 2 for every thirtieth video frame, 1 for the others.
            // Video falls on i = 0, 3, 6 and so on, so type 2 lands on i = 0, 90, 180.
            r.frameType = r.kind == kFrameVideo ? ((i / 3) % 30 == 0 ? 2 : 1) : 0;
            const std::int64_t ms = kStartMs + std::int64_t(i) * 10;
            // The time is split into whole seconds and a remainder: i = 150 gives 1700000001500
            // ms, stored as 1700000001 and 500.
            r.time = std::uint32_t(ms / 1000);
            r.milliseconds = std::uint16_t(ms % 1000);
            r.gZ = 1000;
            // This must be taken before the append below: the current size is where this record
            // will start, so adding the record's size gives the offset just past it. With no data
            // bytes, the next record starts at that same offset.
            r.dataOffset = std::uint32_t(media.size() + qsizetype(sizeof r));
            r.dataSize = 0;
            media.append(reinterpret_cast<const char*>(&r), sizeof r);
            index.append(reinterpret_cast<const char*>(&r), sizeof r);
        }
        Write(mediaPath, media);
        Write(indexPath, index);
    }

    static void Write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
    }
};

struct Fixture {
    // Declared first because the constructor derives its paths from it; the folder and the files
    // in it are removed when the fixture is destroyed.
    QTemporaryDir dir;
    QString mediaPath;
    QString indexPath;

    Fixture()
    {
        // Redirects the temporary folder into the fixture's own directory. BM_RebuildFromMedia
        // asks for that folder, so it has to obtain the fixture first.
        SetFolderOverride(Folder::Temp, dir.filePath(QStringLiteral("private")));
        const RecordingFiles files(QDir(dir.path()), kRecords);
        mediaPath = files.mediaPath;
        indexPath = files.indexPath;
    }
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void BM_PlainRead(benchmark::State& state)
{
    Fixture& f = Shared();
    const QByteArray name = QFile::encodeName(f.indexPath);
    for (auto _ : state) {
        const int fd = ::open(name.constData(), O_RDONLY);
        const off_t size = lseek(fd, 0, SEEK_END);
        // A new, uninitialised buffer on each pass, so the timing includes allocating it and
        // mapping its pages, which BM_PlainReadWarmBuffer leaves out.
        std::unique_ptr<char[]> buffer(new char[std::size_t(size)]);
        benchmark::DoNotOptimize(::pread(fd, buffer.get(), std::size_t(size), 0));
        ::close(fd);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(QFile(f.indexPath).size()));
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

// The same read into a buffer that is already mapped: the copy alone.
void BM_PlainReadWarmBuffer(benchmark::State& state)
{
    Fixture& f = Shared();
    const QByteArray name = QFile::encodeName(f.indexPath);
    const std::size_t size = std::size_t(QFile(f.indexPath).size());
    // Filling with a value writes to each page before the loop starts, which keeps page faults out
    // of the timed reads.
    std::vector<char> buffer(size, 1);
    for (auto _ : state) {
        const int fd = ::open(name.constData(), O_RDONLY);
        benchmark::DoNotOptimize(::pread(fd, buffer.data(), size, 0));
        ::close(fd);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(size));
}
BENCHMARK(BM_PlainReadWarmBuffer)->Unit(benchmark::kMillisecond);

void BM_NavigatorLoad(benchmark::State& state)
{
    Fixture& f = Shared();
    CInfoFrameIdx index;
    for (auto _ : state) {
        index.Reset();
        // The media path is passed and 1 counts as success; the throughput below is nevertheless
        // worked out from the size of the index file, to compare with the plain reads.
        if (index.LoadFile(f.mediaPath, true, false) != 1)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(index.Count());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(QFile(f.indexPath).size()));
}
BENCHMARK(BM_NavigatorLoad)->Unit(benchmark::kMillisecond);

void BM_SeekToTimeAtEnd(benchmark::State& state)
{
    Fixture& f = Shared();
    CInfoFrameIdx index;
    if (index.LoadFile(f.mediaPath, true, false) != 1) {
        state.SkipWithError("load failed");
        return;
    }
    // The load and this lookup stay outside the loop, so only the seek is timed.
    const std::int64_t t = index.EndMs();
    for (auto _ : state) {
        std::int64_t st = 0;
        index.SeekToTime(t, st);
        benchmark::DoNotOptimize(st);
    }
}
BENCHMARK(BM_SeekToTimeAtEnd)->Unit(benchmark::kMicrosecond);

void BM_RebuildFromMedia(benchmark::State& state)
{
    Fixture& f = Shared();
    const QString folder = StandardFolder(Folder::Temp);
    const RebuiltIndexCache cache(folder);
    for (auto _ : state) {
        state.PauseTiming();
        // Removes the index left by the previous pass so that Obtain has to rebuild it; the timer
        // is paused so the deletion is not counted.
        QDir(folder).remove(RebuiltIndexCache::Name(f.mediaPath));
        state.ResumeTiming();
        if (cache.Obtain(f.mediaPath).bytes.isEmpty())
            state.SkipWithError("rebuild failed");
    }
}
BENCHMARK(BM_RebuildFromMedia)->Unit(benchmark::kMillisecond);

// The least any load that keeps the records must do: read the index file and
// copy each record into a fresh record array, nothing else. What is left of
// a real load beyond this is its own per-record work.
int CopyOnly(const char* indexPath)
{
    IndexFileReader reader;
    reader.Open(QString::fromLocal8Bit(indexPath));
    if (!reader.Usable())
        return 1;
    // The array is sized once from the reader's record count, so the callback only fills slots in
    // file order and never grows it.
    FrameRecords records(static_cast<std::size_t>(reader.RecordCount()));
    std::size_t kept = 0;
    if (!reader.ForEach([&](const char* raw) {
            FrameIndexRecord& slot = records[kept++];
            IndexFileReader::Copy(slot.info, raw);
            // These two fields lie outside the copied info, so they are set separately.
            slot.spare = 0;
            slot.frameNumber = 0;
        }))
        return 1;
    std::printf("%zu\n", kept);
    return 0;
}

}  // namespace

// The two helper modes return before the benchmark library starts and before Shared() is called,
// so they never write the full-size fixture.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // --write DIR [RECORDS]: only writes the recording (for bench/index_load_bench.sh).
    if (argc >= 3 && std::strcmp(argv[1], "--write") == 0) {
        const int records = argc >= 4 ? std::atoi(argv[3]) : kRecords;
        QDir().mkpath(QString::fromLocal8Bit(argv[2]));
        // The count is clamped to 1 through kRecords: text that is not a number reads as 0 and
        // becomes 1, while 600000 becomes 500000.
        const RecordingFiles files(QDir(QString::fromLocal8Bit(argv[2])), std::clamp(records, 1, kRecords));
        std::printf("%s\n", qPrintable(files.mediaPath));
        return 0;
    }
    // --copy-only FILE.mdx: the bare read and copy (for bench/index_load_bench.sh).
    if (argc >= 3 && std::strcmp(argv[1], "--copy-only") == 0)
        return CopyOnly(argv[2]);
    benchmark::Initialize(&argc, argv);
    // Creates the files up front, so that writing them does not fall into the run of whichever
    // benchmark comes first.
    Shared();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
