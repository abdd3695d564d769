/*
 * Draws the day's G curves, event ticks, legends and driver bands into a picture that is kept
 * between repaints. DrawData reduces the records to columns, writes the three curves straight into
 * the pixels, then opens a painter for the strip and finally for legends and bands, so each stage
 * lies over the one before. Whatever the picture shows must either be part of its key or
 * invalidate it when it changes.
 */
#include "WndGraphGSensor.h"

#include "player/EDR/DayGraphRules.h"
#include "player/EDR/EDADatabase.h"

#include <QFontMetrics>
#include <QPainter>

#include <vector>

namespace tl {

using namespace graphpaint;

CWndGraphGSensorGrid::CWndGraphGSensorGrid(CEDADatabase& db, const ViewerSettingsValues* settings,
                                           QObject* cursorTarget, QWidget* parent)
    : DayGridBase(db, settings, cursorTarget, 1, true, parent)
{
    setObjectName(QStringLiteral("WndGraphGSensorGrid"));
    LoadTexts();
}

void CWndGraphGSensorGrid::LoadTexts()
{
    m_legend = GEventLegendText();
    // The legend text is painted into the kept picture but is not in its key, so a change of
    // language has to discard the picture explicitly.
    InvalidatePicture();
    update();
}

void CWndGraphGSensorGrid::CompleteKey(DataPictureKey& key) const
{
    // The driver count joins the key because the bands are part of the picture; without records it
    // stays 0.
    if (key.count > 0)
        key.driverCount = m_db.result.driverCount;
}

void CWndGraphGSensorGrid::DrawData(QImage& picture, const DataPictureKey& key, int plot)
{
    const int w = key.size.width();
    const int b = key.size.height();
    // Left unopened at first: the curves below write raw pixels and need no painter.
    QPainter p;
    const DayTimeAxis axis(DayHourStart(key.firstRecordTime), key.hours, w);
    if (key.count > 0) {
        DayGInput in;
        in.axis = axis;
        in.plotHeight = plot;
        in.scales = key.scales;
        in.groups = key.groups;
        const std::vector<DayGColumn> columns =
            ReduceDayG(std::span<const DB_DRV_FrameInfo>(m_db.records.data(), key.count), in);
        CurveRaster ys(picture, ColourOf(DayColour::Green));
        CurveRaster zs(picture, ColourOf(DayColour::Blue));
        CurveRaster xs(picture, ColourOf(DayColour::Red));
        // An event's tick is three pixels wide, reaching back two columns
        // over the grey ticks there: the grey runs are filled first.
        StripRuns grey, red;
        for (const DayGColumn& c : columns) {
            ys.step(c.x, c.yFrom, c.yTo);
            zs.step(c.x, c.zFrom, c.zTo);
            xs.step(c.x, c.xFrom, c.xTo);
            // Ticks sit in column x - 1, where the curve step begins. For x 50 a red event fills
            // columns 47 to 49 and a grey one only 49; a column without an event is dropped by
            // add().
            const int px = c.x - 1;
            if (c.event == DayColour::Red)
                red.add(px - 2, px, DayColour::Red);
            else
                grey.add(px, px, c.event);
        }
        p.begin(&picture);
        // With b 200 and plot 190 this fills rows 191 to 198, leaving the outline in rows 190 and
        // 199 visible.
        grey.fill(p, plot + 1, b - 2 - plot);
        red.fill(p, plot + 1, b - 2 - plot);
        p.end();
    }

    p.begin(&picture);
    // The font must be set before drawLegends, which measures its white boxes with the painter's
    // font. Legends are drawn even when there are no records.
    p.setFont(SmallFont());
    drawLegends(p, w);
    if (key.count > 0) {
        p.setPen(Qt::black);
        for (const DayDriverBand& band : MakeDayDriverBands(m_db.driverSlots, key.driverCount, axis)) {
            // Bands take rows 0 to 14 and so stay above the event legend, whose white box starts
            // at row 16. x2 is exclusive.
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
    // For w 400 the box covers columns 348 to 391, enough for the letters from 350 and the sample
    // lines from 365 to 389.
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
    // The text starts at column 30, so the box ends 3 columns after it whatever the length of the
    // translated legend.
    ClearBehind(p, 3, 16, 33 + metrics.horizontalAdvance(m_legend), 18 + metrics.height());
    p.fillRect(5, 20, 10, 10, ColourOf(DayColour::Grey));
    p.fillRect(15, 20, 10, 10, ColourOf(DayColour::Red));
    p.setPen(Qt::black);
    TextAt(p, 30, 17, m_legend);
}

CWndGraphGSensor::CWndGraphGSensor(CEDADatabase& db, const ViewerSettingsValues* settings, QObject* cursorTarget,
                                   QWidget* parent)
    : DayFrameBase(db, settings, parent), m_grid(db, settings, cursorTarget, this)
{
    setObjectName(QStringLiteral("WndGraphGSensor"));
}

void CWndGraphGSensor::DrawScale(QPainter& p, QRect grid, QSize)
{
    DrawGScale(p, grid);
}

}  // namespace tl
