/*
 * Builds the format dialog and carries one format run at a time from Start to its result. OnStart
 * turns the ticks and the card's data into a request for the worker; percentages come back through
 * a queued signal, the end of the run as a user message that event() handles. m_running ties the
 * parts together: while it is set, a second Start, reject() and the close box do nothing, and once
 * it is clear, late progress is dropped. The dialog is accepted on the completion message, after
 * the ticks have been copied into the public result fields.
 */
#include "DlgFormatSD.h"

#include "common/LangText.h"
#include "common/MessageBox.h"
#include "common/UserMessage.h"
#include "common/format/FormatResult.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tl {

namespace {

// Passes the key twice, as the name to look up and as a QString in the third argument, so callers
// write each text only once.
QString gui(const char16_t* key)
{
    return GetLangText(u"GUI", key, QString::fromUtf16(key));
}

}  // namespace

CDlgFormatSD::CDlgFormatSD(const format::CardVolume& card, format::IFormatRunner& runner, QWidget* parent)
    : QDialog(parent), m_card(card), m_worker(runner)
{
    setObjectName(QStringLiteral("DlgFormatSD"));
    setWindowTitle(gui(u"FORMATSDCARD"));
    // The decimal identifier becomes the object name, which is what Control() searches for: kStart
    // is stored as "1304" and found by Control(1304).
    const auto named = [](QWidget* w, int id) {
        w->setObjectName(QString::number(id));
        return w;
    };
    // The drive: where the card is mounted, and its device (an image file
    // is mounted nowhere).
    const QString where = card.mountPoint.isEmpty() ? card.device
                                                    : QStringLiteral("%1 (%2)").arg(card.mountPoint, card.device);
    // Both values go into one arg() call, which substitutes in a single pass, so a "%1" inside a
    // mount path stays plain text.
    auto* drive = new QLabel(QStringLiteral("%1 : %2").arg(gui(u"DISKDRIVE"), where), this);
    named(drive, kDriveText);
    auto* fileSystem = new QLabel(gui(u"FILESYSTEM"), this);
    named(fileSystem, kFileSystem);
    m_quick = new QCheckBox(gui(u"QUICKFORMAT"), this);
    m_backup = new QCheckBox(gui(u"BACKUPCONFIGFILE"), this);
    m_copySetup = new QCheckBox(gui(u"COPYSETUPFILE"), this);
    named(m_quick, kQuickFormat);
    named(m_backup, kBackupConfig);
    named(m_copySetup, kCopySetup);
    m_progress = new QProgressBar(this);
    named(m_progress, kProgress);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_percent = new QLineEdit(this);
    named(m_percent, kPercent);
    m_percent->setReadOnly(true);
    m_percent->setMaximumWidth(60);
    const auto button = [this, &named](int id, const char16_t* key) {
        auto* b = new QPushButton(gui(key), this);
        named(b, id);
        // A focused auto-default button clicks itself on Enter before the dialog's keyPressEvent
        // sees the key, so this must be off for Enter to do nothing.
        b->setAutoDefault(false);
        return b;
    };
    m_start = button(kStart, u"START");
    m_cancel = button(kCancel, u"CANCEL");
    m_close = button(kClose, u"CLOSE");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(drive);
    layout->addWidget(fileSystem);
    layout->addWidget(m_quick);
    layout->addWidget(m_backup);
    layout->addWidget(m_copySetup);
    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(m_progress, 1);
    progressRow->addWidget(m_percent);
    layout->addLayout(progressRow);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_start);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);
    setMinimumWidth(360);

    // Quick format unticked, the card's configuration to be put back, no
    // setup copy; Cancel only while a full format runs.
    m_bBackupConfig = 1;
    m_quick->setChecked(false);
    // The boxes take their ticks from the fields. Only the completion message copies ticks back,
    // so a cancelled dialog does not pass on what the user ticked.
    m_backup->setChecked(m_bBackupConfig != 0);
    m_copySetup->setChecked(m_bCopyPlayerSetup != 0);
    m_cancel->setEnabled(false);

    connect(m_start, &QPushButton::clicked, this, &CDlgFormatSD::OnStart);
    connect(m_cancel, &QPushButton::clicked, this, &CDlgFormatSD::OnCancelFormat);
    connect(m_close, &QPushButton::clicked, this, &CDlgFormatSD::reject);
    // The signal is emitted from the worker's callback; the queued connection makes OnProgress run
    // later in the dialog's own thread, where widgets may be touched.
    connect(this, &CDlgFormatSD::progressChanged, this, &CDlgFormatSD::OnProgress, Qt::QueuedConnection);
}

CDlgFormatSD::~CDlgFormatSD() = default;  // the worker cancels and joins

