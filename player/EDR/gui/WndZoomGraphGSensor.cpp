#include "WndZoomGraphGSensor.h"

#include "common/LangText.h"
#include "player/EDR/EDADatabase.h"
#include "player/core/TimeHelpers.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <span>

namespace tl {

using namespace graphpaint;

CWndZoomGraphGSensorGrid::CWndZoomGraphGSensorGrid(CEDADatabase& db, const ViewerSettingsValues* settings,
                                                   QObject* recordTarget, QWidget* parent)
    : QWidget(parent), m_db(db), m_settings(settings), m_recordTarget(recordTarget)
{
    setObjectName(QStringLiteral("WndZoomGraphGSensorGrid"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    m_minutes = ZoomMinutesOf(EdrOf(settings));
}

void CWndZoomGraphGSensorGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    DrawGraph(p, size());
}

void CWndZoomGraphGSensorGrid::mouseMoveEvent(QMouseEvent* event)
{
    m_mouse.Move(event->position().toPoint().x(), m_window, m_db, m_recordTarget);
    QWidget::mouseMoveEvent(event);
}

void CWndZoomGraphGSensorGrid::DrawGraph(QPainter& target, QSize size)
{
    if (size.isEmpty())
        return;
    const EDRSettings& edr = EdrOf(m_settings);
    m_minutes = ZoomMinutesOf(edr);
    const bool analyzed = m_db.analyzed != 0;
    if (analyzed)
        m_selected = m_db.selectedTime;
    const int w = size.width();
    const int b = size.height();
    const int plot = b - 10;

    QImage image(size, QImage::Format_RGB32);
    DrawZoomGridLines(image, 1, m_minutes, true);
    QPainter p(&image);
    const std::size_t count =
        std::min<std::size_t>(std::size_t(std::max(0, m_db.result.recordCount)), m_db.records.size());
    if (analyzed) {
        m_window = MakeZoomWindow(m_selected, m_minutes, w);
        const int x = m_window.lineX(SystemTimeToTime(m_selected));
        p.setPen(ColourOf(DayColour::Blue));
        p.drawLine(x, 0, x, plot);

        ZoomGInput in;
        in.window = m_window;
        in.plotHeight = plot;
        in.scales = DayGraphScales::From(edr);
        in.groups = edr.checkGroups;
        const std::vector<ZoomGColumn> columns =
            ReduceZoomG(std::span<const DB_DRV_FrameInfo>(m_db.records.data(), count), in);
        const QPen green(ColourOf(DayColour::Green), 1);
        const QPen blue(ColourOf(DayColour::Blue), 1);
        const QPen red(ColourOf(DayColour::Red), 1);
        p.setClipRect(0, 0, w, plot);
        for (const ZoomGColumn& c : columns) {
            p.setPen(green);
            p.drawLine(c.prevX, c.yFrom, c.x, c.yTo);
            p.setPen(blue);
            p.drawLine(c.prevX, c.zFrom, c.x, c.zTo);
            p.setPen(red);
            p.drawLine(c.prevX, c.xFrom, c.x, c.xTo);
        }
        p.setClipping(false);
        for (const ZoomGColumn& c : columns)
            if (c.event != DayColour::None)
                p.fillRect(c.prevX, b - 9, c.tick, 8, ColourOf(c.event));
    }

    p.setFont(SmallFont());
    const QString legend = GetLangText(u"GUI", u"NORMAL", QStringLiteral("NORMAL")) + QStringLiteral("  / ") +
                           GetLangText(u"GUI", u"SDNSTART", QStringLiteral("SDNSTART")) + u',' +
                           GetLangText(u"GUI", u"ACCEL", QStringLiteral("ACCEL")) + u',' +
                           GetLangText(u"GUI", u"BRAKE", QStringLiteral("BRAKE"));
    const QFontMetrics metrics(p.font());
    ClearBehind(p, 3, 1, 30 + metrics.horizontalAdvance(legend), 2 + metrics.height());
    p.fillRect(5, 5, 10, 10, ColourOf(DayColour::Grey));
    p.fillRect(15, 5, 10, 10, ColourOf(DayColour::Red));
    p.setPen(Qt::black);
    TextAt(p, 27, 2, legend);
    p.end();
    target.drawImage(0, 0, image);
}

CWndZoomGraphGSensor::CWndZoomGraphGSensor(CEDADatabase& db, const ViewerSettingsValues* settings,
                                           QObject* recordTarget, QWidget* parent)
    : QWidget(parent), m_db(db), m_settings(settings), m_grid(db, settings, recordTarget, this)
{
    setObjectName(QStringLiteral("WndZoomGraphGSensor"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CWndZoomGraphGSensor::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_grid.setGeometry(GridRectIn(size()));
}

void CWndZoomGraphGSensor::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    DrawAxes(p, size());
}

void CWndZoomGraphGSensor::DrawAxes(QPainter& p, QSize size)
{
    const QRect grid = GridRectIn(size);
    const EDRSettings& edr = EdrOf(m_settings);
    m_minutes = ZoomMinutesOf(edr);
    m_firstMinute = ZoomFirstMinute(m_db.analyzed != 0, m_db.selectedTime, m_minutes);
    p.save();
    p.fillRect(QRect(QPoint(0, 0), size), QColor(255, 255, 250));
    p.setFont(SmallFont());
    p.setPen(Qt::black);
    DrawZoomMinuteAxis(p, grid, size, m_firstMinute, m_minutes);
    for (const DayLabel& l : MakeDayGAxisLabels(DayGraphScales::From(edr), grid.left(), grid.height()))
        TextRightAt(p, l.x, l.y, l.text);
    p.restore();
}

}  // namespace tl
