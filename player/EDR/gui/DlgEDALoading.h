// The small modal window that shows the progress of a driving-log load:
// "LOADING  [ i / total ]" in its caption and a bar that runs to 90 while
// the logs load. It starts the load when it opens (through the starter its
// owner gives) and ends when the loader posts WM_USER_EDA_LOAD_DONE: with
// Accepted, or Rejected when the user pressed Cancel meanwhile (the load runs
// to its end either way; the owner then throws the result away). A load that
// cannot be started ends the window at once with a message.
// GUI thread only; the loader posts to it.
#pragma once

#include <QDialog>

#include <functional>

class QProgressBar;
class QPushButton;

namespace tl {

class CDlgEDALoading : public QDialog {
    Q_OBJECT
public:
    enum : int { kProgressId = 1319, kCancelId = 2 };
    enum : int { kLoading = 1, kCancelRequested = 2 };

    explicit CDlgEDALoading(QWidget* parent = nullptr);

    int start = 0;  // the first caption shows start + 1
    int total = 0;  // rows of the drive list
    // Starts the load with this dialog as the receiver of its messages;
    // false when it could not be started.
    std::function<bool(CDlgEDALoading&)> startLoading;

    int State() const { return m_state; }
    int Position() const;
    QPushButton* CancelButton() const { return m_cancel; }
    // Whether the load could not be started (the dialog then ended with Rejected).
    bool StartFailed() const { return m_startFailed; }

    void OnCancelRequest();
    void OnLoadProgress(int passed);
    void OnLoadDone();

    static QString CaptionText(int passed, int total);

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void reject() override;
    void closeEvent(QCloseEvent* e) override;

private:
    void initDialog();

    QProgressBar* m_progress;
    QPushButton* m_cancel;
    int m_state = 0;
    bool m_started = false;
    bool m_startFailed = false;
    bool m_done = false;
};

}  // namespace tl
