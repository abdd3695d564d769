// The start-up splash: a borderless window with a picture, the version line,
// a step bar and the name of the current step, advanced by the main dialog
// while it creates its pages.
#pragma once

#include <QDialog>
#include <QWidget>

class QPainter;

namespace tl {

class CWndWelcomePane : public QWidget {
    Q_OBJECT
public:
    explicit CWndWelcomePane(QWidget* parent = nullptr);
    // Picture, version line, step text and bar.
    void DrawProgress(QPainter& painter);

    int m_nStep = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class CDlgWelcome : public QDialog {
    Q_OBJECT
public:
    explicit CDlgWelcome(QWidget* owner = nullptr);
    CWndWelcomePane* pane() const { return m_pane; }
    // Stores the step and paints it at once.
    void SetStep(int step);

private:
    CWndWelcomePane* m_pane;
};

// Our splash picture, 390 by 250 pixels.
QImage WelcomePicture();

}  // namespace tl
