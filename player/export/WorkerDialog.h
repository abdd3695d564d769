// The base of the dialogs that run one job at a time on their own worker
// thread with a progress bar and a cancel button (the video export, the
// track export, the backup): the worker and its cancel flag, the messages
// the worker reports by, the controls that are locked while a job runs, and
// the window that cannot be closed meanwhile (a close asks the job to stop
// and closes when its result has arrived). Neither Enter nor Escape closes
// the dialog or presses a button.
//
// Threads: the dialog lives on the user-interface thread. Its worker runs
// each job on a copy of everything the job needs and reports by posted
// messages (WM_USER_PROGRESS_POS with the progress position, the dialog's
// result message with the outcome); it touches no widget. The cancel flag is
// the one value both threads touch (atomic). The derived dialog's destructor
// calls EndWorker first, so the worker is joined before anything a job reads
// goes away.
#pragma once

#include "common/UserMessage.h"
#include "player/export/QueueWorker.h"

#include <QDialog>

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

class QProgressBar;
class QPushButton;

namespace tl {

class CWorkerDialog : public QDialog {
    Q_OBJECT
public:
    ~CWorkerDialog() override;

    bool Busy() const { return m_busy; }

public slots:
    // The window's close (Escape never gets here): while a job runs it asks
    // the job to stop, and the dialog closes when the result has arrived.
    void reject() override;

protected:
    // resultMessage: the number the worker's outcome is posted with.
    CWorkerDialog(unsigned resultMessage, QWidget* parent);

    // The cancel button (enabled only while a job runs), the progress bar
    // (back to 0 when a job ends) and the controls locked while a job runs.
    void SetBusyControls(QPushButton* cancel, QProgressBar* progress, std::initializer_list<QWidget*> locked);
    // How an outcome is handled when its message arrives; the controls are
    // unlocked first.
    template <typename Outcome>
    void OnJobResult(std::function<void(const Outcome&)> handler)
    {
        m_onResult = [this, handler = std::move(handler)](const UserMessageEvent& m) {
            if (const Outcome* outcome = m.Data<Outcome>()) {
                setBusy(false);
                handler(*outcome);
            }
        };
    }

    // Locks the controls, sets the progress bar to 0 of progressMax and
    // hands the job to the worker, which calls run(job, cancel, progress)
    // and posts what it returns (an outcome with a code) as the result.
    template <typename Job, typename Run>
    void StartJob(Job job, Run run, int progressMax)
    {
        m_cancel.store(false);
        setBusy(true);
        startProgress(progressMax);
        m_worker.Submit([this, job = std::move(job), run = std::move(run)] {
            // On the worker: nothing here touches a widget.
            auto outcome = run(job, m_cancel, [this](int position) {
                PostUserMessage(this, msg::WM_USER_PROGRESS_POS, std::uintptr_t(position), 0);
            });
            const auto code = std::uintptr_t(outcome.code);
            PostUserMessageData(this, m_resultMessage, std::move(outcome), code, 0);
        });
    }
    // Asks a running job to stop (its result still arrives as a message).
    void CancelJob() { m_cancel.store(true); }
    // Asks a running job to stop and returns when the worker has let go of
    // what the job reads.
    void StopJob();
    // Stops a running job and joins the worker: the derived dialog's
    // destructor calls it first.
    void EndWorker();

    // The end of a job, once its result is handled: after a close asked
    // while it ran, the dialog closes, without a word when the job was
    // cancelled and after tell otherwise; else tell says how it went.
    void EndJob(bool cancelled, const std::function<void()>& tell);

    // Locks or unlocks the controls; a derived dialog that shows more
    // progress clears it too.
    virtual void setBusy(bool busy);
    // A progress position from the worker, while a job runs.
    virtual void showProgress(int position);

    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void startProgress(int maximum);

    const unsigned m_resultMessage;
    bool m_busy = false;
    bool m_closeWhenDone = false;
    QPushButton* m_cancelButton = nullptr;
    QProgressBar* m_progress = nullptr;
    std::vector<QWidget*> m_locked;
    std::function<void(const UserMessageEvent&)> m_onResult;

    // Shared with the worker.
    std::atomic<bool> m_cancel{false};
    // Last: destroyed (joined) first.
    QueueWorker<std::function<void()>> m_worker;
};

}  // namespace tl
