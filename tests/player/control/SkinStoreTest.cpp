/*
 * Tests the skin pack from the manifest to the finished control. A pack is a description file
 * (.dsc), a count followed by 48-byte records, and beside it an image store (.chk) whose BMP
 * pictures the records find by offset. The first tests hold the pack made by the build against the
 * manifest and the drawing code; the later ones write small packs into temporary folders, good and
 * damaged. CSkinStore must load a description before LoadBitmap or the control loaders can find a
 * number. ReadSkinPicture is also fed raw bytes directly, and the last test covers the manifest
 * parser.
 */
#include "SkinTestSupport.h"

#include "common/MessageBox.h"
#include "player/control/BmpCtrl.h"
#include "player/control/HXButton.h"
#include "player/control/HXCheckBox.h"
#include "player/control/HXCheckButton.h"
#include "player/control/SkinLoaders.h"
#include "player/core/SkinStore.h"
#include "tests/support/TempDir.h"
#include "tools/skinpack/SkinArt.h"
#include "tools/skinpack/SkinManifest.h"

#include <QBuffer>
#include <QFile>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using tl::CBmpCtrl;
using tl::CSkinStore;
using tl::test::Entry;
using tl::test::TempDir;

// Compares a picture read from a pack with the one that was put in. The wanted colour first goes
// through StoredColour, because a lower depth cannot keep every colour bit and a direct comparison
// would fail at 16 bits.
void ExpectSamePixels(const QImage& got, const QImage& want, int bitsPerPixel, const std::string& what)
{
    // Has to stop here when the sizes differ, or the loops would read outside the picture. It
    // leaves only this helper; the calling test goes on.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x)
            ASSERT_EQ(got.pixel(x, y), tl::test::StoredColour(want.pixel(x, y), bitsPerPixel))
                << what << " at " << x << "," << y;
}

// Builds the bytes of a description file: the count in 4 bytes, then 48 for each record, so two
// records make 100 bytes. The count is a separate argument so that a test can state one that does
// not match the records.
QByteArray Description(std::initializer_list<std::array<std::uint32_t, 12>> records, std::uint32_t count)
{
    QByteArray out(reinterpret_cast<const char*>(&count), 4);
    for (const auto& r : records)
        out.append(reinterpret_cast<const char*>(r.data()), 48);
    return out;
}

// One record as twelve 32-bit values, with the number at index 0, the left edge at 2, the value 77
// at 6, the offset into the image store at 8 and the visible flag at 9.
std::array<std::uint32_t, 12> Record(std::uint32_t number, std::uint32_t offset, std::uint32_t left = 0,
                                     std::uint32_t visible = 1)
{
    return {number, 0, left, 2, left + 10, 12, 77, 0, offset, visible, 0, 0};
}

// The pack the build made beside the programs holds every manifest picture,
// at its size, with the manifest's record values and our drawing's pixels.
TEST(SkinPack, BuiltPackHoldsEveryManifestPicture)
{
    std::vector<tl::skinpack::ManifestEntry> manifest;
    QString error;
    // The manifest comes from the source tree and the pack from the build tree, so a pack that was
    // not rebuilt after a change shows up here.
    ASSERT_TRUE(tl::skinpack::ReadManifest(TL_SOURCE_DIR "/resources/skin/manifest.json", manifest, error))
        << qPrintable(error);
    tl::MessageRecorder boxes;
    CSkinStore store;
    store.LoadDescription(TL_BIN_DIR "/Tracklens.dsc");
    EXPECT_TRUE(store.ImagePath().endsWith("/Tracklens.chk"));
    // With equal counts, and each manifest number found below, the pack cannot hold a picture that
    // the manifest lacks.
    ASSERT_EQ(store.Count(), manifest.size());
    for (const auto& m : manifest) {
        const auto* info = store.Find(m.number);
        // Must stop the test on null, as the next line reads through the pointer.
        ASSERT_NE(info, nullptr) << m.number;
        EXPECT_EQ(info->Visible(), m.visible) << m.number;
        // A new holder for each picture, so no value can be left over from the one before.
        CBmpCtrl holder;
        store.LoadBitmap(m.number, holder);
        EXPECT_EQ(holder.width, m.Width()) << m.number;
        EXPECT_EQ(holder.height, m.Height()) << m.number;
        EXPECT_EQ(holder.left, m.left) << m.number;
        EXPECT_EQ(holder.top, m.top) << m.number;
        EXPECT_EQ(holder.right, m.right) << m.number;
        EXPECT_EQ(holder.bottom, m.bottom) << m.number;
        EXPECT_EQ(holder.value, m.value) << m.number;
        // Draws the picture again now and compares it at the depth the manifest gives for it.
        ExpectSamePixels(holder.bitmap, tl::skinpack::DrawPicture(m), m.bitsPerPixel,
                         "picture " + std::to_string(m.number));
    }
    EXPECT_TRUE(boxes.shown.empty());
}

