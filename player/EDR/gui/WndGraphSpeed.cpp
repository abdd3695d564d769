#include "WndGraphSpeed.h"

#include "GraphPaint.h"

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

namespace {

QString Pair(const QString& a, const QString& b)
{
    return a + QStringLiteral(" / ") + b;
}

// Vertical ticks of one colour, gathered to be drawn at once.
struct Ticks {
    std::vector<QLine> lines;
    void add(int x, int top, int bottomExclusive)
    {
        if (bottomExclusive > top)
            lines.emplace_back(x, top, x, bottomExclusive - 1);
    }
};

}  // namespace

CWndGraphSpeedGrid::CWndGraphSpeedGrid(CEDADatabase& db, const ViewerSettingsValues* settings, QObject* cursorTarget,
                                       QWidget* parent)
    : QWidget(parent), m_db(db), m_settings(settings), m_cursorTarget(cursorTarget)
{
    setObjectName(QStringLiteral("WndGraphSpeedGrid"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_driveCaption = Pair(GetLangText(u"GUI", u"DRIVE", QStringLiteral("DRIVE")),
                          GetLangText(u"GUI", u"IDLING", QStringLiteral("IDLING")));
    m_overCaption = Pair(GetLangText(u"GUI", u"OVERECOSPEED", QStringLiteral("OVERECOSPEED")),
                         GetLangText(u"GUI", u"OVERSPEED", QStringLiteral("OVERSPEED")));
    m_engineCaption = Pair(GetLangText(u"GUI", u"ENGINEOPERATION", QStringLiteral("ENGINEOPERATION")),
                           GetLangText(u"GUI", u"OVERRPM", QStringLiteral("OVERRPM")));
    m_rpmCaption = GetLangText(u"GUI", u"RPM", QStringLiteral("RPM"));
    m_speedCaption = GetLangText(u"GUI", u"SPEED", QStringLiteral("SPEED"));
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

void CWndGraphSpeedGrid::DrawGraph(QPainter& p, QSize size)
{
    const int w = size.width();
    const int b = size.height();
    const int plot = b - 30;
    const QPen gridPen(QColor(200, 200, 200), 1);
    const QPen dottedPen(QColor(230, 230, 230), 1, Qt::DotLine);
    const QColor red = ColourOf(DayColour::Red);
    const QColor grey = ColourOf(DayColour::Grey);

    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    FrameBox(p, gridPen, 0, 0, w, plot);
    FrameBox(p, gridPen, 0, plot, w, b - 20);
    FrameBox(p, gridPen, 0, b - 20, w, b - 10);
    FrameBox(p, gridPen, 0, b - 10, w, b);

    p.setFont(SmallFont());
    for (int i = 0; i < m_hourCount; ++i) {
        const int x = DayHourLineX(i, w, m_hourCount);
        p.setPen(i % 5 == 0 ? gridPen : dottedPen);
        p.drawLine(x, 0, x, plot - 1);
    }
    for (int j = 0; j <= 20; ++j) {
        const int y = DayLevelLineY(j, plot);
        p.setPen(j % 5 == 0 ? gridPen : dottedPen);
        p.drawLine(0, y, w - 1, y);
    }

    const std::size_t count = std::min<std::size_t>(std::size_t(std::max(0, m_db.result.recordCount)),
                                                    m_db.records.size());
    if (count > 0)
        drawData(p, w, b, plot, count);

    // The legends go over the curves, on white, so they read: the curves'
    // at the right, the strips' at the left.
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
    if (count > 0)
        drawCursor(p, w, b);
    p.restore();
}

void CWndGraphSpeedGrid::drawCursor(QPainter& p, int width, int height)
{
    // Over everything, so the selected second shows through the strips.
    const int x = DayTimeAxis(DayHourStart(m_firstRecordTime), m_hourCount, width).offsetColumn(m_db.selectedOffset);
    p.setPen(ColourOf(DayColour::Blue));
    p.drawLine(x, 1, x, height - 2);
}

void CWndGraphSpeedGrid::drawData(QPainter& p, int w, int b, int plot, std::size_t count)
{
    const QColor red = ColourOf(DayColour::Red);
    const QColor grey = ColourOf(DayColour::Grey);
    const EDRSettings& edr = EdrOf(m_settings);
    DaySpeedInput in;
    in.axis = DayTimeAxis(DayHourStart(m_firstRecordTime), m_hourCount, w);
    in.plotHeight = plot;
    in.scales = DayGraphScales::From(edr);
    in.source = SpeedSourceOfSettings(m_settings);
    in.groups = edr.checkGroups;

    const std::vector<DaySpeedColumn> columns =
        ReduceDaySpeed(std::span<const DB_DRV_FrameInfo>(m_db.records.data(), count), in);
    std::vector<QLine> speedLines, rpmLines;
    speedLines.reserve(columns.size());
    rpmLines.reserve(columns.size());
    // Ticks by colour: drive blue and grey, over red and green, engine red and blue.
    Ticks driveBlue, driveGrey, overRed, overGreen, engineRed, engineBlue;
    for (const DaySpeedColumn& c : columns) {
        const int px = c.x - 1;
        if (c.speedSegment)
            speedLines.emplace_back(px, c.speedFrom, c.x, c.speedTo);
        if (c.rpmSegment)
            rpmLines.emplace_back(px, c.rpmFrom, c.x, c.rpmTo);
        if (c.drive == DayColour::Blue)
            driveBlue.add(px, plot + 1, plot + 9);
        else if (c.drive == DayColour::Grey)
            driveGrey.add(px, plot + 1, plot + 9);
        if (c.over == DayColour::Red)
            overRed.add(px, plot + 11, b - 11);
        else if (c.over == DayColour::Green)
            overGreen.add(px, plot + 11, b - 11);
        if (c.engine == DayColour::Red)
            engineRed.add(px, b - 9, b - 1);
        else if (c.engine == DayColour::Blue)
            engineBlue.add(px, b - 9, b - 1);
    }
    p.setPen(red);
    p.drawLines(speedLines.data(), int(speedLines.size()));
    p.setPen(grey);
    p.drawLines(rpmLines.data(), int(rpmLines.size()));
    const struct {
        const Ticks& ticks;
        DayColour colour;
    } strips[] = {{driveBlue, DayColour::Blue}, {driveGrey, DayColour::Grey},  {overRed, DayColour::Red},
                  {overGreen, DayColour::Green}, {engineRed, DayColour::Red}, {engineBlue, DayColour::Blue}};
    for (const auto& s : strips) {
        p.setPen(ColourOf(s.colour));
        p.drawLines(s.ticks.lines.data(), int(s.ticks.lines.size()));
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
