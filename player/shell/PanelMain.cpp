/*
 * Stacks the tool strip or menu, the panes and the play-control panel in the frame's client area,
 * and draws the plain strip. CPanelMain stores the widgets it is given and places them again after
 * a change of widget or size. Presses end in the frame's PressAt, except left presses on the two
 * drawn buttons of CToolStrip, which act at once.
 */
#include "player/shell/PanelMain.h"

#include "player/shell/MainFrame.h"

#include <QMouseEvent>
#include <QPainter>

namespace tl {

namespace {

const QColor kStripBackground(60, 60, 70);
const QColor kStripText(210, 210, 220);
constexpr int kToolMenuHeight = 76;
constexpr int kPanelSearchHeight = 100;

}  // namespace

// ---- CPanelMain ------------------------------------------------------------

CPanelMain::CPanelMain(CMainFrame& frame) : QWidget(&frame), m_frame(frame)
{
    setObjectName(QStringLiteral("MainPanel"));
    setAcceptDrops(true);
}

void CPanelMain::SetChildren(QWidget* toolMenu, QWidget* panes, QWidget* panelSearch)
{
    m_toolMenu = toolMenu;
    m_panes = panes;
    m_panelSearch = panelSearch;
    RecalcLayout();
}

void CPanelMain::SetToolMenu(QWidget* toolMenu)
{
    // The old menu is hidden, not deleted, and keeps its parent.
    if (m_toolMenu && m_toolMenu != toolMenu)
        m_toolMenu->hide();
    m_toolMenu = toolMenu;
    if (toolMenu) {
        toolMenu->setParent(this);
        // Qt hides a widget when its parent changes, so it has to be shown again.
        toolMenu->show();
    }
    RecalcLayout();
}

void CPanelMain::RecalcLayout()
{
    const QRect c = rect();
    if (m_toolMenu)
        m_toolMenu->setGeometry(c.x(), c.y(), c.width(), kToolMenuHeight);
    if (m_panelSearch)
        m_panelSearch->setGeometry(c.x(), c.y() + c.height() - kPanelSearchHeight, c.width(), kPanelSearchHeight);
    // The panes get what the two fixed heights leave: in 700 rows they start at 76 and are 524
    // high, ending where the panel begins at 600.
    if (m_panes)
        m_panes->setGeometry(c.x(), c.y() + kToolMenuHeight, c.width(),
                             (c.height() - kPanelSearchHeight) - kToolMenuHeight);
}

void CPanelMain::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    RecalcLayout();
}

void CPanelMain::mousePressEvent(QMouseEvent* e)
{
    m_frame.PressAt(e->position().toPoint(), e->buttons(), e->modifiers());
    QWidget::mousePressEvent(e);
}

// ---- CToolStrip ------------------------------------------------------------

CToolStrip::CToolStrip(CMainFrame& frame) : QWidget(nullptr), m_frame(frame)
{
    setObjectName(QStringLiteral("PanelTool"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CToolStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), kStripBackground);
    p.setPen(kStripText);
    QFont f = font();
    f.setPixelSize(18);
    p.setFont(f);
    p.drawText(QRect(12, 0, width() - 24, kStripMoveRows + 10), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Tracklens"));
    // Minimise and close at the right end of the strip.
    p.drawText(QRect(width() - 60, 4, 24, 24), Qt::AlignCenter, QStringLiteral("\u2013"));
    p.drawText(QRect(width() - 32, 4, 24, 24), Qt::AlignCenter, QStringLiteral("\u00d7"));
    p.setPen(QColor(150, 150, 160));
    p.drawLine(0, height() - 1, width(), height() - 1);
}

void CToolStrip::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    // These rectangles must match those in paintEvent, as the buttons are only drawn text. At a
    // width of 800 minimise covers x 740 to 763, close 768 to 791.
    if (e->button() == Qt::LeftButton && QRect(width() - 60, 4, 24, 24).contains(p)) {
        m_frame.showMinimized();
        return;
    }
    if (e->button() == Qt::LeftButton && QRect(width() - 32, 4, 24, 24).contains(p)) {
        m_frame.OnCommand(ID_CLOSE_DATA);
        m_frame.close();
        return;
    }
    // mapTo needs the frame as an ancestor, so the strip, built without a parent, must be placed
    // inside it first.
    m_frame.PressAt(mapTo(&m_frame, p), e->buttons(), e->modifiers());
    QWidget::mousePressEvent(e);
}

}  // namespace tl
