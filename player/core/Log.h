// The player's log: every entry is one fixed-size LogWndRecord handed to an
// outside log viewer listening on a local socket. Nobody listening: the entry
// is dropped at almost no cost. The player keeps no log file of its own.
//
//   TL_WRITE_LOG("[NextVideo()] no next file: %s", qUtf8Printable(path));
//
// Texts already put together (a codec library's line, a path) are logged as
// the argument of "%s", never as the format.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

namespace tl {

// What a call site passes besides its text.
struct LogCallSite {
    std::uint32_t level = 0;           // every call site of the player passes 0
    int line = 0;                      // source line of the call
    const char* file = nullptr;        // source file as the compiler names it
    const char16_t* extra = nullptr;   // extra text; none at every call site
};

// The block sent to the viewer: 12,292 bytes, little-endian, texts UTF-16 and
// zero-terminated, every byte after a text's end zero.
struct LogWndRecord {
    std::uint32_t level;
    char16_t module[1024];    // at most 1023 characters: "Tracklens"
    char16_t location[1024];  // "%d line in %s", at most 1023 characters
    char16_t message[2048];   // the formatted text, at most 1023 characters
    char16_t extra[2048];     // at most 2047 characters
};
static_assert(sizeof(LogWndRecord) == 12292);
static_assert(offsetof(LogWndRecord, module) == 4);
static_assert(offsetof(LogWndRecord, location) == 2052);
static_assert(offsetof(LogWndRecord, message) == 4100);
static_assert(offsetof(LogWndRecord, extra) == 8196);

// Logs one entry. Safe from any thread; never fails towards the caller.
void WriteLog(const LogCallSite& site, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Logs a ready-made text as it stands (the codec library's log callback
// forwards its lines here).
void WriteLogText(const LogCallSite& site, const char* text);

// True while a viewer is known to listen or the next look for one is due (a
// missing viewer is looked for again after half a second); callers that must
// do work to build a text (the codec library's callback) may skip it otherwise.
bool LogViewerListening();

// The socket the viewer listens on: "tracklens-log.sock" in $XDG_RUNTIME_DIR,
// or in our private temporary folder when that is not set.
QString LogSocketPath();
// Points the log at another socket (tests, a second viewer); empty restores
// the default. Drops the current connection.
void SetLogSocketPath(const QString& path);

// The location text of a call site: "%d line in %s" with the line and the
// source path relative to the source tree ("./player/core/MgrPlayback.cpp").
QString LogLocationText(int line, const char* file);

// Fills a record as WriteLog sends it (used by WriteLog and its tests).
void FillLogRecord(LogWndRecord& record, const LogCallSite& site, const char* messageUtf8);

}  // namespace tl

#define TL_LOG_SITE ::tl::LogCallSite{0, __LINE__, __FILE__, nullptr}
#define TL_WRITE_LOG(...) ::tl::WriteLog(TL_LOG_SITE, __VA_ARGS__)
