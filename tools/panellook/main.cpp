// panellook [--channels N] [--layout T] [--select P] [--size WxH] [--mode 0|1|2]
//           [--snapshot] [--record MS] [--quit-after MS]
// Shows the pane panel in a window. A sample card with N channels (default
// 4) is generated and pane i is fed with channel i's frames, so whichever
// position is selected shows its own camera. --snapshot and --record send
// the panel's capture request once the pictures run: a snapshot after
// 0.8 s, a recording of MS milliseconds from 1 s on (files go to the output
// folders of the settings).
#include "common/UserMessage.h"
#include "player/control/BmpCtrl.h"
#include "player/core/MediaWalker.h"
#include "player/core/SharedFonts.h"
#include "player/core/SkinStore.h"
#include "player/core/ViewerSettings.h"
#include "player/core/gui/PanelPane.h"
#include "tools/samplecard/SampleCard.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

// The panel's constructor needs a host and the host needs the panel, so the pointer starts null
// and is filled in after construction. Until then DisplayMode() answers 0 and redraw requests are
// dropped.
class LookHost : public tl::PaneHost {
public:
    explicit LookHost(tl::ViewerSettingsValues& s) : settings(s) {}
    const tl::ViewerSettingsValues& Settings() const override { return settings; }
    int DisplayMode() const override { return panel ? panel->DisplayMode() : 0; }
    int ChannelFrameCount(int) const override { return frames; }
    std::int64_t PlaybackTimeMs() const override { return clockMs; }
    QFont TitleFont() const override { return fonts.font(8); }
    QFont TextFont() const override { return fonts.font(18); }
    // The mode is not stored here. It goes to the panel as a message, and DisplayMode() reads it
    // back from there, so the panel holds the one copy.
    void PanesRedraw(int mode) override
    {
        if (panel)
            tl::PostUserMessage(panel, tl::msg::WM_USER_PANES_REDRAW, std::uintptr_t(mode));
    }

    // A reference to the same object the panel is built with, so both see one set of values.
    tl::ViewerSettingsValues& settings;
    tl::SharedFonts fonts;
    tl::CPanelPane* panel = nullptr;
    int frames = 0;
    std::int64_t clockMs = 0;
};

