// The one reader of a recording's index file (.mdx): a 36-byte file header
// and 117-byte frame records. It checks the file before anything is held and
// hands out the records one by one in file order, in the full stride of the
// record array or the compact stride of the event search.
//
// Used by one thread at a time (the thread loading its frame index); no lock.
#pragma once

#include "player/core/FrameRecordStore.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace tl {

class IndexFileReader {
public:
    enum class State { Missing, Empty, TooBig, Ok };

    static constexpr qint64 kHeaderSize = sizeof(MediaFileHeader);
    static constexpr qint64 kRecordSize = sizeof(MediaFrameInfo);
    // The largest index file worth reading: the header, the most records we
    // accept and a trailing partial record.
    static constexpr qint64 kMaxFileSize = kHeaderSize + kRecordSize * kMaxIndexRecords + kRecordSize - 1;

    IndexFileReader() = default;
    ~IndexFileReader();
    IndexFileReader(const IndexFileReader&) = delete;
    IndexFileReader& operator=(const IndexFileReader&) = delete;

    // Opens a file (a plain file only); an unreadable one stays Missing.
    void Open(const QString& path);
    // Reads an index image already in memory (a rebuilt index).
    void UseBytes(QByteArray bytes);

    State GetState() const { return m_state; }
    const MediaFileHeader& Header() const { return m_header; }
    std::uint32_t Magic() const { return m_size >= 4 ? m_header.magic : 0; }
    std::uint8_t FirstRecorderType() const { return m_recorderType; }
    // Whole records in the file; a trailing partial record is ignored.
    qint64 RecordCount() const { return m_size < kHeaderSize ? 0 : (m_size - kHeaderSize) / kRecordSize; }
    // The index magic and 1 to 500,000 records.
    bool Usable() const;
    // Why the file is not usable, for the log and the caller's message.
    QString Problem() const;

    // Calls fn with the raw bytes of each record in file order. False when
    // the file could not be read whole.
    template <typename Fn>
    bool ForEach(Fn&& fn);

    // The raw record as it stands in the file.
    static void Copy(MediaFrameInfo& to, const char* raw) { std::memcpy(&to, raw, sizeof to); }
    static std::uint8_t RawChannel(const char* raw) { return std::uint8_t(raw[offsetof(MediaFrameInfo, channel)]); }
    static std::uint8_t RawKind(const char* raw) { return std::uint8_t(raw[offsetof(MediaFrameInfo, kind)]); }
    // The compact record of a video record: info is the record with the zone
    // applied, raw the record as stored.
    static CompactFrameRecord Compact(const MediaFrameInfo& info, const char* raw);

private:
    qint64 ReadAt(char* to, qint64 size, qint64 offset);
    bool ReadChunk(char* buffer, qint64 first, qint64 count);

    int m_fd = -1;
    qint64 m_size = 0;
    State m_state = State::Missing;
    MediaFileHeader m_header{};
    std::uint8_t m_recorderType = 0;
    QByteArray m_bytes;
};

template <typename Fn>
bool IndexFileReader::ForEach(Fn&& fn)
{
    const qint64 n = RecordCount();
    if (!m_bytes.isEmpty()) {
        for (qint64 i = 0; i < n; ++i)
            fn(m_bytes.constData() + kHeaderSize + i * kRecordSize);
        return true;
    }
    if (m_fd < 0)
        return false;
    // A chunk small enough to stay in the cache while its records are copied.
    constexpr qint64 kChunk = 2048;
    // One buffer per thread, kept from file to file: a fresh one for every
    // file costs a page fault every 4 KB, which for many small indexes (the
    // recordings of a day) is more than the reading. A read inside fn gets
    // a buffer of its own. Not cleared: every byte used is read first.
    struct ChunkBuffer {
        std::unique_ptr<char[]> bytes{new char[std::size_t(kChunk * kRecordSize)]};
        bool busy = false;
    };
    static thread_local ChunkBuffer kept;
    std::unique_ptr<char[]> own;
    char* buffer = kept.bytes.get();
    if (kept.busy) {
        own.reset(new char[std::size_t(kChunk * kRecordSize)]);
        buffer = own.get();
    }
    const bool shared = !own;
    if (shared)
        kept.busy = true;
    bool complete = true;
    for (qint64 first = 0; first < n && complete; first += kChunk) {
        const qint64 count = std::min(kChunk, n - first);
        complete = ReadChunk(buffer, first, count);
        for (qint64 i = 0; complete && i < count; ++i)
            fn(buffer + i * kRecordSize);
    }
    if (shared)
        kept.busy = false;
    return complete;
}

}  // namespace tl
