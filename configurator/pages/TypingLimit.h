// The typing limit moved to the shared layer (the player's dialogs use it too).
#pragma once

#include "common/TypingLimit.h"
