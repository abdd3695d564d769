// The AVI writer, the sound capture and the screen recording's worker, with
// the files checked by ffprobe.
#include "player/core/AviWriter.h"
#include "player/core/PanelRecorder.h"
#include "player/core/SoundCapture.h"

#include "tests/player/core/AviProbe.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tl {
namespace {

using test::FakeSoundHub;
using test::ProbeFile;
using test::WaitFor;

// Checks recording from the bottom up: the AVI writer alone, the sound capture on a fake device,
// the plain functions for pane layout and file names, and last the recorder that runs writer and
// capture on a worker thread. Written files are judged by reading them back, through ffprobe or
// from their header bytes. Noise pictures with fixed seeds give JPEGs large enough to reach the
// split size after a few frames. Where another thread does the work, a test waits for a counter to
// reach its value before it goes on. The recorder tests move a clock of their own, so frame times
// do not depend on the machine's speed.
QImage noisePicture(int width, int height, quint32 seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = 0xff000000u | (random.generate() & 0xffffffu);
    }
    return image;
}

QByteArray jpegOf(const QImage& image)
{
    CJpegImage jpeg;
    return jpeg.EncodeToMemory(image);
}

// The bytes of the first chunk with this id in a RIFF file (a plain scan is
// enough for the headers at the start of our files).
QByteArray chunkAfter(const QByteArray& file, const QByteArray& marker, const QByteArray& id)
{
    // Each stream has a "strf" chunk of its own, so the search starts at the stream's type marker:
    // from "auds" on, the next "strf" is the sound format and not the picture's.
    const qsizetype start = file.indexOf(marker);
    if (start < 0)
        return {};
    const qsizetype at = file.indexOf(id, start);
    if (at < 0 || at + 8 > file.size())
        return {};
    // RIFF sizes are little-endian: 28 00 00 00 is 40. Each byte goes through quint8 first, as a
    // signed char of 0x80 or more would spread its sign over the upper bits.
    const quint32 size = quint32(quint8(file[at + 4])) | quint32(quint8(file[at + 5])) << 8 |
                         quint32(quint8(file[at + 6])) << 16 | quint32(quint8(file[at + 7])) << 24;
    // mid() stops at the end of the data, so a chunk cut off by the caller's read comes back
    // short. That is why callers check the size before they index.
    return file.mid(at + 8, qsizetype(size));
}

TEST(AviWriter, RefusesBadArgumentsAndNeverReplacesAFile)
{
    test::TempDir dir;
    CAviWriter writer;
    struct Case {
        const char* what;
        int width, height, codec;
        bool text;
    } const cases[] = {
        {"negative height", 64, -48, kAviCodecMjpeg, false},
        {"negative width", -64, 48, kAviCodecMjpeg, false},
        {"unknown codec", 64, 48, 9, false},
        {"text stream", 64, 48, kAviCodecMjpeg, true},
    };
    // One writer goes through all the cases, so a refused Open must also leave it closed and
    // without a file before the next try.
    for (const Case& c : cases) {
        const QString name = dir.file(QStringLiteral("%1.avi").arg(c.what));
        EXPECT_FALSE(writer.Open(name, c.codec, true, c.text, c.width, c.height, 20.0f)) << c.what;
        EXPECT_FALSE(writer.IsOpen()) << c.what;
        EXPECT_FALSE(writer.WritingAllowed()) << c.what;
        EXPECT_FALSE(QFile::exists(name)) << c.what;
    }
    // An existing file stays as it was.
    const QString existing = dir.write("old.avi", "keep me");
    // The arguments are good this time, so it is the existing file that makes Open refuse.
    EXPECT_FALSE(writer.Open(existing, kAviCodecMjpeg, true, false, 64, 48, 20.0f));
    EXPECT_EQ(dir.read("old.avi"), QByteArray("keep me"));
}

