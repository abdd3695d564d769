/*
 * Keeps a dialog's controls, cancel flag and worker in step over the life of a job. The worker
 * starts with the dialog; its messages come in through event, which moves the bar or calls the
 * result handler. A close during a job is only noted, and EndJob carries it out after the result,
 * so derived dialogs must call EndJob when they have handled one.
 */
#include "player/export/WorkerDialog.h"

#include "player/export/DialogHelpers.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>

namespace tl {

CWorkerDialog::CWorkerDialog(unsigned resultMessage, QWidget* parent)
    : QDialog(parent), m_resultMessage(resultMessage), m_worker(1, [](std::function<void()>& job) { job(); })
{
    m_worker.Start();
}

CWorkerDialog::~CWorkerDialog()
{
    EndWorker();
}

void CWorkerDialog::SetBusyControls(QPushButton* cancel, QProgressBar* progress,
                                    std::initializer_list<QWidget*> locked)
{
    m_cancelButton = cancel;
    m_progress = progress;
    m_locked.assign(locked.begin(), locked.end());
}

// The flag is set first; otherwise the wait would last for the whole job.
void CWorkerDialog::StopJob()
{
    m_cancel.store(true);
    m_worker.WaitIdle();
}

void CWorkerDialog::EndWorker()
{
    // A running job stops at its next check and is joined here.
    m_cancel.store(true);
    m_worker.Stop();
}

void CWorkerDialog::setBusy(bool busy)
{
    m_busy = busy;
    if (m_cancelButton)
        m_cancelButton->setEnabled(busy);
    for (QWidget* w : m_locked)
        w->setEnabled(!busy);
    // The range is kept; startProgress sets a new one for each job.
    if (!busy && m_progress)
        m_progress->setValue(0);
}

void CWorkerDialog::startProgress(int maximum)
{
    if (m_progress)
        m_progress->setRange(0, maximum);
    showProgress(0);
}

void CWorkerDialog::showProgress(int position)
{
    if (m_progress)
        m_progress->setValue(position);
}

bool CWorkerDialog::event(QEvent* e)
{
    if (UserMessageEvent* m = AsUserMessage(e)) {
        if (m->message == msg::WM_USER_PROGRESS_POS) {
            // A position handled when no job is running must not move the bar that setBusy put
            // back to 0.
            if (m_busy)
                showProgress(int(m->wParam));
        } else if (m->message == m_resultMessage) {
            if (m_onResult)
                m_onResult(*m);
        }
        m->result = 0;
        return true;
    }
    return QDialog::event(e);
}

void CWorkerDialog::EndJob(bool cancelled, const std::function<void()>& tell)
{
    // QDialog::reject is named outright so that the close does not pass through the busy check of
    // the override again.
    if (m_closeWhenDone && cancelled) {
        // The user closed the window: the stopped job needs no word.
        QDialog::reject();
        return;
    }
    tell();
    if (m_closeWhenDone)
        QDialog::reject();
}

void CWorkerDialog::reject()
{
    if (m_busy) {
        m_closeWhenDone = true;
        m_cancel.store(true);
        return;
    }
    QDialog::reject();
}

void CWorkerDialog::keyPressEvent(QKeyEvent* e)
{
    if (!dialogs::SwallowEnterEscape(e))
        QDialog::keyPressEvent(e);
}

void CWorkerDialog::closeEvent(QCloseEvent* e)
{
    if (m_busy) {
        // Ignoring the event keeps the window open; reject then notes the close and raises the
        // cancel flag.
        e->ignore();
        reject();
        return;
    }
    QDialog::closeEvent(e);
}

}  // namespace tl
