#include "FormatRunner.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

#include <unistd.h>

namespace tl::format {

namespace {

// Keeps the computer from sleeping while a format runs (a logind inhibitor
// lock, held as long as its file descriptor is open). Without logind the
// format simply runs without it.
class SleepInhibitor {
public:
    SleepInhibitor()
    {
        QDBusConnection bus = QDBusConnection::systemBus();
        if (!bus.isConnected())
            return;
        QDBusInterface login(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                             QStringLiteral("org.freedesktop.login1.Manager"), bus);
        const QDBusReply<QDBusUnixFileDescriptor> reply =
            login.call(QStringLiteral("Inhibit"), QStringLiteral("sleep:idle"), QCoreApplication::applicationName(),
                       QStringLiteral("Formatting a card"), QStringLiteral("block"));
        if (reply.isValid())
            m_lock = reply.value();
    }

private:
    QDBusUnixFileDescriptor m_lock;  // closing it releases the lock
};

}  // namespace

FormatPlan ChooseFormat(qint64 totalBytes, bool quickTicked)
{
    bool fat32 = true, big = false;
    if (totalBytes >= 0) {
        const qint64 mb = totalBytes >> 20;
        fat32 = mb > 3000;
        big = mb > 56300;
    }
    FormatPlan p;
    p.fat32 = fat32;
    if (big) {
        p.method = FormatMethod::Own;
        p.showWait = true;
    } else if (quickTicked) {
        p.method = FormatMethod::SystemQuick;
        p.showWait = true;
    }
    return p;
}

FormatPlan ChoosePlayerFormat(qint64 totalBytes, bool quickTicked)
{
    FormatPlan p;
    p.fat32 = totalBytes < 0 || (totalBytes >> 20) > 3000;
    p.method = quickTicked ? FormatMethod::SystemQuick : FormatMethod::SystemFull;
    p.showWait = false;
    return p;
}

HelperFormatRunner::HelperFormatRunner(QString helper) : m_helper(std::move(helper))
{
    // Beside the running program, where it is installed (the program folder
    // of StandardFolder is the data folder once installed). pkexec runs it
    // only under the path its polkit action names.
    if (m_helper.isEmpty()) {
        const QString own = QCoreApplication::instance()
                                ? QCoreApplication::applicationDirPath()
                                : QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
        m_helper = own + QStringLiteral("/trkformat");
    }
}

int HelperFormatRunner::Run(const FormatRequest& request, const std::function<void(int)>& progress,
                            const std::atomic<bool>& cancel)
{
    m_lastError.clear();
    QStringList args;
    switch (request.plan.method) {
    case FormatMethod::Own:
        args << QStringLiteral("own");
        break;
    case FormatMethod::SystemQuick:
        args << QStringLiteral("quick");
        break;
    case FormatMethod::SystemFull:
        args << QStringLiteral("full");
        break;
    }
    // The helper follows no link: /dev/disk/by-label/... and the like are
    // resolved here, as the user who chose them.
    const QFileInfo given(request.target);
    const QString target =
        given.isSymLink() && !given.canonicalFilePath().isEmpty() ? given.canonicalFilePath() : request.target;
    args << target << QStringLiteral("--label") << request.label << QStringLiteral("--fs")
         << (request.plan.fat32 ? QStringLiteral("FAT32") : QStringLiteral("FAT"));
    if (request.expectSize >= 0)
        args << QStringLiteral("--expect-size") << QString::number(request.expectSize);
    // The helper stops mkfs.fat itself at the time limit and reports the
    // failure; the runner stops a helper that has not ended some time after
    // that (half the limit again, at most 30 s, for its start and its stop).
    const bool timed = request.plan.method != FormatMethod::SystemFull;
    const int limit = std::max(1, m_timeLimit);
    const qint64 deadlineMs = qint64(limit + std::clamp(limit / 2, 1, 30)) * 1000;
    if (timed)
        args << QStringLiteral("--timeout") << QString::number(limit);

    QString program = m_helper;
    // A device needs root; an image file of the user's does not.
    if (geteuid() != 0 && !QFileInfo(target).isFile()) {
        const QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
        if (pkexec.isEmpty()) {
            m_lastError = QStringLiteral("pkexec is not installed");
            return kFormatFailed;
        }
        args.prepend(m_helper);
        program = pkexec;
    }

    const SleepInhibitor awake;
    QProcess helper;
    helper.setProcessChannelMode(QProcess::SeparateChannels);
    helper.start(program, args);
    if (!helper.waitForStarted(10000)) {
        m_lastError = helper.errorString();
        return kFormatFailed;
    }
    QElapsedTimer clock;
    clock.start();
    bool cancelSent = false;
    QByteArray pending;
    while (helper.state() != QProcess::NotRunning) {
        helper.waitForReadyRead(100);
        pending += helper.readAllStandardOutput();
        for (qsizetype nl; (nl = pending.indexOf('\n')) >= 0;) {
            const QByteArray line = pending.left(nl).trimmed();
            pending.remove(0, nl + 1);
            if (line.startsWith("progress ")) {
                bool ok = false;
                const int percent = line.mid(9).toInt(&ok);
                if (ok && progress)
                    progress(std::clamp(percent, 0, 100));
            }
        }
        if (cancel && !cancelSent && !timed) {
            helper.write("cancel\n");
            helper.waitForBytesWritten(1000);
            cancelSent = true;
        }
        if (timed && clock.elapsed() > deadlineMs) {
            // The helper is asked to stop, and the run is reported only once
            // it has ended: nothing may touch the card (a restore, a
            // backup's removal) while a format still writes to it. Through
            // pkexec the helper runs as root and cannot be killed from here;
            // it stops mkfs.fat itself on the request, or at its own limit.
            helper.write("cancel\n");
            helper.waitForBytesWritten(1000);
            helper.terminate();
            if (!helper.waitForFinished(std::max(30, m_timeLimit) * 1000)) {
                helper.kill();
                while (!helper.waitForFinished(1000) && helper.state() != QProcess::NotRunning) {
                }
            }
            m_lastError = QStringLiteral("the format did not finish in time and was stopped");
            return kFormatFailed;
        }
    }
    m_lastError = QString::fromLocal8Bit(helper.readAllStandardError()).trimmed();
    if (helper.exitStatus() != QProcess::NormalExit)
        return kFormatFailed;
    switch (helper.exitCode()) {
    case 0:
        return kFormatOk;
    case 2:
        return kFormatCancelled;
    default:
        return kFormatFailed;
    }
}

}  // namespace tl::format
