// The configurator's fixed version texts (the same in every edition) and the
// start-up splash's step texts and progress bar.
#pragma once

#include <QRect>
#include <QString>

namespace tl {

inline constexpr const char* kConfiguratorVersion = "1.0.7.0";
inline constexpr const char* kSupportedFirmware = "1.7.0";
inline constexpr const char* kBuildTag = "V1";

// "FW1.7.0_PC1.0.7.0_V1".
QString ConfiguratorVersionLine();

// The About box's top line for an edition.
QString AboutTitleLine(int venderCode);
// The About box's notice line for an edition.
QString AboutNoticeLine(int venderCode);

// The splash's text of a step (0 to 8; empty for others).
QString SplashStepText(int step);
// The splash's progress bar at a step: from (36, 184), 39 pixels a step,
// 6 pixels high; empty at step 0 and below.
QRect SplashBarRect(int step);

}  // namespace tl
