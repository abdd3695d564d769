// What the info bar shows for a frame record, as plain values: the speed and
// its unit by the viewer settings, the lamps and boxes lit by the record's
// bits, and where the alarm names go.
#pragma once

#include "player/core/FrameInfoOverlay.h"  // kKmToMile
#include "player/core/RecordingFiles.h"

#include <QString>

#include <array>

namespace tl {

struct ViewerSettingsValues;

// The viewer settings the bar reads; the owner hands them over.
struct InfobarSettings {
    int speedDisplay = 1;  // non-zero: satellite speed; 0: pulse speed
    int useMile = 0;       // non-zero: miles an hour
    std::array<QString, 4> alarmNames{QStringLiteral("ALARM1"), QStringLiteral("ALARM2"), QStringLiteral("ALARM3"),
                                      QStringLiteral("ALARM4")};
};
InfobarSettings InfobarSettingsFrom(const ViewerSettingsValues& settings);


// The engine speed text ("%d").
QString InfobarRpmText(const MediaFrameInfo& frame);
// The vehicle speed text: satellite speed is "0" without a fix; miles with
// one decimal ("%3.01f"), kilometres padded to three ("%3d").
QString InfobarSpeedText(const MediaFrameInfo& frame, const InfobarSettings& settings);
// The language key (and default) of the unit: "MPH" or "KMPH".
QString InfobarUnitKey(const InfobarSettings& settings);

// Signal lamps, in drawing order: left arrow, right arrow, brake, reverse.
struct InfobarLamp {
    int bitmap;  // picture number
    int x;
    int y;
};
inline constexpr std::array<InfobarLamp, 4> kInfobarLamps{{{182, 80, 26}, {184, 98, 26}, {181, 116, 26}, {183, 134, 26}}};
inline bool InfobarLampOn(const MediaFrameInfo& frame, int lamp) { return (frame.signalBits >> lamp) & 1; }
// Alarm boxes 0 to 3 follow alarm bits 0 to 3; higher bits light nothing.
inline bool InfobarAlarmOn(const MediaFrameInfo& frame, int box) { return (frame.alarmBits >> box) & 1; }
inline int InfobarAlarmBoxX(int box) { return 168 + 70 * box; }
// The left edge of alarm name k for a text of the given width (centred in
// its 70-pixel slot, halving toward zero).
inline int InfobarAlarmNameX(int box, int textWidth) { return (70 - textWidth) / 2 + 166 + 70 * box; }

// The identification texts show their first 12 characters.
inline QString InfobarIdText(const QString& text) { return text.left(12); }

}  // namespace tl
