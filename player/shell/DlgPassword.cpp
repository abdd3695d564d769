/*
 * Shows a prompt that stays open until the typed code passes a check or the user cancels. The
 * check has to be set with SetCheck or SetPassword before DoModal; each OK hands the typed text
 * and that check to CheckPromptCode and acts on the outcome. AskForCode wraps the whole sequence
 * for callers that need only a yes or no.
 */
#include "player/shell/DlgPassword.h"

#include "player/shell/DialogPlacement.h"
#include "common/LangText.h"
#include "common/MessageBox.h"
#include "player/shell/ViewerSettingRules.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace tl {

CDlgPassword::CDlgPassword(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("DlgPassword"));
    KeepTitleBarOnScreen(this);
    setWindowTitle(QString());

    auto* input = new QLabel(GetLangText(u"GUI", u"INPUTPASSWORD", QStringLiteral("INPUTPASSWORD")), this);
    input->setObjectName(QString::number(kInputLabel));
    input->setAlignment(Qt::AlignCenter);
    auto* label = new QLabel(GetLangText(u"GUI", u"PASSWORD", QStringLiteral("PASSWORD")), this);
    label->setObjectName(QString::number(kPasswordLabel));

    m_entry = new QLineEdit(this);
    m_entry->setObjectName(QString::number(kEntry));
    m_entry->setEchoMode(QLineEdit::Password);
    m_entry->setAlignment(Qt::AlignCenter);
    // Digits only, as many as typed: a longer number is refused on OK.
    m_entry->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_entry));
    label->setBuddy(m_entry);

    m_ok = new QPushButton(GetLangText(u"GUI", u"OK", QStringLiteral("OK")), this);
    // As the default button, OK is also pressed by Enter in the entry.
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &CDlgPassword::OnBnClickedOk);

    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_entry, 1);
    row->addWidget(m_ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(input);
    layout->addLayout(row);
    // Room for ten digits in the entry's own font; it limits the width, not the length of the
    // input.
    m_entry->setMinimumWidth(m_entry->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 10);
}

// Replaces any check set before. The code is captured by value and compared as a number, so
// leading zeros make no difference to this check.
void CDlgPassword::SetPassword(int code)
{
    m_isExpected = [code](int typed) { return typed == code; };
}

QLabel* CDlgPassword::Label(int id) const
{
    return findChild<QLabel*>(QString::number(id));
}

// Brings the prompt to the front and puts the cursor in the entry, so the user can type at once.
void CDlgPassword::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    raise();
    activateWindow();
    m_entry->setFocus();
}

void CDlgPassword::OnBnClickedOk()
{
    const PromptOutcome outcome = CheckPromptCode(m_entry->text(), m_isExpected);
    if (outcome == PromptOutcome::Accepted) {
        accept();
        return;
    }
    // The entry is emptied and focused before the message box opens, so it is ready for the next
    // try when the box closes.
    m_entry->setFocus();
    m_entry->clear();
    const QString text = outcome == PromptOutcome::Invalid
                             ? GetLangText(u"Message", u"INVALIDPASSWORD", QStringLiteral("INVALIDPASSWORD"))
                             : GetLangText(u"Message", u"PASSWORDNOTEQUAL", QStringLiteral("PASSWORDNOTEQUAL"));
    ShowMessage(text, {}, MB_OK, this);
}

// Cancelling and closing the prompt both give false, the same as never typing the right code.
bool AskForCode(QWidget* parent, std::function<bool(int)> isExpected)
{
    CDlgPassword prompt(parent);
    prompt.SetCheck(std::move(isExpected));
    return prompt.DoModal() == QDialog::Accepted;
}

}  // namespace tl
