// JPEG encoding to memory and to files.
#include "player/core/JpegImage.h"

#include "tests/support/FullDisk.h"
#include "tests/support/TempDir.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <vector>

namespace tl {
namespace {

// The pattern depends only on the pixel position, so two calls with the same size give identical
// pixels. That lets the tests compare encoded bytes instead of decoded pictures.
QImage picture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 5) % 256, (y * 3) % 256, (x ^ y) % 256));
    return image;
}

TEST(JpegImage, LargeThenSmallGivesTheSmallOnesBytes)
{
    CJpegImage fresh;
    const QByteArray small = fresh.EncodeToMemory(picture(64, 48));
    ASSERT_GT(small.size(), 4);
    // A JPEG stream starts with the marker FF D8 and ends with FF D9. Finding both at the very
    // ends shows that the array is neither cut short nor padded.
    EXPECT_EQ(std::uint8_t(small[0]), 0xFF);
    EXPECT_EQ(std::uint8_t(small[1]), 0xD8);
    EXPECT_EQ(std::uint8_t(small[small.size() - 2]), 0xFF);
    EXPECT_EQ(std::uint8_t(small[small.size() - 1]), 0xD9);

    CJpegImage reused;
    std::vector<std::uint8_t> buffer(500000, 0xAB);
    std::size_t length = 0;
    ASSERT_TRUE(reused.EncodeToMemory(picture(1280, 720), buffer.data(), buffer.size(), length));
    EXPECT_GT(length, std::size_t(small.size()));
    ASSERT_TRUE(reused.EncodeToMemory(picture(64, 48), buffer.data(), buffer.size(), length));
    // Only the first length bytes count: the buffer is shared by both calls, so bytes of the
    // larger picture may still follow them. Equality with the fresh encoder's output shows that no
    // state of the first picture leaks into the second.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buffer.data()), qsizetype(length)), small);

    // The picture reads back at its size.
    QBuffer in;
    in.setData(small);
    QImageReader reader(&in, "jpeg");
    EXPECT_EQ(reader.read().size(), QSize(64, 48));
}

TEST(JpegImage, FailuresAreReported)
{
    CJpegImage jpeg;
    std::uint8_t tiny[16];
    // The odd start value 7 serves as a marker: it must survive both failed calls below, so a
    // failure leaves the caller's length untouched.
    std::size_t length = 7;
    EXPECT_FALSE(jpeg.EncodeToMemory(picture(64, 48), tiny, sizeof tiny, length));  // does not fit
    EXPECT_FALSE(jpeg.EncodeToMemory(QImage(), tiny, sizeof tiny, length));
    EXPECT_EQ(length, 7u);

    test::TempDir dir;
    EXPECT_TRUE(jpeg.SaveBitmapToFile(picture(64, 48), dir.file("snap.jpg")));
    EXPECT_EQ(QImage(dir.file("snap.jpg")).size(), QSize(64, 48));
    // Missing parent folders are not created; the save fails instead.
    EXPECT_FALSE(jpeg.SaveBitmapToFile(picture(64, 48), dir.file("missing/folder/snap.jpg")));
    EXPECT_FALSE(jpeg.SaveBitmapToFile(picture(64, 48), "/proc/snap.jpg"));
    EXPECT_FALSE(jpeg.SaveBitmapToFile(QImage(), dir.file("empty.jpg")));
    EXPECT_FALSE(QFile::exists(dir.file("empty.jpg")));
}

// A snapshot of a few kilobytes is smaller than a file's write buffer: a full
// disk shows only when the buffer goes out, and must still fail the save and
// leave no file (neither an empty one nor a temporary one).
TEST(JpegImage, AFullDiskLeavesNoSnapshot)
{
    test::TempDir dir;
    const QString name = dir.file("snap.jpg");
    // The lambda turns the result of the save into a status, so 1 means the failure was reported
    // and 0 that it went unnoticed.
    const int status = test::RunWithFileSizeLimit(1000, [&] {
        CJpegImage jpeg;
        return jpeg.SaveBitmapToFile(picture(64, 48), name) ? 0 : 1;
    });
    EXPECT_EQ(status, 1);
    // Hidden entries are listed too, so a leftover temporary file with a leading dot would show.
    // Joining the names puts them into the failure message.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString(), "");

    const QString small = dir.file("small");
    QDir().mkpath(small);
    test::SmallTmpfs tmpfs(small, 64 * 1024);
    if (!tmpfs.mounted())
        GTEST_SKIP() << "cannot mount a small file system here";
    ASSERT_TRUE(test::FillFileSystem(small));
    CJpegImage jpeg;
    EXPECT_FALSE(jpeg.SaveBitmapToFile(picture(64, 48), small + "/snap.jpg"));
    // The file that used up the space is the only one that may remain.
    EXPECT_EQ(QDir(small).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString(), "filler");
}

}  // namespace
}  // namespace tl
