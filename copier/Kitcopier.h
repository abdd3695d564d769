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

// A name is a pattern only when it holds * or ? (the only wildcards; [ and ]
// are plain characters).
bool IsNamePattern(const QString& name);

// The file the source path names: the file itself when it exists under the
// name as given; otherwise the last (in name order) file whose name matches
// without regard to case, names that match in case winning over the others.
// Empty when nothing matches.
QString MatchingSource(const QString& source);
// The file name of MatchingSource.
QString LastMatchingName(const QString& source);

// The destination for a mode, or an empty string when mode 2 found no file.
QString DestinationPath(const QString& currentFolder, long mode, const QString& matchedName);

enum class CopyResult { Copied, AlreadyInPlace, NoSource, BadCommandLine, Failed };

struct CopyOutcome {
    CopyResult result;
    QString destination;
    QString error;
};

// Runs the whole copy into currentFolder: the matching source (for a pattern,
// its last match) goes to the destination of the mode. The destination is
// replaced only by a complete copy (temp file + rename): a read-only file or a
// symbolic link there is replaced, and any failure keeps it as it was.
CopyOutcome RunCopy(const QStringList& args, const QString& currentFolder);

}  // namespace tl::copier
