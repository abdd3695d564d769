/*
 * Shows the format dialog, runs the format through a worker and hands the chosen options back.
 * OnStart locks the controls and starts the worker, whose progress arrives through a queued signal
 * and whose result arrives as a user message handled in event(). m_running, set in OnStart and
 * cleared when the result is handled, decides whether the dialog may close and whether progress
 * still counts. RunFormatDialog wraps it all in one call and returns a FormatDialogOutcome.
 */
#include "DlgFormatSD.h"

#include "FormatResult.h"

#include "common/LangText.h"
#include "common/MessageBox.h"
#include "common/UserMessage.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace tl::format {

// The wait box shown over the format dialog. It only animates its text; CDlgFormatSD opens and
// closes it.
CDlgMessage::CDlgMessage(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(GetLangText(u"GUI", u"FORMATSDCARD", QStringLiteral("FORMATSDCARD")));
    m_text = new QLabel(GetLangText(u"GUI", u"PLEASEWAIT", QStringLiteral("PLEASEWAIT")), this);
    m_text->setObjectName(QString::number(IDC_WAIT_TEXT));
    m_text->setMinimumWidth(220);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &CDlgMessage::OnTimer);
    setWindowModality(Qt::WindowModal);
}

// open() returns at once, unlike exec(), so the format dialog's event() can go on and later handle
// the result that closes this box.
void CDlgMessage::ShowWait()
{
    m_dots = 0;
    m_text->setText(GetLangText(u"GUI", u"PLEASEWAIT", QStringLiteral("PLEASEWAIT")));
    m_timer->start();
    open();
}

void CDlgMessage::CloseWait()
{
    m_timer->stop();
    // The box may never have been opened, as for a plan without showWait or a run that ended
    // early, so done() is called only when it is visible.
    if (isVisible())
        done(QDialog::Accepted);
}

void CDlgMessage::OnTimer()
{
    m_text->setText(GetLangText(u"GUI", u"PLEASEWAIT", QStringLiteral("PLEASEWAIT")) +
                    QString(m_dots, QLatin1Char('.')));
    // The text is set before the count moves on, so the ticks show 0, 1, 2, 3, 4 dots and then 0
    // again.
    m_dots = (m_dots + 1) % 5;
}

QString CDlgMessage::Text() const
{
    return m_text->text();
}

