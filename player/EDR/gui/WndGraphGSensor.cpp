#include "WndGraphGSensor.h"

#include "GraphPaint.h"
#include "WndGraphSpeed.h"

#include "common/LangText.h"
#include "common/UserMessage.h"
#include "player/EDR/DayGraphRules.h"
#include "player/EDR/EDADatabase.h"

#include <QLine>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace tl {

using namespace graphpaint;

CWndGraphGSensorGrid::CWndGraphGSensorGrid(CEDADatabase& db, const ViewerSettingsValues* settings,
                                           QObject* cursorTarget, QWidget* parent)
    : QWidget(parent), m_db(db), m_settings(settings), m_cursorTarget(cursorTarget)
{
    setObjectName(QStringLiteral("WndGraphGSensorGrid"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_legend = GetLangText(u"GUI", u"NORMAL", QStringLiteral("NORMAL")) + QStringLiteral("  / ") +
               GetLangText(u"GUI", u"SDNSTART", QStringLiteral("SDNSTART")) + u',' +
               GetLangText(u"GUI", u"ACCEL", QStringLiteral("ACCEL")) + u',' +
               GetLangText(u"GUI", u"BRAKE", QStringLiteral("BRAKE"));
}

void CWndGraphGSensorGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    DrawGraph(p, size());
}

void CWndGraphGSensorGrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    SendUserMessage(m_cursorTarget, msg::WM_USER_EDA_GRAPH_CURSOR,
                    std::uintptr_t(std::max(0, event->position().toPoint().x())), 0);
}

void CWndGraphGSensorGrid::DrawGraph(QPainter& p, QSize size)
{
    const int w = size.width();
    const int b = size.height();
    const int plot = b - 10;
    const QPen gridPen(QColor(200, 200, 200), 1);
    const QPen zeroPen(Qt::black, 2);
    const QPen dottedPen(QColor(230, 230, 230), 1, Qt::DotLine);
    const QColor red = ColourOf(DayColour::Red);
    const QColor green = ColourOf(DayColour::Green);
    const QColor blue = ColourOf(DayColour::Blue);

    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    FrameBox(p, gridPen, 0, 0, w, plot);
    FrameBox(p, gridPen, 0, plot, w, b);

    p.setFont(SmallFont());
    for (int i = 0; i < m_hourCount; ++i) {
        const int x = DayHourLineX(i, w, m_hourCount);
        p.setPen(i % 5 == 0 ? gridPen : dottedPen);
        p.drawLine(x, 0, x, plot - 1);
    }
    for (int j = 0; j <= 20; ++j) {
        const int y = DayLevelLineY(j, plot);
        p.setPen(j == 10 ? zeroPen : j % 5 == 0 ? gridPen : dottedPen);
        p.drawLine(0, y, w - 1, y);
    }

    const std::size_t count = std::min<std::size_t>(std::size_t(std::max(0, m_db.result.recordCount)),
                                                    m_db.records.size());
    const DayTimeAxis axis(DayHourStart(m_firstRecordTime), m_hourCount, w);
    if (count > 0)
        drawData(p, axis, b, plot, count);

    // The legends go over the curves, on white, so they read: the axes' at
    // the right, the events' at the left.
    const QFontMetrics metrics(p.font());
    ClearBehind(p, w - 52, 13, w - 8, 38 + metrics.height());
    const struct {
        const char* axis;
        QColor colour;
        int y;
    } axes[] = {{"X", red, 14}, {"Y", green, 26}, {"Z", blue, 38}};
    for (const auto& a : axes) {
        p.setPen(a.colour);
        TextAt(p, w - 50, a.y, QString::fromLatin1(a.axis));
        p.drawLine(w - 35, a.y + 6, w - 11, a.y + 6);
    }
    ClearBehind(p, 3, 16, 33 + metrics.horizontalAdvance(m_legend), 18 + metrics.height());
    p.fillRect(5, 20, 10, 10, ColourOf(DayColour::Grey));
    p.fillRect(15, 20, 10, 10, red);
    p.setPen(Qt::black);
    TextAt(p, 30, 17, m_legend);

    if (count > 0) {
        for (const DayDriverBand& band : MakeDayDriverBands(m_db.driverSlots, m_db.result.driverCount, axis)) {
            p.fillRect(band.x1, 0, band.x2 - band.x1, 15, QColor(band.grey, band.grey, band.grey));
            TextAt(p, band.x1 + 5, 2, band.id);
        }
        // Over everything, so the selected second shows through the strip.
        const int x = axis.offsetColumn(m_db.selectedOffset);
        p.setPen(blue);
        p.drawLine(x, 1, x, b - 2);
    }
    p.restore();
}

