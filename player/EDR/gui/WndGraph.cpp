/*
 * Lays out the day graph page and moves its one cursor, whose state is spread over the pixel and
 * second here and the selected offset and time in the database. Grid clicks arrive as a user
 * message and keys as key events; both end in a change of that state followed by cursorMoved,
 * which repaints the grids, emits the signal and tells the followers. UpdateFromAnalysis has to
 * run after each load, since it resets all four values to the new drive.
 */
#include "WndGraph.h"

#include "common/UserMessage.h"
#include "player/EDR/DayGraphRules.h"
#include "player/EDR/EDADatabase.h"
#include "player/core/TimeHelpers.h"

#include <QKeyEvent>

#include <algorithm>

namespace tl {

CWndGraph::CWndGraph(CEDADatabase& db, const ViewerSettingsValues* settings, QWidget* parent)
    : QWidget(parent),
      m_db(db),
      m_info(db, settings, this),
      m_speed(db, settings, this, this),
      m_gsensor(db, settings, this, this)
{
    setObjectName(QStringLiteral("WndGraph"));
    setFocusPolicy(Qt::ClickFocus);
    // A click in a grid gives the page the keys that move the cursor.
    m_speed.Grid().setFocusProxy(this);
    m_gsensor.Grid().setFocusProxy(this);
    m_speed.Grid().setFocusPolicy(Qt::ClickFocus);
    m_gsensor.Grid().setFocusPolicy(Qt::ClickFocus);
}

void CWndGraph::LayoutChildren()
{
    const int w = width();
    const int h = height();
    // At height 501 the speed graph gets 200 rows and the G graph the remaining 201, odd row
    // included. Below 100 rows both graphs shrink to nothing.
    const int half = std::max(0, (h - 100) / 2);
    m_info.setGeometry(0, 0, w, std::min(100, h));
    m_speed.setGeometry(0, 100, w, half);
    m_gsensor.setGeometry(0, 100 + half, w, std::max(0, h - 100 - half));
}

void CWndGraph::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutChildren();
}

void CWndGraph::paintEvent(QPaintEvent*)
{
    // The children cover the page.
}

bool CWndGraph::event(QEvent* e)
{
    // User messages end here with result 0, even those the page does not act on; other events take
    // Qt's normal way.
    if (UserMessageEvent* m = AsUserMessage(e)) {
        if (m->message == msg::WM_USER_EDA_GRAPH_CURSOR)
            OnGraphCursor(int(m->wParam));
        m->result = 0;
        return true;
    }
    return QWidget::event(e);
}

void CWndGraph::keyPressEvent(QKeyEvent* event)
{
    // Comparing the typed text instead of key codes makes this independent of where a keyboard
    // layout puts these characters. Comma and full stop move by a pixel, the angle brackets by a
    // second.
    const QString t = event->text();
    if (t == QLatin1String(","))
        MoveCursorLeft();
    else if (t == QLatin1String("."))
        MoveCursorRight();
    else if (t == QLatin1String("<"))
        StepCursorBack();
    else if (t == QLatin1String(">"))
        StepCursorForward();
    else
        QWidget::keyPressEvent(event);
}

std::int64_t CWndGraph::hourStart() const
{
    return DayHourStart(m_db.result.firstTime);
}

void CWndGraph::UpdateFromAnalysis()
{
    m_cursorPixel = 0;
    m_db.selectedOffset = 0;
    if (m_db.result.recordCount > 0) {
        // A first record at 09:40 puts the cursor at 09:00, so it can stand before the first
        // record.
        m_cursorSecond = hourStart();
        m_db.selectedTime = MsToSystemTime(m_cursorSecond * 1000);
    } else {
        m_cursorSecond = 0;
        m_db.selectedTime = SYSTEMTIME{};
    }
    m_gsensor.UpdateRange();
    m_speed.UpdateRange();
    m_info.update();
    emit CursorChanged();
}

void CWndGraph::OnGraphCursor(int x)
{
    if (m_db.analyzed == 0)
        return;
    // The offset is checked before anything is stored, so a refused move leaves the old cursor
    // whole.
    const std::optional<std::int64_t> offset = DayCursorOffset(m_db.hoursSpanned, x, m_speed.Grid().width());
    if (!offset)
        return;
    m_cursorPixel = x;
    m_db.selectedOffset = *offset;
    m_db.selectedTime = MsToSystemTime((hourStart() + *offset) * 1000);
    m_cursorSecond = SystemTimeToTime(m_db.selectedTime);
    cursorMoved(m_db.FindRecordByTime(m_cursorSecond));
}

void CWndGraph::MoveCursorRight()
{
    // The limit is the width itself, one past the last column. Both grids are equally wide, so the
    // G grid's width fits the offset taken from the speed grid's.
    if (m_cursorPixel >= m_gsensor.Grid().width())
        return;
    OnGraphCursor(m_cursorPixel + 1);
}

void CWndGraph::MoveCursorLeft()
{
    if (m_cursorPixel < 1)
        return;
    OnGraphCursor(m_cursorPixel - 1);
}

void CWndGraph::StepCursorForward()
{
    if (m_cursorSecond < SystemTimeToTime(m_db.result.lastTime))
        StepCursorSecond(true);
}

void CWndGraph::StepCursorBack()
{
    // While the cursor stands before the first record, as it can after a load, stepping back does
    // nothing but stepping forward works.
    if (m_cursorSecond > SystemTimeToTime(m_db.result.firstTime))
        StepCursorSecond(false);
}

void CWndGraph::StepCursorSecond(bool forward)
{
    if (m_db.analyzed == 0)
        return;
    const int step = forward ? 1 : -1;
    // Offset, second and time move together so they keep naming the same moment. The range is
    // checked by the two callers, not here.
    m_db.selectedOffset += step;
    m_cursorSecond += step;
    m_db.selectedTime = MsToSystemTime(m_cursorSecond * 1000);
    cursorMoved(m_db.FindRecordByTime(m_cursorSecond));
}

void CWndGraph::cursorMoved(const DB_DRV_FrameInfo* record)
{
    // The grids draw the line; the frames' labels stay.
    m_speed.Grid().update();
    m_gsensor.Grid().update();
    emit CursorChanged();
    if (!m_followers)
        return;
    if (m_followers->ZoomGraphVisible())
        m_followers->SetZoomRecord(record);
    m_followers->SetMapRecord(record);
}

}  // namespace tl
