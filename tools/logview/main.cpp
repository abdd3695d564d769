// logview: listens where the player sends its log and prints every entry as
// one line of text. Usage: logview [socket path]
#include "player/core/Log.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <csignal>
#include <cstdio>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A type that a signal handler may write; volatile makes the loop read it afresh on each pass.
volatile std::sig_atomic_t g_stop = 0;

void onSignal(int)
{
    g_stop = 1;
}

// Stops at the first zero or after maxChars characters, so a field filled to its end without a
// terminator is not read past.
QString field(const char16_t* text, qsizetype maxChars)
{
    qsizetype n = 0;
    while (n < maxChars && text[n])
        ++n;
    return QString::fromUtf16(text, n);
}

// True when something already listens at the address.
bool someoneListens(const sockaddr_un& addr)
{
    const int probe = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // Connecting a datagram socket sends nothing, so a running viewer prints nothing for it. A
    // socket file whose owner is gone refuses the connection and counts as free.
    const bool yes = probe >= 0 && connect(probe, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    if (probe >= 0)
        close(probe);
    return yes;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tl::LogSocketPath();
    const QByteArray native = QFile::encodeName(path);

    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The length must stay below the array size to leave room for the closing zero: with 108
    // bytes, as on Linux, 107 is the most.
    if (native.isEmpty() || std::size_t(native.size()) >= sizeof addr.sun_path) {
        std::fprintf(stderr, "logview: socket path too long: %s\n", native.constData());
        return 2;
    }
    std::memcpy(addr.sun_path, native.constData(), std::size_t(native.size()));
    // Asked before the unlink, which would otherwise take the address from a running viewer.
    if (someoneListens(addr)) {
        std::fprintf(stderr, "logview: another viewer already listens at %s\n", native.constData());
        return 1;
    }
    unlink(native.constData());  // a socket left behind by a viewer that died

    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        std::fprintf(stderr, "logview: cannot listen at %s: %s\n", native.constData(), std::strerror(errno));
        return 1;
    }
    struct sigaction action {};
    action.sa_handler = onSignal;  // no SA_RESTART: recv returns on a signal
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    std::fprintf(stderr, "logview: listening at %s\n", native.constData());

    tl::LogWndRecord record;
    while (!g_stop) {
        // MSG_TRUNC makes recv return the real length of the datagram even when it is longer than
        // the record, so the size check below catches longer blocks as well as shorter ones.
        const ssize_t n = recv(fd, &record, sizeof record, MSG_TRUNC);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            std::fprintf(stderr, "logview: %s\n", std::strerror(errno));
            break;
        }
        if (n != ssize_t(sizeof record)) {
            std::fprintf(stderr, "logview: ignored a block of %zd bytes\n", n);
            continue;
        }
        // All three texts go in by one arg call, so a %1 inside a log text stays as it is.
        QString line = QStringLiteral("[%1] %2: %3")
                           .arg(field(record.module, 1024), field(record.location, 1024),
                                field(record.message, 2048));
        const QString extra = field(record.extra, 2048);
        if (!extra.isEmpty())
            line += QStringLiteral(" (%1)").arg(extra);
        if (record.level != 0)
            line.prepend(QStringLiteral("<%1> ").arg(record.level));
        std::printf("%s\n", line.toUtf8().constData());
        std::fflush(stdout);
    }
    close(fd);
    // Closing the socket does not remove its file, so the name is taken away here, after a signal
    // and after a failed recv alike.
    unlink(native.constData());
    return 0;
}
