#include "WndZoomGraphSpeed.h"

#include "common/LangText.h"
#include "common/UserMessage.h"
#include "player/EDR/EDADatabase.h"
#include "player/core/TimeHelpers.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <span>

namespace tl {

using namespace graphpaint;

void ZoomMouseTracker::Move(int x, const ZoomWindow& window, const CEDADatabase& db, QObject* target)
{
    if (x == m_lastX)
        return;
    m_lastX = x;
    if (db.analyzed == 0)
        return;
    const std::optional<std::int64_t> second = ZoomSecondAt(window, x);
    if (!second)
        return;
    if (const DB_DRV_FrameInfo* r = db.FindRecordByTime(*second))
        SendUserMessage(target, msg::WM_USER_ZOOM_RECORD, reinterpret_cast<std::uintptr_t>(r), 0);
}

namespace graphpaint {

void DrawZoomMinuteAxis(QPainter& p, QRect grid, QSize frame, int firstMinute, int minutes)
{
    const int y = frame.height() - 16;
    const std::vector<DayLabel> labels = ZoomMinuteLabels(firstMinute, minutes, grid.left(), grid.width(), y);
    for (const DayLabel& l : labels)
        TextAt(p, l.x, l.y, l.text);
    // The caption stands between the first two labels, where there is room.
    const QString caption = GetLangText(u"GUI", u"MINUTE", QStringLiteral("MINUTE"));
    const QFontMetrics m(p.font());
    const int x = std::max(grid.left() + 30, labels[0].x + m.horizontalAdvance(labels[0].text) + 6);
    if (labels.size() > 1 && x + m.horizontalAdvance(caption) + 4 <= labels[1].x)
        TextAt(p, x, y, caption);
}

void DrawZoomGridLines(QImage& image, int rows, int minutes, bool allDotted)
{
    const int w = image.width();
    const int b = image.height();
    const int plot = b - 10 * rows;
    const QPen framePen(QColor(200, 200, 200), 1);
    const QColor dotted(230, 230, 230);
    QPainter p(&image);
    FrameBox(p, framePen, 0, 0, w, plot);
    for (int row = 0; row < rows; ++row)
        FrameBox(p, framePen, 0, plot + 10 * row, w, plot + 10 * (row + 1));
    p.end();
    for (int i = 0; i < minutes; ++i)
        DottedVLine(image, ZoomMinuteLineX(i, w, minutes), 0, plot - 1, dotted);
    for (int j = 0; j <= 20; ++j) {
        const int y = DayLevelLineY(j, plot);
        if (allDotted || j % 5 != 0) {
            DottedHLine(image, 0, w - 1, y, dotted);
        } else if (y >= 0 && y < b) {
            p.begin(&image);
            p.fillRect(0, y, w, 1, framePen.color());
            p.end();
        }
    }
}

}  // namespace graphpaint

CWndZoomGraphSpeedGrid::CWndZoomGraphSpeedGrid(CEDADatabase& db, const ViewerSettingsValues* settings,
                                               QObject* recordTarget, QWidget* parent)
    : QWidget(parent), m_db(db), m_settings(settings), m_recordTarget(recordTarget)
{
    setObjectName(QStringLiteral("WndZoomGraphSpeedGrid"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    m_minutes = ZoomMinutesOf(EdrOf(settings));
}

void CWndZoomGraphSpeedGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    DrawGraph(p, size());
}

void CWndZoomGraphSpeedGrid::mouseMoveEvent(QMouseEvent* event)
{
    m_mouse.Move(event->position().toPoint().x(), m_window, m_db, m_recordTarget);
    QWidget::mouseMoveEvent(event);
}

void CWndZoomGraphSpeedGrid::DrawGraph(QPainter& target, QSize size)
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
    const int plot = b - 30;

    QImage image(size, QImage::Format_RGB32);
    DrawZoomGridLines(image, 3, m_minutes, false);
    QPainter p(&image);
    const std::size_t count =
        std::min<std::size_t>(std::size_t(std::max(0, m_db.result.recordCount)), m_db.records.size());
    if (analyzed) {
        m_window = MakeZoomWindow(m_selected, m_minutes, w);
        const int x = m_window.lineX(SystemTimeToTime(m_selected));
        p.setPen(ColourOf(DayColour::Blue));
        p.drawLine(x, 0, x, plot);

        ZoomSpeedInput in;
        in.window = m_window;
        in.plotHeight = plot;
        in.scales = DayGraphScales::From(edr);
        in.source = SpeedSourceOfSettings(m_settings);
        in.group = edr.checkGroups[0];
        const std::vector<ZoomSpeedColumn> columns =
            ReduceZoomSpeed(std::span<const DB_DRV_FrameInfo>(m_db.records.data(), count), in);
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
    : QWidget(parent), m_db(db), m_settings(settings), m_grid(db, settings, recordTarget, this)
{
    setObjectName(QStringLiteral("WndZoomGraphSpeed"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CWndZoomGraphSpeed::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_grid.setGeometry(GridRectIn(size()));
}

void CWndZoomGraphSpeed::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    DrawAxes(p, size());
}

void CWndZoomGraphSpeed::DrawAxes(QPainter& p, QSize size)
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
    const ZoomSpeedAxisLabels labels = MakeZoomSpeedAxisLabels(
        DayGraphScales::From(edr), UseMileOf(m_settings) == 1, grid.left(), grid.height(), size.width());
    for (const DayLabel& l : labels.left)
        TextRightAt(p, l.x, l.y, l.text);
    for (const DayLabel& l : labels.right)
        TextRightAt(p, l.x, l.y, l.text);
    p.restore();
}

}  // namespace tl
