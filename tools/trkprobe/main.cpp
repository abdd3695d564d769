// trkprobe: prints what the project's readers see in a recording file, as JSON.
#include "tools/trkprobe/Probe.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    // frame and export decode and encode: their code and FFmpeg are loaded
    // only for them.
    if (argc > 1 && tl::trkprobe::IsMediaCommand(argv[1]))
        return tl::trkprobe::RunMediaModule(argc, argv);
    QCoreApplication app(argc, argv);
    return tl::trkprobe::RunTrkprobe(QCoreApplication::arguments().mid(1));
}
