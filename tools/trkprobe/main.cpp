// trkprobe: prints what the project's readers see in a recording file, as JSON.
#include "tools/trkprobe/Probe.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstring>
#include <memory>

int main(int argc, char** argv)
{
    // The export stamps texts, which needs fonts and so a QGuiApplication
    // (offscreen unless a platform is asked for); the other commands do not.
    std::unique_ptr<QCoreApplication> app;
    if (argc > 1 && std::strcmp(argv[1], "export") == 0) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    return tl::trkprobe::RunTrkprobe(QCoreApplication::arguments().mid(1));
}
