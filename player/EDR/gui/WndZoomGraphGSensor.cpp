#include "WndZoomGraphGSensor.h"

#include "common/LangText.h"
#include "player/EDR/EDADatabase.h"

#include <QFontMetrics>
#include <QPainter>

namespace tl {

using namespace graphpaint;

CWndZoomGraphGSensorGrid::CWndZoomGraphGSensorGrid(CEDADatabase& db, const ViewerSettingsValues* settings,
                                                   QObject* recordTarget, QWidget* parent)
    : ZoomGridBase(db, settings, recordTarget, parent)
{
    setObjectName(QStringLiteral("WndZoomGraphGSensorGrid"));
}

void CWndZoomGraphGSensorGrid::DrawGraph(QPainter& target, QSize size)
{
    if (size.isEmpty())
        return;
    const EDRSettings& edr = EdrOf(m_settings);
    const int w = size.width();
    const int b = size.height();
    const int plot = b - 10;

    QImage image(size, QImage::Format_RGB32);
    const bool analyzed = BeginPaint(w);
    DrawZoomGridLines(image, 1, ZoomMinutes(), true);
    QPainter p(&image);
    if (analyzed) {
        DrawSelectedLine(p, plot);
        ZoomGInput in;
        in.window = Window();
        in.plotHeight = plot;
        in.scales = DayGraphScales::From(edr);
        in.groups = edr.checkGroups;
        const std::vector<ZoomGColumn> columns = ReduceZoomG(Records(), in);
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
    : ZoomFrameBase(db, settings, parent), m_grid(db, settings, recordTarget, this)
{
    setObjectName(QStringLiteral("WndZoomGraphGSensor"));
}

void CWndZoomGraphGSensor::DrawScale(QPainter& p, QRect grid, QSize)
{
    for (const DayLabel& l : MakeDayGAxisLabels(DayGraphScales::From(EdrOf(m_settings)), grid.left(), grid.height()))
        TextRightAt(p, l.x, l.y, l.text);
}

}  // namespace tl
