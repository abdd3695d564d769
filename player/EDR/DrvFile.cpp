/*
 * Reads a driving log from a file or from memory into a header and an array of raw records. load
 * works through loadInto, which opens the file, checks its size and reads the bytes straight into
 * place; loadBytes makes the same size checks on bytes in memory. Failures go through fail, which
 * empties the reader and keeps the reason. After loadInto the new records are in the caller's
 * array, and the reader has only their header and trailing count.
 */
#include "player/EDR/DrvFile.h"

#include "common/FileIo.h"

#include <QDir>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace tl {

namespace drv_detail {
QString FieldText(const std::uint8_t* field, int units)
{
    QString text;
    for (int i = 0; i < units; ++i) {
        char16_t u;
        // Copied bytewise, as a field in the packed bytes need not lie on a two-byte boundary.
        std::memcpy(&u, field + 2 * i, sizeof u);
        if (u == 0)
            break;
        text.append(QChar(u));
    }
    return text;
}
}  // namespace drv_detail

namespace {

// Reads size bytes at offset; false when the file ends first or a read fails.
bool ReadFully(int fd, void* data, std::size_t size, off_t offset, int* error)
{
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        // pread may return fewer bytes than asked, so the loop goes on from where it stopped.
        const ssize_t n = ::pread(fd, p, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        // An error of 0 tells the caller that the file ended early; other values are an errno.
        if (n <= 0) {
            *error = n < 0 ? errno : 0;
            return false;
        }
        p += n;
        size -= std::size_t(n);
        offset += n;
    }
    return true;
}

// Closes the descriptor on each way out of loadInto. A copy would close it a second time, so
// copying is deleted.
class FdCloser {
public:
    explicit FdCloser(int fd) : m_fd(fd) {}
    ~FdCloser() { ::close(m_fd); }
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;

private:
    int m_fd;
};

}  // namespace

qint64 DrvFile::RecordCountForSize(qint64 size)
{
    // A part record at the end is not counted: 305 bytes give 0, 306 give 1, and 400 give (400 -
    // 179) / 127 = 1 with 94 bytes trailing.
    return size < kDrvHeaderSize ? 0 : (size - kDrvHeaderSize) / kDrvRecordSize;
}

bool DrvFile::fail(const QString& why)
{
    m_header = DB_DRV_Header{};
    // Swapping with an empty array gives the memory back, which clear would keep.
    DrvRecords().swap(m_records);
    m_trailing = 0;
    m_error = why;
    return false;
}

bool DrvFile::load(const QString& path)
{
    // The old records go first, so that two logs are not held in memory at once.
    DrvRecords().swap(m_records);
    DrvRecords records;
    if (!loadInto(path, records))
        return false;
    m_records = std::move(records);
    return true;
}

bool DrvFile::loadInto(const QString& path, DrvRecords& records)
{
    m_error.clear();
    QString why;
    const int fd = OpenCardFileForReading(path, &why);
    if (fd < 0)
        return fail(why);
    FdCloser closer(fd);
    const QString name = QDir::toNativeSeparators(path);
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return fail(QStringLiteral("%1: %2").arg(name, QString::fromLocal8Bit(std::strerror(errno))));
    const qint64 size = st.st_size;
    const qint64 count = RecordCountForSize(size);
    if (count < 1)
        return fail(QStringLiteral("%1 holds no whole driving record (%2 bytes)").arg(name).arg(size));
    if (size > kDrvMaxFileBytes)
        return fail(QStringLiteral("%1 is too large for a driving log (%2 bytes)").arg(name).arg(size));

    // The header and the records straight into their places; the bytes after
    // the last whole record are not needed.
    DB_DRV_Header header;
    const std::size_t before = records.size();
    // The new records have no set content until ReadFully fills them, as DrvRecordAllocator skips
    // the clearing. The resize may move the array, so data() is taken after it.
    records.resize(before + std::size_t(count));
    int error = 0;
    if (!ReadFully(fd, header.bytes.data(), header.bytes.size(), 0, &error)
        || !ReadFully(fd, records.data() + before, std::size_t(count) * sizeof(DB_DRV_FrameInfo), kDrvHeaderSize,
                      &error)) {
        records.resize(before);
        return fail(error ? QStringLiteral("%1 cannot be read: %2").arg(name, QString::fromLocal8Bit(std::strerror(error)))
                          : QStringLiteral("%1 ended while it was read").arg(name));
    }
    m_header = header;
    m_trailing = int(size - kDrvHeaderSize - count * kDrvRecordSize);
    return true;
}

bool DrvFile::loadBytes(std::span<const std::uint8_t> data)
{
    m_error.clear();
    const auto size = qint64(data.size());
    const qint64 count = RecordCountForSize(size);
    if (count < 1)
        return fail(QStringLiteral("no whole driving record (%1 bytes)").arg(size));
    if (size > kDrvMaxFileBytes)
        return fail(QStringLiteral("too large for a driving log (%1 bytes)").arg(size));
    // The count check has shown at least 306 bytes, so the whole header is there to copy.
    std::memcpy(m_header.bytes.data(), data.data(), kDrvHeaderSize);
    m_records.resize(std::size_t(count));
    std::memcpy(m_records.data(), data.data() + kDrvHeaderSize, std::size_t(count) * kDrvRecordSize);
    m_trailing = int(size - kDrvHeaderSize - count * kDrvRecordSize);
    return true;
}

}  // namespace tl
