/*
 * Builds the mail account form and checks two of its fields when the user leaves them.
 * CreateControls makes the edits and lists and puts this page as event filter on the address and
 * the administrator password. From then on eventFilter sees their focus changes, and a refused
 * entry is reported, cleared and given the focus again.
 */
#include "DlgSetHWKva.h"

#include "configurator/ConfiguratorDlg.h"
#include "configurator/HXEdit.h"
#include "configurator/pages/LatentRules.h"
#include "configurator/pages/TypingLimit.h"

#include "common/MessageBox.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>

namespace tl {

namespace {

QString gui(const char* key)
{
    return CSettingPage::LangText(QStringLiteral("GUI"), QLatin1String(key));
}

}  // namespace

CDlgSetHWKva::CDlgSetHWKva(CConfiguratorDlg* dlg, QWidget* parent) : CSettingPage(parent), m_dlg(dlg)
{
    setObjectName(QStringLiteral("KVAACCOUNT"));
    CreateControls();
}

void CDlgSetHWKva::CreateControls()
{
    AddGroup(gui("KVAUSERINFO"), 15, 15, 560, 300);
    // Makes one labelled row; the key serves both as the label's text key and as the name of the
    // edit.
    auto hxEdit = [this](const char* key, int y, int mode) {
        AddLabel(QLatin1String(key), 30, y + 2, 165, 21);
        auto* edit = new CHXEdit;
        AddEdit(edit, QLatin1String(key), 200, y, 250, 21);
        edit->m_nMode = mode;
        SetTypingLimit(edit, 64);
        return edit;
    };
    auto list = [this](const char* key, int y, int w) {
        AddLabel(QLatin1String(key), 30, y + 4, 165, 21);
        return AddList(QLatin1String(key), 200, y, w, 21);
    };
    m_email = hxEdit("KVAEMAIL", 38, HXEDIT_NOSPACE);
    hxEdit("KVAID", 68, HXEDIT_NOSPACE);
    AddLabel(QStringLiteral("KVAPASSWD"), 30, 100, 165, 21);
    QLineEdit* password = AddEdit(new QLineEdit, QStringLiteral("KVAPASSWD"), 200, 98, 250, 21);
    password->setEchoMode(QLineEdit::Password);
    SetTypingLimit(password, 64);
    QComboBox* ssl = list("KVAUSESSL", 126, 110);
    const char* modes[] = {"SMTP/POP3", "SMTPS/POP3S", "SMTP/POP3S", "SMTPS/POP3"};
    // The row number is the item's value, so the order of modes must not change: SMTPS/POP3 is 3.
    for (int i = 0; i < 4; ++i)
        ssl->addItem(QLatin1String(modes[i]), i);
    hxEdit("KVASMTPSERVER", 158, HXEDIT_NAMECHARS);
    QComboBox* auth = list("KVASMTPUSEAUTH", 186, 110);
    auth->addItem(gui("KVANOTUSE"), 0);
    auth->addItem(gui("KVAUSE"), 1);
    hxEdit("KVAPOP3SERVER", 218, HXEDIT_NAMECHARS);
    AddLabel(QStringLiteral("KVAADMINPASSWD"), 30, 250, 165, 21);
    m_adminPassword = AddEdit(new QLineEdit, QStringLiteral("KVAADMINPASSWD"), 200, 248, 110, 21);
    m_adminPassword->setEchoMode(QLineEdit::Password);
    // Limits typing to six digits, but a shorter entry is still possible while typing; the
    // finished value is judged in eventFilter.
    SetTypingLimit(m_adminPassword, 6, QStringLiteral("[0-9]*"));
    AddLiteralLabel(QStringLiteral("(100000~999999)"), 320, 250, 110, 21);
    QComboBox* interval = list("KVAPOP3CHECKINTERVAL", 276, 250);
    interval->addItem(gui("KVACHECHSENDMAIL"), 0);
    const QString minute = gui("MINUTE");
    // Item data is the number of minutes, with 0 taken by the entry above.
    for (int n = 1; n <= 60; ++n)
        interval->addItem(QStringLiteral("%1 %2").arg(n).arg(minute), n);
    // A combo box selects its first item when it is filled, so this clears the choice and the
    // lists start out blank.
    for (QComboBox* l : {ssl, auth, interval})
        l->setCurrentIndex(-1);
    m_email->installEventFilter(this);
    m_adminPassword->installEventFilter(this);
    setMinimumSize(590, 330);
}

// FocusOut also arrives when the whole window loses activation, so switching to another program
// runs the check too.
bool CDlgSetHWKva::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && !m_rejecting) {
        QString key;
        // The address is not checked while the program closes; the
        // administrator password always is.
        if (watched == m_email && !(m_dlg && m_dlg->ClosingFlag) && !EmailAddressAccepted(m_email->text()))
            key = QStringLiteral("KVAINVALIDEMAIL");
        else if (watched == m_adminPassword && !AdminPasswordAccepted(m_adminPassword->text()))
            key = QStringLiteral("KVAINVALIDPASSWORD");
        if (!key.isEmpty()) {
            // The cast holds because key is set only when watched is one of the two line edits.
            auto* edit = static_cast<QLineEdit*>(watched);
            // The message box and setFocus move the focus while this call is still running.
            // Without the flag, taking the focus back from the other watched edit would check that
            // one as well and could open a second message.
            m_rejecting = true;
            ShowMessage(LangText(QStringLiteral("Message"), key), QStringLiteral("Configurator"), MB_OK, this);
            edit->clear();
            edit->setFocus();
            m_rejecting = false;
        }
    }
    // The event is passed on even after a refusal, so the edit still handles its own loss of
    // focus.
    return CSettingPage::eventFilter(watched, event);
}

}  // namespace tl
