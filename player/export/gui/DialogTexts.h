// Small helpers the export dialogs share: their texts from the language
// file (the key itself when missing) and their controls' object names.
#pragma once

#include "common/LangText.h"

#include <QString>
#include <QWidget>

namespace tl::export_dialogs {

inline QString Gui(const char16_t* key)
{
    const QString k = QString::fromUtf16(key);
    return GetLangText(u"GUI", k, k);
}

inline QString Message(const char16_t* key)
{
    const QString k = QString::fromUtf16(key);
    return GetLangText(u"Message", k, k);
}

inline QString ToolTip(const char16_t* key)
{
    const QString k = QString::fromUtf16(key);
    return GetLangText(u"ToolTip", k, k);
}

// A control named "ctl<id>", by its dialog id, as the tests find it.
template <typename W>
W* Named(W* widget, int id)
{
    widget->setObjectName(QStringLiteral("ctl%1").arg(id));
    return widget;
}

// A name an export can use: not empty after trimming, no folder separator,
// not "." or "..".
inline bool IsExportFileName(const QString& trimmedName)
{
    return !trimmedName.isEmpty() && !trimmedName.contains(u'/') && !trimmedName.contains(QChar(0)) &&
           trimmedName != QLatin1String(".") && trimmedName != QLatin1String("..");
}

}  // namespace tl::export_dialogs
