// The small "loading" window the player shows over the main frame while long
// work runs (loading a frame index, copying a backup set). Qt allows widgets
// on one thread only, so the window lives on the user-interface thread and
// the work runs on a worker: the frame index load waits for its worker with
// RunWhileWaiting, which shows this window only after half a second and keeps
// the interface thread's events running (user input held back) so that the
// window paints and its bar moves. Workers on other threads post
// WM_USER_PROGRESS_POS (wParam the percentage) to Dialog(), or report through
// queued calls; they never wait and never touch the window.
//
// Threads: user-interface thread; workers only post to the dialog.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QRect>

#include <memory>

class QProgressBar;

namespace tl {

class CDlgProgress : public QDialog {
    Q_OBJECT
public:
    explicit CDlgProgress(QWidget* parent = nullptr);
    // Sets the bar (0 to 100; other values are clamped by the bar) and
    // repaints it now.
    void SetPosition(int percent);
    int Position() const;

protected:
    bool event(QEvent* e) override;

private:
    QProgressBar* m_bar;
};

class CProgressService {
public:
    // The dialog belongs to `owner`'s window (it stays above it).
    explicit CProgressService(QWidget* owner = nullptr);
    ~CProgressService();

    // Resets the bar, sets the caption, centres the window on ownerRect
    // (screen coordinates) and shows it.
    void ShowProgress(const QString& caption, const QRect& ownerRect);
    // Hides the window when it shows; returns at once otherwise.
    void HideProgress();
    // Closes the window for good; later calls do nothing.
    void Stop();
    bool Running() const { return m_dialog != nullptr; }

    // The receiver of WM_USER_PROGRESS_POS; null once stopped.
    CDlgProgress* Dialog() const { return m_dialog.data(); }

private:
    QPointer<CDlgProgress> m_dialog;
};

// Where a window of `size` goes to be centred on `owner` (divisions truncate
// toward zero).
QPoint CentredOn(const QRect& owner, const QSize& size);

}  // namespace tl
