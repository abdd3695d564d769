// The still export's work: camera 1's picture as the pane shows it, with the
// chosen overlay texts and privacy mosaics drawn in, saved as
// "<folder>/<name>_1.jpg". A file that exists keeps its name: the new one
// gets a free "-N" name.
//
// Threads: any one thread at a time (the dialog runs it on the
// user-interface thread); it needs a QGuiApplication for the texts' fonts.
#pragma once

#include "common/SystemTime.h"
#include "player/core/FrameInfoOverlay.h"
#include "player/core/RecordingFiles.h"

#include <QImage>
#include <QString>

namespace tl {

// The size of the black picture saved when camera 1 shows none.
inline constexpr int kStillBlankWidth = 704;
inline constexpr int kStillBlankHeight = 480;

// What a still is made of: camera 1's picture (null when its pane shows
// none), the frame record on screen, the playback time and the loaded
// recording's vehicle and driver ids (the identity lines' values).
struct StillExportSource {
    QImage picture;
    MediaFrameInfo record{};
    SYSTEMTIME time{};
    QString vehicleId;
    QString driverId;
    bool backupMaskInForce = false;  // the shown recording comes from a backup set
};

struct StillExportJob {
    QImage picture;          // the pane's picture; null when it shows none
    MediaFrameInfo record{};  // the frame on screen
    OverlayItems items = 0;
    FrameInfoContext context;  // its masks must outlive the call
    QString folder;
    QString name;  // trimmed, without number and extension
};

struct StillExportOutcome {
    bool ok = false;
    QString path;   // the file written
    QString error;  // why it was not
};

// The picture with the overlay drawn in (camera index 0).
QImage RenderStill(const StillExportJob& job);
StillExportOutcome SaveStill(const StillExportJob& job);

}  // namespace tl
