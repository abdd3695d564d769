#include "player/core/gui/PaneCodecH264.h"
