/*
 * Turns the JSON list of pictures into checked ManifestEntry values. ReadManifest loads the file
 * and hands its bytes to ParseManifest, which takes one object at a time, looks up its kind
 * through KindFromName, fills in defaults and only then tests the result. Width and Height derive
 * the full picture size from the kind, the cell count and the cell size, so those fields must be
 * set before either is called.
 */
#include "SkinManifest.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <set>

namespace tl::skinpack {

// Buttons of four 20-pixel cells come out 80 wide and a grid of 30-pixel cells 90; a grid uses a
// fixed 3 and does not look at cells.
int ManifestEntry::Width() const
{
    switch (kind) {
    case Kind::Column:
        return cellWidth;
    case Kind::Grid:
        return cellWidth * 3;
    default:
        return cellWidth * cells;
    }
}

int ManifestEntry::Height() const
{
    switch (kind) {
    case Kind::Column:
        return cellHeight * cells;
    case Kind::Grid:
        return cellHeight * 3;
    default:
        return cellHeight;
    }
}

namespace {

// An expected count of 0, as for a column, means that the kind fixes no count and the manifest has
// to give one. For an unknown name both outputs stay as they were.
bool KindFromName(const QString& name, Kind& kind, int& expectedCells)
{
    static const struct {
        const char* name;
        Kind kind;
        int cells;
    } kinds[] = {
        {"button", Kind::Button, 4},   {"checkbox", Kind::CheckBox, 3}, {"checkbutton", Kind::CheckButton, 4},
        {"picture", Kind::Picture, 1}, {"column", Kind::Column, 0},     {"grid", Kind::Grid, 9},
    };
    for (const auto& k : kinds) {
        if (name == QLatin1String(k.name)) {
            kind = k.kind;
            expectedCells = k.cells;
            return true;
        }
    }
    return false;
}

}  // namespace

bool ParseManifest(const QByteArray& json, std::vector<ManifestEntry>& entries, QString& error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (doc.isNull()) {
        error = QStringLiteral("manifest: %1 at %2").arg(parseError.errorString()).arg(parseError.offset);
        return false;
    }
    const QJsonArray list = doc.object().value(QLatin1String("pictures")).toArray();
    if (list.isEmpty()) {
        error = QStringLiteral("manifest: no pictures");
        return false;
    }
    std::set<int> seen;
    // Cleared only once the list is known to hold pictures. A failure further down returns with
    // the entries accepted so far still in the vector.
    entries.clear();
    for (const QJsonValue& item : list) {
        const QJsonObject o = item.toObject();
        ManifestEntry e;
        e.number = o.value(QLatin1String("number")).toInt(-1);
        int expectedCells = 0;
        if (!KindFromName(o.value(QLatin1String("kind")).toString(), e.kind, expectedCells)) {
            error = QStringLiteral("manifest: picture %1 has an unknown kind").arg(e.number);
            return false;
        }
        e.cells = o.value(QLatin1String("cells")).toInt(expectedCells);
        const QJsonArray cell = o.value(QLatin1String("cell")).toArray();
        // Anything but a pair becomes 0 x 0, which the size check below turns down.
        e.cellWidth = cell.size() == 2 ? cell[0].toInt() : 0;
        e.cellHeight = cell.size() == 2 ? cell[1].toInt() : 0;
        const QJsonArray place = o.value(QLatin1String("place")).toArray();
        if (place.size() == 4) {
            e.left = place[0].toInt();
            e.top = place[1].toInt();
            e.right = place[2].toInt();
            e.bottom = place[3].toInt();
        } else {
            // Without four numbers the placement is the whole picture at the origin: a button with
            // 20 x 10 cells gets 0, 0, 80, 10. This needs the cells and cell size read above.
            e.right = e.Width();
            e.bottom = e.Height();
        }
        e.value = o.value(QLatin1String("value")).toInt(0);
        e.visible = o.value(QLatin1String("visible")).toBool(true);
        e.art = o.value(QLatin1String("art")).toString();
        e.bitsPerPixel = o.value(QLatin1String("bpp")).toInt(24);
        e.topDown = o.value(QLatin1String("order")).toString() == QLatin1String("top-down");
        e.use = o.value(QLatin1String("use")).toString();

        // A missing number was read as -1, and insert reports false for a number already in the
        // set.
        if (e.number < 0 || !seen.insert(e.number).second) {
            error = QStringLiteral("manifest: picture number %1 missing or repeated").arg(e.number);
            return false;
        }
        if ((expectedCells != 0 && e.cells != expectedCells) || e.cells <= 0) {
            error = QStringLiteral("manifest: picture %1 needs %2 cells").arg(e.number).arg(expectedCells);
            return false;
        }
        // The limit holds for the whole picture, not one cell: four button cells of 1024 just fit.
        if (e.cellWidth <= 0 || e.cellHeight <= 0 || e.Width() > 4096 || e.Height() > 4096) {
            error = QStringLiteral("manifest: picture %1 has no usable cell size").arg(e.number);
            return false;
        }
        if (e.bitsPerPixel != 16 && e.bitsPerPixel != 24 && e.bitsPerPixel != 32) {
            error = QStringLiteral("manifest: picture %1 has depth %2").arg(e.number).arg(e.bitsPerPixel);
            return false;
        }
        entries.push_back(e);
    }
    return true;
}

bool ReadManifest(const QString& path, std::vector<ManifestEntry>& entries, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    return ParseManifest(file.readAll(), entries, error);
}

}  // namespace tl::skinpack
