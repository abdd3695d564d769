// The sample-card generator: writes a recorder card tree with recordings in
// the recorder's own formats (real H.264 video, mu-law audio, sensor, GPS and
// tachograph records), the hour record-time tables and the card's setting
// and version files. Output depends on the options only.
//
//   config/setting.ini, device_info/version.ini (drid.ini, dmi.ini on request)
//   driving/                                     the daily driving logs' folder
//   media/YYYYMMDD/HH/TITLE.mdt + TITLE.mdx      every recording
//   media/YYYYMMDD/YYYYMMDD_HH.rtt               one table per hour touched
//   media/normal/YYYYMMDD/HH/TITLE.*             copies of recordings without events
//   media/event/YYYYMMDD/HH/TITLE.*              copies of recordings with an event
//   driving/SSSSSSSSSS_YYYYMMDD_HHMMSS.drv       a day of driving logs (on request)
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace tl::samplecard {

struct SampleCardOptions {
    QString outDir;
    QString start = QStringLiteral("2024-03-15 09:58:00");  // wall clock of the recorder
    int durationSeconds = 180;   // the whole card (--minutes N sets N*60)
    int recordingSeconds = 60;   // length of one recording
    int channels = 2;
    int fps = 30;
    int width = 640;
    int height = 480;
    int zoneMinutes = 540;
    int password = 0;            // 0 none, else 1000-9999
    int segments = 1;            // 1 or 2 segments in every media file
    // Add the damaged cases readers must survive: the last recording's media
    // file cut inside a frame's data, the one before it without an index, the
    // third from the end with a partial record after its index, the fourth
    // from the end in two segments (with fewer recordings some cases share one).
    bool damaged = false;
    // GPS outages: in every one-minute cycle of the drive, seconds 44 to 47
    // lose the fix (GpsOutageStatus).
    bool gpsOutages = false;
    int threads = 0;             // encoder threads, 0 = all cores; does not change the output
    // A day of driving logs (DrivingLogs.h) for the start's date in driving/;
    // drivingOnly writes nothing else.
    bool driving = false;
    bool drivingOnly = false;
    // device_info/drid.ini (the recorder's ID) and dmi.ini (its modem's
    // IMEI); none is written when empty.
    QString deviceId;
    QString imei;
};

// Expected content of one recording as written.
struct RecordingCounts {
    std::vector<int> videoPerChannel;
    int keyFramesChannel0 = 0;
    int audio = 0;
    int sensor = 0;
    int external3 = 0;
    int external4 = 0;
    int total() const;
};

struct WrittenRecording {
    QString title;      // SSSSSSSSSS_YYYYMMDD_HHMMSS_NNN
    QString mdtPath;    // in media/YYYYMMDD/HH/
    QString mdxPath;    // empty when the recording has no index (damaged case)
    QString copyFolder; // media/normal/... or media/event/... folder holding the copy
    std::uint64_t sequence = 0;
    std::int64_t startWallSeconds = 0;  // wall clock read as UTC
    int seconds = 0;
    bool event = false;
    int segments = 1;
    bool cutMidFrame = false;     // the media file ends inside a frame's data
    bool indexPartialTail = false;  // the index ends with a partial record
    RecordingCounts counts;       // records in the media file as it stands
    int indexRecords = 0;         // whole records in the index
};

struct SampleCardResult {
    bool ok = false;
    QString error;
    std::vector<WrittenRecording> recordings;
    QStringList rttFiles;
    QStringList drivingFiles;
};

SampleCardResult WriteSampleCard(const SampleCardOptions& options);

// Parses the command line after the program name. On error returns nothing
// and sets error (usage text on "--help").
std::optional<SampleCardOptions> ParseSampleCardArguments(const QStringList& args, QString* error);
QString SampleCardUsage();

}  // namespace tl::samplecard
