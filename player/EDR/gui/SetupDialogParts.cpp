/*
 * Builds the edits, drop lists and button row of the settings dialogs, each control named by its
 * id and parented to the widget given. Select and Selected translate between a list's item data
 * and an optional value, with no selection standing for no value.
 */
#include "SetupDialogParts.h"

#include "common/MessageBox.h"
#include "common/TypingLimit.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QLineEdit>

namespace tl::setupui {

QLineEdit* Edit(QWidget* parent, int id, int maxChars, const QString& allowedPattern)
{
    auto* edit = Named(new QLineEdit(parent), id);
    if (allowedPattern.isEmpty())
        SetTypingLimit(edit, maxChars);
    else
        SetTypingLimit(edit, maxChars, allowedPattern);
    return edit;
}

QComboBox* List(QWidget* parent, int id, const std::vector<SetupListEntry>& entries)
{
    auto* list = Named(new QComboBox(parent), id);
    for (const SetupListEntry& e : entries)
        list->addItem(e.text, e.data);
    // Qt selects the first item added to an empty list; this undoes it, so nothing counts as
    // chosen until Select is called.
    list->setCurrentIndex(-1);
    return list;
}

void Select(QComboBox* list, std::optional<int> value)
{
    // findData gives -1 for a value no entry holds, which clears the selection too.
    list->setCurrentIndex(value ? list->findData(*value) : -1);
}

std::optional<int> Selected(const QComboBox* list)
{
    if (list->currentIndex() < 0)
        return std::nullopt;
    return list->currentData().toInt();
}

QDialogButtonBox* OkCancel(QDialog* dialog, std::function<void()> onOk)
{
    auto* buttons = new QDialogButtonBox(dialog);
    auto* ok = Named(buttons->addButton(Text("GUI", "OK"), QDialogButtonBox::AcceptRole), 1);
    auto* cancel = Named(buttons->addButton(Text("GUI", "CANCEL"), QDialogButtonBox::RejectRole), 2);
    ok->setDefault(true);
    // Nothing here accepts the dialog: onOk has to close it itself, and can leave it open on bad
    // input.
    QObject::connect(ok, &QPushButton::clicked, dialog, std::move(onOk));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return buttons;
}

void Message(QWidget* owner, const QString& text)
{
    ShowMessage(text, {}, MB_OK, owner);
}

}  // namespace tl::setupui
