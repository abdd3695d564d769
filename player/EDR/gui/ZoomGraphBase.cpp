/*
 * Runs the paint and mouse path that both zoom graphs share. A paint first refreshes the minutes
 * and the window, then fills an off-screen image with grid, selected second, curves and legend,
 * and copies it to the widget in one go. Mouse moves are translated with the window which that
 * paint left behind, so they match what is on the screen.
 */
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
    // Stored before the checks, so a column without a record is looked up once and not again while
    // the mouse stays in it.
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
    FramePlotAndRows(p, framePen, w, b, rows);
    for (int j = 0; j <= 20; j += 5)
        if (!allDotted)
            p.fillRect(0, DayLevelLineY(j, plot), w, 1, framePen.color());
    // The dotted lines are written to the image directly, so the painter has to let go of it
    // first.
    p.end();
    for (int i = 0; i < minutes; ++i)
        DottedVLine(image, ZoomMinuteLineX(i, w, minutes), 0, plot - 1, dotted);
    for (int j = 0; j <= 20; ++j)
        if (allDotted || j % 5 != 0)
            DottedHLine(image, 0, w - 1, DayLevelLineY(j, plot), dotted);
}

ZoomGridBase::ZoomGridBase(CEDADatabase& db, const ViewerSettingsValues* settings, QObject* recordTarget,
                           int bandRows, bool allDotted, QWidget* parent)
    : QWidget(parent), m_db(db), m_settings(settings), m_recordTarget(recordTarget), m_bandRows(bandRows),
      m_allDotted(allDotted)
{
    // Qt no longer clears the background, so DrawGraph must cover the whole widget; its image has
    // the widget's full size.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt reports moves only while a button is held down.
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

void ZoomGridBase::DrawGraph(QPainter& target, QSize size)
{
    if (size.isEmpty())
        return;
    const int plot = size.height() - 10 * m_bandRows;
    QImage image(size, QImage::Format_RGB32);
    // Must come before the grid lines and the curves, as it renews the minutes and the window they
    // are placed by.
    const bool analyzed = BeginPaint(size.width());
    DrawZoomGridLines(image, m_bandRows, ZoomMinutes(), m_allDotted);
    QPainter p(&image);
    if (analyzed) {
        DrawSelectedLine(p, plot);
        DrawData(p, size, plot);
    }
    p.setFont(SmallFont());
    DrawLegend(p);
    p.end();
    target.drawImage(0, 0, image);
}

bool ZoomGridBase::BeginPaint(int width)
{
    m_minutes = ZoomMinutesOf(EdrOf(m_settings));
    if (m_db.analyzed == 0)
        return false;
    // Reached only with an analysed drive; otherwise the window of the last paint with data stays.
    m_selected = m_db.selectedTime;
    m_window = MakeZoomWindow(m_selected, m_minutes, width);
    return true;
}

std::span<const DB_DRV_FrameInfo> ZoomGridBase::Records() const
{
    return ResultRecords(m_db);
}

void ZoomGridBase::DrawSelectedLine(QPainter& p, int bottom) const
{
    const int x = m_window.lineX(SystemTimeToTime(m_selected));
    p.setPen(ColourOf(DayColour::Blue));
    p.drawLine(x, 0, x, bottom);
}

ZoomFrameBase::ZoomFrameBase(CEDADatabase& db, const ViewerSettingsValues* settings, QWidget* parent)
    : GraphFrameBase(db, settings, parent)
{
}

void ZoomFrameBase::DrawTimeLabels(QPainter& p, QRect grid, QSize size)
{
    m_minutes = ZoomMinutesOf(EdrOf(m_settings));
    m_firstMinute = ZoomFirstMinute(m_db.analyzed != 0, m_db.selectedTime, m_minutes);
    const int y = size.height() - 16;
    const std::vector<DayLabel> labels = ZoomMinuteLabels(m_firstMinute, m_minutes, grid.left(), grid.width(), y);
    for (const DayLabel& l : labels)
        TextAt(p, l.x, l.y, l.text);
    // The caption stands between the first two labels, where there is room.
    const QString caption = GetLangText(u"GUI", u"MINUTE", QStringLiteral("MINUTE"));
    const QFontMetrics m(p.font());
    // With the grid at 40 and a first label at 35 that is 30 wide, the caption starts at max(70,
    // 71) = 71. If it is 45 wide, it is drawn only when the second label stands at 120 or further
    // right.
    const int x = std::max(grid.left() + 30, labels[0].x + m.horizontalAdvance(labels[0].text) + 6);
    if (labels.size() > 1 && x + m.horizontalAdvance(caption) + 4 <= labels[1].x)
        TextAt(p, x, y, caption);
}

}  // namespace tl
