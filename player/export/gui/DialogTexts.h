// Small helpers the export dialogs share: their texts from the language
// file (the key itself when missing), their controls' object names and the
// folder and name rows and the export's file-name test (from the helpers of
// every export dialog).
#pragma once

#include "player/export/DialogHelpers.h"

#include <QString>
#include <QWidget>

namespace tl::export_dialogs {

using dialogs::BrowseFolder;
using dialogs::ButtonRow;
using dialogs::FolderNameRows;
using dialogs::FolderPicker;
using dialogs::Gui;
using dialogs::IsExportFileName;
using dialogs::MakeFolderPicker;
using dialogs::MakeSpanRows;
using dialogs::Message;
using dialogs::Named;
using dialogs::SetSpanEnd;
using dialogs::ShowFolder;
using dialogs::ShowSpan;
using dialogs::SpanEndOf;
using dialogs::SpanRows;
using dialogs::SpanStartOf;
using dialogs::UsableFolder;

inline QString ToolTip(const char16_t* key)
{
    const QString k = QString::fromUtf16(key);
    return GetLangText(u"ToolTip", k, k);
}

}  // namespace tl::export_dialogs
