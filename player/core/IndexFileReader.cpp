/*
 * Opens an index file, sorts it into missing, empty, too big or ok, takes its header and supplies
 * the record bytes. A small file wanted whole is read and closed at once; otherwise the descriptor
 * stays open and ForEach fetches chunks through ReadChunk. Whole reads share one buffer per
 * thread, which one reader at a time claims and its destructor gives back. UseBytes puts an image
 * in memory in the place of a file.
 */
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
    // The busy mark belongs to a thread_local buffer, so a reader has to be destroyed on the
    // thread that opened it; elsewhere this would clear another thread's mark.
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_holdsKept)
        KeptWholeBuffer().busy = false;
}

IndexFileReader::WholeBuffer& IndexFileReader::KeptWholeBuffer()
{
    static thread_local WholeBuffer kept;
    return kept;
}

void IndexFileReader::Open(const QString& path, bool readWhole)
{
    // A reader opened again starts afresh (the kept buffer stays its own).
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_size = 0;
    // Missing is also the answer of each early return below that sets no other state, such as a
    // failed open or a short header read.
    m_state = State::Missing;
    m_header = {};
    m_recorderType = 0;
    m_bytes.clear();
    m_whole = nullptr;
    m_wholeComplete = false;
    if (path.isEmpty())
        return;
    qint64 size = 0;
    m_fd = OpenRegularFileForReading(path, nullptr, &size, true);
    if (m_fd < 0)
        return;
    m_size = size;
    if (m_size == 0) {
        m_state = State::Empty;
        return;
    }
    if (m_size > kMaxFileSize) {
        m_state = State::TooBig;
        return;
    }
    if (readWhole && m_size <= kWholeFileLimit) {
        if (ReadWhole())
            m_state = State::Ok;
        return;  // unreadable: treated as missing
    }
    // The five extra bytes reach byte 4 of the first record, which TakeHeader keeps as the
    // recorder type.
    char head[kHeaderSize + 5] = {};
    const qint64 want = std::min<qint64>(m_size, sizeof head);
    if (ReadAt(head, want, 0) != want)
        return;  // unreadable: treated as missing
    TakeHeader(head, want);
    m_state = State::Ok;
}

// Uses the kept buffer when it is free and marks it busy. A reader opened a second time meets its
// own mark and reads into m_ownWhole.
bool IndexFileReader::ReadWhole()
{
    WholeBuffer& kept = KeptWholeBuffer();
    std::vector<char>* buffer = &m_ownWhole;
    if (!kept.busy) {
        kept.busy = true;
        m_holdsKept = true;
        buffer = &kept.bytes;
    }
    // Grown, never cleared: every byte used is read first.
    if (buffer->size() < std::size_t(m_size))
        buffer->resize(std::size_t(m_size));
    const qint64 got = ReadAt(buffer->data(), m_size, 0);
    ::close(m_fd);
    m_fd = -1;
    const qint64 head = std::min<qint64>(m_size, kHeaderSize + 5);
    // Only a read too short for the header part fails here; a later shortfall keeps the header but
    // leaves m_wholeComplete false.
    if (got < head)
        return false;
    TakeHeader(buffer->data(), head);
    m_whole = buffer->data();
    // A file that shrank since it was opened is not read whole: ForEach says so.
    m_wholeComplete = got == m_size;
    return true;
}

void IndexFileReader::TakeHeader(const char* bytes, qint64 size)
{
    // The zeroed copy gives a file shorter than this zeros for what it lacks.
    char head[kHeaderSize + 5] = {};
    std::memcpy(head, bytes, std::size_t(std::min<qint64>(size, sizeof head)));
    std::memcpy(&m_header, head, sizeof m_header);
    m_recorderType = std::uint8_t(head[kHeaderSize + 4]);
}

void IndexFileReader::UseBytes(QByteArray bytes)
{
    m_bytes = std::move(bytes);
    m_whole = nullptr;
    m_size = m_bytes.size();
    m_state = m_size == 0 ? State::Empty : State::Ok;
    TakeHeader(m_bytes.constData(), m_size);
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

CompactFrameRecord IndexFileReader::Compact(const char* raw, int zoneMinutes)
{
    CompactFrameRecord c{};
    // Summed in 64 bits so that a negative zone can lower the unsigned time; a zone of 120 adds
    // 7200 seconds.
    c.time = std::uint32_t(std::int64_t(Field<std::uint32_t>(raw, offsetof(MediaFrameInfo, time)))
                           + std::int64_t(zoneMinutes) * 60);
    c.milliseconds = Field<std::uint16_t>(raw, offsetof(MediaFrameInfo, milliseconds));
    // Takes 39 bytes in a row from gpsStatus on, so it depends on the field order of
    // MediaFrameInfo.
    std::memcpy(c.gpsBlock, raw + offsetof(MediaFrameInfo, gpsStatus), sizeof c.gpsBlock);
    const auto events2 = Field<std::uint16_t>(raw, offsetof(MediaFrameInfo, eventBits2));
    c.events = std::uint16_t(Field<std::uint16_t>(raw, offsetof(MediaFrameInfo, eventBits)) | events2);
    c.events2 = events2;
    c.word92 = Field<std::uint16_t>(raw, offsetof(MediaFrameInfo, reserved6));
    c.word103 = Field<std::uint16_t>(raw, offsetof(MediaFrameInfo, reserved8));
    c.signalBits = Field<std::uint8_t>(raw, offsetof(MediaFrameInfo, signalBits));
    c.speed = Field<std::uint16_t>(raw, offsetof(MediaFrameInfo, speed));
    c.alarms = Field<std::uint16_t>(raw, offsetof(MediaFrameInfo, alarmBits));
    return c;
}

// Goes on after short reads until size bytes are in, and returns fewer only at the end of the file
// or on an error.
qint64 IndexFileReader::ReadAt(char* to, qint64 size, qint64 offset)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t got = ::pread(m_fd, to + done, std::size_t(size - done), off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A file system that heeds O_NONBLOCK (Open leaves it set): wait from here on.
            const int flags = fcntl(m_fd, F_GETFL);
            // With the flag cleared, a second EAGAIN fails this test and ends the loop, so it
            // cannot spin.
            if (flags >= 0 && (flags & O_NONBLOCK) && fcntl(m_fd, F_SETFL, flags & ~O_NONBLOCK) == 0)
                continue;
        }
        if (got <= 0)
            break;
        done += got;
    }
    return done;
}

bool IndexFileReader::ReadChunk(char* buffer, qint64 first, qint64 count)
{
    // Record 2048 starts at 36 + 2048 x 117 = byte 239652.
    return ReadAt(buffer, count * kRecordSize, kHeaderSize + first * kRecordSize) == count * kRecordSize;
}

}  // namespace tl
