// The information of one frame record drawn as text over a picture: compass
// words, outlined texts, and the complete overlay of an exported picture.
// Layouts are lists of positioned texts (pure functions of plain values);
// a thin painter draws them.
#pragma once

#include "player/core/MosaicRegions.h"
#include "player/core/RecordingFiles.h"

#include <QColor>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class QFont;
class QImage;
class QPainter;

namespace tl {

// OverlayItems: the texts and masks drawn over an exported picture.
enum OverlayItem : std::uint32_t {
    kOverlayVehicleId = 0x1,
    kOverlayUserId = 0x2,
    kOverlayDateTime = 0x4,
    kOverlayPosition = 0x8,
    kOverlayGpsSpeed = 0x10,
    kOverlayHeading = 0x20,
    kOverlayGsensor = 0x40,
    kOverlayPulseSpeed = 0x80,
    kOverlaySignal = 0x100,
    kOverlayMosaic = 0x200,
    kOverlayBackupMosaic = 0x400,
    kOverlayAlarm = 0x800,
    kOverlayRpm = 0x1000,
};
using OverlayItems = std::uint32_t;

// One text of a layout. x is the left end (Left) or the right end (Right);
// y is the top of the text (Top) or its baseline (Baseline).
struct PositionedText {
    enum class Align { Left, Right };
    enum class Anchor { Top, Baseline };
    enum class Font { Current, Title, Text };
    int x = 0;
    int y = 0;
    Align align = Align::Left;
    Anchor anchor = Anchor::Top;
    Font font = Font::Current;
    QString text;
    bool operator==(const PositionedText&) const = default;
};
using DrawList = std::vector<PositionedText>;

// One text with a one-pixel black outline (when `outline`), then the text
// in `colour`; y is the baseline. Right-aligned texts end at x.
void DrawOutlinedText(QPainter& painter, int y, int x, PositionedText::Align align, const QFont& font,
                      const QColor& colour, const QString& text, bool outline = true);
// The same with the painter's font and pen colour, anchored as the text says.
void DrawOutlinedLine(QPainter& painter, const PositionedText& text);

// What the overlay takes from outside the record.
struct FrameInfoContext {
    QString vehicleId;
    QString driverId;
    std::array<QString, 4> alarmInputTitles;
    std::array<QString, 2> alarmOutputTitles;
    std::array<QString, 4> signalTitles;
    bool useMile = false;
    int dateFormat = 0;
    int timeFormat = 0;
    const MosaicRegions* mask = nullptr;        // the viewer settings' privacy mask
    const MosaicRegions* backupMask = nullptr;  // an opened backup set's mask
    bool backupMaskInForce = false;
};

// The overlay's texts for a width x height picture (top-anchored, pitch 16).
DrawList FrameInfoLayout(OverlayItems items, const MediaFrameInfo& record, int width, int height,
                         const FrameInfoContext& context);

// The whole overlay of an exported picture: the masks of `channel` (0..7;
// none for other channels), then the texts in white with black outlines in
// the painter's font of `font`.
void DrawFrameInfoWithUser(QImage& image, const QFont& font, int channel, OverlayItems items,
                           const MediaFrameInfo& record, const FrameInfoContext& context);

// The speed as the overlays print it: "%03d" of km/h, or "%03.02f" of the
// miles an hour.
QString OverlaySpeedNumber(int kmh, bool useMile);
inline constexpr double kKmToMile = 0.621371192237334;

}  // namespace tl
