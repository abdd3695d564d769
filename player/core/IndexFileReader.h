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

    // A file read whole at Open (see below) is at most this large.
    static constexpr qint64 kWholeFileLimit = qint64(4) << 20;

    // Opens a file (a plain file only); an unreadable one stays Missing.
    // With readWhole, a file of at most kWholeFileLimit bytes is read at
    // once, header and records in one read, into a buffer kept per thread
    // from file to file (a reader that finds it in use by another gets one
    // of its own); ForEach then hands out the records from there. For the
    // many small indexes of a day of recordings this saves a read per file
    // and the cost of a fresh buffer. Opening again forgets the file before.
    void Open(const QString& path, bool readWhole = false);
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

    // True when the records are in memory (read whole or given as bytes):
    // ForEach reads no file and may be called again at little cost.
    bool InMemory() const { return m_whole || !m_bytes.isEmpty(); }

    // Calls fn with the raw bytes of each record in file order. False when
    // the file could not be read whole.
    template <typename Fn>
    bool ForEach(Fn&& fn);

    // The raw record as it stands in the file.
    static void Copy(MediaFrameInfo& to, const char* raw) { std::memcpy(&to, raw, sizeof to); }
    static std::uint8_t RawChannel(const char* raw) { return std::uint8_t(raw[offsetof(MediaFrameInfo, channel)]); }
    static std::uint8_t RawKind(const char* raw) { return std::uint8_t(raw[offsetof(MediaFrameInfo, kind)]); }
    // The stored time (time x 1000 + milliseconds) and zone offset of a raw record.
    static std::int64_t RawTimeMs(const char* raw)
    {
        return std::int64_t(Field<std::uint32_t>(raw, offsetof(MediaFrameInfo, time))) * 1000
            + Field<std::uint16_t>(raw, offsetof(MediaFrameInfo, milliseconds));
    }
    static int RawZoneMinutes(const char* raw) { return Field<std::int16_t>(raw, offsetof(MediaFrameInfo, zoneMinutes)); }
    static std::uint32_t RawTime(const char* raw) { return Field<std::uint32_t>(raw, offsetof(MediaFrameInfo, time)); }
    static std::uint16_t RawOrderFlag(const char* raw) { return Field<std::uint16_t>(raw, offsetof(MediaFrameInfo, orderFlag)); }
    // The compact record of a raw video record, its time moved by zoneMinutes.
    static CompactFrameRecord Compact(const char* raw, int zoneMinutes);

private:
    template <typename T>
    static T Field(const char* raw, std::size_t offset)
    {
        T value;
        std::memcpy(&value, raw + offset, sizeof value);
        return value;
    }
    qint64 ReadAt(char* to, qint64 size, qint64 offset);
    bool ReadChunk(char* buffer, qint64 first, qint64 count);
    bool ReadWhole();
    void TakeHeader(const char* bytes, qint64 size);

    // The buffer a file read whole goes to: the thread's kept one while no
    // other reader of the thread holds it, else one of the reader's own.
    struct WholeBuffer {
        std::vector<char> bytes;
        bool busy = false;
    };
    static WholeBuffer& KeptWholeBuffer();

    int m_fd = -1;
    qint64 m_size = 0;
    State m_state = State::Missing;
    MediaFileHeader m_header{};
    std::uint8_t m_recorderType = 0;
    QByteArray m_bytes;
    // A file read whole: its bytes (m_size of them when the read was
    // complete) in the kept buffer or in m_ownWhole.
    const char* m_whole = nullptr;
    bool m_wholeComplete = false;
    bool m_holdsKept = false;
    std::vector<char> m_ownWhole;
};

template <typename Fn>
bool IndexFileReader::ForEach(Fn&& fn)
{
    const qint64 n = RecordCount();
    if (!m_bytes.isEmpty() || m_whole) {
        if (m_whole && !m_wholeComplete)
            return false;
        const char* records = (m_whole ? m_whole : m_bytes.constData()) + kHeaderSize;
        for (qint64 i = 0; i < n; ++i)
            fn(records + i * kRecordSize);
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
