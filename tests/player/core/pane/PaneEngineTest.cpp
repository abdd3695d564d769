// The pane's picture path with a fake decoder: which frames are decoded,
// which decoded pictures are taken or dropped, the compositions, the resets
// and the render thread.
#include "player/core/PaneEngine.h"

#include "tests/player/core/pane/PaneFakes.h"

#include "common/LangText.h"
#include "player/core/PaneLayout.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace tl {
namespace {

using test::FakeDecoder;
using test::FakeHost;
using test::Frame;

struct PaneFixture : ::testing::Test {
    FakeHost host;
    FakeDecoder::Shared decoder;
    std::unique_ptr<PaneEngine> pane;
    const std::uint8_t data[4] = {0, 0, 0, 1};

    void make(int channel = 0)
    {
        pane = std::make_unique<PaneEngine>(channel, host, std::make_unique<FakeDecoder>(decoder));
        pane->SetClientSize({160, 120});
    }
    void SetUp() override { make(); }
    int decodes() const { return int(decoder.decodedSizes.size()); }
};

TEST_F(PaneFixture, FastPlaybackDecodesKeyFramesOnly)
{
    struct Case {
        double speed;
        int wantDecodes;
    };
    // Key, other, other, key, other.
    for (const Case c : {Case{2.0, 5}, Case{4.0, 2}, Case{16.0, 2}}) {
        decoder.decodedSizes.clear();
        pane->Reset();
        host.speed = c.speed;
        for (int type : {2, 1, 1, 2, 1})
            pane->ShowFrame(data, Frame(type));
        EXPECT_EQ(decodes(), c.wantDecodes) << c.speed;
    }
}

TEST_F(PaneFixture, WaitsForAKeyFrameAfterResetAndEventSwitch)
{
    EXPECT_TRUE(pane->Idle());
    pane->ShowFrame(data, Frame(1));
    pane->ShowFrame(data, Frame(1));
    EXPECT_EQ(decodes(), 0);  // nothing before the first key frame
    EXPECT_FALSE(pane->Idle());
    pane->ShowFrame(data, Frame(2));
    pane->ShowFrame(data, Frame(1));
    EXPECT_EQ(decodes(), 2);

    // Normal to event recording: wait again.
    pane->ShowFrame(data, Frame(1, 64, 64, 1));
    EXPECT_EQ(decodes(), 2);
    EXPECT_TRUE(pane->WaitingForKeyFrame());
    pane->ShowFrame(data, Frame(2, 64, 64, 1));
    pane->ShowFrame(data, Frame(1, 64, 64, 2));  // pre to post: still an event
    EXPECT_EQ(decodes(), 4);
    pane->ShowFrame(data, Frame(1, 64, 64, 0));  // back to normal
    EXPECT_EQ(decodes(), 4);

    pane->ShowFrame(data, Frame(2));
    pane->Reset();
    EXPECT_TRUE(pane->Idle());
    EXPECT_EQ(pane->PictureSize(), QSize(0, 0));
    pane->ShowFrame(data, Frame(1));
    EXPECT_EQ(decodes(), 5);
    pane->ShowFrame(data, Frame(2));
    EXPECT_EQ(decodes(), 6);

    // ClearPicture keeps the decoder and the size but waits for a key frame too.
    const int closes = decoder.closes;
    pane->ClearPicture();
    EXPECT_EQ(decoder.closes, closes);
    EXPECT_EQ(pane->PictureSize(), QSize(64, 64));
    pane->ShowFrame(data, Frame(1));
    EXPECT_EQ(decodes(), 6);
    pane->ShowFrame(nullptr, Frame(2));  // no data: nothing happens
    EXPECT_EQ(decodes(), 6);
}

TEST_F(PaneFixture, SizeChangeReplacesTheBufferAndDecodeErrorsReset)
{
    pane->ShowFrame(data, Frame(2, 64, 48));
    EXPECT_EQ(pane->PictureSize(), QSize(64, 48));
    pane->ShowFrame(data, Frame(2, 1280, 720));
    EXPECT_EQ(pane->PictureSize(), QSize(1280, 720));
    EXPECT_EQ(pane->ResolutionName(), " - 720p");
    EXPECT_EQ(decoder.decodedSizes.back(), 1280);

    // An absurd size from a damaged record allocates nothing.
    pane->ShowFrame(data, Frame(2, 60000, 60000));
    EXPECT_TRUE(pane->Idle());
    EXPECT_EQ(pane->PictureSize(), QSize(0, 0));

    pane->ShowFrame(data, Frame(2));
    decoder.fail = true;
    const int closes = decoder.closes;
    pane->ShowFrame(data, Frame(1));
    EXPECT_TRUE(pane->Idle());
    EXPECT_TRUE(pane->WaitingForKeyFrame());
    EXPECT_GT(decoder.closes, closes);
}

TEST_F(PaneFixture, PictureFindingTheRendererDrawingIsDroppedAndCounted)
{
    pane->ShowFrame(data, Frame(2));
    EXPECT_EQ(pane->RenderState(), PaneRenderState::Ready);
    ASSERT_TRUE(pane->BeginPass());
    EXPECT_EQ(pane->RenderState(), PaneRenderState::Drawing);
    pane->ShowFrame(data, Frame(1));
    pane->ShowFrame(data, Frame(1));
    EXPECT_EQ(pane->SkipCount(), 2);
    EXPECT_EQ(pane->RenderState(), PaneRenderState::Drawing);  // never waited for
    pane->ShowFrame(data, Frame(2));  // a dropped key frame starts the count again
    EXPECT_EQ(pane->SkipCount(), 1);
    pane->EndPass({});
    EXPECT_EQ(pane->RenderState(), PaneRenderState::Idle);

    pane->ShowFrame(data, Frame(1));
    EXPECT_EQ(pane->RenderState(), PaneRenderState::Ready);
    EXPECT_EQ(pane->SkipCount(), 1);  // a P frame taken keeps the count
    pane->ShowFrame(data, Frame(2));
    EXPECT_EQ(pane->SkipCount(), 0);

    // More than 100 dropped: the count starts again (and a line is logged).
    ASSERT_TRUE(pane->BeginPass());
    for (int i = 0; i < 102; ++i)
        pane->OnPaneSkip(1);
    EXPECT_EQ(pane->SkipCount(), 1);
    pane->EndPass({});

    // The picture taken is the newest one decoded.
    std::optional<PaneComposeJob> job;
    pane->ShowFrame(data, Frame(1));
    job = pane->BeginPass();
    ASSERT_TRUE(job && job->picture);
    EXPECT_EQ(job->picture[0], std::uint8_t(decodes() % 251));
    pane->EndPass({});

    // Without a client area no picture is taken.
    pane->SetClientSize({0, 0});
    pane->ShowFrame(data, Frame(1));
    EXPECT_EQ(pane->RenderState(), PaneRenderState::Idle);
}

TEST_F(PaneFixture, MosaicPixelatesTheChannelsCellsOnlyWhenSwitchedOn)
{
    make(3);
    host.settings.mosaic.rows[3 * 32 + 0] = 1u;  // channel 3, cell (0, 0)
    host.settings.backupMosaic.rows[3 * 32 + 31] = 1u << 31;
    host.settings.mosaicPcSetting = 0;
    host.settings.mosaicBackup = 1;
    pane->ShowFrame(data, Frame(2, 128, 128));
    std::optional<PaneComposeJob> job = pane->BeginPass();
    ASSERT_TRUE(job);
    EXPECT_FALSE(job->applyMask);
    EXPECT_FALSE(job->applyBackupMask);  // no backup set loaded
    pane->EndPass({});

    host.settings.mosaicPcSetting = 1;
    host.backupLoaded = true;
    pane->RequestRedraw();
    job = pane->BeginPass();
    ASSERT_TRUE(job);
    EXPECT_TRUE(job->applyMask);
    EXPECT_EQ(job->mask[0], 1u);
    EXPECT_TRUE(job->applyBackupMask);
    EXPECT_EQ(job->backupMask[31], 1u << 31);
    pane->EndPass({});

    // Channel 8 has no mask and no mirror.
    make(8);
    host.settings.mosaic.rows[0] = 0xFFFFFFFF;
    pane->ShowFrame(data, Frame(2, 128, 128));
    job = pane->BeginPass();
    ASSERT_TRUE(job);
    EXPECT_FALSE(job->applyMask);
    EXPECT_FALSE(job->applyBackupMask);
    pane->EndPass({});
    EXPECT_FALSE(pane->ToggleMirror());
    EXPECT_TRUE(host.mirrorSaves.empty());
}

TEST_F(PaneFixture, ClosingTheDataForgetsTheBackupMask)
{
    host.settings.mosaicBackup = 1;
    host.settings.backupMosaic.rows[0] = 1u;
    int given = 1, found = 1;
    CloseBackupMask(host.settings, given, found);
    EXPECT_EQ(given, 0);
    EXPECT_EQ(found, 0);
    // Even a host that still says a mask is loaded has nothing to apply.
    host.backupLoaded = true;
    pane->ShowFrame(data, Frame(2, 128, 128));
    std::optional<PaneComposeJob> job = pane->BeginPass();
    ASSERT_TRUE(job);
    EXPECT_EQ(job->backupMask[0], 0u);
    pane->EndPass({});
}

TEST_F(PaneFixture, CompositionPixelatesThePictureInPlace)
{
    host.settings.mosaicPcSetting = 1;
    host.settings.mosaic.rows[0] = 1u;
    pane->ShowFrame(data, Frame(2, 128, 96));
    std::optional<PaneComposeJob> job = pane->BeginPass();
    ASSERT_TRUE(job && job->picture);
    // A picture with a distinct value in every pixel of the first cell.
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 128; ++x)
            for (int k = 0; k < 3; ++k)
                job->picture[(y * 128 + x) * 3 + k] = std::uint8_t(x * 7 + y);
    QImage back(160, 120, QImage::Format_RGB32);
    PaneScaler scaler;
    ComposePane(back, *job, scaler);
    // Cell (0, 0) is 4 x 3: sub-cells of 2 x 1 take their left pixel.
    EXPECT_EQ(job->picture[(1 * 128 + 1) * 3], std::uint8_t(0 * 7 + 1));
    EXPECT_EQ(job->picture[(2 * 128 + 3) * 3], std::uint8_t(2 * 7 + 2));
    EXPECT_EQ(job->picture[(0 * 128 + 4) * 3], std::uint8_t(4 * 7));  // next cell untouched
    EXPECT_EQ(back.pixel(0, 0), qRgb(0, 0, 0));  // the black frame
    pane->EndPass(back);
    EXPECT_EQ(pane->ShownPicture().size(), QSize(160, 120));
}

