#include "LangText.h"

namespace tl {

// Placeholder until the language-file reader lands: every lookup gives its default.
QString GetLangText(QStringView, QStringView, const QString& def)
{
    return def;
}

}  // namespace tl
