/*
 * Paints a day's data in two layers: a kept image with grid lines, curves and strips, and the
 * cursor line, drawn straight on the target at each paint. DrawGraph builds a key from what the
 * image depends on and redraws the image when the key or the size differs, so a moved cursor alone
 * costs one image copy and one line. Subclasses add to the key through CompleteKey and draw
 * through DrawData. UpdateRange has to run after a load: it takes over the drive's hours and
 * outdates the image.
 */
#include "DayGraphBase.h"

#include "common/UserMessage.h"
#include "player/EDR/DayGraphRules.h"
#include "player/EDR/EDADatabase.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace tl {

using namespace graphpaint;

void graphpaint::DrawDayGridLines(QImage& image, int rows, int hours, bool zeroLine)
{
    const int w = image.width();
    const int b = image.height();
    const int plot = b - 10 * rows;
    const QPen gridPen(QColor(200, 200, 200), 1);
    const QColor dotted(230, 230, 230);

    QPainter p(&image);
    FramePlotAndRows(p, gridPen, w, b, rows);
    // The dotted-line helpers take the image, not the painter, so the painter is ended before
    // them. A new begin resets its state, which is why hint and pen are set again below.
    p.end();
    for (int i = 0; i < hours; ++i)
        if (i % 5 != 0)
            DottedVLine(image, DayHourLineX(i, w, hours), 0, plot - 1, dotted);
    for (int j = 0; j <= 20; ++j)
        if (j % 5 != 0)
            DottedHLine(image, 0, w - 1, DayLevelLineY(j, plot), dotted);
    p.begin(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(gridPen);
    for (int i = 0; i < hours; i += 5) {
        const int x = DayHourLineX(i, w, hours);
        p.drawLine(x, 0, x, plot - 1);
    }
    for (int j = 0; j <= 20; j += 5) {
        // The pen is set at each level, so level 15 returns to the grid pen after the black line
        // at 10.
        if (zeroLine)
            p.setPen(j == 10 ? QPen(Qt::black, 2) : gridPen);
        const int y = DayLevelLineY(j, plot);
        p.drawLine(0, y, w - 1, y);
    }
}

DayGridBase::DayGridBase(CEDADatabase& db, const ViewerSettingsValues* settings, QObject* cursorTarget, int bandRows,
                         bool zeroLine, QWidget* parent)
    : QWidget(parent), m_db(db), m_settings(settings), m_cursorTarget(cursorTarget), m_bandRows(bandRows),
      m_zeroLine(zeroLine)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void DayGridBase::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    DrawGraph(p, size());
}

void DayGridBase::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The x travels as an unsigned number, so a negative one is raised to 0 instead of wrapping to
    // a huge value.
    SendUserMessage(m_cursorTarget, msg::WM_USER_EDA_GRAPH_CURSOR,
                    std::uintptr_t(std::max(0, event->position().toPoint().x())), 0);
}

void DayGridBase::DrawGraph(QPainter& target, QSize size)
{
    if (size.isEmpty())
        return;
    const std::span<const DB_DRV_FrameInfo> records = ResultRecords(m_db);
    const std::size_t count = records.size();
    const EDRSettings& edr = EdrOf(m_settings);
    DataPictureKey key;
    key.size = size;
    key.hours = m_hourCount;
    key.firstRecordTime = m_firstRecordTime;
    key.records = records.data();
    key.count = count;
    if (count > 0) {
        key.firstSecond = records.front().time();
        key.lastSecond = records.back().time();
    }
    // A new load can end up with the same address, count and times as the last one; the counter
    // still makes the keys differ.
    key.generation = m_generation;
    key.scales = DayGraphScales::From(edr);
    key.groups = edr.checkGroups;
    CompleteKey(key);
    if (!(key == m_pictureKey) || m_buffer.size() != size) {
        if (m_buffer.size() != size)
            m_buffer = QImage(size, QImage::Format_RGB32);
        DrawDayGridLines(m_buffer, m_bandRows, key.hours, m_zeroLine);
        DrawData(m_buffer, key, size.height() - 10 * m_bandRows);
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

DayFrameBase::DayFrameBase(CEDADatabase& db, const ViewerSettingsValues* settings, QWidget* parent)
    : GraphFrameBase(db, settings, parent)
{
}

void DayFrameBase::UpdateRange()
{
    DayGridBase& grid = GridWidget();
    if (m_db.result.recordCount > 0) {
        m_hourCount = m_db.hoursSpanned;
        m_firstHour = m_db.result.firstTime.wHour;
        grid.SetHourCount(m_hourCount);
        grid.SetFirstRecordTime(m_db.result.firstTime);
    } else {
        m_hourCount = 24;
        m_firstHour = 0;
        grid.SetHourCount(24);
    }
    grid.InvalidatePicture();
    update();
    grid.update();
}

void DayFrameBase::DrawTimeLabels(QPainter& p, QRect grid, QSize size)
{
    for (const DayLabel& l : DayHourLabels(m_firstHour, m_hourCount, grid.left(), grid.width(), size.height() - 16))
        TextAt(p, l.x, l.y, l.text);
}

}  // namespace tl
