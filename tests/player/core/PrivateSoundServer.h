// A private sound server (pulseaudio with one null output) for tests that
// check our sound code against a real server, and the client address switch.
#pragma once

#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <QProcessEnvironment>
#include <QStandardPaths>

#include <cstdlib>
#include <memory>
#include <string>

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
        m_server = std::make_unique<SpawnedProgram>(
            QStringList{exe, QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                        QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
                        QStringLiteral("--disable-shm=yes"), QStringLiteral("-L"),
                        QStringLiteral("module-null-sink sink_name=tracklens_test"), QStringLiteral("-L"),
                        QStringLiteral("module-native-protocol-unix socket=%1 auth-anonymous=1").arg(m_socket)},
            ProgramOptions{.environment = env});
    }

    bool Running() const { return m_server && m_server->Running(); }
    QString Address() const { return QStringLiteral("unix:") + m_socket; }

private:
    test::TempDir m_dir;
    QString m_socket;
    std::unique_ptr<SpawnedProgram> m_server;  // stopped before the folder goes
};

}  // namespace tl::test
