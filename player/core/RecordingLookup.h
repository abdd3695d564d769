// Helpers around recordings on disk: the names of a recording's files, the
// start time in an index header, and the cleaning of rebuilt indexes.
#pragma once

#include "player/core/TimeHelpers.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace tl {

// The recording's file with the media extension (".mdt" or ".mdd", any case)
// replaced by ext (".mdx", ".mdd", ...); ext is appended when there is none.
QString ReplaceMediaExtension(const QString& path, const QString& ext);

// The existing file for path: path itself, or the same name in another letter
// case in its folder. Empty when there is none.
QString ExistingFileNoCase(const QString& path);

// The 15 characters YYYYMMDD_HHMMSS of a recording's file title.
QString GetTimeTextFromFileName(const QString& path);

// The start time in an index (or media) file's first header, in milliseconds
// of the recorder's wall clock: without the zone and with 0 ms, or with the
// zone and the header's milliseconds. Empty when the file is missing, empty
// or shorter than a header.
std::optional<std::int64_t> ReadIndexStartMs(const QString& path);
std::optional<std::int64_t> ReadIndexZonedStartMs(const QString& path);
// The same as SYSTEMTIME; all zero on any failure.
SYSTEMTIME ReadIndexStartTime(const QString& path);
SYSTEMTIME ReadIndexZonedStartTime(const QString& path);

// Deletes every plain file ending in ".mdx" in folder (our own temporary
// folder of rebuilt indexes). Files that cannot be deleted are skipped.
int DeleteTempIndexes(const QString& folder);

}  // namespace tl
