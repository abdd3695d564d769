// The card the backup tests share: two minutes from 09:59:00 on Friday 15
// March 2024 (recorder zone +9 h) in two recordings of a minute, two small
// cameras, sound and sensor records.
#pragma once

#include "player/core/TimeHelpers.h"
#include "player/export/backup/BackupSet.h"
#include "tests/support/TempDir.h"
#include "tools/samplecard/SampleCard.h"

#include <QDir>
#include <QFile>

#include <memory>

namespace tl::test {

struct BackupCard {
    TempDir dir;
    samplecard::SampleCardResult result;

    QStringList Recordings() const
    {
        QStringList list;
        for (const auto& r : result.recordings)
            list << r.mdtPath;
        return list;
    }
};

inline const BackupCard& SharedBackupCard()
{
    static const std::unique_ptr<BackupCard> card = [] {
        auto c = std::make_unique<BackupCard>();
        samplecard::SampleCardOptions o;
        o.outDir = c->dir.file(QStringLiteral("card"));
        o.start = QStringLiteral("2024-03-15 09:59:00");
        o.durationSeconds = 120;
        o.recordingSeconds = 60;
        o.channels = 2;
        o.fps = 5;
        o.width = 64;
        o.height = 48;
        o.zoneMinutes = 540;
        o.threads = 2;
        c->result = samplecard::WriteSampleCard(o);
        return c;
    }();
    return *card;
}

// Card time (the recorder's wall clock, read as UTC) of "HH:MM:SS" on the card's day.
inline std::int64_t BackupCardSecond(int hour, int minute, int second)
{
    return SystemTimeToTime(MakeSystemTime(2024, 3, 15, hour, minute, second));
}

// A backup of `seconds` seconds from a card second, starting in the card's
// first recording, into folder/type.
inline BackupJob CardBackupJob(std::int64_t from, std::int64_t seconds, const QString& folder,
                               const QString& type = QStringLiteral("crash"))
{
    const BackupCard& card = SharedBackupCard();
    BackupJob job;
    job.recording = card.result.recordings.front().mdtPath;
    job.indexSettings.recordingList = card.Recordings();
    job.spanStart = MsToSystemTime(from * 1000);
    job.spanEnd = MsToSystemTime((from + seconds - 1) * 1000 + 999);
    job.backupFolder = folder;
    job.accidentType = type;
    job.vehicleId = QStringLiteral("12GA3456");
    job.driverId = QStringLiteral("KIM");
    job.memoTitle = QStringLiteral("Rear hit");
    job.memo = QStringLiteral("At the lights\nno one hurt");
    return job;
}

inline QByteArray ReadWhole(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QStringList FilesBelow(const QString& folder)
{
    QStringList out;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        out << name;
    return out;
}

}  // namespace tl::test
