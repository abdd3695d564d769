// samplecard: writes a sample recorder card (see SampleCardUsage).
#include "tools/samplecard/SampleCard.h"

#include <QCoreApplication>

#include <cstdio>

// Parses the arguments, writes the card and lists the written files on stdout, recordings first.
// It exits with 2 when parsing yields no options, which includes the help text, and with 1 when
// writing fails; both messages go to stderr.
int main(int argc, char** argv)
{
    // Must exist before arguments() is called.
    QCoreApplication app(argc, argv);
    QString error;
    const auto options = tl::samplecard::ParseSampleCardArguments(app.arguments().mid(1), &error);
    if (!options) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    const auto result = tl::samplecard::WriteSampleCard(*options);
    if (!result.ok) {
        std::fprintf(stderr, "samplecard: %s\n", qPrintable(result.error));
        return 1;
    }
    for (const auto& r : result.recordings)
        std::printf("%s%s\n", qPrintable(r.mdtPath), r.event ? " (event)" : "");
    for (const QString& f : result.rttFiles)
        std::printf("%s\n", qPrintable(f));
    for (const QString& f : result.drivingFiles)
        std::printf("%s\n", qPrintable(f));
    return 0;
}
