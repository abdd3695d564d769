// Small pieces the analysis settings dialogs share: language texts with the
// key as default, controls named by their ids, edits filled as a loader
// fills them, drop lists of entries and the message box of a dialog.
#pragma once

#include "player/EDR/EDRSetupRules.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QDialog;
class QDialogButtonBox;
class QLineEdit;

namespace tl::setupui {

// The dialogs' language texts (the key when the file lacks it).
inline QString Text(const char* section, const char* key)
{
    return SetupText(section, key);
}
// Names a control by its id, so tests and tools find it.
template <class W>
W* Named(W* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}
// An edit whose typing stops at maxChars (0: no limit); allowedPattern, when
// given, is what the whole text may be ("[0-9]*").
QLineEdit* Edit(QWidget* parent, int id, int maxChars, const QString& allowedPattern = {});
// A drop list of entries (item data = entry data).
QComboBox* List(QWidget* parent, int id, const std::vector<SetupListEntry>& entries);
// Selects the entry holding value, or none.
void Select(QComboBox* list, std::optional<int> value);
// The selected entry's data, none without a selection.
std::optional<int> Selected(const QComboBox* list);
// The OK (1) and Cancel (2) buttons of a settings dialog: OK is the default
// button and calls onOk, Cancel rejects the dialog.
QDialogButtonBox* OkCancel(QDialog* dialog, std::function<void()> onOk);
// A message box owned by the dialog: OK only, no icon.
void Message(QWidget* owner, const QString& text);

}  // namespace tl::setupui
