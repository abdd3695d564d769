// trkprobe events CARD | FILE.mdt... [--from "YYYY-MM-DD HH:MM:SS"]
//                 [--to "YYYY-MM-DD HH:MM:SS"] [--driving MASK]
//                 [--recording MASK] [--alarm MASK] [--signal MASK]
// The event search as the player's search window runs it, through the same
// collection, compact loads and scan: the normal and event recordings of a
// card (or of a folder holding a card's copy), or the files given as the
// file list. One JSON line a row. Without a mask option every criterion is
// chosen; with one or more, only the masks given (numbers, 0x for hex).
// Without --from or --to the range is open at that end. Exit code 1 when
// there is no recording, or when one listed or given cannot be found (a card
// taken out or moved, a file that does not exist). Event names are the
// language keys (TURN or TURNLEFT by the first recording's recorder type);
// alarm and signal names are the card's titles (the defaults for files).
#include "tools/trkprobe/Probe.h"

#include "player/export/search/EventSearch.h"
#include "player/shell/CardInfo.h"
#include "player/shell/RecordingRows.h"

#include <QDir>
#include <QFileInfo>

#include <charconv>
#include <cstdio>

namespace tl::trkprobe {

namespace {

std::optional<unsigned> ParseMask(const QString& text, unsigned limit)
{
    bool ok = false;
    const unsigned v = text.toUInt(&ok, 0);
    if (!ok || v > limit)
        return std::nullopt;
    return v;
}

void AppendNumber(std::string& out, std::int64_t v)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

}  // namespace

std::string EventsOutput(const QStringList& args, int* exitCode, QString* error)
{
    auto fail = [&](int code, const QString& why) {
        *exitCode = code;
        if (error)
            *error = why;
        return std::string();
    };
    EventSearchJob job;
    job.from = MakeSystemTime(1970, 1, 1);
    job.to = MakeSystemTime(2106, 2, 7, 6, 28, 14);  // the last second a record's time can hold
    EventCriteria masks;
    bool maskGiven = false;
    QStringList inputs;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if ((a == QLatin1String("--from") || a == QLatin1String("--to")) && hasValue) {
            const auto t = ParseTimeArgument(args[++i]);
            if (!t)
                return fail(2, a + QStringLiteral(" must be \"YYYY-MM-DD HH:MM:SS\""));
            (a == QLatin1String("--from") ? job.from : job.to) = *t;
        } else if ((a == QLatin1String("--driving") || a == QLatin1String("--recording") ||
                    a == QLatin1String("--alarm") || a == QLatin1String("--signal")) &&
                   hasValue) {
            const bool signal = a == QLatin1String("--signal");
            const auto m = ParseMask(args[++i], signal ? 0xFFu : 0xFFFFu);
            if (!m)
                return fail(2, a + QStringLiteral(" takes a number"));
            maskGiven = true;
            if (a == QLatin1String("--driving"))
                masks.driving = std::uint16_t(*m & EventCriteria::kAllDriving);
            else if (a == QLatin1String("--recording"))
                masks.recording = std::uint16_t(*m & EventCriteria::kAllRecording);
            else if (a == QLatin1String("--alarm"))
                masks.alarm = std::uint16_t(*m & 0x0F);
            else
                masks.signal = std::uint8_t(*m & 0x0F);
        } else if (!a.startsWith(QLatin1String("--"))) {
            inputs.append(a);
        } else {
            return fail(2, QStringLiteral("unknown option ") + a);
        }
    }
    if (inputs.isEmpty())
        return fail(2, QStringLiteral("no card or recording given"));
    job.criteria = maskGiven ? masks : EventCriteria::All();

    // A card opens as its normal and event lists; files as the file list.
    QString cardRoot;
    CardTitles titles;
    if (inputs.size() == 1 && QFileInfo(inputs[0]).isDir()) {
        cardRoot = QDir::cleanPath(QFileInfo(inputs[0]).absoluteFilePath());
        const CardRecordings lists = BuildRecordingLists(cardRoot);
        job.normal = lists.normal;
        job.event = lists.event;
        titles = ReadCardTitles(cardRoot);
    } else {
        for (const QString& in : inputs) {
            if (QFileInfo(in).isDir())
                return fail(2, QStringLiteral("give one card folder, or recordings"));
            job.files.append(QDir::cleanPath(QFileInfo(in).absoluteFilePath()));
        }
    }

    EventSearchData data;
    std::vector<EventHit> hits;
    EventSearchReport report;
    report.hits = [&hits](std::vector<EventHit>&& batch) { hits.insert(hits.end(), batch.begin(), batch.end()); };
    const std::atomic<bool> cancel{false};
    const EventSearchEnd end = RunEventSearch(job, data, cancel, report);
    if (data.paths.isEmpty())
        return fail(1, QStringLiteral("no recordings"));
    // A recording listed (or given) that is not there: no rows stand for it.
    if (end == EventSearchEnd::Failed)
        return fail(1, data.failure);

    const std::uint8_t recorderType = data.FirstRecorderType();
    const auto key = [](const char* k) { return QString::fromLatin1(k); };
    std::string out;
    int n = 0;
    for (const EventHit& h : hits) {
        const QString path = data.loaded[std::size_t(h.index)]->GetFilePath();
        const SYSTEMTIME t = MsToSystemTime(h.ms);
        out += "{\"n\":";
        AppendNumber(out, ++n);
        out += ",\"time\":";
        AppendJsonString(out, QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay,
                                                t.wHour, t.wMinute, t.wSecond));
        out += ",\"ms\":";
        AppendNumber(out, h.ms);
        out += ",\"events\":";
        AppendJsonString(out, EventNamesText(h.events, recorderType, key));
        out += ",\"alarms\":";
        AppendJsonString(out, BitTitlesText(h.alarms, titles.alarmIn));
        out += ",\"signals\":";
        AppendJsonString(out, BitTitlesText(h.signalBits, titles.signal));
        out += ",\"list\":\"";
        out += RecordingKindKey(ClassifyRecording(path, cardRoot));
        out += "\",\"file\":";
        AppendJsonString(out, path);
        out += "}\n";
    }
    *exitCode = 0;
    return out;
}

CommandResult RunEvents(const QStringList& args)
{
    CommandResult result;
    QString error;
    const std::string out = EventsOutput(args, &result.exitCode, &error);
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (!error.isEmpty())
        std::fprintf(stderr, "trkprobe events: %s\n", qUtf8Printable(error));
    return result;
}

}  // namespace tl::trkprobe
