// trkprobe-media.so: the commands that decode, encode or print (frame,
// export, report, dayreport), run
// by trkprobe with the program's arguments when one of them is asked for.
#include "tools/trkprobe/Probe.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstring>
#include <memory>

extern "C" __attribute__((visibility("default"))) int tl_trkprobe_media_main(int argc, char** argv)
{
    // The export stamps texts and the report draws them, which needs fonts and
    // so a QGuiApplication (offscreen unless a platform is asked for); so does
    // frame's still.
    std::unique_ptr<QCoreApplication> app;
    bool still = false;
    for (int i = 2; i < argc; ++i)
        still = still || std::strcmp(argv[i], "--still") == 0;
    if (argc > 1 && (std::strcmp(argv[1], "export") == 0 || std::strcmp(argv[1], "report") == 0 ||
                     std::strcmp(argv[1], "dayreport") == 0 || still)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    const tl::trkprobe::MediaCommands media{&tl::trkprobe::RunFrame, &tl::trkprobe::RunExport,
                                            &tl::trkprobe::RunReport, &tl::trkprobe::RunDayReport};
    return tl::trkprobe::RunTrkprobe(QCoreApplication::arguments().mid(1), &media);
}
