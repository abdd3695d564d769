#include "ZoomGraphBase.h"

#include "common/LangText.h"
#include "common/UserMessage.h"
#include "player/EDR/EDADatabase.h"
#include "player/core/TimeHelpers.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace tl {

using namespace graphpaint;

void ZoomMouseTracker::Move(int x, const ZoomWindow& window, const CEDADatabase& db, QObject* target)
{
    if (x == m_lastX)
        return;
    m_lastX = x;
    if (db.analyzed == 0)
        return;
    const std::optional<std::int64_t> second = ZoomSecondAt(window, x);
    if (!second)
        return;
    if (const DB_DRV_FrameInfo* r = db.FindRecordByTime(*second))
        SendUserMessage(target, msg::WM_USER_ZOOM_RECORD, reinterpret_cast<std::uintptr_t>(r), 0);
}

void graphpaint::DrawZoomGridLines(QImage& image, int rows, int minutes, bool allDotted)
{
    const int w = image.width();
    const int b = image.height();
    const int plot = b - 10 * rows;
    const QPen framePen(QColor(200, 200, 200), 1);
    const QColor dotted(230, 230, 230);
    QPainter p(&image);
    FrameBox(p, framePen, 0, 0, w, plot);
    for (int row = 0; row < rows; ++row)
        FrameBox(p, framePen, 0, plot + 10 * row, w, plot + 10 * (row + 1));
    for (int j = 0; j <= 20; j += 5)
        if (!allDotted)
            p.fillRect(0, DayLevelLineY(j, plot), w, 1, framePen.color());
    p.end();
    for (int i = 0; i < minutes; ++i)
        DottedVLine(image, ZoomMinuteLineX(i, w, minutes), 0, plot - 1, dotted);
    for (int j = 0; j <= 20; ++j)
        if (allDotted || j % 5 != 0)
            DottedHLine(image, 0, w - 1, DayLevelLineY(j, plot), dotted);
}

ZoomGridBase::ZoomGridBase(CEDADatabase& db, const ViewerSettingsValues* settings, QObject* recordTarget,
                           QWidget* parent)
    : QWidget(parent), m_db(db), m_settings(settings), m_recordTarget(recordTarget)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    m_minutes = ZoomMinutesOf(EdrOf(settings));
}

void ZoomGridBase::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    DrawGraph(p, size());
}

void ZoomGridBase::mouseMoveEvent(QMouseEvent* event)
{
    m_mouse.Move(event->position().toPoint().x(), m_window, m_db, m_recordTarget);
    QWidget::mouseMoveEvent(event);
}

bool ZoomGridBase::BeginPaint(int width)
{
    m_minutes = ZoomMinutesOf(EdrOf(m_settings));
    if (m_db.analyzed == 0)
        return false;
    m_selected = m_db.selectedTime;
    m_window = MakeZoomWindow(m_selected, m_minutes, width);
    return true;
}

std::span<const DB_DRV_FrameInfo> ZoomGridBase::Records() const
{
    const std::size_t count =
        std::min<std::size_t>(std::size_t(std::max(0, m_db.result.recordCount)), m_db.records.size());
    return {m_db.records.data(), count};
}

void ZoomGridBase::DrawSelectedLine(QPainter& p, int bottom) const
{
    const int x = m_window.lineX(SystemTimeToTime(m_selected));
    p.setPen(ColourOf(DayColour::Blue));
    p.drawLine(x, 0, x, bottom);
}

ZoomFrameBase::ZoomFrameBase(CEDADatabase& db, const ViewerSettingsValues* settings, QWidget* parent)
    : QWidget(parent), m_db(db), m_settings(settings)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ZoomFrameBase::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    GridWidget().setGeometry(GridRectIn(size()));
}

void ZoomFrameBase::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    DrawAxes(p, size());
}

void ZoomFrameBase::DrawAxes(QPainter& p, QSize size)
{
    const QRect grid = GridRectIn(size);
    m_minutes = ZoomMinutesOf(EdrOf(m_settings));
    m_firstMinute = ZoomFirstMinute(m_db.analyzed != 0, m_db.selectedTime, m_minutes);
    p.save();
    p.fillRect(QRect(QPoint(0, 0), size), QColor(255, 255, 250));
    p.setFont(SmallFont());
    p.setPen(Qt::black);
    const int y = size.height() - 16;
    const std::vector<DayLabel> labels = ZoomMinuteLabels(m_firstMinute, m_minutes, grid.left(), grid.width(), y);
    for (const DayLabel& l : labels)
        TextAt(p, l.x, l.y, l.text);
    // The caption stands between the first two labels, where there is room.
    const QString caption = GetLangText(u"GUI", u"MINUTE", QStringLiteral("MINUTE"));
    const QFontMetrics m(p.font());
    const int x = std::max(grid.left() + 30, labels[0].x + m.horizontalAdvance(labels[0].text) + 6);
    if (labels.size() > 1 && x + m.horizontalAdvance(caption) + 4 <= labels[1].x)
        TextAt(p, x, y, caption);
    DrawScale(p, grid, size);
    p.restore();
}

}  // namespace tl
