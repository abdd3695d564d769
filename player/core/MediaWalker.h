// Walks a media data file record by record, segment by segment.
#pragma once

#include "player/core/RecordingFiles.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tl {

struct WalkedRecord {
    MediaFrameInfo info;
    std::uint64_t recordOffset;
    int segment;
};

struct WalkOptions {
    bool followSegments = true;
    std::size_t maxRecords = 500000;
};

struct WalkResult {
    bool usable = false;  // the first two headers were read whole with their magics
    QString error;
    MediaFileHeader fileHeader{};
    MediaStreamHeader streamHeader{};
    std::vector<WalkedRecord> records;
    int segments = 0;
    bool damagedTail = false;  // the walk ended at something other than a clean end of file
};

WalkResult WalkMediaFile(const QString& path, const WalkOptions& options = {});

}  // namespace tl
