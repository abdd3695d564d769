// The picture holder lives in the core library now; this name stays for the
// controls and panels that include it from here.
#pragma once

#include "player/core/BmpCtrl.h"
