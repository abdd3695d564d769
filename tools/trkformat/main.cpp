// trkformat: formats a card's block device or an image file (see Trkformat.h).
#include "common/format/Trkformat.h"

#include <QCoreApplication>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <poll.h>
#include <unistd.h>

namespace {

// Set by the signal handler and by cancelRequested, and not cleared again, so a stop once asked
// for stays in force.
std::atomic<bool> g_stop {false};

void onSignal(int)
{
    g_stop = true;
}

// A "cancel" line on standard input, or SIGTERM/SIGINT, asks for a stop.
bool cancelRequested()
{
    // Kept between calls so that a word split over two reads, such as "can" and "cel", is still
    // found.
    static std::string pending;
    pollfd p {STDIN_FILENO, POLLIN, 0};
    // The zero timeout makes this a check that does not wait for input.
    while (!g_stop && poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
        char buf[64];
        const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
        // End of input or a read error is no request to stop.
        if (n <= 0)
            break;
        pending.append(buf, std::size_t(n));
        if (pending.find("cancel") != std::string::npos)
            g_stop = true;
        // Trimmed after the search; the 16 characters kept are more than the five that an
        // unfinished "cancel" can have.
        if (pending.size() > 256)
            pending.erase(0, pending.size() - 16);
    }
    return g_stop;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);

    QTextStream out(stdout), err(stderr);
    tl::format::SystemCardBackend backend;
    tl::format::TrkformatIo io {out, err, cancelRequested, {}};
    io.caller = tl::format::CallerFromEnvironment();
    QStringList args = app.arguments();
    args.removeFirst();
    const int result = tl::format::TrkformatMain(args, backend, io);
    out.flush();
    err.flush();
    return result;
}
