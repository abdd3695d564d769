// Running a piece of a test as if the disk were full: in a child process whose
// files cannot grow beyond a limit (RLIMIT_FSIZE, SIGXFSZ ignored), so every
// write past it fails with "File too large" as a full disk would fail it.
#pragma once

#include <QString>

#include <cstddef>
#include <functional>

namespace tl::test {

// Runs body in a forked child with the file-size limit and returns its exit
// code (body's result), or -1 when the child did not end normally.
int RunWithFileSizeLimit(std::size_t limitBytes, const std::function<int()>& body);

// Runs a program (argv[0] is its path) in folder with the file-size limit;
// returns its exit code, or -1. Its standard error goes to *stderrText, and
// with withStdout its standard output too.
int RunProgramWithFileSizeLimit(std::size_t limitBytes, const QString& folder, const QStringList& argv,
                                QString* stderrText = nullptr, bool withStdout = false);

// Mounts a small tmpfs on folder when this process may (root); the
// destructor unmounts it. mounted() says whether it worked.
class SmallTmpfs {
public:
    SmallTmpfs(const QString& folder, std::size_t bytes);
    ~SmallTmpfs();
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;
    bool mounted() const { return m_mounted; }

private:
    QString m_folder;
    bool m_mounted = false;
};

// Fills the file system of folder with a file named filler until it takes no
// more bytes; true when it ended full (ENOSPC).
bool FillFileSystem(const QString& folder);

}  // namespace tl::test
