// A private sound server (pulseaudio with one null output) for tests that
// check our sound code against a real server, and the client address switch.
#pragma once

#include "tests/support/TempDir.h"

#include <QProcessEnvironment>
#include <QStandardPaths>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

namespace tl::test {

// Points the client library at a server address while it lives.
class ScopedPulseServer {
public:
    explicit ScopedPulseServer(const QString& address)
    {
        if (const char* old = std::getenv("PULSE_SERVER"))
            m_old = old, m_had = true;
        setenv("PULSE_SERVER", qPrintable(address), 1);
    }
    ~ScopedPulseServer()
    {
        if (m_had)
            setenv("PULSE_SERVER", m_old.c_str(), 1);
        else
            unsetenv("PULSE_SERVER");
    }

private:
    std::string m_old;
    bool m_had = false;
};

// A private sound server with one null output, when the machine has one.
// Started through posix_spawn, not QProcess: QProcess's vfork-style child
// shares our memory until its exec, and what it calls before the exec leaves
// ThreadSanitizer's state of the starting thread changed, so that thread's
// later locks go unseen and tsan reports races that are not there.
class PrivateServer {
public:
    PrivateServer()
    {
        const QString exe = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (exe.isEmpty())
            return;
        m_socket = m_dir.file(QStringLiteral("native"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_dir.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.file(QStringLiteral("config")));
        const QStringList args{exe,
                               QStringLiteral("-n"),
                               QStringLiteral("--daemonize=no"),
                               QStringLiteral("--exit-idle-time=-1"),
                               QStringLiteral("--use-pid-file=no"),
                               QStringLiteral("--disable-shm=yes"),
                               QStringLiteral("-L"),
                               QStringLiteral("module-null-sink sink_name=tracklens_test"),
                               QStringLiteral("-L"),
                               QStringLiteral("module-native-protocol-unix socket=%1 auth-anonymous=1").arg(m_socket)};
        std::vector<QByteArray> argTexts, envTexts;
        for (const QString& arg : args)
            argTexts.push_back(arg.toLocal8Bit());
        for (const QString& entry : env.toStringList())
            envTexts.push_back(entry.toLocal8Bit());
        std::vector<char*> argv, envp;
        for (QByteArray& text : argTexts)
            argv.push_back(text.data());
        argv.push_back(nullptr);
        for (QByteArray& text : envTexts)
            envp.push_back(text.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0)
            m_pid = pid;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~PrivateServer()
    {
        if (!Running())
            return;
        kill(m_pid, SIGTERM);
        for (int i = 0; i < 100 && Running(); ++i)
            usleep(50000);
        if (Running()) {
            kill(m_pid, SIGKILL);
            Reap(0);
        }
    }
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    bool Running() const { return m_pid > 0 && !Reap(WNOHANG); }
    QString Address() const { return QStringLiteral("unix:") + m_socket; }

private:
    // True once the server has ended (and was collected).
    bool Reap(int options) const
    {
        int status = 0;
        pid_t got;
        while ((got = waitpid(m_pid, &status, options)) < 0 && errno == EINTR) {
        }
        if (got == 0)
            return false;
        m_pid = 0;
        return true;
    }

    test::TempDir m_dir;
    QString m_socket;
    mutable pid_t m_pid = 0;
};

}  // namespace tl::test
