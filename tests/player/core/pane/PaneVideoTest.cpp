// The pane window offscreen: the idle picture, the menu, file drops and a
// real decoded frame of a generated recording.
#include "player/core/gui/PaneVideo.h"

#include "common/MessageBox.h"
#include "player/control/BmpCtrl.h"
#include "player/core/MediaWalker.h"
#include "player/core/SkinStore.h"
#include "tests/player/core/pane/PaneFakes.h"
#include "tests/support/TempDir.h"
#include "tools/samplecard/SampleCard.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>

#include <gtest/gtest.h>

namespace tl {
namespace {

using test::FakeDecoder;
using test::FakeHost;
using test::Frame;

// The description has to be loaded before a bitmap can be asked for by its index. The returned
// QImage shares its pixels by reference count, so it outlives the store and the holder. A failed
// load shows as a null image, which the caller asserts against.
QImage skinIdlePicture()
{
    CSkinStore store;
    store.LoadDescription(TL_BIN_DIR "/Tracklens.dsc");
    CBmpCtrl holder;
    store.LoadBitmap(0, holder);
    return holder.bitmap;
}

TEST(PaneVideo, IdlePaneShowsSkinPictureZeroCentredOnBlack)
{
    const QImage idle = skinIdlePicture();
    ASSERT_FALSE(idle.isNull());
    FakeHost host;
    CPaneVideo pane(0, host, idle);
    // The extra 100 and 60 pixels leave margins of 50 at the left and right and 30 above and
    // below, which are the offsets used in the copy below.
    pane.resize(idle.width() + 100, idle.height() + 60);
    // grab() paints the widget without showing it. Both pictures are brought to one format so that
    // the comparison is about pixels alone.
    const QImage shot = pane.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), pane.size());
    // The skin picture at ((W - w) / 2, (H - h) / 2), pixel for pixel.
    const QImage expected = idle.convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shot.copy(50, 30, idle.width(), idle.height()), expected);
    EXPECT_EQ(shot.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(shot.pixel(20, 20), qRgb(0, 0, 0));
    EXPECT_EQ(shot.pixel(shot.width() - 1, shot.height() / 2), qRgb(0, 0, 0));
}

// The search is recursive, so commands inside submenus are found as well. Entries that open a
// submenu are passed over: an action without data reads as 0 and could be taken for a command.
// Null means the menu has no such command.
QAction* findAction(QMenu& menu, int id)
{
    for (QAction* a : menu.findChildren<QAction*>())
        if (a->data().toInt() == id && !a->menu())
            return a;
    return nullptr;
}

TEST(PaneVideo, MenuChecksTheCurrentStateAndCommandsReachTheHost)
{
    FakeHost host;
    host.displayMode = kDisplayTv;
    host.settings.mosaicPcSetting = 0;
    // The two mosaic switches start with opposite values, so a menu that mixed them up would fail
    // both checks.
    host.settings.mosaicBackup = 1;
    FakeDecoder::Shared shared;
    CPaneVideo pane(1, host, QImage(), nullptr, std::make_unique<FakeDecoder>(shared));
    pane.resize(320, 240);
    QMenu menu;
    pane.BuildMenu(menu);
    // This one is asserted first, so that a menu without its commands ends the test before a null
    // action is used.
    ASSERT_TRUE(findAction(menu, kCmdRatioTv));
    EXPECT_TRUE(findAction(menu, kCmdRatioTv)->isChecked());
    EXPECT_FALSE(findAction(menu, kCmdRatioFit)->isChecked());
    EXPECT_TRUE(findAction(menu, kCmdZoom1x)->isChecked());
    EXPECT_FALSE(findAction(menu, kCmdMosaicPcSetting)->isChecked());
    EXPECT_TRUE(findAction(menu, kCmdMosaicBackup)->isChecked());
    EXPECT_FALSE(findAction(menu, kCmdBrightnessValue)->isEnabled());
    // Five submenus, mirror, the layout picker, six separators.
    EXPECT_EQ(menu.actions().size(), 13);

    pane.OnCommand(kCmdRatioFit);
    // The fake host only notes the mode, so this shows that the command asks for a redraw with the
    // new mode and leaves the storing to the host.
    EXPECT_EQ(host.redraws, std::vector<int>{kDisplayFit});
    pane.OnCommand(kCmdMosaicPcSetting);
    pane.OnCommand(kCmdMosaicBackup);
    EXPECT_EQ(host.settings.mosaicPcSetting, 1);
    EXPECT_EQ(host.settings.mosaicBackup, 0);
    pane.OnCommand(kCmdMirror);
    EXPECT_EQ(host.mirrorSaves.back(), (std::pair<int, bool>{1, true}));
    // Thirty equal whole steps from 0 cannot add up to 50, so the text expected below holds only
    // if the value stops at a limit.
    for (int i = 0; i < 30; ++i)
        pane.OnCommand(kCmdBrightnessUp);
    // Check marks and value texts are set while a menu is built, so the changed state is read from
    // a new menu.
    QMenu again;
    pane.BuildMenu(again);
    EXPECT_EQ(findAction(again, kCmdBrightnessValue)->text(), "BRIGHTNESS : 50");  // no language file loaded
    EXPECT_TRUE(findAction(again, kCmdMirror)->isChecked());
}

