/*
 * Paints a scrolling time graph of sensor samples. Each painting picks the current sample anew,
 * takes the plot area from the size and the event mask, and then draws grid and scales, event row
 * frames, curves and event bars in that order, so later parts lie over earlier ones. One list of x
 * positions serves both curves and bars, which keeps them in step along the time axis. The setters
 * only store their values; a new time or selection shows at the next painting.
 */
#include "WndSensorInfo.h"

#include "ControlFonts.h"

#include "common/LangText.h"
#include "common/Text.h"
#include "player/core/SharedFonts.h"
#include "player/core/ViewerSettings.h"

#include <QPainter>

namespace tl {

namespace {

// A font of the display face with the cell height and weight the graph was
// drawn with, sized as the shared fonts are.
QFont displayFont(int cellHeight, int weight)
{
    QFont f = ControlFont(2);  // the display face
    f.setWeight(weight >= 700 ? QFont::Bold : QFont::Normal);
    // The size is worked out from the font as it stands, so the weight has to be set before this
    // line.
    f.setPixelSize(SharedFontPixelSize(f, SharedFontSpec::Face::Display, cellHeight));
    return f;
}

const QColor kGX(255, 0, 0);
const QColor kGY(0, 200, 0);
const QColor kGZ(0, 0, 255);
const QColor kGps(150, 150, 150);
const QColor kPulse(200, 50, 50);
const QColor kRpm(128, 50, 128);
const QColor kLight(100, 100, 100);

void textLeft(QPainter& p, int x, int y, const QString& s)
{
    // Here y is the top of the text, not its baseline. The text is cut where it would run past 400
    // pixels.
    p.drawText(QRect(x, y, 400, p.fontMetrics().height()), Qt::AlignLeft | Qt::AlignTop, s);
}

void textRight(QPainter& p, int x, int y, const QString& s)
{
    // The box ends at x and reaches 400 pixels to the left. With x = 60 it begins at -340, so a
    // long text loses its beginning at the window's edge while its end stays aligned.
    p.drawText(QRect(x - 400, y, 400, p.fontMetrics().height()), Qt::AlignRight | Qt::AlignTop, s);
}

}  // namespace

QFont GraphLabelFont()
{
    return displayFont(13, 400);
}

QFont GraphRowFont()
{
    return displayFont(12, 700);
}

// The index in the array is the row's bit number, which is how Draw looks a name up: bits 0-3 are
// signals, 4-7 event sources and 8-11 alarm inputs. The third alarm input is therefore 8 + 2 = 10.
// Without settings the names are numbered from 1, as in SIGNAL1.
std::array<QString, 12> EventRowNames(const ViewerSettingsValues* s)
{
    std::array<QString, 12> names;
    for (int i = 0; i < 4; ++i) {
        names[std::size_t(i)] = s ? s->signalNames[std::size_t(i)] : FormatC("SIGNAL%d", i + 1);
        names[std::size_t(4 + i)] = s ? s->eventSourceNames[std::size_t(i)] : FormatC("EVENT%d", i + 1);
        names[std::size_t(8 + i)] = s ? s->alarmInputNames[std::size_t(i)] : FormatC("ALARM%d", i + 1);
    }
    return names;
}

CWndSensorInfo::CWndSensorInfo(QWidget* parent) : QWidget(parent)
{
    // Qt no longer clears the background before a paint event, so Draw must cover the whole widget
    // itself; its white fill does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

int CWndSensorInfo::UpdateCurrentSample()
{
    m_currentIndex = FindCurrentSample(m_samples, m_currentTime);
    // With no sample found, a blank one replaces the last, so that CurrentSample() does not go on
    // giving values from an earlier time.
    m_currentSample = m_currentIndex >= 0 ? m_samples[std::size_t(m_currentIndex)] : HX_SensorInfo{};
    return m_currentIndex;
}

void CWndSensorInfo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    DrawToDC(p, size());
}

void CWndSensorInfo::DrawToDC(QPainter& painter, QSize size)
{
    // Draw changes the pen, brush, font and render hint. Saving and restoring hands the caller's
    // painter back as it came.
    painter.save();
    Draw(painter, size);
    painter.restore();
}

void CWndSensorInfo::Draw(QPainter& p, QSize size)
{
    // Painting also refreshes CurrentIndex() and CurrentSample(), since the time or the sample
    // list may have changed since the last call.
    const int current = UpdateCurrentSample();
    const bool useMile = m_settings && m_settings->useMile;
    const GraphScales scales = m_settings ? GraphScales::From(m_settings->graphMaxSpeed, m_settings->graphMaxG,
                                                              m_settings->graphMaxRpm)
                                          : GraphScales{};
    // The UTF-8 copy is a temporary that lives until the end of this whole statement, so the
    // pointer stays valid while FormatC reads it.
    const QString unitText = FormatC(
        "(%s)", (useMile ? GetLangText(u"GUI", u"MPH", QStringLiteral("MPH"))
                         : GetLangText(u"GUI", u"KMPH", QStringLiteral("KMPH")))
                    .toUtf8()
                    .constData());

    const QPen gridPen(QColor(200, 200, 200), 1);
    const QPen axisPen(Qt::black, 2);
    QPen minorPen(QColor(230, 230, 230), 1);
    minorPen.setStyle(Qt::DotLine);

    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    // The same event mask goes to GraphEventRows below; plot and rows must be worked out from one
    // mask to fit together.
    const PlotArea P = GraphPlotArea(size.width(), size.height(), m_selection.eventMask);
    const QFont labelFont = GraphLabelFont();
    const QFont rowFont = GraphRowFont();

    // Vertical lines: -15 s .. +5 s, the current time on the axis line.
    static const char* const kTimeLabels[] = {"-15", "-10", "-5", " 0", " 5"};
    p.setFont(labelFont);
    // There are 21 lines, one for each second, and line i stands for i - 15 seconds. Every fifth
    // is a main line with a label: i = 5 takes label 5 / 5 = 1, which is "-10", and i = 15 is the
    // current time.
    for (int i = 0; i <= 20; ++i) {
        const int x = GridLineX(P, i);
        p.setPen(i % 5 ? minorPen : (i == 15 ? axisPen : gridPen));
        p.drawLine(x, P.top, x, P.bottom);
        if (i % 5 == 0) {
            p.setPen(Qt::black);
            QString label = QString::fromLatin1(kTimeLabels[i / 5]);
            if (i == 0)
                label += QStringLiteral(" (") + GetLangText(u"GUI", u"SECOND", QStringLiteral("SECOND")) +
                         QLatin1Char(')');
            textLeft(p, x - 7, 5, label);
        }
    }
    // Horizontal lines with the scales.
    for (int i = 0; i <= 20; ++i) {
        const int y = GridLineY(P, i);
        p.setPen(i % 5 ? minorPen : (i == 10 ? axisPen : gridPen));
        p.drawLine(P.left, y, P.right, y);
        if (i % 5)
            continue;
        p.setPen(Qt::black);
        if (i == 0) {
            textRight(p, P.left - 3, y, LeftScaleText(0, scales));
            textRight(p, P.left, y + 13, unitText);
            textLeft(p, P.right + 4, y, RightScaleText(0, scales));
            textLeft(p, P.right + 4, y + 13, QStringLiteral("(G)   (rpm)"));
            const struct { const char* text; QColor colour; int dx, dy; } inside[] = {
                {"X", kGX, 10, 0}, {"Y", kGY, 20, 0}, {"Z", kGZ, 30, 0},
                {"RPM", kRpm, 10, 17}, {"GPS", kGps, 35, 17}, {"Pulse", kPulse, 60, 17}};
            for (const auto& t : inside) {
                p.setPen(t.colour);
                textLeft(p, P.left + t.dx, y + t.dy, QString::fromLatin1(t.text));
            }
        } else {
            textRight(p, P.left - 4, y - 7, LeftScaleText(i, scales));
            textLeft(p, P.right + 4, y - 7, RightScaleText(i, scales));
        }
    }

    // Event rows.
    const std::vector<EventRow> rows = GraphEventRows(P, m_selection.eventMask);
    const std::array<QString, 12> names = EventRowNames(m_settings);
    p.setFont(rowFont);
    for (const EventRow& row : rows) {
        p.setPen(gridPen);
        // Without a brush the frame leaves the white ground and the grid inside it untouched.
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(QPoint(P.left - 2, row.top), QPoint(P.right + 2, row.bottom)));
        p.setPen(row.dark ? QColor(Qt::black) : kLight);
        textRight(p, P.left - 4, row.top - 1, names[std::size_t(row.bit)]);
        textLeft(p, P.right + 4, row.top - 1, names[std::size_t(row.bit)]);
    }

