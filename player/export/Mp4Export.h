// One recording exported to MP4 the way the video export runs the writer:
// the frame index's export load, every video frame of one channel in record
// order (a frame whose data cannot be read or decoded repeats the previous
// picture, so the file keeps the recording's timing), the audio blocks of
// one channel, the stamp and the mosaic.
//
// The file replaces an earlier one of its name only once it is whole: a
// failed export (a full disk, a recording none of whose pictures can be
// read) leaves no file and the earlier one as it was, and says why.
#pragma once

#include "player/core/FrameInfoOverlay.h"

#include <QString>

namespace tl {

class FrameIndexShell;

struct Mp4ExportOptions {
    int channel = 0;         // camera channel, 0-based
    int audioChannel = 0;    // AUDIOCH; -1 no audio
    int frameRate = 0;       // 0: from the recording's frame times
    OverlayItems items = 0;
    FrameInfoContext context;
};

struct Mp4ExportResult {
    bool ok = false;
    QString error;
    int width = 0, height = 0;  // output size
    int frameRate = 0;
    int videoFrames = 0;        // pictures handed to the writer
    int repeatedFrames = 0;     // of them, repeats for unreadable or undecodable data
    int audioBlocks = 0;
    std::int64_t audioSamples = 0;
};

Mp4ExportResult ExportRecordingToMp4(const QString& mdtPath, const QString& outPath, const Mp4ExportOptions& options,
                                     FrameIndexShell* shell = nullptr);

}  // namespace tl
