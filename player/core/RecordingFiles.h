// Byte layouts of the recorder's files: the media data file (.mdt/.mdd), its
// frame index (.mdx), and the header at the start of an encoded video frame.
// Every structure is a file format: packed, little-endian, sizes exact.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tl {

inline constexpr std::uint32_t kMediaFileMagic = 0xF2EF00AA;    // media data file header
inline constexpr std::uint32_t kIndexFileMagic = 0xF1EF00AA;    // frame index file header
inline constexpr std::uint32_t kStreamHeaderMagic = 0xE2EF00AA;
inline constexpr std::uint32_t kFrameInfoMagic = 0xE1EF00AA;
inline constexpr std::uint32_t kVideoFrameMarker = 0x000001FF;
inline constexpr int kMaxIndexRecords = 500000;

#pragma pack(push, 1)

struct MediaFileHeader {
    std::uint32_t magic;
    std::uint8_t reserved1[4];
    std::uint32_t time;  // seconds since 1970, recorder clock without zone
    std::int16_t zoneMinutes;
    std::uint8_t reserved2[6];
    std::uint16_t milliseconds;
    char kindLetters[3];  // "mdx" in an index file
    std::uint8_t reserved3[11];
};

struct MediaStreamHeader {
    std::uint32_t magic;
    std::uint8_t reserved1[4];
    std::uint16_t password;  // encoded; 0 = none
    std::uint8_t reserved2[2];
    char16_t vehicleId[30];
    char16_t driverId[30];
    std::uint8_t channelCount;
    std::uint8_t reserved3[11];
    std::uint8_t channelTable[90];
};

enum FrameKind : std::uint8_t {
    kFrameVideo = 1,
    kFrameAudio = 2,
    kFrameExternal = 3,
    kFrameSensor = 4,
};

struct MediaFrameInfo {
    std::uint32_t magic;
    std::uint8_t recorderType;
    std::uint8_t reserved1[3];
    std::uint8_t kind;
    std::uint32_t dataOffset;
    std::uint32_t dataSize;
    std::uint32_t time;
    std::int16_t zoneMinutes;
    std::uint8_t reserved2[2];
    std::uint16_t milliseconds;
    std::uint8_t reserved3[9];
    std::uint8_t channel;
    std::uint8_t frameType;  // video: 2 key frame, 1 other
    std::uint16_t width;
    std::uint16_t height;
    std::uint16_t orderFlag;
    std::uint8_t reserved4;
    std::int8_t gpsStatus;
    double latitude;   // NMEA ddmm.mmmm, negative = south
    double longitude;  // NMEA dddmm.mmmm, negative = west
    std::uint16_t gpsSpeed;
    std::int16_t altitude;
    std::uint16_t heading;
    std::uint8_t reserved5[16];
    std::int16_t gX;
    std::int16_t gY;
    std::int16_t gZ;
    std::uint16_t eventBits;
    std::uint16_t reserved6;
    std::uint8_t signalBits;
    std::uint16_t speed;
    std::uint16_t alarmBits;
    std::uint16_t alarmOutBits;
    std::uint8_t externalType;
    std::uint8_t reserved7;
    std::uint16_t reserved8;
    std::uint16_t rpm;
    std::uint16_t eventBits2;
    std::uint8_t reserved9[2];
    std::int16_t gX2;
    std::int16_t gY2;
    std::int16_t gZ2;
};

struct VideoFrameHeader {
    std::uint32_t marker;  // kVideoFrameMarker
    std::uint8_t reserved1[4];
    std::uint32_t sizeWord;  // bits 12-31: total data size, header included
    std::uint8_t reserved2[4];
    std::uint32_t flags;     // bits 21-22 must be 01
    std::uint8_t reserved3[20];
};

#pragma pack(pop)

// Wall-clock time in milliseconds of a file header or a frame record: its
// seconds with its zone applied, plus its milliseconds.
inline std::int64_t ZonedTimeMs(const MediaFileHeader& header)
{
    return (std::int64_t(header.time) + std::int64_t(header.zoneMinutes) * 60) * 1000 + header.milliseconds;
}

inline std::int64_t ZonedTimeMs(const MediaFrameInfo& info)
{
    return (std::int64_t(info.time) + std::int64_t(info.zoneMinutes) * 60) * 1000 + info.milliseconds;
}

static_assert(sizeof(MediaFileHeader) == 36);
static_assert(sizeof(MediaStreamHeader) == 234);
static_assert(sizeof(MediaFrameInfo) == 117);
static_assert(sizeof(VideoFrameHeader) == 40);
static_assert(offsetof(MediaFileHeader, milliseconds) == 20);
static_assert(offsetof(MediaStreamHeader, channelCount) == 132);
static_assert(offsetof(MediaFrameInfo, channel) == 36);
static_assert(offsetof(MediaFrameInfo, gpsStatus) == 45);
static_assert(offsetof(MediaFrameInfo, gX) == 84);
static_assert(offsetof(MediaFrameInfo, signalBits) == 94);
static_assert(offsetof(MediaFrameInfo, externalType) == 101);
static_assert(offsetof(MediaFrameInfo, rpm) == 105);
static_assert(offsetof(MediaFrameInfo, eventBits2) == 107);
static_assert(offsetof(MediaFrameInfo, gX2) == 111);
static_assert(offsetof(VideoFrameHeader, flags) == 16);

// Frame data lies in a segment's data area: after the file's two headers and
// the frame's own record at the least, and within the file. A record that
// points into the headers or past the end is damage; its data is never read.
inline constexpr std::uint64_t kFirstFrameDataOffset =
    sizeof(MediaFileHeader) + sizeof(MediaStreamHeader) + sizeof(MediaFrameInfo);
inline bool FrameDataInFile(std::uint64_t offset, std::uint64_t size, std::uint64_t fileSize)
{
    return offset >= kFirstFrameDataOffset && offset <= fileSize && size <= fileSize - offset;
}

// Event bits of eventBits / eventBits2.
enum EventBit : std::uint16_t {
    kEventAlarm = 0x0002,
    kEventSignal = 0x0004,
    kEventTurnLeft = 0x0008,  // a turn of either side below recorder type 3
    kEventAccel = 0x0010,
    kEventBrake = 0x0020,
    kEventShock = 0x0040,
    kEventSpeedOver = 0x0100,
    kEventPanic = 0x0400,
    kEventParkMode = 0x0800,
    kEventSpeedOver2 = 0x1000,
    kEventContDrv = 0x2000,
    kEventTurnRight = 0x4000,
};

// The video frame header rules: data opened by the marker is decoded only
// when its size word and flags agree; data without the marker is passed whole.
enum class VideoHeaderCheck { NoHeader, Valid, Invalid };
inline VideoHeaderCheck CheckVideoFrameHeader(const VideoFrameHeader& h, std::uint32_t dataSize)
{
    if (h.marker != kVideoFrameMarker)
        return VideoHeaderCheck::NoHeader;
    if ((h.sizeWord >> 12) != dataSize || (h.flags & 0x600000u) != 0x200000u)
        return VideoHeaderCheck::Invalid;
    return VideoHeaderCheck::Valid;
}

}  // namespace tl