    // With no current sample the picture ends here: grid, scales and named rows, but no curves or
    // bars.
    if (current < 0)
        return;
    // A found sample is drawn wherever it lies, the first one included.
    const int n = int(m_samples.size());
    const int start = CurveStart(current);
    std::vector<int> xs;
    // Each x gathered here is the left end of a segment from sample j to j + 1, hence the test
    // that j + 1 exists. With 10 samples, start 5 and the forward limit not reached, j runs from 5
    // to 8 and gives four positions.
    for (int j = start; j + 1 < n && j - current <= kSegmentsAfter; ++j)
        xs.push_back(SampleX(P, j, current));
    // No segment exists when the start is already the last sample, as with a single sample.
    if (xs.empty())
        return;
    // Adds the right end of the last segment. In the example above this is sample 5 + 4 = 9, so
    // five positions bound four segments.
    xs.push_back(SampleX(P, start + int(xs.size()), current));

    // Curves: only the band of the plot shows them.
    p.save();
    p.setClipRect(QRect(0, P.top, size.width(), P.height() + 1));
    const struct {
        SensorTrack track;
        QColor colour;
    } curves[] = {{kTrackGX, kGX}, {kTrackGY, kGY}, {kTrackGZ, kGZ}, {kTrackGps, kGps}, {kTrackPulse, kPulse}, {kTrackRpm, kRpm}};
    for (const auto& c : curves) {
        if (!m_selection.tracks[std::size_t(c.track)])
            continue;
        p.setPen(QPen(c.colour, 2));
        // Speeds go through the miles setting, while G and engine speed do not. The default branch
        // serves kTrackRpm, the one track of the table without a case of its own.
        auto yOf = [&](const HX_SensorInfo& s) {
            switch (c.track) {
            case kTrackGX: return GValueY(P, s.gX, scales);
            case kTrackGY: return GValueY(P, s.gY, scales);
            case kTrackGZ: return GValueY(P, s.gZ, scales);
            case kTrackGps: return SpeedValueY(P, s.gpsSpeed, useMile, scales);
            case kTrackPulse: return SpeedValueY(P, s.pulseSpeed, useMile, scales);
            default: return RpmValueY(P, s.rpm, scales);
            }
        };
        for (std::size_t k = 0; k + 1 < xs.size(); ++k) {
            // Position k belongs to sample start + k: with start 40 and k 3 the line joins samples
            // 43 and 44.
            const std::size_t j = std::size_t(start) + k;
            p.drawLine(xs[k], yOf(m_samples[j]), xs[k + 1], yOf(m_samples[j + 1]));
        }
    }
    // The clip must be lifted before the bars, as their rows lie outside the band of the plot.
    p.restore();

    // Event bars.
    for (const EventRow& row : rows) {
        p.setPen(QPen(row.dark ? QColor(Qt::black) : kLight, 5));
        for (std::size_t k = 0; k + 1 < xs.size(); ++k) {
            // A bar covers the time from a sample carrying the bit to the next sample, so
            // neighbouring samples with the bit join into one line. The last sample only ends a
            // segment; its own bits draw nothing.
            if (SampleRowBits(m_samples[std::size_t(start) + k]) & (1 << row.bit))
                p.drawLine(xs[k], row.centre, xs[k + 1], row.centre);
        }
    }
}

}  // namespace tl
