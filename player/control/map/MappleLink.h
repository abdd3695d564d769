// The link to an outside map application. No such application exists on
// this platform, so the link never connects: Connect says so, and every
// other operation finds no interface and does nothing. The position rules
// stay, so that a real link can be put behind the same calls.
#pragma once

#include "player/core/ViewerSettings.h"

#include <cstdint>

namespace tl {

// A NMEA value (ddmm.mmmm) as milliseconds of arc: 3724.5 gives 134670000.
std::int64_t NmeaToArcMs(double value);
// The area positions may be sent for: latitude 2400 to 4600 and longitude
// 12700 to 15000 (NMEA), both inclusive.
bool InMappleArea(double latitude, double longitude);

class CMappleLink {
public:
    // There is no outside application to start: the message
    // NOTINSTALLEDMAPPLE, and the link stays unconnected. False.
    bool Connect();
    void Disconnect() {}
    bool IsConnected() const { return false; }

    // Keeps the pair as the pending position (both values of one call).
    void SetPosition(double latitude, double longitude);
    double pendingLatitude() const { return m_pendingLatitude; }
    double pendingLongitude() const { return m_pendingLongitude; }

    // Without a connection these do nothing; GetWindowRect leaves the
    // rectangle untouched and IsVisible gives 0.
    void MoveCenter(double latitude, double longitude);
    void Show();
    int IsVisible();
    void SetWindowRect(const ProfileRect& rect);
    void GetWindowRect(ProfileRect& rect) const;

private:
    double m_pendingLatitude = 0.0;
    double m_pendingLongitude = 0.0;
};

}  // namespace tl