TEST_F(PaneFixture, MirrorAndColourCommands)
{
    pane->ShowFrame(data, Frame(2, 4, 2));
    std::optional<PaneComposeJob> job = pane->BeginPass();
    for (int i = 0; i < 24; ++i)
        job->picture[i] = std::uint8_t(i);
    pane->EndPass({});
    EXPECT_TRUE(pane->ToggleMirror());
    job = pane->BeginPass();
    // Row 0 reversed pixel by pixel: pixel 3 (bytes 9..11) comes first.
    EXPECT_EQ(job->picture[0], 9);
    EXPECT_EQ(job->picture[2], 11);
    EXPECT_EQ(job->picture[12], 21);
    pane->EndPass({});
    EXPECT_EQ(host.mirrorSaves.back(), (std::pair<int, bool>{0, true}));
    pane->ShowFrame(data, Frame(1, 4, 2));
    // The decoder mirrors the following pictures.
    pane->ShowFrame(data, Frame(1, 4, 2));

    for (int i = 0; i < 26; ++i)
        pane->StepBrightness(2);
    EXPECT_EQ(pane->Brightness(), 50);
    pane->StepContrast(-2);
    EXPECT_EQ(pane->Contrast(), -2);
    job = pane->BeginPass();
    ASSERT_TRUE(job);
    EXPECT_TRUE(job->overlay.brightnessShown);
    EXPECT_EQ(job->overlay.brightness, 50);
    EXPECT_TRUE(job->overlay.contrastShown);
    pane->EndPass({});
    pane->Reset();  // the decoder's close returns the values to 0
    EXPECT_EQ(pane->Brightness(), 0);
}

