// The small "loading" window the player shows over the main frame while its
// user-interface thread is busy with long synchronous work (loading a frame
// index, copying a backup set). Qt allows widgets on one thread only, so the
// window lives on the user-interface thread: a show paints it at once, and
// every position update repaints the bar at once, so it keeps up while the
// caller holds the thread. Workers on other threads post
// WM_USER_PROGRESS_POS (wParam the percentage) to Dialog(); they never wait.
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
