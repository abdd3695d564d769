/*
 * Builds a page of controls at fixed pixel positions and polices its number edits. An edit's text
 * is tested as it changes, and the interval and health retry edits are tested again when they lose
 * the focus. A failed test of either kind ends in reject, which shows a message, empties the edit
 * and takes the focus back. Both paths share m_rejecting, so that a rejection cannot set off
 * another one. Separately, clicks on the image boxes refresh the count in the label above them.
 */
#include "DlgSetHWTav.h"

#include "configurator/ConfiguratorDlg.h"
#include "configurator/HXEdit.h"
#include "configurator/pages/TypingLimit.h"

#include "common/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>

namespace tl {

namespace {

QString gui(const char* key)
{
    return CSettingPage::LangText(QStringLiteral("GUI"), QLatin1String(key));
}

}  // namespace

CDlgSetHWTav::CDlgSetHWTav(CConfiguratorDlg* dlg, QWidget* parent) : CSettingPage(parent), m_dlg(dlg)
{
    setObjectName(QStringLiteral("SERVICE"));
    CreateControls();
}

// The length limit alone does not keep a value in range: two digits still admit 75 in the interval
// edit, whose label says 1~60. Callers keep the returned pointer where a range check has to be
// connected.
CHXEdit* CDlgSetHWTav::addDigitsEdit(const QString& name, int x, int y, int maxLength)
{
    auto* edit = new CHXEdit;
    AddEdit(edit, name, x, y, 110, 21);
    edit->m_nMode = HXEDIT_DIGITS;
    SetTypingLimit(edit, maxLength);
    return edit;
}

void CDlgSetHWTav::CreateControls()
{
    AddGroup(gui("NETSERVICE"), 15, 15, 590, 370);
    AddLabel(QStringLiteral("URL"), 30, 40, 110, 21);
    auto* url = new CHXEdit;
    AddEdit(url, QStringLiteral("URL"), 175, 38, 250, 21);
    url->m_nMode = HXEDIT_HOSTCHARS;
    SetTypingLimit(url, 64);

    AddLabel(QStringLiteral("NOTICETIMING"), 30, 70, 110, 21);
    const char* timings[] = {"INTERVAL", "EVENT", "RECBUTTON", "ENGINEOFF"};
    for (int i = 0; i < 4; ++i)
        AddCheck(QStringLiteral("NOTICE_%1").arg(QLatin1String(timings[i])), gui(timings[i]), 175 + 100 * i, 68, 100,
                 21);

    AddLabel(QStringLiteral("INTERVAL"), 30, 100, 140, 21);
    m_interval = addDigitsEdit(QStringLiteral("INTERVALEDIT"), 175, 98, 2);
    AddLiteralLabel(QStringLiteral("%1 (1~60)").arg(gui("MINUTE")), 290, 100, 110, 21);

    AddGroup(gui("IMAGETIMING"), 30, 130, 560, 85);
    m_imageCount = AddLabel(QStringLiteral("IMAGECOUNT"), 45, 152, 140, 21);
    m_imageCount->setObjectName(QStringLiteral("IMAGECOUNTLABEL"));
    // Heading and box share a centre in each 25 pixel column: 43 + 21/2 and 47 + 13/2 are both
    // 53.5. The last heading (i = 19) ends at 539, just left of the unit label at 543.
    for (int i = 0; i < 20; ++i) {
        QLabel* head = AddLiteralLabel(ImageOffsetText(i), 43 + 25 * i, 173, 21, 21);
        head->setAlignment(Qt::AlignCenter);
        m_imageBoxes[std::size_t(i)] = AddCheck(QStringLiteral("IMAGE%1").arg(i), QString(), 47 + 25 * i, 190, 13, 13);
        // Qt emits clicked for the user's clicks but not for setChecked, so code that sets these
        // boxes must call UpdateImageCount itself.
        connect(m_imageBoxes[std::size_t(i)], &QCheckBox::clicked, this, &CDlgSetHWTav::UpdateImageCount);
    }
    AddLiteralLabel(QStringLiteral("(%1)").arg(gui("SECOND")), 543, 172, 40, 21);

    AddLabel(QStringLiteral("TIMEOUT"), 30, 230, 140, 21);
    addDigitsEdit(QStringLiteral("TIMEOUTEDIT"), 175, 228, 4);
    AddLiteralLabel(QStringLiteral("%1 (0~9999)").arg(gui("SECOND")), 290, 230, 110, 21);
    AddLabel(QStringLiteral("RETRYCOUNT"), 30, 260, 140, 21);
    QComboBox* retry = AddList(QStringLiteral("RETRYCOUNT"), 175, 256, 110, 21);
    for (int n = 0; n <= 3; ++n)
        retry->addItem(QString::number(n), n);
    // A combo box selects its first item when it is filled; -1 takes that back, so the list starts
    // with no choice.
    retry->setCurrentIndex(-1);
    AddLabel(QStringLiteral("MAXSIZEK"), 30, 290, 140, 21);
    addDigitsEdit(QStringLiteral("MAXSIZEEDIT"), 175, 288, 4);
    AddLiteralLabel(QStringLiteral("MBytes (0~9999)"), 290, 290, 110, 21);
    AddLabel(QStringLiteral("HEALTHINTERVAL"), 30, 320, 140, 21);
    QComboBox* health = AddList(QStringLiteral("HEALTHINTERVAL"), 175, 318, 110, 21);
    for (int n = 1; n <= 10; ++n)
        health->addItem(QString::number(n), n);
    health->setCurrentIndex(-1);
    AddLabel(QStringLiteral("SECOND"), 290, 320, 110, 21);
    AddLabel(QStringLiteral("HEALTHRETRYINTERVAL"), 30, 350, 140, 21);
    m_healthRetry = addDigitsEdit(QStringLiteral("HEALTHRETRYEDIT"), 175, 348, 4);
    AddLiteralLabel(QStringLiteral("%1 (100~1200)").arg(gui("SECOND")), 290, 350, 110, 21);

    // The port edit is built for its check but never placed.
    m_port = addDigitsEdit(QStringLiteral("PORTEDIT"), 0, 0, 5);
    // An explicit hide outlasts the showing of the page, which would otherwise bring up this edit
    // at 0,0.
    m_port->hide();

    connect(m_interval, &QLineEdit::textChanged, this, [this] { checkOnChange(m_interval, kNetIntervalRange); });
    connect(m_healthRetry, &QLineEdit::textChanged, this,
            [this] { checkOnChange(m_healthRetry, kNetHealthRetryRange); });
    connect(m_port, &QLineEdit::textChanged, this, [this] { checkOnChange(m_port, kNetPortRange); });
    // eventFilter tells only these two edits apart; another edit watched here would be tested
    // against the health retry range.
    m_interval->installEventFilter(this);
    m_healthRetry->installEventFilter(this);
    setMinimumSize(615, 395);
}

void CDlgSetHWTav::UpdateImageCount()
{
    int count = 0;
    for (QCheckBox* box : m_imageBoxes)
        count += box->isChecked() ? 1 : 0;
    m_imageCount->setText(QStringLiteral("%1 : %2").arg(gui("IMAGECOUNT")).arg(count));
}

// The flag has to be up before the message and stay up past clear(), which emits textChanged at
// once and so re-enters checkOnChange.
void CDlgSetHWTav::reject(QLineEdit* edit)
{
    m_rejecting = true;
    ShowMessage(LangText(QStringLiteral("Message"), QStringLiteral("INVALIDVALUE")), QStringLiteral("Configurator"),
                MB_OK, this);
    edit->clear();
    edit->setFocus();
    m_rejecting = false;
}

// Typing 120 passes through 1 and 12, so an unfinished number has its own test here, apart from
// the one made on leaving the edit.
void CDlgSetHWTav::checkOnChange(QLineEdit* edit, NetRange range)
{
    if (!m_rejecting && NetValueRejectedOnChange(edit->text(), range))
        reject(edit);
}

// The check is skipped while the dialog closes, so no message holds that up; m_dlg may be null.
// The event goes on to the base class in either case.
bool CDlgSetHWTav::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && !m_rejecting && !(m_dlg && m_dlg->ClosingFlag)) {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        const NetRange range = edit == m_interval ? kNetIntervalRange : kNetHealthRetryRange;
        if (edit && NetValueRejectedOnLeave(edit->text(), range))
            reject(edit);
    }
    return CSettingPage::eventFilter(watched, event);
}

}  // namespace tl
