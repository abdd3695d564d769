// The local time text of the recorder's time file: "YYYY.MM.DD;HH:MM:SS".
#pragma once

#include "common/SystemTime.h"

#include <QString>

namespace tl {

// The fields of the text, cut at ".", ".", ";", ":", ":" and the rest, each
// read as its leading decimal number (none gives 0; values beyond a field's
// range are held at 0 and 65535). Separators at the front of what is left
// are skipped before each cut; a missing separator leaves the later fields 0.
// Day of week and milliseconds stay 0.
SYSTEMTIME ParseLocalTimeText(const QString& text);

}  // namespace tl
