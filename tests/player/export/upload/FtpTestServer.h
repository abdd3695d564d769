// A real FTP server (pyftpdlib) on 127.0.0.1 for one test, in a folder of
// its own; see ftp_test_server.py for its modes. Tests skip when python3 or
// pyftpdlib is missing.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTcpServer>

namespace tl::test {

class FtpTestServer {
public:
    static constexpr char kUser[] = "tester";
    static constexpr char kPassword[] = "Pw-9f3kQz";

    // Empty when python3 with pyftpdlib is there, else why not.
    static QString MissingReason()
    {
        const QString python = Python();
        if (python.isEmpty())
            return QStringLiteral("python3 is not installed");
        QProcess probe;
        probe.start(python, {QStringLiteral("-c"), QStringLiteral("import pyftpdlib")});
        if (!probe.waitForFinished(20000) || probe.exitCode() != 0)
            return QStringLiteral("pyftpdlib is not installed (Debian python3-pyftpdlib)");
        return {};
    }

    static QString Python()
    {
        // The system's python3 first: Debian's pyftpdlib belongs to it.
        if (QFile::exists(QStringLiteral("/usr/bin/python3")))
            return QStringLiteral("/usr/bin/python3");
        return QStandardPaths::findExecutable(QStringLiteral("python3"));
    }

    FtpTestServer(const QString& root, const QString& mode = QStringLiteral("normal"), int dropAfter = 20000)
    {
        QDir().mkpath(root);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(Python(), {QStringLiteral(TL_FTP_TEST_SERVER), QStringLiteral("--root"), root,
                                   QStringLiteral("--user"), QLatin1String(kUser), QStringLiteral("--password"),
                                   QLatin1String(kPassword), QStringLiteral("--mode"), mode,
                                   QStringLiteral("--drop-after"), QString::number(dropAfter)});
        if (!m_process.waitForStarted(10000))
            return;
        while (m_process.state() == QProcess::Running && !m_process.canReadLine())
            m_process.waitForReadyRead(200);
        const QByteArray line = m_process.readLine().trimmed();
        if (line.startsWith("PORT "))
            m_port = line.mid(5).toInt();
    }
    ~FtpTestServer()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    int port() const { return m_port; }

private:
    QProcess m_process;
    int m_port = 0;
};

// A loopback port that nothing listens on (a connection to it is refused).
inline quint16 ClosedLoopbackPort()
{
    QTcpServer gone;
    gone.listen(QHostAddress::LocalHost, 0);
    return gone.serverPort();
}

}  // namespace tl::test
