// skinpack: draws the skin pictures the manifest lists and writes the skin
// pack (description and image store). Usage: skinpack MANIFEST OUT.dsc
#include "SkinArt.h"
#include "SkinManifest.h"
#include "SkinPackWriter.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

// Returns 0 when the pack is written, 1 when reading, drawing or writing fails, and 2 for wrong
// usage. Every picture is drawn before the writer is called, so one that cannot be drawn ends the
// run with no output touched.
int main(int argc, char** argv)
{
    // Drawing needs no display.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The platform plugin is chosen while this object is built, so the variable has to be set
    // before it.
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: skinpack MANIFEST OUT.dsc\n");
        return 2;
    }

    std::vector<tl::skinpack::ManifestEntry> manifest;
    QString error;
    if (!tl::skinpack::ReadManifest(args[1], manifest, error)) {
        std::fprintf(stderr, "skinpack: %s\n", qPrintable(error));
        return 1;
    }
    std::vector<tl::skinpack::PackEntry> entries;
    for (const auto& m : manifest) {
        tl::skinpack::PackEntry e;
        // ParseManifest refuses negative numbers, so this cast keeps the value; a negative owner
        // value below would keep its bits instead.
        e.number = std::uint32_t(m.number);
        e.left = m.left;
        e.top = m.top;
        e.right = m.right;
        e.bottom = m.bottom;
        e.ownerValue = std::uint32_t(m.value);
        e.visible = m.visible;
        e.bitsPerPixel = m.bitsPerPixel;
        e.topDown = m.topDown;
        e.image = tl::skinpack::DrawPicture(m);
        if (e.image.isNull()) {
            std::fprintf(stderr, "skinpack: picture %d: no drawing named \"%s\" for its kind\n", m.number,
                         qPrintable(m.art));
            return 1;
        }
        entries.push_back(e);
    }
    if (!tl::skinpack::WriteSkinPack(entries, args[2], error)) {
        std::fprintf(stderr, "skinpack: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
