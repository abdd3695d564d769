/*
 * Settles the environment variables the web engine reads when it starts, then loads the browser
 * module and makes browsers through it. PrepareWebEngine has to run before the first browser is
 * made, because later changes to the variables would come too late. Both it and loadModule keep
 * their outcome in a function-local static, so a failure is remembered for the rest of the process
 * just as a success is. The helpers that judge the switches work on values handed to them and
 * leave the environment alone.
 */
#include "WebEngineStart.h"

#include "player/core/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QLibraryInfo>
#include <QOpenGLContext>

#include <unistd.h>

QT_BEGIN_NAMESPACE
// Sets the context every OpenGL context of the program shares with. Exported
// by Qt GUI for Qt's own modules (the web engine declares it the same way);
// Qt makes that context itself only at start-up, when AA_ShareOpenGLContexts
// is set by then, which would cost every start of the player.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace tl {

namespace {

constexpr char kDisableSandbox[] = "QTWEBENGINE_DISABLE_SANDBOX";
constexpr char kChromiumFlags[] = "QTWEBENGINE_CHROMIUM_FLAGS";
constexpr char kHelperPath[] = "QTWEBENGINEPROCESS_PATH";
constexpr char kQuickBackend[] = "QT_QUICK_BACKEND";

}  // namespace

namespace {

// Runs of blanks are folded to one first, so the split gives whole switches. The match is exact:
// "--no-sandbox=1" does not count as "--no-sandbox".
bool hasFlag(const QByteArray& chromiumFlags, const QByteArray& flag)
{
    return chromiumFlags.simplified().split(' ').contains(flag);
}

}  // namespace

bool WebEngineNeedsNoSandbox(bool root, const QByteArray& disableSandboxVariable, const QByteArray& chromiumFlags)
{
    return root && disableSandboxVariable.isEmpty() && !hasFlag(chromiumFlags, "--no-sandbox");
}

QByteArray WebEngineChromiumFlags(bool sandboxOff, const QByteArray& chromiumFlags)
{
    if (!sandboxOff || hasFlag(chromiumFlags, "--no-zygote"))
        return chromiumFlags;
    // Switches already present stay in front: "--a" becomes "--a --no-zygote". A value of blanks
    // alone is replaced.
    return chromiumFlags.trimmed().isEmpty() ? QByteArray("--no-zygote") : chromiumFlags + " --no-zygote";
}

