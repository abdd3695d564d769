// One route point waiting to be sent to a map page.
#pragma once

#include "common/SystemTime.h"

namespace tl {

struct HX_MapPath {
    SYSTEMTIME time;   // local time of the frame record the point came from; kept, never sent
    double longitude;  // decimal degrees, east positive
    double latitude;   // decimal degrees, north positive
};

}  // namespace tl