int CDlgFormatSD::DoModal()
{
    if (!m_card.removable) {
        ShowMessage(GetLangText(u"Message", u"NOTSUPORTSD", QStringLiteral("NOTSUPORTSD")), gui(u"SETTING"), MB_OK,
                    this);
        return IDCANCEL;
    }
    // This class calls done(Accepted) in one place, the completion message; reject() and
    // done(Rejected) both come out as IDCANCEL.
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

// Gives null for an identifier that no child widget carries.
QWidget* CDlgFormatSD::Control(int id) const
{
    return findChild<QWidget*>(QString::number(id));
}

// Reads the Quick Format box at the moment of the call. The choice rests on totalBytes, whereas
// OnStart sends deviceBytes as the size to expect; the two fields are not interchangeable.
format::FormatPlan CDlgFormatSD::Plan() const
{
    return format::ChoosePlayerFormat(m_card.totalBytes, m_quick->isChecked());
}

// Disabling leaves Cancel as it was, so OnStart has to set it after this call.
void CDlgFormatSD::SetOptionsEnabled(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*> {m_quick, m_backup, m_copySetup, m_start, m_close})
        w->setEnabled(enabled);
    // Cancel goes off with the options' return (Start sets it for its run).
    if (enabled)
        m_cancel->setEnabled(false);
}

// Collects everything the run needs before the worker starts, so the worker gets a finished
// request and two callbacks. Both callbacks capture this, so the dialog must outlive the run.
void CDlgFormatSD::OnStart()
{
    if (m_running)
        return;
    const format::FormatPlan plan = Plan();
    const bool full = plan.method == format::FormatMethod::SystemFull;
    SetOptionsEnabled(false);
    m_cancel->setEnabled(full);
    m_running = true;
    // Stays set after a failed or cancelled run: FormatStarted() tells that a format was begun,
    // not that it succeeded.
    m_started = true;
    format::FormatRequest request;
    request.target = m_card.device;
    request.plan = plan;
    // The helper refuses a device that is no longer the one chosen.
    request.expectSize = m_card.deviceBytes;
    m_worker.Start(
        request, full, [this](int percent) { emit progressChanged(percent); },
        [this](int result) { format::PostFormatResult(this, result); });
}

// Only passes the wish to the worker. m_running stays set and the options stay locked until the
// result message arrives.
void CDlgFormatSD::OnCancelFormat()
{
    m_worker.Cancel();
}

void CDlgFormatSD::OnProgress(int percent)
{
    if (m_running)
        ShowPercent(percent);
}

// 42 sets the bar to 42 and the box to "42"; -1 sets the bar to 0 and empties the box. Without the
// clamp QProgressBar would ignore -1 as out of range and keep its old value.
void CDlgFormatSD::ShowPercent(int percent)
{
    m_progress->setValue(std::max(percent, 0));
    m_percent->setText(percent < 0 ? QString() : QString::number(percent));
}

bool CDlgFormatSD::event(QEvent* e)
{
    auto* m = AsUserMessage(e);
    if (!m)
        return QDialog::event(e);
    switch (m->message) {
    case msg::WM_USER_FORMAT_RESULT: {
        // The worker is joined and m_running cleared before the result is told, so when the second
        // callback enables Start again, OnStart finds no run under way.
        m_worker.Join();
        m_running = false;
        format::TellFormatResult(int(m->wParam),
                                 {[this](int percent) { ShowPercent(percent); }, [this] { SetOptionsEnabled(true); },
                                  GetLangText(u"Message", u"FormatCancel", QStringLiteral("Format Cancel")),
                                  GetLangText(u"Message", u"FormatFail", QStringLiteral("Format Fail")),
                                  GetLangText(u"GUI", u"Setting", QStringLiteral("Setting"))},
                                 this);
        break;
    }
    case msg::WM_USER_FORMAT_COMPLETE:
        // The ticks are stored before done(), because the caller reads the fields as soon as
        // exec() returns.
        m_bBackupConfig = m_backup->isChecked() ? 1 : 0;
        m_bCopyPlayerSetup = m_copySetup->isChecked() ? 1 : 0;
        done(QDialog::Accepted);
        break;
    case msg::WM_USER_FORMAT_ABORT:
        if (!m_running)
            done(QDialog::Rejected);
        break;
    default: return QDialog::event(e);
    }
    // Reached only for the three messages above; other user messages have already gone to QDialog.
    m->result = 0;
    return true;
}

void CDlgFormatSD::reject()
{
    if (!m_running)
        QDialog::reject();
}

// QDialog::closeEvent would itself go through reject(); here the event is refused outright while a
// run is under way.
void CDlgFormatSD::closeEvent(QCloseEvent* e)
{
    if (m_running)
        e->ignore();
    else
        QDialog::closeEvent(e);
}

// QDialog would turn Escape into reject() and Enter into a click on the default button; both are
// swallowed, whether or not a format runs.
void CDlgFormatSD::keyPressEvent(QKeyEvent* e)
{
    // Enter and Escape end nothing: only the buttons and the close box do.
    switch (e->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter: e->accept(); return;
    default: QDialog::keyPressEvent(e);
    }
}

}  // namespace tl
