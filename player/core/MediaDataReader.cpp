/*
 * Holds one media data file open and copies checked byte ranges out of it. Open shuts the previous
 * file before it tries the new one, so a failed open leaves the reader closed. Descriptor and size
 * change together under m_lock, and Read tests its request against that pair before it touches the
 * buffer.
 */
#include "MediaDataReader.h"

#include "common/FileIo.h"
#include "player/core/RecordingFiles.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tl {

bool MediaDataReader::Open(const QString& path, QString* error)
{
    Close();
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (path.isEmpty())
        return fail(QStringLiteral("no media data file"));
    QString why;
    const int fd = OpenRegularFileForReading(path, &why);
    if (fd < 0)
        return fail(why);
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        ::close(fd);
        return fail(QStringLiteral("cannot read %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    // Taken only now because Close() above locks the same non-recursive mutex; holding it across
    // that call would deadlock.
    std::lock_guard lock(m_lock);
    m_fd = fd;
    m_size = std::uint64_t(st.st_size);
    return true;
}

void MediaDataReader::Close()
{
    std::lock_guard lock(m_lock);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_size = 0;
}

bool MediaDataReader::IsOpen() const
{
    std::lock_guard lock(m_lock);
    return m_fd >= 0;
}

bool MediaDataReader::Read(std::uint64_t offset, std::uint32_t size, std::vector<std::uint8_t>& buffer)
{
    std::lock_guard lock(m_lock);
    // Offsets and sizes come from the file: data that would lie in the
    // headers or run past the end of the media data file is damage, never a
    // reason to read or allocate.
    if (m_fd < 0 || size > kMaxReadSize || !FrameDataInFile(offset, size, m_size))
        return false;
    // The empty() test gives even a read of size 0 a real buffer, of 10000 bytes.
    if (buffer.size() < size || buffer.empty())
        buffer = std::vector<std::uint8_t>(std::size_t(size) + 10000);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(m_fd, buffer.data() + done, size - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the file has become shorter since Open measured it; the buffer may then be
        // partly overwritten.
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

}  // namespace tl