void CWndGraphGSensorGrid::drawData(QPainter& p, const DayTimeAxis& axis, int b, int plot, std::size_t count)
{
    const EDRSettings& edr = EdrOf(m_settings);
    DayGInput in;
    in.axis = axis;
    in.plotHeight = plot;
    in.scales = DayGraphScales::From(edr);
    in.groups = edr.checkGroups;

    const std::vector<DayGColumn> columns =
        ReduceDayG(std::span<const DB_DRV_FrameInfo>(m_db.records.data(), count), in);
    std::vector<QLine> ys, zs, xs, redTicks, greyTicks;
    ys.reserve(columns.size());
    zs.reserve(columns.size());
    xs.reserve(columns.size());
    greyTicks.reserve(columns.size());
    const int tickTop = plot + 1, tickBottom = b - 2;
    for (const DayGColumn& c : columns) {
        const int px = c.x - 1;
        ys.emplace_back(px, c.yFrom, c.x, c.yTo);
        zs.emplace_back(px, c.zFrom, c.x, c.zTo);
        xs.emplace_back(px, c.xFrom, c.x, c.xTo);
        if (tickBottom < tickTop)
            continue;
        if (c.event == DayColour::Red)
            for (int dx = -2; dx <= 0; ++dx)
                redTicks.emplace_back(px + dx, tickTop, px + dx, tickBottom);
        else
            greyTicks.emplace_back(px, tickTop, px, tickBottom);
    }
    p.setPen(ColourOf(DayColour::Green));
    p.drawLines(ys.data(), int(ys.size()));
    p.setPen(ColourOf(DayColour::Blue));
    p.drawLines(zs.data(), int(zs.size()));
    p.setPen(ColourOf(DayColour::Red));
    p.drawLines(xs.data(), int(xs.size()));
    // An event's tick reaches back two columns over their grey ones.
    p.setPen(ColourOf(DayColour::LightGrey));
    p.drawLines(greyTicks.data(), int(greyTicks.size()));
    p.setPen(ColourOf(DayColour::Red));
    p.drawLines(redTicks.data(), int(redTicks.size()));
}

CWndGraphGSensor::CWndGraphGSensor(CEDADatabase& db, const ViewerSettingsValues* settings, QObject* cursorTarget,
                                   QWidget* parent)
    : QWidget(parent), m_db(db), m_settings(settings), m_grid(db, settings, cursorTarget, this)
{
    setObjectName(QStringLiteral("WndGraphGSensor"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CWndGraphGSensor::UpdateRange()
{
    if (m_db.result.recordCount > 0) {
        m_hourCount = m_db.hoursSpanned;
        m_firstHour = m_db.result.firstTime.wHour;
        m_grid.SetHourCount(m_hourCount);
        m_grid.SetFirstRecordTime(m_db.result.firstTime);
    } else {
        m_hourCount = 24;
        m_firstHour = 0;
        m_grid.SetHourCount(24);
    }
    update();
    m_grid.update();
}

void CWndGraphGSensor::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_grid.setGeometry(CWndGraphSpeed::GridRect(size()));
}

void CWndGraphGSensor::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    DrawAxes(p, size());
}

void CWndGraphGSensor::DrawAxes(QPainter& p, QSize size)
{
    const QRect grid = CWndGraphSpeed::GridRect(size);
    p.save();
    p.fillRect(QRect(QPoint(0, 0), size), QColor(255, 255, 250));
    p.setFont(SmallFont());
    p.setPen(Qt::black);
    for (const DayLabel& l : DayHourLabels(m_firstHour, m_hourCount, grid.left(), grid.width(), size.height() - 16))
        TextAt(p, l.x, l.y, l.text);
    for (const DayLabel& l : MakeDayGAxisLabels(DayGraphScales::From(EdrOf(m_settings)), grid.left(), grid.height()))
        TextRightAt(p, l.x, l.y, l.text);
    p.restore();
}

}  // namespace tl
