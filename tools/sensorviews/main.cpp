// sensorviews [FILE.mdt] [--speed X] [--choose ROW] [--quit-after MS]
// Plays the frames of a recording into the sensor graph window, the event
// list and the external device window: a clock advances the playback time,
// and every 200 ms the windows get the current frame. Choosing an event row
// pauses and plays on from just before the marker. Without a file it writes
// a small sample card (hard braking in its first minute) and plays its first
// recording. --choose picks an event row after two seconds.
#include "common/LangText.h"
#include "player/control/DlgEventList.h"
#include "player/control/DlgExternal.h"
#include "player/control/DlgGsensor.h"
#include "player/control/InfoViewsFeed.h"
#include "player/core/InfoFrameIdx.h"
#include "player/core/SkinStore.h"
#include "player/core/TimeHelpers.h"
#include "tools/samplecard/SampleCard.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

using namespace tl;

class Player : public EventListHost, public GsensorHost {
public:
    // EventListHost
    RecordSpan CurrentRecords() const override { return index.Records(); }
    std::int64_t CurrentStartMs() const override { return index.StartMs(); }
    int DateFormat() const override { return settings.dateFormat; }
    int PreEventSeconds() const override { return 5; }
    void PausePlayback() override { playing = false; }
    void GotoVideo(SYSTEMTIME local) override
    {
        nowMs = SystemTimeToMs(local);
        std::printf("goto %s\n", qPrintable(FormatEventMarkerText(nowMs, 0, QString())));
        playing = true;  // the tool plays on from there
    }
    QString SelectedRecordingText() const override { return title; }
    // GsensorHost
    const ViewerSettingsValues& Settings() const override { return settings; }
    bool SaveGsensorWindow(int mask, const ProfileRect&) override
    {
        settings.gsensorCheck = mask;
        return true;
    }

    // Samples for the graph: the sensor records (with their events), or the
    // video records of channel 0 when there are none.
    void FeedSamples(CDlgGsensor& graph)
    {
        graph.ClearSensorInfo();
        for (int pass = 0; pass < 2 && graph.Graph().Samples().empty(); ++pass) {
            for (const FrameIndexRecord& r : index.Records()) {
                const bool take = pass == 0 ? r.info.kind == kFrameSensor
                                            : r.info.kind == kFrameVideo && r.info.channel == 0;
                if (!take)
                    continue;
                FrameIndexRecord copy = r;
                copy.info.eventBits |= copy.info.eventBits2;
                graph.AddSensorInfo(copy);
            }
        }
        graph.RemoveSpikes();
    }

    CInfoFrameIdx index;
    ViewerSettingsValues settings;
    QString title;
    std::int64_t nowMs = 0;
    bool playing = true;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString file;
    double speed = 1.0;
    int choose = -1;
    int quitAfter = 0;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool more = i + 1 < args.size();
        if (a == "--speed" && more)
            speed = args[++i].toDouble();
        else if (a == "--choose" && more)
            choose = args[++i].toInt();
        else if (a == "--quit-after" && more)
            quitAfter = args[++i].toInt();
        else if (!a.startsWith("--"))
            file = a;
    }
    LoadLanguageFile(0, LangProgram::Player, QStringLiteral(TL_RESOURCE_DIR));

    QTemporaryDir temp;
    if (file.isEmpty()) {
        samplecard::SampleCardOptions o;
        o.outDir = temp.filePath(QStringLiteral("card"));
        o.durationSeconds = 60;
        o.recordingSeconds = 60;
        o.channels = 1;
        o.fps = 10;
        o.width = 320;
        o.height = 240;
        const samplecard::SampleCardResult card = samplecard::WriteSampleCard(o);
        if (!card.ok || card.recordings.empty()) {
            std::fprintf(stderr, "sample card: %s\n", qPrintable(card.error));
            return 1;
        }
        file = card.recordings.front().mdtPath;
    }

    Player player;
    if (player.index.LoadFile(file, true, false) != 1) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(file), qPrintable(player.index.LastLoad().error));
        return 1;
    }
    player.settings.gsensorCheck = 0x3F0000 | 0x0070 | 0x0006;  // every curve, three events, two signals
    player.title = QFileInfo(file).completeBaseName();
    const char* const signalNames[] = {"Left", "Right", "Brake", "Reverse"};
    const char* const eventNames[] = {"Turn", "Accel", "Braking", "Shock"};
    for (std::size_t i = 0; i < 4; ++i) {
        player.settings.signalNames[i] = QString::fromLatin1(signalNames[i]);
        player.settings.eventSourceNames[i] = QString::fromLatin1(eventNames[i]);
        player.settings.alarmInputNames[i] = QStringLiteral("Alarm %1").arg(i + 1);
    }
    player.nowMs = player.index.StartMs();

    CDlgGsensor graph(player);
    player.FeedSamples(graph);
    CDlgExternal external;
    // The skin pack the build makes beside the tools gives the close button its picture.
    CSkinStore skin;
    skin.LoadDescription(QCoreApplication::applicationDirPath() + QStringLiteral("/Tracklens.dsc"));
    CDlgEventList events(player, skin.Count() ? &skin : nullptr);
    events.UpdateList();

    graph.setGeometry(20, 40, 1000, 600);
    events.setGeometry(1040, 40, 340, 480);
    external.setGeometry(1040, 560, 464, 240);
    graph.show();
    events.show();
    external.show();

    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 elapsed = clock.elapsed();
        if (player.playing)
            player.nowMs += std::int64_t((elapsed - lastTick) * speed);
        lastTick = elapsed;
        if (player.nowMs > player.index.EndMs())
            player.nowMs = player.index.StartMs();
        FeedSensorViews(&player.index, player.nowMs, &graph, &external);
    });
    tick.start(200);  // the navigator's pace for these windows

    if (choose >= 0) {
        QTimer::singleShot(2000, [&] {
            if (choose < events.List().count())
                events.List().setCurrentRow(choose);
        });
    }
    if (quitAfter > 0)
        QTimer::singleShot(quitAfter, &app, &QApplication::quit);
    return app.exec();
}
