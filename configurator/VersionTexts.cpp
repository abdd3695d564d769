/*
 * Builds the fixed display strings from constants and an edition number, and gives the text and
 * bar rectangle of a start-up step. The functions keep no state between calls.
 */
#include "VersionTexts.h"

#include <algorithm>

namespace tl {

QString ConfiguratorVersionLine()
{
    return QString::asprintf("FW%s_PC%s_%s", kSupportedFirmware, kConfiguratorVersion, kBuildTag);
}

QString AboutTitleLine(int venderCode)
{
    return venderCode == 11 ? QStringLiteral("ZR5 Configuration Tool") : QStringLiteral("Configuration Tool");
}

QString AboutNoticeLine(int venderCode)
{
    switch (venderCode) {
    case 22:
        return QStringLiteral("Tunekit QM4400 recorder configuration.");
    case 11:
        return QStringLiteral("Quelvix Tunekit ZR5 recorder configuration.");
    default:
        return QStringLiteral("HARNOX Tunekit RB7700D recorder configuration.");
    }
}

QString SplashStepText(int step)
{
    static const char* const texts[] = {
        "Starting Configuration Tool...", "Device Component Loading...",  "Record Component Loading...",
        "Event Component Loading...",     "System Component Loading...",  "Network Component Loading...",
        "Etc Component Loading...",       "Default Setting Value Calling..", "Opening Program..",
    };
    // The bound 8 is the last index of the nine texts above, so adding a step means raising it
    // too.
    if (step < 0 || step > 8)
        return {};
    return QString::fromLatin1(texts[step]);
}

QRect SplashBarRect(int step)
{
    // Far beyond the picture a wider bar shows nothing more; keep the width sane.
    const int width = 39 * std::clamp(step, 0, 1000);
    // Step 3 gives 39 * 3 = 117 pixels; zero or a negative step clamps to width 0 and yields a
    // null rectangle.
    return width > 0 ? QRect(36, 184, width, 6) : QRect();
}

}  // namespace tl
