/*
 * Walks one recording file and turns what was read into a JSON report plus an exit code. RunWalk
 * checks the arguments, gets a WalkResult from WalkMediaFile and hands it to WalkReport, which
 * reads it without changing it. WalkReport tallies the records in a single pass, then writes the
 * tallies out by kind and by segment. A report is built even for an unusable file, so the caller
 * still sees the error and the counts.
 */
#include "tools/trkprobe/Probe.h"

#include <QDateTime>
#include <QJsonArray>

#include <map>

namespace tl::trkprobe {
namespace {

// An unlisted kind keeps its number, so 9 becomes "kind9" and gets its own key in byKind.
QString KindName(int kind)
{
    switch (kind) {
    case kFrameVideo: return QStringLiteral("video");
    case kFrameAudio: return QStringLiteral("audio");
    case kFrameExternal: return QStringLiteral("external");
    case kFrameSensor: return QStringLiteral("sensor");
    default: return QStringLiteral("kind%1").arg(kind);
    }
}

QJsonObject TimeValue(const MediaFrameInfo& r)
{
    // Formatting as UTC adds no offset from the machine's time zone, so text and ms agree: 0 gives
    // 1970-01-01 00:00:00.000.
    const qint64 ms = ZonedTimeMs(r);
    return QJsonObject{
        {QStringLiteral("ms"), double(ms)},
        {QStringLiteral("text"),
         QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))},
    };
}

QString FixedText(const char16_t* text, int size)
{
    // A full field may have no terminator, so the size is tested before each character is read.
    int n = 0;
    while (n < size && text[n])
        ++n;
    return QString::fromUtf16(text, n);
}

}  // namespace

QJsonObject WalkReport(const QString& path, const WalkResult& walk)
{
    QJsonObject report;
    report[QStringLiteral("file")] = path;
    report[QStringLiteral("usable")] = walk.usable;
    if (!walk.error.isEmpty())
        report[QStringLiteral("error")] = walk.error;
    report[QStringLiteral("segments")] = walk.segments;
    report[QStringLiteral("records")] = double(walk.records.size());
    report[QStringLiteral("damagedTail")] = walk.damagedTail;
    if (walk.recordLimitReached)
        report[QStringLiteral("recordLimitReached")] = true;
    if (walk.segments > 0) {
        report[QStringLiteral("channelCount")] = walk.streamHeader.channelCount;
        // Reports only whether the value is nonzero, never the value itself.
        report[QStringLiteral("password")] = walk.streamHeader.password != 0;
        report[QStringLiteral("vehicleId")] = FixedText(walk.streamHeader.vehicleId, 30);
        report[QStringLiteral("driverId")] = FixedText(walk.streamHeader.driverId, 30);
    }

    struct KindCount {
        qint64 total = 0;
        std::map<int, qint64> channels;
        qint64 keyFrames = 0;
    };
    std::map<int, KindCount> kinds;
    std::map<int, qint64> perSegment;
    for (const WalkedRecord& w : walk.records) {
        KindCount& k = kinds[w.info.kind];
        ++k.total;
        ++k.channels[w.info.channel];
        if (w.info.kind == kFrameVideo && w.info.frameType == 2)
            ++k.keyFrames;
        ++perSegment[w.segment];
    }
    QJsonObject byKind;
    for (const auto& [kind, k] : kinds) {
        QJsonObject o;
        o[QStringLiteral("total")] = double(k.total);
        QJsonObject ch;
        for (const auto& [c, n] : k.channels)
            ch[QString::number(c)] = double(n);
        o[QStringLiteral("channels")] = ch;
        if (kind == kFrameVideo)
            o[QStringLiteral("keyFrames")] = double(k.keyFrames);
        byKind[KindName(kind)] = o;
    }
    report[QStringLiteral("byKind")] = byKind;
    QJsonArray segs;
    // Goes by segment number, not by map entry, so a segment without records keeps its place: 5
    // records in segment 0 and 4 in segment 2 of three give [5, 0, 4].
    for (int s = 0; s < walk.segments; ++s)
        segs.append(double(perSegment.count(s) ? perSegment.at(s) : 0));
    report[QStringLiteral("recordsPerSegment")] = segs;
    // First and last follow the order of the records, not their times.
    if (!walk.records.empty()) {
        report[QStringLiteral("first")] = TimeValue(walk.records.front().info);
        report[QStringLiteral("last")] = TimeValue(walk.records.back().info);
    }
    return report;
}

CommandResult RunWalk(const QStringList& args)
{
    CommandResult r;
    if (args.size() != 1) {
        // 2 marks wrong usage, apart from 1 for an unusable file.
        r.exitCode = 2;
        r.report[QStringLiteral("error")] = QStringLiteral("usage: trkprobe walk FILE.mdt");
        return r;
    }
    const WalkResult walk = WalkMediaFile(args[0]);
    r.report = WalkReport(args[0], walk);
    r.exitCode = walk.usable ? 0 : 1;
    return r;
}

}  // namespace tl::trkprobe
