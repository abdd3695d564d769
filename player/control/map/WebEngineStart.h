// Starting the browser engine (Qt WebEngine) that map pages run in. The
// engine starts with the first browser object a process makes and cannot be
// set up again after that, so every map view calls PrepareWebEngine first.
//
// Three ways the engine ends the whole program rather than fail on its own:
// run as root with its sandbox on, it refuses to start; it aborts when it
// cannot find its helper program; and it aborts when the helper it starts
// pages from (the "zygote") ends before answering. The first is avoided as
// browsers built on the engine do (they start it without the sandbox), the
// second by looking for the helper beforehand, the third, without the
// sandbox, by starting each page's helper directly: one that cannot run then
// only ends that page.
#pragma once

#include "MapBrowser.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace tl {

// True when the engine must be told to run without its sandbox: the program
// runs as root and neither QTWEBENGINE_DISABLE_SANDBOX nor a --no-sandbox in
// QTWEBENGINE_CHROMIUM_FLAGS turns it off yet.
bool WebEngineNeedsNoSandbox(bool root, const QByteArray& disableSandboxVariable, const QByteArray& chromiumFlags);

// The engine's extra switches (QTWEBENGINE_CHROMIUM_FLAGS) once the sandbox
// is settled: without the sandbox, --no-zygote is added unless it is there.
QByteArray WebEngineChromiumFlags(bool sandboxOff, const QByteArray& chromiumFlags);

// The engine's helper program where the engine looks for it: only the path
// in QTWEBENGINEPROCESS_PATH when that is set, else QtWebEngineProcess in
// Qt's folder of library programs, in Qt's program folder or beside this
// program. Empty when none of them exists.
QString WebEngineHelperPath();

// How the engine's views draw their pages into the window (Qt Quick's scene
// graph backend, QT_QUICK_BACKEND) unless the environment names one: in
// software, the same picture as through OpenGL. Through OpenGL, a window that
// holds a web view is composed again as a whole whenever anything in it
// repaints (the map window's strip does while a recording plays), and the
// engine draws the page through OpenGL as well; where OpenGL is itself
// software (no graphics card), that is most of what a shown map costs. A map
// page changes about once a second, which the software path draws for little.
inline constexpr char kWebEngineQuickBackend[] = "software";

// Run on the user-interface thread before a browser object is made. The
// first call settles it for the process: as root it turns the sandbox off
// (one log line), without the sandbox pages start without the zygote, the
// views draw through kWebEngineQuickBackend unless the environment names
// another backend, and it looks for the helper program. False when the
// engine cannot start here (no helper program; logged).
bool PrepareWebEngine();

// The browser module's file name, and where it is looked for: beside the
// program, then in the folder the installation puts it in.
inline constexpr char kMapBrowserModule[] = "Tracklens-map.so";
QStringList MapBrowserModulePaths();

// A browser made by the browser module, which is loaded with the first one
// (after the OpenGL context the engine shares with the widgets is made).
// Null, logged, when the module cannot be loaded.
std::unique_ptr<MapBrowser> MakeModuleMapBrowser(QWidget* parent, const QUrl& pageAddress,
                                                 const QString& userAgentSuffix, MapBrowser::Callbacks callbacks);

}  // namespace tl
