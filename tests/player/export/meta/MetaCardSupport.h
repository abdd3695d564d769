// The card the track export tests share: two minutes of driving from
// 09:59:30 on Sunday 17 March 2024 (recorder zone +9 h) in recordings of 30
// seconds, one small camera, with the generator's GPS outages (seconds 44 to
// 47 of every minute from the card's start: 10:00:14 to 10:00:17 and
// 10:01:14 to 10:01:17 lose the fix).
#pragma once

#include "player/core/InfoFrameIdx.h"
#include "player/core/TimeHelpers.h"
#include "player/export/meta/MetaExport.h"
#include "tests/support/TempDir.h"
#include "tools/samplecard/DriveModel.h"
#include "tools/samplecard/SampleCard.h"

#include <QDir>
#include <QFile>

#include <memory>

namespace tl::test {

inline constexpr char kMetaCardStart[] = "2024-03-17 09:59:30";

inline samplecard::SampleCardOptions MetaCardOptions(const QString& out)
{
    samplecard::SampleCardOptions o;
    o.outDir = out;
    o.start = QString::fromLatin1(kMetaCardStart);
    o.durationSeconds = 120;
    o.recordingSeconds = 30;
    o.channels = 1;
    o.fps = 5;
    o.width = 64;
    o.height = 48;
    o.zoneMinutes = 540;
    o.gpsOutages = true;
    o.threads = 2;
    return o;
}

struct MetaCard {
    TempDir dir;
    samplecard::SampleCardResult result;
    std::vector<samplecard::DriveSample> drive;
    std::int64_t startWall = 0;  // the card's start, wall clock read as UTC

    QStringList Recordings() const
    {
        QStringList list;
        for (const auto& r : result.recordings)
            list << r.mdtPath;
        return list;
    }
    // The generator's sample at a wall-clock moment (seconds read as UTC).
    const samplecard::DriveSample& Sample(std::int64_t wallSeconds, int ms = 0) const
    {
        const std::int64_t step = (wallSeconds - startWall) * 10 + ms / 100;
        return drive[std::size_t(std::clamp<std::int64_t>(step, 0, std::int64_t(drive.size()) - 1))];
    }
};

inline const MetaCard& SharedMetaCard()
{
    static const std::unique_ptr<MetaCard> card = [] {
        auto c = std::make_unique<MetaCard>();
        const auto options = MetaCardOptions(c->dir.file(QStringLiteral("card")));
        c->result = samplecard::WriteSampleCard(options);
        c->drive = samplecard::BuildDrive(options.durationSeconds * 10 + 1);
        c->startWall = SystemTimeToTime(MakeSystemTime(2024, 3, 17, 9, 59, 30));
        return c;
    }();
    return *card;
}

// Wall-clock seconds (read as UTC) of "HH:MM:SS" on the card's day.
inline std::int64_t CardSecond(int hour, int minute, int second)
{
    return SystemTimeToTime(MakeSystemTime(2024, 3, 17, hour, minute, second));
}

// A job over the shared card: from a wall-clock second, lasting `seconds`
// (the dialog's seconds field), starting in the recording that holds it.
inline MetaExportJob CardJob(MetaFormatKind format, std::int64_t fromWall, std::int64_t seconds,
                             const QString& outputPath, int interval = 15)
{
    const MetaCard& card = SharedMetaCard();
    MetaExportJob job;
    job.format = format;
    const auto& recs = card.result.recordings;
    job.recording = recs.front().mdtPath;
    for (const auto& r : recs)
        if (r.startWallSeconds <= fromWall)
            job.recording = r.mdtPath;
    job.indexSettings.recordingList = card.Recordings();
    job.spanStart = MsToSystemTime(fromWall * 1000);
    job.spanEnd = MsToSystemTime((fromWall + seconds - 1) * 1000 + 999);
    job.intervalSeconds = interval;
    job.outputPath = outputPath;
    return job;
}

inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

}  // namespace tl::test
