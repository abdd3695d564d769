// Starting the configuration program on a card: where the program lies, the
// arguments it is given and the wait while it runs. The program is started by
// its absolute path with its arguments as separate words (no shell, no search
// path). User-interface thread only.
#pragma once

#include <QString>
#include <QStringList>

namespace tl {

// The folder a folder pick stands for: the path without a trailing separator.
QString ConfiguratorFolder(const QString& picked);

// Where the program is looked for, in order: beside the running player, then
// the installation's program folder.
QStringList ConfiguratorCandidates();
// The first candidate that is an executable file; empty when none is.
QString FindExecutable(const QStringList& candidates);

// The language index, "0" and the folder, each one argument.
QStringList ConfiguratorArguments(int language, const QString& folder);

// Starts the program and waits until it ends. Meanwhile the application's
// windows keep painting but take no input (clicks, keys and closing are
// dropped). False when the program could not be started, with the reason.
bool RunProgramAndWait(const QString& program, const QStringList& arguments, QString* why = nullptr);

}  // namespace tl