// Decoding forward from a key frame: the frames on the way are decoded, only
// the last one's picture is taken.
TEST_F(PaneFixture, FramesOnTheWayAreDecodedNotShown)
{
    pane->DecodeFrame(data, Frame(1));  // before any key frame: nothing
    EXPECT_EQ(decodes(), 0);
    pane->DecodeFrame(data, Frame(2));
    pane->DecodeFrame(data, Frame(1));
    EXPECT_EQ(decodes(), 2);
    EXPECT_EQ(decoder.pictures, 0);
    EXPECT_EQ(pane->RenderState(), PaneRenderState::Idle);
    pane->ShowFrame(data, Frame(1));
    EXPECT_EQ(decodes(), 3);
    std::optional<PaneComposeJob> job = pane->BeginPass();
    ASSERT_TRUE(job && job->picture);
    EXPECT_EQ(job->picture[0], 3);
    pane->EndPass({});
}

// A picture dropped while the renderer drew is taken after the pass when
// playback is stopped (a frame step's picture is the last one to come);
// while playing the next frame replaces it, and it stays for the pause that
// may come first.
TEST_F(PaneFixture, APictureDroppedWhilePausedIsTakenAfterThePass)
{
    for (const bool playing : {false, true}) {
        host.playing = playing;
        pane->Reset();
        decoder.decodedSizes.clear();
        pane->ShowFrame(data, Frame(2));
        ASSERT_TRUE(pane->BeginPass());
        pane->ShowFrame(data, Frame(1));  // dropped
        pane->EndPass({});
        EXPECT_TRUE(pane->PictureDropped());
        pane->RetakeDropped();
        if (playing) {
            EXPECT_EQ(pane->RenderState(), PaneRenderState::Idle);
            EXPECT_TRUE(pane->PictureDropped());
            host.playing = false;  // paused before the next frame
            pane->RetakeDropped();
        }
        EXPECT_FALSE(pane->PictureDropped());
        EXPECT_EQ(pane->RenderState(), PaneRenderState::Ready);
        std::optional<PaneComposeJob> job = pane->BeginPass();
        ASSERT_TRUE(job && job->picture);
        EXPECT_EQ(job->picture[0], 2);  // the second decode
        pane->EndPass({});
        pane->RetakeDropped();  // nothing dropped since
        EXPECT_EQ(pane->RenderState(), PaneRenderState::Idle);
    }
}