TEST(AviWriter, MjpegWithSoundAt20FramesPerSecondReadsBackWithSkippedPositions)
{
    test::TempDir dir;
    const QString name = dir.file("a.avi");
    CAviWriter writer;
    ASSERT_TRUE(writer.Open(name, kAviCodecMjpeg, true, false, 96, 64, 20.0f));
    EXPECT_TRUE(writer.WritingAllowed());
    const QByteArray jpeg = jpegOf(noisePicture(96, 64, 1));
    ASSERT_FALSE(jpeg.isEmpty());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(jpeg.constData());
    EXPECT_TRUE(writer.WriteVideoFrame(bytes, std::size_t(jpeg.size())));
    // The first picture takes one position, the skip three and the second picture one, which makes
    // 1 + 3 + 1 = 5. Skipped positions count in the stream's length but add nothing to
    // BytesWritten.
    writer.SkipFrames(3);
    EXPECT_TRUE(writer.WriteVideoFrame(bytes, std::size_t(jpeg.size())));
    EXPECT_EQ(writer.VideoPosition(), 5);
    // At 8000 samples a second, one channel and two bytes a sample, 16000 bytes are one second.
    std::vector<std::uint8_t> sound(16000, 0x11);
    EXPECT_TRUE(writer.WriteAudio(sound.data(), sound.size()));
    EXPECT_EQ(writer.BytesWritten(), std::uint64_t(2 * jpeg.size() + 16000));
    writer.Close();
    EXPECT_FALSE(writer.IsOpen());
    // Close sets the count back to 0, so a total has to be read before it.
    EXPECT_EQ(writer.BytesWritten(), 0u);

    const auto probed = ProbeFile(name);
    ASSERT_TRUE(probed.ok) << qPrintable(probed.error);
    EXPECT_EQ(probed.format, "avi");
    const auto* video = probed.stream("video");
    ASSERT_TRUE(video);
    EXPECT_EQ(video->codec, "mjpeg");
    EXPECT_EQ(video->frameRate, "20/1");
    EXPECT_EQ(video->width, 96);
    EXPECT_EQ(video->height, 64);
    EXPECT_EQ(video->frames, 5);  // two pictures and three empty positions
    const auto* audio = probed.stream("audio");
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->codec, "pcm_s16le");
    EXPECT_EQ(audio->sampleRate, 8000);
    EXPECT_EQ(audio->channels, 1);
    EXPECT_EQ(audio->frames, 8000);  // samples: one second

    // The wave format's extra-size field, where the header has one, is 0.
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray wave = chunkAfter(f.read(65536), "auds", "strf");
    ASSERT_GE(wave.size(), 16);
    EXPECT_EQ(quint8(wave[0]), 1);  // PCM
    EXPECT_EQ(quint8(wave[14]), 16);
    // A format chunk of 16 bytes ends after the bits per sample at offset 14. Only a longer one
    // has the extra-size field at 16 and 17.
    if (wave.size() >= 18) {
        EXPECT_EQ(quint8(wave[16]), 0);
        EXPECT_EQ(quint8(wave[17]), 0);
    }
}

TEST(AviWriter, RawPicturesAreStoredTopDown)
{
    test::TempDir dir;
    const QString name = dir.file("raw.avi");
    CAviWriter writer;
    ASSERT_TRUE(writer.Open(name, kAviCodecBgr24, false, false, 8, 4, 20.0f));
    // A row is 8 * 3 = 24 bytes, already a multiple of four, so the picture needs no row padding.
    std::vector<std::uint8_t> picture(8 * 4 * 3, 0x80);
    EXPECT_TRUE(writer.WriteVideoFrame(picture.data(), picture.size()));
    EXPECT_FALSE(writer.WriteAudio(picture.data(), 16));  // no audio stream
    writer.Close();
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bitmap = chunkAfter(f.read(65536), "vids", "strf");
    ASSERT_GE(bitmap.size(), 40);
    // The height is at offset 8 of the bitmap header, and a negative one means that the top row
    // comes first. The bytes FC FF FF FF make 0xFFFFFFFC, which is -4 once cast to a signed
    // number.
    const qint32 height = qint32(quint32(quint8(bitmap[8])) | quint32(quint8(bitmap[9])) << 8 |
                                 quint32(quint8(bitmap[10])) << 16 | quint32(quint8(bitmap[11])) << 24);
    EXPECT_EQ(height, -4);
    const auto probed = ProbeFile(name);
    ASSERT_TRUE(probed.ok) << qPrintable(probed.error);
    ASSERT_TRUE(probed.stream("video"));
    EXPECT_EQ(probed.stream("video")->codec, "rawvideo");
}

