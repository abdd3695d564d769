#include "WndZoomGraphSpeed.h"

#include "common/LangText.h"
#include "player/EDR/EDADatabase.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace tl {

using namespace graphpaint;

CWndZoomGraphSpeedGrid::CWndZoomGraphSpeedGrid(CEDADatabase& db, const ViewerSettingsValues* settings,
                                               QObject* recordTarget, QWidget* parent)
    : ZoomGridBase(db, settings, recordTarget, parent)
{
    setObjectName(QStringLiteral("WndZoomGraphSpeedGrid"));
}

void CWndZoomGraphSpeedGrid::DrawGraph(QPainter& target, QSize size)
{
    if (size.isEmpty())
        return;
    const EDRSettings& edr = EdrOf(m_settings);
    const int w = size.width();
    const int b = size.height();
    const int plot = b - 30;

    QImage image(size, QImage::Format_RGB32);
    const bool analyzed = BeginPaint(w);
    DrawZoomGridLines(image, 3, ZoomMinutes(), false);
    QPainter p(&image);
    if (analyzed) {
        DrawSelectedLine(p, plot);
        ZoomSpeedInput in;
        in.window = Window();
        in.plotHeight = plot;
        in.scales = DayGraphScales::From(edr);
        in.source = SpeedSourceOfSettings(m_settings);
        in.group = edr.checkGroups[0];
        const std::vector<ZoomSpeedColumn> columns = ReduceZoomSpeed(Records(), in);
        const QPen red(ColourOf(DayColour::Red), 1);
        const QPen grey(ColourOf(DayColour::Grey), 1);
        p.setClipRect(0, 0, w, plot);
        for (const ZoomSpeedColumn& c : columns) {
            if (c.speedSegment) {
                p.setPen(red);
                p.drawLine(c.prevX, c.speedFrom, c.x, c.speedTo);
            }
            if (c.rpmSegment) {
                p.setPen(grey);
                p.drawLine(c.prevX, c.rpmFrom, c.x, c.rpmTo);
            }
        }
        p.setClipping(false);
        for (const ZoomSpeedColumn& c : columns) {
            if (c.drive != DayColour::None)
                p.fillRect(c.prevX, b - 29, c.tick, 8, ColourOf(c.drive));
            if (c.over != DayColour::None)
                p.fillRect(c.prevX, b - 19, c.tick, 8, ColourOf(c.over));
            if (c.engine != DayColour::None)
                p.fillRect(c.prevX, b - 9, c.tick, 8, ColourOf(c.engine));
        }
    }

    // The legend over the curves, on white, so that it reads.
    p.setFont(SmallFont());
    const QFontMetrics metrics(p.font());
    auto pair = [](const char16_t* first, const char16_t* second) {
        return GetLangText(u"GUI", first, QString::fromUtf16(first)) + QStringLiteral(" / ") +
               GetLangText(u"GUI", second, QString::fromUtf16(second));
    };
    const struct {
        int y;
        DayColour first, second;
        QString caption;
    } rows[] = {{5, DayColour::Blue, DayColour::Grey, pair(u"DRIVE", u"IDLING")},
                {17, DayColour::Green, DayColour::Red, pair(u"OVERECOSPEED", u"OVERSPEED")},
                {29, DayColour::Blue, DayColour::Red, pair(u"ENGINEOPERATION", u"OVERRPM")}};
    int captionWidth = 0;
    for (const auto& row : rows)
        captionWidth = std::max(captionWidth, metrics.horizontalAdvance(row.caption));
    ClearBehind(p, 3, 1, 30 + captionWidth, 26 + metrics.height());
    for (const auto& row : rows) {
        p.fillRect(5, row.y, 10, 10, ColourOf(row.first));
        p.fillRect(15, row.y, 10, 10, ColourOf(row.second));
        p.setPen(Qt::black);
        TextAt(p, 27, row.y - 3, row.caption);
    }
    p.end();
    target.drawImage(0, 0, image);
}

CWndZoomGraphSpeed::CWndZoomGraphSpeed(CEDADatabase& db, const ViewerSettingsValues* settings,
                                       QObject* recordTarget, QWidget* parent)
    : ZoomFrameBase(db, settings, parent), m_grid(db, settings, recordTarget, this)
{
    setObjectName(QStringLiteral("WndZoomGraphSpeed"));
}

void CWndZoomGraphSpeed::DrawScale(QPainter& p, QRect grid, QSize size)
{
    const ZoomSpeedAxisLabels labels =
        MakeZoomSpeedAxisLabels(DayGraphScales::From(EdrOf(m_settings)), UseMileOf(m_settings) == 1, grid.left(),
                                grid.height(), size.width());
    for (const DayLabel& l : labels.left)
        TextRightAt(p, l.x, l.y, l.text);
    for (const DayLabel& l : labels.right)
        TextRightAt(p, l.x, l.y, l.text);
}

}  // namespace tl
