#include "player/codec/CodecLog.h"

#include "player/core/Log.h"

extern "C" {
#include <libavutil/log.h>
}

#include <atomic>
#include <cstdio>
#include <mutex>

namespace tl {

namespace {

// Highest level there is: every message reaches the callback, which leaves
// the choice of what to keep to the sink.
constexpr int kCodecLogLevel = 99;
constexpr std::size_t kMessageBufferSize = 8192;

// The player's log viewer gets every line; errors also go to stderr.
void DefaultSink(const CodecLogEntry& entry)
{
    if (entry.level <= AV_LOG_ERROR)
        std::fprintf(stderr, "%s\n", entry.text);
    WriteLogText(LogCallSite{0, entry.line, entry.sourceFile}, entry.text);
}

std::atomic<CodecLogSink> g_sink{&DefaultSink};
std::once_flag g_callbackInstalled;

}  // namespace

void SetCodecLogSink(CodecLogSink sink)
{
    g_sink.store(sink ? sink : &DefaultSink);
}

void CodecLog(const char* sourceFile, int line, int level, const char* text)
{
    g_sink.load()(CodecLogEntry{sourceFile, line, level, text});
}

void InstallCodecLog()
{
    av_log_set_level(kCodecLogLevel);
    std::call_once(g_callbackInstalled, [] { av_log_set_callback(&CodecLogCallback); });
}

std::string FormatCodecLogLine(const char* className, const void* object, const char* message)
{
    const int n = std::snprintf(nullptr, 0, "[%s @ %p %s]", className, object, message);
    if (n <= 0)
        return {};
    std::string line(std::size_t(n), '\0');
    std::snprintf(line.data(), line.size() + 1, "[%s @ %p %s]", className, object, message);
    return line;
}

void CodecLogCallback(void* object, int level, const char* format, va_list args)
{
    if (level > av_log_get_level())
        return;
    // Nobody would see it: spare the formatting on the decoding path.
    if (level > AV_LOG_ERROR && g_sink.load() == &DefaultSink && !LogViewerListening())
        return;
    const char* className = "";
    if (object) {
        const AVClass* cls = *static_cast<AVClass**>(object);
        if (cls && cls->item_name)
            className = cls->item_name(object);
    }
    char message[kMessageBufferSize];
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(message, sizeof message, format ? format : "", copy);
    va_end(copy);
    if (n < 0)
        message[0] = '\0';
    const std::string line = FormatCodecLogLine(className ? className : "", object, message);
    CodecLog("CodecH264", __LINE__, level, line.c_str());
}

}  // namespace tl
