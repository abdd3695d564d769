/*
 * Turns graph data into pixels, by QPainter for texts, boxes and strips and by direct memory
 * writes for curves and dotted lines. Rectangles given as left, top, right and bottom exclude the
 * right and bottom edge, while strip runs and curve rows include both ends. The painter helpers
 * use the font the caller has set, so it must be set before text is measured or drawn. The
 * settings helpers at the end accept null and then fall back to defaults.
 */
#include "GraphPaint.h"

#include "common/LangText.h"
#include "player/EDR/EDADatabase.h"
#include "player/control/ControlFonts.h"
#include "player/core/ViewerSettings.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace tl::graphpaint {

namespace {
// Room for a text placed by a corner: it is never cut.
constexpr int kTextRoom = 2000;
constexpr int kSmallFont = 21;  // "MS Shell Dlg" 13, normal
constexpr int kBoldFont = 23;   // "MS Shell Dlg" 18, bold
}  // namespace

QFont SmallFont()
{
    return ControlFont(kSmallFont);
}

QFont BoldFont()
{
    return ControlFont(kBoldFont);
}

QColor ColourOf(DayColour colour)
{
    const std::uint32_t rgb = DayColourRgb(colour);
    // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, so 0xFF8000 becomes (255,
    // 128, 0).
    return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

void TextAt(QPainter& p, int x, int y, const QString& text)
{
    p.drawText(QRect(x, y, kTextRoom, p.fontMetrics().height()), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
               text);
}

void TextRightAt(QPainter& p, int x, int y, const QString& text)
{
    // The box spans columns x - 2000 to x - 1, so the text ends just left of x.
    p.drawText(QRect(x - kTextRoom, y, kTextRoom, p.fontMetrics().height()),
               Qt::AlignRight | Qt::AlignTop | Qt::TextDontClip, text);
}

void LabelsRightAt(QPainter& p, std::span<const DayLabel> labels)
{
    for (const DayLabel& l : labels)
        TextRightAt(p, l.x, l.y, l.text);
}

void DrawReadoutRow(QPainter& p, const std::vector<ReadoutText>& texts, int y)
{
    const QFontMetrics metrics(p.font());
    int end = INT_MIN;
    for (const ReadoutText& t : texts) {
        const int w = metrics.horizontalAdvance(t.text);
        int x = t.rightAligned ? t.x - w : t.x;
        // A text starts at least 4 pixels after the end of the one before. If the first starts at
        // 5 and is 60 wide, end is 65, and a second meant for 50 moves to 69. INT_MIN marks that
        // nothing is drawn yet, so the first text keeps its own x.
        if (end != INT_MIN && x < end + 4)
            x = end + 4;
        TextAt(p, x, y, t.text);
        end = x + w;
    }
}

int TextWidth(const QFont& font, const QString& text)
{
    return QFontMetrics(font).horizontalAdvance(text);
}

DayGraphMargins LabelMargins()
{
    const QFontMetrics m(SmallFont());
    int left = 0;
    // The left margin is measured from the widest of these samples and the right one from four
    // digits, so both follow the real font metrics.
    for (const char* sample : {"-0.0", "000", "0G"})
        left = std::max(left, m.horizontalAdvance(QString::fromLatin1(sample)));
    return DayGraphMarginsFor(left, m.horizontalAdvance(QStringLiteral("0000")));
}

QRect GridRectIn(QSize frame)
{
    const DayGraphMargins m = LabelMargins();
    // The grid starts 3 pixels down and leaves 15 below for the time labels: a frame 200 high gets
    // a grid of 182 rows, 3 to 184. A frame smaller than its margins gets an empty grid instead of
    // a negative size.
    return QRect(m.left, 3, std::max(0, frame.width() - m.left - m.right), std::max(0, frame.height() - 18));
}

void ClearBehind(QPainter& p, int left, int top, int right, int bottom)
{
    // QRect built from two points includes both corners, hence the - 1 on the exclusive right and
    // bottom.
    p.fillRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), Qt::white);
}

