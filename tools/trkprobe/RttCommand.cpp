// trkprobe rtt FILE.rtt: the minute table and the spans of one hour's
// record-time table, read as the player's calendar reads it.
#include "tools/trkprobe/Probe.h"

#include "common/FileIo.h"

#include "player/core/RecordTimeTableReader.h"

#include <QJsonArray>

namespace tl::trkprobe {

CommandResult RunRtt(const QStringList& args)
{
    CommandResult result;
    if (args.size() != 1) {
        result.exitCode = 2;
        return result;
    }
    QJsonArray logs;
    // Reading and counting share this callback, and logs goes into the report only at the end, so
    // the messages of both steps are kept.
    const RttLog log = [&logs](const QString& text) { logs.append(text); };
    const auto data = ReadRttHourFile(args[0], log);
    QJsonObject& r = result.report;
    r[QStringLiteral("file")] = args[0];
    r[QStringLiteral("readable")] = bool(data);
    // A file that CheckRegularFile has no complaint about but that still gives no data gets no
    // "error": it shows as "readable" false with exit code 1, plus whatever was logged.
    if (!data && !CheckRegularFile(args[0]).isEmpty())
        r[QStringLiteral("error")] = CheckRegularFile(args[0]);
    if (data) {
        const std::array<int, 60> counts = CountSpanMinutes(*data, log);
        r[QStringLiteral("layout")] = data->twoSections ? QStringLiteral("two-section") : QStringLiteral("one-section");
        r[QStringLiteral("cameraRows")] = data->rowCount;
        // The rows as the calendar stores them: shared minutes marked 255.
        const auto marked = MarkSharedMinutes(*data, counts);
        QJsonArray rows;
        // "cameraRows" above gives the row count as read, while the rows listed stop at
        // kRttMaxCameraRows, so "minutes" can be shorter than that count.
        for (int row = 0; row < std::min(data->rowCount, kRttMaxCameraRows); ++row) {
            QJsonArray minutes;
            for (int m = 0; m < 60; ++m)
                minutes.append(marked[std::size_t(row)][std::size_t(m)]);
            rows.append(minutes);
        }
        r[QStringLiteral("minutes")] = rows;
        QJsonArray coverage;
        for (int c : counts)
            coverage.append(c);
        // These are the counts the marking was based on, one for each of the 60 minutes.
        r[QStringLiteral("spanCounts")] = coverage;
        QJsonArray spans;
        for (const RttSpan& span : data->spans) {
            QJsonObject s;
            // JSON numbers are doubles, which hold whole numbers exactly up to 2^53.
            s[QStringLiteral("sequence")] = double(span.sequence);
            s[QStringLiteral("start")] = double(span.start);
            s[QStringLiteral("end")] = double(span.end);
            spans.append(s);
        }
        r[QStringLiteral("spans")] = spans;
    } else {
        result.exitCode = 1;
    }
    if (!logs.isEmpty())
        r[QStringLiteral("log")] = logs;
    return result;
}

}  // namespace tl::trkprobe