// The camera menu lists the recording's cameras by their titles, the pane's
// own checked; a choice asks the host to swap cameras; the layout item opens
// the picker where the menu was asked for.
TEST(PaneVideo, CameraMenuAndLayoutPicker)
{
    FakeHost host;
    host.cameraCount = 4;
    CPaneVideo pane(1, host, QImage());
    pane.resize(320, 240);
    QMenu menu;
    pane.BuildMenu(menu);
    QStringList titles;
    // All eight camera commands are tried although the host has four cameras; commands 4 to 7 must
    // be absent, or the list of titles would be longer than four.
    for (int c = 0; c < 8; ++c) {
        if (QAction* a = findAction(menu, kCmdCamera1 + c)) {
            titles << a->text();
            EXPECT_EQ(a->isChecked(), c == 1) << c;
        }
    }
    EXPECT_EQ(titles, QStringList({"Cam-0", "Cam-1", "Cam-2", "Cam-3"}));
    ASSERT_TRUE(findAction(menu, kCmdLayoutPicker));

    pane.OnCommand(kCmdCamera1 + 3);
    pane.OnCommand(kCmdCamera1 + 1);  // its own camera: nothing
    // The pair holds the chosen camera first and the pane's own second. A single entry proves that
    // the second command asked for nothing.
    EXPECT_EQ(host.cameraChoices, (std::vector<std::pair<int, int>>{{3, 1}}));

    // The click point is in the pane's own coordinates, while the picker gets a screen position.
    pane.Engine().SetClickPoint({30, 40});
    pane.OnCommand(kCmdLayoutPicker);
    ASSERT_EQ(host.pickerOpened.size(), 1u);
    EXPECT_EQ(host.pickerOpened[0], pane.mapToGlobal(QPoint(30, 40)));
}

TEST(PaneVideo, DropOpensRecordingsOrSaysTheFileIsNotSupported)
{
    FakeHost host;
    CPaneVideo pane(0, host, QImage());
    test::TempDir dir;
    // The recorder has to exist before the first drop, so that message boxes are collected from
    // then on.
    MessageRecorder boxes;
    pane.DropFiles({dir.file("Clip.MDD")});
    // The extension is matched without regard to case, and the .mdt file of the same name is
    // opened in place of the dropped one.
    EXPECT_EQ(host.opened, QStringList{dir.file("Clip.mdt")});
    EXPECT_TRUE(boxes.shown.empty());
    host.opened.clear();
    pane.DropFiles({dir.file("readme.txt"), dir.file("Gone.mdx")});
    EXPECT_TRUE(host.opened.isEmpty());
    // Two files that cannot be opened give one box, not one each.
    ASSERT_EQ(boxes.shown.size(), 1u);
    // The lists are cleared once for each drop, the refused one included: two drops give 2, though
    // three files were dropped.
    EXPECT_EQ(host.clears, 2);
}

// A generated recording's channel 0 frames with their records.
struct GeneratedFrames {
    // A constructor cannot return a failure, so it is left in ok, which each test asserts before
    // it touches the frames.
    GeneratedFrames()
    {
        samplecard::SampleCardOptions o;
        o.outDir = dir.file("card");
        o.durationSeconds = 2;
        o.recordingSeconds = 2;
        o.channels = 1;
        o.fps = 5;
        o.width = 320;
        o.height = 240;
        const samplecard::SampleCardResult card = samplecard::WriteSampleCard(o);
        ok = card.ok;
        if (!ok)
            return;
        const QString mdt = card.recordings.front().mdtPath;
        QFile f(mdt);
        ok = f.open(QIODevice::ReadOnly);
        // The whole file stays in memory, and the pointers from data() lead into it, so they are
        // valid only as long as this object lives.
        bytes = f.readAll();
        for (const WalkedRecord& w : WalkMediaFile(mdt).records) {
            if (w.info.kind != kFrameVideo || w.info.channel != 0)
                continue;
            FrameIndexRecord r{};
            r.info = w.info;
            // Numbers count the kept video frames from 1; records of other kinds and channels
            // leave no gaps.
            r.frameNumber = std::uint32_t(records.size() + 1);
            // Each frame must end inside the file, or data() would lead past the buffer. The sum
            // is made in qsizetype so that it cannot wrap in a narrower type, and one bad record
            // keeps ok false for good.
            ok = ok && qsizetype(w.info.dataOffset) + qsizetype(w.info.dataSize) <= bytes.size();
            records.push_back(r);
        }
        // With no frame at all ok is false, so a test that has asserted it may use records[0].
        ok = ok && !records.empty();
    }
    const std::uint8_t* data(const FrameIndexRecord& r) const
    {
        return reinterpret_cast<const std::uint8_t*>(bytes.constData()) + r.info.dataOffset;
    }

    test::TempDir dir;
    bool ok = false;
    QByteArray bytes;
    std::vector<FrameIndexRecord> records;
};

