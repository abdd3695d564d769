/*
 * Paints one line of text from the database's analyzed flag and selected second. Nothing is
 * cached, so a frame change only has to ask for a repaint.
 */
#include "WndStatus.h"

#include "GraphPaint.h"

#include "common/UserMessage.h"
#include "player/EDR/AnalysisTexts.h"
#include "player/EDR/EDADatabase.h"

#include <QPainter>

namespace tl {

using namespace graphpaint;

CWndStatus::CWndStatus(const CEDADatabase& db, QWidget* parent) : QWidget(parent), m_db(db)
{
    setObjectName(QStringLiteral("WndStatus"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool CWndStatus::event(QEvent* e)
{
    if (UserMessageEvent* m = AsUserMessage(e)) {
        if (m->message == msg::WM_USER_FRAME_CHANGED)
            update();
        // Each user message ends here with result 0, whether or not it caused a repaint.
        m->result = 0;
        return true;
    }
    return QWidget::event(e);
}

void CWndStatus::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    Draw(p, size());
}

void CWndStatus::Draw(QPainter& p, QSize size)
{
    // Saving and restoring gives a painter passed in from outside its own font and pen back.
    p.save();
    p.fillRect(QRect(QPoint(0, 0), size), QColor(5, 18, 35));
    p.setFont(SmallFont());
    p.setPen(QColor(105, 210, 255));
    for (const StatusLineText& t : MakeStatusLineTexts(m_db.analyzed != 0, m_db.selectedTime))
        TextAt(p, t.x, t.y, t.text);
    p.restore();
}

}  // namespace tl
