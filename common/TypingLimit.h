// Length limits of one-line edits that stop typing, pasting and dropping
// only, as an edit's text limit does: a longer text put in by a loader stays
// whole and may still be shortened.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QValidator>

class QLineEdit;

namespace tl {

class TypingLimit : public QValidator {
    Q_OBJECT
public:
    // maxChars: the most characters typing may reach (0: no limit).
    // fitWidth: typing stops when the text would no longer fit the edit
    // (an edit that does not scroll).
    // allowed: when set, typing keeps the whole text matching it (digits
    // only, say); deleting is always let through.
    TypingLimit(QLineEdit* edit, int maxChars, bool fitWidth, const QRegularExpression& allowed = {});
    State validate(QString& input, int& pos) const override;
    // Puts a text in as a loader does, whatever its length.
    void setUntyped(const QString& text);

private:
    int textWidth(const QString& text) const;

    QLineEdit* m_edit;
    int m_maxChars;
    bool m_fitWidth;
    QRegularExpression m_allowed;
    QString m_shown;  // the edit's text before the change being checked
    bool m_untyped = false;
};

// Puts a typing limit on an edit. Every page edit with a length limit takes
// it this way: QLineEdit's own maximum length would cut loaded text.
void SetTypingLimit(QLineEdit* edit, int maxChars, bool fitWidth = false);
// The same with the characters typing may leave, as a pattern of the whole
// text ("[0-9]*").
void SetTypingLimit(QLineEdit* edit, int maxChars, const QString& allowedPattern);
// Sets an edit's text as a loader does: a typing limit does not cut it (the
// edit validates what setText puts in, and an invalid state would let the
// next typed character through).
void SetEditText(QLineEdit* edit, const QString& text);

}  // namespace tl
