/*
 * Turns a frame record's numbers into the info bar's strings under the viewer settings.
 * InfobarSpeedText and InfobarUnitKey read the same useMile flag, so both need the same settings
 * for number and unit to agree.
 */
#include "InfobarText.h"

#include "player/core/ViewerSettings.h"

namespace tl {

InfobarSettings InfobarSettingsFrom(const ViewerSettingsValues& settings)
{
    InfobarSettings out;
    out.speedDisplay = settings.speedDisplay;
    out.useMile = settings.useMile;
    for (std::size_t i = 0; i < out.alarmNames.size(); ++i) {
        // An empty name keeps the default: with only the second one set, the others still read
        // ALARM1, ALARM3 and ALARM4.
        if (!settings.alarmInputNames[i].isEmpty())
            out.alarmNames[i] = settings.alarmInputNames[i];
    }
    return out;
}

QString InfobarRpmText(const MediaFrameInfo& frame)
{
    return QString::number(frame.rpm);
}

namespace {
QString SpeedText(unsigned kmh, bool miles)
{
    if (miles)
        return QString::asprintf("%3.01f", double(kmh) * kKmToMile);
    return QString::asprintf("%3d", int(kmh));
}
}  // namespace

QString InfobarSpeedText(const MediaFrameInfo& frame, const InfobarSettings& settings)
{
    if (settings.speedDisplay != 0) {
        // This "0" has neither padding nor a decimal, whichever unit is set.
        if (frame.gpsStatus == 0)
            return QStringLiteral("0");
        return SpeedText(frame.gpsSpeed, settings.useMile != 0);
    }
    return SpeedText(frame.speed, settings.useMile != 0);
}

QString InfobarUnitKey(const InfobarSettings& settings)
{
    return settings.useMile != 0 ? QStringLiteral("MPH") : QStringLiteral("KMPH");
}

}  // namespace tl
