// The setup copier: puts one file named on the command line into the current
// folder, under a name chosen by a mode number.
//
//     Kitcopier SOURCE... '|' MODE
//
// Every argument before the first "|" belongs to the source path (joined with
// single blanks); the argument after it is the mode: 1 names the copy
// tunekit.exe, 2 keeps the source's own file name, anything else setup.exe.
#pragma once

#include <QString>
#include <QStringList>

namespace tl::copier {

struct CopyRequest {
    QString source;       // joined source path, may be empty
    long mode = 0;        // _wtol of the token after the bar
    bool hasBar = false;  // a "|" token was present
};

CopyRequest ParseArguments(const QStringList& args);

// The last (in name order) file name that the source path matches; the last
// path component may hold the wildcards * and ?, matched without regard to
// case. Empty when nothing matches.
QString LastMatchingName(const QString& source);

// The destination for a mode, or an empty string when mode 2 found no file.
QString DestinationPath(const QString& currentFolder, long mode, const QString& matchedName);

enum class CopyResult { Copied, AlreadyInPlace, NoSource, BadCommandLine, Failed };

struct CopyOutcome {
    CopyResult result;
    QString destination;
    QString error;
};

// Runs the whole copy into currentFolder. The destination is replaced only by
// a complete copy (temp file + rename); a read-only destination is replaced.
CopyOutcome RunCopy(const QStringList& args, const QString& currentFolder);

}  // namespace tl::copier