void DrawSpeedBandLegend(QPainter& p, const std::array<QString, 3>& captions)
{
    const QFontMetrics metrics(p.font());
    const struct {
        int y;
        DayColour first, second;
    } rows[] = {{5, DayColour::Blue, DayColour::Grey},
                {17, DayColour::Green, DayColour::Red},
                {29, DayColour::Blue, DayColour::Red}};
    int captionWidth = 0;
    for (const QString& caption : captions)
        captionWidth = std::max(captionWidth, metrics.horizontalAdvance(caption));
    // Captions start at column 27 and the last one at row 26, so the box reaches 3 columns past
    // the widest caption and ends with the last text row. It has to be cleared before the rows are
    // drawn.
    ClearBehind(p, 3, 1, 30 + captionWidth, 26 + metrics.height());
    for (std::size_t i = 0; i < captions.size(); ++i) {
        p.fillRect(5, rows[i].y, 10, 10, ColourOf(rows[i].first));
        p.fillRect(15, rows[i].y, 10, 10, ColourOf(rows[i].second));
        p.setPen(Qt::black);
        TextAt(p, 27, rows[i].y - 3, captions[i]);
    }
}

std::array<QString, 3> SpeedBandCaptions()
{
    auto pair = [](const char16_t* first, const char16_t* second) {
        return GetLangText(u"GUI", first, QString::fromUtf16(first)) + QStringLiteral(" / ") +
               GetLangText(u"GUI", second, QString::fromUtf16(second));
    };
    return {pair(u"DRIVE", u"IDLING"), pair(u"OVERECOSPEED", u"OVERSPEED"), pair(u"ENGINEOPERATION", u"OVERRPM")};
}

QString GEventLegendText()
{
    return GetLangText(u"GUI", u"NORMAL", QStringLiteral("NORMAL")) + QStringLiteral("  / ") +
           GetLangText(u"GUI", u"SDNSTART", QStringLiteral("SDNSTART")) + u',' +
           GetLangText(u"GUI", u"ACCEL", QStringLiteral("ACCEL")) + u',' +
           GetLangText(u"GUI", u"BRAKE", QStringLiteral("BRAKE"));
}

std::span<const DB_DRV_FrameInfo> ResultRecords(const CEDADatabase& db)
{
    // A negative count is raised to 0 before the cast, since as an unsigned number it would turn
    // huge and select the whole vector.
    const std::size_t count =
        std::min<std::size_t>(std::size_t(std::max(0, db.result.recordCount)), db.records.size());
    return {db.records.data(), count};
}

void StripRuns::add(int x0, int x1, DayColour colour)
{
    if (colour == DayColour::None || x1 < x0)
        return;
    if (!m_runs.empty()) {
        Run& last = m_runs.back();
        // Only the latest run can grow, so columns should arrive from left to right. After 10..12,
        // a 13..13 of the same colour extends the run to 10..13, while 15..15 leaves a gap and
        // starts a new one.
        if (last.colour == colour && x0 >= last.x0 && x0 <= last.x1 + 1) {
            last.x1 = std::max(last.x1, x1);
            return;
        }
    }
    m_runs.push_back({x0, x1, colour});
}

void StripRuns::fill(QPainter& p, int top, int height) const
{
    if (height <= 0)
        return;
    for (const Run& r : m_runs)
        p.fillRect(r.x0, top, r.x1 - r.x0 + 1, height, ColourOf(r.colour));
}

CurveRaster::CurveRaster(QImage& image, QColor colour)
    : m_bits(image.bits()),
      m_stride(image.bytesPerLine()),
      m_width(image.width()),
      m_height(image.height()),
      m_colour(colour.rgb())
{
    // Both formats use 4 bytes a pixel, which run() relies on for its column offset, and the
    // opaque value from rgb() is valid in either.
    Q_ASSERT(image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied);
}

