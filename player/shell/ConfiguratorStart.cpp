/*
 * Finds an external program among fixed places and runs it to its end while the player's windows
 * stay alive but deaf to input. The candidate list feeds the search for an executable file, and
 * the path found there is the kind of path the run step takes, together with the argument list.
 * The run step spins a nested event loop until the process finishes or fails to start. An input
 * filter on the application object lives as long as that wait, so no click or key can start
 * something else meanwhile.
 */
#include "player/shell/ConfiguratorStart.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>
#include <QProcess>

#ifndef TL_INSTALL_BIN_DIR
#define TL_INSTALL_BIN_DIR "/usr/local/bin"
#endif

namespace tl {

namespace {

constexpr char kProgramName[] = "Configurator";

// Drops the user's input to every window of the application while it lives
// and shows the busy cursor over them.
class InputBlocker final : public QObject {
public:
    InputBlocker()
    {
        QCoreApplication::instance()->installEventFilter(this);
        // The player says that it waits.
        QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    }
    ~InputBlocker() override
    {
        QGuiApplication::restoreOverrideCursor();
        QCoreApplication::instance()->removeEventFilter(this);
    }
    InputBlocker(const InputBlocker&) = delete;
    InputBlocker& operator=(const InputBlocker&) = delete;

protected:
    // Returning true ends an event's delivery here. Paint, timer and other events fall to the base
    // class, which returns false, so the windows keep repainting during the wait.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: return true;
        case QEvent::Close:
            // The window system's close box; the program's own closing goes on.
            return e->spontaneous();
        default: return QObject::eventFilter(watched, e);
        }
    }
};

}  // namespace

QString ConfiguratorFolder(const QString& picked)
{
    if (picked.isEmpty())
        return {};
    // cleanPath also folds doubled separators and dot parts; a root such as "/" keeps its
    // separator.
    return QDir::cleanPath(picked);
}

QStringList ConfiguratorCandidates()
{
    QStringList candidates;
    // applicationDirPath needs an application object, so without one only the installed path is
    // offered.
    if (QCoreApplication::instance())
        candidates << QCoreApplication::applicationDirPath() + u'/' + QLatin1String(kProgramName);
    const QString installed = QStringLiteral(TL_INSTALL_BIN_DIR) + u'/' + QLatin1String(kProgramName);
    if (!candidates.contains(installed))
        candidates << installed;
    return candidates;
}

QString FindExecutable(const QStringList& candidates)
{
    for (const QString& path : candidates) {
        const QFileInfo info(path);
        // A relative path is refused even if it exists, because it would depend on the current
        // directory.
        if (info.isAbsolute() && info.isFile() && info.isExecutable())
            return info.absoluteFilePath();
    }
    return {};
}

QStringList ConfiguratorArguments(int language, const QString& folder)
{
    return {QString::number(language), QStringLiteral("0"), folder};
}

bool RunProgramAndWait(const QString& program, const QStringList& arguments, QString* why)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);

    // Declared after the process, so it is destroyed before it: input and cursor are back before
    // the process object goes.
    InputBlocker blocker;
    QEventLoop loop;
    bool failedToStart = false;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // Only a failed start ends the loop here, because no finished signal follows it. After a crash
    // finished is still emitted and ends the loop.
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            failedToStart = true;
            loop.quit();
        }
    });
    process.start();
    // A start can fail inside start() itself. The quit then comes before exec() and has no effect,
    // so entering the loop would wait forever.
    if (!failedToStart && process.state() != QProcess::NotRunning)
        loop.exec();
    if (failedToStart) {
        if (why)
            *why = QStringLiteral("%1: %2").arg(program, process.errorString());
        return false;
    }
    return true;
}

}  // namespace tl
