// Starting programs from tests: a short run whose output is collected
// (RunProgram) and a long-running program that lives while an object does
// (SpawnedProgram).
//
// Both start the child through posix_spawn, not QProcess: Qt's QProcess
// starts its child with a vfork-style clone that shares our memory until
// exec, and what the child calls before the exec goes through
// ThreadSanitizer's hooks with the calling thread's own state. That state
// stays changed after the exec, so the thread's later locks go unseen and
// tsan reports races under a mutex.
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>

#include <sys/types.h>

namespace tl::test {

struct ProgramOptions {
    int timeoutMs = 120000;                          // RunProgram: then the program is killed
    int stopMs = 5000;                               // SpawnedProgram: SIGTERM, then SIGKILL after this
    std::optional<QProcessEnvironment> environment;  // the whole environment; none = ours
    QString workingDirectory;                        // empty = ours
    bool mergeErrors = false;                        // standard error into out, in order
};

struct ProgramResult {
    QString command;         // the command line, for messages
    bool started = false;    // false: it could not be started (err says why)
    bool timedOut = false;   // killed after the timeout
    int exitCode = -1;       // -1 unless it ended by itself with an exit status
    QByteArray out;          // standard output
    QByteArray err;          // standard error (or why it did not start / was killed)

    bool ok() const { return exitCode == 0; }
    // "<command>: exit 3" and its error text, for a failing assertion.
    std::string describe() const;
};

// Runs argv (argv[0] a path, or a name looked up in PATH) with standard input
// from /dev/null, reads both output pipes while it runs (so big output does
// not stall it) and waits for it up to the timeout.
ProgramResult RunProgram(const QStringList& argv, const ProgramOptions& options = {});

// A program that runs in the background while this object lives, its input
// and output tied to /dev/null; the destructor stops it.
class SpawnedProgram {
public:
    SpawnedProgram(const QStringList& argv, const ProgramOptions& options = {});
    ~SpawnedProgram();
    SpawnedProgram(const SpawnedProgram&) = delete;
    SpawnedProgram& operator=(const SpawnedProgram&) = delete;

    bool Started() const { return m_started; }
    QString StartError() const { return m_error; }
    // The program's process id (0 when it did not start).
    pid_t Pid() const { return m_started ? m_pid : 0; }
    // True while the program has not ended.
    bool Running() const;
    // Asks it to end (SIGTERM), kills it when it has not ended in time, and
    // collects it.
    void Stop();

private:
    bool Reap(bool wait) const;

    mutable pid_t m_pid = 0;
    bool m_started = false;
    int m_stopMs = 5000;
    QString m_error;
};

}  // namespace tl::test
