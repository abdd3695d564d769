/*
 * Turns one frame record into texts with fixed columns and paints them as a single row. The
 * setters store their values and go through refresh, which compares the new texts with m_drawn and
 * asks for a repaint only on a difference. paintEvent builds the texts afresh and is the one place
 * that updates m_drawn, so the comparison is with what was last painted.
 */
#include "WndMapInfo.h"

#include "common/LangText.h"
#include "common/Text.h"
#include "player/control/ControlFonts.h"
#include "player/core/GpsHelpers.h"
#include "player/core/TextHelpers.h"
#include "player/core/TimeHelpers.h"

#include <QPainter>

#include <algorithm>

namespace tl {

namespace {

constexpr double kMilesPerKm = 0.621371192237334;
constexpr double kYardsPerMetre = 1.0936132983377078;
const QString kNoPosition = QStringLiteral("-\u02DA--\u2032--.--\u2033 ");

// "37˚24′44.36″ N": the position text with a blank before the hemisphere.
QString stripPosition(const QString& text)
{
    QString t = text;
    // For an empty text the insert position would be -1, so it passes unchanged.
    if (!t.isEmpty())
        t.insert(t.size() - 1, QLatin1Char(' '));
    return t;
}

}  // namespace

std::vector<MapInfoText> MapInfoTexts(const FrameIndexRecord& record, bool useMile, int dateFormat,
                                      int timeFormat)
{
    const MediaFrameInfo& r = record.info;
    // Status 1 is the only one whose measurements are shown. Status 0 reads "GPS Off", any other
    // value "No GPS", and both put dashes in place of the numbers.
    const bool valid = r.gpsStatus == 1;
    std::vector<MapInfoText> out;
    // No record yet (or cleared): nothing to tell, not the zero time of 1970.
    if (r.time == 0 && r.milliseconds == 0 && !valid)
        return out;

    if (valid)
        out.push_back({5, false, QStringLiteral("GPS")});
    else
        out.push_back({5, false, r.gpsStatus == 0 ? QStringLiteral("GPS Off") : QStringLiteral("No GPS")});

    // A speed of 100 shows as "62.14" in miles. Without miles the fraction is cut off, not
    // rounded: 99.9 shows as 99.
    if (!valid)
        out.push_back({80, true, QStringLiteral("---")});
    else if (useMile)
        out.push_back({80, true, FormatC("%3.02f", r.gpsSpeed * kMilesPerKm)});
    else
        out.push_back({80, true, FormatC("%3d", int(r.gpsSpeed))});

    out.push_back({83, false,
                   useMile ? GetLangText(u"GUI", u"MPH", QStringLiteral("MPH"))
                           : GetLangText(u"GUI", u"KMPH", QStringLiteral("KMPH"))});

    // The course text is appended with or without a valid position; only the degrees turn into
    // dashes.
    const QString course = GetCourseText(float(r.heading));
    out.push_back({160, true, (valid ? FormatC("%d\u02DA", int(r.heading)) : QStringLiteral("--\u02DA")) + course});

    if (!valid)
        out.push_back({230, true, useMile ? QStringLiteral("--- yard") : QStringLiteral("--- m")});
    else if (useMile)
        out.push_back({230, true, FormatC("%3.02f yard", r.altitude * kYardsPerMetre)});
    else
        out.push_back({230, true, FormatC("%3d m", int(r.altitude))});

    // Date and time do not depend on the GPS state. Milliseconds are cut to hundredths: 987 gives
    // 98.
    const SYSTEMTIME st = MsToSystemTime(RecordTimeMs(r));
    out.push_back({250, false,
                   FormatDateText(st.wYear, st.wMonth, st.wDay, dateFormat) +
                       FormatTimeText(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds / 10, true, timeFormat)});

    out.push_back({400, false, valid ? stripPosition(FormatLatitudeText(r.latitude)) : kNoPosition});
    out.push_back({480, false, valid ? stripPosition(FormatLongitudeText(r.longitude)) : kNoPosition});
    return out;
}

CWndMapInfo::CWndMapInfo(QWidget* parent) : QWidget(parent)
{
    // Qt does not erase the background of such a widget, so paintEvent has to cover the whole
    // rectangle itself, which its first fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CWndMapInfo::SetRecord(const FrameIndexRecord& record)
{
    m_record = record;
    refresh();
}

void CWndMapInfo::ClearRecord()
{
    // The empty record yields no texts, so the next paint leaves just the background and the top
    // line.
    m_record = FrameIndexRecord{};
    refresh();
}

void CWndMapInfo::SetFormats(bool useMile, int dateFormat, int timeFormat)
{
    m_useMile = useMile;
    m_dateFormat = dateFormat;
    m_timeFormat = timeFormat;
    refresh();
}

void CWndMapInfo::refresh()
{
    const std::vector<MapInfoText> texts = MapInfoTexts(m_record, m_useMile, m_dateFormat, m_timeFormat);
    // The sizes must be compared first: std::equal takes no end for m_drawn and would read past it
    // if it were shorter.
    const bool same = texts.size() == m_drawn.size() &&
                      std::equal(texts.begin(), texts.end(), m_drawn.begin(), [](const auto& a, const auto& b) {
                          return a.x == b.x && a.rightAligned == b.rightAligned && a.text == b.text;
                      });
    if (!same)
        update();
}

void CWndMapInfo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(100, 100, 110));
    p.setPen(QPen(QColor(150, 150, 160), 1));
    p.drawLine(0, 0, width(), 0);
    p.setPen(Qt::white);
    const QFont font = ControlFont(5);
    p.setFont(font);
    const QFontMetrics metrics(font);
    const int baseline = 3 + metrics.ascent();
    // A text wider than its column pushes the next one to the right rather
    // than running into it (the face that stands in for the recorder's font
    // is wider).
    int end = 0;
    // Stored here rather than in refresh, so that m_drawn does not run ahead of the screen while a
    // repaint is still waiting.
    m_drawn = MapInfoTexts(m_record, m_useMile, m_dateFormat, m_timeFormat);
    for (const MapInfoText& t : m_drawn) {
        const int w = metrics.horizontalAdvance(t.text);
        int x = t.rightAligned ? t.x - w : t.x;
        // Only texts that start at their column can move; right-aligned ones keep their end. The
        // speed ends at 80, so the unit meant for 83 is drawn at 84, and a text ending at 398
        // moves the one at 400 to 402.
        if (!t.rightAligned && end > 0 && x < end + 4)
            x = end + 4;
        p.drawText(x, baseline, t.text);
        end = x + w;
    }
}

}  // namespace tl
