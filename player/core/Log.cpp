#include "Log.h"

#include "common/Folders.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <time.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tl {

namespace {

constexpr char kModuleName[] = "Tracklens";
constexpr char kSocketName[] = "tracklens-log.sock";
// How long a missing viewer is taken as missing before the next look.
constexpr std::int64_t kRetryNs = 500'000'000;
// A viewer that stops reading holds a caller at most this long per entry.
constexpr int kSendTimeoutMs = 1000;

// A coarse monotonic clock: a few milliseconds of resolution are plenty for
// the retry pause, and it costs far less than the precise one.
std::int64_t nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return std::int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// The connection to the viewer. The flags are read without the lock on the
// fast path; the socket itself is used only under the lock.
struct Sink {
    std::mutex mutex;
    int fd = -1;
    bool pathChosen = false;
    QByteArray path;  // native path of the socket
    std::atomic<bool> connected{false};
    std::atomic<std::int64_t> nextTryNs{0};
};

Sink& sink()
{
    static Sink s;
    return s;
}

QString defaultSocketPath()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString folder = runtime.isEmpty() ? StandardFolder(Folder::Temp) : runtime;
    return folder + u'/' + QLatin1String(kSocketName);
}

// Under the lock. Opens and connects the socket; false when nobody listens.
bool connectLocked(Sink& s)
{
    if (!s.pathChosen) {
        s.path = QFile::encodeName(defaultSocketPath());
        s.pathChosen = true;
    }
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (s.path.isEmpty() || std::size_t(s.path.size()) >= sizeof(addr.sun_path))
        return false;
    std::memcpy(addr.sun_path, s.path.constData(), std::size_t(s.path.size()));
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return false;
    }
    timeval timeout{kSendTimeoutMs / 1000, (kSendTimeoutMs % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    s.fd = fd;
    s.connected.store(true, std::memory_order_relaxed);
    return true;
}

void disconnectLocked(Sink& s)
{
    if (s.fd >= 0)
        close(s.fd);
    s.fd = -1;
    s.connected.store(false, std::memory_order_relaxed);
}

// Cheap test done before any formatting: false while no viewer was found and
// the next look is not due yet.
bool worthTrying()
{
    Sink& s = sink();
    return s.connected.load(std::memory_order_relaxed) || nowNs() >= s.nextTryNs.load(std::memory_order_relaxed);
}

void sendRecord(const LogWndRecord& record)
{
    Sink& s = sink();
    std::lock_guard lock(s.mutex);
    // Two tries: the first send may find a viewer that has gone away (or was
    // restarted with a new socket), the second goes to the one now listening.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (s.fd < 0 && !connectLocked(s))
            break;
        const ssize_t sent = send(s.fd, &record, sizeof record, MSG_NOSIGNAL);
        if (sent == ssize_t(sizeof record))
            return;
        const int error = errno;
        if (sent < 0 && (error == EAGAIN || error == EWOULDBLOCK || error == EINTR))
            return;  // a viewer that does not keep up loses this entry
        disconnectLocked(s);
    }
    s.nextTryNs.store(nowNs() + kRetryNs, std::memory_order_relaxed);
}

// Converts UTF-8 into at most maxChars UTF-16 units (a pair is never split)
// and returns the number written. Bad bytes become U+FFFD.
std::size_t utf8ToUtf16(const char* src, char16_t* dst, std::size_t maxChars)
{
    const auto* p = reinterpret_cast<const unsigned char*>(src);
    std::size_t n = 0;
    while (*p) {
        char32_t c = 0xFFFD;
        int extra = 0;
        if (*p < 0x80) {
            c = *p;
        } else if ((*p & 0xE0) == 0xC0) {
            c = *p & 0x1F;
            extra = 1;
        } else if ((*p & 0xF0) == 0xE0) {
            c = *p & 0x0F;
            extra = 2;
        } else if ((*p & 0xF8) == 0xF0) {
            c = *p & 0x07;
            extra = 3;
        }
        ++p;
        for (int i = 0; i < extra; ++i, ++p) {
            if ((*p & 0xC0) != 0x80) {
                c = 0xFFFD;
                extra = 0;
                break;
            }
            c = (c << 6) | (*p & 0x3F);
        }
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        if (c >= 0x10000) {
            if (n + 2 > maxChars)
                break;
            c -= 0x10000;
            dst[n++] = char16_t(0xD800 + (c >> 10));
            dst[n++] = char16_t(0xDC00 + (c & 0x3FF));
        } else {
            if (n + 1 > maxChars)
                break;
            dst[n++] = char16_t(c);
        }
    }
    return n;
}

