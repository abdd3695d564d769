/*
 * Asks for the numeric password in a masked edit and ends accepted only when CheckPasswordEntry
 * finds the entry equal to m_nStoredPassword. The caller sets that number after construction and
 * before the dialog runs, since it starts as 0. An invalid or unequal entry leaves the dialog open
 * for another try.
 */
#include "DlgPassword.h"

#include "ConfiguratorApp.h"
#include "HXEdit.h"
#include "PasswordRules.h"

#include "common/LangText.h"
#include "common/MessageBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace tl {

CDlgPassword::CDlgPassword(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DlgPassword"));
    setWindowTitle(QStringLiteral("Configurator"));
    m_prompt = new QLabel(GetLangText(u"GUI", u"INPUTPASSWORD", QStringLiteral("INPUTPASSWORD")), this);
    m_label = new QLabel(GetLangText(u"GUI", u"PASSWORD", QStringLiteral("PASSWORD")), this);
    m_edit = new CHXEdit(this);
    m_edit->setObjectName(QStringLiteral("edit155"));
    m_edit->m_nMode = HXEDIT_DIGITS;
    m_edit->setEchoMode(QLineEdit::Password);
    m_edit->setAlignment(Qt::AlignCenter);
    // The limit holds for pasted text too: of 123456 only 12345 gets in.
    m_edit->setMaxLength(5);
    m_ok = new QPushButton(GetLangText(u"GUI", u"OK", QStringLiteral("OK")), this);
    m_ok->setDefault(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_prompt, 0, 0, 1, 3);
    grid->addWidget(m_label, 1, 0);
    grid->addWidget(m_edit, 1, 1);
    grid->addWidget(m_ok, 1, 2);
    connect(m_ok, &QPushButton::clicked, this, &CDlgPassword::OnOK);
    m_edit->setFocus();
}

void CDlgPassword::OnOK()
{
    const PasswordEntry entry = CheckPasswordEntry(m_edit->text(), m_nStoredPassword);
    if (entry == PasswordEntry::Equal) {
        accept();
        return;
    }
    // The result is already held in entry, so the field can be emptied before the message; once
    // the box closes, the user can type again at once.
    m_edit->setFocus();
    m_edit->clear();
    const QString text = entry == PasswordEntry::Invalid
                             ? GetLangText(u"Message", u"INVALIDPASSWORD", QStringLiteral("INVALIDPASSWORD"))
                             : GetLangText(u"Message", u"PASSWORDNOTEQUAL", QStringLiteral("PASSWORDNOTEQUAL"));
    ShowMessage(text, QStringLiteral("Configurator"), MB_OK, this);
}

}  // namespace tl
