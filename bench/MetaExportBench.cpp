// The track export of a day: a day of generated recordings (1440 recordings
// of a minute, one camera at 5 frames a second, GPS and sensor records every
// 100 ms) exported as KML at interval 1 and as CSV, each against a plain
// read of the recordings' .mdx files (every file read whole into a buffer),
// with the files in the page cache. Prints, for each, the least of RUNS runs
// in wall-clock time and in the thread's CPU time (user and kernel: what a
// busy machine disturbs least), and the ratios. The output folder is that of
// QTemporaryDir (TMPDIR): on a disk the exports' times include the sync of
// their file, on tmpfs they do not. Writing the day's card takes about a minute and 3 GB; give the
// folder of one written before to reuse it.
//   meta_export_bench [RUNS] [CARD_FOLDER]
#include "bench/ReadTiming.h"
#include "player/export/meta/MetaExport.h"
#include "player/shell/RecordingRows.h"
#include "tools/samplecard/SampleCard.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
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
    QString card = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temp.filePath(QStringLiteral("card"));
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
    // The recording list: the recordings of the card's day folders, in name-time order.
    QStringList recordings = tl::ListRecordingFiles(card + QStringLiteral("/media"));
    tl::MakeRecordingRows(recordings, tl::RowOptions{});
    if (recordings.isEmpty()) {
        std::fprintf(stderr, "no recordings in %s\n", qPrintable(card));
        return 1;
    }
    QStringList indexes;
    for (const QString& r : recordings)
        indexes << r.left(r.size() - 4) + QStringLiteral(".mdx");

    tl::MetaExportJob job;
    job.recording = recordings.front();
    job.indexSettings.recordingList = recordings;
    job.intervalSeconds = 1;
    {
        tl::CInfoFrameIdx first(job.indexSettings);
        if (!first.LoadFile(job.recording, false, false)) {
            std::fprintf(stderr, "cannot load %s\n", qPrintable(job.recording));
            return 1;
        }
        const std::int64_t start = first.StartMs() / 1000;
        job.spanStart = tl::MsToSystemTime(start * 1000);
        job.spanEnd = tl::MsToSystemTime((start + tl::kMetaMaxSpanSeconds - 1) * 1000 + 999);
    }
    job.texts = tl::MetaTexts::FromLanguage();
    QTemporaryDir out;

    std::vector<char> buffer(std::size_t(1) << 20);
    std::int64_t bytes = ReadAll(indexes, buffer);  // into the page cache
    Times read, kml, csv;
    tl::MetaExportOutcome kmlOutcome, csvOutcome;
    const std::atomic<bool> cancel{false};
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        double cpu = CpuMs();
        bytes = ReadAll(indexes, buffer);
        read.wall.push_back(double(t.nsecsElapsed()) / 1e6);
        read.cpu.push_back(CpuMs() - cpu);

        for (const auto& [format, times, outcome] :
             {std::tuple{tl::MetaFormatKind::Kml, &kml, &kmlOutcome}, std::tuple{tl::MetaFormatKind::Csv, &csv, &csvOutcome}}) {
            job.format = format;
            job.outputPath = out.filePath(QStringLiteral("day%1").arg(i)) +
                             (format == tl::MetaFormatKind::Kml ? QStringLiteral(".kml") : QStringLiteral(".csv"));
            t.restart();
            cpu = CpuMs();
            *outcome = tl::RunMetaExport(job, cancel);
            times->wall.push_back(double(t.nsecsElapsed()) / 1e6);
            times->cpu.push_back(CpuMs() - cpu);
            if (!outcome->Done()) {
                std::fprintf(stderr, "export failed: %s\n", qPrintable(outcome->error));
                return 1;
            }
            QFile::remove(outcome->path);
        }
    }
    std::printf("recordings %lld, .mdx bytes %lld, output in %s\n", static_cast<long long>(recordings.size()),
                static_cast<long long>(bytes), qPrintable(out.path()));
    std::printf("%-36s %10s %10s %12s %12s\n", "", "wall ms", "CPU ms", "wall ratio", "CPU ratio");
    auto line = [&](const QString& what, const Times& t) {
        std::printf("%-36s %10.1f %10.1f %11.2fx %11.2fx\n", qPrintable(what), Least(t.wall), Least(t.cpu),
                    Least(t.wall) / Least(read.wall), Least(t.cpu) / Least(read.cpu));
    };
    line(QStringLiteral("plain read of the .mdx files"), read);
    line(QStringLiteral("KML, interval 1 (%1 placemarks)").arg(kmlOutcome.written), kml);
    line(QStringLiteral("CSV (%1 lines)").arg(csvOutcome.written), csv);
    return 0;
}