// The numbers the player's windows ask for, and what the pack must hold for
// them: buttons four cells, the check box three, the speed picker eight rows,
// the layout picker three by three.
TEST(SkinPack, ManifestCoversEveryNumberThePlayerUses)
{
    std::vector<tl::skinpack::ManifestEntry> manifest;
    QString error;
    ASSERT_TRUE(tl::skinpack::ReadManifest(TL_SOURCE_DIR "/resources/skin/manifest.json", manifest, error));
    // Points into the manifest vector, which must not grow while this map is in use.
    std::map<int, const tl::skinpack::ManifestEntry*> byNumber;
    for (const auto& m : manifest)
        byNumber[m.number] = &m;
    using K = tl::skinpack::Kind;
    // The numbers grouped by the kind that their control expects. A new picture in the manifest
    // needs an entry here too, or the total below no longer agrees.
    const std::vector<std::pair<std::vector<int>, K>> uses = {
        {{0, 1, 6, 7, 39, 42, 52, 53, 57}, K::Picture},
        {{2, 3, 4, 5, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 40,
          43, 44, 47, 49, 51, 54, 55, 56, 59, 60},
         K::Button},
        {{38}, K::CheckBox},
        {{50, 58}, K::CheckButton},
        {{32}, K::Column},
        {{41}, K::Grid},
    };
    std::size_t total = 0;
    for (const auto& [numbers, kind] : uses) {
        for (int n : numbers) {
            // Checked before the lookups with [], which would add a null pointer for an unknown
            // number and then read through it.
            ASSERT_TRUE(byNumber.count(n)) << n;
            EXPECT_EQ(byNumber[n]->kind, kind) << n;
            ++total;
        }
    }
    // The table lists 53 different numbers. Each was found above, so an equal size means that the
    // manifest holds no others.
    EXPECT_EQ(total, manifest.size());
    EXPECT_EQ(byNumber[32]->cells, 8);
    // Hidden at creation: Restore, the card initialisation button, stop
    // recording and attach. The track export and the configurator have
    // places of their own beside About.
    for (int n : {4, 13, 30, 50})
        EXPECT_FALSE(byNumber[n]->visible) << n;
    EXPECT_TRUE(byNumber[21]->visible);
    EXPECT_TRUE(byNumber[49]->visible);
}

