#include "WndGraphGSensor.h"

#include "GraphPaint.h"
#include "WndGraphSpeed.h"

#include "common/LangText.h"
#include "common/UserMessage.h"
#include "player/EDR/DayGraphRules.h"
#include "player/EDR/EDADatabase.h"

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
    LoadTexts();
}

void CWndGraphGSensorGrid::LoadTexts()
{
    m_legend = GetLangText(u"GUI", u"NORMAL", QStringLiteral("NORMAL")) + QStringLiteral("  / ") +
               GetLangText(u"GUI", u"SDNSTART", QStringLiteral("SDNSTART")) + u',' +
               GetLangText(u"GUI", u"ACCEL", QStringLiteral("ACCEL")) + u',' +
               GetLangText(u"GUI", u"BRAKE", QStringLiteral("BRAKE"));
    InvalidatePicture();
    update();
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

void CWndGraphGSensorGrid::DrawGraph(QPainter& target, QSize size)
{
    if (size.isEmpty())
        return;
    const std::size_t count = std::min<std::size_t>(std::size_t(std::max(0, m_db.result.recordCount)),
                                                    m_db.records.size());
    const EDRSettings& edr = EdrOf(m_settings);
    DataPictureKey key;
    key.size = size;
    key.hours = m_hourCount;
    key.firstRecordTime = m_firstRecordTime;
    key.records = m_db.records.data();
    key.count = count;
    if (count > 0) {
        key.firstSecond = m_db.records.front().time();
        key.lastSecond = m_db.records[count - 1].time();
        key.driverCount = m_db.result.driverCount;
    }
    key.generation = m_generation;
    key.scales = DayGraphScales::From(edr);
    key.groups = edr.checkGroups;
    if (!(key == m_pictureKey) || m_buffer.size() != size) {
        drawPicture(key);
        m_pictureKey = key;
    }
    target.drawImage(0, 0, m_buffer);
    if (count > 0) {
        // Over everything, so the selected second shows through the strip.
        const DayTimeAxis axis(DayHourStart(m_firstRecordTime), m_hourCount, size.width());
        const int x = axis.offsetColumn(m_db.selectedOffset);
        target.setPen(ColourOf(DayColour::Blue));
        target.drawLine(x, 1, x, size.height() - 2);
    }
}

void CWndGraphGSensorGrid::drawPicture(const DataPictureKey& key)
{
    if (m_buffer.size() != key.size)
        m_buffer = QImage(key.size, QImage::Format_RGB32);
    const int w = key.size.width();
    const int b = key.size.height();
    const int plot = b - 10;
    const QPen gridPen(QColor(200, 200, 200), 1);
    const QColor dotted(230, 230, 230);

    QPainter p(&m_buffer);
    FrameBox(p, gridPen, 0, 0, w, plot);
    FrameBox(p, gridPen, 0, plot, w, b);
    p.end();
    // Hour lines (every fifth solid) and 21 level lines: the middle one the
    // zero line, 0, 5, 15 and 20 solid.
    for (int i = 0; i < m_hourCount; ++i)
        if (i % 5 != 0)
            DottedVLine(m_buffer, DayHourLineX(i, w, m_hourCount), 0, plot - 1, dotted);
    for (int j = 0; j <= 20; ++j)
        if (j % 5 != 0)
            DottedHLine(m_buffer, 0, w - 1, DayLevelLineY(j, plot), dotted);
    p.begin(&m_buffer);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(gridPen);
    for (int i = 0; i < m_hourCount; i += 5) {
        const int x = DayHourLineX(i, w, m_hourCount);
        p.drawLine(x, 0, x, plot - 1);
    }
    for (int j = 0; j <= 20; j += 5) {
        p.setPen(j == 10 ? QPen(Qt::black, 2) : gridPen);
        const int y = DayLevelLineY(j, plot);
        p.drawLine(0, y, w - 1, y);
    }
    p.end();

    const DayTimeAxis axis(DayHourStart(key.firstRecordTime), key.hours, w);
    if (key.count > 0) {
        DayGInput in;
        in.axis = axis;
        in.plotHeight = plot;
        in.scales = key.scales;
        in.groups = key.groups;
        const std::vector<DayGColumn> columns =
            ReduceDayG(std::span<const DB_DRV_FrameInfo>(m_db.records.data(), key.count), in);
        CurveRaster ys(m_buffer, ColourOf(DayColour::Green));
        CurveRaster zs(m_buffer, ColourOf(DayColour::Blue));
        CurveRaster xs(m_buffer, ColourOf(DayColour::Red));
        // An event's tick is three pixels wide, reaching back two columns
        // over the grey ticks there: the grey runs are filled first.
        StripRuns grey, red;
        for (const DayGColumn& c : columns) {
            ys.step(c.x, c.yFrom, c.yTo);
            zs.step(c.x, c.zFrom, c.zTo);
            xs.step(c.x, c.xFrom, c.xTo);
            const int px = c.x - 1;
            if (c.event == DayColour::Red)
                red.add(px - 2, px, DayColour::Red);
            else
                grey.add(px, px, c.event);
        }
        p.begin(&m_buffer);
        grey.fill(p, plot + 1, b - 2 - plot);
        red.fill(p, plot + 1, b - 2 - plot);
        p.end();
    }

    p.begin(&m_buffer);
    p.setFont(SmallFont());
    drawLegends(p, w);
    if (key.count > 0) {
        p.setPen(Qt::black);
        for (const DayDriverBand& band : MakeDayDriverBands(m_db.driverSlots, key.driverCount, axis)) {
            p.fillRect(band.x1, 0, band.x2 - band.x1, 15, QColor(band.grey, band.grey, band.grey));
            TextAt(p, band.x1 + 5, 2, band.id);
        }
    }
}

void CWndGraphGSensorGrid::drawLegends(QPainter& p, int w)
{
    // The legends go over the curves, on white, so they read: the axes' at
    // the right, the events' at the left.
    const QFontMetrics metrics(p.font());
    ClearBehind(p, w - 52, 13, w - 8, 38 + metrics.height());
    const struct {
        const char* axis;
        DayColour colour;
        int y;
    } axes[] = {{"X", DayColour::Red, 14}, {"Y", DayColour::Green, 26}, {"Z", DayColour::Blue, 38}};
    for (const auto& a : axes) {
        p.setPen(ColourOf(a.colour));
        TextAt(p, w - 50, a.y, QString::fromLatin1(a.axis));
        p.drawLine(w - 35, a.y + 6, w - 11, a.y + 6);
    }
    ClearBehind(p, 3, 16, 33 + metrics.horizontalAdvance(m_legend), 18 + metrics.height());
    p.fillRect(5, 20, 10, 10, ColourOf(DayColour::Grey));
    p.fillRect(15, 20, 10, 10, ColourOf(DayColour::Red));
    p.setPen(Qt::black);
    TextAt(p, 30, 17, m_legend);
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
    m_grid.InvalidatePicture();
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
