// The video pane's rules as pure functions: the fit rectangle of a picture,
// the zoom geometry, the resolution name, the information texts drawn over
// the picture, the colour steps and the recordings taken from a file drop.
#pragma once

#include "player/core/FrameInfoOverlay.h"
#include "player/core/RecordingFiles.h"
#include "player/core/TimeHelpers.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>

namespace tl {

// Display modes of the pane panel.
inline constexpr int kDisplayOwnAspect = 0;
inline constexpr int kDisplayTv = 1;
inline constexpr int kDisplayFit = 2;

// The largest rectangle of the picture's aspect inside the client area: 4:3
// in display mode 1, else the picture's own aspect (a picture more than twice
// as wide as high is shown at double height). Empty without a picture size
// or client area.
QRect GetFitRect(int displayMode, int pictureWidth, int pictureHeight, int clientWidth, int clientHeight);

// The zoom record: factor, previous factor, click point, origin, offset and
// the zoom rectangle (left, bottom, width, negated height).
struct PaneZoom {
    std::array<int, 12> v{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    int factor() const { return v[0]; }
    QPoint click() const { return {v[2], v[3]}; }
    void setClick(QPoint p) { v[2] = p.x(); v[3] = p.y(); }
    // Where the whole picture is drawn while zoomed.
    QRect rect() const { return QRect(v[8], v[9] + v[11], v[10], -v[11]); }
    void reset() { v = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}; }
};

struct PaneGeometry {
    int displayMode = kDisplayOwnAspect;
    int pictureWidth = 0;
    int pictureHeight = 0;
    int clientWidth = 0;
    int clientHeight = 0;
};

// Whether a zoom to `factor` may start at the stored click point: never on
// an idle pane; always in display mode 2; otherwise the click must lie on
// the zoomed picture where it is smaller than the pane.
bool CanZoomAt(const PaneGeometry& g, const PaneZoom& zoom, int factor, bool idle);
// Sets the factor (the old one becomes the previous factor) and computes the
// origin, offset and zoom rectangle so that the clicked point moves to the
// middle of the pane, clamped to the pane's edges.
void CalcZoomRect(const PaneGeometry& g, PaneZoom& zoom, int factor);

// " - FHD", " - 720p", ... by the picture size; in debug mode followed by
// " Original : W X H ".
QString ResolutionText(int width, int height, bool debugMode);

// Brightness or contrast moved by `step`, kept within -50 .. 50.
int StepColorValue(int value, int step);

// The twelve event names of the event line and the two speed units.
struct PaneTexts {
    QString kmh = QStringLiteral("KMPH");
    QString mph = QStringLiteral("MPH");
    QString brightness = QStringLiteral("BRIGHTNESS");
    QString contrast = QStringLiteral("CONTRAST");
    QString panic, alarm, signal, speedOver, parkMode, turn, turnLeft, turnRight, accel, brake, shock, contDrive,
        speedOver2;
    // Loads every text from the language file (each key its own default).
    static PaneTexts Load();
};

// The speed text by SPEEDDISPLAY (GPS when not 0) and USEMILE.
QString PaneSpeedText(const MediaFrameInfo& record, int speedDisplay, int useMile, const PaneTexts& texts);
// The names of the set event bits in the pane's order, separated by ", ".
QString PaneEventLine(const MediaFrameInfo& record, const PaneTexts& texts);

// Everything the information texts of a pane are made from.
struct PaneOverlayInput {
    int width = 0;   // client size
    int height = 0;
    bool debugMode = false;
    QString cameraTitle;
    QString resolutionText;
    QSize drawnSize;  // the size the picture is drawn at (debug line)
    MediaFrameInfo record{};
    std::uint32_t frameNumber = 0;
    int channelFrames = 0;
    SYSTEMTIME clockTime;  // the playback clock's current time
    int speedDisplay = 1;
    int useMile = 0;
    int dateFormat = 0;
    int timeFormat = 0;
    int zoomFactor = 1;
    bool brightnessShown = false;
    int brightness = 0;
    bool contrastShown = false;
    int contrast = 0;
    // Right edges of the G-sensor value columns (the second one only in
    // debug mode). The layout was made for a narrow face; a wider one moves
    // them right so that a value never runs into its "X :" label.
    int valueColumn = 60;
    int secondValueColumn = 104;
};

// The information texts of a pane in drawing order (baseline-anchored; the
// first in the title font, the others in the text font).
DrawList PaneOverlayLayout(const PaneOverlayInput& in, const PaneTexts& texts);

// The recordings a file drop opens: ".mdt" as it is, ".mdd" and ".mdx" with
// the extension changed to ".mdt" (an ".mdx" only when that file exists and
// is not yet collected). The path keeps its case; findFile gives the media
// data file as it exists on the disk (its extension may differ in case), or
// an empty text when there is none.
struct DroppedRecordings {
    QStringList paths;
    bool unsupported = false;  // some other file was dropped
};
DroppedRecordings CollectDroppedRecordings(const QStringList& dropped,
                                           const std::function<QString(const QString&)>& findFile);
// findFile for CollectDroppedRecordings: the file itself, else a name that
// differs only in case in the same folder.
QString FindDroppedFile(const QString& path);

}  // namespace tl
