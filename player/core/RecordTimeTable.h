// Layout of the recorder's record-time table (.rtt), one file per hour: which
// kinds of recording exist per camera and minute, and the recorded spans.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tl {

inline constexpr std::uint32_t kRttFileMagic = 0xF3EF00AA;
inline constexpr std::uint32_t kRttDataMagic = 0xE3EF00AA;
inline constexpr int kRttMaxRows = 8;  // camera rows the player stores
inline constexpr std::uint8_t kRttSharedMinute = 255;

#pragma pack(push, 1)

struct RttFileHeader {
    std::uint32_t magic;
    std::uint8_t reserved[32];
};

struct RttDataHeader {
    std::uint32_t magic;
    std::uint8_t reserved1[4];
    std::uint8_t rowCount;  // camera rows of 60 minute flags that follow
    std::uint8_t reserved2[3];
};

struct RttSpan {
    std::uint64_t sequence;  // the recording's sequence number
    std::uint64_t start;     // seconds since 1970, wall clock read as UTC
    std::uint64_t end;
};

#pragma pack(pop)

static_assert(sizeof(RttFileHeader) == 36);
static_assert(sizeof(RttDataHeader) == 12);
static_assert(offsetof(RttDataHeader, rowCount) == 8);
static_assert(sizeof(RttSpan) == 24);

}  // namespace tl