CDlgFormatSD::CDlgFormatSD(const CardVolume& card, IFormatRunner& runner, int venderCode, QWidget* parent)
    : QDialog(parent), m_card(card), m_worker(runner)
{
    setWindowTitle(GetLangText(u"GUI", u"FORMATSDCARD", QStringLiteral("FORMATSDCARD")));
    // The control id becomes the object name, which is how Control finds a widget.
    const auto box = [this](int id, const QString& text) {
        auto* b = new QCheckBox(text, this);
        b->setObjectName(QString::number(id));
        return b;
    };
    const auto button = [this](int id, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::number(id));
        // Buttons in a QDialog are auto-default, so without this Enter could press Start and begin
        // a format.
        b->setAutoDefault(false);
        return b;
    };
    auto* drive = new QLabel(QStringLiteral("%1 : %2").arg(
                                 GetLangText(u"GUI", u"DISKDRIVE", QStringLiteral("DISKDRIVE")), card.device),
                             this);
    drive->setObjectName(QString::number(IDC_DRIVE_TEXT));
    auto* fileSystem = new QLabel(GetLangText(u"GUI", u"FILESYSTEM", QStringLiteral("FILESYSTEM")), this);
    fileSystem->setObjectName(QString::number(IDC_FILE_SYSTEM));
    m_quick = box(IDC_QUICK_FORMAT, GetLangText(u"GUI", u"QUICKFORMAT", QStringLiteral("QUICKFORMAT")));
    m_backup = box(IDC_BACKUP_CONFIG, GetLangText(u"GUI", u"BACKUPCONFIGFILE", QStringLiteral("BACKUPCONFIGFILE")));
    m_noConfig = box(IDC_NO_CONFIG, GetLangText(u"GUI", u"NOCONFIGFILE", QStringLiteral("NOCONFIGFILE")));
    m_copyPlayer = box(IDC_COPY_PLAYER, GetLangText(u"GUI", u"COPYTRACKLENS", QStringLiteral("COPYTRACKLENS")));
    m_copyTool = box(IDC_COPY_TOOL, GetLangText(u"GUI", u"COPYTUNEKIT", QStringLiteral("COPYTUNEKIT")));
    m_master = box(IDC_MASTER_SD, GetLangText(u"GUI", u"MASTERSD", QStringLiteral("MASTERSD")));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QString::number(IDC_FORMAT_PROGRESS));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_percent = new QLineEdit(this);
    m_percent->setObjectName(QString::number(IDC_FORMAT_PERCENT));
    m_percent->setReadOnly(true);
    m_percent->setMaximumWidth(60);
    m_start = button(IDC_FORMAT_START, GetLangText(u"GUI", u"START", QStringLiteral("START")));
    m_cancel = button(IDC_FORMAT_CANCEL, GetLangText(u"GUI", u"CANCEL", QStringLiteral("CANCEL")));
    m_close = button(IDC_FORMAT_CLOSE, GetLangText(u"GUI", u"CLOSE", QStringLiteral("CLOSE")));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(drive);
    layout->addWidget(fileSystem);
    auto* options = new QGridLayout;
    options->addWidget(m_quick, 0, 0);
    options->addWidget(m_backup, 1, 0);
    options->addWidget(m_noConfig, 1, 1);
    options->addWidget(m_copyPlayer, 2, 0);
    options->addWidget(m_copyTool, 2, 1);
    options->addWidget(m_master, 3, 0);
    layout->addLayout(options);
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

    // Initial state: backup ticked, copy boxes by the vendor preset, the
    // master box hidden, Cancel disabled until a run that honours it.
    m_bBackupConfig = 1;
    // The preset only sets the initial tick; the user can still change it before Start.
    if (venderCode == 5)
        m_bCopyPlayer = 1;
    m_quick->setChecked(true);
    m_master->setChecked(false);
    m_backup->setChecked(m_bBackupConfig);
    m_noConfig->setChecked(m_bNoConfig);
    m_copyPlayer->setChecked(m_bCopyPlayer);
    m_copyTool->setChecked(m_bCopyTool);
    m_master->hide();
    m_cancel->setEnabled(false);

    connect(m_start, &QPushButton::clicked, this, &CDlgFormatSD::OnStart);
    connect(m_cancel, &QPushButton::clicked, this, &CDlgFormatSD::OnCancelFormat);
    connect(m_close, &QPushButton::clicked, this, &CDlgFormatSD::reject);
    // clicked is not emitted by setChecked, so these two handlers cannot set each other off. They
    // rule out both boxes being ticked, but both may be clear, and then OnInitSD writes the
    // program's default configuration.
    connect(m_backup, &QCheckBox::clicked, this, [this] { m_noConfig->setChecked(false); });
    connect(m_noConfig, &QCheckBox::clicked, this, [this] { m_backup->setChecked(false); });
    // Queued, so the percentage is shown from the dialog's event loop and not inside the worker's
    // callback.
    connect(this, &CDlgFormatSD::progressChanged, this, &CDlgFormatSD::OnProgress, Qt::QueuedConnection);

    m_pWaitDlg = new CDlgMessage(this);
}

CDlgFormatSD::~CDlgFormatSD() = default;  // the worker cancels and joins

// A card that is not removable is turned away before the dialog opens. No format has started then,
// so OnInitSD discards its backup.
int CDlgFormatSD::DoModal()
{
    if (!m_card.removable) {
        ShowMessage(GetLangText(u"Message", u"NOTSUPORTSD", QStringLiteral("NOTSUPORTSD")),
                    QCoreApplication::applicationName(), MB_OK, this);
        return IDCANCEL;
    }
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

// Searches children at any depth, so the wait box's label is found too. Returns null when no
// widget has the id.
QWidget* CDlgFormatSD::Control(int id) const
{
    return findChild<QWidget*>(QString::number(id));
}

// Locks or frees the controls around a run. Close is among them, while Cancel is only ever
// switched off here, so OnStart must set it after this call.
void CDlgFormatSD::SetOptionsEnabled(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*> {m_quick, m_backup, m_noConfig, m_copyPlayer, m_copyTool,
                                                        m_master, m_start, m_close})
        w->setEnabled(enabled);
    // Cancel goes off with the options' return (Start sets it for its run).
    if (enabled)
        m_cancel->setEnabled(false);
}

