// trkprobe: prints what the project's readers see in a recording file, as JSON.
#include "tools/trkprobe/Probe.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return tl::trkprobe::RunTrkprobe(app.arguments().mid(1));
}
