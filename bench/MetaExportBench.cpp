// The track export of a day: a day of generated recordings (1440 recordings
// of a minute, one camera at 5 frames a second, GPS and sensor records every
// 100 ms) exported as KML at interval 1 and as CSV, each against a plain
// read of the recordings' .mdx files (every file read whole into a buffer),
// with the files in the page cache. Prints, for each, the least and the
// median of RUNS runs in wall-clock time and in the thread's CPU time (user
// and kernel: what a busy machine disturbs least), the page faults of a run,
// and the ratios. A plain write of a file of each export's size, synced as
// the export syncs its own, shows what writing the file costs by itself. The output folder is that of
// QTemporaryDir (TMPDIR): on a disk the exports' times include the sync of
// their file, on tmpfs they do not. Writing the day's card takes about a minute and 3 GB; give the
// folder of one written before to reuse it.
//   meta_export_bench [RUNS] [CARD_FOLDER]
#include "bench/ReadTiming.h"
#include "common/FileIo.h"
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
    // What any export must do besides its reading: write a file of its size
    // and sync it (AtomicFile, in 1 MB blocks from a buffer made before).
    std::vector<char> fill(std::size_t(1) << 20, 'x');
    auto plainWrite = [&](const QString& path, qint64 size) {
        tl::AtomicFile file(path);
        bool ok = file.open();
        for (qint64 done = 0; ok && done < size; done += qint64(fill.size()))
            ok = file.write(fill.data(), std::min<qint64>(qint64(fill.size()), size - done));
        ok = ok && file.commit();
        QFile::remove(path);
        return ok;
    };
    Times read, kml, csv, kmlWrite, csvWrite;
    qint64 kmlBytes = 0, csvBytes = 0;
    tl::MetaExportOutcome kmlOutcome, csvOutcome;
    const std::atomic<bool> cancel{false};
    auto measure = [](Times& times, auto&& work) {
        QElapsedTimer t;
        const double faults = PageFaults();
        const double cpu = CpuMs();
        t.start();
        const bool ok = work();
        times.wall.push_back(double(t.nsecsElapsed()) / 1e6);
        times.cpu.push_back(CpuMs() - cpu);
        times.faults.push_back(PageFaults() - faults);
        return ok;
    };
    for (int i = 0; i < runs; ++i) {
        measure(read, [&] { return (bytes = ReadAll(indexes, buffer)) > 0; });
        for (const auto& [format, times, outcome, size] :
             {std::tuple{tl::MetaFormatKind::Kml, &kml, &kmlOutcome, &kmlBytes},
              std::tuple{tl::MetaFormatKind::Csv, &csv, &csvOutcome, &csvBytes}}) {
            job.format = format;
            job.outputPath = out.filePath(QStringLiteral("day%1").arg(i)) +
                             (format == tl::MetaFormatKind::Kml ? QStringLiteral(".kml") : QStringLiteral(".csv"));
            measure(*times, [&] { return (*outcome = tl::RunMetaExport(job, cancel)).Done(); });
            if (!outcome->Done()) {
                std::fprintf(stderr, "export failed: %s\n", qPrintable(outcome->error));
                return 1;
            }
            *size = QFileInfo(outcome->path).size();
            QFile::remove(outcome->path);
        }
        for (const auto& [times, size] : {std::pair{&kmlWrite, kmlBytes}, std::pair{&csvWrite, csvBytes}}) {
            if (!measure(*times, [&] { return plainWrite(out.filePath(QStringLiteral("plain")), size); })) {
                std::fprintf(stderr, "cannot write into %s\n", qPrintable(out.path()));
                return 1;
            }
        }
    }
    std::printf("recordings %lld, .mdx bytes %lld, runs %d, output in %s\n", static_cast<long long>(recordings.size()),
                static_cast<long long>(bytes), runs, qPrintable(out.path()));
    std::printf("%-40s %9s %9s %9s %9s %8s %8s %8s\n", "", "wall ms", "CPU ms", "wall med", "CPU med", "faults",
                "wall x", "CPU x");
    auto line = [&](const QString& what, const Times& t) {
        std::printf("%-40s %9.1f %9.1f %9.1f %9.1f %8.0f %7.2fx %7.2fx\n", qPrintable(what), Least(t.wall),
                    Least(t.cpu), Median(t.wall), Median(t.cpu), Median(t.faults), Least(t.wall) / Least(read.wall),
                    Least(t.cpu) / Least(read.cpu));
    };
    line(QStringLiteral("plain read of the .mdx files"), read);
    line(QStringLiteral("KML, interval 1 (%1 placemarks)").arg(kmlOutcome.written), kml);
    line(QStringLiteral("CSV (%1 lines)").arg(csvOutcome.written), csv);
    line(QStringLiteral("plain write + sync, KML's %1 MB").arg(double(kmlBytes) / 1e6, 0, 'f', 1), kmlWrite);
    line(QStringLiteral("plain write + sync, CSV's %1 MB").arg(double(csvBytes) / 1e6, 0, 'f', 1), csvWrite);
    std::printf("(least of the runs; med: their median; faults: page faults of a run, median; x: least over the "
                "plain read's least)\n");
    return 0;
}
