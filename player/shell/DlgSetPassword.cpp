/*
 * Lets the user set or change the viewer password. OnActivate loads the texts and shows the old
 * code box only if a password is set; it runs at the end of construction and on each show, so the
 * dialog follows the current settings. OK passes the three texts to DecidePasswordChange and then
 * either returns the user to the box at fault or saves through the settings. The dialog is
 * accepted only after the save has succeeded.
 */
#include "player/shell/DlgSetPassword.h"

#include "player/shell/DialogPlacement.h"
#include "common/LangText.h"
#include "common/MessageBox.h"
#include "player/core/ViewerSettings.h"
#include "player/shell/ViewerSettingRules.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace tl {

namespace {

// The identifier becomes the object name, by which Box finds the field again. The validator
// belongs to the box and is deleted with it.
QLineEdit* codeBox(QWidget* parent, int id)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::number(id));
    box->setEchoMode(QLineEdit::Password);
    box->setAlignment(Qt::AlignCenter);
    // Four digits at most, typed; the boxes start empty.
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), box));
    // Room for eight zeros in the current font, twice the longest code.
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 8);
    return box;
}

// Made without text; OnActivate fills it in through Label.
QLabel* label(QWidget* parent, int id)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::number(id));
    return l;
}

}  // namespace

CDlgSetPassword::CDlgSetPassword(CViewerSettings& settings, QWidget* parent) : QDialog(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("DlgSetPassword"));
    KeepTitleBarOnScreen(this);
    m_old = codeBox(this, kOldCode);
    m_new = codeBox(this, kNewCode);
    m_confirm = codeBox(this, kConfirmCode);
    m_ok = new QPushButton(this);
    m_cancel = new QPushButton(this);
    // Enter and Escape do nothing here: no button is pressed by them.
    for (QPushButton* b : {m_ok, m_cancel}) {
        // QDialog makes its push buttons auto-default, which would let Enter press one of them.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(m_ok, &QPushButton::clicked, this, &CDlgSetPassword::OnBnClickedOk);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout;
    grid->addWidget(label(this, kOldLabel), 0, 0);
    grid->addWidget(m_old, 0, 1);
    grid->addWidget(label(this, kNewLabel), 1, 0);
    grid->addWidget(m_new, 1, 1);
    grid->addWidget(label(this, kConfirmLabel), 2, 0);
    grid->addWidget(m_confirm, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label(this, kInputLabel));
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // Must come after all labels are created: it looks them up by name and uses the pointers
    // unchecked.
    OnActivate();
}

QLineEdit* CDlgSetPassword::Box(int id) const
{
    // An identifier that belongs to no line edit gives null; Label does the same for labels.
    return findChild<QLineEdit*>(QString::number(id));
}

QLabel* CDlgSetPassword::Label(int id) const
{
    return findChild<QLabel*>(QString::number(id));
}

void CDlgSetPassword::OnActivate()
{
    // Cleared first and set again below when no password exists, so a dialog shown a second time
    // does not keep a stale answer.
    m_bNoOldPassword = 0;
    m_ok->setText(GetLangText(u"GUI", u"OK", QStringLiteral("OK")));
    m_cancel->setText(GetLangText(u"GUI", u"CANCEL", QStringLiteral("CANCEL")));
    setWindowTitle(GetLangText(u"GUI", u"VIEWERPASSWORD", QStringLiteral("VIEWERPASSWORD")));
    Label(kNewLabel)->setText(GetLangText(u"GUI", u"NEWPASSWORD", QStringLiteral("NEWPASSWORD")));
    Label(kOldLabel)->setText(GetLangText(u"GUI", u"OLDPASSWORD", QStringLiteral("OLDPASSWORD")));
    Label(kConfirmLabel)->setText(GetLangText(u"GUI", u"CONFIRMPASSWORD", QStringLiteral("CONFIRMPASSWORD")));
    Label(kInputLabel)->setText(GetLangText(u"GUI", u"INPUTPASSWORD", QStringLiteral("INPUTPASSWORD")));
    const bool set = m_settings.hasViewerPassword();
    m_old->setVisible(set);
    Label(kOldLabel)->setVisible(set);
    if (!set)
        m_bNoOldPassword = 1;
}

void CDlgSetPassword::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The password state is refreshed before the focus is chosen, since the old code box may have
    // just been hidden and the new one must take the focus then.
    OnActivate();
    (m_bNoOldPassword ? m_new : m_old)->setFocus();
}

void CDlgSetPassword::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    // Accepting the event here keeps QDialog from rejecting on Escape or pressing a button on
    // Enter.
    case Qt::Key_Enter: event->accept(); return;
    default: QDialog::keyPressEvent(event);
    }
}

void CDlgSetPassword::OnBnClickedOk()
{
    // The old code counts only when a password is set. The check is passed in as a function, so
    // the rule can test a code without knowing the settings object.
    const PasswordChange change =
        DecidePasswordChange(m_bNoOldPassword == 0, m_old->text(), m_new->text(), m_confirm->text(),
                             [this](int code) { return m_settings.CheckViewerPassword(code); });
    if (change.kind == PasswordChange::Refuse) {
        // The message key also serves as the text when the language file has none.
        ShowMessage(GetLangText(u"Message", change.messageKey, change.messageKey), {}, MB_OK, this);
        QLineEdit* box = change.box == PasswordChange::OldBox  ? m_old
                         : change.box == PasswordChange::NewBox ? m_new
                                                                 : m_confirm;
        // Only the box at fault is emptied, after the message has closed; the other entries stay
        // for the next try.
        box->setFocus();
        box->clear();
        return;
    }
    // A refusal has already returned, so an outcome other than Store saves 0 in place of a code.
    const int stored = change.kind == PasswordChange::Store ? change.code : 0;
    if (!m_settings.SaveViewerPassword(stored)) {
        // Nothing changed: say so and leave the dialog open.
        ShowMessage(GetLangText(u"Message", u"SETTINGSAVEFAIL", QStringLiteral("SETTINGSAVEFAIL")) + u'\n' +
                        m_settings.lastError(),
                    {}, MB_OK, this);
        return;
    }
    accept();
}

}  // namespace tl
