// The open media data file of a frame index (.mdt, or .mdd): bounded reads of
// frame data at the offsets the records give.
//
// Opened and closed by the thread that owns the frame index (the interface
// thread); reads may also come from the audio feeder. m_lock guards the
// descriptor and the file size, so a close never pulls the file away under a
// running read.
#pragma once

#include <QString>

#include <cstdint>
#include <mutex>
#include <vector>

namespace tl {

class MediaDataReader {
public:
    // The largest single data read; anything bigger is treated as damage.
    static constexpr std::uint32_t kMaxReadSize = 32u * 1024 * 1024;

    MediaDataReader() = default;
    ~MediaDataReader() { Close(); }
    MediaDataReader(const MediaDataReader&) = delete;
    MediaDataReader& operator=(const MediaDataReader&) = delete;

    // Opens a plain file; the one before is closed. error (when given)
    // says why it failed.
    bool Open(const QString& path, QString* error = nullptr);
    void Close();
    bool IsOpen() const;

    // Reads size bytes at offset into buffer, which grows as needed (with
    // room to spare, as the decoders read a little past the end). False when
    // no file is open or the data would lie outside the file's data area
    // (in its headers, past its end) or over the limit.
    bool Read(std::uint64_t offset, std::uint32_t size, std::vector<std::uint8_t>& buffer);

private:
    mutable std::mutex m_lock;
    int m_fd = -1;
    std::uint64_t m_size = 0;
};

}  // namespace tl
