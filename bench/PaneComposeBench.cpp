// One composition of a video pane: a 1280x720 picture with eight privacy
// cells and the information texts, scaled into a 960x540 pane. Nine panes at
// 30 pictures a second fit in one core when this stays under 4 ms.
#include "player/core/PaneCompose.h"
#include "player/core/SharedFonts.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_ComposePane(benchmark::State& state, int displayMode)
{
    const int w = 1280, h = 720;
    // Three bytes a pixel with no padding between rows: 1280 x 720 x 3 = 2,764,800 bytes.
    std::vector<std::uint8_t> picture(std::size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Pixel x = 2, y = 1 starts at byte (1280 + 2) * 3 = 3846.
            std::uint8_t* p = &picture[(std::size_t(y) * w + x) * 3];
            // The casts wrap at 256, so x = 300 gives 44; the picture varies everywhere instead of
            // being one flat colour.
            p[0] = std::uint8_t(x);
            p[1] = std::uint8_t(y);
            p[2] = std::uint8_t(x ^ y);
        }
    tl::SharedFonts fonts;
    fonts.Create();

    tl::PaneComposeJob job;
    job.pictureWidth = w;
    job.pictureHeight = h;
    job.displayMode = displayMode;
    job.applyMask = true;
    // One bit in each of eight rows, on a diagonal: row 4 bit 3, row 7 bit 6, up to row 25 bit 24,
    // so no two cells touch.
    for (int i = 0; i < 8; ++i)
        job.mask[std::size_t(4 + i * 3)] |= 1u << (3 + i * 3);
    job.overlay.cameraTitle = QStringLiteral("CAM1");
    job.overlay.resolutionText = tl::ResolutionText(w, h, false);
    job.overlay.record.gpsStatus = 1;
    job.overlay.record.gpsSpeed = 87;
    job.overlay.record.eventBits = 0x0410;
    job.overlay.record.time = 1710496800;
    job.overlay.frameNumber = 1234;
    job.overlay.channelFrames = 1800;
    job.titleFont = fonts.font(8);
    job.textFont = fonts.font(18);
    // The scaler and the target image live outside the loop, so their construction is not timed
    // and the scaler is reused from one picture to the next.
    tl::PaneScaler scaler;
    // Picture and pane are both 16:9, a scale of 0.75 in each direction.
    QImage back(960, 540, QImage::Format_RGB32);
    for (auto _ : state) {
        job.picture = picture.data();
        tl::ComposePane(back, job, scaler);
        benchmark::DoNotOptimize(back.constBits());
    }
}
BENCHMARK_CAPTURE(BM_ComposePane, own_aspect, tl::kDisplayOwnAspect)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ComposePane, fit_to_window, tl::kDisplayFit)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Must come before QGuiApplication, which picks its platform when constructed; a platform set
    // by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