TEST(AviWriter, VideoAndSoundFromTwoThreadsLandWhole)
{
    test::TempDir dir;
    const QString name = dir.file("both.avi");
    CAviWriter writer;
    ASSERT_TRUE(writer.Open(name, kAviCodecMjpeg, true, false, 64, 48, 20.0f));
    const QByteArray jpeg = jpegOf(noisePicture(64, 48, 2));
    constexpr int kFrames = 200;
    constexpr int kChunks = 40;
    // The threads drop the results of their writes; a lost frame or chunk shows up in the totals
    // after both have been joined.
    std::thread video([&] {
        for (int i = 0; i < kFrames; ++i) {
            writer.WriteVideoFrame(reinterpret_cast<const std::uint8_t*>(jpeg.constData()), std::size_t(jpeg.size()));
            // True for i = 0, 10 and so on up to 190, which is 20 skips and gives 200 + 20 = 220
            // positions in the file.
            if (i % 10 == 0)
                writer.SkipFrames(1);
        }
    });
    std::thread sound([&] {
        std::vector<std::uint8_t> chunk(4000, 0x22);
        for (int i = 0; i < kChunks; ++i)
            if (writer.WritingAllowed())
                writer.WriteAudio(chunk.data(), chunk.size());
    });
    video.join();
    sound.join();
    EXPECT_EQ(writer.BytesWritten(), std::uint64_t(kFrames) * std::uint64_t(jpeg.size()) + kChunks * 4000u);
    writer.Close();
    const auto probed = ProbeFile(name);
    ASSERT_TRUE(probed.ok) << qPrintable(probed.error);
    ASSERT_TRUE(probed.stream("video") && probed.stream("audio"));
    EXPECT_EQ(probed.stream("video")->frames, kFrames + kFrames / 10);
    // A chunk of 4000 bytes holds 2000 samples of 16 bits, so 40 chunks give 80000.
    EXPECT_EQ(probed.stream("audio")->frames, kChunks * 2000);
}

// An audio target that keeps what it was given.
class RecordingTarget final : public AudioTarget {
public:
    bool WritingAllowed() const override { return true; }
    bool WriteAudio(const std::uint8_t* data, std::size_t size) override
    {
        // The capture may write from its own thread while the test polls total(), so both take the
        // lock.
        std::lock_guard l(lock);
        // The size of each call is kept beside the joined bytes, so a test can check how the data
        // was cut as well as what it holds.
        chunks.push_back(size);
        bytes.append(reinterpret_cast<const char*>(data), qsizetype(size));
        return true;
    }
    std::size_t total()
    {
        std::lock_guard l(lock);
        return std::size_t(bytes.size());
    }
    std::mutex lock;
    std::vector<std::size_t> chunks;
    QByteArray bytes;
};

TEST(SoundCapture, WholeBlocksInOrderAndAWrappedRangeInTwoParts)
{
    FakeSoundHub hub;
    CDSoundCapture capture(hub.factory());
    RecordingTarget target;
    ASSERT_TRUE(capture.Open(target));
    EXPECT_FALSE(capture.Open(target));  // already open: the first goes on
    capture.StartCapture();

    QByteArray sent;
    auto push = [&](std::size_t size) {
        QByteArray piece(qsizetype(size), Qt::Uninitialized);
        // The pattern runs on over the whole stream and repeats every 251 bytes, which does not
        // divide a block. With blocks of 16000 bytes the second starts with 16000 * 7 % 251 = 54
        // and the first with 0, so swapped or repeated blocks would not match.
        for (qsizetype i = 0; i < piece.size(); ++i)
            piece[i] = char((sent.size() + i) * 7 % 251);
        sent += piece;
        ASSERT_TRUE(hub.push(reinterpret_cast<const std::uint8_t*>(piece.constData()), size));
    };
    // Fifteen blocks, each taken out before the next comes.
    for (int i = 0; i < 15; ++i) {
        push(CDSoundCapture::kBlockSize);
        // Waiting here keeps the cuts predictable: each block is written alone, and the double
        // push below starts at the sixteenth block of the ring.
        ASSERT_TRUE(WaitFor([&] { return target.total() == std::size_t(i + 1) * CDSoundCapture::kBlockSize; }));
    }
    // Two blocks at once wrap past the ring's end: the old offset's part first.
    push(2 * CDSoundCapture::kBlockSize);
    ASSERT_TRUE(WaitFor([&] { return target.total() == 17 * CDSoundCapture::kBlockSize; }));
    // Less than a block is not written, neither now nor as silence at the end.
    push(CDSoundCapture::kBlockSize / 2);
    capture.StopCapture();
    capture.Close();
    EXPECT_FALSE(capture.IsOpen());
    EXPECT_EQ(hub.closes, 1);

    std::lock_guard l(target.lock);
    // Fifteen single blocks and the two parts of the wrapped range make 17. An eighteenth would be
    // the half block, which sent.left() below leaves out as well.
    ASSERT_EQ(target.chunks.size(), 17u);
    EXPECT_EQ(target.chunks[15], CDSoundCapture::kBlockSize);
    EXPECT_EQ(target.chunks[16], CDSoundCapture::kBlockSize);
    EXPECT_EQ(target.bytes, sent.left(qsizetype(17 * CDSoundCapture::kBlockSize)));
    EXPECT_EQ(capture.WrittenBytes(), 17 * CDSoundCapture::kBlockSize);
}