QString WebEngineHelperPath()
{
    const QString fromEnvironment = qEnvironmentVariable(kHelperPath);
    QStringList candidates;
    // A path from the environment is the sole candidate: when nothing exists there the result is
    // empty, even if a helper lies in one of the usual folders.
    if (!fromEnvironment.isEmpty()) {
        candidates << fromEnvironment;
    } else {
        const QString name = QStringLiteral("/QtWebEngineProcess");
        candidates << QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + name
                   << QLibraryInfo::path(QLibraryInfo::BinariesPath) + name
                   << QCoreApplication::applicationDirPath() + name;
    }
    for (const QString& path : candidates) {
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}

bool PrepareWebEngine()
{
    static const bool ready = [] {
        // The effective user counts too, so a program started by an ordinary user but running with
        // root's rights is treated as root.
        const bool root = getuid() == 0 || geteuid() == 0;
        if (WebEngineNeedsNoSandbox(root, qgetenv(kDisableSandbox), qgetenv(kChromiumFlags))) {
            qputenv(kDisableSandbox, "1");
            TL_WRITE_LOG("[PrepareWebEngine()] running as root: the web engine starts without its sandbox");
        }
        // The sandbox variable is read again here, after the step above may have set it. As root
        // with neither variable set, it is now "1", so sandboxOff is true and the switches become
        // "--no-zygote".
        const QByteArray flags = qgetenv(kChromiumFlags);
        const bool sandboxOff = !qgetenv(kDisableSandbox).isEmpty() || hasFlag(flags, "--no-sandbox");
        const QByteArray withFlags = WebEngineChromiumFlags(sandboxOff, flags);
        if (withFlags != flags)
            qputenv(kChromiumFlags, withFlags);
        if (qEnvironmentVariableIsEmpty(kQuickBackend))
            qputenv(kQuickBackend, kWebEngineQuickBackend);
        // Looked for last; the variables set above stay set even when this makes the result false.
        if (WebEngineHelperPath().isEmpty()) {
            const QString fromEnvironment = qEnvironmentVariable(kHelperPath);
            TL_WRITE_LOG("[PrepareWebEngine()] the web engine cannot start: its helper program %s is missing",
                         qUtf8Printable(fromEnvironment.isEmpty() ? QStringLiteral("QtWebEngineProcess")
                                                                  : fromEnvironment));
            return false;
        }
        return true;
    }();
    return ready;
}

QStringList MapBrowserModulePaths()
{
    const QDir programFolder(QCoreApplication::applicationDirPath());
    const QString name = QString::fromLatin1(kMapBrowserModule);
    return {programFolder.filePath(name),
            QDir::cleanPath(programFolder.filePath(QStringLiteral(TL_MODULE_FROM_BIN "/") + name))};
}

namespace {

// The context the engine's OpenGL contexts share with the widgets', made as
// Qt makes it at start-up, before the engine's library is loaded (the library
// looks for it then). The engine needs one even where OpenGL cannot be had
// (it then draws without).
void shareOpenGLContexts()
{
    // A context that is already shared is kept, since replacing it would leave existing contexts
    // sharing with the old one.
    if (QOpenGLContext::globalShareContext())
        return;
    // The application object owns the context, so it must exist before the first browser is asked
    // for.
    auto* context = new QOpenGLContext(QCoreApplication::instance());
    if (!context->create())
        TL_WRITE_LOG("[MakeModuleMapBrowser()] no OpenGL here: the map draws without it");
    qt_gl_set_global_share_context(context);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

MakeMapBrowserFunction loadModule()
{
    // Runs once: a null result is kept, and later calls neither try the paths nor log again.
    static const MakeMapBrowserFunction make = []() -> MakeMapBrowserFunction {
        shareOpenGLContexts();
        QStringList failures;
        // A path where no file exists is passed over silently. A file that does not load, or lacks
        // the maker function, is noted and the next path gets its turn.
        for (const QString& path : MapBrowserModulePaths()) {
            if (!QFileInfo::exists(path))
                continue;
            // Never unloaded: the engine keeps threads and objects to the end.
            QLibrary module(path);
            // The hint acts at loading time, so it has to be set before load().
            module.setLoadHints(QLibrary::PreventUnloadHint);
            if (!module.load()) {
                failures << module.errorString();
                continue;
            }
            if (auto f = reinterpret_cast<MakeMapBrowserFunction>(module.resolve(kMakeMapBrowserSymbol)))
                return f;
            failures << QStringLiteral("%1 is not the map's browser module").arg(path);
        }
        // With no failures noted, no file was found at all, and the log names the places searched
        // instead.
        TL_WRITE_LOG("[MakeModuleMapBrowser()] the map's browser module cannot be loaded: %s",
                     qUtf8Printable(failures.isEmpty() ? MapBrowserModulePaths().join(QStringLiteral(", ")) +
                                                             QStringLiteral(" missing")
                                                       : failures.join(QStringLiteral("; "))));
        return nullptr;
    }();
    return make;
}

}  // namespace

std::unique_ptr<MapBrowser> MakeModuleMapBrowser(QWidget* parent, const QUrl& pageAddress,
                                                 const QString& userAgentSuffix, MapBrowser::Callbacks callbacks)
{
    const MakeMapBrowserFunction make = loadModule();
    if (!make)
        return nullptr;
    // The pointer to callbacks holds only during this call; the module copies what it points to
    // before returning. The module releases the object as a raw pointer, and ownership is taken up
    // again here.
    return std::unique_ptr<MapBrowser>(make(parent, pageAddress, userAgentSuffix, &callbacks));
}

}  // namespace tl
