// Byte layout of the recorder's record-time table: one small file per hour
// (media/YYYYMMDD/YYYYMMDD_HH.rtt) with per-camera minute flags and the
// recorded spans of that hour. Packed, little-endian, sizes exact.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tl {

inline constexpr std::uint32_t kRttFileMagic = 0xF3EF00AA;
inline constexpr std::uint32_t kRttDataMagic = 0xE3EF00AA;
inline constexpr int kRttMaxCameraRows = 8;
inline constexpr int kRttMinutesPerRow = 60;

// Recording-kind byte: the minute flags of the table, the calendar's day marks
// and the record-time bars' kind mask.
enum RecordingKindBit : std::uint8_t {
    kRecNormal = 0x01,
    kRecMotion = 0x02,
    kRecAlarm = 0x04,
    kRecSignal = 0x08,
    kRecGsensor = 0x10,
    kRecSpeed = 0x20,
    kRecVideoLoss = 0x40,
    kRecEvent = 0x80,
};
// Set by the day reader only: a minute with flags covered by several spans.
inline constexpr std::uint8_t kRecShared = 255;

#pragma pack(push, 1)

struct RttFileHeader {
    std::uint32_t magic;  // kRttFileMagic
    std::uint8_t reserved[32];
};

struct RttDataHeader {
    std::uint32_t magic;  // kRttDataMagic
    std::uint8_t reserved1[4];
    std::uint8_t cameraRows;  // N rows of 60 minute flags follow (at most 8)
    std::uint8_t reserved2[3];
};

struct RttSpan {
    std::uint64_t sequence;  // the recording's sequence number (its title's first field)
    std::uint64_t start;     // seconds since 1970, wall-clock time read as UTC
    std::uint64_t end;       // same form
};

#pragma pack(pop)

static_assert(sizeof(RttFileHeader) == 36);
static_assert(sizeof(RttDataHeader) == 12);
static_assert(sizeof(RttSpan) == 24);
static_assert(offsetof(RttDataHeader, cameraRows) == 8);
static_assert(offsetof(RttSpan, end) == 16);

}  // namespace tl
