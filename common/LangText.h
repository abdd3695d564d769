// Texts in the user's language, looked up by (section, key) in the loaded
// language file ("zodirovulang_<code>.ini" beside the program).
#pragma once

#include <QString>
#include <QStringView>

namespace tl {

// The text of (section, key) in the loaded language file, or def when the
// file or the key is missing. A backslash followed by n in the text becomes a
// line feed. Safe to call from any thread.
QString GetLangText(QStringView section, QStringView key, const QString& def = {});

}  // namespace tl
