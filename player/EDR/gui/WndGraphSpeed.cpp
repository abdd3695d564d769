#include "WndGraphSpeed.h"

#include "GraphPaint.h"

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

namespace {

QString Pair(const QString& a, const QString& b)
{
    return a + QStringLiteral(" / ") + b;
}

}  // namespace

CWndGraphSpeedGrid::CWndGraphSpeedGrid(CEDADatabase& db, const ViewerSettingsValues* settings, QObject* cursorTarget,
                                       QWidget* parent)
    : QWidget(parent), m_db(db), m_settings(settings), m_cursorTarget(cursorTarget)
{
    setObjectName(QStringLiteral("WndGraphSpeedGrid"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    LoadTexts();
}

void CWndGraphSpeedGrid::LoadTexts()
{
    m_driveCaption = Pair(GetLangText(u"GUI", u"DRIVE", QStringLiteral("DRIVE")),
                          GetLangText(u"GUI", u"IDLING", QStringLiteral("IDLING")));
    m_overCaption = Pair(GetLangText(u"GUI", u"OVERECOSPEED", QStringLiteral("OVERECOSPEED")),
                         GetLangText(u"GUI", u"OVERSPEED", QStringLiteral("OVERSPEED")));
    m_engineCaption = Pair(GetLangText(u"GUI", u"ENGINEOPERATION", QStringLiteral("ENGINEOPERATION")),
                           GetLangText(u"GUI", u"OVERRPM", QStringLiteral("OVERRPM")));
    m_rpmCaption = GetLangText(u"GUI", u"RPM", QStringLiteral("RPM"));
    m_speedCaption = GetLangText(u"GUI", u"SPEED", QStringLiteral("SPEED"));
    InvalidatePicture();
    update();
}

void CWndGraphSpeedGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    DrawGraph(p, size());
}

void CWndGraphSpeedGrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    SendUserMessage(m_cursorTarget, msg::WM_USER_EDA_GRAPH_CURSOR,
                    std::uintptr_t(std::max(0, event->position().toPoint().x())), 0);
}

void CWndGraphSpeedGrid::DrawGraph(QPainter& target, QSize size)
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
    }
    key.generation = m_generation;
    key.scales = DayGraphScales::From(edr);
    key.source = SpeedSourceOfSettings(m_settings);
    key.groups = edr.checkGroups;
    if (!(key == m_pictureKey) || m_buffer.size() != size) {
        drawPicture(key);
        m_pictureKey = key;
    }
    target.drawImage(0, 0, m_buffer);
    if (count > 0) {
        // Over everything, so the selected second shows through the strips.
        const DayTimeAxis axis(DayHourStart(m_firstRecordTime), m_hourCount, size.width());
        const int x = axis.offsetColumn(m_db.selectedOffset);
        target.setPen(ColourOf(DayColour::Blue));
        target.drawLine(x, 1, x, size.height() - 2);
    }
}

void CWndGraphSpeedGrid::drawPicture(const DataPictureKey& key)
{
    if (m_buffer.size() != key.size)
        m_buffer = QImage(key.size, QImage::Format_RGB32);
    const int w = key.size.width();
    const int b = key.size.height();
    const int plot = b - 30;
    const QPen gridPen(QColor(200, 200, 200), 1);
    const QColor dotted(230, 230, 230);

    QPainter p(&m_buffer);
    FrameBox(p, gridPen, 0, 0, w, plot);
    FrameBox(p, gridPen, 0, plot, w, b - 20);
    FrameBox(p, gridPen, 0, b - 20, w, b - 10);
    FrameBox(p, gridPen, 0, b - 10, w, b);
    p.end();
    // Hour lines (every fifth solid) and 21 level lines (every fifth solid).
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
        const int y = DayLevelLineY(j, plot);
        p.drawLine(0, y, w - 1, y);
    }
    p.end();

    if (key.count > 0) {
        DaySpeedInput in;
        in.axis = DayTimeAxis(DayHourStart(key.firstRecordTime), key.hours, w);
        in.plotHeight = plot;
        in.scales = key.scales;
        in.source = key.source;
        in.groups = key.groups;
        const std::vector<DaySpeedColumn> columns =
            ReduceDaySpeed(std::span<const DB_DRV_FrameInfo>(m_db.records.data(), key.count), in);
        CurveRaster speedCurve(m_buffer, ColourOf(DayColour::Red));
        CurveRaster rpmCurve(m_buffer, ColourOf(DayColour::Grey));
        StripRuns drive, over, engine;
        for (const DaySpeedColumn& c : columns) {
            // The curve point at the new column, the strip ticks at the one
            // whose records gave the figures.
            if (c.speedSegment)
                speedCurve.step(c.x, c.speedFrom, c.speedTo);
            if (c.rpmSegment)
                rpmCurve.step(c.x, c.rpmFrom, c.rpmTo);
            const int px = c.x - 1;
            drive.add(px, px, c.drive);
            over.add(px, px, c.over);
            engine.add(px, px, c.engine);
        }
        p.begin(&m_buffer);
        drive.fill(p, plot + 1, 8);
        over.fill(p, plot + 11, b - 11 - (plot + 11));
        engine.fill(p, b - 9, 8);
        p.end();
    }

    p.begin(&m_buffer);
    p.setFont(SmallFont());
    drawLegends(p, w);
}