TEST(SoundCapture, NoDeviceMeansNoCapture)
{
    FakeSoundHub hub;
    hub.noDevice = true;
    CDSoundCapture capture(hub.factory());
    RecordingTarget target;
    EXPECT_FALSE(capture.Open(target));
    EXPECT_FALSE(capture.IsOpen());
    // Start and Close must also cope with a capture whose Open was refused.
    capture.StartCapture();
    capture.Close();  // nothing to do
}

TEST(PanelLayout, ShownPanesByLayoutType)
{
    // Type 0 shows the selected pane alone, the other types the first panes in order. Types 4 and
    // 5 both show five. A type of 9, or a selected pane of 9 with type 0, gives no layout, as
    // panes run from 0 to 8.
    struct Case {
        int type, selected;
        std::optional<int> shownCount;
    } const cases[] = {
        {0, 4, 1}, {1, 0, 2}, {2, 0, 3}, {3, 0, 4}, {4, 0, 5}, {5, 0, 5},
        {6, 0, 6}, {7, 0, 8}, {8, 0, 9}, {9, 3, std::nullopt}, {0, 9, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto shown = ShownPanePositions(c.type, c.selected);
        ASSERT_EQ(shown.has_value(), c.shownCount.has_value()) << c.type;
        if (!shown)
            continue;
        int count = 0;
        for (int p = 0; p < kPanelPaneCount; ++p) {
            count += (*shown)[std::size_t(p)];
            // For type 0 the shown pane depends on the selection, so only the count is checked
            // here and the position after the loop.
            if (c.type > 0) {
                EXPECT_EQ((*shown)[std::size_t(p)], p < *c.shownCount) << c.type << " " << p;
            }
        }
        EXPECT_EQ(count, *c.shownCount) << c.type;
    }
    EXPECT_TRUE((*ShownPanePositions(0, 4))[4]);
}

TEST(PanelLayout, PositionTableFromPosChannelOrIdentity)
{
    using Table = std::array<int, kPanelPaneCount>;
    const Table identity{0, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(PanePositionTable(identity), identity);
    // Channel 0 shown at position 2, channel 2 at position 0.
    EXPECT_EQ(PanePositionTable(Table{2, 1, 0, 3, 4, 5, 6, 7, 8}), (Table{2, 1, 0, 3, 4, 5, 6, 7, 8}));
    // The input gives the position of each channel, the result the channel at each position.
    // Channels 0, 1 and 2 sit at 1, 2 and 0, so positions 0, 1 and 2 hold channels 2, 0 and 1. The
    // table before this one is its own inverse and could not tell the two directions apart.
    EXPECT_EQ(PanePositionTable(Table{1, 2, 0, 3, 4, 5, 6, 7, 8}), (Table{2, 0, 1, 3, 4, 5, 6, 7, 8}));
    // Not a permutation: every position still gets exactly one pane.
    EXPECT_EQ(PanePositionTable(Table{0, 0, 2, 3, 4, 5, 6, 7, 8}), identity);
    EXPECT_EQ(PanePositionTable(Table{0, 1, 2, 3, 4, 5, 6, 7, 9}), identity);
    // A position used twice, one above 8 or one below 0 drops the whole table for the identity,
    // not just the bad entry.
    EXPECT_EQ(PanePositionTable(Table{-1, 1, 2, 3, 4, 5, 6, 7, 8}), identity);
}

TEST(PanelNames, PaddedTimesAndNoFileReplaced)
{
    // Two dates that would give the same name without padding.
    const QDateTime a(QDate(2024, 11, 5), QTime(9, 4, 7));
    // Unpadded, 2024-11-5 and 2024-1-15 would both read 2024115.
    const QDateTime b(QDate(2024, 1, 15), QTime(9, 4, 7));
    EXPECT_EQ(CaptureFileName("/x", a, "_Cap.jpg"), "/x/20241105_090407_Cap.jpg");
    EXPECT_EQ(CaptureFileName("/x", b, "_Cap.jpg"), "/x/20240115_090407_Cap.jpg");
    EXPECT_EQ(CaptureFileName("/x", a, "_rec.avi"), "/x/20241105_090407_rec.avi");

    test::TempDir dir;
    const QString name = dir.file("20241105_090407_rec.avi");
    EXPECT_EQ(UniqueFileName(name), name);
    dir.write("20241105_090407_rec.avi", "1");
    EXPECT_EQ(UniqueFileName(name), dir.file("20241105_090407_rec-1.avi"));
    dir.write("20241105_090407_rec-1.avi", "1");
    EXPECT_EQ(UniqueFileName(name), dir.file("20241105_090407_rec-2.avi"));

    // The folder has a dot too: the number goes before the extension of the file name, not at the
    // first dot of the path.
    EXPECT_EQ(RecordingPartName("/a.b/X_rec.avi", 1), "/a.b/X_rec-1.avi");
    EXPECT_EQ(RecordingPartName("/a.b/X_rec.avi", 2), "/a.b/X_rec-2.avi");
}

class Recording : public ::testing::Test {
protected:
    void push(std::uint64_t atMs, quint32 seed)
    {
        // The clock has to move before FrameDue is asked, by at least one frame time of 50 ms
        // since the last picture.
        clock = atMs;
        ASSERT_TRUE(recorder->FrameDue());
        const int before = recorder->FramesWritten();
        recorder->PushFrame(noisePicture(kWidth, kHeight, seed));
        // Waiting for the worker keeps one picture under way at a time, so the number written is
        // exact. A failed ASSERT leaves only this helper; the test itself runs on.
        ASSERT_TRUE(WaitFor([&] { return recorder->FramesWritten() == before + 1; }));
    }
    void start(PanelRecorderOptions options)
    {
        options.clockMs = [this] { return clock.load(); };
        options.soundSource = hub.factory();
        options.partPauseMs = 0;
        recorder = std::make_unique<PanelRecorder>(std::move(options));
        recorder->Start();
    }
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;
    test::TempDir dir;
    FakeSoundHub hub;
    // Atomic because the recorder may read it from its worker while the test sets it.
    std::atomic<std::uint64_t> clock{1000};
    // Declared last so that it is destroyed first, while the clock and the hub that its options
    // point to still exist.
    std::unique_ptr<PanelRecorder> recorder;
};

TEST_F(Recording, PartsAtTheThresholdWithSoundAndSkippedPositions)
{
    const int jpegSize = int(jpegOf(noisePicture(kWidth, kHeight, 1)).size());
    // More than 8000 bytes a picture makes 23 pictures and 16000 bytes of sound exceed the 200000
    // of splitBytes, so a second part is due. The upper bound leaves room for several pictures in
    // the first part.
    ASSERT_GT(jpegSize, 8000);
    ASSERT_LT(jpegSize, 40000);
    PanelRecorderOptions options;
    options.fileName = dir.file("X_rec.avi");
    options.width = kWidth;
    options.height = kHeight;
    options.splitBytes = 200000;
    start(options);
    // The worker has opened the first part and started its sound.
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard l(hub.lock);
        return recorder->SoundOpened() && hub.started;
    }));

    // One second of sound first.
    std::vector<std::uint8_t> second(CDSoundCapture::kBlockSize, 0x33);
    ASSERT_TRUE(hub.push(second.data(), second.size()));
    ASSERT_TRUE(WaitFor([&] { return recorder->SoundBytesWritten() == CDSoundCapture::kBlockSize; }));

    EXPECT_FALSE(recorder->FrameDue());  // no frame time has passed yet
    push(1050, 1);                       // frame 1
    // The clock says (1300 - 1000) / 50 = 6 while one picture is written, so positions 2 to 5 are
    // empty. Three of the four are filled, and the recording then stays one position behind the
    // clock: the last push, at 2350 ms, is frame 27 and the files hold 26 positions.
    push(1300, 2);                       // frame 6: four positions behind
    push(1350, 3);
    EXPECT_EQ(recorder->PositionsSkipped(), 3);
    for (int i = 0; i < 20; ++i)
        push(1400 + 50 * std::uint64_t(i), quint32(10 + i));
    recorder->Stop();
    // After Join the worker is gone, so the parts and the hub's counters can be read without a
    // lock.
    recorder->Join();
    EXPECT_TRUE(recorder->Finished());

    const QStringList parts = recorder->Parts();
    // The exact number of parts depends on the JPEG sizes, so only the least number is checked.
    ASSERT_GE(parts.size(), 2);
    EXPECT_EQ(parts[0], dir.file("X_rec.avi"));
    EXPECT_EQ(parts[1], dir.file("X_rec-1.avi"));
    for (int i = 2; i < parts.size(); ++i)
        EXPECT_EQ(parts[i], dir.file(QStringLiteral("X_rec-%1.avi").arg(i)));
    EXPECT_EQ(hub.opens, parts.size());  // sound reopened for every part
    EXPECT_EQ(hub.closes, parts.size());

    int positions = 0;
    for (const QString& part : parts) {
        const auto probed = ProbeFile(part);
        ASSERT_TRUE(probed.ok) << qPrintable(part) << qPrintable(probed.error);
        const auto* video = probed.stream("video");
        const auto* audio = probed.stream("audio");
        ASSERT_TRUE(video && audio) << qPrintable(part);
        EXPECT_EQ(video->codec, "mjpeg");
        EXPECT_EQ(video->frameRate, "20/1");
        EXPECT_EQ(video->width, kWidth);
        EXPECT_EQ(video->height, kHeight);
        EXPECT_EQ(audio->codec, "pcm_s16le");
        EXPECT_EQ(audio->sampleRate, 8000);
        EXPECT_EQ(audio->channels, 1);
        positions += video->frames;
    }
    EXPECT_EQ(recorder->FramesWritten(), 23);
    // Summed over the parts, pictures and skipped positions must come out whole: a split may
    // neither lose nor repeat one.
    EXPECT_EQ(positions, 23 + 3);
    // The second of sound is in the first part.
    EXPECT_EQ(ProbeFile(parts[0]).stream("audio")->frames, 8000);
}