void CurveRaster::run(int x, int y0, int y1)
{
    if (x < 0 || x >= m_width)
        return;
    // Rows are clipped before the address is worked out; a range wholly outside the picture ends
    // with y0 above y1 and writes nothing.
    y0 = std::max(y0, 0);
    y1 = std::min(y1, m_height - 1);
    std::uint8_t* p = m_bits + qsizetype(y0) * m_stride + qsizetype(x) * 4;
    for (int y = y0; y <= y1; ++y, p += m_stride)
        *reinterpret_cast<std::uint32_t*>(p) = m_colour;
}

void CurveRaster::step(int x, int yFrom, int yTo)
{
    // n + 1 rows from yFrom to yTo; the first (n + 1) / 2 in column x - 1.
    const int n = std::abs(yTo - yFrom);
    // From 10 to 14, n is 4 and first is 2: column x - 1 gets rows 10 and 11, column x rows 12 to
    // 14. A flat step has first 0, and max(first, 1) still gives column x - 1 its one pixel, so
    // the curve has no hole.
    const int first = (n + 1) / 2;
    if (yTo >= yFrom) {
        run(x - 1, yFrom, yFrom + std::max(first, 1) - 1);
        run(x, yFrom + first, yTo);
    } else {
        run(x - 1, yFrom - std::max(first, 1) + 1, yFrom);
        run(x, yTo, yFrom - first);
    }
}

void DottedHLine(QImage& image, int x0, int x1, int y, QColor colour)
{
    if (y < 0 || y >= image.height())
        return;
    // Clipping comes before the stepping by two, so a line that begins left of the picture has its
    // first dot in column 0.
    x0 = std::max(x0, 0);
    x1 = std::min(x1, image.width() - 1);
    auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
    const std::uint32_t rgb = colour.rgb();
    for (int x = x0; x <= x1; x += 2)
        line[x] = rgb;
}

void DottedVLine(QImage& image, int x, int y0, int y1, QColor colour)
{
    if (x < 0 || x >= image.width())
        return;
    const std::uint32_t rgb = colour.rgb();
    for (int y = std::max(y0, 0); y <= std::min(y1, image.height() - 1); y += 2)
        reinterpret_cast<std::uint32_t*>(image.scanLine(y))[x] = rgb;
}

void FrameBox(QPainter& p, const QPen& pen, int left, int top, int right, int bottom)
{
    const int w = right - left, h = bottom - top;
    if (w < 1 || h < 1)
        return;
    // Filled rectangles: a painter strokes an outlined box far more slowly.
    const QColor edge = pen.color();
    // The edges lie inside the box, so the white fill has to come first. Only the pen's colour is
    // used, not its width or style.
    p.fillRect(left, top, w, h, Qt::white);
    p.fillRect(left, top, w, 1, edge);
    p.fillRect(left, bottom - 1, w, 1, edge);
    p.fillRect(left, top, 1, h, edge);
    p.fillRect(right - 1, top, 1, h, edge);
}

void FramePlotAndRows(QPainter& p, const QPen& pen, int width, int height, int rows)
{
    // With height 200 and 3 rows the plot takes 170 and the rows start at 170, 180 and 190. If the
    // rows use up the height, FrameBox skips the plot.
    const int plot = height - 10 * rows;
    FrameBox(p, pen, 0, 0, width, plot);
    for (int row = 0; row < rows; ++row)
        FrameBox(p, pen, 0, plot + 10 * row, width, plot + 10 * (row + 1));
}

const EDRSettings& EdrOf(const ViewerSettingsValues* settings)
{
    // Static because a reference is returned: it must stay valid after the call.
    static const EDRSettings defaults;
    return settings ? settings->edr : defaults;
}

int UseMileOf(const ViewerSettingsValues* settings)
{
    return settings ? settings->useMile : 0;
}

EDASpeedSource SpeedSourceOfSettings(const ViewerSettingsValues* settings)
{
    return SpeedSourceOf(settings ? settings->speedDisplay : 1);
}

}  // namespace tl::graphpaint
