// The video export's work: camera 1 (channel 0) of a time span, from the
// recording on screen on through the recordings that follow it, decoded,
// stamped and encoded into one MP4 file by CMp4Writer, with the sound of one
// channel on request.
//
// The file starts at the first key frame at or after the span's start;
// frames before it cannot be decoded alone and are dropped. Between two key
// frames the file gets exactly the stream's frame rate of pictures (fewer
// are made up by repeating the last picture, more lose their surplus), so
// its length follows the recorder's seconds. The export ends at the first
// frame after the span's end second, or where the recording list has no
// next recording; a listed recording that cannot be read fails the export.
//
// A cancelled or failed export leaves no file (the writer writes under a
// temporary name); a file that exists keeps its name (the new one gets
// "-1", "-2", ...).
//
// Threads: RunVideoExport runs on the caller's thread (the dialog's worker
// or a command) and touches nothing but the job, its own frame index, its
// writer and the files; cancel is read before each record; progress is
// called on the same thread.
#pragma once

#include "common/SystemTime.h"
#include "player/core/FrameInfoOverlay.h"
#include "player/core/InfoFrameIdx.h"
#include "player/core/MosaicRegions.h"

#include <QString>

#include <atomic>
#include <functional>

namespace tl {

// The result codes of WM_USER_SAVEAVI_RESULT.
enum VideoExportCode : int {
    kAviError = 1,
    kAviCancel = 2,
    kAviOutOfSpace = 3,
    kAviOk = 4,
};

// The pictures between two key frames when the stream header gives camera 1
// no frame rate.
inline constexpr int kDefaultExportFrameRate = 10;

struct VideoExportJob {
    QString recording;                 // the .mdt of the recording the span starts in
    FrameIndexSettings indexSettings;  // the viewer settings and recording list, as a copy
    SYSTEMTIME spanStart{};            // card time; its milliseconds are not used
    SYSTEMTIME spanEnd{};              // card time, the whole second included
    bool audio = false;                // sound, when the recording has some
    int audioChannel = 0;
    OverlayItems items = 0;
    // The stamp's titles and formats. Its mask pointers are not used: the
    // masks travel as copies below.
    FrameInfoContext context;
    MosaicRegions mask;
    MosaicRegions backupMask;
    QString outputPath;  // the file wanted; a free "-N" name when it exists
};

struct VideoExportOutcome {
    int code = kAviError;  // VideoExportCode
    QString path;          // the file written (complete exports only)
    QString error;         // why it failed
    QString unreadRecording;  // a recording of the span that could not be read (the export failed)
    int frameRate = 0;     // pictures a second of the file
    int width = 0, height = 0;
    int videoFrames = 0;     // pictures written: frames, repeats for pacing
    int pacingRepeats = 0;   // of them, repeats that fill a short key-frame interval
    int droppedFrames = 0;   // surplus frames of a long interval
    int audioBlocks = 0;     // sound blocks written
    std::int64_t audioBytes = 0;
    int recordings = 0;      // recordings read
    std::int64_t firstFrameMs = 0;  // card time of the first picture

    bool Done() const { return code == kAviOk; }
};

// Seconds of the span, as the dialog's seconds field shows it: end second -
// start second + 1.
std::int64_t VideoSpanSeconds(const SYSTEMTIME& start, const SYSTEMTIME& end);

// Runs one export. progress gets the seconds from the span start of the
// frames written (1 .. span seconds), now and then.
VideoExportOutcome RunVideoExport(const VideoExportJob& job, const std::atomic<bool>& cancel,
                                  const std::function<void(int seconds)>& progress = {});

}  // namespace tl
