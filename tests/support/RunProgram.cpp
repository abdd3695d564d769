/*
 * Starts child programs with posix_spawn and collects their exit status with waitpid. A short run
 * hands the child the write ends of two pipes, polls the read ends until both reach end of file or
 * the deadline passes, then reaps the child. A background program gets /dev/null instead and is
 * tracked by its process id, which goes back to 0 once it has been reaped. Both routes share the
 * same spawn and collect helpers, so argument encoding, environment, folder and EINTR handling are
 * the same for them.
 */
#include "tests/support/RunProgram.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tl::test {

namespace {

using Clock = std::chrono::steady_clock;

// A file descriptor closed when it goes.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    void reset()
    {
        if (m_fd >= 0)
            close(m_fd);
        // With -1 stored, a second reset or the destructor after an early reset does nothing, so a
        // number reused by another open is not closed by mistake.
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

// NUL-terminated pointer lists over texts that live as long as this does.
class CStrings {
public:
    explicit CStrings(const QStringList& list)
    {
        for (const QString& s : list)
            m_texts.push_back(QFile::encodeName(s));
        // A second pass, so that pointers are taken once m_texts has stopped growing.
        for (QByteArray& t : m_texts)
            m_pointers.push_back(t.data());
        m_pointers.push_back(nullptr);
    }
    char* const* data() { return m_pointers.data(); }

private:
    std::vector<QByteArray> m_texts;
    std::vector<char*> m_pointers;
};

// Where the child's standard output and error go: a pipe's write end, or
// /dev/null when the descriptor is negative.
struct ChildOutput {
    int out = -1;
    int err = -1;
};

// Starts the program; returns 0 and its id, or the error number.
int Spawn(const QStringList& argv, const ProgramOptions& options, ChildOutput output, pid_t* pid)
{
    // An empty list has no front() for the search test below and no program name to start.
    if (argv.isEmpty())
        return EINVAL;
    CStrings args(argv);
    // Declared out here because envp points into it; the strings must live until the spawn call
    // returns.
    std::optional<CStrings> env;
    if (options.environment)
        env.emplace(options.environment->toStringList());
    const QByteArray folder = QFile::encodeName(options.workingDirectory);

    // The actions run in the child in the order added. dup2 clears close-on-exec on the copies, so
    // descriptors 1 and 2 survive the exec while the O_CLOEXEC pipe ends they came from close by
    // themselves.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (output.out >= 0)
        posix_spawn_file_actions_adddup2(&actions, output.out, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (output.err >= 0)
        posix_spawn_file_actions_adddup2(&actions, output.err, 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (!folder.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
    char* const* envp = env ? env->data() : environ;
    // A name such as "ls" is looked up in PATH, while "./tool" or "/bin/ls" is taken as a path.
    const bool search = !argv.front().contains(QLatin1Char('/'));
    const int error = search ? posix_spawnp(pid, args.data()[0], &actions, nullptr, args.data(), envp)
                             : posix_spawn(pid, args.data()[0], &actions, nullptr, args.data(), envp);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

// Waits for the child; returns its exit code, or -1 when it did not exit
// normally. With noHang, returns nullopt while it still runs.
std::optional<int> Collect(pid_t pid, bool noHang)
{
    int status = 0;
    pid_t got;
    // A signal handler can interrupt waitpid, which says nothing about the child, so the call is
    // repeated.
    while ((got = waitpid(pid, &status, noHang ? WNOHANG : 0)) < 0 && errno == EINTR) {
    }
    // waitpid returns 0 just under WNOHANG, so a caller passing noHang as false gets a value.
    if (got == 0)
        return std::nullopt;
    if (got < 0)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string ProgramResult::describe() const
{
    // The order of the tests matters: a program that did not start, or was killed on timeout, also
    // has exitCode -1, which would otherwise read as "exit -1".
    QString text = command + QStringLiteral(": ");
    if (!started)
        text += QStringLiteral("did not start");
    else if (timedOut)
        text += QStringLiteral("timed out");
    else
        text += QStringLiteral("exit %1").arg(exitCode);
    if (!err.isEmpty())
        text += QStringLiteral("\n") + QString::fromLocal8Bit(err);
    return text.toStdString();
}

ProgramResult RunProgram(const QStringList& argv, const ProgramOptions& options)
{
    ProgramResult result;
    result.command = argv.join(QLatin1Char(' '));
    int outPipe[2], errPipe[2];
    // Close-on-exec keeps these ends out of other children started meanwhile; such a copy of a
    // write end would hold back end of file here.
    if (pipe2(outPipe, O_CLOEXEC) != 0) {
        result.err = QByteArray("no pipe: ") + std::strerror(errno);
        return result;
    }
    Fd outRead(outPipe[0]), outWrite(outPipe[1]);
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        result.err = QByteArray("no pipe: ") + std::strerror(errno);
        return result;
    }
    Fd errRead(errPipe[0]), errWrite(errPipe[1]);

    pid_t pid = 0;
    // With mergeErrors both outputs share one pipe, which keeps their order. The error pipe then
    // has no writer after the resets below and reports end of file at once.
    const int error = Spawn(argv, options, {outWrite.get(), options.mergeErrors ? outWrite.get() : errWrite.get()},
                            &pid);
    // Our copies of the write ends must go before reading, or the loop would wait for an end of
    // file that cannot come while we hold them.
    outWrite.reset();
    errWrite.reset();
    if (error != 0) {
        result.err = QByteArray("could not start: ") + std::strerror(error);
        return result;
    }
    result.started = true;

    // Both pipes are read as data comes, so a child that fills one of them
    // while we would wait on the other never stalls.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(options.timeoutMs);
    struct Stream {
        Fd* fd;
        QByteArray* text;
        bool open;
    } streams[2] = {{&outRead, &result.out, true}, {&errRead, &result.err, true}};
    char buffer[65536];
    while (streams[0].open || streams[1].open) {
        // Recomputed on each turn, so a child that keeps writing does not push the deadline back.
        // Parts of a millisecond are cut off: 0.4 ms left counts as 0 and times out.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            result.timedOut = true;
            break;
        }
        pollfd fds[2];
        nfds_t count = 0;
        // Maps a slot in fds back to its stream, as closed streams are left out. Once stdout has
        // ended, count is 1 and slot 0 belongs to stderr.
        Stream* polled[2];
        for (Stream& s : streams)
            if (s.open) {
                fds[count] = {s.fd->get(), POLLIN, 0};
                polled[count++] = &s;
            }
        // Waits at most a second per turn: 300 ms left waits up to 300, 120000 left waits up to
        // 1000 and loops.
        const int ready = poll(fds, count, int(std::min<long long>(left, 1000)));
        // A failing poll is handled like a timeout, so the child is killed and reaped instead of
        // being left behind.
        if (ready < 0 && errno != EINTR) {
            result.timedOut = true;
            break;
        }
        for (nfds_t i = 0; ready > 0 && i < count; ++i) {
            // POLLHUP may come with data still in the pipe, so it leads to a read too; the stream
            // closes when read returns 0 or fails for a reason other than EINTR.
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0)
                polled[i]->text->append(buffer, got);
            else if (got == 0 || errno != EINTR)
                polled[i]->open = false;
        }
    }
    if (result.timedOut) {
        kill(pid, SIGKILL);
        // Reaps the killed child so that no zombie stays. Its status is dropped and exitCode
        // remains -1; output read so far is kept.
        Collect(pid, false);
        result.err += QStringLiteral("\nkilled after %1 ms").arg(options.timeoutMs).toLocal8Bit();
        return result;
    }
    result.exitCode = *Collect(pid, false);
    return result;
}

SpawnedProgram::SpawnedProgram(const QStringList& argv, const ProgramOptions& options)
    : m_stopMs(options.stopMs)
{
    pid_t pid = 0;
    // The empty ChildOutput has -1 for both descriptors, which sends both outputs to /dev/null.
    const int error = Spawn(argv, options, {}, &pid);
    if (error != 0) {
        m_error = QStringLiteral("%1 could not start: %2").arg(argv.value(0), QString::fromLocal8Bit(std::strerror(error)));
        return;
    }
    m_pid = pid;
    m_started = true;
}

SpawnedProgram::~SpawnedProgram()
{
    Stop();
}

bool SpawnedProgram::Running() const
{
    // Asking also reaps an ended child, which is why m_pid is mutable. The test for m_pid above 0
    // comes first because waitpid with 0 would take any child of our process group.
    return m_pid > 0 && !Reap(false);
}

void SpawnedProgram::Stop()
{
    // Makes a repeated Stop harmless, such as an explicit call followed by the destructor.
    if (!Running())
        return;
    kill(m_pid, SIGTERM);
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(m_stopMs);
    // Looks every 20 ms, so a program that ends quickly is not waited on for the full time; with
    // 5000 ms that is at most about 250 looks.
    while (Running() && Clock::now() < deadline)
        usleep(20000);
    if (Running()) {
        kill(m_pid, SIGKILL);
        Reap(true);
    }
}

bool SpawnedProgram::Reap(bool wait) const
{
    if (!Collect(m_pid, !wait))
        return false;
    // After reaping, the system may give the id to another process, so it is forgotten here and
    // cannot be signalled later.
    m_pid = 0;
    return true;
}

}  // namespace tl::test