// Every depth and row order reads back pixel for pixel, including odd widths
// whose rows carry padding, and pictures at offset 0 and after others.
TEST(SkinStore, BitmapDepthsAndRowOrdersRoundTrip)
{
    TempDir dir;
    std::vector<tl::skinpack::PackEntry> entries;
    struct Case {
        int bpp;
        bool topDown;
        int width, height;
    };
    // BMP rows are filled up to a multiple of 4 bytes: 37 pixels at 24 bits take 111 bytes and are
    // stored as 112, and one pixel at 16 bits takes 2 and is stored as 4. Rows at 32 bits never
    // need filling.
    const std::vector<Case> cases = {{24, false, 37, 5}, {24, true, 3, 7},  {16, false, 37, 5},
                                     {16, true, 1, 1},   {32, false, 5, 3}, {32, true, 64, 9}};
    for (std::size_t i = 0; i < cases.size(); ++i)
        entries.push_back(Entry(std::uint32_t(100 + i), tl::test::PatternImage(cases[i].width, cases[i].height),
                                cases[i].bpp, cases[i].topDown));
    CSkinStore store;
    store.LoadDescription(tl::test::WritePack(dir.path(), entries));
    // Offset 0 is a real place, that of the first picture, and must not be taken to mean that
    // there is none.
    ASSERT_EQ(store.Find(100)->ImageOffset(), 0u);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        CBmpCtrl holder;
        store.LoadBitmap(int(100 + i), holder);
        ExpectSamePixels(holder.bitmap, entries[i].image, cases[i].bpp,
                         std::to_string(cases[i].bpp) + (cases[i].topDown ? " top-down" : " bottom-up"));
    }
}

