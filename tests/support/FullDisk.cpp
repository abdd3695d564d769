/*
 * Brings about failing writes in two ways. One forks a child, lowers its file-size limit and runs
 * a callback or a program there, handing back the exit status; the limit is set after the fork, so
 * the calling process keeps its own. The other mounts a tmpfs of a given size and appends to a
 * file until the kernel refuses more.
 */
#include "FullDisk.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tl::test {

namespace {

void LimitFileSize(std::size_t limitBytes)
{
    // By default SIGXFSZ ends the process. Ignored, it lets write return EFBIG, and the ignored
    // state survives execv.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = rlim_t(limitBytes);
    setrlimit(RLIMIT_FSIZE, &limit);
}

int WaitFor(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int RunWithFileSizeLimit(std::size_t limitBytes, const std::function<int()>& body)
{
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        LimitFileSize(limitBytes);
        // _exit skips exit handlers and the flushing of stdio buffers copied from the parent. The
        // low 8 bits of the result get through: 256 arrives as 0.
        _exit(body());
    }
    return WaitFor(pid);
}

int RunProgramWithFileSizeLimit(std::size_t limitBytes, const QString& folder, const QStringList& argv,
                                QString* stderrText, bool withStdout)
{
    // Built before the fork, so the child need not allocate. The pointers refer into args, which
    // must stay unchanged until execv.
    std::vector<QByteArray> args;
    for (const QString& a : argv)
        args.push_back(QFile::encodeName(a));
    std::vector<char*> pointers;
    for (QByteArray& a : args)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    const QByteArray dir = QFile::encodeName(folder);
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        LimitFileSize(limitBytes);
        dup2(pipeFds[1], 2);
        if (withStdout)
            dup2(pipeFds[1], 1);
        close(pipeFds[0]);
        close(pipeFds[1]);
        if (chdir(dir.constData()) != 0)
            _exit(126);
        execv(pointers[0], pointers.data());
        _exit(127);
    }
    // While this write end stayed open, the read loop would not see end of file.
    close(pipeFds[1]);
    QByteArray err;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        err.append(buffer, got);
    }
    close(pipeFds[0]);
    if (stderrText)
        *stderrText = QString::fromLocal8Bit(err);
    return WaitFor(pid);
}

SmallTmpfs::SmallTmpfs(const QString& folder, std::size_t bytes) : m_folder(folder)
{
    if (geteuid() != 0)
        return;
    const QByteArray options = "size=" + QByteArray::number(qulonglong(bytes));
    m_mounted = mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) == 0;
}

bool FillFileSystem(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/filler"));
    const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // A short write counts as progress; the loop ends at the first error other than EINTR.
    const std::vector<char> block(512, 'f');
    int error = 0;
    for (;;) {
        if (write(fd, block.data(), block.size()) < 0) {
            error = errno;
            if (error == EINTR)
                continue;
            break;
        }
    }
    close(fd);
    return error == ENOSPC;
}

SmallTmpfs::~SmallTmpfs()
{
    // MNT_DETACH unmounts even while files there are open.
    if (m_mounted)
        umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

}  // namespace tl::test