void CDlgFormatSD::OnStart()
{
    if (m_running)
        return;
    SetOptionsEnabled(false);
    const bool quick = m_quick->isChecked();
    // Only the full system format honours Cancel; for a big card the box
    // is enabled the same way, but the own formatter cannot be stopped.
    m_cancel->setEnabled(!quick);
    // Both flags are set before the worker starts, so no message of the run can find them unset.
    // m_running ends with the result; m_started is not cleared again, since a failed run may
    // already have changed the card.
    m_running = true;
    m_started = true;
    // The method is chosen by the file system's size, which may be -1 when unknown, while
    // expectSize below takes the size of the whole device.
    const FormatPlan plan = ChooseFormat(m_card.totalBytes, quick);
    // Posted and not called directly, so the box opens from event() once OnStart has returned with
    // the worker started.
    if (plan.showWait)
        PostUserMessage(this, msg::WM_USER_FORMAT_SHOWWAIT);
    FormatRequest request;
    request.target = m_card.device;
    request.plan = plan;
    // The helper refuses a device that is no longer the one chosen.
    request.expectSize = m_card.deviceBytes;
    // Quick and own runs cannot be cancelled.
    m_worker.Start(
        request, plan.method == FormatMethod::SystemFull, [this](int percent) { emit progressChanged(percent); },
        [this](int result) { PostFormatResult(this, result); });
}

// Only asks the worker to stop. The controls stay locked until the run's result message arrives.
void CDlgFormatSD::OnCancelFormat()
{
    m_worker.Cancel();
}

// A percentage still queued when the result is handled is dropped, so it cannot overwrite what the
// result put on show.
void CDlgFormatSD::OnProgress(int percent)
{
    if (m_running)
        ShowPercent(percent);
}

// A negative percentage empties the text and sets the bar to 0: -1 gives a blank field, 40 gives
// "40".
void CDlgFormatSD::ShowPercent(int percent)
{
    m_progress->setValue(std::max(percent, 0));
    m_percent->setText(percent < 0 ? QString() : QString::number(percent));
}

// Messages not handled here go on to QDialog; those handled set result to 0 and stop here.
bool CDlgFormatSD::event(QEvent* e)
{
    auto* m = AsUserMessage(e);
    if (!m)
        return QDialog::event(e);
    switch (m->message) {
    case msg::WM_USER_FORMAT_SHOWWAIT:
        // The box is shown only while the run lasts; a run that has already
        // ended posted its result after this message, and the box stays shut.
        if (m_running)
            m_pWaitDlg->ShowWait();
        break;
    case msg::WM_USER_FORMAT_RESULT: {
        // The order matters: join the finished run first, then clear m_running, because until then
        // reject, closeEvent and the abort message refuse to close the dialog. The wait box goes
        // before the result is told, so it does not cover the outcome.
        m_worker.Join();
        m_running = false;
        m_pWaitDlg->CloseWait();
        TellFormatResult(int(m->wParam),
                         {[this](int percent) { ShowPercent(percent); }, [this] { SetOptionsEnabled(true); },
                          GetLangText(u"Message", u"FORMATCANCEL", QStringLiteral("FORMATCANCEL")),
                          GetLangText(u"Message", u"FORMATFAIL", QStringLiteral("FORMATFAIL")),
                          QCoreApplication::applicationName()},
                         this);
        break;
    }
    case msg::WM_USER_FORMAT_COMPLETE:
        // The boxes are copied into the members only here, on the way to Accepted. After any other
        // ending the members still hold the constructor's presets.
        m_bBackupConfig = m_backup->isChecked();
        m_bCopyPlayer = m_copyPlayer->isChecked();
        m_bCopyTool = m_copyTool->isChecked();
        m_bMasterSD = m_master->isChecked();
        m_bNoConfig = m_noConfig->isChecked();
        done(QDialog::Accepted);
        break;
    case msg::WM_USER_FORMAT_ABORT:
        if (!m_running)
            done(QDialog::Rejected);
        break;
    default:
        return QDialog::event(e);
    }
    m->result = 0;
    return true;
}

// The Close button and the Escape key both end up here.
void CDlgFormatSD::reject()
{
    // While a run is under way the dialog cannot be closed.
    if (!m_running)
        QDialog::reject();
}

// Covers the window's own close button, which sends a close event.
void CDlgFormatSD::closeEvent(QCloseEvent* e)
{
    if (m_running)
        e->ignore();
    else
        QDialog::closeEvent(e);
}

}  // namespace tl::format

namespace tl::format {

// The dialog object outlives DoModal, so its members can still be read after it has closed. The
// option flags are the user's choice only when result is IDOK; after any other ending OnInitSD
// looks at started alone.
FormatDialogOutcome RunFormatDialog(const CardVolume& card, IFormatRunner& runner, int venderCode, QWidget* parent)
{
    CDlgFormatSD dlg(card, runner, venderCode, parent);
    FormatDialogOutcome out;
    out.result = dlg.DoModal();
    out.started = dlg.FormatStarted();
    out.backupConfig = dlg.m_bBackupConfig;
    out.noConfig = dlg.m_bNoConfig;
    out.copyPlayer = dlg.m_bCopyPlayer;
    out.copyTool = dlg.m_bCopyTool;
    return out;
}

}  // namespace tl::format
