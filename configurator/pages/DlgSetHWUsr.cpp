/*
 * Edits five in-memory user records through one set of controls. Choosing a user first copies the
 * controls into the record shown so far, then fills them from the chosen one; m_index says which
 * record the controls belong to. The check boxes are numbered by field, and the same slot number
 * is used for a box and for its value in the record. The address and password are also tested when
 * their edit loses the focus, and a refused entry is emptied and focused again.
 */
#include "DlgSetHWUsr.h"

#include "configurator/ConfiguratorDlg.h"
#include "configurator/HXEdit.h"
#include "configurator/pages/LatentRules.h"
#include "configurator/pages/TypingLimit.h"

#include "common/MessageBox.h"

#include <QCheckBox>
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

CDlgSetHWUsr::CDlgSetHWUsr(CConfiguratorDlg* dlg, QWidget* parent) : CSettingPage(parent), m_dlg(dlg)
{
    setObjectName(QStringLiteral("KVAUSER"));
    CreateControls();
}

void CDlgSetHWUsr::CreateControls()
{
    // The five alarm rows lie 21 pixels apart like the rows above them; the
    // groups are made tall enough for the last.
    AddGroup(gui("KVAUSERRECEIVERINFO"), 15, 15, 590, 580);
    AddLabel(QStringLiteral("KVAUSERSELUSER"), 30, 40, 165, 21);
    m_user = AddList(QStringLiteral("KVAUSERSELUSER"), 200, 36, 110, 21);
    // The caption counts from 1 and the item data from 0, so user 3 carries index 2.
    for (int n = 1; n <= 5; ++n)
        m_user->addItem(QStringLiteral("%1%2").arg(gui("KVAUSER")).arg(n), n - 1);
    // With no user chosen the controls still belong to record 0, where m_index starts. Text typed
    // now is stored there on the first choice.
    m_user->setCurrentIndex(-1);
    // activated reports the user's choices, not setCurrentIndex calls. It also comes when the same
    // user is picked again; the record is then stored and shown unchanged.
    connect(m_user, qOverload<int>(&QComboBox::activated), this, &CDlgSetHWUsr::OnUserChange);
    AddLabel(QStringLiteral("KVAUSEREMAIL"), 30, 70, 165, 21);
    m_email = new CHXEdit;
    AddEdit(m_email, QStringLiteral("KVAUSEREMAIL"), 200, 68, 250, 21);
    m_email->m_nMode = HXEDIT_NOSPACE;
    SetTypingLimit(m_email, 64);
    AddLabel(QStringLiteral("KVAUSERPASSWD"), 30, 100, 165, 21);
    m_password = AddEdit(new QLineEdit, QStringLiteral("KVAUSERPASSWD"), 200, 98, 110, 21);
    m_password->setEchoMode(QLineEdit::Password);
    // The pattern and length still admit 12 or 0999, which the label's range excludes.
    SetTypingLimit(m_password, 4, QStringLiteral("[0-9]*"));
    AddLiteralLabel(QStringLiteral("(1000~9999)"), 320, 102, 110, 21);
    AddLabel(QStringLiteral("KVAUSERSMS"), 30, 130, 165, 21);
    m_sms = new CHXEdit;
    AddEdit(m_sms, QStringLiteral("KVAUSERSMS"), 200, 128, 110, 21);
    m_sms->m_nMode = HXEDIT_PHONE;
    SetTypingLimit(m_sms, 64);

    // Field numbers start at 4, so field 4 goes to slot 0 and field 34 to slot 30; a number
    // outside 4 to 34 would index past the array. The single boxes and the rows below together
    // fill each slot once.
    auto box = [this](int field, const QString& caption, int x, int y, int w, int h) {
        m_boxes[std::size_t(field - 4)] = AddCheck(QStringLiteral("FIELD%1").arg(field), caption, x, y, w, h);
    };
    box(11, gui("KVAUSERDAILYREP"), 30, 155, 280, 21);
    AddGroup(gui("KVAUSERALLOWREQ"), 30, 185, 560, 105);
    box(22, gui("KVAUSERREQPREVIEW"), 45, 210, 300, 21);
    box(23, gui("KVAUSERREQORIGINAL"), 45, 235, 300, 21);
    box(24, gui("KVAUSERREQCONFIG"), 45, 260, 300, 21);
    AddGroup(gui("KVAUSEREVENTNOTIFY"), 30, 300, 560, 280);
    AddLabel(QStringLiteral("KVAUSEREMAILNOTIFY"), 210, 315, 100, 21, true);
    AddLabel(QStringLiteral("KVAUSEREMAILALERT"), 310, 315, 100, 21, true);
    AddLabel(QStringLiteral("KVAUSERSMSALERT"), 410, 315, 100, 21, true);

    struct Row {
        QString caption;
        int y, notice, alert, sms;  // 0: no box in that column
    };
    std::vector<Row> rows = {
        {gui("KVAUSERIGNITIONON"), 340, 0, 12, 25}, {gui("KVAUSERSPEEDOVER"), 361, 0, 13, 26},
        {gui("KVAUSERSDERROR"), 382, 0, 14, 27},    {gui("KVAUSERSDFULL"), 403, 0, 15, 28},
        {gui("KVAUSERGSENSOR"), 424, 4, 0, 0},      {gui("KVAUSERMANUALREC"), 445, 5, 16, 29},
    };
    // Alarm 5 (i = 4) lands at y 550 with fields 10, 21 and 34.
    for (int i = 0; i < 5; ++i)
        rows.push_back({QStringLiteral("%1%2").arg(gui("KVAUSERALARM")).arg(i + 1), 466 + 21 * i, 6 + i, 17 + i, 30 + i});
    // The offset of 4 centres a 13 pixel box on its 21 pixel caption, and each x puts the box
    // under the middle of its column heading.
    for (const Row& r : rows) {
        AddLiteralLabel(r.caption, 45, r.y, 165, 21);
        if (r.notice)
            box(r.notice, QString(), 253, r.y + 4, 13, 13);
        if (r.alert)
            box(r.alert, QString(), 353, r.y + 4, 13, 13);
        if (r.sms)
            box(r.sms, QString(), 453, r.y + 4, 13, 13);
    }
    m_email->installEventFilter(this);
    m_password->installEventFilter(this);
    setMinimumSize(615, 600);
}

