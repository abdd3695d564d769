/*
 * Stacks two zoom graphs over a read-out row and a print button. A WM_USER_ZOOM_RECORD message
 * brings a record, which is copied into m_readout and shown by repainting the bottom rows.
 * paintEvent covers those rows only, as the graphs are widgets of their own. OnPrint turns the
 * window into an image and emits it.
 */
#include "WndZoomGraph.h"

#include "common/LangText.h"
#include "common/UserMessage.h"
#include "player/core/ViewerSettings.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace tl {

using namespace graphpaint;

CWndZoomGraph::CWndZoomGraph(CEDADatabase& db, const ViewerSettingsValues* settings, QWidget* parent)
    : QWidget(parent), m_db(db), m_settings(settings), m_speed(db, settings, this, this), m_gsensor(db, settings, this, this)
{
    setObjectName(QStringLiteral("WndZoomGraph"));
    m_print = new QPushButton(GetLangText(u"GUI", u"PRINT", QStringLiteral("PRINT")), this);
    m_print->setObjectName(QStringLiteral("ZoomPrint"));
    m_print->setProperty("controlId", ID_ZOOM_PRINT);
    m_print->setFont(SmallFont());
    connect(m_print, &QPushButton::clicked, this, [this] { OnPrint(); });
}

void CWndZoomGraph::SetSelectedRecord(const DB_DRV_FrameInfo* record)
{
    // The copy lets the caller's record go away after the call.
    m_readout = record ? *record : DB_DRV_FrameInfo{};
}

std::vector<ReadoutText> CWndZoomGraph::ReadoutTexts() const
{
    // Without settings the speed display counts as 1.
    return ZoomReadoutTexts(m_readout, m_settings ? m_settings->speedDisplay : 1, UseMileOf(m_settings));
}

void CWndZoomGraph::LayoutChildren()
{
    const int w = width();
    const int h = height();
    // The button keeps its place and grows to its text when a language needs it.
    const int buttonWidth = std::max(80, m_print->sizeHint().width());
    m_print->setGeometry(w - buttonWidth - 2, h - 27, buttonWidth, 25);
    const int graphs = std::max(0, h - kBottomRows);
    // An odd pixel goes to the lower graph: height 451 leaves 401, split into 200 and 201.
    const int mid = graphs / 2;
    m_speed.setGeometry(0, 0, w, mid);
    m_gsensor.setGeometry(0, mid, w, graphs - mid);
}

void CWndZoomGraph::Refresh()
{
    update();
    for (QWidget* w : {static_cast<QWidget*>(&m_speed), static_cast<QWidget*>(&m_speed.Grid()),
                       static_cast<QWidget*>(&m_gsensor), static_cast<QWidget*>(&m_gsensor.Grid())})
        w->update();
}

void CWndZoomGraph::LoadTexts()
{
    m_print->setText(GetLangText(u"GUI", u"PRINT", QStringLiteral("PRINT")));
    // A new caption can change the button's width, so the layout runs again.
    LayoutChildren();
    Refresh();
}

void CWndZoomGraph::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutChildren();
}

bool CWndZoomGraph::event(QEvent* e)
{
    if (UserMessageEvent* m = AsUserMessage(e)) {
        if (m->message == msg::WM_USER_ZOOM_RECORD) {
            // Sent, never posted: the record is read during the call only.
            SetSelectedRecord(reinterpret_cast<const DB_DRV_FrameInfo*>(m->wParam));
            // Only the bottom rows change with the record, so the graphs are not asked to repaint.
            update(0, height() - kBottomRows, width(), kBottomRows);
        }
        m->result = 0;
        return true;
    }
    return QWidget::event(e);
}

void CWndZoomGraph::paintEvent(QPaintEvent*)
{
    const int h = height();
    // With height 451 the read-out row covers 401 to 420 and the button row 421 to 450.
    const int top = h - kBottomRows;
    QPainter p(this);
    p.fillRect(0, top, width(), 20, QColor(5, 18, 35));
    p.fillRect(0, top + 20, width(), kBottomRows - 20, palette().window());
    p.setFont(SmallFont());
    p.setPen(QColor(105, 210, 255));
    DrawReadoutRow(p, ReadoutTexts(), top + 4);
}

// Grabbing renders the child widgets too, so both graphs are in the picture. The 30 pixels cut off
// are the button row's share of kBottomRows: a window 451 high gives an image of 421 rows.
QImage CWndZoomGraph::OnPrint()
{
    // The graphs and the read-out row as they stand, without the button row.
    const QImage capture = grab(QRect(0, 0, width(), std::max(0, height() - 30))).toImage();
    emit PrintCaptured(capture);
    return capture;
}

}  // namespace tl
