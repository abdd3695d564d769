// The codec libraries' log messages and the codecs' own log lines.
//
// FFmpeg's log callback is library-wide: it is installed once per process
// and shared by every user of the libraries (the H.264 decoder, the MP4
// writer). Each line, already formatted, goes to one replaceable sink, which
// the owner of the player's log sets; until then errors go to stderr and
// everything else is dropped.
#pragma once

#include <cstdarg>
#include <string>

namespace tl {

struct CodecLogEntry {
    const char* sourceFile;  // source file of the line that logged
    int line;                // source line
    int level;               // FFmpeg log level (AV_LOG_*) of the message
    const char* text;        // the finished text, logged as it stands
};

using CodecLogSink = void (*)(const CodecLogEntry& entry);

// Replaces the sink; nullptr restores the default one. Safe from any thread.
void SetCodecLogSink(CodecLogSink sink);

// Hands one line to the current sink.
void CodecLog(const char* sourceFile, int line, int level, const char* text);

// Sets the libraries' log level to pass every message on and installs
// CodecLogCallback as their log callback; the callback is installed only by
// the first call in the process.
void InstallCodecLog();

// The callback installed into the libraries' log. Keeps no shared state: each
// call formats into its own buffer.
void CodecLogCallback(void* object, int level, const char* format, va_list args);

// "[class @ address message]" as the callback logs it. The message keeps its
// own line end, which then stands before the closing bracket.
std::string FormatCodecLogLine(const char* className, const void* object, const char* message);

}  // namespace tl
