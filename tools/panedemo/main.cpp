// panedemo [FILE.mdt] [--frame N] [--size WxH] [--mode 0|1|2] [--mosaic COL,ROW]
//          [--grid] [--quit-after MS]
// Shows one video pane in a window, fed with channel 0's frames of a
// recording up to frame N (default 20), with its information texts and a
// privacy cell. Without a file it writes a small sample card first.
// --grid also opens the privacy grid editor (704 x 480) over the pane's
// picture, with a block of cells and the pane's privacy cell selected.
#include "player/control/BmpCtrl.h"
#include "player/control/HXPrivateRgn.h"
#include "player/core/MediaWalker.h"
#include "player/core/SharedFonts.h"
#include "player/core/SkinStore.h"
#include "player/core/gui/PaneVideo.h"
#include "tools/samplecard/SampleCard.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

// The feed timer and the command line write the public members directly, and the pane reads them
// back through the overrides. ChannelFrameCount ignores its channel argument because just channel
// 0 is loaded here.
class DemoHost : public tl::PaneHost {
public:
    const tl::ViewerSettingsValues& Settings() const override { return settings; }
    int DisplayMode() const override { return mode; }
    int ChannelFrameCount(int) const override { return frames; }
    std::int64_t PlaybackTimeMs() const override { return clockMs; }
    QFont TitleFont() const override { return fonts.font(8); }
    QFont TextFont() const override { return fonts.font(18); }
    // The conditional picks which of the two settings is assigned, so the one not chosen keeps its
    // value.
    void SetMosaicSwitch(bool backup, int value) override
    {
        (backup ? settings.mosaicBackup : settings.mosaicPcSetting) = value;
    }
    void PanesRedraw(int m) override { mode = m; }

