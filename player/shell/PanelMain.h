// The main frame's client area and the strip that stands at its top until
// the tool menu takes its place. Both hand presses on themselves to the
// frame, which moves and sizes itself from them.
// User-interface thread only.
#pragma once

#include <QPointer>
#include <QWidget>

namespace tl {

class CMainFrame;

// The top rows of the tool strip move the frame.
inline constexpr int kStripMoveRows = 29;

// The frame's client area: tool strip on top, panes, play-control panel
// below; it hands presses on itself to the frame.
class CPanelMain : public QWidget {
    Q_OBJECT
public:
    explicit CPanelMain(CMainFrame& frame);
    void SetChildren(QWidget* toolMenu, QWidget* panes, QWidget* panelSearch);
    void SetToolMenu(QWidget* toolMenu);
    void RecalcLayout();
    QWidget* ToolMenu() const { return m_toolMenu; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    CMainFrame& m_frame;
    QPointer<QWidget> m_toolMenu;
    QWidget* m_panes = nullptr;
    QWidget* m_panelSearch = nullptr;
};

// The strip that stands at the top until the tool menu takes its place: the
// program's name, minimise and close; its top rows move the frame.
class CToolStrip : public QWidget {
    Q_OBJECT
public:
    explicit CToolStrip(CMainFrame& frame);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    CMainFrame& m_frame;
};

}  // namespace tl