TEST_F(Recording, GoesOnWithoutSoundWhenThereIsNoDevice)
{
    // Set before start(), as the worker may open the sound as soon as it runs.
    hub.noDevice = true;
    PanelRecorderOptions options;
    options.fileName = dir.file("quiet_rec.avi");
    options.width = kWidth;
    options.height = kHeight;
    start(options);
    push(1050, 1);
    push(1100, 2);
    EXPECT_FALSE(recorder->SoundOpened());
    recorder->Stop();
    recorder->Join();
    const auto probed = ProbeFile(dir.file("quiet_rec.avi"));
    ASSERT_TRUE(probed.ok) << qPrintable(probed.error);
    ASSERT_TRUE(probed.stream("video"));
    // The pictures are 50 ms apart, one frame time, so nothing is skipped and the file has just
    // the two.
    EXPECT_EQ(probed.stream("video")->frames, 2);
}

TEST_F(Recording, AFailedOpenEndsTheRecordingAndLeavesTheOldFile)
{
    const QString name = dir.write("taken_rec.avi", "old");
    PanelRecorderOptions options;
    options.fileName = name;
    options.width = -5;  // refused by the writer
    options.height = kHeight;
    start(options);
    // There is no Stop before it: the worker has to end by itself after the failed open, or this
    // call would not return.
    recorder->Join();
    EXPECT_FALSE(recorder->Running());
    EXPECT_TRUE(recorder->Finished());
    EXPECT_TRUE(recorder->Parts().isEmpty());
    EXPECT_EQ(dir.read("taken_rec.avi"), QByteArray("old"));
    // The one file is the old one, so the failed open left no new file under another name either.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

}  // namespace
}  // namespace tl
