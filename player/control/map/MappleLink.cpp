/*
 * Works out arc values and the permitted area for NMEA positions, and keeps the last pair given to
 * SetPosition while the window calls leave their arguments unused.
 */
#include "MappleLink.h"

#include "common/LangText.h"
#include "common/MessageBox.h"
#include "player/core/Log.h"

#include <cmath>

namespace tl {

std::int64_t NmeaToArcMs(double value)
{
    // Turning a double beyond the range of int64 into an integer is undefined, so such values,
    // infinities and NaN give 0.
    if (!std::isfinite(value) || std::fabs(value) > 1e9)
        return 0;
    const double n = std::trunc(value);
    const std::int64_t whole = std::int64_t(n);
    const std::int64_t degrees = whole / 100;
    const std::int64_t minutes = whole - 100 * degrees;
    // For 3724.5: 37 degrees and 24 minutes make 2244 minutes, or 134640000, and the half minute
    // adds 30000. A negative value keeps its sign in all parts.
    return (degrees * 60 + minutes) * 60000 + std::int64_t(std::trunc((value - n) * 60000.0));
}

bool InMappleArea(double latitude, double longitude)
{
    return latitude >= 2400.0 && latitude <= 4600.0 && longitude >= 12700.0 && longitude <= 15000.0;
}

bool CMappleLink::Connect()
{
    TL_WRITE_LOG("[Connect()] no outside map application on this system");
    ShowMessage(GetLangText(u"Message", u"NOTINSTALLEDMAPPLE", QStringLiteral("NOTINSTALLEDMAPPLE")));
    return false;
}

void CMappleLink::SetPosition(double latitude, double longitude)
{
    m_pendingLatitude = latitude;
    m_pendingLongitude = longitude;
}

void CMappleLink::MoveCenter(double, double) {}

void CMappleLink::Show() {}

int CMappleLink::IsVisible()
{
    return 0;
}

void CMappleLink::SetWindowRect(const ProfileRect&) {}

void CMappleLink::GetWindowRect(ProfileRect&) const {}

}  // namespace tl