std::size_t copyUtf16(const char16_t* src, char16_t* dst, std::size_t maxChars)
{
    std::size_t n = 0;
    while (n < maxChars && src[n])
        dst[n] = src[n], ++n;
    return n;
}

// The root of the source tree as the compiler names this file's path.
std::size_t sourceRootLength()
{
    static const std::size_t length = [] {
        constexpr const char suffix[] = "player/core/Log.cpp";
        const std::size_t total = std::strlen(__FILE__);
        const std::size_t s = sizeof suffix - 1;
        if (total >= s && std::strcmp(&__FILE__[total - s], suffix) == 0)
            return total - s;
        return std::size_t(0);
    }();
    return length;
}

// Writes "%d line in %s" into dst (at most maxChars units); the path part is
// relative to the source tree and at most 511 units, as the record wants.
std::size_t formatLocation(int line, const char* file, char16_t* dst, std::size_t maxChars)
{
    char number[16];
    std::snprintf(number, sizeof number, "%d", line);
    std::size_t n = utf8ToUtf16(number, dst, maxChars);
    n += utf8ToUtf16(" line in ", dst + n, maxChars - n);

    char16_t path[512] = {};
    std::size_t p = 0;
    if (file) {
        const std::size_t root = sourceRootLength();
        const char* rest = file;
        if (root > 0 && std::strncmp(file, __FILE__, root) == 0)
            rest = file + root;
        if (rest[0] != '/' && rest[0] != '.')
            p = utf8ToUtf16("./", path, 511);
        p += utf8ToUtf16(rest, path + p, 511 - p);
    }
    n += copyUtf16(path, dst + n, std::min(p, maxChars - n));
    return n;
}

void formatAndSend(const LogCallSite& site, const char* format, va_list args)
{
    // 1023 UTF-16 units take at most 3069 bytes of UTF-8.
    char message[3 * 1023 + 1];
    std::vsnprintf(message, sizeof message, format, args);
    LogWndRecord record;
    FillLogRecord(record, site, message);
    sendRecord(record);
}

}  // namespace

void FillLogRecord(LogWndRecord& record, const LogCallSite& site, const char* messageUtf8)
{
    std::memset(&record, 0, sizeof record);
    record.level = site.level;
    utf8ToUtf16(kModuleName, record.module, 1023);
    formatLocation(site.line, site.file, record.location, 1023);
    utf8ToUtf16(messageUtf8 ? messageUtf8 : "", record.message, 1023);
    if (site.extra)
        copyUtf16(site.extra, record.extra, 2047);
}

void WriteLog(const LogCallSite& site, const char* format, ...)
{
    if (!format || !worthTrying())
        return;
    va_list args;
    va_start(args, format);
    formatAndSend(site, format, args);
    va_end(args);
}

void WriteLogText(const LogCallSite& site, const char* text)
{
    WriteLog(site, "%s", text ? text : "");
}

bool LogViewerListening()
{
    // Also true when the next look for a viewer is due, so that a viewer
    // started meanwhile is found by whoever logs next (the codec callback too).
    return worthTrying();
}

QString LogSocketPath()
{
    Sink& s = sink();
    std::lock_guard lock(s.mutex);
    if (!s.pathChosen) {
        s.path = QFile::encodeName(defaultSocketPath());
        s.pathChosen = true;
    }
    return QFile::decodeName(s.path);
}

void SetLogSocketPath(const QString& path)
{
    Sink& s = sink();
    std::lock_guard lock(s.mutex);
    disconnectLocked(s);
    s.pathChosen = !path.isEmpty();
    s.path = path.isEmpty() ? QByteArray() : QFile::encodeName(path);
    s.nextTryNs.store(0, std::memory_order_relaxed);
}

QString LogLocationText(int line, const char* file)
{
    char16_t text[1024] = {};
    const std::size_t n = formatLocation(line, file, text, 1023);
    return QString::fromUtf16(text, qsizetype(n));
}

}  // namespace tl
