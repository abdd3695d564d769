// The configurator's one-line edit with an input filter (HXEditMode): the
// owner sets the mode and, for the range mode, its limits after construction.
// Typed, pasted, dropped and composed text goes through the same filter;
// clipboard shortcuts work in every mode.
#pragma once

#include "HXEditMode.h"

#include <QLineEdit>

class QAction;
class QMenu;

namespace tl {

class CHXEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CHXEdit(QWidget* parent = nullptr);

    // Inserts text at the cursor as a paste does: filtered by the mode.
    void PasteText(const QString& text);
    // The paste item of a standard edit menu, or nullptr.
    static QAction* FindPasteAction(const QMenu* menu);

    int m_nMode = HXEDIT_ANY;
    int m_nMax = 100;
    int m_nMin = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
};

}  // namespace tl