void CWndGraphSpeedGrid::drawLegends(QPainter& p, int w)
{
    // The legends go over the curves, on white, so they read: the curves'
    // at the right, the strips' at the left.
    const QColor red = ColourOf(DayColour::Red);
    const QColor grey = ColourOf(DayColour::Grey);
    const QFontMetrics metrics(p.font());
    const int speedWidth = metrics.horizontalAdvance(m_speedCaption);
    const int rpmWidth = metrics.horizontalAdvance(m_rpmCaption);
    ClearBehind(p, w - 43 - std::max(speedWidth, rpmWidth), 1, w - 8, 16 + metrics.height());
    p.setPen(red);
    TextRightAt(p, w - 40, 2, m_speedCaption);
    p.drawLine(w - 35, 8, w - 11, 8);
    p.setPen(grey);
    TextRightAt(p, w - 40, 14, m_rpmCaption);
    p.drawLine(w - 35, 20, w - 11, 20);
    const struct {
        int y;
        DayColour first, second;
        const QString& caption;
    } bands[] = {{5, DayColour::Blue, DayColour::Grey, m_driveCaption},
                 {17, DayColour::Green, DayColour::Red, m_overCaption},
                 {29, DayColour::Blue, DayColour::Red, m_engineCaption}};
    int captionWidth = 0;
    for (const auto& band : bands)
        captionWidth = std::max(captionWidth, metrics.horizontalAdvance(band.caption));
    ClearBehind(p, 3, 1, 30 + captionWidth, 26 + metrics.height());
    for (const auto& band : bands) {
        p.fillRect(5, band.y, 10, 10, ColourOf(band.first));
        p.fillRect(15, band.y, 10, 10, ColourOf(band.second));
        p.setPen(Qt::black);
        TextAt(p, 27, band.y - 3, band.caption);
    }
}

CWndGraphSpeed::CWndGraphSpeed(CEDADatabase& db, const ViewerSettingsValues* settings, QObject* cursorTarget,
                               QWidget* parent)
    : QWidget(parent), m_db(db), m_settings(settings), m_grid(db, settings, cursorTarget, this)
{
    setObjectName(QStringLiteral("WndGraphSpeed"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QRect CWndGraphSpeed::GridRect(QSize frame)
{
    return GridRectIn(frame);
}

void CWndGraphSpeed::UpdateRange()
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

void CWndGraphSpeed::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_grid.setGeometry(GridRect(size()));
}

void CWndGraphSpeed::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    DrawAxes(p, size());
}

void CWndGraphSpeed::DrawAxes(QPainter& p, QSize size)
{
    const QRect grid = GridRect(size);
    p.save();
    p.fillRect(QRect(QPoint(0, 0), size), QColor(255, 255, 250));
    p.setFont(SmallFont());
    p.setPen(Qt::black);
    for (const DayLabel& l : DayHourLabels(m_firstHour, m_hourCount, grid.left(), grid.width(), size.height() - 16))
        TextAt(p, l.x, l.y, l.text);
    const DaySpeedAxisLabels labels =
        MakeDaySpeedAxisLabels(DayGraphScales::From(EdrOf(m_settings)), UseMileOf(m_settings) == 1, grid.left(),
                               grid.height(), size.width());
    for (const DayLabel& l : labels.left)
        TextRightAt(p, l.x, l.y, l.text);
    for (const DayLabel& l : labels.right)
        TextRightAt(p, l.x, l.y, l.text);
    p.restore();
}

}  // namespace tl