// The frames of all channels share one list in file order, so each entry carries the channel that
// picks its pane.
struct Fed {
    int channel;
    tl::FrameIndexRecord record;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    int channels = 4, layout = 3, select = 0, mode = 0, quitAfter = 0, recordMs = 0;
    bool snapshot = false;
    QSize size(800, 480);
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool more = i + 1 < args.size();
        if (a == "--channels" && more) {
            // The count later sizes perChannel and bounds the pane index, so it is held to 1 to 8
            // at the source.
            channels = std::clamp(args[++i].toInt(), 1, 8);
        } else if (a == "--layout" && more) {
            layout = args[++i].toInt();
        } else if (a == "--select" && more) {
            select = args[++i].toInt();
        } else if (a == "--mode" && more) {
            mode = args[++i].toInt();
        } else if (a == "--size" && more) {
            const QStringList wh = args[++i].split('x');
            if (wh.size() == 2)
                size = QSize(wh[0].toInt(), wh[1].toInt());
        } else if (a == "--snapshot") {
            snapshot = true;
        } else if (a == "--record" && more) {
            recordMs = args[++i].toInt();
        } else if (a == "--quit-after" && more) {
            quitAfter = args[++i].toInt();
        } else {
            std::fprintf(stderr, "usage: panellook [--channels N] [--layout T] [--select P] [--size WxH] "
                                 "[--mode 0|1|2] [--snapshot] [--record MS] [--quit-after MS]\n");
            return 2;
        }
    }

    QTemporaryDir temp;
    tl::samplecard::SampleCardOptions o;
    o.outDir = temp.filePath("card");
    o.durationSeconds = 6;
    o.recordingSeconds = 6;
    o.channels = channels;
    o.fps = 10;
    o.width = 640;
    o.height = 480;
    const auto card = tl::samplecard::WriteSampleCard(o);
    if (!card.ok || card.recordings.empty()) {
        std::fprintf(stderr, "panellook: no sample card: %s\n", qPrintable(card.error));
        return 1;
    }
    const QString file = card.recordings.front().mdtPath;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "panellook: cannot read %s\n", qPrintable(file));
        return 1;
    }
    const QByteArray bytes = f.readAll();
    std::vector<Fed> frames;
    std::vector<std::uint32_t> perChannel(std::size_t(channels), 0);
    for (const tl::WalkedRecord& w : tl::WalkMediaFile(file).records) {
        // The upper bound on the channel also keeps the perChannel index below inside the vector.
        if (w.info.kind != tl::kFrameVideo || w.info.channel >= channels)
            continue;
        // Stops at the first frame that is not wholly in the file, since ShowFrame later gets a
        // bare pointer into these bytes.
        if (qint64(w.info.dataOffset) + qint64(w.info.dataSize) > bytes.size())
            break;
        Fed fed{w.info.channel, {}};
        fed.record.info = w.info;
        fed.record.info.time =
            std::uint32_t(std::int64_t(fed.record.info.time) + std::int64_t(fed.record.info.zoneMinutes) * 60);
        // Each channel is numbered by itself from 1: frames arriving for channels 0, 1, 0 get the
        // numbers 1, 1, 2.
        fed.record.frameNumber = ++perChannel[std::size_t(w.info.channel)];
        frames.push_back(fed);
    }
    if (frames.empty()) {
        std::fprintf(stderr, "panellook: no video frames in %s\n", qPrintable(file));
        return 1;
    }

    tl::CViewerSettings settings;
    settings.viewMode = layout;
    LookHost host(settings);
    host.fonts.Create();
    // Channel 0's count is the answer given for every channel.
    host.frames = int(perChannel[0]);

    tl::CSkinStore skins;
    skins.LoadDescription(QCoreApplication::applicationDirPath() + "/Tracklens.dsc");
    tl::CBmpCtrl idle;
    skins.LoadBitmap(0, idle);

    tl::CPanelPane panel(settings, host, idle.bitmap);
    // Must come before the messages and events below, because the host can answer with the panel's
    // display mode only once it is linked.
    host.panel = &panel;
    panel.SetLayout(layout, select);
    // The starting mode takes the same message route as a request from a pane, so there is one way
    // to change it.
    tl::SendUserMessage(&panel, tl::msg::WM_USER_PANES_REDRAW, std::uintptr_t(mode));
    panel.setWindowTitle(QStringLiteral("panellook - layout %1, position %2").arg(layout).arg(select));
    panel.resize(size);
    panel.show();

    std::size_t next = 0;
    QTimer feed;
    QObject::connect(&feed, &QTimer::timeout, [&] {
        // One instant of the card per tick: every channel's frame of it.
        if (next >= frames.size()) {
            // At the end of the list the feed starts over. The panes are reset first because the
            // frame numbers and times are about to jump back to the beginning.
            next = 0;
            for (int c = 0; c < channels; ++c)
                panel.Pane(c)->Reset();
        }
        // The time and milliseconds are copied before the loop moves "next" on. They mark the
        // instant, and consecutive frames with the same pair go out in this tick: with four
        // channels recorded together, up to four frames. Frames of one instant must therefore be
        // neighbours in the list.
        const std::uint32_t t = frames[next].record.info.time;
        const std::uint16_t ms = frames[next].record.info.milliseconds;
        // Set once for the whole group, before any pane receives its frame, so the panes share one
        // playback time.
        host.clockMs = tl::RecordTimeMs(frames[next].record.info);
        while (next < frames.size() && frames[next].record.info.time == t &&
               frames[next].record.info.milliseconds == ms) {
            const Fed& fed = frames[next++];
            panel.Pane(fed.channel)->ShowFrame(
                reinterpret_cast<const std::uint8_t*>(bytes.constData()) + fed.record.info.dataOffset, fed.record);
        }
    });
    // The card is made at 10 frames per second, so one instant every 100 ms plays it at about its
    // real speed.
    feed.start(100);
    if (snapshot)
        QTimer::singleShot(800, &panel, [&] {
            // The value 0 asks for a snapshot. The file name is read straight after the send, so
            // this relies on the request having been handled by the time the call returns.
            tl::SendUserMessage(&panel, tl::msg::WM_USER_PANE_CAPTURE, 0);
            std::printf("snapshot: %s\n", qPrintable(panel.LastSnapshot()));
            // Flushed at once because output to a pipe is buffered and would otherwise appear only
            // at exit.
            std::fflush(stdout);
        });
    if (recordMs > 0) {
        // The value 1 both starts and ends a recording. The panel is the context object, so the
        // shot is dropped if the panel is destroyed first.
        QTimer::singleShot(1000, &panel, [&] { tl::SendUserMessage(&panel, tl::msg::WM_USER_PANE_CAPTURE, 1); });
        // With --record 3000 this fires 4 seconds after the start. The request is repeated only
        // while a recording runs, as it would otherwise begin a new one.
        QTimer::singleShot(1000 + recordMs, &panel, [&] {
            if (panel.Recording())
                tl::SendUserMessage(&panel, tl::msg::WM_USER_PANE_CAPTURE, 1);
            // The folder is reported only after waiting for the recording to close.
            panel.WaitRecordingClosed();
            std::printf("recorded into %s\n", qPrintable(settings.aviFolder));
            std::fflush(stdout);
        });
    }
    // A recording needs a quit time beyond 1000 + MS: with --record 3000, anything up to 4000 may
    // end the event loop before the stop request is sent.
    if (quitAfter > 0)
        QTimer::singleShot(quitAfter, &app, &QApplication::quit);
    return app.exec();
}