// A redraw asked for while a pass draws composes next with what holds then.
TEST_F(PaneFixture, ARedrawDuringAPassTakesTheNewSettings)
{
    host.settings.backupMosaic.rows[0] = 1u;
    pane->ShowFrame(data, Frame(2, 128, 128));
    std::optional<PaneComposeJob> job = pane->BeginPass();
    ASSERT_TRUE(job);
    EXPECT_FALSE(job->applyBackupMask);
    host.backupLoaded = true;  // the set's mask became known meanwhile
    pane->RequestRedraw();
    pane->EndPass({});
    EXPECT_EQ(pane->RenderState(), PaneRenderState::Ready);
    job = pane->BeginPass();
    ASSERT_TRUE(job);
    EXPECT_TRUE(job->applyBackupMask);
    pane->EndPass({});
}

// The overlay's words follow a language change at the next composition.
TEST_F(PaneFixture, ALanguageChangeReachesTheOverlayWords)
{
    LoadLanguageFile(0, LangProgram::Player, QStringLiteral(TL_BIN_DIR));
    const QString english = PaneTexts::Load().brightness;
    pane->ShowFrame(data, Frame(2, 128, 128));
    std::optional<PaneComposeJob> job = pane->BeginPass();
    ASSERT_TRUE(job);
    EXPECT_EQ(job->texts.brightness, english);
    pane->EndPass({});

    LoadLanguageFile(1, LangProgram::Player, QStringLiteral(TL_BIN_DIR));
    const QString korean = PaneTexts::Load().brightness;
    ASSERT_NE(korean, english);
    pane->RequestRedraw();
    job = pane->BeginPass();
    ASSERT_TRUE(job);
    EXPECT_EQ(job->texts.brightness, korean);
    pane->EndPass({});
    // The other tests read the keys themselves: no language file.
    QTemporaryDir none;
    LoadLanguageFile(0, LangProgram::Player, none.path());
}

