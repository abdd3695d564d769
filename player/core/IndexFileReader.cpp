#include "IndexFileReader.h"

#include "common/FileIo.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tl {

IndexFileReader::~IndexFileReader()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void IndexFileReader::Open(const QString& path)
{
    if (path.isEmpty())
        return;
    m_fd = OpenRegularFileForReading(path);
    if (m_fd < 0)
        return;
    struct stat st {};
    if (fstat(m_fd, &st) != 0) {
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    m_size = st.st_size;
    if (m_size == 0) {
        m_state = State::Empty;
        return;
    }
    if (m_size > kMaxFileSize) {
        m_state = State::TooBig;
        return;
    }
    char head[kHeaderSize + 5] = {};
    const qint64 want = std::min<qint64>(m_size, sizeof head);
    if (ReadAt(head, want, 0) != want)
        return;  // unreadable: treated as missing
    std::memcpy(&m_header, head, sizeof m_header);
    m_recorderType = std::uint8_t(head[kHeaderSize + 4]);
    m_state = State::Ok;
}

void IndexFileReader::UseBytes(QByteArray bytes)
{
    m_bytes = std::move(bytes);
    m_size = m_bytes.size();
    m_state = m_size == 0 ? State::Empty : State::Ok;
    std::memset(&m_header, 0, sizeof m_header);
    std::memcpy(&m_header, m_bytes.constData(), std::size_t(std::min<qint64>(m_size, sizeof m_header)));
    if (m_size > kHeaderSize + 4)
        m_recorderType = std::uint8_t(m_bytes.at(kHeaderSize + 4));
}

bool IndexFileReader::Usable() const
{
    const qint64 n = RecordCount();
    return m_state == State::Ok && Magic() == kIndexFileMagic && n >= 1 && n <= kMaxIndexRecords;
}

QString IndexFileReader::Problem() const
{
    switch (m_state) {
    case State::Missing:
        return QStringLiteral("no readable index file");
    case State::Empty:
        return QStringLiteral("the index file is empty");
    case State::TooBig:
        return QStringLiteral("the index file is larger than %1 records").arg(kMaxIndexRecords);
    case State::Ok:
        break;
    }
    if (Magic() != kIndexFileMagic)
        return QStringLiteral("the index file has a wrong magic");
    if (RecordCount() < 1)
        return QStringLiteral("the index file holds no record");
    return {};
}

CompactFrameRecord IndexFileReader::Compact(const MediaFrameInfo& info, const char* raw)
{
    CompactFrameRecord c{};
    c.time = info.time;
    c.milliseconds = info.milliseconds;
    std::memcpy(c.gpsBlock, raw + offsetof(MediaFrameInfo, gpsStatus), sizeof c.gpsBlock);
    c.events = std::uint16_t(info.eventBits | info.eventBits2);
    c.events2 = info.eventBits2;
    c.word92 = info.reserved6;
    c.word103 = info.reserved8;
    c.signalBits = info.signalBits;
    c.speed = info.speed;
    c.alarms = info.alarmBits;
    return c;
}

qint64 IndexFileReader::ReadAt(char* to, qint64 size, qint64 offset)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t got = ::pread(m_fd, to + done, std::size_t(size - done), off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += got;
    }
    return done;
}

bool IndexFileReader::ReadChunk(char* buffer, qint64 first, qint64 count)
{
    return ReadAt(buffer, count * kRecordSize, kHeaderSize + first * kRecordSize) == count * kRecordSize;
}

}  // namespace tl