// Storing must come first, because ShowUserRecord overwrites the controls and moves m_index. The
// range test guards the array index; an empty selection would read as 0 and pass it.
void CDlgSetHWUsr::OnUserChange()
{
    const int i = m_user->currentData().toInt();
    if (i < 0 || i > 4)
        return;
    StoreUserRecord(m_index);
    ShowUserRecord(i);
}

// The index is not checked here, so callers must pass 0 to 4. Boxes are stored as 1 or 0.
void CDlgSetHWUsr::StoreUserRecord(int index)
{
    UserNotifyRecord& r = m_records[std::size_t(index)];
    r.email = m_email->text();
    r.sms = m_sms->text();
    r.password = m_password->text();
    for (std::size_t f = 0; f < m_boxes.size(); ++f)
        if (m_boxes[f])
            r.checks[f] = m_boxes[f]->isChecked() ? 1 : 0;
}

// Whatever the controls held is lost, so a caller that wants it kept stores it beforehand. Setting
// m_index makes the next store go to this record.
void CDlgSetHWUsr::ShowUserRecord(int index)
{
    const UserNotifyRecord& r = m_records[std::size_t(index)];
    SetEditText(m_email, r.email);
    SetEditText(m_sms, r.sms);
    SetEditText(m_password, r.password);
    for (std::size_t f = 0; f < m_boxes.size(); ++f)
        if (m_boxes[f])
            m_boxes[f]->setChecked(r.checks[f] != 0);
    m_index = index;
}

bool CDlgSetHWUsr::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && !m_rejecting && !(m_dlg && m_dlg->ClosingFlag)) {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        // A failed cast gives null, which matches neither edit and leaves bad false. The password
        // test also gets the password last stored for the current user, which can differ from the
        // text on screen until the user is switched.
        const bool bad = edit == m_email ? !EmailAddressAccepted(edit->text())
                                         : edit == m_password && !UserPasswordAccepted(
                                                                     edit->text(), m_records[std::size_t(m_index)].password);
        if (bad) {
            // The message box takes the focus away, which would bring another FocusOut here and a
            // second message without the flag.
            m_rejecting = true;
            const QString key = edit == m_email ? QStringLiteral("KVAINVALIDEMAIL") : QStringLiteral("KVAUSERINVALIDPASSWORD");
            ShowMessage(LangText(QStringLiteral("Message"), key), QStringLiteral("Configurator"), MB_OK, this);
            // Only the control is emptied; the record keeps its old value until the next
            // StoreUserRecord.
            edit->clear();
            edit->setFocus();
            m_rejecting = false;
        }
    }
    return CSettingPage::eventFilter(watched, event);
}

}  // namespace tl
