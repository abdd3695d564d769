/*
 * Finds where event bits rise between successive video records, and carries a marker's time
 * through its row text and back. FormatEventMarkerText and ParseEventMarkerTime agree only when
 * both get the same dateFormat, because the text does not say which order it uses. The parsed time
 * then goes to EventSeekTarget.
 */
#include "EventMarkers.h"

#include "common/Text.h"
#include "player/core/TimeHelpers.h"

#include <QRegularExpression>

#include <algorithm>

namespace tl {

std::vector<EventMarker> FindEventMarkers(RecordSpan records)
{
    std::vector<EventMarker> markers;
    const int n = int(records.size());
    int prev = -1;  // the last video record seen
    for (int j = 0; j < n; ++j) {
        const MediaFrameInfo& later = records[std::size_t(j)].info;
        if (later.kind != kFrameVideo)
            continue;
        // The first video record has nothing to compare with, so bits already set in it start no
        // marker.
        if (prev >= 0) {
            const std::uint16_t before = records[std::size_t(prev)].info.eventBits2;
            for (std::uint16_t bit : kEventMarkerBits) {
                // With before 0x0008 and later 0x0018 only 0x0010 rises. If 0x4000 and 0x0008 rise
                // together, the break leaves one marker, for 0x4000.
                if (!(before & bit) && (later.eventBits2 & bit)) {
                    markers.push_back({j, RecordTimeMs(later), later.eventBits2, bit, later.recorderType});
                    break;
                }
            }
        }
        prev = j;
    }
    return markers;
}

QString FormatEventMarkerText(std::int64_t timeMs, int dateFormat, const QString& eventName)
{
    const SYSTEMTIME st = MsToSystemTime(timeMs);
    const QByteArray name = eventName.toUtf8();
    switch (dateFormat) {
    case 1:
        return FormatC("%.2d.%.2d.%d %.2d:%.2d:%.2d.%.3d   [%s]", st.wMonth, st.wDay, st.wYear, st.wHour, st.wMinute,
                       st.wSecond, st.wMilliseconds, name.constData());
    case 2:
        return FormatC("%.2d.%.2d.%d %.2d:%.2d:%.2d.%.3d   [%s]", st.wDay, st.wMonth, st.wYear, st.wHour, st.wMinute,
                       st.wSecond, st.wMilliseconds, name.constData());
    default:
        return FormatC("%d.%.2d.%.2d %.2d:%.2d:%.2d.%.3d   [%s]", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
                       st.wSecond, st.wMilliseconds, name.constData());
    }
}

std::optional<std::int64_t> ParseEventMarkerTime(const QString& text, int dateFormat)
{
    // No end anchor: the blanks and the bracketed name after the milliseconds are ignored.
    static const QRegularExpression re(
        QStringLiteral("^\\s*(\\d+)\\.(\\d+)\\.(\\d+) (\\d+):(\\d+):(\\d+)\\.(\\d+)"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    int v[7];
    // Six digits at most keep toInt within range, however long the digit run is.
    for (int i = 0; i < 7; ++i)
        v[i] = m.captured(i + 1).left(6).toInt();
    int year = v[0], month = v[1], day = v[2];
    if (dateFormat == 1)
        month = v[0], day = v[1], year = v[2];
    else if (dateFormat == 2)
        day = v[0], month = v[1], year = v[2];
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    return SystemTimeToMs(MakeSystemTime(year, month, day, v[3], v[4], v[5], v[6]));
}

std::int64_t EventSeekTarget(std::int64_t markerMs, int preEventSeconds, std::int64_t recordingStartMs)
{
    // Marker 10000, 15 seconds before, start 2000: -5000 is raised to 2000.
    return std::max(markerMs - std::int64_t(preEventSeconds) * 1000, recordingStartMs);
}

}  // namespace tl