// Brightness and contrast convert the shown picture again at once, also
// while nothing new is decoded (paused); an idle pane only keeps the value.
TEST_F(PaneFixture, ColourStepsRedrawTheCurrentPicture)
{
    pane->StepBrightness(2);
    EXPECT_EQ(pane->RenderState(), PaneRenderState::Idle);
    EXPECT_EQ(decoder.pictures, 0);
    pane->Reset();

    pane->ShowFrame(data, Frame(2));
    ASSERT_TRUE(pane->BeginPass());
    pane->EndPass({});
    EXPECT_EQ(pane->CopyPicture().constBits()[0], 1);

    struct Case {
        bool brightness;
        int step;
        int want;  // decode 1 plus brightness plus contrast
    };
    for (const Case c : {Case{true, 2, 3}, Case{true, 2, 5}, Case{false, -2, 3}, Case{true, -2, 1}}) {
        if (c.brightness)
            pane->StepBrightness(c.step);
        else
            pane->StepContrast(c.step);
        EXPECT_EQ(pane->RenderState(), PaneRenderState::Ready);
        std::optional<PaneComposeJob> job = pane->BeginPass();
        ASSERT_TRUE(job && job->picture);
        EXPECT_EQ(job->picture[0], c.want);
        pane->EndPass({});
    }
    EXPECT_EQ(decodes(), 1);  // nothing decoded again
}

TEST_F(PaneFixture, ZoomNeedsAPictureAndResetsOnResize)
{
    host.displayMode = kDisplayFit;
    pane->SetClickPoint({10, 10});
    EXPECT_FALSE(pane->ZoomTo(2));  // idle
    pane->ShowFrame(data, Frame(2));
    EXPECT_TRUE(pane->ZoomTo(2));
    EXPECT_EQ(pane->Zoom().factor(), 2);
    pane->SetClientSize({320, 240});
    EXPECT_EQ(pane->Zoom().factor(), 1);
}

// The render thread against the user-interface thread: every picture is
// either taken or dropped, never waited for; run under ThreadSanitizer.
TEST_F(PaneFixture, RenderThreadComposesWhileFramesArrive)
{
    host.settings.mosaicPcSetting = 1;
    host.settings.mosaic.rows[5] = 0x0F0F0F0F;
    std::atomic<int> composed{0};
    pane->Start([&] { ++composed; });
    for (int i = 0; i < 300; ++i) {
        pane->ShowFrame(data, Frame(i % 10 == 0 ? 2 : 1, 320, 240));
        if (i == 150)
            pane->SetClientSize({200, 100});
        if (i == 200)
            pane->ToggleMirror();
        if (i % 50 == 0)
            pane->RequestRedraw();
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((pane->RenderState() != PaneRenderState::Idle || composed == 0) &&
           std::chrono::steady_clock::now() < deadline)
        QThread::msleep(2);
    EXPECT_GT(composed.load(), 0);
    EXPECT_EQ(pane->ShownPicture().size(), QSize(200, 100));
    pane->Reset();
    EXPECT_TRUE(pane->ShownPicture().isNull());
    pane->Stop();
    EXPECT_FALSE(pane->Running());
}

}  // namespace
}  // namespace tl