    tl::ViewerSettingsValues settings;
    tl::SharedFonts fonts;
    int mode = tl::kDisplayOwnAspect;
    int frames = 0;
    std::int64_t clockMs = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString file;
    int wanted = 20;
    QSize size(800, 480);
    int quitAfter = 0;
    bool grid = false;
    int mosaicColumn = 16, mosaicRow = 12;
    DemoHost host;
    // An option that takes a value eats the next argument through ++i. If that argument is absent,
    // "more" is false and the option falls through to the usage branch, as does a second file
    // name.
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool more = i + 1 < args.size();
        if (a == "--frame" && more) {
            wanted = args[++i].toInt();
        } else if (a == "--size" && more) {
            // "640x360" splits into two parts and is taken; text without exactly one x leaves the
            // default size in place.
            const QStringList wh = args[++i].split('x');
            if (wh.size() == 2)
                size = QSize(wh[0].toInt(), wh[1].toInt());
        } else if (a == "--mode" && more) {
            host.mode = args[++i].toInt();
        } else if (a == "--mosaic" && more) {
            const QStringList cr = args[++i].split(',');
            if (cr.size() == 2) {
                mosaicColumn = cr[0].toInt();
                mosaicRow = cr[1].toInt();
            }
        } else if (a == "--grid") {
            grid = true;
        } else if (a == "--quit-after" && more) {
            quitAfter = args[++i].toInt();
        } else if (!a.startsWith("--") && file.isEmpty()) {
            file = a;
        } else {
            std::fprintf(stderr, "usage: panedemo [FILE.mdt] [--frame N] [--size WxH] [--mode 0|1|2] "
                                 "[--mosaic COL,ROW] [--grid] [--quit-after MS]\n");
            return 2;
        }
    }

    // Declared at the scope of main so that the generated card stays on disk until the program
    // ends; the destructor then removes the folder.
    QTemporaryDir temp;
    if (file.isEmpty()) {
        tl::samplecard::SampleCardOptions o;
        o.outDir = temp.filePath("card");
        o.durationSeconds = 4;
        o.recordingSeconds = 4;
        o.channels = 1;
        o.fps = 10;
        o.width = 640;
        o.height = 480;
        const auto card = tl::samplecard::WriteSampleCard(o);
        if (!card.ok || card.recordings.empty()) {
            std::fprintf(stderr, "panedemo: no sample card: %s\n", qPrintable(card.error));
            return 1;
        }
        file = card.recordings.front().mdtPath;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "panedemo: cannot read %s\n", qPrintable(file));
        return 1;
    }
    const QByteArray bytes = f.readAll();
    const tl::WalkResult walk = tl::WalkMediaFile(file);
    std::vector<tl::FrameIndexRecord> video;
    for (const tl::WalkedRecord& w : walk.records) {
        if (w.info.kind != tl::kFrameVideo || w.info.channel != 0)
            continue;
        // Both operands are widened before the addition so that the sum cannot wrap. The first
        // record whose data runs past the end of the file ends the scan, so each stored offset and
        // size lies within the bytes in memory.
        if (qint64(w.info.dataOffset) + qint64(w.info.dataSize) > bytes.size())
            break;
        tl::FrameIndexRecord r{};
        // A zone of 540 minutes moves the time 32400 seconds forward. The sum is made in signed 64
        // bits, so a negative zone subtracts before the cast back.
        r.info = w.info;
        // As the frame index loads it: the recorder's zone applied.
        r.info.time = std::uint32_t(std::int64_t(r.info.time) + std::int64_t(r.info.zoneMinutes) * 60);
        // Numbers count the accepted frames from 1, so video[0] is frame 1.
        r.frameNumber = std::uint32_t(video.size() + 1);
        video.push_back(r);
    }
    if (video.empty()) {
        std::fprintf(stderr, "panedemo: no video frames in %s\n", qPrintable(file));
        return 1;
    }

    host.fonts.Create();
    host.frames = int(video.size());
    host.settings.mosaicPcSetting = 1;
    // The range check comes first because shifting a 32-bit value by 32 or more is undefined.
    // Column 16 and row 12 set bit 16 of rows[12]; coordinates out of range leave the mask as it
    // is.
    if (mosaicColumn >= 0 && mosaicColumn < 32 && mosaicRow >= 0 && mosaicRow < 32)
        host.settings.mosaic.rows[std::size_t(mosaicRow)] = 1u << mosaicColumn;

    tl::CSkinStore skins;
    skins.LoadDescription(QCoreApplication::applicationDirPath() + "/Tracklens.dsc");
    tl::CBmpCtrl idle;
    skins.LoadBitmap(0, idle);

    tl::CPaneVideo pane(0, host, idle.bitmap);
    pane.setWindowTitle(QStringLiteral("panedemo - %1").arg(QFileInfo(file).fileName()));
    pane.resize(size);
    pane.show();

    // The privacy grid editor beside the pane, editing the pane's own rows:
    // the pane shows what the grid selects.
    tl::CPanePictureSource pictures({&pane.Engine()});
    tl::CHXPrivateRgn privacy;
    if (grid) {
        // The mask has bits 12 to 19 set, which over rows 4 to 9 makes a block of 8 by 6 cells. It
        // is ORed in so that a cell already set in one of these rows survives.
        for (int r = 4; r < 10; ++r)
            host.settings.mosaic.rows[std::size_t(r)] |= 0x000FF000u;
        privacy.setWindowTitle(QStringLiteral("panedemo - privacy grid"));
        privacy.resize(704, 480);
        privacy.move(size.width() + 20, 0);
        privacy.SetPictureSource(&pictures);
        privacy.SetCamera(0);
        // The editor gets the address of the host's first row. The host is declared earlier, so it
        // is destroyed after the editor.
        privacy.SetMasks(&host.settings.mosaic.rows[0]);
        privacy.show();
    }

    // Frames are handed over one by one from the event loop, as the playback
    // clock would.
    std::size_t next = 0;
    // The wanted number is a zero-based index, hence the + 1: the default 20 feeds video[0] to
    // video[20], which is 21 frames. A negative number still feeds one frame, and a number past
    // the end feeds them all.
    const std::size_t last = std::min(video.size(), std::size_t(std::max(wanted, 0)) + 1);
    QTimer feed;
    // The lambda captures by reference, which holds because everything it uses lives in main until
    // exec() returns.
    QObject::connect(&feed, &QTimer::timeout, [&] {
        if (next >= last) {
            feed.stop();
            return;
        }
        const tl::FrameIndexRecord& r = video[next++];
        // The clock is set before the frame is shown, so a pane that asks for the playback time
        // while handling the frame gets that frame's own time.
        host.clockMs = tl::RecordTimeMs(r.info);
        // The pointer leads into the file's bytes, which must stay alive and unchanged while
        // frames are fed.
        pane.ShowFrame(reinterpret_cast<const std::uint8_t*>(bytes.constData()) + r.info.dataOffset, r);
        // The editor is a separate widget, so it needs its own repaint request after the pane has
        // received a frame.
        if (grid)
            privacy.update();
    });
    feed.start(30);
    // Zero or a negative value starts no timer, and the program runs until its windows are closed.
    if (quitAfter > 0)
        QTimer::singleShot(quitAfter, &app, &QApplication::quit);
    return app.exec();
}
