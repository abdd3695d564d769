/*
 * Checks each edit against the text shown before it and refuses changes that break a length,
 * pattern or width limit. The validator keeps that earlier text up to date through textChanged,
 * and a flag lets text set by code pass unchecked. Growth is what the length and width limits look
 * at, so an overlong loaded text can still be shortened.
 */
#include "common/TypingLimit.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace tl {

TypingLimit::TypingLimit(QLineEdit* edit, int maxChars, bool fitWidth, const QRegularExpression& allowed)
    : QValidator(edit),
      m_edit(edit),
      m_maxChars(maxChars),
      m_fitWidth(fitWidth),
      m_allowed(allowed),
      m_shown(edit->text())
{
    // Validation runs before the edit takes a typed change, so this is the
    // text the change starts from; loaders' setText is never validated.
    connect(edit, &QLineEdit::textChanged, this, [this] { m_shown = m_edit->text(); });
}

int TypingLimit::textWidth(const QString& text) const
{
    return QFontMetrics(m_edit->font()).horizontalAdvance(text);
}

void TypingLimit::setUntyped(const QString& text)
{
    // The flag must be up during setText, since the edit validates the new text within that call.
    m_untyped = true;
    m_edit->setText(text);
    m_untyped = false;
}

QValidator::State TypingLimit::validate(QString& input, int&) const
{
    if (m_untyped)
        return Acceptable;
    const bool grows = input.size() > m_shown.size();
    if (grows && m_maxChars > 0 && input.size() > m_maxChars)
        return Invalid;
    // An equally long replacement counts as typed though it does not grow: with "[0-9]*", changing
    // "12" to "1a" is refused by the pattern.
    const bool typed = input != m_shown && input.size() >= m_shown.size();
    if (typed && !m_allowed.pattern().isEmpty() && !m_allowed.match(input).hasMatch())
        return Invalid;
    if (grows && m_fitWidth) {
        QStyleOptionFrame option;
        option.initFrom(m_edit);
        const QRect inside = m_edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, m_edit);
        const QMargins margins = m_edit->textMargins();
        const int room = inside.width() - margins.left() - margins.right() - 4;
        if (textWidth(input) > room)
            return Invalid;
    }
    return Acceptable;
}

void SetTypingLimit(QLineEdit* edit, int maxChars, bool fitWidth)
{
    edit->setValidator(new TypingLimit(edit, maxChars, fitWidth));
}

void SetTypingLimit(QLineEdit* edit, int maxChars, const QString& allowedPattern)
{
    // Anchoring makes the pattern cover the whole text; unanchored, "[0-9]*" would match the empty
    // start of "abc".
    edit->setValidator(
        new TypingLimit(edit, maxChars, false, QRegularExpression(QRegularExpression::anchoredPattern(allowedPattern))));
}

}  // namespace tl

namespace tl {

void SetEditText(QLineEdit* edit, const QString& text)
{
    // validator() returns a const pointer, but setUntyped changes the flag. Without a TypingLimit
    // the cast gives null and plain setText is used.
    if (auto* limit = qobject_cast<TypingLimit*>(const_cast<QValidator*>(edit->validator())))
        limit->setUntyped(text);
    else
        edit->setText(text);
}

}  // namespace tl
