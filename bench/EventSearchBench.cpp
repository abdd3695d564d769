// The event search over a day: a day of generated recordings (1440
// recordings of a minute, one camera at 5 frames a second) searched with
// every criterion over the whole day, loads and scan as the search window's
// worker runs them (a fresh loaded set each run), against a plain read of
// the recordings' .mdx files (every file read whole into a buffer), with the
// files in the page cache. Prints the least of RUNS runs in wall-clock time
// and in the thread's CPU time, and the ratios. Writing the day's card
// takes about a minute and 3 GB; give the folder of one written before to
// reuse it.
//   event_search_bench [RUNS] [CARD_FOLDER]
#include "bench/ReadTiming.h"
#include "player/export/search/EventSearch.h"
#include "player/shell/RecordingRows.h"
#include "tools/samplecard/SampleCard.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>


using namespace tl::bench;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir temp;
    const QString card = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temp.filePath(QStringLiteral("card"));
    if (!QFileInfo::exists(card + QStringLiteral("/media"))) {
        tl::samplecard::SampleCardOptions o;
        o.outDir = card;
        o.start = QStringLiteral("2024-03-15 00:00:00");
        o.durationSeconds = 86400;
        o.recordingSeconds = 60;
        o.channels = 1;
        o.fps = 5;
        o.width = 64;
        o.height = 48;
        std::fprintf(stderr, "writing a day of recordings into %s ...\n", qPrintable(card));
        const auto written = tl::samplecard::WriteSampleCard(o);
        if (!written.ok) {
            std::fprintf(stderr, "sample card: %s\n", qPrintable(written.error));
            return 1;
        }
    }
    // The card as the player opens it: its normal and event lists.
    const tl::CardRecordings lists = tl::BuildRecordingLists(card);
    tl::EventSearchJob job;
    job.normal = lists.normal;
    job.event = lists.event;
    job.from = tl::MakeSystemTime(1970, 1, 1);
    job.to = tl::MakeSystemTime(2106, 1, 1);
    job.criteria = tl::EventCriteria::All();
    QStringList indexes;
    for (const QString& r : tl::CollectRecordings(job.normal, job.event, {}))
        indexes << r.left(r.size() - 4) + QStringLiteral(".mdx");
    if (indexes.isEmpty()) {
        std::fprintf(stderr, "no recordings in %s\n", qPrintable(card));
        return 1;
    }

    std::vector<char> buffer(std::size_t(1) << 20);
    std::int64_t bytes = ReadAll(indexes, buffer);  // into the page cache
    Times read, search;
    std::size_t rows = 0;
    const std::atomic<bool> cancel{false};
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        double cpu = CpuMs();
        bytes = ReadAll(indexes, buffer);
        read.wall.push_back(double(t.nsecsElapsed()) / 1e6);
        read.cpu.push_back(CpuMs() - cpu);

        tl::EventSearchData data;
        rows = 0;
        tl::EventSearchReport report;
        report.hits = [&rows](std::vector<tl::EventHit>&& hits) { rows += hits.size(); };
        t.restart();
        cpu = CpuMs();
        tl::RunEventSearch(job, data, cancel, report);
        search.wall.push_back(double(t.nsecsElapsed()) / 1e6);
        search.cpu.push_back(CpuMs() - cpu);
    }
    std::printf("recordings %lld, .mdx bytes %lld, rows %zu\n", static_cast<long long>(indexes.size()),
                static_cast<long long>(bytes), rows);
    std::printf("%-36s %10s %10s %12s %12s\n", "", "wall ms", "CPU ms", "wall ratio", "CPU ratio");
    auto line = [&](const char* what, const Times& t) {
        std::printf("%-36s %10.1f %10.1f %11.2fx %11.2fx\n", what, Least(t.wall), Least(t.cpu),
                    Least(t.wall) / Least(read.wall), Least(t.cpu) / Least(read.cpu));
    };
    line("plain read of the .mdx files", read);
    line("event search, every criterion", search);
    return 0;
}
