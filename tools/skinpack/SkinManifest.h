// The skin manifest: every skin number the player uses, what kind of picture
// it is, its cells and their size, the record's placement, owner value and
// visibility, and which drawing makes it.
#pragma once

#include <QString>

#include <vector>

namespace tl::skinpack {

enum class Kind {
    Button,       // four cells side by side
    CheckBox,     // three cells side by side
    CheckButton,  // four cells side by side
    Picture,      // one picture
    Column,       // cells stacked top to bottom (the speed picker)
    Grid,         // 3 x 3 cells (the pane-layout picker)
};

struct ManifestEntry {
    int number = 0;
    Kind kind = Kind::Picture;
    int cells = 1;
    int cellWidth = 0;
    int cellHeight = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
    int value = 0;
    bool visible = true;
    QString art;  // the drawing's name
    int bitsPerPixel = 24;
    bool topDown = false;
    QString use;  // where the player uses it

    int Width() const;
    int Height() const;
};

// Reads the manifest (JSON). False with a reason on a malformed file, a
// duplicate number or a cell count that does not fit the kind.
bool ReadManifest(const QString& path, std::vector<ManifestEntry>& entries, QString& error);
bool ParseManifest(const QByteArray& json, std::vector<ManifestEntry>& entries, QString& error);

}  // namespace tl::skinpack