// A bottom-up BMP with explicit colour masks (compression 3).
QByteArray BitFieldBmp(int width, int height, int bitsPerPixel, const std::uint32_t (&masks)[3],
                       const QByteArray& pixels)
{
    // Writes into the array it is given, in the machine's own byte order.
    auto put32 = [](QByteArray& b, int at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
    // 14 bytes of file header, 40 of info header and 12 for the three masks, 66 in all. They start
    // as zeros, so only the fields that matter are set below.
    QByteArray bmp(14 + 40 + 12, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(bmp, 2, std::uint32_t(bmp.size() + pixels.size()));
    // The pixels start right after the masks, at byte 66.
    put32(bmp, 10, 66);
    put32(bmp, 14, 40);
    put32(bmp, 18, std::uint32_t(width));
    // A positive height means that the bottom row is stored first.
    put32(bmp, 22, std::uint32_t(height));
    // Planes and depth are 16-bit fields. Setting the low byte is enough, as the high byte is
    // already zero.
    bmp[26] = 1;
    bmp[28] = char(bitsPerPixel);
    put32(bmp, 30, 3);
    // The masks lie at bytes 54, 58 and 62, in the order red, green, blue.
    for (int k = 0; k < 3; ++k)
        put32(bmp, 54 + 4 * k, masks[k]);
    return bmp + pixels;
}

// Reads one picture from the start of the given bytes. They are taken by value because QBuffer
// works on an array that it may change.
tl::SkinPictureResult ReadBmp(QByteArray bmp)
{
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::ReadOnly);
    return tl::ReadSkinPicture(buffer, 0);
}

// Pictures whose colours are given by bit masks (16-bit 5-6-5, 32-bit in an
// unusual order) as other tools write them.
TEST(SkinStore, BitFieldPictures)
{
    // 2 x 2, 16 bits 5-6-5, bottom-up: rows of 4 bytes.
    const std::uint16_t px[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};  // bottom row red green, top row blue white
    auto result = ReadBmp(BitFieldBmp(2, 2, 16, {0xF800, 0x07E0, 0x001F},
                                      QByteArray(reinterpret_cast<const char*>(px), sizeof px)));
    ASSERT_FALSE(result.image.isNull());
    // The first stored row is the bottom one, so it is read back at y 1. A full 5-bit or 6-bit
    // part must become 255, not stop at a shifted value such as 248.
    EXPECT_EQ(result.image.pixel(0, 1), qRgb(255, 0, 0));
    EXPECT_EQ(result.image.pixel(1, 1), qRgb(0, 255, 0));
    EXPECT_EQ(result.image.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(result.image.pixel(1, 0), qRgb(255, 255, 255));

    // 1 x 1, 32 bits with red in the low byte.
    const std::uint32_t px32 = 0x00332211;
    result = ReadBmp(BitFieldBmp(1, 1, 32, {0x000000FF, 0x0000FF00, 0x00FF0000},
                                 QByteArray(reinterpret_cast<const char*>(&px32), 4)));
    ASSERT_FALSE(result.image.isNull());
    // The masks take red from the low byte 0x11 and blue from 0x33. A reader that ignored them and
    // assumed the usual order would swap the two.
    EXPECT_EQ(result.image.pixel(0, 0), qRgb(0x11, 0x22, 0x33));
}

// Goes through what a description file can hold: the same number twice, a count that is too large,
// too few bytes, no file and a count of 0. One store is used throughout, because what matters is
// also what remains from the load before.
TEST(SkinStore, DescriptionRecords)
{
    TempDir dir;
    const QImage a = tl::test::PatternImage(4, 2);
    const QImage b = tl::test::PatternImage(6, 3);
    const QString pack = tl::test::WritePack(dir.path(), {Entry(1, a), Entry(2, b)});
    // The length of the first BMP, which is the offset of the second one in the image store.
    const qint64 second = tl::skinpack::EncodeBmp(a, 24, false).size();

    // Number 7 twice: the later record wins. A count beyond the records that
    // are there reads only the whole ones.
    QFile::remove(pack);
    // Replaces only the description; the image store written above stays. The count says 40 but
    // two records follow, and the last three bytes are too few to make another.
    dir.write("Tracklens.dsc", Description({Record(7, 0, 5), Record(7, std::uint32_t(second), 9)}, 40) + "xyz");
    CSkinStore store;
    store.LoadDescription(pack);
    EXPECT_EQ(store.Count(), 1u);
    CBmpCtrl holder;
    store.LoadBitmap(7, holder);
    // Width 6 belongs to the second picture and left 9 to the second record, so both the offset
    // and the place come from the later one.
    EXPECT_EQ(holder.width, 6);
    EXPECT_EQ(holder.left, 9);
    EXPECT_EQ(holder.value, 77);

    // A file too short for its count leaves the map as it was; so does a
    // missing file.
    dir.write("short.dsc", QByteArray("\x01\x00", 2));
    // Two bytes cannot even hold the count, which takes four.
    store.LoadDescription(dir.file("short.dsc"));
    EXPECT_EQ(store.Count(), 1u);
    store.LoadDescription(dir.file("none.dsc"));
    EXPECT_EQ(store.Count(), 1u);
    // The image path follows the name given last, even though that load failed and the old records
    // are still in the map.
    EXPECT_EQ(store.ImagePath(), dir.file("none.chk"));

    // A count of 0 empties the map: every loader then reports the number.
    dir.write("empty.dsc", Description({}, 0));
    store.LoadDescription(dir.file("empty.dsc"));
    EXPECT_EQ(store.Count(), 0u);
    tl::MessageRecorder boxes;
    EXPECT_FALSE(store.LoadBitmap(7, holder));
    EXPECT_TRUE(boxes.shown.empty());  // the store reports; its caller shows
    EXPECT_EQ(CSkinStore::MissingMessage(CSkinStore::MissingText::CheckFile), "CHECKFILE : .dsc,.chk");
}

TEST(SkinStore, MissingNumberShowsTheMessageAndCreatesNothing)
{
    TempDir dir;
    tl::MessageRecorder boxes;
    CSkinStore store;
    store.LoadDescription(tl::test::WritePack(dir.path(), {Entry(1, tl::test::PatternImage(8, 2))}));

    CBmpCtrl holder;
    // The holder is filled first, so that the failed load after it has something to clear.
    EXPECT_TRUE(store.LoadBitmap(1, holder));
    const QImage kept = holder.bitmap;
    EXPECT_FALSE(store.LoadBitmap(99, holder));
    EXPECT_TRUE(boxes.shown.empty());
    // A missing number sets the size and place to 0 but leaves the bitmap alone, so the size is no
    // longer that of the picture in the holder.
    EXPECT_EQ(holder.width, 0);
    EXPECT_EQ(holder.height, 0);
    EXPECT_EQ(holder.right, 0);
    EXPECT_EQ(holder.bitmap, kept);  // the picture it held stays

    QWidget parent;
    tl::CHXButton button;
    EXPECT_FALSE(tl::LoadButtonImage(store, 99, button, 1000, 0, 0, 40, 30, &parent));
    // The loader gave up before it touched the button, which still has no parent.
    EXPECT_EQ(button.parentWidget(), nullptr);
    tl::CHXCheckBox box;
    // This loader takes no number. It asks for 38 itself, which this pack does not have.
    EXPECT_FALSE(tl::LoadCheckBoxImage(store, box, 1, 1, &parent));
    tl::CHXCheckButton toggle;
    EXPECT_FALSE(tl::LoadCheckButtonImage(store, 99, toggle, 1001, 0, 0, 59, 30, &parent));
    // One message from each of the three loaders. The check button's text is worded differently
    // from the other two.
    ASSERT_EQ(boxes.shown.size(), 3u);
    EXPECT_EQ(boxes.shown[0].text, "CHECKFILE : .dsc,.chk");
    EXPECT_EQ(boxes.shown[0].title, "Tracklens");
    EXPECT_EQ(boxes.shown[1].text, "CHECKFILE : .dsc,.chk");
    EXPECT_EQ(boxes.shown[2].text, "Check File : .dsc,.chk");
}

TEST(SkinStore, WithoutASkinPackControlsAreMadeWithoutAPictureAndNoMessage)
{
    TempDir dir;
    tl::MessageRecorder boxes;
    CSkinStore store;
    store.LoadDescription(dir.file("Tracklens.dsc"));  // not there
    // This is what separates the case from a missing number: no description was read at all, so
    // the loaders keep quiet and still create the control.
    EXPECT_FALSE(store.DescriptionRead());

    QWidget parent;
    tl::CHXButton button;
    // Returns false because there is no picture, yet the button gets its parent, place and id. The
    // return value alone does not tell whether a control was created.
    EXPECT_FALSE(tl::LoadButtonImage(store, 8, button, 1380, 5, 38, 40, 30, &parent));
    tl::CHXCheckBox box;
    EXPECT_FALSE(tl::LoadCheckBoxImage(store, box, 21, 63, &parent));
    tl::CHXCheckButton toggle;
    EXPECT_FALSE(tl::LoadCheckButtonImage(store, 58, toggle, 1540, 10, 200, 59, 30, &parent));
    // The start-up check has said the pack is missing; the controls say nothing more.
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(button.parentWidget(), &parent);
    EXPECT_EQ(button.geometry(), QRect(5, 38, 40, 30));
    EXPECT_EQ(button.ControlId(), 1380);
    // The parent is never shown, so the button is not visible on screen; this asks whether it
    // would appear along with its parent.
    EXPECT_TRUE(button.isVisibleTo(&parent));
    EXPECT_EQ(box.geometry(), QRect(21, 63, 30, 20));
    EXPECT_EQ(toggle.parentWidget(), &parent);
    // Drawn as plain boxes rather than not at all.
    const QImage look = button.grab().toImage();
    // The corner and the middle of the 40 by 30 button differ in colour, so there is an edge to
    // see.
    EXPECT_NE(look.pixelColor(0, 0), look.pixelColor(20, 15));
}

TEST(SkinStore, LoadersPlaceControlsAsTheRecordSays)
{
    TempDir dir;
    tl::MessageRecorder boxes;
    auto shown = Entry(8, tl::test::SolidStrip({Qt::red, Qt::green, Qt::blue, Qt::yellow}, 10, 6));
    auto hidden = shown;
    // A copy of the first entry that differs only in number and visibility, so nothing else can
    // explain why its button is hidden.
    hidden.number = 30;
    hidden.visible = false;
    auto box = Entry(38, tl::test::SolidStrip({Qt::red, Qt::green, Qt::blue}, 10, 6));
    box.visible = false;  // the check box is shown whatever its record says
    CSkinStore store;
    store.LoadDescription(tl::test::WritePack(dir.path(), {shown, hidden, box}));

    QWidget parent;
    tl::CHXButton a, b;
    tl::CHXCheckBox c;
    tl::CHXCheckButton d;
    ASSERT_TRUE(tl::LoadButtonImage(store, 8, a, 1380, 5, 38, 40, 30, &parent));
    ASSERT_TRUE(tl::LoadButtonImage(store, 30, b, 1271, 215, 54, 46, 30, &parent));
    ASSERT_TRUE(tl::LoadCheckBoxImage(store, c, 21, 63, &parent));
    // Uses the hidden button record again, to show that the check button loader obeys the visible
    // flag too.
    ASSERT_TRUE(tl::LoadCheckButtonImage(store, 30, d, 1540, 10, 20, 59, 30, &parent));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(a.parentWidget(), &parent);
    // Place and size come from the loader's arguments; the record supplies the picture and, for
    // buttons, the visibility.
    EXPECT_EQ(a.geometry(), QRect(5, 38, 40, 30));
    EXPECT_EQ(a.ControlId(), 1380);
    // A strip of 40 pixels in four cells gives 10 each. The check box's 30 pixels in three cells
    // give 10 as well.
    EXPECT_EQ(a.CellWidth(), 10);
    EXPECT_EQ(a.CellHeight(), 6);
    EXPECT_FALSE(a.isHidden());
    EXPECT_TRUE(b.isHidden());
    EXPECT_TRUE(d.isHidden());
    EXPECT_EQ(c.geometry(), QRect(21, 63, 30, 20));
    EXPECT_EQ(c.ControlId(), 1399);
    EXPECT_FALSE(c.isHidden());
    EXPECT_EQ(c.CellWidth(), 10);
}

// Damaged image stores: each field that drives a read or an allocation is
// checked. The result is no picture, never a crash; a button whose picture is
// damaged is still created.
TEST(SkinStore, CorruptStoresGiveNoPicture)
{
    // Each damaged store below is this valid picture with one thing wrong. Its rows take 15 bytes,
    // stored as 16.
    const QByteArray good = tl::skinpack::EncodeBmp(tl::test::PatternImage(5, 4), 24, false);
    // Unlike the helper of the same name above, this one changes a copy and returns it, so the
    // good bytes stay as they are and calls can be nested to change two fields.
    auto put32 = [](QByteArray b, int at, std::uint32_t v) {
        std::memcpy(b.data() + at, &v, 4);
        return b;
    };
    auto put16 = [](QByteArray b, int at, std::uint16_t v) {
        std::memcpy(b.data() + at, &v, 2);
        return b;
    };
    struct Case {
        const char* what;
        QByteArray store;
        std::uint32_t offset;
    };
    // The numbers passed to put32 and put16 are places in the BMP headers: 2 total size, 10 start
    // of the pixels, 14 info header size, 18 width, 22 height, 26 planes, 28 depth, 30
    // compression. Some values aim at overflow: 40000 by 40000 at 3 bytes a pixel is 4.8 billion,
    // more than 32 bits hold, and the most negative height has no positive counterpart in 32 bits.
    const std::vector<Case> cases = {
        {"not a bitmap", QByteArray("XM") + good.mid(2), 0},
        {"total size past the store", put32(good, 2, std::uint32_t(good.size() + 1)), 0},
        {"bits offset past the total size", put32(good, 10, std::uint32_t(good.size() + 4)), 0},
        {"bits offset inside the headers", put32(good, 10, 20), 0},
        {"short bits", good.left(good.size() - 1), 0},
        {"short bits, size field agrees", put32(good.left(good.size() - 4), 2, std::uint32_t(good.size() - 4)), 0},
        {"offset past the end of the store", good, std::uint32_t(good.size() + 100)},
        {"offset near 4 GiB", good, 0xFFFFFFF0u},
        {"headers cut short", good.left(30), 0},
        {"empty store", QByteArray(), 0},
        {"zero width", put32(good, 18, 0), 0},
        {"negative width", put32(good, 18, 0xFFFFFFFBu), 0},
        {"huge height", put32(good, 22, 0x7FFFFFFFu), 0},
        {"most negative height", put32(good, 22, 0x80000000u), 0},
        {"huge width and height", put32(put32(good, 18, 40000), 22, 40000), 0},
        {"8 bits per pixel", put16(good, 28, 8), 0},
        {"no planes", put16(good, 26, 0), 0},
        {"run-length compression", put32(good, 30, 1), 0},
        {"bit fields at 24 bits", put32(good, 30, 3), 0},
        {"small info header", put32(good, 14, 12), 0},
    };
    for (const Case& c : cases) {
        QByteArray bytes = c.store;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        const auto result = tl::ReadSkinPicture(buffer, c.offset);
        EXPECT_TRUE(result.image.isNull()) << c.what;
        // A null picture is not enough; the reader must also give a reason for it.
        EXPECT_NE(result.error, tl::SkinPictureError::None) << c.what;
    }

    // Through the store and a loader.
    TempDir dir;
    tl::MessageRecorder boxes;
    // Number 8 points at the damaged picture and number 9 at 1 GiB, far past the end of the store.
    dir.write("Tracklens.dsc", Description({Record(8, 0), Record(9, 1u << 30)}, 2));
    dir.write("Tracklens.chk", put32(good, 10, std::uint32_t(good.size() + 4)));
    CSkinStore store;
    store.LoadDescription(dir.file("Tracklens.dsc"));
    CBmpCtrl holder;
    // Filled beforehand to show that a damaged picture clears the bitmap, unlike a missing number,
    // which leaves the old one in place.
    holder.bitmap = tl::test::PatternImage(2, 2);
    store.LoadBitmap(8, holder);
    EXPECT_TRUE(holder.bitmap.isNull());
    EXPECT_EQ(holder.width, 0);
    store.LoadBitmap(9, holder);
    EXPECT_TRUE(holder.bitmap.isNull());
    QWidget parent;
    tl::CHXButton button;
    // True, because the number is in the description; only its picture cannot be read. The button
    // therefore has a parent but no cells.
    EXPECT_TRUE(tl::LoadButtonImage(store, 9, button, 1, 0, 0, 40, 30, &parent));
    EXPECT_EQ(button.CellWidth(), 0);
    EXPECT_EQ(button.parentWidget(), &parent);
    EXPECT_TRUE(boxes.shown.empty());

    // The image store missing altogether.
    QFile::remove(dir.file("Tracklens.chk"));
    store.LoadBitmap(8, holder);
    EXPECT_TRUE(holder.bitmap.isNull());
}

// Every single-byte change of the headers and every truncation of a small
// store: whatever comes back, the reader stays inside its buffers (run this
// under the sanitizers).
TEST(SkinStore, MutatedHeadersAndTruncationsStayInBounds)
{
    // Top-down and 16 bits, so the changes below also reach a negative height and rows with
    // filling: 6 bytes stored as 8.
    const QByteArray good = tl::skinpack::EncodeBmp(tl::test::PatternImage(3, 2), 16, true);
    int pictures = 0;
    for (int at = 0; at < 54; ++at) {
        // Values at the edges of a byte: zero, one, the largest without the top bit, the top bit
        // alone, and all bits set.
        for (int value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
            QByteArray bytes = good;
            bytes[at] = char(value);
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            // Adds 1 when a picture came back. Some changes do no harm, such as writing 0 over a
            // byte that is already 0, so no single result is demanded here.
            pictures += !tl::ReadSkinPicture(buffer, 0).image.isNull();
        }
    }
    // Stops one byte before the full length, so each of these stores lacks something and none may
    // give a picture.
    for (int length = 0; length < good.size(); ++length) {
        QByteArray bytes = good.left(length);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        EXPECT_TRUE(tl::ReadSkinPicture(buffer, 0).image.isNull()) << length;
        std::unordered_map<int, tl::SkinControl_Info> map;
        // Reading the picture has moved the position, and the same bytes are now read as a
        // description from their start.
        buffer.seek(0);
        tl::ReadSkinDescription(buffer, map);
        // Whatever count the first four bytes happen to give, the entries are limited by the bytes
        // present: 60 bytes allow at most 2.
        EXPECT_LE(map.size(), std::size_t(length / 48 + 1));
    }
    // Shows that the picture can be read at all; otherwise the loops above would pass on a reader
    // that refuses everything.
    EXPECT_GT(pictures, 0);
}

TEST(SkinStore, ImagePathBesideTheDescription)
{
    EXPECT_EQ(tl::SkinImagePathFor("/opt/tl/Tracklens.dsc"), "/opt/tl/Tracklens.chk");
    // Only the ending of the file name is replaced. A folder that has the same ending keeps its
    // name.
    EXPECT_EQ(tl::SkinImagePathFor("/opt/x.dsc/Tracklens.dsc"), "/opt/x.dsc/Tracklens.chk");
    // The new ending takes over the upper case of the old one, which matters where file names are
    // case-sensitive.
    EXPECT_EQ(tl::SkinImagePathFor("/opt/tl/SKIN.DSC"), "/opt/tl/SKIN.CHK");
}

}  // namespace

namespace {

// One valid manifest shows the defaults and sizes, then several broken ones must each be refused
// with an error text.
TEST(SkinManifest, RejectsMistakes)
{
    std::vector<tl::skinpack::ManifestEntry> entries;
    QString error;
    const char* good = R"({"pictures": [
        {"number": 8, "kind": "button", "cell": [40, 30], "art": "sdcard", "visible": false, "place": [5, 38, 45, 68]},
        {"number": 32, "kind": "column", "cells": 8, "cell": [72, 20], "art": "speeds", "bpp": 32, "order": "top-down"}]})";
    ASSERT_TRUE(tl::skinpack::ParseManifest(good, entries, error)) << qPrintable(error);
    ASSERT_EQ(entries.size(), 2u);
    // No cell count is given for the button, so it gets four cells side by side: 4 times 40 is
    // 160. The column stacks its eight cells instead, 8 times 20 high.
    EXPECT_EQ(entries[0].Width(), 160);
    EXPECT_FALSE(entries[0].visible);
    EXPECT_EQ(entries[0].left, 5);
    EXPECT_EQ(entries[1].Height(), 160);
    EXPECT_TRUE(entries[1].topDown);

    // Each text has one mistake: a number used twice, a button with three cells, an unknown kind,
    // a cell of width 0, a depth of 8 bits, an empty list, and JSON that breaks off.
    for (const char* bad : {
             R"({"pictures": [{"number": 1, "kind": "button", "cell": [4, 4], "art": "x"},
                              {"number": 1, "kind": "button", "cell": [4, 4], "art": "x"}]})",
             R"({"pictures": [{"number": 1, "kind": "button", "cells": 3, "cell": [4, 4], "art": "x"}]})",
             R"({"pictures": [{"number": 1, "kind": "knob", "cell": [4, 4], "art": "x"}]})",
             R"({"pictures": [{"number": 1, "kind": "picture", "cell": [0, 4], "art": "x"}]})",
             R"({"pictures": [{"number": 1, "kind": "picture", "cell": [4, 4], "art": "x", "bpp": 8}]})",
             R"({"pictures": []})",
             "{",
         }) {
        EXPECT_FALSE(tl::skinpack::ParseManifest(bad, entries, error)) << bad;
        EXPECT_FALSE(error.isEmpty());
    }
    // A drawing we do not have gives no picture, so the builder stops.
    tl::skinpack::ManifestEntry unknown;
    unknown.kind = tl::skinpack::Kind::Button;
    // The other fields describe a proper button, so only the unknown drawing name can be the cause
    // of the null picture.
    unknown.cells = 4;
    unknown.cellWidth = unknown.cellHeight = 10;
    unknown.art = "nothing";
    EXPECT_TRUE(tl::skinpack::DrawPicture(unknown).isNull());
}

}  // namespace
