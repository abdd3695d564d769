#include "player/export/meta/MetaExport.h"

#include "common/FileIo.h"
#include "player/core/GpsHelpers.h"
#include "player/core/TimeHelpers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tl {

namespace {

// The file gets the text in blocks of about this size: small enough that
// the block's buffer costs few fresh pages (each a page fault), large enough
// that the writes are few.
constexpr std::size_t kWriteBlock = std::size_t(128) << 10;

// A placemark needs a fix and a position that exists on the globe.
bool PlacemarkPosition(const MediaFrameInfo& info)
{
    return HasGpsFix(info) && PossiblePosition(info);
}

}  // namespace

std::int64_t MetaSpanSeconds(const SYSTEMTIME& start, const SYSTEMTIME& end)
{
    return SystemTimeToTime(end) - SystemTimeToTime(start) + 1;
}

MetaExportOutcome RunMetaExport(const MetaExportJob& job, const std::atomic<bool>& cancel,
                                const std::function<void(int seconds)>& progress)
{
    const bool kml = job.format == MetaFormatKind::Kml;
    MetaExportOutcome outcome;
    outcome.code = kml ? kMetaKmlFailed : kMetaCsvFailed;
    const std::int64_t t0 = SystemTimeToTime(job.spanStart);
    const std::int64_t t1 = SystemTimeToTime(job.spanEnd);
    if (t1 < t0) {
        outcome.error = QStringLiteral("the span ends before it starts");
        return outcome;
    }
    const std::int64_t spanSeconds = t1 - t0 + 1;

    // The recording on screen, read as every following one is.
    CInfoFrameIdx index(job.indexSettings);
    index.SetTrackOnly(true);  // the records written and those that say where the times go
    if (!index.LoadFile(job.recording, false, false)) {
        outcome.error = QStringLiteral("%1: %2").arg(job.recording, index.LastLoad().error);
        return outcome;
    }
    outcome.recordings = 1;

    AtomicFile file(UniqueFileName(job.outputPath));
    if (!file.open()) {
        outcome.error = file.errorString();
        return outcome;
    }
    std::string text;
    text.reserve(kWriteBlock + (kWriteBlock >> 2));
    bool writeFailed = false;
    auto flush = [&] {
        if (!writeFailed && !file.write(text.data(), qint64(text.size())))
            writeFailed = true;
        text.clear();
    };

    KmlDocument document(job.texts, job.dateFormat, job.useMile);
    SYSTEMTIME start = job.spanStart;
    start.wMilliseconds = 0;
    const std::int64_t interval = std::max(1, job.intervalSeconds);
    if (kml) {
        document.AppendHeader(text, start, job.spanEnd);
        // At most one placemark a second of the span, one every interval.
        document.ReserveRoutes(std::size_t(std::min<std::int64_t>(spanSeconds, kMetaMaxSpanSeconds) / interval + 1));
    }
    std::int64_t lastPlacemark = 0;
    int lastProgress = -1;
    auto report = [&](std::int64_t t) {
        const int seconds = int(std::clamp<std::int64_t>(t - t0, 0, spanSeconds));
        if (progress && seconds != lastProgress)
            progress(lastProgress = seconds);
    };

    bool cancelled = false;
    for (;;) {
        const FrameRecords& records = index.Records();
        const std::size_t n = records.size();
        std::int64_t lastTime = std::numeric_limits<std::int64_t>::min();
        bool ended = false;
        for (std::size_t i = 0; i < n; ++i) {
            if (cancel.load(std::memory_order_relaxed)) {
                cancelled = true;
                break;
            }
            const MediaFrameInfo& info = records[i].info;
            const std::int64_t t = info.time;
            if (t > t1) {
                ended = true;
                break;
            }
            lastTime = t;
            // A record in the start second itself is not taken.
            if (info.kind == kFrameSensor && t > t0) {
                ++outcome.records;
                if (!kml) {
                    AppendCsvLine(text, info);
                    ++outcome.written;
                } else if (t % interval == 0 && t != lastPlacemark && PlacemarkPosition(info)) {
                    document.AppendPlacemark(text, info);
                    lastPlacemark = t;
                    ++outcome.written;
                }
            }
            if (i % 50 == 0)
                report(t);
            if (text.size() >= kWriteBlock)
                flush();
            if (writeFailed)
                break;
        }
        if (cancelled || ended || writeFailed || n == 0 || lastTime >= t1)
            break;
        // The span goes on in the next recording of the list.
        const QString next = index.GetNextFileName(index.GetFilePath());
        if (next.isEmpty() || cancel.load())
            break;
        index.Reset();
        if (!index.LoadFile(next, false, false)) {
            // Listed but unreadable (the card went away?): a part of the
            // span is no export.
            outcome.unreadRecording = next;
            outcome.error = QStringLiteral("%1: %2").arg(next, index.LastLoad().error);
            break;
        }
        ++outcome.recordings;
        if (cancel.load()) {
            cancelled = true;
            break;
        }
    }
    cancelled = cancelled || cancel.load();

    if (cancelled) {
        file.cancel();
        outcome.code = kml ? kMetaKmlCancelled : kMetaCsvCancelled;
        return outcome;
    }
    if (!outcome.unreadRecording.isEmpty()) {
        file.cancel();
        return outcome;
    }
    if (outcome.written == 0) {
        file.cancel();
        outcome.noData = true;
        outcome.error = kml ? QStringLiteral("no record of the span has a GPS position at a placemark time")
                            : QStringLiteral("no GPS or sensor record lies in the span");
        return outcome;
    }
    if (kml)
        document.AppendClosing(text, kWriteBlock, [&](std::string&) { flush(); });
    flush();
    if (writeFailed || !file.commit()) {
        file.cancel();
        outcome.error = file.errorString();
        return outcome;
    }
    report(t1 + 1);
    outcome.path = file.targetPath();
    outcome.code = kml ? kMetaKmlDone : kMetaCsvDone;
    return outcome;
}

}  // namespace tl
