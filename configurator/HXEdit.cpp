/*
 * Puts one input filter in front of every way the user can enter text in a line edit. Typed
 * characters are tested one by one with HXEditAccepts; pasted, dropped and composed text is cut
 * down by FilterHXText, mostly through PasteText. The range limits wait until the focus leaves.
 * Text set by the program with setText is not filtered.
 */
#include "HXEdit.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

namespace tl {

namespace {
// Control codes such as Backspace (8) and Delete (127) do not count as printable, so keyPressEvent
// lets them through in every mode.
bool isPrintable(char32_t c)
{
    return c >= 32 && c != 127;
}
}  // namespace

QAction* CHXEdit::FindPasteAction(const QMenu* menu)
{
    // The standard menu names its actions only by their text, which ends in
    // the shortcut after a tab.
    const QString shortcut = QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    for (QAction* action : menu->actions()) {
        // With Ctrl+V as the shortcut, any text ending in a tab and Ctrl+V matches, whatever
        // language the menu is in.
        if (action->objectName() == QLatin1String("edit-paste") || action->text().endsWith(u'\t' + shortcut))
            return action;
    }
    return nullptr;
}

CHXEdit::CHXEdit(QWidget* parent) : QLineEdit(parent) {}

void CHXEdit::PasteText(const QString& text)
{
    // insert() itself does not respect the read-only state, so it is checked here for all callers.
    if (isReadOnly())
        return;
    insert(FilterHXText(m_nMode, text));
}

void CHXEdit::keyPressEvent(QKeyEvent* event)
{
    // Caught before the base class, which would paste the clipboard unfiltered.
    if (event->matches(QKeySequence::Paste)) {
        PasteText(QGuiApplication::clipboard()->text());
        event->accept();
        return;
    }
    // Typed characters the mode does not let through are dropped quietly;
    // control keys (editing, shortcuts) go on.
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Ctrl together with Alt is not taken as a shortcut, because AltGr can arrive that way and
    // then types a real character that must be filtered.
    const bool shortcut = (mods & (Qt::ControlModifier | Qt::MetaModifier)) && !(mods & Qt::AltModifier);
    // UCS-4 joins surrogate pairs, so a character is tested whole; one refused character drops the
    // entire key event.
    for (char32_t c : event->text().toUcs4()) {
        if (!shortcut && isPrintable(c) && !HXEditAccepts(m_nMode, c)) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void CHXEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Checked only now because a half-typed number may be out of range: with a minimum of 10,
    // typing 25 passes through 2.
    if (const auto fixed = HXEditRangeFix(m_nMode, m_nMin, m_nMax, text())) {
        setText(*fixed);
        setCursorPosition(int(fixed->size()));
    }
}

void CHXEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    if (QAction* paste = FindPasteAction(menu)) {
        // The menu's own connection would paste unfiltered text, so it is cut before ours is made.
        disconnect(paste, &QAction::triggered, nullptr, nullptr);
        connect(paste, &QAction::triggered, this, [this] { PasteText(QGuiApplication::clipboard()->text()); });
    }
    // popup returns at once, so the menu cannot be deleted here and deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void CHXEdit::mouseReleaseEvent(QMouseEvent* event)
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    // On platforms with a selection clipboard a middle click pastes it; the cursor moves to the
    // click first, as PasteText inserts at the cursor.
    if (event->button() == Qt::MiddleButton && clipboard->supportsSelection()) {
        setCursorPosition(cursorPositionAt(event->position().toPoint()));
        PasteText(clipboard->text(QClipboard::Selection));
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void CHXEdit::dropEvent(QDropEvent* event)
{
    const QMimeData* mime = event->mimeData();
    // Only text the filter would change is handled here; the rest takes the normal drop of
    // QLineEdit.
    if (!isReadOnly() && mime && mime->hasText() && FilterHXText(m_nMode, mime->text()) != mime->text()) {
        setCursorPosition(cursorPositionAt(event->position().toPoint()));
        PasteText(mime->text());
        event->acceptProposedAction();
        return;
    }
    QLineEdit::dropEvent(event);
}

void CHXEdit::inputMethodEvent(QInputMethodEvent* event)
{
    const QString filtered = FilterHXText(m_nMode, event->commitString());
    if (filtered != event->commitString()) {
        // The event is rebuilt with the filtered commit text but the same preedit text, attributes
        // and replacement range, so that a composition in progress carries on.
        QInputMethodEvent copy(event->preeditString(), event->attributes());
        copy.setCommitString(filtered, event->replacementStart(), event->replacementLength());
        QLineEdit::inputMethodEvent(&copy);
        return;
    }
    QLineEdit::inputMethodEvent(event);
}

}  // namespace tl
