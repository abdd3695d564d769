// Walks a media data file (.mdt/.mdd) segment by segment and collects every
// frame record with its file offset. A segment is a file header, a stream
// header and frame records each followed by its data; a block that is not a
// frame record starts a new segment when both headers follow, otherwise the
// walk ends there.
#pragma once

#include "player/core/RecordingFiles.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tl {

struct WalkedRecord {
    MediaFrameInfo info;
    std::uint64_t recordOffset;  // file offset of the 117-byte record
    int segment;                 // 0-based segment the record belongs to
};

struct WalkOptions {
    bool followSegments = true;  // false: stop at the first block that is not a record
    std::size_t maxRecords = 500000;
};

struct WalkResult {
    bool usable = false;  // first headers present with both magics
    QString error;        // why not usable
    MediaFileHeader fileHeader{};
    MediaStreamHeader streamHeader{};
    std::vector<WalkedRecord> records;
    int segments = 0;
    // The walk ended on something that was neither a record nor a segment,
    // or on a record or header cut short by the end of the file.
    bool damagedTail = false;
    bool recordLimitReached = false;  // stopped at options.maxRecords
};

// Reads the file in large chunks. Records are collected even when the first
// headers carry wrong magics (usable is false then), as the index rebuild
// copies those headers without testing them; callers that need a readable
// recording test usable.
WalkResult WalkMediaFile(const QString& path, const WalkOptions& options = {});

// The first two headers only (a walk that keeps no record): usable and error
// as for a walk.
WalkResult ReadMediaFileHeaders(const QString& path);

}  // namespace tl
