// mapview [FILE.mdt] [--tiles URL] [--step N] [--quit-after MS]
// Opens the map window with the route of a recording: every Nth record with
// a valid position (default 100) and the last one, as the player hands them
// over, then moves the current position along the route once a second.
// Without a file it writes a small sample card first. --tiles sets the
// tile-server address (the MAPTILEURL setting).
#include "player/control/map/DlgInfo.h"
#include "player/control/map/HXHtmlView.h"
#include "player/core/GpsHelpers.h"
#include "player/core/InfoFrameIdx.h"
#include "player/core/TimeHelpers.h"
#include "common/LangText.h"
#include "common/UserMessage.h"
#include "tools/samplecard/SampleCard.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString file;
    QString tiles;
    int step = 100;
    int quitAfter = 0;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool more = i + 1 < args.size();
        if (a == "--tiles" && more)
            tiles = args[++i];
        else if (a == "--step" && more)
            step = std::max(1, args[++i].toInt());
        else if (a == "--quit-after" && more)
            quitAfter = args[++i].toInt();
        else if (!a.startsWith("--"))
            file = a;
        else {
            std::fprintf(stderr, "usage: mapview [FILE.mdt] [--tiles URL] [--step N] [--quit-after MS]\n");
            return 2;
        }
    }

    QTemporaryDir card;
    if (file.isEmpty()) {
        tl::samplecard::SampleCardOptions options;
        options.outDir = card.path();
        options.durationSeconds = 120;
        options.recordingSeconds = 120;
        options.channels = 1;
        options.width = 320;
        options.height = 240;
        const auto written = tl::samplecard::WriteSampleCard(options);
        if (!written.ok || written.recordings.empty()) {
            std::fprintf(stderr, "mapview: the sample card could not be written: %s\n", qPrintable(written.error));
            return 1;
        }
        file = written.recordings.front().mdtPath;
    }

    tl::CInfoFrameIdx index;
    if (!index.LoadFile(file, false, false)) {
        std::fprintf(stderr, "mapview: %s could not be loaded\n", qPrintable(file));
        return 1;
    }
    const auto& records = index.Records();

    tl::CViewerSettings settings;
    settings.Load();
    tl::LoadLanguageFile(settings.language);
    if (!tiles.isEmpty())
        settings.mapTileUrl = tiles;

    tl::CDlgInfo window(settings, nullptr);
    window.resize(720, 520);
    window.show();

    // The route as the hand-off selects it.
    std::vector<std::size_t> route;
    bool first = true;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto& r = records[i].info;
        if (!(first || (i + 1) % std::size_t(step) == 0))
            continue;
        if (r.gpsStatus != 1 || r.latitude == 0.0 || r.longitude == 0.0)
            continue;
        first = false;
        route.push_back(i);
    }
    if (!records.empty())
        route.push_back(records.size() - 1);
    for (std::size_t i : route) {
        double lat = records[i].info.latitude, lng = records[i].info.longitude;
        tl::NmeaToDegrees(lat, lng);
        window.Route().AddPathPoint(tl::MsToSystemTime(tl::RecordTimeMs(records[i].info)), lat, lng);
    }
    window.Route().DrawRoute();
    std::printf("mapview: %zu records, %zu route points\n", records.size(), route.size());

    std::size_t at = 0;
    QTimer frames;
    QObject::connect(&frames, &QTimer::timeout, [&] {
        if (records.empty())
            return;
        at = (at + 30) % records.size();
        tl::PostUserMessageData(&window, tl::msg::WM_USER_FRAME_CHANGED, records[at]);
    });
    frames.start(1000);
    if (quitAfter > 0)
        QTimer::singleShot(quitAfter, &app, &QApplication::quit);
    return app.exec();
}