// Keeps the event loop running until the engine is idle again. After 5 seconds it returns without
// reporting a failure, and the caller's own checks on the picture have to show it.
void waitComposed(CPaneVideo& pane)
{
    QElapsedTimer t;
    t.start();
    while (pane.Engine().RenderState() != PaneRenderState::Idle && t.elapsed() < 5000)
        QApplication::processEvents();
}

// QRect's bottom() and right() are the last row and column inside the area, hence the <= in both
// loops. The area (10, 110, 200, 40) covers x 10..209 and y 110..149, which is 8000 pixels. It
// must not be empty and must lie inside the image.
double meanGray(const QImage& image, const QRect& area)
{
    double sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            sum += qGray(image.pixel(x, y));
    return sum / double(area.width() * area.height());
}

// A generated recording decoded by the pane's own H.264 decoder and drawn
// by its render thread.
TEST(PaneVideo, ShowsADecodedFrameOfAGeneratedRecording)
{
    const GeneratedFrames gen;
    ASSERT_TRUE(gen.ok);
    FakeHost host;
    host.settings.mosaicPcSetting = 1;
    host.settings.mosaic.rows[16] = 1u << 16;  // one cell in the middle
    CPaneVideo pane(0, host, QImage());
    pane.resize(480, 360);
    pane.show();
    // Frames go in recorded order, because an H.264 frame may be predicted from earlier ones.
    // Waiting after each lets its picture be composed before the next arrives.
    for (const FrameIndexRecord& r : gen.records) {
        pane.ShowFrame(gen.data(r), r);
        waitComposed(pane);
    }
    EXPECT_FALSE(pane.Engine().Idle());
    const QImage shown = pane.Engine().ShownPicture();
    ASSERT_EQ(shown.size(), QSize(480, 360));
    // A picture, not black: the generator's test card has colour everywhere.
    int lit = 0;
    // The row through the middle is sampled at x = 20, 40 .. 440, 22 points in all, and more than
    // 10 must be clearly above black.
    for (int x = 20; x < 460; x += 20)
        lit += qGray(shown.pixel(x, 180)) > 16;
    EXPECT_GT(lit, 10);
}

// Paused on a picture, brightness and contrast change what is shown at once,
// with no frame decoded after them.
TEST(PaneVideo, BrightnessWhilePausedChangesTheShownPicture)
{
    const GeneratedFrames gen;
    ASSERT_TRUE(gen.ok);
    FakeHost host;
    host.speed = 0.0;  // paused
    CPaneVideo pane(0, host, QImage());
    pane.resize(320, 240);
    pane.show();
    // This is the only frame given to the pane, so later differences in the picture can come only
    // from the colour commands.
    pane.ShowFrame(gen.data(gen.records[0]), gen.records[0]);
    waitComposed(pane);
    // The background below the texts and above the colour bars.
    const QRect area(10, 110, 200, 40);
    const double before = meanGray(pane.Engine().ShownPicture(), area);
    for (int i = 0; i < 10; ++i)
        pane.OnCommand(kCmdBrightnessUp);
    waitComposed(pane);
    const double brighter = meanGray(pane.Engine().ShownPicture(), area);
    EXPECT_GT(brighter, before + 20) << before;
    // The first of these steps take back the ten upward ones and the rest go below the starting
    // value, so the last comparison is against the untouched picture.
    for (int i = 0; i < 20; ++i)
        pane.OnCommand(kCmdBrightnessDown);
    for (int i = 0; i < 10; ++i)
        pane.OnCommand(kCmdContrastDown);
    waitComposed(pane);
    EXPECT_LT(meanGray(pane.Engine().ShownPicture(), area), before - 10);
}

// A hidden pane decodes but composes nothing; shown again, it shows the
// newest picture decoded meanwhile.
TEST(PaneVideo, AHiddenPaneTakesItsNewestPictureWhenShown)
{
    FakeHost host;
    FakeDecoder::Shared shared;
    CPaneVideo pane(0, host, QImage(), nullptr, std::make_unique<FakeDecoder>(shared));
    pane.resize(64, 64);
    pane.show();
    const std::uint8_t bytes[4] = {0, 0, 0, 1};
    pane.ShowFrame(bytes, Frame(2));
    waitComposed(pane);
    pane.hide();
    // The count is read after hiding, so it leaves out pictures taken while the pane was visible.
    const int taken = shared.pictures;
    pane.ShowFrame(bytes, Frame(1));
    pane.ShowFrame(bytes, Frame(1));
    // All three frames were decoded, yet the next check finds no further picture taken from the
    // decoder.
    EXPECT_EQ(shared.decodedSizes.size(), 3u);
    EXPECT_EQ(shared.pictures, taken);
    EXPECT_EQ(pane.Engine().RenderState(), PaneRenderState::Idle);
    pane.show();
    waitComposed(pane);
    const QImage picture = pane.Engine().CopyPicture();
    ASSERT_FALSE(picture.isNull());
    // The fake fills a picture with its decode number plus brightness and contrast, here 3 + 0 +
    // 0. A 2 would mean that the older of the two hidden frames was shown.
    EXPECT_EQ(picture.constBits()[0], 3);
}

}  // namespace
}  // namespace tl
